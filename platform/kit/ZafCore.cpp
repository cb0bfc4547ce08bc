#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMainWindow>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "platform/kit/ZafKit.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"

ZafEventManager* zafEventManager = nullptr;
ZafWindowManager* zafWindowManager = nullptr;
ZafDisplay* zafDisplay = nullptr;
ZafPersistence* zafDefaultPersistence = nullptr;

namespace {
ZafErrorReporter errorReporter;
QPointer<QWidget> captureWidget;
ZafWindowObject* captureObject = nullptr;
uint64_t captureSerial = 0;

// The kit window a widget belongs to: the serial stored on the outermost kit frame.
// Pop-ups (a combo box's list) belong to the window that holds them; any other top-level
// widget that is not a kit frame (Qt's file, print and message dialogs) is not the kit's,
// even when a kit window owns it.
uint64_t KitSerialOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (!p->isWindow()) continue;
    QVariant v = p->property("zafRootSerial");
    if (v.isValid()) return v.toULongLong();
    Qt::WindowType type = p->windowType();
    if (type != Qt::Popup && type != Qt::ToolTip) return 0;
  }
  return 0;
}

// The widget lies in a pop-up (an open drop-down list or menu): keys there belong to the
// pop-up alone, so Esc closes the list and not the window under it.
bool InPopUp(QWidget* w) {
  QWidget* top = w ? w->window() : nullptr;
  return top && top->windowType() == Qt::Popup;
}

// A modal Qt dialog of its own (not a kit window) is up: its input is Qt's business.
bool ForeignModalUp() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && !KitSerialOf(modal);
}

int VirtualKey(int qtKey, bool keypad) {
  if (keypad && qtKey == Qt::Key_Plus) return VK_ADD;
  if (keypad && qtKey == Qt::Key_Minus) return VK_SUBTRACT;
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  switch (qtKey) {
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:  // Shift+Tab
      return VK_TAB;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Delete:
      return VK_DELETE;

    default:
      return 0;
  }
}
}  // namespace

// --------------------------------------------------------------------------------------
// Qt input on kit windows is held back and queued; the window manager redelivers it.
class KitInputFilter : public QObject {
 public:
  explicit KitInputFilter(ZafEventManager& m) : manager_(m) {}

  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev == manager_.bypass_) return false;
    if (manager_.InputBlocked() && IsUserInput(ev->type())) return Blocked(obj, ev);
    switch (ev->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        break;
      case QEvent::Close: {
        auto* w = qobject_cast<QWidget*>(obj);
        if (!w || !w->isWindow()) return false;
        QVariant v = w->property("zafRootSerial");
        if (!v.isValid()) return false;
        // The user asked to close a kit window: the queue decides.
        ev->ignore();
        ZafEventStruct e = ZafEvent(S_CLOSE);
        e.target = v.toULongLong();
        manager_.Put(e);
        return true;
      }
      default:
        return false;
    }
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || ForeignModalUp()) return false;
    const bool key = ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease;
    if (key && InPopUp(w)) return false;
    uint64_t serial = KitSerialOf(w);
    if (!serial) return false;
    ZafEventStruct e;
    e.target = serial;
    if (key) {
      KeyEvent(static_cast<QKeyEvent*>(ev), e);
    } else {
      e.type = E_MOUSE;
      e.keyDown = ev->type() != QEvent::MouseButtonRelease;
    }
    e.rawId = manager_.StoreRaw(obj, ev->clone());
    if (manager_.Put(e) == S_ERROR) manager_.Drop(e);
    return true;
  }

 private:
  static bool IsUserInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

  static void KeyEvent(const QKeyEvent* k, ZafEventStruct& e) {
    e.type = E_KEY;
    e.key = VirtualKey(k->key(), k->modifiers() & Qt::KeypadModifier);
    e.keyDown = k->type() == QEvent::KeyPress;
    Qt::KeyboardModifiers m = k->modifiers();
    e.modifiers = (m & Qt::AltModifier ? KEY_ALT : 0) | (m & Qt::ControlModifier ? KEY_CTRL : 0) |
                  (m & Qt::ShiftModifier ? KEY_SHIFT : 0);
  }

  // A busy phase: the user must not start a second operation, so keys, clicks, hot keys,
  // menu choices and close requests go nowhere. Esc alone reaches the queue (without its
  // Qt event) for the phase to notice. A modal Qt dialog that the phase itself opened
  // still gets its input.
  bool Blocked(QObject* obj, QEvent* ev) {
    if (ForeignModalUp()) {
      auto* w = qobject_cast<QWidget*>(obj);
      if (!w || !KitSerialOf(w)) return false;
    }
    // Input to a QWindow reaches its widgets next; it is dropped there.
    if (obj->isWindowType()) return false;
    // Only the user's close requests of kit windows; Qt closes its own pop-ups itself.
    if (ev->type() == QEvent::Close) {
      auto* w = qobject_cast<QWidget*>(obj);
      if (!w || !w->isWindow() || !w->property("zafRootSerial").isValid()) return false;
    }
    if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape &&
        !static_cast<QKeyEvent*>(ev)->isAutoRepeat()) {
      ZafEventStruct e;
      KeyEvent(static_cast<QKeyEvent*>(ev), e);
      if (auto* w = qobject_cast<QWidget*>(obj)) e.target = KitSerialOf(w);
      manager_.Put(e);
    }
    // An accepted override keeps Qt from looking the key up as a shortcut.
    if (ev->type() == QEvent::ShortcutOverride)
      ev->accept();
    else if (ev->type() == QEvent::Close)
      ev->ignore();
    return true;
  }

  ZafEventManager& manager_;
};

struct ZafEventManager::RawInput {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// --------------------------------------------------------------------------------------
ZafDevice::~ZafDevice() {
  if (zafEventManager) zafEventManager->Subtract(this);
}

ZafEventType ZafDevice::Event(const ZafEventStruct&) { return S_UNKNOWN; }

ZafTimer::ZafTimer(int state, uint32_t intervalMs)
    : ZafDevice(E_DEVICE_TIMER, state), interval_(intervalMs ? intervalMs : 1), on_(state != TIMER_OFF) {
  Restart();
}

ZafTimer::~ZafTimer() = default;

void ZafTimer::Restart() { last_ = platform::CurrentClock().TickCount(); }

void ZafTimer::SetState(int state) {
  bool wasRunning = Running();
  if (state == TIMER_OFF)
    on_ = false;
  else if (state == TIMER_ON)
    on_ = true;
  else if (state == D_DEACTIVATE)
    active_ = false;
  else if (state == D_ACTIVATE)
    active_ = true;
  ZafDevice::SetState(state);
  if (!wasRunning && Running()) Restart();
}

void ZafTimer::Poll(ZafEventManager& manager) {
  if (!Running() || targets_.empty()) return;
  uint32_t now = platform::CurrentClock().TickCount();
  if (uint32_t(now - last_) < interval_) return;
  // One tick however many intervals passed: a late tick is not repeated.
  last_ = now;
  for (uint64_t t : targets_) {
    ZafEventStruct e = ZafEvent(E_TIMER_TICK);
    e.target = t;
    manager.Put(e);
  }
}

long ZafTimer::DueIn() const {
  if (!Running() || targets_.empty()) return -1;
  uint32_t now = platform::CurrentClock().TickCount();
  uint32_t passed = now - last_;
  return passed >= interval_ ? 0 : long(interval_ - passed);
}

ZafEventType ZafTimer::Event(const ZafEventStruct& event) {
  if (!event.object) return S_UNKNOWN;
  uint64_t serial = event.object->Serial();
  if (event.type == S_ADD_OBJECT) {
    if (std::find(targets_.begin(), targets_.end(), serial) == targets_.end()) targets_.push_back(serial);
    return S_ADD_OBJECT;
  }
  if (event.type == S_SUBTRACT_OBJECT) {
    targets_.erase(std::remove(targets_.begin(), targets_.end(), serial), targets_.end());
    return S_SUBTRACT_OBJECT;
  }
  return S_UNKNOWN;
}

ZafCursor::~ZafCursor() {
  if (State() == CURSOR_WAIT && qApp) QApplication::restoreOverrideCursor();
}

void ZafCursor::SetState(int state) {
  if (state == State()) return;
  if (qApp) {
    if (state == CURSOR_WAIT)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (State() == CURSOR_WAIT)
      QApplication::restoreOverrideCursor();
  }
  ZafDevice::SetState(state);
}

// --------------------------------------------------------------------------------------
ZafEventManager::ZafEventManager() : filter_(std::make_unique<KitInputFilter>(*this)) {
  if (qApp) qApp->installEventFilter(filter_.get());
  devices_.push_back(&cursor_);
  // Waits elsewhere in the program (a port, a pause) wake for the user's input and the
  // kit's timers instead of sleeping through them.
  if (qApp)
    platform::SetEventWaiter([this](int readFd, int writeFd, uint32_t ms) { WaitForEvents(readFd, writeFd, ms); },
                             [this] { return DueIn(); });
}

ZafEventManager::~ZafEventManager() {
  if (qApp) {
    platform::SetEventWaiter({});
    qApp->removeEventFilter(filter_.get());
  }
  cursor_.SetState(CURSOR_NORMAL);
}

long ZafEventManager::DueIn() const {
  long due = -1;
  for (ZafDevice* d : devices_)
    if (long t = d->DueIn(); t >= 0 && (due < 0 || t < due)) due = t;
  return due;
}

void ZafEventManager::WaitForEvents(int readFd, int writeFd, uint32_t ms) {
  // Events already in the kit's queue are the waiting code's pump's to take (or to leave,
  // like the program's exit): they do not end the wait, or it would spin. A timer already
  // overdue is not being served either.
  long wait = long(ms);
  if (long due = DueIn(); due > 0 && due < wait) wait = due;
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(int(std::min(wait, 60000L)));
  std::unique_ptr<QSocketNotifier> readable, writable;
  if (readFd >= 0) readable = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
  if (writeFd >= 0) writable = std::make_unique<QSocketNotifier>(writeFd, QSocketNotifier::Write);
  // The user's input reaches only the kit's queue, where the waiting code's pump sees it.
  ZafInputBlock busy;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

ZafEventType ZafEventManager::Put(const ZafEventStruct& event, int where) {
  if (queue_.size() >= kQueueSize) return S_ERROR;
  ZafEventStruct e = event;
  if (!e.source && zafWindowManager) e.source = zafWindowManager->Dispatching();
  if (where == Q_BEGIN)
    queue_.push_front(e);
  else
    queue_.push_back(e);
  return e.type;
}

void ZafEventManager::Poll() {
  if (qApp) QCoreApplication::processEvents(QEventLoop::AllEvents);
  for (size_t i = 0; i < devices_.size(); ++i) devices_[i]->Poll(*this);
}

ZafEventType ZafEventManager::Get(ZafEventStruct& event, int flags) {
  for (;;) {
    Poll();
    if (!queue_.empty()) {
      event = queue_.front();
      queue_.pop_front();
      return event.type;
    }
    if (flags & Q_NO_WAIT) return S_ERROR;
    if (!qApp) return S_ERROR;
    long due = -1;
    for (ZafDevice* d : devices_) {
      long t = d->DueIn();
      if (t >= 0 && (due < 0 || t < due)) due = t;
    }
    QTimer wake;
    wake.setSingleShot(true);
    if (due >= 0) wake.start(int(std::min(due, 60000L)) + 1);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

bool ZafEventManager::Pending(ZafEventType type, uint64_t target) const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [&](const ZafEventStruct& e) { return e.type == type && e.target == target; });
}

void ZafEventManager::Clear() {
  for (auto& e : queue_) Drop(e);
  queue_.clear();
}

void ZafEventManager::Add(ZafDevice* device) {
  if (device && !HasDevice(device)) devices_.push_back(device);
}

void ZafEventManager::Subtract(ZafDevice* device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), device), devices_.end());
}

bool ZafEventManager::HasDevice(const ZafDevice* device) const {
  return std::find(devices_.begin(), devices_.end(), device) != devices_.end();
}

int ZafEventManager::DeviceState(int kind, int state) {
  for (ZafDevice* d : devices_)
    if (d->Kind() == kind) d->SetState(state);
  return state;
}

uint64_t ZafEventManager::StoreRaw(QObject* receiver, QEvent* clone) {
  auto rec = std::make_unique<RawInput>();
  rec->receiver = receiver;
  rec->event.reset(clone);
  uint64_t id = nextRaw_++;
  raw_.emplace(id, std::move(rec));
  // Input that nobody dispatched or dropped does not pile up.
  while (raw_.size() > 4 * kQueueSize) raw_.erase(raw_.begin());
  return id;
}

bool ZafEventManager::Redeliver(const ZafEventStruct& event) {
  auto it = raw_.find(event.rawId);
  if (it == raw_.end()) return false;
  std::unique_ptr<RawInput> rec = std::move(it->second);
  raw_.erase(it);
  if (!rec->receiver) return false;
  const QEvent* saved = bypass_;
  bypass_ = rec->event.get();
  rec->event->setAccepted(true);
  const bool handled = QCoreApplication::sendEvent(rec->receiver, rec->event.get());
  bypass_ = saved;
  return handled && rec->event->isAccepted();
}

void ZafEventManager::Drop(const ZafEventStruct& event) {
  if (event.rawId) raw_.erase(event.rawId);
}

// --------------------------------------------------------------------------------------
ZafWindowManager::ZafWindowManager() = default;

ZafWindowManager::~ZafWindowManager() {
  std::vector<ZafWindow*> all = windows_;
  windows_.clear();
  for (ZafWindow* w : all) delete w;
  for (ZafWindow* w : pendingDelete_) delete w;
}

void ZafWindowManager::Add(ZafWindow* window) {
  if (!window || Contains(window)) return;
  uint64_t opener = adding_ ? adding_ : Dispatching();
  if (opener && opener != window->Serial()) {
    openers_[window->Serial()] = opener;
    if (window->OutlivesOpener())
      opened_.erase(window->Serial());
    else
      opened_.insert(window->Serial());
  } else if (!windows_.empty()) {
    // Added from outside every window's handler: the front window stands in for results,
    // but the window is not closed with it.
    openers_[window->Serial()] = windows_.front()->Serial();
    opened_.erase(window->Serial());
  }
  windows_.insert(windows_.begin(), window);
  window->Open();
}

ZafWindow* ZafWindowManager::Subtract(ZafWindow* window) {
  if (!Contains(window)) return nullptr;
  // The windows it opened hold pointers into its data: they close first, and theirs
  // before them.
  for (;;) {
    ZafWindow* opened = nullptr;
    for (ZafWindow* w : windows_) {
      auto o = openers_.find(w->Serial());
      if (o != openers_.end() && o->second == window->Serial() && opened_.count(w->Serial())) {
        opened = w;
        break;
      }
    }
    if (!opened) break;
    if (auto* dlg = dynamic_cast<ZafDialogWindow*>(opened); dlg && dlg->Running()) {
      // A modal run belongs to whoever runs it: it ends as closed.
      dlg->EndModal(S_CLOSE);
      Subtract(dlg);
    } else {
      CloseWindow(opened);
    }
  }
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end()) return nullptr;
  windows_.erase(it);
  const bool hadKeyboard = window->Widget() && window->Widget()->isActiveWindow();
  window->Close();
  if (ZafCapture() && ZafCapture()->RootWindow() == window) ZafReleaseCapture();
  // Without a window manager (a bare X server, as under VNC) nothing gives the keyboard
  // back when the window that held it goes: the window now in front takes it.
  if (hadKeyboard)
    if (ZafWindow* front = First(); front && front->Widget() && front->Widget()->isVisible())
      front->Widget()->activateWindow();
  return window;
}

bool ZafWindowManager::Contains(const ZafWindow* window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

ZafWindow* ZafWindowManager::GetObject(std::string_view name) const {
  for (ZafWindow* w : windows_)
    if (w->StringID() == name) return w;
  return nullptr;
}

ZafWindow* ZafWindowManager::FindSerial(uint64_t serial) const {
  if (!serial) return nullptr;
  for (ZafWindow* w : windows_)
    if (w->Serial() == serial) return w;
  return nullptr;
}

ZafWindow* ZafWindowManager::OpenerOf(const ZafWindow* window) const {
  auto it = openers_.find(window->Serial());
  return it == openers_.end() ? nullptr : FindSerial(it->second);
}

void ZafWindowManager::BringToFront(ZafWindow* window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it == windows_.end() || it == windows_.begin()) return;
  windows_.erase(it);
  windows_.insert(windows_.begin(), window);
}

void ZafWindowManager::CloseWindow(ZafWindow* window) {
  if (!Subtract(window)) return;
  auto it = openers_.find(window->Serial());
  closedOpeners_[window->Serial()] = it == openers_.end() ? 0 : it->second;
  // Only the latest closings can still have results in the queue.
  if (closedOpeners_.size() > 4 * ZafEventManager::kQueueSize) closedOpeners_.erase(closedOpeners_.begin());
  if (it != openers_.end()) openers_.erase(it);
  opened_.erase(window->Serial());
  if (std::find(dispatch_.begin(), dispatch_.end(), window->Serial()) != dispatch_.end())
    pendingDelete_.push_back(window);
  else
    delete window;
}

ZafWindow* ZafWindowManager::Route(const ZafEventStruct& event) const {
  if (event.target) return FindSerial(event.target);  // a closed target gets nothing
  if (event.source && !FindSerial(event.source)) {
    auto it = closedOpeners_.find(event.source);
    if (it != closedOpeners_.end()) {
      if (ZafWindow* opener = FindSerial(it->second)) return opener;
    }
  }
  return First();
}

ZafEventType ZafWindowManager::Deliver(ZafWindow* window, ZafEventStruct& event) {
  dispatch_.push_back(window->Serial());
  ZafEventType ccode = window->Event(event);
  dispatch_.pop_back();
  // Windows closed while their own handler ran are deleted once it has returned.
  for (size_t i = 0; i < pendingDelete_.size();) {
    ZafWindow* w = pendingDelete_[i];
    if (std::find(dispatch_.begin(), dispatch_.end(), w->Serial()) == dispatch_.end()) {
      pendingDelete_.erase(pendingDelete_.begin() + long(i));
      delete w;
    } else {
      ++i;
    }
  }
  return ccode;
}

ZafEventType ZafWindowManager::Event(ZafEventStruct& event) {
  switch (event.type) {
    case L_EXIT:
      return L_EXIT;
    case S_ADD_OBJECT:
      if (auto* w = dynamic_cast<ZafWindow*>(event.object)) {
        // The window that posted the add opened it.
        uint64_t saved = std::exchange(adding_, FindSerial(event.source) ? event.source : 0);
        Add(w);
        adding_ = saved;
        return S_ADD_OBJECT;
      }
      break;
    case S_CLOSE: {
      // An explicit target, else the window that posted the close, else the front one.
      ZafWindow* w = event.target ? FindSerial(event.target) : FindSerial(event.source);
      if (!w && !event.target) w = First();
      if (!w) return windows_.empty() ? S_NO_OBJECT : S_CLOSE;
      if (auto* dlg = dynamic_cast<ZafDialogWindow*>(w); dlg && dlg->Running()) {
        dlg->EndModal(S_CLOSE);
        return S_CLOSE;
      }
      CloseWindow(w);
      return windows_.empty() ? S_NO_OBJECT : S_CLOSE;
    }
    default:
      break;
  }
  if (windows_.empty()) {
    zafEventManager->Drop(event);
    return S_NO_OBJECT;
  }
  ZafWindow* w = Route(event);
  if (!w) {
    zafEventManager->Drop(event);
    return S_UNKNOWN;
  }
  // A click brings its window to the front, as the window system does.
  if (event.type == E_MOUSE && event.keyDown) BringToFront(w);
  ZafEventType ccode = Deliver(w, event);
  return windows_.empty() ? S_NO_OBJECT : ccode;
}

// --------------------------------------------------------------------------------------
ZafStorage::ZafStorage(const platform::FilePath& path, int) {
  std::string text;
  std::string reason;
  if (!platform::ReadWholeFile(path, text, &reason)) {
    error_ = 1;
    errorText_ = platform::ShownPath(path).Bytes() + ": " + reason;
    return;
  }
  if (!zaf::ParseLayout(text, file_, errorText_)) error_ = 2;
}

std::unique_ptr<ZafStorage> ZafStorage::FromText(const std::string& text) {
  std::unique_ptr<ZafStorage> s(new ZafStorage());
  if (!zaf::ParseLayout(text, s->file_, s->errorText_)) s->error_ = 2;
  return s;
}

ZafBitmapData::ZafBitmapData(const std::string& name, ZafStorage& storage) {
  if (const std::string* text = storage.File().Bitmap(name))
    image_.loadFromData(reinterpret_cast<const uchar*>(text->data()), int(text->size()), "XPM");
}

ZafPersistence::ZafPersistence(ZafStorage* storage, const ZafDataConstructor* dataTable,
                               const ZafObjectConstructor* objectTable, const ZafUserCallback* callbacks, const void*,
                               const void*)
    : storage_(storage) {
  for (const ZafDataConstructor* d = dataTable; d && d->classID != ID_END; ++d) data_.push_back(*d);
  for (const ZafObjectConstructor* o = objectTable; o && o->classID != ID_END; ++o) objects_.push_back(*o);
  for (const ZafUserCallback* c = callbacks; c && c->name; ++c) callbacks_.push_back(*c);
}

const zaf::LayoutNode* ZafPersistence::Layout(std::string_view name) const {
  return storage_ ? storage_->File().Object(name) : nullptr;
}

ZafWindowObject* ZafPersistence::Create(const zaf::LayoutNode& node) {
  for (const auto& o : objects_) {
    if (node.className == o.className) {
      ZafWindowObject* obj = o.read(node, *this);
      if (obj) {
        obj->SetStringID(node.name);
        obj->Load(node, *this);
      }
      return obj;
    }
  }
  error_ = "line " + std::to_string(node.line) + ": class " + node.className + " is not registered";
  return nullptr;
}

ZafUserFunction ZafPersistence::Callback(std::string_view name) const {
  for (const auto& c : callbacks_)
    if (name == c.name) return c.function;
  return nullptr;
}

ZafData* ZafPersistence::Data(std::string_view className, const std::string& name) {
  std::string key = std::string(className) + "/" + name;
  auto it = made_.find(key);
  if (it != made_.end()) return it->second.get();
  for (const auto& d : data_) {
    if (className == d.className && storage_) {
      ZafData* made = d.read(name, *storage_);
      if (!made) return nullptr;
      made_.emplace(key, std::unique_ptr<ZafData>(made));
      return made;
    }
  }
  return nullptr;
}

const ZafBitmapData* ZafPersistence::Bitmap(const std::string& name) {
  auto* b = dynamic_cast<ZafBitmapData*>(Data("ZafBitmapData", name));
  return b && !b->IsNull() ? b : nullptr;
}

// --------------------------------------------------------------------------------------
void ZafErrorReport(const std::string& title, const std::string& text) {
  if (errorReporter) {
    errorReporter(title, text);
    return;
  }
  ZafMessageWindow w(title, ZAF_ICON_ERROR, text);
  w.Control();
}

void SetZafErrorReporter(ZafErrorReporter reporter) { errorReporter = std::move(reporter); }

void ZafBeep() {
  if (qApp) QApplication::beep();
}

bool ZafOpenWithDesktop(const platform::FilePath& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.Utf8())));
}

void ZafSetCapture(ZafWindowObject* object) {
  captureObject = object;
  captureSerial = object ? object->Serial() : 0;
  captureWidget = object ? object->Widget() : nullptr;
}

void ZafReleaseCapture() {
  captureObject = nullptr;
  captureSerial = 0;
  captureWidget = nullptr;
}

ZafWindowObject* ZafCapture() { return captureWidget || captureObject ? captureObject : nullptr; }

ZafEventType ZafControl() {
  if (!zafWindowManager || zafWindowManager->Count() == 0) return S_NO_OBJECT;
  for (;;) {
    ZafEventStruct event;
    zafEventManager->Get(event, Q_WAIT);
    ZafEventType ccode = zafWindowManager->Event(event);
    if (ccode == L_EXIT || ccode == S_NO_OBJECT) return ccode;
  }
}

// --------------------------------------------------------------------------------------
ZafKitScope::ZafKitScope() {
  display_ = std::make_unique<ZafDisplay>();
  zafDisplay = display_.get();
  events_ = std::make_unique<ZafEventManager>();
  zafEventManager = events_.get();
  windows_ = std::make_unique<ZafWindowManager>();
  zafWindowManager = windows_.get();
}

ZafKitScope::~ZafKitScope() {
  ZafReleaseCapture();
  windows_.reset();
  zafWindowManager = nullptr;
  events_.reset();
  zafEventManager = nullptr;
  display_.reset();
  zafDisplay = nullptr;
  zafDefaultPersistence = nullptr;
}

void ZafKitScope::SetWindowManager(ZafWindowManager* manager) {
  windows_.reset(manager);
  zafWindowManager = manager;
}

ZafApplication::ZafApplication(int& argc, char** argv_) {
  if (!qApp) app_ = std::make_unique<QApplication>(argc, argv_);
  QApplication::setQuitOnLastWindowClosed(false);
  for (int i = 0; i < argc; ++i) argv.emplace_back(argv_[i]);
  // The first element is the full path of the program file.
  std::string self = QCoreApplication::applicationFilePath().toStdString();
  if (!self.empty()) {
    if (argv.empty())
      argv.push_back(self);
    else
      argv[0] = self;
  }
  kit_ = std::make_unique<ZafKitScope>();
}

ZafApplication::~ZafApplication() {
  kit_.reset();
  app_.reset();
}

int ZafApplication::Run(int (*main)(ZafApplication&)) { return main(*this); }

std::vector<std::string> ZafApplication::SplitCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuotes = false, have = false;
  for (char c : line) {
    if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) out.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur.push_back(c);
      have = true;
    }
  }
  if (have) out.push_back(cur);
  return out;
}
