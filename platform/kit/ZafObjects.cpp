#include "platform/kit/ZafObjects.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolBar>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/ZafKit.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using platform::ToCp1252;

namespace {
std::atomic<uint64_t> nextSerial{1};

int CellW() { return zafDisplay ? zafDisplay->CellWidth() : 8; }
int CellH() { return zafDisplay ? zafDisplay->CellHeight() : 24; }

// A layout text with '&' gives the hot key: the character after the first '&'.
void ApplyLayoutText(ZafWindowObject* obj, const zaf::LayoutNode& node) {
  const zaf::LayoutAttribute* a = node.Attribute("text");
  if (!a || a->values.empty()) return;
  const std::string& caption = a->values[0];
  std::string text;
  char key = '0';
  int index = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (index < 0 && i + 1 < caption.size()) {
        index = int(text.size());
        key = caption[i + 1];
      }
      continue;
    }
    text.push_back(caption[i]);
  }
  obj->SetText(text);
  if (index >= 0) obj->SetHotKey(key, index);
}

int FontByName(const std::string& name) {
  if (name == "fixed") return ZAF_FONT_FIXED;
  if (name == "dialog") return ZAF_FONT_DIALOG;
  return ZAF_FONT_SYSTEM;
}
}  // namespace

// ======================================================================================
ZafWindowObject::ZafWindowObject(int left, int top, int width, int height)
    : serial_(nextSerial++), left_(left), top_(top), width_(width), height_(height) {}

ZafWindowObject::~ZafWindowObject() {
  if (ZafCapture() == this) ZafReleaseCapture();
  if (widget_) delete widget_.data();
}

ZafWindow* ZafWindowObject::RootWindow() {
  ZafWindowObject* o = this;
  while (o->parent_) o = o->parent_;
  return dynamic_cast<ZafWindow*>(o);
}

ZafWindowObject* ZafWindowObject::GetObject(std::string_view name) {
  return !name.empty() && name == stringID_ ? this : nullptr;
}

ZafEventType ZafWindowObject::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case S_REDISPLAY:
    case S_REDISPLAY_DATA:
      if (widget_) widget_->update();
      return event.type;
    default:
      return S_UNKNOWN;
  }
}

void ZafWindowObject::SetText(const std::string& text) {
  text_ = text;
  ApplyText();
}

std::string ZafWindowObject::Text() const { return text_; }

void ZafWindowObject::SetHotKey(char key, int index) {
  hotKey_ = key;
  hotKeyIndex_ = index;
  ApplyText();
}

ZafEventType ZafWindowObject::CallUserFunction(ZafEventType ccode) {
  if (!userFunction_) return 0;
  ZafEventStruct e = ZafEvent(ccode, this);
  return userFunction_(this, e, ccode);
}

void ZafWindowObject::SetSelected(bool on) { selected_ = on; }

bool ZafWindowObject::Disabled() const {
  for (const ZafWindowObject* o = this; o; o = o->parent_)
    if (o->disabled_) return true;
  return false;
}

void ZafWindowObject::SetDisabled(bool on) {
  disabled_ = on;
  if (widget_) widget_->setEnabled(!on);
}

void ZafWindowObject::SetVisible(bool on) {
  visible_ = on;
  if (widget_ && widget_->parentWidget()) widget_->setVisible(on);
}

bool ZafWindowObject::Focus() const { return widget_ && widget_->hasFocus(); }

void ZafWindowObject::SetFont(int fontId) {
  font_ = fontId;
  if (widget_ && zafDisplay) widget_->setFont(zafDisplay->FontOf(fontId));
}

void ZafWindowObject::SetCellRegion(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (!widget_ || widget_->isWindow()) return;
  QSize hint = widget_->sizeHint();
  int w = width > 0 ? width * CellW() : hint.width();
  int h = height > 0 ? height * CellH() : hint.height();
  widget_->setGeometry(left * CellW(), top * CellH(), w, h);
}

void ZafWindowObject::SetWidget(QWidget* w) {
  widget_ = w;
  if (!w) return;
  w->setEnabled(!disabled_);
  if (font_ >= 0 && zafDisplay) w->setFont(zafDisplay->FontOf(font_));
}

void ZafWindowObject::ApplyText() {}

bool ZafWindowObject::DrawItem(ZafDrawSurface&, int, int, int, int, bool, bool) { return false; }

QString ZafWindowObject::DisplayText() const {
  QString plain = FromCp1252(text_);
  QString out;
  for (int i = 0; i < plain.size(); ++i) {
    if (i == hotKeyIndex_) out += '&';
    if (plain[i] == '&')
      out += "&&";
    else
      out += plain[i];
  }
  return out;
}

void ZafWindowObject::PostValue() {
  if (!value_ || !zafEventManager) return;
  ZafEventStruct e = ZafEvent(value_, this);
  if (ZafWindow* root = RootWindow()) e.target = root->Serial();
  zafEventManager->Put(e);
}

void ZafWindowObject::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ApplyLayoutText(this, node);
  if (node.Has("value")) value_ = int(node.Number("value"));
  if (node.Flag("disabled")) SetDisabled(true);
  if (node.Flag("hidden")) visible_ = false;
  if (node.Flag("selected")) SetSelected(true);
  if (node.Has("font")) SetFont(FontByName(node.Text("font")));
  if (node.Has("at") || node.Has("size"))
    SetCellRegion(int(node.Number("at", left_, 0)), int(node.Number("at", top_, 1)),
                  int(node.Number("size", width_, 0)), int(node.Number("size", height_, 1)));
  if (node.Has("callback")) {
    std::string name = node.Text("callback");
    userFunction_ = persistence.Callback(name);
    if (!userFunction_)
      persistence.SetError("line " + std::to_string(node.line) + ": callback " + name + " is not registered");
  }
}

void ZafWindowObject::Attach(ZafWindowObject* parent) {
  parent_ = parent;
  auto* window = dynamic_cast<ZafWindow*>(parent);
  QWidget* container = window ? window->ChildContainer() : nullptr;
  if (!widget_ || !container) return;
  widget_->setParent(container);
  SetCellRegion(left_, top_, width_, height_);
  widget_->setVisible(visible_);
}

void ZafWindowObject::Detach() {
  parent_ = nullptr;
  if (widget_) {
    widget_->hide();
    widget_->setParent(nullptr);
  }
}

// ======================================================================================
// The client area paints through the window's Draw with the display bound to it.
class KitClient : public QWidget {
 public:
  explicit KitClient(ZafWindow* w) : window_(w) {}
  void Forget() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!window_ || !zafDisplay) return;
    QPainter p(this);
    zafDisplay->BindPainter(&p);
    window_->Draw(ZafEvent(S_REDISPLAY), S_REDISPLAY);
    zafDisplay->UnbindPainter();
  }

 private:
  ZafWindow* window_;
};

ZafWindow::ZafWindow(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  Construct();
  if (width > 0 && height > 0) SetPixelRegion(left, top, width, height);
}

ZafWindow::ZafWindow(Persistent) : ZafWindowObject(0, 0, 0, 0) { Construct(); }

ZafWindow::ZafWindow(const std::string& name, ZafPersistence& persistence) : ZafWindow(Persistent{}) {
  LoadNamed(name, persistence);
}

void ZafWindow::Construct() {
  auto* frame = new QMainWindow;
  frame->setProperty("zafRootSerial", QVariant::fromValue<qulonglong>(Serial()));
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  client_ = new KitClient(this);
  frame->setCentralWidget(client_);
  SetWidget(frame);
}

void ZafWindow::ReplaceFrame(QWidget* widget, QWidget* client) {
  QWidget* old = Widget();
  if (auto* kc = dynamic_cast<KitClient*>(client_)) kc->Forget();
  SetWidget(widget);
  client_ = client;
  delete old;
}

ZafWindow::~ZafWindow() {
  if (auto* kc = dynamic_cast<KitClient*>(client_)) kc->Forget();
  std::vector<ZafWindowObject*> kids;
  kids.swap(children_);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) delete *it;
  if (mdiSubWindow_) delete mdiSubWindow_.data();
}

void ZafWindow::LoadNamed(const std::string& name, ZafPersistence& persistence) {
  SetStringID(name);
  const zaf::LayoutNode* node = persistence.Layout(name);
  if (!node) {
    persistence.SetError("no layout named " + name);
    return;
  }
  Load(*node, persistence);
}

void ZafWindow::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ApplyLayoutText(this, node);
  if (node.Has("value")) value_ = int(node.Number("value"));
  if (node.Has("callback")) SetUserFunction(persistence.Callback(node.Text("callback")));
  if (node.Flag("maximized")) maximized_ = true;
  if (node.Flag("modal")) modal_ = true;
  if (node.Flag("disabled")) SetDisabled(true);
  if (node.Flag("hidden")) SetVisible(false);
  if (node.Has("font")) SetFont(FontByName(node.Text("font")));
  long cols = node.Number("size", 0, 0), lines = node.Number("size", 0, 1);
  for (const zaf::LayoutNode& child : node.children) {
    if (ZafWindowObject* obj = persistence.Create(child)) Add(obj);
  }
  if (Frame() && cols > 0 && lines > 0) {
    client_->setMinimumSize(int(cols) * CellW(), int(lines) * CellH());
    Frame()->adjustSize();
  } else if (cols > 0 && lines > 0) {
    SetCellRegion(int(node.Number("at", Left(), 0)), int(node.Number("at", Top(), 1)), int(cols), int(lines));
  } else if (node.Has("at")) {
    SetCellRegion(int(node.Number("at", 0, 0)), int(node.Number("at", 0, 1)), Width(), Height());
  }
}

ZafWindowObject* ZafWindow::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  children_.push_back(child);
  child->Attach(this);
  // The client area grows to hold its children at their cell positions.
  if (dynamic_cast<KitClient*>(client_) && child->Widget() && child->Widget()->parentWidget() == client_) {
    QRect r = child->Widget()->geometry();
    QSize min = client_->minimumSize();
    client_->setMinimumSize(std::max(min.width(), r.right() + CellW() / 2),
                            std::max(min.height(), r.bottom() + CellH() / 4));
  }
  return child;
}

ZafWindowObject* ZafWindow::Subtract(ZafWindowObject* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return nullptr;
  children_.erase(it);
  child->Detach();
  return child;
}

ZafWindowObject* ZafWindow::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafWindowObject* c : children_)
    if (ZafWindowObject* o = c->GetObject(name)) return o;
  return nullptr;
}

void ZafWindow::SetTitle(const std::string& title) {
  text_ = title;
  ApplyText();
  if (Widget()) Widget()->setWindowTitle(FromCp1252(title));
  if (mdiSubWindow_) mdiSubWindow_->setWindowTitle(FromCp1252(title));
}

std::string ZafWindow::Title() const { return text_; }

void ZafWindow::SetOwner(ZafWindow* owner) { owner_ = owner; }

ZafEventType ZafWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case E_KEY:
    case E_MOUSE:
      if (zafEventManager) zafEventManager->Redeliver(event);
      return event.type;
    case S_REDISPLAY:
    case S_REDISPLAY_DATA:
      if (client_) client_->update();
      return event.type;
    default:
      return S_UNKNOWN;
  }
}

ZafEventType ZafWindow::Draw(const ZafEventStruct&, ZafEventType ccode) { return ccode; }

void ZafWindow::SetPixelRegion(int left, int top, int width, int height) {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  if (!w) return;
  w->move(left, top);
  w->resize(width, height);
}

void ZafWindow::PixelRegion(int& left, int& top, int& width, int& height) const {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  QRect r = w ? QRect(w->pos(), w->size()) : QRect();
  left = r.left();
  top = r.top();
  width = r.width();
  height = r.height();
}

bool ZafWindow::Shown() const {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  return w && w->isVisible();
}

QMainWindow* ZafWindow::Frame() const { return qobject_cast<QMainWindow*>(Widget()); }

void ZafWindow::Attach(ZafWindowObject* parent) {
  auto* mdi = dynamic_cast<ZafMDIWindow*>(parent);
  if (mdi && Frame() && (ClassID() == ID_ZAF_WINDOW || ClassID() == ID_ZAF_DIALOG_WINDOW)) {
    Adopt(this, parent);
    int l = Left(), t = Top(), w = Width(), h = Height();
    QSize size = Widget()->size();
    auto* sub = mdi->MdiArea()->addSubWindow(Widget(), Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mdiSubWindow_ = sub;
    mdiChild_ = true;
    sub->setWindowTitle(FromCp1252(text_));
    sub->show();
    if (w > 0 && h > 0) {
      sub->move(l, t);
      QSize hint = sub->sizeHint();
      sub->resize(std::max(w, hint.width()), std::max(h, hint.height()));
    } else {
      sub->resize(size);
    }
    return;
  }
  // A window inside another window is a panel at its cell position.
  if (Frame()) Widget()->setWindowFlags(Qt::Widget);
  ZafWindowObject::Attach(parent);
}

void ZafWindow::Detach() {
  if (mdiSubWindow_) {
    QWidget* frame = Widget();
    if (auto* area = mdiSubWindow_->mdiArea()) area->removeSubWindow(frame);
    frame->setParent(nullptr);
    frame->hide();
    delete mdiSubWindow_.data();
    mdiChild_ = false;
    Adopt(this, nullptr);
    return;
  }
  ZafWindowObject::Detach();
}

void ZafWindow::SetVisible(bool on) {
  ZafWindowObject::SetVisible(on);
  if (opened_ && Widget() && Widget()->isWindow()) {
    if (on)
      Open();
    else
      Widget()->hide();
  }
}

void ZafWindow::Open() {
  QWidget* w = Widget();
  if (!w) return;
  opened_ = true;
  if (!Visible()) return;
  if (modal_) w->setWindowModality(Qt::ApplicationModal);
  if (maximized_) {
    // Without a window manager a maximised window would keep its own size.
    if (QScreen* s = QGuiApplication::primaryScreen()) w->setGeometry(s->availableGeometry());
    w->showMaximized();
  } else {
    w->show();
  }
  if (QGuiApplication::platformName() != "offscreen") {
    w->raise();
    w->activateWindow();
  }
}

void ZafWindow::Close() {
  opened_ = false;
  if (Widget()) Widget()->hide();
}

// --------------------------------------------------------------------------------------
ZafDialogWindow::ZafDialogWindow(int left, int top, int width, int height) : ZafWindow(left, top, width, height) {
  SetModal(true);
}

ZafDialogWindow::ZafDialogWindow(const std::string& name, ZafPersistence& persistence) : ZafWindow(Persistent{}) {
  SetModal(true);
  LoadNamed(name, persistence);
}

ZafEventType ZafDialogWindow::Event(const ZafEventStruct& event) {
  if (running_ && IsDialogAnswer(event.type)) {
    EndModal(event.type);
    return event.type;
  }
  return ZafWindow::Event(event);
}

void ZafDialogWindow::EndModal(ZafEventType code) {
  answer_ = code;
  running_ = false;
}

ZafEventType ZafDialogWindow::Control() {
  if (!zafWindowManager || !zafEventManager) return S_ERROR;
  SetModal(true);
  answer_ = S_CLOSE;
  running_ = true;
  bool added = !zafWindowManager->Contains(this);
  if (added) zafWindowManager->Add(this);
  while (running_) {
    ZafEventStruct e;
    zafEventManager->Get(e, Q_WAIT);
    ZafEventType ccode = zafWindowManager->Event(e);
    if (ccode == L_EXIT) {
      // The program is ending: the dialog ends as closed and the exit goes on.
      zafEventManager->Put(e, Q_BEGIN);
      running_ = false;
      answer_ = S_CLOSE;
    }
  }
  if (zafWindowManager->Contains(this)) zafWindowManager->Subtract(this);
  return answer_;
}

// --------------------------------------------------------------------------------------
ZafMDIWindow::ZafMDIWindow(int left, int top, int width, int height) : ZafWindow(left, top, width, height) {
  SetupArea();
}

ZafMDIWindow::ZafMDIWindow(const std::string& name, ZafPersistence& persistence) : ZafWindow(Persistent{}) {
  SetupArea();
  LoadNamed(name, persistence);
}

void ZafMDIWindow::SetupArea() {
  area_ = new QMdiArea;
  QWidget* old = Frame()->takeCentralWidget();
  if (auto* kc = dynamic_cast<KitClient*>(old)) kc->Forget();
  delete old;
  Frame()->setCentralWidget(area_);
  client_ = area_;
}

ZafWindowObject* ZafMDIWindow::Add(ZafWindowObject* child) { return ZafWindow::Add(child); }

// ======================================================================================
ZafButton::ZafButton(int left, int top, int width, int height, const std::string& text, ZafButtonType type, int value)
    : ZafWindowObject(left, top, width, height), type_(type) {
  text_ = text;
  value_ = value;
  QAbstractButton* b;
  if (type == BTN_CHECK)
    b = new QCheckBox;
  else if (type == BTN_RADIO)
    b = new QRadioButton;
  else {
    auto* pb = new QPushButton;
    pb->setAutoDefault(false);
    if (type == BTN_FLAT) pb->setFlat(true);
    b = pb;
  }
  QObject::connect(b, &QAbstractButton::clicked, [this] { Activate(); });
  SetWidget(b);
  ApplyText();
}

void ZafButton::ApplyText() {
  if (auto* b = qobject_cast<QAbstractButton*>(Widget())) {
    b->setText(DisplayText());
  }
}

void ZafButton::SetBitmap(const ZafBitmapData* bitmap) {
  auto* b = qobject_cast<QAbstractButton*>(Widget());
  if (!b) return;
  if (!bitmap || bitmap->IsNull()) {
    b->setIcon(QIcon());
    return;
  }
  QPixmap pm = QPixmap::fromImage(bitmap->Image());
  b->setIcon(QIcon(pm));
  b->setIconSize(pm.size());
}

void ZafButton::SetDefault(bool on) {
  if (auto* pb = qobject_cast<QPushButton*>(Widget())) pb->setDefault(on);
}

void ZafButton::SetSelected(bool on) {
  ZafWindowObject::SetSelected(on);
  if (auto* b = qobject_cast<QAbstractButton*>(Widget()); b && b->isCheckable()) b->setChecked(on);
}

void ZafButton::Activate() {
  if (Disabled()) return;
  if (auto* b = qobject_cast<QAbstractButton*>(Widget()); b && b->isCheckable())
    ZafWindowObject::SetSelected(b->isChecked());
  // Radio buttons of one parent exclude each other.
  if (type_ == BTN_RADIO && Selected())
    if (auto* parent = dynamic_cast<ZafWindow*>(Parent()))
      for (ZafWindowObject* sibling : parent->Children())
        if (auto* r = dynamic_cast<ZafButton*>(sibling); r && r != this && r->type_ == BTN_RADIO)
          r->ZafWindowObject::SetSelected(false);
  CallUserFunction(N_SELECT);
  PostValue();
}

void ZafButton::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Flag("default")) SetDefault(true);
  if (node.Has("bitmap")) SetBitmap(persistence.Bitmap(node.Text("bitmap")));
  ApplyText();
}

// --------------------------------------------------------------------------------------
ZafPrompt::ZafPrompt(int left, int top, int width, const std::string& text) : ZafWindowObject(left, top, width, 1) {
  text_ = text;
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);  // texts are shown as they are, never as markup
  SetWidget(label);
  ApplyText();
}

void ZafPrompt::ApplyText() {
  if (auto* l = qobject_cast<QLabel*>(Widget())) l->setText(FromCp1252(text_));
}

ZafString::ZafString(int left, int top, int width, const std::string& text, int maxLength)
    : ZafWindowObject(left, top, width, 1), maxLength_(maxLength) {
  text_ = text;
  auto* e = new QLineEdit;
  if (maxLength > 0) e->setMaxLength(maxLength);
  SetWidget(e);
  ApplyText();
}

void ZafString::ApplyText() {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setText(FromCp1252(text_));
}

std::string ZafString::Text() const {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) return ToCp1252(e->text());
  return text_;
}

void ZafString::SetMaxLength(int n) {
  maxLength_ = n;
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setMaxLength(n > 0 ? n : 32767);
}

void ZafString::SetPassword(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void ZafString::SetViewOnly(bool on) {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setReadOnly(on);
}

void ZafString::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Has("length")) SetMaxLength(int(node.Number("length")));
  if (node.Flag("password")) SetPassword(true);
  if (node.Flag("viewonly")) SetViewOnly(true);
}

ZafInteger::ZafInteger(int left, int top, int width, long value) : ZafString(left, top, width, "") {
  SetIntValue(value);
}

bool ZafInteger::IntValue(long& out) const {
  std::string t = Text();
  return zaf::ParseLayoutNumber(QString::fromStdString(t).trimmed().toStdString(), out);
}

void ZafInteger::SetIntValue(long v) { SetText(std::to_string(v)); }

void ZafInteger::SetRange(long minimum, long maximum) {
  if (auto* e = qobject_cast<QLineEdit*>(Widget())) e->setValidator(new QIntValidator(int(minimum), int(maximum), e));
}

void ZafInteger::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafString::Load(node, persistence);
  if (node.Has("range")) SetRange(node.Number("range", 0, 0), node.Number("range", 0, 1));
}

ZafReal::ZafReal(int left, int top, int width, double value, int precision)
    : ZafString(left, top, width, ""), precision_(precision) {
  SetRealValue(value);
}

bool ZafReal::RealValue(double& out) const {
  QString t = FromCp1252(Text()).trimmed();
  bool ok = false;
  double v = t.toDouble(&ok);
  if (ok) out = v;
  return ok;
}

void ZafReal::SetRealValue(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", precision_, v);
  SetText(buf);
}

void ZafReal::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  std::string text = node.Text("text");
  ZafString::Load(node, persistence);
  if (node.Has("precision")) precision_ = int(node.Number("precision", precision_));
  if (text.empty()) SetRealValue(0);
}

// --------------------------------------------------------------------------------------
ZafDate::ZafDate(int left, int top, int width, ZafDateValue value) : ZafWindowObject(left, top, width, 1) {
  auto* e = new QDateEdit;
  e->setDisplayFormat("yyyy-MM-dd");
  e->setCalendarPopup(true);
  SetWidget(e);
  SetDateValue(value);
}

ZafDateValue ZafDate::DateValue() const {
  auto* e = qobject_cast<QDateEdit*>(Widget());
  QDate d = e ? e->date() : QDate();
  return {d.year(), d.month(), d.day()};
}

void ZafDate::SetDateValue(ZafDateValue v) {
  if (auto* e = qobject_cast<QDateEdit*>(Widget())) e->setDate(QDate(v.year, v.month, v.day));
}

std::string ZafDate::Text() const {
  auto* e = qobject_cast<QDateEdit*>(Widget());
  return e ? e->date().toString("yyyy-MM-dd").toStdString() : text_;
}

void ZafDate::SetText(const std::string& text) {
  text_ = text;
  QDate d = QDate::fromString(QString::fromStdString(text), "yyyy-MM-dd");
  if (auto* e = qobject_cast<QDateEdit*>(Widget()); e && d.isValid()) e->setDate(d);
}

ZafTime::ZafTime(int left, int top, int width, ZafTimeValue value) : ZafWindowObject(left, top, width, 1) {
  auto* e = new QTimeEdit;
  e->setDisplayFormat("HH:mm:ss");
  SetWidget(e);
  SetTimeValue(value);
}

ZafTimeValue ZafTime::TimeValue() const {
  auto* e = qobject_cast<QTimeEdit*>(Widget());
  QTime t = e ? e->time() : QTime();
  return {t.hour(), t.minute(), t.second()};
}

void ZafTime::SetTimeValue(ZafTimeValue v) {
  if (auto* e = qobject_cast<QTimeEdit*>(Widget())) e->setTime(QTime(v.hour, v.minute, v.second));
}

std::string ZafTime::Text() const {
  auto* e = qobject_cast<QTimeEdit*>(Widget());
  return e ? e->time().toString("HH:mm:ss").toStdString() : text_;
}

void ZafTime::SetText(const std::string& text) {
  text_ = text;
  QString s = QString::fromStdString(text);
  QTime t = QTime::fromString(s, "HH:mm:ss");
  if (!t.isValid()) t = QTime::fromString(s, "HH:mm");
  if (auto* e = qobject_cast<QTimeEdit*>(Widget()); e && t.isValid()) e->setTime(t);
}

// --------------------------------------------------------------------------------------
ZafText::ZafText(int left, int top, int width, int height, const std::string& text)
    : ZafWindowObject(left, top, width, height) {
  text_ = text;
  auto* e = new QPlainTextEdit;
  SetWidget(e);
  ApplyText();
}

void ZafText::ApplyText() {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) e->setPlainText(FromCp1252(text_));
}

std::string ZafText::Text() const {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) return ToCp1252(e->toPlainText());
  return text_;
}

void ZafText::SetViewOnly(bool on) {
  if (auto* e = qobject_cast<QPlainTextEdit*>(Widget())) {
    e->setReadOnly(on);
    e->setFrameShape(on ? QFrame::NoFrame : QFrame::StyledPanel);
    // A text to read sits on the window's background.
    e->viewport()->setAutoFillBackground(!on);
  }
}

void ZafText::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Flag("viewonly")) SetViewOnly(true);
}

// --------------------------------------------------------------------------------------
ZafComboBox::ZafComboBox(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* c = new QComboBox;
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [this](int i) { Choose(i); });
  SetWidget(c);
}

ZafComboBox::~ZafComboBox() { Clear(); }

void ZafComboBox::AddItem(ZafWindowObject* item) {
  if (!item) return;
  items_.push_back(item);
  Adopt(item, this);
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->addItem(FromCp1252(item->Text()));
}

void ZafComboBox::Clear() {
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->clear();
  for (ZafWindowObject* i : items_) delete i;
  items_.clear();
}

ZafWindowObject* ZafComboBox::Item(int index) const {
  return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

int ZafComboBox::CurrentIndex() const {
  auto* c = qobject_cast<QComboBox*>(Widget());
  return c ? c->currentIndex() : -1;
}

void ZafComboBox::SetCurrentIndex(int index) {
  if (auto* c = qobject_cast<QComboBox*>(Widget())) c->setCurrentIndex(index);
}

std::string ZafComboBox::Text() const {
  ZafWindowObject* cur = Current();
  return cur ? cur->Text() : "";
}

ZafWindowObject* ZafComboBox::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafWindowObject* i : items_)
    if (ZafWindowObject* o = i->GetObject(name)) return o;
  return nullptr;
}

void ZafComboBox::Choose(int index) {
  ZafWindowObject* item = Item(index);
  if (!item) return;
  if (CurrentIndex() != index) SetCurrentIndex(index);
  item->CallUserFunction(N_SELECT);
  CallUserFunction(N_SELECT);
  if (item->Value() && zafEventManager) {
    ZafEventStruct e = ZafEvent(item->Value(), item);
    if (ZafWindow* root = RootWindow()) e.target = root->Serial();
    zafEventManager->Put(e);
  }
}

void ZafComboBox::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutAttribute* a : node.Attributes("item")) {
    auto* item = new ZafWindowObject(0, 0, 0, 0);
    item->SetText(a->values.empty() ? "" : a->values[0]);
    long v = 0;
    if (a->values.size() > 1 && zaf::ParseLayoutNumber(a->values[1], v)) item->SetValue(int(v));
    AddItem(item);
  }
  for (const zaf::LayoutNode& child : node.children)
    if (ZafWindowObject* obj = persistence.Create(child)) AddItem(obj);
  if (Count() > 0) SetCurrentIndex(0);
}

// --------------------------------------------------------------------------------------
class VtListModel : public QAbstractListModel {
 public:
  explicit VtListModel(ZafVtList& list) : list_(list) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : list_.Count(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    if (list_.virtual_) {
      ++list_.requests_;
      return FromCp1252(list_.rowText_ ? list_.rowText_(index.row()) : std::string());
    }
    ZafWindowObject* row = list_.Row(index.row());
    return row ? FromCp1252(row->Text()) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    ZafWindowObject* row = list_.virtual_ ? nullptr : list_.Row(index.row());
    if (row && row->Disabled()) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }
  void Reset(std::function<void()> change) {
    beginResetModel();
    change();
    endResetModel();
  }
  void Append(int count, std::function<void()> change) {
    beginInsertRows(QModelIndex(), count, count);
    change();
    endInsertRows();
  }

 private:
  ZafVtList& list_;
};

// Rows that draw themselves do so through the display bound to the list's painter.
class VtListDelegate : public QStyledItemDelegate {
 public:
  VtListDelegate(ZafVtList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    ZafWindowObject* row = list_.Row(index.row());
    if (row && zafDisplay) {
      QPainter* saved = zafDisplay->Painter();
      painter->save();
      zafDisplay->BindPainter(painter);
      QRect r = option.rect;
      bool drawn = row->DrawItem(*zafDisplay, r.left(), r.top(), r.right(), r.bottom(),
                                 option.state & QStyle::State_HasFocus, index.row() == list_.CurrentIndex());
      zafDisplay->UnbindPainter();
      if (saved) zafDisplay->BindPainter(saved);
      painter->restore();
      if (drawn) return;
    }
    QStyledItemDelegate::paint(painter, option, index);
  }

 private:
  ZafVtList& list_;
};

ZafVtList::ZafVtList(int left, int top, int width, int height, bool multiple)
    : ZafWindowObject(left, top, width, height), multiple_(multiple) {
  auto* view = new QListView;
  model_ = new VtListModel(*this);
  view->setModel(model_);
  model_->setParent(view);
  view->setItemDelegate(new VtListDelegate(*this, view));
  view->setUniformItemSizes(true);
  view->setSelectionMode(multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [this] {
    if (!quiet_) Event(ZafEvent(N_SYSTEM, this));
  });
  QObject::connect(view, &QAbstractItemView::activated, [this] { Event(ZafEvent(L_SELECT, this)); });
  SetWidget(view);
}

ZafVtList::~ZafVtList() {
  for (ZafWindowObject* r : rows_) delete r;
}

void ZafVtList::Add(ZafWindowObject* row) {
  if (!row) return;
  Adopt(row, this);
  model_->Append(int(rows_.size()), [&] { rows_.push_back(row); });
}

void ZafVtList::Clear() {
  quiet_ = true;
  model_->Reset([&] {
    for (ZafWindowObject* r : rows_) delete r;
    rows_.clear();
    virtual_ = false;
    count_ = 0;
  });
  quiet_ = false;
}

int ZafVtList::Count() const { return virtual_ ? count_ : int(rows_.size()); }

ZafWindowObject* ZafVtList::Row(int index) const {
  return !virtual_ && index >= 0 && index < int(rows_.size()) ? rows_[size_t(index)] : nullptr;
}

ZafWindowObject* ZafVtList::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafWindowObject* r : rows_)
    if (ZafWindowObject* o = r->GetObject(name)) return o;
  return nullptr;
}

int ZafVtList::CurrentIndex() const {
  auto* view = qobject_cast<QListView*>(Widget());
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void ZafVtList::SetCurrentIndex(int index) {
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return;
  quiet_ = true;
  QModelIndex mi = model_->index(index, 0);
  view->selectionModel()->setCurrentIndex(
      mi, multiple_ ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
  if (!multiple_) {
    for (ZafWindowObject* r : rows_) r->SetSelected(false);
    if (ZafWindowObject* r = Row(index)) r->SetSelected(true);
  }
  quiet_ = false;
}

void ZafVtList::SelectRows(const std::vector<int>& rows) {
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return;
  QItemSelection sel;
  for (int r : rows) sel.select(model_->index(r, 0), model_->index(r, 0));
  if (!rows.empty())
    view->selectionModel()->setCurrentIndex(model_->index(rows.back(), 0), QItemSelectionModel::NoUpdate);
  view->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> ZafVtList::SelectedIndexes() const {
  std::vector<int> out;
  auto* view = qobject_cast<QListView*>(Widget());
  if (!view) return out;
  for (const QModelIndex& i : view->selectionModel()->selectedIndexes()) out.push_back(i.row());
  std::sort(out.begin(), out.end());
  return out;
}

void ZafVtList::SetVirtualRows(int count, std::function<std::string(int)> rowText) {
  model_->Reset([&] {
    for (ZafWindowObject* r : rows_) delete r;
    rows_.clear();
    virtual_ = true;
    count_ = count;
    rowText_ = std::move(rowText);
  });
}

ZafEventType ZafVtList::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case N_SYSTEM:
      SelectionChanged();
      return N_SYSTEM;
    case L_SELECT:
      Activated();
      return L_SELECT;
    case S_VSCROLL:
      if (auto* view = qobject_cast<QListView*>(Widget())) view->scrollToBottom();
      return S_VSCROLL;
    default:
      return ZafWindowObject::Event(event);
  }
}

void ZafVtList::SelectionChanged() {
  std::vector<int> selected = SelectedIndexes();
  if (!multiple_) {
    int caret = CurrentIndex();
    ZafWindowObject* row = Row(caret);
    if (row && !row->Disabled()) {
      for (ZafWindowObject* r : rows_) r->SetSelected(r == row);
    }
    return;
  }
  for (size_t i = 0; i < rows_.size(); ++i)
    rows_[i]->SetSelected(std::binary_search(selected.begin(), selected.end(), int(i)));
}

void ZafVtList::Activated() {
  ZafWindowObject* row = Current();
  if (!row || row->Disabled()) return;
  row->CallUserFunction(N_SELECT);
  if (row->Value() && zafEventManager) {
    ZafEventStruct e = ZafEvent(row->Value(), row);
    if (ZafWindow* root = RootWindow()) e.target = root->Serial();
    zafEventManager->Put(e);
  }
}

void ZafVtList::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutAttribute* a : node.Attributes("item")) {
    auto* item = new ZafWindowObject(0, 0, 0, 0);
    item->SetText(a->values.empty() ? "" : a->values[0]);
    long v = 0;
    if (a->values.size() > 1 && zaf::ParseLayoutNumber(a->values[1], v)) item->SetValue(int(v));
    Add(item);
  }
  for (const zaf::LayoutNode& child : node.children)
    if (ZafWindowObject* obj = persistence.Create(child)) Add(obj);
}

// --------------------------------------------------------------------------------------
ZafScrollBar::ZafScrollBar(int left, int top, int width, int height, bool vertical)
    : ZafWindowObject(left, top, width, height) {
  SetWidget(new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal));
}

void ZafScrollBar::SetRange(int minimum, int maximum, int page) {
  if (auto* s = qobject_cast<QScrollBar*>(Widget())) {
    s->setRange(minimum, maximum);
    s->setPageStep(page);
  }
}

int ZafScrollBar::Position() const {
  auto* s = qobject_cast<QScrollBar*>(Widget());
  return s ? s->value() : 0;
}

void ZafScrollBar::SetPosition(int p) {
  if (auto* s = qobject_cast<QScrollBar*>(Widget())) s->setValue(p);
}

ZafProgressBar::ZafProgressBar(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* p = new QProgressBar;
  p->setRange(0, 100);
  p->setValue(0);
  SetWidget(p);
}

void ZafProgressBar::SetProgress(int percent) {
  if (auto* p = qobject_cast<QProgressBar*>(Widget())) p->setValue(std::clamp(percent, 0, 100));
}

int ZafProgressBar::Progress() const {
  auto* p = qobject_cast<QProgressBar*>(Widget());
  return p ? p->value() : 0;
}

void ZafProgressBar::Reset() {
  if (auto* p = qobject_cast<QProgressBar*>(Widget())) p->setValue(0);
}

// --------------------------------------------------------------------------------------
ZafGroup::ZafGroup(int left, int top, int width, int height, const std::string& text) : ZafWindow(0, 0, 0, 0) {
  auto* box = new QGroupBox;
  ReplaceFrame(box, box);
  SetCellRegion(left, top, width, height);
  text_ = text;
  ApplyText();
}

void ZafGroup::ApplyText() {
  if (auto* b = qobject_cast<QGroupBox*>(Widget())) b->setTitle(DisplayText());
}

void ZafGroup::Attach(ZafWindowObject* parent) { ZafWindowObject::Attach(parent); }

ZafNotebook::ZafNotebook(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  SetWidget(new QTabWidget);
}

ZafNotebook::~ZafNotebook() {
  for (ZafWindow* p : pages_) delete p;
}

void ZafNotebook::AddPage(ZafWindow* page) {
  pages_.push_back(page);
  Adopt(page, this);
  if (auto* tabs = qobject_cast<QTabWidget*>(Widget())) {
    page->Widget()->setWindowFlags(Qt::Widget);
    tabs->addTab(page->Widget(), FromCp1252(page->Text()));
  }
}

ZafWindow* ZafNotebook::Page(int index) const {
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int ZafNotebook::CurrentPage() const {
  auto* tabs = qobject_cast<QTabWidget*>(Widget());
  return tabs ? tabs->currentIndex() : -1;
}

void ZafNotebook::SetCurrentPage(int index) {
  if (auto* tabs = qobject_cast<QTabWidget*>(Widget())) tabs->setCurrentIndex(index);
}

ZafWindowObject* ZafNotebook::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafWindow* p : pages_)
    if (ZafWindowObject* o = p->GetObject(name)) return o;
  return nullptr;
}

void ZafNotebook::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* page = dynamic_cast<ZafWindow*>(obj))
      AddPage(page);
    else
      delete obj;
  }
}

// --------------------------------------------------------------------------------------
ZafStatusBar::ZafStatusBar(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* bar = new QStatusBar;
  bar->setSizeGripEnabled(false);
  ReplaceFrame(bar, bar);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

ZafWindowObject* ZafStatusBar::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  children_.push_back(child);
  Adopt(child, this);
  if (auto* bar = qobject_cast<QStatusBar*>(Widget()); bar && child->Widget()) {
    int stretch = child->Width() > 0 ? child->Width() : 1;
    bar->addWidget(child->Widget(), stretch);
    child->Widget()->show();
  }
  return child;
}

void ZafStatusBar::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  if (window && window->Frame())
    window->Frame()->setStatusBar(qobject_cast<QStatusBar*>(Widget()));
  else
    ZafWindowObject::Attach(parent);
}

void ZafStatusBar::Detach() {
  Adopt(this, nullptr);
  if (Widget()) Widget()->hide();
}

ZafToolBar::ZafToolBar(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* bar = new QToolBar;
  bar->setMovable(false);
  ReplaceFrame(bar, bar);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

ZafWindowObject* ZafToolBar::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  children_.push_back(child);
  Adopt(child, this);
  if (auto* bar = qobject_cast<QToolBar*>(Widget()); bar && child->Widget()) {
    if (child->Width() > 0) child->Widget()->setMinimumWidth(child->Width() * CellW());
    bar->addWidget(child->Widget());
    child->Widget()->show();
  }
  return child;
}

void ZafToolBar::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  if (window && window->Frame()) {
    window->Frame()->addToolBar(qobject_cast<QToolBar*>(Widget()));
    Widget()->show();
  } else {
    ZafWindowObject::Attach(parent);
  }
}

void ZafToolBar::Detach() {
  auto* window = dynamic_cast<ZafWindow*>(Parent());
  Adopt(this, nullptr);
  if (window && window->Frame()) window->Frame()->removeToolBar(qobject_cast<QToolBar*>(Widget()));
  if (Widget()) {
    Widget()->hide();
    Widget()->setParent(nullptr);
  }
}

ZafScrolledWindow::ZafScrolledWindow(int left, int top, int width, int height) : ZafWindow(0, 0, 0, 0) {
  auto* area = new QScrollArea;
  auto* inner = new QWidget;
  if (width > 0 && height > 0) inner->setMinimumSize(width * CellW(), height * CellH());
  area->setWidget(inner);
  area->setWidgetResizable(true);
  ReplaceFrame(area, inner);
  ZafWindowObject::SetCellRegion(left, top, width, height);
}

void ZafScrolledWindow::Attach(ZafWindowObject* parent) { ZafWindowObject::Attach(parent); }

// --------------------------------------------------------------------------------------
ZafPopUpItem::ZafPopUpItem(const std::string& text, int value, bool checkable)
    : ZafWindowObject(0, 0, 0, 0), action_(new QAction) {
  text_ = text;
  value_ = value;
  action_->setCheckable(checkable);
  QObject::connect(action_, &QAction::triggered, [this] { Activate(); });
  ApplyText();
}

ZafPopUpItem::~ZafPopUpItem() {
  delete menu_;
  delete action_;
}

void ZafPopUpItem::ApplyText() { action_->setText(DisplayText()); }

void ZafPopUpItem::SetSelected(bool on) {
  ZafWindowObject::SetSelected(on);
  if (on) action_->setCheckable(true);
  action_->setChecked(on);
}

void ZafPopUpItem::SetDisabled(bool on) {
  ZafWindowObject::SetDisabled(on);
  action_->setEnabled(!on);
}

void ZafPopUpItem::SetMenu(ZafPopUpMenu* menu) {
  delete menu_;
  menu_ = menu;
  if (menu) {
    Adopt(menu, this);
    action_->setMenu(menu->QtMenu());
  }
}

ZafWindowObject* ZafPopUpItem::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  return menu_ ? menu_->GetObject(name) : nullptr;
}

void ZafPopUpItem::Activate() {
  if (Disabled()) return;
  if (action_->isCheckable()) ZafWindowObject::SetSelected(action_->isChecked());
  CallUserFunction(N_SELECT);
  PostValue();
}

void ZafPopUpItem::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Flag("check")) action_->setCheckable(true);
  if (node.Flag("separator")) {
    separator_ = true;
    action_->setSeparator(true);
  }
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* m = dynamic_cast<ZafPopUpMenu*>(obj))
      SetMenu(m);
    else
      delete obj;
  }
  ApplyText();
}

ZafPopUpMenu::ZafPopUpMenu() : ZafWindowObject(0, 0, 0, 0), menu_(new QMenu) {}

ZafPopUpMenu::~ZafPopUpMenu() {
  for (ZafPopUpItem* i : items_) delete i;
  delete menu_;
}

void ZafPopUpMenu::Add(ZafPopUpItem* item) {
  items_.push_back(item);
  Adopt(item, this);
  menu_->addAction(item->Action());
}

ZafWindowObject* ZafPopUpMenu::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafPopUpItem* i : items_)
    if (ZafWindowObject* o = i->GetObject(name)) return o;
  return nullptr;
}

void ZafPopUpMenu::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* i = dynamic_cast<ZafPopUpItem*>(obj))
      Add(i);
    else
      delete obj;
  }
}

ZafPullDownMenu::ZafPullDownMenu() : ZafWindowObject(0, 0, 0, 0) { SetWidget(new QMenuBar); }

ZafPullDownMenu::~ZafPullDownMenu() {
  for (ZafPullDownItem* i : items_) delete i;
}

void ZafPullDownMenu::Add(ZafPullDownItem* item) {
  items_.push_back(item);
  Adopt(item, this);
  if (auto* bar = qobject_cast<QMenuBar*>(Widget())) bar->addAction(item->Action());
}

ZafWindowObject* ZafPullDownMenu::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  for (ZafPullDownItem* i : items_)
    if (ZafWindowObject* o = i->GetObject(name)) return o;
  return nullptr;
}

void ZafPullDownMenu::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  auto* window = dynamic_cast<ZafWindow*>(parent);
  if (window && window->Frame()) window->Frame()->setMenuBar(qobject_cast<QMenuBar*>(Widget()));
}

void ZafPullDownMenu::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* i = dynamic_cast<ZafPullDownItem*>(obj))
      Add(i);
    else
      delete obj;
  }
}

// --------------------------------------------------------------------------------------
ZafBitmap::ZafBitmap(int left, int top, int width, int height, const ZafBitmapData* data)
    : ZafWindowObject(left, top, width, height) {
  SetWidget(new QLabel);
  SetBitmap(data);
}

void ZafBitmap::SetBitmap(const ZafBitmapData* data) {
  if (auto* l = qobject_cast<QLabel*>(Widget()))
    l->setPixmap(data && !data->IsNull() ? QPixmap::fromImage(data->Image()) : QPixmap());
}

void ZafBitmap::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  if (node.Has("bitmap")) SetBitmap(persistence.Bitmap(node.Text("bitmap")));
}

ZafIcon::ZafIcon(int left, int top, ZafIconKind kind) : ZafWindowObject(left, top, 4, 2), kind_(kind) {
  SetWidget(new QLabel);
  Apply();
}

void ZafIcon::Apply() {
  auto* l = qobject_cast<QLabel*>(Widget());
  if (!l) return;
  QStyle::StandardPixmap sp = QStyle::SP_MessageBoxInformation;
  if (kind_ == ZAF_ICON_EXCLAMATION)
    sp = QStyle::SP_MessageBoxWarning;
  else if (kind_ == ZAF_ICON_ERROR)
    sp = QStyle::SP_MessageBoxCritical;
  else if (kind_ == ZAF_ICON_QUESTION)
    sp = QStyle::SP_MessageBoxQuestion;
  if (kind_ == ZAF_ICON_NONE)
    l->clear();
  else
    l->setPixmap(l->style()->standardIcon(sp).pixmap(32, 32));
}

void ZafIcon::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  std::string k = node.Text("icon");
  kind_ = k == "exclamation" ? ZAF_ICON_EXCLAMATION
          : k == "error"     ? ZAF_ICON_ERROR
          : k == "question"  ? ZAF_ICON_QUESTION
                             : ZAF_ICON_INFORMATION;
  Apply();
}

void ZafTitle::SetText(const std::string& text) {
  text_ = text;
  if (auto* w = dynamic_cast<ZafWindow*>(Parent())) w->SetTitle(text);
}

void ZafTitle::Attach(ZafWindowObject* parent) {
  Adopt(this, parent);
  if (auto* w = dynamic_cast<ZafWindow*>(parent); w && !text_.empty()) w->SetTitle(text_);
}

// ======================================================================================
void ZafTableHeader::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutAttribute* a : node.Attributes("label"))
    labels.push_back(a->values.empty() ? "" : a->values[0]);
}

ZafTableRecord::ZafTableRecord(int width, int height) : ZafWindow(0, 0, 0, 0) {
  ReplaceFrame(nullptr, nullptr);
  ZafWindowObject::SetCellRegion(0, 0, width, height);
}

ZafWindowObject* ZafTableRecord::Field(int column) const {
  return column >= 0 && column < int(children_.size()) ? children_[size_t(column)] : nullptr;
}

class TableModel : public QAbstractTableModel {
 public:
  explicit TableModel(ZafTable& t) : table_(t) {}
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : table_.rows_; }
  int columnCount(const QModelIndex& parent) const override {
    if (parent.isValid()) return 0;
    int fields = table_.record_ ? table_.record_->FieldCount() : 0;
    return std::max(fields, int(table_.labels_.size()));
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const std::vector<std::string>* row = table_.Cached(index.row());
    if (!row || index.column() >= int(row->size())) return QString();
    return FromCp1252((*row)[size_t(index.column())]);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole) return false;
    bool ok = table_.SetCellText(index.row(), index.column(), ToCp1252(value.toString()));
    if (ok) emit dataChanged(index, index);
    return ok;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    size_t c = size_t(index.column());
    if (c < table_.editable_.size() && table_.editable_[c]) f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return section < int(table_.labels_.size()) ? FromCp1252(table_.labels_[size_t(section)]) : QString();
  }
  void Reset(std::function<void()> change) {
    beginResetModel();
    change();
    endResetModel();
  }

 private:
  ZafTable& table_;
};

ZafTable::ZafTable(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  auto* view = new QTableView;
  model_ = new TableModel(*this);
  view->setModel(model_);
  model_->setParent(view);
  view->verticalHeader()->setDefaultSectionSize(CellH());
  view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  SetWidget(view);
}

ZafTable::~ZafTable() {
  delete record_;
  delete header_;
}

void ZafTable::SetRecord(ZafTableRecord* record) {
  model_->Reset([&] {
    delete record_;
    record_ = record;
    if (record) Adopt(record, this);
    cache_.clear();
  });
}

void ZafTable::SetHeader(ZafTableHeader* header) {
  delete header_;
  header_ = header;
  if (header) {
    Adopt(header, this);
    for (size_t i = 0; i < header->labels.size(); ++i) SetColumnLabel(int(i), header->labels[i]);
  }
}

void ZafTable::SetColumnLabel(int column, const std::string& text) {
  if (column < 0) return;
  if (size_t(column) >= labels_.size()) labels_.resize(size_t(column) + 1);
  labels_[size_t(column)] = text;
  model_->Reset([] {});
}

void ZafTable::SetColumnWidth(int column, int cells) {
  if (column < 0) return;
  if (size_t(column) >= widths_.size()) widths_.resize(size_t(column) + 1, 0);
  widths_[size_t(column)] = cells;
  if (auto* view = qobject_cast<QTableView*>(Widget())) view->setColumnWidth(column, cells * CellW());
}

void ZafTable::SetEditableColumn(int column, bool on) {
  if (column < 0) return;
  if (size_t(column) >= editable_.size()) editable_.resize(size_t(column) + 1, false);
  editable_[size_t(column)] = on;
}

void ZafTable::SetRowCount(int rows) {
  model_->Reset([&] {
    rows_ = std::max(0, rows);
    cache_.clear();
  });
  if (auto* view = qobject_cast<QTableView*>(Widget()))
    for (size_t c = 0; c < widths_.size(); ++c)
      if (widths_[c] > 0) view->setColumnWidth(int(c), widths_[c] * CellW());
}

int ZafTable::CurrentRow() const {
  auto* view = qobject_cast<QTableView*>(Widget());
  return view && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void ZafTable::SetCurrentRow(int row) {
  auto* view = qobject_cast<QTableView*>(Widget());
  if (!view || row < 0 || row >= rows_) return;
  QModelIndex mi = model_->index(row, 0);
  view->setCurrentIndex(mi);
  view->scrollTo(mi);
}

void ZafTable::Refresh() {
  model_->Reset([&] { cache_.clear(); });
}

int ZafTable::LoadRow(ZafTableRecord& record) { return loadRow ? loadRow(record) : 0; }
int ZafTable::StoreRow(ZafTableRecord& record) { return storeRow ? storeRow(record) : 0; }

const std::vector<std::string>* ZafTable::Cached(int row) {
  if (row < 0 || row >= rows_) return nullptr;
  for (auto& [r, texts] : cache_)
    if (r == row) return &texts;
  std::vector<std::string> texts;
  if (record_) {
    record_->SetRow(row);
    ++rowsLoaded_;
    bool loaded = LoadRow(*record_) == 0;
    for (int c = 0; c < record_->FieldCount(); ++c) texts.push_back(loaded ? record_->Field(c)->Text() : "");
  }
  // Only the rows in view are kept; the cache never grows with the table.
  if (cache_.size() >= 256) cache_.erase(cache_.begin(), cache_.begin() + 128);
  cache_.emplace_back(row, std::move(texts));
  return &cache_.back().second;
}

std::string ZafTable::CellText(int row, int column) {
  const std::vector<std::string>* texts = Cached(row);
  if (!texts || column < 0 || column >= int(texts->size())) return "";
  return (*texts)[size_t(column)];
}

bool ZafTable::SetCellText(int row, int column, const std::string& text) {
  if (!record_ || row < 0 || row >= rows_ || column < 0 || column >= record_->FieldCount()) return false;
  record_->SetRow(row);
  ++rowsLoaded_;
  if (LoadRow(*record_) != 0) return false;
  record_->Field(column)->SetText(text);
  int rc = StoreRow(*record_);
  cache_.erase(std::remove_if(cache_.begin(), cache_.end(), [row](const auto& e) { return e.first == row; }),
               cache_.end());
  return rc == 0;
}

ZafWindowObject* ZafTable::GetObject(std::string_view name) {
  if (ZafWindowObject* o = ZafWindowObject::GetObject(name)) return o;
  if (record_)
    if (ZafWindowObject* o = record_->GetObject(name)) return o;
  return nullptr;
}

void ZafTable::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafWindowObject::Load(node, persistence);
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* r = dynamic_cast<ZafTableRecord*>(obj))
      SetRecord(r);
    else if (auto* h = dynamic_cast<ZafTableHeader*>(obj))
      SetHeader(h);
    else
      delete obj;
  }
  if (const zaf::LayoutAttribute* w = node.Attribute("widths"))
    for (size_t i = 0; i < w->values.size(); ++i) SetColumnWidth(int(i), std::atoi(w->values[i].c_str()));
  if (const zaf::LayoutAttribute* e = node.Attribute("editable"))
    for (const std::string& v : e->values) SetEditableColumn(std::atoi(v.c_str()), true);
  SetRowCount(int(node.Number("rows", 0)));
}
