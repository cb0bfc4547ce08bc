/*
 * Puts a window over ConverterModel, which owns the file list and the dump flags. Add, Remove and
 * Clear change the model and then redraw the list and the buttons from it. The check boxes work
 * both ways: TakeBoxes copies them into the model, which applies its rule, and ShowFlags copies
 * the result back. Only a click on the first box does this at once; the others are read when a
 * dump or Exit begins.
 */
#include "pellix/ConverterDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

#include "ui_ConverterDlg.h"

namespace pellix {
namespace {

// Paths are the file system's bytes (UTF-8) to the converter; Qt holds them as it holds
// file names.
platform::FilePath LocalPath(const QString& path) { return platform::FilePath(QFile::encodeName(path).toStdString()); }
QString QtPath(const platform::FilePath& path) { return QFile::decodeName(QByteArray::fromStdString(path.Utf8())); }

}  // namespace

void BoxSink::Error(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, kProgramName, QString::fromUtf8(text), QMessageBox::Ok, parent_);
  box.exec();
}

void BoxSink::Info(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, kProgramName, QString::fromUtf8(text), QMessageBox::Ok, parent_);
  box.exec();
}

ConverterDlg::ConverterDlg(bool siteNameLine, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::ConverterDlg>()),
      model_(LocalPath(QDir::currentPath())),
      siteNameLine_(siteNameLine),
      boxes_sink_(this),
      sink_(&boxes_sink_) {
  ui_->setupUi(this);
  // The order has to be that of DumpFlags, "All" first and then the eight blocks, because
  // TakeBoxes and ShowFlags pair boxes and flags by index alone.
  boxes_ = {ui_->allBox,    ui_->timeSerialBox,    ui_->programBox,     ui_->eventsBox,  ui_->sampleHistoryBox,
            ui_->statusBox, ui_->primaryDeviceBox, ui_->channelDataBox, ui_->templateBox};

  // The dialog's context menu holds its About entry.
  auto* about = new QAction(tr("&About Pellix..."), this);
  // With this policy Qt builds the menu from the widget's own actions in the order they were
  // added, so no menu event handler is needed.
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  addAction(separator);
  addAction(about);
  connect(about, &QAction::triggered, this, &ConverterDlg::ShowAbout);

  chooseFiles = [](QWidget* owner, const QString& dir) {
    return QFileDialog::getOpenFileNames(owner, QString(), dir, QString());
  };

  ui_->dumpFlowLinkButton->setVisible(model_.Settings().flowLinkButton);
  ui_->progress->setRange(0, 100);
  ui_->progress->setValue(0);
  ShowFlags();
  UpdateButtons();

  connect(ui_->addButton, &QPushButton::clicked, this, &ConverterDlg::Add);
  connect(ui_->removeButton, &QPushButton::clicked, this, &ConverterDlg::Remove);
  connect(ui_->clearButton, &QPushButton::clicked, this, &ConverterDlg::Clear);
  connect(ui_->dumpCsvButton, &QPushButton::clicked, this, [this] { Dump(ConvertKind::Csv); });
  connect(ui_->dumpXmlButton, &QPushButton::clicked, this, [this] { Dump(ConvertKind::Xml); });
  connect(ui_->dumpFlowLinkButton, &QPushButton::clicked, this, [this] { Dump(ConvertKind::FlowLinkCsv); });
  connect(ui_->exitButton, &QPushButton::clicked, this, &ConverterDlg::Exit);
  // clicked, unlike toggled, is not emitted by setChecked, so the redraw in ShowFlags cannot call
  // this handler again.
  connect(ui_->allBox, &QCheckBox::clicked, this, [this] {
    TakeBoxes();
    ShowFlags();
  });
}

// Defined here, where Ui::ConverterDlg is complete, since unique_ptr must see the whole type to
// delete it.
ConverterDlg::~ConverterDlg() = default;

void ConverterDlg::ShowAbout() {
  QMessageBox box(QMessageBox::Information, tr("About Pellix"), QStringLiteral("Pellix v1.1"), QMessageBox::Ok, this);
  box.exec();
}

void ConverterDlg::TakeBoxes() {
  DumpFlags flags;
  for (size_t i = 0; i < boxes_.size(); ++i) flags[i] = boxes_[i]->isChecked();
  model_.SetFlags(flags);
}

void ConverterDlg::ShowFlags() {
  const DumpFlags& flags = model_.Flags();
  for (size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setChecked(flags[i]);
  // Starts at 1 so that the "All" box stays usable; otherwise it could not be switched off again.
  for (size_t i = 1; i < boxes_.size(); ++i) boxes_[i]->setEnabled(model_.BlockBoxesEnabled());
}

void ConverterDlg::UpdateButtons() {
  const bool on = model_.DumpEnabled();
  ui_->dumpCsvButton->setEnabled(on);
  ui_->dumpXmlButton->setEnabled(on);
  ui_->dumpFlowLinkButton->setEnabled(on);
}

void ConverterDlg::RefillList() {
  ui_->siteFiles->clear();
  for (const platform::FilePath& path : model_.Paths())
    ui_->siteFiles->addItem(QtPath(ConverterModel::DisplayText(path)));
}

void ConverterDlg::Add() {
  const QStringList chosen = chooseFiles(this, QtPath(model_.Settings().lastDirectory));
  std::vector<platform::FilePath> paths;
  for (const QString& name : chosen) paths.push_back(LocalPath(QDir::cleanPath(QFileInfo(name).absoluteFilePath())));
  model_.AddFiles(paths);
  RefillList();
  UpdateButtons();
}

void ConverterDlg::Remove() {
  std::vector<int> rows;
  // List rows serve as indices into Paths() because RefillList adds one row per path in the same
  // order.
  for (const QModelIndex& index : ui_->siteFiles->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  model_.Remove(rows);
  RefillList();
  UpdateButtons();
}

void ConverterDlg::Clear() {
  model_.Clear();
  RefillList();
  UpdateButtons();
}

void ConverterDlg::Dump(ConvertKind kind) {
  TakeBoxes();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ui_->progress->setRange(0, int(model_.Paths().size()));
  ui_->progress->setValue(0);
  model_.Dump(kind, siteNameLine_, *sink_, [this](int done) { ui_->progress->setValue(done); });
  // Restored before the closing message, so that its box does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  sink_->Info("Processing Complete");
  ui_->progress->setValue(0);
}

// The boxes are taken first because block boxes clicked since the last dump may not be in the
// model yet, and model_.Exit() writes the settings.
void ConverterDlg::Exit() {
  TakeBoxes();
  model_.Exit();
  RefillList();
  accept();
}

}  // namespace pellix
