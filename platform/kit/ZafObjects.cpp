// Window objects and the windows that hold them: the common object, the window, the
// dialog window and the MDI frame.
#include "platform/kit/ZafObjects.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <atomic>

#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafObjectSupport.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using namespace zaf::support;

namespace {
// Serials start at 1 and rise by one for each object built, so events can name a window by number
// instead of by pointer. The counter is atomic, so two objects do not draw the same number even
// when built on different threads.
std::atomic<uint64_t> nextSerial{1};
}  // namespace

namespace zaf::support {
int CellW() { return zafDisplay ? zafDisplay->CellWidth() : 8; }
int CellH() { return zafDisplay ? zafDisplay->CellHeight() : 24; }

// Each '&' is left out of the text and only the first one that has a character after it sets the
// key. "Sa&ve" gives the text "Save", key 'v' and index 2; "A&B&C" gives "ABC" with key 'B' and
// index 1. A node without a text leaves the object as it was.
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
        // The index is the length of the text gathered so far, so it counts positions in the
        // stripped text and not in the layout's caption.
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
  // An unknown or empty name is no error; it falls back to the system font.
  return ZAF_FONT_SYSTEM;
}

void PostValueOf(ZafWindowObject* obj) {
  // A value of 0 counts as having none, so such an object posts nothing.
  if (!obj->Value() || !zafEventManager) return;
  ZafEventStruct e = ZafEvent(obj->Value(), obj);
  // The event names the root window by serial, the form in which the queue's targets are kept.
  // When the topmost parent is not a window, the target stays as ZafEvent set it.
  if (ZafWindow* root = obj->RootWindow()) e.target = root->Serial();
  zafEventManager->Put(e);
}

void KeepFocusInView(QScrollArea* area) {
  // The area is also the context of the connection, so Qt drops it when the area is destroyed and
  // the captured pointer is not used after that. `now` is null when the focus leaves the program.
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    if (now && area->widget() && area->widget()->isAncestorOf(now)) area->ensureWidgetVisible(now);
  });
}

void LoadLayoutItems(const zaf::LayoutNode& node, ZafPersistence& persistence,
                     const std::function<void(ZafWindowObject*)>& add) {
  for (const zaf::LayoutAttribute* a : node.Attributes("item")) {
    // A plain object without a widget carries the item's text and value; `add` receives the
    // pointer and nothing here keeps or deletes it.
    auto* item = new ZafWindowObject(0, 0, 0, 0);
    item->SetText(a->values.empty() ? "" : a->values[0]);
    long v = 0;
    // The second value is optional: when it is missing or does not parse as a number, the item
    // keeps the value it was built with.
    if (a->values.size() > 1 && zaf::ParseLayoutNumber(a->values[1], v)) item->SetValue(int(v));
    add(item);
  }
  for (const zaf::LayoutNode& child : node.children)
    if (ZafWindowObject* obj = persistence.Create(child)) add(obj);
}
}  // namespace zaf::support

// No widget is made here. Until SetWidget is called the object only stores its state, which is why
// the setters below test widget_ first.
ZafWindowObject::ZafWindowObject(int left, int top, int width, int height)
    : serial_(nextSerial++), left_(left), top_(top), width_(width), height_(height) {}

ZafWindowObject::~ZafWindowObject() {
  // A captured mouse must be let go before the object dies, or the capture would still point to
  // it.
  if (ZafCapture() == this) ZafReleaseCapture();
  if (widget_) delete widget_.data();
}

// Follows the parents to the topmost object. The result is null when that one is not a window, as
// for a field that has not been added anywhere yet.
ZafWindow* ZafWindowObject::RootWindow() {
  ZafWindowObject* o = this;
  while (o->parent_) o = o->parent_;
  return dynamic_cast<ZafWindow*>(o);
}

ZafWindowObject* ZafWindowObject::GetObject(std::string_view name) {
  // An empty name matches nothing, so a search for "" does not stop at the first object without a
  // name.
  return !name.empty() && name == stringID_ ? this : nullptr;
}

ZafEventType ZafWindowObject::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case S_REDISPLAY:
    case S_REDISPLAY_DATA:
      // update() only asks Qt for a later repaint, so several redisplay events in a row can end in
      // one painting.
      if (widget_) widget_->update();
      return event.type;
    default:
      return S_UNKNOWN;
  }
}

void ZafWindowObject::SetText(const std::string& text) {
  text_ = text;
  ApplyText();
  // The parent hears of the change last, when the object already holds and shows the new text.
  if (parent_) parent_->ItemChanged(this);
}

std::string ZafWindowObject::Text() const { return text_; }

void ZafWindowObject::SetHotKey(char key, int index) {
  hotKey_ = key;
  hotKeyIndex_ = index;
  ApplyText();
}

// Calls the function directly, not through the queue, with the code both in the event and as the
// last argument. Without a function the result is 0.
ZafEventType ZafWindowObject::CallUserFunction(ZafEventType ccode) {
  if (!userFunction_) return 0;
  ZafEventStruct e = ZafEvent(ccode, this);
  return userFunction_(this, e, ccode);
}

void ZafWindowObject::SetSelected(bool on) { selected_ = on; }

// An object counts as disabled when it or any parent above it is. The flags stay separate, so
// enabling a parent again brings back each child's own state.
bool ZafWindowObject::Disabled() const {
  for (const ZafWindowObject* o = this; o; o = o->parent_)
    if (o->disabled_) return true;
  return false;
}

void ZafWindowObject::SetDisabled(bool on) {
  disabled_ = on;
  if (widget_) widget_->setEnabled(!on);
  if (parent_) parent_->ItemChanged(this);
}

void ZafWindowObject::SetVisible(bool on) {
  visible_ = on;
  // A widget without a parent would open as a window of its own if made visible, so only the flag
  // is kept here and Attach applies it once there is a container.
  if (widget_ && widget_->parentWidget()) widget_->setVisible(on);
}

bool ZafWindowObject::Focus() const { return widget_ && widget_->hasFocus(); }

void ZafWindowObject::SetFocus() {
  if (widget_) widget_->setFocus();
}

// The number is kept even when there is no widget or display yet; SetWidget applies it to a widget
// that comes later.
void ZafWindowObject::SetFont(int fontId) {
  font_ = fontId;
  if (widget_ && zafDisplay) widget_->setFont(zafDisplay->FontOf(fontId));
}

// Takes character cells, with a width or height of 0 or less meaning the widget's own preferred
// size. With cells of 8 by 24, position 2,1 and size 10,0 give x 16, y 24, width 80 and the hinted
// height.
void ZafWindowObject::SetCellRegion(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // A top-level widget has no parent to be placed in by cells, so only the numbers are stored;
  // Attach calls this again after giving it a parent.
  if (!widget_ || widget_->isWindow()) return;
  QSize hint = widget_->sizeHint();
  int w = width > 0 ? width * CellW() : hint.width();
  int h = height > 0 ? height * CellH() : hint.height();
  widget_->setGeometry(left * CellW(), top * CellH(), w, h);
}

// Brings a new widget up to the state set before it existed: its own disabled flag and its font.
// The former widget is not deleted here; a caller that replaces one must do that, as ReplaceFrame
// does.
void ZafWindowObject::SetWidget(QWidget* w) {
  widget_ = w;
  if (!w) return;
  w->setEnabled(!disabled_);
  if (font_ >= 0 && zafDisplay) w->setFont(zafDisplay->FontOf(font_));
}

// SetText and SetHotKey call this after each change, for a type that shows its text on a widget.
// The plain object has nothing to update.
void ZafWindowObject::ApplyText() {}

bool ZafWindowObject::DrawItem(ZafDrawSurface&, int, int, int, int, bool, bool) { return false; }

// Turns the text into Qt's caption form, where one '&' marks the hot key and two stand for a real
// one. "Cut & Go" with index 0 becomes "&Cut && Go"; an index of -1 matches no position and marks
// nothing.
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

void ZafWindowObject::PostValue() { PostValueOf(this); }

// What the node leaves out keeps its present value: a node with only `at` moves the object and
// passes on its old width and height.
void ZafWindowObject::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ApplyLayoutText(this, node);
  if (node.Has("value")) value_ = int(node.Number("value"));
  if (node.Flag("disabled")) SetDisabled(true);
  // Sets the flag alone, since the object normally has no container yet; Attach shows or hides the
  // widget by it.
  if (node.Flag("hidden")) visible_ = false;
  if (node.Flag("selected")) SetSelected(true);
  if (node.Has("font")) SetFont(FontByName(node.Text("font")));
  if (node.Has("at") || node.Has("size"))
    SetCellRegion(int(node.Number("at", left_, 0)), int(node.Number("at", top_, 1)),
                  int(node.Number("size", width_, 0)), int(node.Number("size", height_, 1)));
  if (node.Has("callback")) {
    std::string name = node.Text("callback");
    userFunction_ = persistence.Callback(name);
    // An unregistered name is recorded as an error with its layout line, and loading goes on with
    // an object that has no function.
    if (!userFunction_)
      persistence.SetError("line " + std::to_string(node.line) + ": callback " + name + " is not registered");
  }
}

void ZafWindowObject::Attach(ZafWindowObject* parent) {
  // The parent is recorded even when there is no widget to place, so that RootWindow, Disabled and
  // ItemChanged work for plain items too.
  parent_ = parent;
  auto* window = dynamic_cast<ZafWindow*>(parent);
  QWidget* container = window ? window->ChildContainer() : nullptr;
  if (!widget_ || !container) return;
  // The order matters: setParent hides the widget and makes it a child, SetCellRegion skips
  // widgets that are still top-level, and only then is the visible flag applied.
  widget_->setParent(container);
  SetCellRegion(left_, top_, width_, height_);
  widget_->setVisible(visible_);
}

void ZafWindowObject::Detach() {
  parent_ = nullptr;
  if (widget_) {
    // Hidden before it loses its parent, because a widget without one counts as a window. The
    // object itself lives on and belongs to whoever took it off.
    widget_->hide();
    widget_->setParent(nullptr);
  }
}

// ======================================================================================
// The client area paints through the window's Draw with the display bound to it.
class KitClient : public QWidget {
 public:
  explicit KitClient(ZafWindow* w) : window_(w) {}
  // Cuts the link back to the window; a later paint event then returns without drawing. It is
  // called before the window dies or stops using this client.
  void Forget() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!window_ || !zafDisplay) return;
    QPainter p(this);
    // The painter lives only for this call, so the display is bound just around Draw and released
    // before the painter goes out of scope.
    zafDisplay->BindPainter(&p);
    window_->Draw(ZafEvent(S_REDISPLAY), S_REDISPLAY);
    zafDisplay->UnbindPainter();
  }

 private:
  ZafWindow* window_;
};

ZafWindow::ZafWindow(int left, int top, int width, int height) : ZafWindowObject(left, top, width, height) {
  Construct();
  // These four numbers are pixels here, unlike the cells of a plain object. Without a positive
  // width and height the frame keeps the size Qt gives it.
  if (width > 0 && height > 0) SetPixelRegion(left, top, width, height);
}

ZafWindow::ZafWindow(Persistent) : ZafWindowObject(0, 0, 0, 0) { Construct(); }

ZafWindow::ZafWindow(const std::string& name, ZafPersistence& persistence) : ZafWindow(Persistent{}) {
  LoadNamed(name, persistence);
}

// The frame tells its window of a new size or a change to or from minimised, once while
// a notice waits in the queue.
class KitFrame : public QMainWindow {
 public:
  explicit KitFrame(uint64_t serial) : serial_(serial) {}

 protected:
  // A size the window system gave (the user dragged an edge); one the program set itself
  // is no news to it.
  void resizeEvent(QResizeEvent* e) override {
    QMainWindow::resizeEvent(e);
    if (e->spontaneous()) Notify();
  }
  void changeEvent(QEvent* e) override {
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    auto old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    // The exclusive or leaves the state bits that changed, so going from maximised to minimised
    // counts, while going from normal to maximised does not.
    if ((old ^ windowState()) & Qt::WindowMinimized) Notify();
  }

 private:
  void Notify() {
    // A drag brings many resize events; while one S_SIZE for this serial waits, no more are added.
    // The notice carries no size, so its receiver has to ask the window for the current one.
    if (!isVisible() || !zafEventManager || zafEventManager->Pending(S_SIZE, serial_)) return;
    ZafEventStruct e = ZafEvent(S_SIZE);
    e.target = serial_;
    zafEventManager->Put(e);
  }
  uint64_t serial_;
};

void ZafWindow::Construct() {
  auto* frame = new KitFrame(Serial());
  frame->setProperty("zafRootSerial", QVariant::fromValue<qulonglong>(Serial()));
  // Closing the frame must not delete it, since the window object holds the widget and deletes it
  // itself.
  frame->setAttribute(Qt::WA_DeleteOnClose, false);
  client_ = new KitClient(this);
  frame->setCentralWidget(client_);
  SetWidget(frame);
}

// Swaps in another widget and client. The former client is told to forget the window first, and
// the old frame is deleted last, together with every widget still inside it, so whatever should
// survive must be moved out before the call.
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
  // The list is emptied before the children are deleted, so a child that reaches back to its
  // window while dying finds no entry there. They go in the reverse of the order in which they
  // were added.
  kids.swap(children_);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) delete *it;
  // The sub window is the Qt parent of this window's frame and takes it along. The base destructor
  // runs after this and relies on widget_ having turned null by then.
  if (mdiSubWindow_) delete mdiSubWindow_.data();
}

void ZafWindow::LoadNamed(const std::string& name, ZafPersistence& persistence) {
  SetStringID(name);
  const zaf::LayoutNode* node = persistence.Layout(name);
  if (!node) {
    // The window remains usable but empty: it has its name and its frame, and the caller learns of
    // the failure from the recorded error.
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
  if (Frame() && cols > 0 && lines > 0 && qobject_cast<QMdiArea*>(client_)) {
    // A frame of child windows starts at its layout's size and may take any size the
    // screen leaves it (it is shown maximised): its children are windows of their own.
    Frame()->resize(int(cols) * CellW(), int(lines) * CellH());
  } else if (Frame() && cols > 0 && lines > 0) {
    // This comes after the children because it replaces the minimum that GrowToHold built up while
    // they were added. A size of 40 by 10 with cells of 8 by 24 gives a client of at least 320 by
    // 240, and adjustSize fits the frame around it.
    client_->setMinimumSize(int(cols) * CellW(), int(lines) * CellH());
    Frame()->adjustSize();
  } else if (cols > 0 && lines > 0) {
    // A window whose widget is not a main window is placed as a panel, in cells.
    SetCellRegion(int(node.Number("at", Left(), 0)), int(node.Number("at", Top(), 1)), int(cols), int(lines));
  } else if (node.Has("at")) {
    SetCellRegion(int(node.Number("at", 0, 0)), int(node.Number("at", 0, 1)), Width(), Height());
  }
}

// Takes over the child: the window deletes it in its destructor unless Subtract gives it back. The
// child is returned so that calls can be chained, and null passes through.
ZafWindowObject* ZafWindow::Add(ZafWindowObject* child) {
  if (!child) return nullptr;
  // A child is held once: adding it again would own it twice.
  if (HasChild(child)) return child;
  children_.push_back(child);
  if (auto* bar = dynamic_cast<ZafScrollBar*>(child); bar && bar->Vertical() && !mdiChild_) {
    // A vertical scroll bar added to a window scrolls the window's client area.
    if (QScrollArea* area = ScrollClient()) {
      // The bar gets its parent but skips Attach, since it works on the scroll area and takes no
      // cell position in the client. If no area can be had, it is placed like any other child.
      Adopt(child, this);
      bar->Bind(area);
      return child;
    }
  }
  child->Attach(this);
  GrowToHold(child);
  return child;
}

void ZafWindow::GrowToHold(ZafWindowObject* child) {
  // The client area grows to hold its children at their cell positions; a scrolled
  // area's content grows the same way, so that its bar reaches every child.
  const bool grows = dynamic_cast<KitClient*>(client_) || qobject_cast<QScrollArea*>(Widget());
  // Children whose widget went elsewhere, such as windows in an MDI area, do not count towards the
  // client's size.
  if (!grows || !child->Widget() || child->Widget()->parentWidget() != client_) return;
  QRect r = child->Widget()->geometry();
  QSize min = client_->minimumSize();
  // The minimum only grows, with a margin of half a cell across and a quarter down. With cells of
  // 8 by 24, a child at 16,24 of 80 by 24 pixels ends at 95,47 and asks for at least 99 by 53.
  client_->setMinimumSize(std::max(min.width(), r.right() + CellW() / 2),
                          std::max(min.height(), r.bottom() + CellH() / 4));
}

// Gives the area that scrolls the client, making it on the first call and finding it again later.
// client_ stays the inner widget, so children and Draw keep working on the content. Null means the
// window has no frame to put an area in.
QScrollArea* ZafWindow::ScrollClient() {
  if (auto* area = qobject_cast<QScrollArea*>(Widget())) return area;
  QMainWindow* frame = Frame();
  if (!frame) return nullptr;
  if (auto* area = qobject_cast<QScrollArea*>(frame->centralWidget())) return area;
  // The client moves into a scroll area in the frame's middle.
  auto* area = new QScrollArea;
  area->setFrameShape(QFrame::NoFrame);
  // The client fills the area when there is room and stops shrinking at its minimum size, which is
  // when the scroll bars appear.
  area->setWidgetResizable(true);
  // Taken out first because setCentralWidget deletes the widget it replaces, which would be the
  // client with all its children.
  frame->takeCentralWidget();
  area->setWidget(client_);
  frame->setCentralWidget(area);
  KeepFocusInView(area);
  return area;
}

bool ZafWindow::HasChild(const ZafWindowObject* child) const {
  return std::find(children_.begin(), children_.end(), child) != children_.end();
}

// Hands the child back to the caller, who owns it from then on. Null means it was not held here
// and nothing changed.
ZafWindowObject* ZafWindow::Subtract(ZafWindowObject* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return nullptr;
  children_.erase(it);
  child->Detach();
  return child;
}

ZafWindowObject* ZafWindow::GetObject(std::string_view name) { return FindByName(this, name, children_); }

void ZafWindow::SetTitle(const std::string& title) {
  text_ = title;
  ApplyText();
  if (Widget()) Widget()->setWindowTitle(FromCp1252(title));
  // A window inside an MDI frame shows its title on the sub window, so both widgets must be kept
  // alike.
  if (mdiSubWindow_) mdiSubWindow_->setWindowTitle(FromCp1252(title));
}

std::string ZafWindow::Title() const { return text_; }

void ZafWindow::SetOwner(ZafWindow* owner) { owner_ = owner; }

namespace {
// The notebooks among the object and its children, each before those on its pages.
void CollectNotebooks(ZafWindowObject* object, std::vector<ZafNotebook*>& out) {
  if (auto* n = dynamic_cast<ZafNotebook*>(object)) {
    out.push_back(n);
    for (int i = 0; i < n->PageCount(); ++i) CollectNotebooks(n->Page(i), out);
  } else if (auto* w = dynamic_cast<ZafWindow*>(object)) {
    for (ZafWindowObject* c : w->Children()) CollectNotebooks(c, out);
  }
}

// Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the one
// before: of the innermost notebook that holds the keyboard focus, else of the window's
// only notebook. They are taken before the focused child (a list, a number field) could
// take the page key for itself.
bool TurnsPage(ZafWindow& window, const ZafEventStruct& event) {
  if (!event.keyDown || !(event.modifiers & KEY_CTRL) || (event.modifiers & KEY_ALT)) return false;
  int step = 0;
  // Tab accepts Shift as the way back, while the page keys need Ctrl alone; Ctrl+Shift+PgDn is
  // left to the focused child.
  if (event.key == VK_TAB)
    step = event.modifiers & KEY_SHIFT ? -1 : 1;
  else if (event.modifiers == KEY_CTRL && (event.key == VK_NEXT || event.key == VK_PRIOR))
    step = event.key == VK_NEXT ? 1 : -1;
  if (!step) return false;
  std::vector<ZafNotebook*> notebooks;
  CollectNotebooks(&window, notebooks);
  QWidget* frame = window.Frame() ? static_cast<QWidget*>(window.Frame()) : window.Widget();
  QWidget* focus = frame ? frame->focusWidget() : nullptr;
  // A single notebook turns even when the focus is outside it. With two or more, the focus has to
  // lie in one of them, or the key is not taken.
  ZafNotebook* notebook = notebooks.size() == 1 ? notebooks.front() : nullptr;
  // A notebook is listed before those on its pages, so the last match is the innermost one.
  for (ZafNotebook* n : notebooks)
    if (focus && n->Widget() && n->Widget()->isAncestorOf(focus)) notebook = n;
  const int count = notebook ? notebook->PageCount() : 0;
  if (count < 2) return false;
  // Adding the count keeps the sum from going negative, so turning wraps at both ends. With 3
  // pages, one back from page 0 gives (0 - 1 + 3) % 3 = 2, and one on from page 2 gives 0.
  notebook->SetCurrentPage((notebook->CurrentPage() + step + count) % count);
  // A focus left on the page that went away goes to the tabs.
  if (focus && !focus->isVisibleTo(frame)) notebook->Widget()->setFocus(Qt::TabFocusReason);
  return true;
}
}  // namespace

ZafEventType ZafWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case E_KEY:
      if (TurnsPage(*this, event)) {
        // The key has been used up here, so it is dropped instead of going on to the focused
        // child.
        if (zafEventManager) zafEventManager->Drop(event);
        return event.type;
      }
      // The focused widget gets the key first. Only a key press that it leaves unused, and that
      // came with a rawId, may then work the default or cancel button.
      if (zafEventManager && !zafEventManager->Redeliver(event) && event.rawId && event.keyDown) UnusedKey(event);
      return event.type;
    case E_MOUSE:
      if (zafEventManager) zafEventManager->Redeliver(event);
      return event.type;
    case S_REDISPLAY:
    case S_REDISPLAY_DATA:
      // Repaints the client and not the whole frame, since Draw runs in the client's paint event.
      if (client_) client_->update();
      return event.type;
    default:
      return S_UNKNOWN;
  }
}

namespace {
// Walks nested windows and all notebook pages, including those not in front, in the order the
// children were added.
void CollectButtons(ZafWindowObject* object, std::vector<ZafButton*>& out) {
  if (auto* b = dynamic_cast<ZafButton*>(object)) {
    out.push_back(b);
  } else if (auto* w = dynamic_cast<ZafWindow*>(object)) {
    for (ZafWindowObject* c : w->Children()) CollectButtons(c, out);
  } else if (auto* n = dynamic_cast<ZafNotebook*>(object)) {
    for (int i = 0; i < n->PageCount(); ++i) CollectButtons(n->Page(i), out);
  }
}
}  // namespace

std::vector<ZafButton*> ZafWindow::Buttons() {
  std::vector<ZafButton*> out;
  CollectButtons(this, out);
  return out;
}

ZafButton* ZafWindow::DefaultButton() {
  // When several buttons are marked, the first in the order of Buttons wins.
  for (ZafButton* b : Buttons())
    if (b->Default()) return b;
  return nullptr;
}

ZafButton* ZafWindow::CancelButton() {
  for (ZafButton* b : Buttons())
    if (b->Cancel()) return b;
  return nullptr;
}

bool ZafWindow::UnusedKey(const ZafEventStruct& event) {
  // Shift is not tested, so Shift+Enter answers like Enter.
  if (event.modifiers & (KEY_ALT | KEY_CTRL)) return false;
  ZafButton* button = nullptr;
  if (event.key == VK_RETURN) {
    // A push button (or a row drawn as a flat one) with the focus answers for itself, as
    // the default does otherwise.
    for (ZafButton* b : Buttons())
      if ((b->ButtonType() == BTN_PUSH || b->ButtonType() == BTN_FLAT) && b->Widget() && b->Widget()->hasFocus())
        button = b;
    if (!button) button = DefaultButton();
  } else if (event.key == VK_ESCAPE) {
    button = CancelButton();
  }
  // A button with the focus that cannot be chosen blocks the key; the default button is not tried
  // in its place.
  if (!button || !button->Choosable()) return false;
  button->Activate();
  return true;
}

// Does nothing by itself. A window that paints its own content overrides this and draws on the
// display, which KitClient has bound for the length of the call.
ZafEventType ZafWindow::Draw(const ZafEventStruct&, ZafEventType ccode) { return ccode; }

namespace {
// A frame takes the least size its children need when its layout runs, which Qt puts off
// until it is shown: run it now, so the frame's size is the one it will have.
void Settle(QWidget* w) {
  if (w && w->isWindow() && w->layout()) w->layout()->activate();
}
}  // namespace

void ZafWindow::SetPixelRegion(int left, int top, int width, int height) {
  // Inside an MDI frame the sub window is what moves, in the area's coordinates, and KeepOnScreen
  // then leaves it alone.
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  if (!w) return;
  Settle(w);
  w->move(left, top);
  w->resize(width, height);
  KeepOnScreen();
}

namespace {
QRect AvailableArea() { return zafDisplay ? zafDisplay->AvailableArea() : QRect(0, 0, 640, 480); }
}  // namespace

void ZafWindow::KeepOnScreen() {
  QWidget* w = Widget();
  if (!w || !w->isWindow() || mdiSubWindow_ || maximized_) return;
  const QRect area = AvailableArea();
  // The window system's frame (title, edges) around the client, once it is known.
  const QSize decoration = w->frameGeometry().size() - w->size();
  const QSize room = area.size() - decoration;
  const QSize least = w->minimumSizeHint().expandedTo(w->minimumSize());
  // The content cannot shrink to the room there is, so it moves into a scroll area. The frame's
  // own minimum is cleared as well, or the resize below would stop at it.
  if (least.width() > room.width() || least.height() > room.height()) {
    ScrollClient();
    w->setMinimumSize(0, 0);
  }
  // In an area of 1024 by 768 with a decoration of 8 by 30 the room is 1016 by 738, so a window of
  // 1200 by 700 is cut to 1016 by 700.
  const QSize size = w->size().boundedTo(room);
  if (size != w->size()) w->resize(size);
  const QSize outer = size + decoration;
  // The size was already cut to the room, so the upper bound of the clamp cannot fall below the
  // lower one, which std::clamp requires.
  const int x = std::clamp(w->x(), area.left(), area.left() + area.width() - outer.width());
  const int y = std::clamp(w->y(), area.top(), area.top() + area.height() - outer.height());
  if (x != w->x() || y != w->y()) w->move(x, y);
}

// Measures the client itself: once it sits in a scroll area, this is the size of the whole content
// and may exceed the visible part.
void ZafWindow::ClientSize(int& width, int& height) const {
  width = client_ ? client_->width() : 0;
  height = client_ ? client_->height() : 0;
}

void ZafWindow::PixelRegion(int& left, int& top, int& width, int& height) const {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  Settle(w);
  // Position and size are read the same way SetPixelRegion sets them, so a region read here can be
  // given back later. Without a widget all four come out as 0.
  QRect r = w ? QRect(w->pos(), w->size()) : QRect();
  left = r.left();
  top = r.top();
  width = r.width();
  height = r.height();
}

// Tells whether the window is on display now, while Visible() is only the wish that Open and
// Attach follow.
bool ZafWindow::Shown() const {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  return w && w->isVisible();
}

bool ZafWindow::Minimized() const {
  QWidget* w = mdiSubWindow_ ? mdiSubWindow_.data() : Widget();
  return w && w->isMinimized();
}

QMainWindow* ZafWindow::Frame() const { return qobject_cast<QMainWindow*>(Widget()); }

void ZafWindow::Attach(ZafWindowObject* parent) {
  auto* mdi = dynamic_cast<ZafMDIWindow*>(parent);
  if (mdi && Frame() && (ClassID() == ID_ZAF_WINDOW || ClassID() == ID_ZAF_DIALOG_WINDOW)) {
    Adopt(this, parent);
    int l = Left(), t = Top(), w = Width(), h = Height();
    // Read before addSubWindow, which puts the frame under a sub window that may resize it. A
    // window without a region of its own gets this size back below.
    QSize size = Widget()->size();
    auto* sub = mdi->MdiArea()->addSubWindow(Widget(), Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mdiSubWindow_ = sub;
    mdiChild_ = true;
    sub->setWindowTitle(FromCp1252(text_));
    // A child taken off before (Detach hides it) shows its contents again.
    Widget()->setVisible(Visible());
    sub->show();
    if (w > 0 && h > 0) {
      // The stored region is used as pixels here and raised to what the sub window needs: a width
      // of 300 with a hint of 340 becomes 340.
      sub->move(l, t);
      QSize hint = sub->sizeHint();
      sub->resize(std::max(w, hint.width()), std::max(h, hint.height()));
      KeepInsideArea(sub);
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
    // The frame must leave the sub window before that is deleted, or it would be deleted along
    // with it as its child.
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
  // Before Open, the wish is only stored. Afterwards, showing goes through Open again, so the
  // window is fitted to the screen anew.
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
  // Set before the visible test, so that a window opened while hidden appears as soon as
  // SetVisible(true) is called.
  opened_ = true;
  if (!Visible()) return;
  // Qt applies a window's modality when it is shown, so this has to come before show.
  if (modal_) w->setWindowModality(Qt::ApplicationModal);
  if (maximized_) {
    // Without a window manager a maximised window would keep its own size.
    w->setGeometry(AvailableArea());
    w->showMaximized();
  } else {
    KeepOnScreen();
    w->show();
    // The window system's frame is known once the window is shown.
    KeepOnScreen();
  }
  if (QGuiApplication::platformName() != "offscreen") {
    w->raise();
    w->activateWindow();
  }
}

// Only hides the window; the object and its children remain, and Open can bring it back. With
// opened_ cleared, SetVisible(true) does not show it by itself.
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
  // The answer codes end the dialog only while Control is running; at other times they are handled
  // like any event of a plain window.
  if (running_ && IsDialogAnswer(event.type)) {
    EndModal(event.type);
    return event.type;
  }
  return ZafWindow::Event(event);
}

// Only notes the answer. Control leaves its loop at the next test, after the present event has
// been dealt with, so the dialog still exists while a button's function returns.
void ZafDialogWindow::EndModal(ZafEventType code) {
  answer_ = code;
  running_ = false;
}

// Space chooses the default button as Enter does. A focused child that uses Space, such as a text
// field, takes it before this is reached.
bool ZafDialogWindow::UnusedKey(const ZafEventStruct& event) {
  if (event.key == VK_SPACE && !event.modifiers) {
    ZafButton* button = DefaultButton();
    if (!button || !button->Choosable()) return false;
    button->Activate();
    return true;
  }
  return ZafWindow::UnusedKey(event);
}

// Shows the dialog and runs its own event loop until EndModal is called or the program exits, then
// takes it off the window manager and returns the answer. The events of other windows pass through
// this loop too. Without the managers it returns S_ERROR at once.
ZafEventType ZafDialogWindow::Control() {
  if (!zafWindowManager || !zafEventManager) return S_ERROR;
  SetModal(true);
  answer_ = S_CLOSE;
  // Must be set before the loop and before any answer can arrive, since Event ignores answers
  // while it is false.
  running_ = true;
  bool added = !zafWindowManager->Contains(this);
  if (added) zafWindowManager->Add(this);
  // The keys reach the dialog at once: the focus starts on its first child that takes it
  // (the default button of a question, whose text to read never takes it).
  if (QWidget* frame = Widget(); frame && !frame->focusWidget()) {
    // The focus chain is a ring, so the walk ends when it comes back to the frame.
    for (QWidget* w = frame->nextInFocusChain(); w && w != frame; w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(frame) && frame->isAncestorOf(w)) {
        w->setFocus(Qt::TabFocusReason);
        break;
      }
    }
  }
  // A question asked in the middle of a busy phase must be answerable.
  int block = zafEventManager->SuspendInputBlock();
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
  // Puts back the block that was suspended above, so the busy phase goes on as it was before the
  // question.
  zafEventManager->RestoreInputBlock(block);
  // A function called during the loop may have taken the dialog off already, so this is checked
  // again.
  if (zafWindowManager->Contains(this)) zafWindowManager->Subtract(this);
  return answer_;
}

// --------------------------------------------------------------------------------------
ZafMDIWindow::ZafMDIWindow(int left, int top, int width, int height) : ZafWindow(left, top, width, height) {
  SetupArea();
}

ZafMDIWindow::ZafMDIWindow(const std::string& name, ZafPersistence& persistence) : ZafWindow(Persistent{}) {
  // The area must be in place before the layout is read: Load sizes the frame by the kind of its
  // client, and child windows are put into the area as they are added.
  SetupArea();
  LoadNamed(name, persistence);
}

namespace {
// Keeps the area's child windows inside it whenever it changes size.
class AreaWatcher : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize)
      if (auto* area = qobject_cast<QMdiArea*>(watched->parent()))
        for (QMdiSubWindow* sub : area->subWindowList()) KeepInsideArea(sub);
    // The resize is only observed; returning false lets the viewport handle it as usual.
    return false;
  }
};
}  // namespace

void zaf::support::KeepInsideArea(QMdiSubWindow* sub) {
  QMdiArea* area = sub ? sub->mdiArea() : nullptr;
  if (!area) return;
  // Before the frame is shown its area has no size of its own: the screen stands for it.
  const QSize room = area->isVisible() ? area->viewport()->size() : AvailableArea().size();
  const QSize least = sub->minimumSizeHint();
  // Only the size changes, not the position, and the least size wins over the room. In a room 800
  // wide, a window at x 700 and 300 wide is cut to 100, but with a least width of 120 it stays at
  // 120 and reaches 20 past the edge.
  const int width = std::max(least.width(), std::min(sub->width(), room.width() - sub->x()));
  const int height = std::max(least.height(), std::min(sub->height(), room.height() - sub->y()));
  if (width != sub->width() || height != sub->height()) sub->resize(width, height);
}

void ZafMDIWindow::SetupArea() {
  area_ = new QMdiArea;
  // The watcher is a child of the area and is deleted with it. It watches the viewport, whose
  // parent is the area that eventFilter looks up.
  area_->viewport()->installEventFilter(new AreaWatcher(area_));
  QWidget* old = Frame()->takeCentralWidget();
  // The plain client made by Construct is cut off from the window before it is deleted, and
  // client_ then points to the area instead.
  if (auto* kc = dynamic_cast<KitClient*>(old)) kc->Forget();
  delete old;
  Frame()->setCentralWidget(area_);
  client_ = area_;
}

// Whether a child becomes a window in the area or an ordinary child is decided in
// ZafWindow::Attach, from the type of the parent and the class of the child.
ZafWindowObject* ZafMDIWindow::Add(ZafWindowObject* child) { return ZafWindow::Add(child); }
