/*
 * Puts a window over the address tool. The constructor fills the lists, installs the idle pump and
 * starts the tool before it connects the lists and buttons, which then pass row numbers or text to
 * the tool. The tool answers through the AddressUi overrides, which switch the cursor, show the
 * address and raise message boxes. Closing is refused while the tool is busy.
 */
#include "moravi/AddressDlg.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "platform/serial/SerialDevice.h"
#include "platform/system/TextCodec.h"
#include "ui_AboutDlg.h"
#include "ui_AddressDlg.h"

namespace moravi {

namespace {

// A small flow meter: a case with a display and a cable.
QPixmap MeterPicture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The shapes are laid out on a 16 by 16 grid, so one drawing serves both sizes: at 32 a unit is
  // 2 pixels, at 64 it is 4.
  const qreal u = size / 16.0;
  p.setPen(QPen(Qt::black, u * 0.5));
  p.setBrush(QColor(0, 90, 160));
  p.drawRoundedRect(QRectF(2 * u, 1 * u, 12 * u, 10 * u), u, u);
  p.setBrush(QColor(190, 230, 190));
  p.drawRect(QRectF(4 * u, 3 * u, 8 * u, 4 * u));
  p.setPen(QPen(Qt::black, u * 0.8));
  p.drawLine(QPointF(8 * u, 11 * u), QPointF(8 * u, 13 * u));
  p.drawLine(QPointF(8 * u, 13 * u), QPointF(14 * u, 15 * u));
  return pixmap;
}

}  // namespace

AddressDlg::AddressDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AddressDlg>()), tool_(*this) {
  ui_->setupUi(this);
  setWindowIcon(QIcon(MeterPicture(32)));
  ui_->picture->setPixmap(MeterPicture(64));
  // Rows must stay in the order of PortItems and BaudItems, because the tool turns a row number
  // straight into a port or a rate.
  for (const std::string& item : PortItems()) ui_->portList->addItem(platform::FromCp1252(item));
  for (const std::string& item : BaudItems()) ui_->baudList->addItem(platform::FromCp1252(item));
  // This limits only length and characters: 300 can be typed and is refused later by PadAddress.
  ui_->newAddress->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), this));

  // The window menu belongs to the window manager; the About item sits in the dialog's
  // context menu.
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  auto* about = new QAction(QStringLiteral("&Moravi..."), this);
  connect(about, &QAction::triggered, this, &AddressDlg::ShowAbout);
  addAction(separator);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // While a reply is awaited the window is repainted but takes no input.
  platform::SetIdlePump([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

  tool_.Start();
  {
    const QSignalBlocker portBlock(ui_->portList), baudBlock(ui_->baudList);
    ui_->portList->setCurrentIndex(tool_.PortIndex());
    ui_->baudList->setCurrentIndex(tool_.BaudIndex());
  }
  ui_->newAddress->clear();
  connect(ui_->portList, &QComboBox::currentIndexChanged, this, [this](int index) { tool_.ChoosePort(index); });
  connect(ui_->baudList, &QComboBox::currentIndexChanged, this, [this](int index) { tool_.ChooseBaud(index); });
  connect(ui_->getButton, &QPushButton::clicked, this, [this] { tool_.GetAddress(); });
  connect(ui_->setButton, &QPushButton::clicked, this,
          [this] { tool_.SetAddress(platform::ToCp1252(ui_->newAddress->text())); });
  ui_->getButton->setFocus();
}

AddressDlg::~AddressDlg() {
  tool_.Close();
  // Takes back a wait cursor still in force, since the override is application-wide and would
  // outlive the dialog.
  SetBusy(false);
  platform::SetIdlePump({});
}

// Accepting, rejecting and closing the dialog all end here, so the port is released when the
// dialog finishes, not just on destruction.
void AddressDlg::done(int result) {
  // A close request that arrives while a reply is awaited waits for the exchange.
  if (tool_.Busy()) return;
  tool_.Close();
  QDialog::done(result);
}

void AddressDlg::ShowAbout() {
  QDialog about(this);
  Ui::AboutDlg form;
  form.setupUi(&about);
  form.icon->setPixmap(MeterPicture(32));
  about.exec();
}

void AddressDlg::SetBusy(bool busy) {
  // Override cursors stack, so a repeated call must not push or pop a second time.
  if (busy == waitCursor_) return;
  waitCursor_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void AddressDlg::ShowCurrentAddress(const std::string& text) {
  ui_->currentAddress->setText(platform::FromCp1252(text));
  // Painted at once, because the caller may go on to open the port before the event loop runs
  // again.
  ui_->currentAddress->repaint();
}

void AddressDlg::ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) {
  if (showMessage) {
    showMessage(kind, caption, text);
    return;
  }
  // The box needs the normal cursor while it is up.
  const bool wasBusy = waitCursor_;
  // The arrow is stacked over the wait cursor and popped afterwards. waitCursor_ stays true, so
  // the later SetBusy(false) still removes the wait cursor itself.
  if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
  QMessageBox box(kind == MessageKind::kError ? QMessageBox::Critical : QMessageBox::Warning,
                  platform::FromCp1252(caption), platform::FromCp1252(text), QMessageBox::Ok, this);
  box.exec();
  if (wasBusy) QApplication::restoreOverrideCursor();
}

}  // namespace moravi
