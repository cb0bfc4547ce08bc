#pragma once
// The kit's event manager, devices, window manager, layout storage and persistence,
// display and printer, and its application start-up.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit/ZafEvent.h"
#include "platform/kit/ZafLayout.h"
#include "platform/kit/ZafObjects.h"
#include "platform/system/PathText.h"

class QPainter;
class QPrinter;
class QEvent;
class QObject;

// --------------------------------------------------------------------------------------
// Devices: kinds of input sources whose state can be set all at once.
class ZafEventManager;
class ZafDevice {
 public:
  ZafDevice(int kind, int state) : kind_(kind), state_(state) {}
  virtual ~ZafDevice();
  int Kind() const { return kind_; }
  int State() const { return state_; }
  virtual void SetState(int state) { state_ = state; }
  // Called by the event manager on every Get: post what is due.
  virtual void Poll(ZafEventManager&) {}
  // Milliseconds until the device next wants a poll, or -1 for never.
  virtual long DueIn() const { return -1; }
  virtual ZafEventType Event(const ZafEventStruct& event);

 private:
  int kind_;
  int state_;
};

// Sends E_TIMER_TICK to its target windows every interval while it is on and active.
// TIMER_OFF/TIMER_ON switch it; D_DEACTIVATE/D_ACTIVATE suspend and resume it. Time is
// the process clock (platform/system/Clock.h).
class ZafTimer : public ZafDevice {
 public:
  explicit ZafTimer(int state = TIMER_ON, uint32_t intervalMs = 1000);
  ~ZafTimer() override;
  void SetState(int state) override;
  void Poll(ZafEventManager& manager) override;
  long DueIn() const override;
  // S_ADD_OBJECT with a window makes it a target; S_SUBTRACT_OBJECT removes it.
  ZafEventType Event(const ZafEventStruct& event) override;
  bool On() const { return on_; }
  bool Active() const { return active_; }
  bool Running() const { return on_ && active_; }
  uint32_t Interval() const { return interval_; }
  const std::vector<uint64_t>& Targets() const { return targets_; }

 private:
  void Restart();
  uint32_t interval_;
  uint32_t last_ = 0;
  bool on_, active_ = true;
  std::vector<uint64_t> targets_;
};

// The mouse cursor: CURSOR_WAIT shows the busy cursor until CURSOR_NORMAL.
class ZafCursor : public ZafDevice {
 public:
  ZafCursor() : ZafDevice(E_DEVICE_CURSOR, CURSOR_NORMAL) {}
  ~ZafCursor() override;
  void SetState(int state) override;
};

// --------------------------------------------------------------------------------------
// The queue of events (100 places). Qt input reaches it as E_KEY/E_MOUSE records that
// are redelivered to their widgets only when the window manager dispatches them, so the
// queue alone decides what runs when.
class KitInputFilter;
class ZafEventManager {
 public:
  static constexpr size_t kQueueSize = 100;
  ZafEventManager();
  ~ZafEventManager();

  // Puts an event at the end (Q_END) or the front (Q_BEGIN); S_ERROR when full. The
  // window whose handler is running is stamped as the source.
  ZafEventType Put(const ZafEventStruct& event, int where = Q_END);
  // Takes the next event. With Q_NO_WAIT answers S_ERROR at once when there is none;
  // otherwise waits for input, a posted event or a timer.
  ZafEventType Get(ZafEventStruct& event, int flags = Q_WAIT);
  // Blocks up to ms until Qt has events for the kit (input, a kit timer due), readFd is
  // readable or writeFd writable (-1: not watched); handles what Qt delivered, leaving the
  // kit's queue to its reader.
  void WaitForEvents(int readFd, int writeFd, uint32_t ms);
  // Milliseconds until a device (a timer) is due, -1 for none.
  long DueIn() const;
  size_t Count() const { return queue_.size(); }
  // Whether an event of that type for that target waits in the queue.
  bool Pending(ZafEventType type, uint64_t target) const;
  void Clear();

  void Add(ZafDevice* device);  // not owned
  void Subtract(ZafDevice* device);
  // Sets the state of every device of the kind; answers the state.
  int DeviceState(int kind, int state);
  bool HasDevice(const ZafDevice* device) const;
  ZafCursor& Cursor() { return cursor_; }

  // Raw input: hand the Qt event of an E_KEY/E_MOUSE to its widget, or drop it.
  // Redeliver answers whether a widget took the event (false when it had none to hand on
  // or every widget on its way left it alone).
  bool Redeliver(const ZafEventStruct& event);
  void Drop(const ZafEventStruct& event);
  uint64_t StoreRaw(QObject* receiver, QEvent* clone);
  // Handles Qt events that are waiting without blocking and polls the devices.
  void Poll();

  // Input blocking for busy phases: while blocked, the user's keys, clicks, hot keys,
  // menu choices and close requests are dropped as Qt delivers them; only Esc is queued
  // (as an E_KEY without a Qt event to redeliver). Blocks nest. A kit dialog run with
  // Control() lifts the block while it runs, and a modal Qt dialog always gets its input.
  void BlockInput() { ++blocked_; }
  void UnblockInput() {
    if (blocked_ > 0) --blocked_;
  }
  bool InputBlocked() const { return blocked_ > 0; }
  // Lifts every block until Restore (for a modal run inside a busy phase).
  int SuspendInputBlock() { return std::exchange(blocked_, 0); }
  void RestoreInputBlock(int saved) { blocked_ = saved; }

 private:
  struct RawInput;
  std::deque<ZafEventStruct> queue_;
  std::vector<ZafDevice*> devices_;
  ZafCursor cursor_;
  std::map<uint64_t, std::unique_ptr<RawInput>> raw_;
  uint64_t nextRaw_ = 1;
  std::unique_ptr<KitInputFilter> filter_;
  const QEvent* bypass_ = nullptr;
  int blocked_ = 0;
  friend class KitInputFilter;
};

// Blocks input for its lifetime (the busy bracket).
extern ZafEventManager* zafEventManager;
class ZafInputBlock {
 public:
  ZafInputBlock() : manager_(zafEventManager) {
    if (manager_) manager_->BlockInput();
  }
  ~ZafInputBlock() {
    if (manager_) manager_->UnblockInput();
  }
  ZafInputBlock(const ZafInputBlock&) = delete;
  ZafInputBlock& operator=(const ZafInputBlock&) = delete;

 private:
  ZafEventManager* manager_;
};

// --------------------------------------------------------------------------------------
// The window manager owns every shown window, knows which is in front, routes events and
// deletes windows after they close. The window that opened another (the one that posted
// its S_ADD_OBJECT, else the one handling an event when it was added) is recorded:
// closing a window closes the windows it opened first, and an event posted by a window
// whose own S_CLOSE has been taken reaches that opener (for a window added from outside
// every handler, the window that was in front).
class ZafWindowManager {
 public:
  ZafWindowManager();
  virtual ~ZafWindowManager();

  virtual void Add(ZafWindow* window);             // takes ownership and shows it
  virtual ZafWindow* Subtract(ZafWindow* window);  // hides it; ownership back to the caller
  ZafWindow* First() const { return windows_.empty() ? nullptr : windows_.front(); }
  ZafWindow* GetObject(std::string_view name) const;
  ZafWindow* FindSerial(uint64_t serial) const;
  bool Contains(const ZafWindow* window) const;
  size_t Count() const { return windows_.size(); }
  ZafWindow* OpenerOf(const ZafWindow* window) const;
  void BringToFront(ZafWindow* window);

  // Routes one event; answers the handler's code, L_EXIT for the exit event and
  // S_NO_OBJECT when no window is left.
  virtual ZafEventType Event(ZafEventStruct& event);
  // The window whose handler is running (0 when none).
  uint64_t Dispatching() const { return dispatch_.empty() ? 0 : dispatch_.back(); }

  // Closes a window as S_CLOSE does: removes it and deletes it (at once, or when its
  // running handler returns).
  void CloseWindow(ZafWindow* window);

 private:
  ZafEventType Deliver(ZafWindow* window, ZafEventStruct& event);
  ZafWindow* Route(const ZafEventStruct& event) const;
  std::vector<ZafWindow*> windows_;             // front first
  std::map<uint64_t, uint64_t> openers_;        // open window -> opener
  std::set<uint64_t> opened_;                   // windows a window's own handler opened
  std::map<uint64_t, uint64_t> closedOpeners_;  // closed window -> its opener
  std::vector<uint64_t> dispatch_;
  std::vector<ZafWindow*> pendingDelete_;
  uint64_t adding_ = 0;  // the poster of the S_ADD_OBJECT being handled
};

// --------------------------------------------------------------------------------------
// Storage: the layout file, read whole at open.
class ZafStorage {
 public:
  enum Mode { READ = 1 };
  explicit ZafStorage(const platform::FilePath& path, int mode = READ);
  // 0 when the file was read and parsed; ErrorText() says why not, as messages show it.
  int Error() const { return error_; }
  const std::string& ErrorText() const { return errorText_; }
  const zaf::LayoutFile& File() const { return file_; }
  // For tests and tools: a storage on a text.
  static std::unique_ptr<ZafStorage> FromText(const std::string& text);

 private:
  ZafStorage() = default;
  int error_ = 0;
  std::string errorText_;
  zaf::LayoutFile file_;
};

class ZafData {
 public:
  virtual ~ZafData() = default;
  virtual const char* ClassName() const = 0;
};

class ZafBitmapData : public ZafData {
 public:
  ZafBitmapData() = default;
  explicit ZafBitmapData(const QImage& image) : image_(image) {}
  // Loads the bitmap of that name from the storage; IsNull() when missing.
  ZafBitmapData(const std::string& name, ZafStorage& storage);
  const char* ClassName() const override { return "ZafBitmapData"; }
  const QImage& Image() const { return image_; }
  bool IsNull() const { return image_.isNull(); }

 private:
  QImage image_;
};

#define ZAF_VALUE_DATA(Name, Type)                           \
  class Name : public ZafData {                              \
   public:                                                   \
    Name() = default;                                        \
    explicit Name(Type v) : value(v) {}                      \
    const char* ClassName() const override { return #Name; } \
    Type value{};                                            \
  };
ZAF_VALUE_DATA(ZafIconData, int)
ZAF_VALUE_DATA(ZafLanguageData, std::string)
ZAF_VALUE_DATA(ZafStringData, std::string)
ZAF_VALUE_DATA(ZafScrollData, int)
ZAF_VALUE_DATA(ZafRealData, double)
ZAF_VALUE_DATA(ZafIntegerData, long)
ZAF_VALUE_DATA(ZafTimeData, ZafTimeValue)
ZAF_VALUE_DATA(ZafDateData, ZafDateValue)
ZAF_VALUE_DATA(ZafBignumData, double)
#undef ZAF_VALUE_DATA

using ZafDataReader = ZafData* (*)(const std::string& name, ZafStorage& storage);
using ZafObjectReader = ZafWindowObject* (*)(const zaf::LayoutNode& node, ZafPersistence& persistence);

struct ZafDataConstructor {
  int classID;
  const char* className;
  ZafDataReader read;
};
struct ZafObjectConstructor {
  int classID;
  const char* className;
  ZafObjectReader read;
};
struct ZafUserCallback {
  const char* name;
  ZafUserFunction function;
};

// Builds objects from the storage's layouts through the program's tables (each ends with
// an entry whose identifier is ID_END, or a null name for callbacks).
class ZafPersistence {
 public:
  ZafPersistence(ZafStorage* storage, const ZafDataConstructor* dataTable, const ZafObjectConstructor* objectTable,
                 const ZafUserCallback* callbacks, const void* userObjects = nullptr,
                 const void* compareFunctions = nullptr);
  ZafStorage* Storage() const { return storage_; }
  const zaf::LayoutNode* Layout(std::string_view name) const;
  // Makes the object a layout node describes (through the class table); nullptr and an
  // error when the class is not in the table.
  ZafWindowObject* Create(const zaf::LayoutNode& node);
  ZafUserFunction Callback(std::string_view name) const;
  // Data by class and name (a bitmap); the persistence keeps what it made.
  ZafData* Data(std::string_view className, const std::string& name);
  const ZafBitmapData* Bitmap(const std::string& name);

  // The last fault (a missing layout or class), "" when none; cleared by ClearError.
  const std::string& Error() const { return error_; }
  void SetError(const std::string& e) { error_ = e; }
  void ClearError() { error_.clear(); }

 private:
  ZafStorage* storage_;
  std::vector<ZafDataConstructor> data_;
  std::vector<ZafObjectConstructor> objects_;
  std::vector<ZafUserCallback> callbacks_;
  std::map<std::string, std::unique_ptr<ZafData>, std::less<>> made_;
  std::string error_;
};

// The kit's full table of window-object classes and data classes (each ending with
// ID_END), for programs that register the kit's classes as they are.
extern const ZafObjectConstructor kZafKitObjects[];
extern const ZafDataConstructor kZafKitData[];

// --------------------------------------------------------------------------------------
// Drawing on a window's client area or a printer page. Colours 0..15 are the standard
// palette (0 black, 8 dark grey, 15 white); registered colours and fonts follow.
constexpr int ZAF_CLR_BLACK = 0, ZAF_CLR_DARKGRAY = 8, ZAF_CLR_LIGHTGRAY = 7, ZAF_CLR_WHITE = 15;
constexpr int ZAF_FONT_SYSTEM = 0, ZAF_FONT_DIALOG = 1, ZAF_FONT_FIXED = 2;

class ZafDrawSurface {
 public:
  virtual ~ZafDrawSurface() = default;
  bool Drawing() const { return painter_ != nullptr; }
  QPainter* Painter() const { return painter_; }
  int SetForeground(int colour);  // answers the old one
  int SetBackground(int colour);
  int Foreground() const { return foreground_; }
  int SetFont(int fontId);
  int FontId() const { return font_; }
  void Line(int x1, int y1, int x2, int y2, int width = 1);
  // The dotted frame of the item that has the focus.
  void FocusRectangle(int left, int top, int right, int bottom);
  void Rectangle(int left, int top, int right, int bottom, int width = 1, bool fill = false);
  // Fills with the background colour.
  void Fill(int left, int top, int right, int bottom);
  void Polygon(const std::vector<int>& xy, bool fill);
  void Ellipse(int left, int top, int right, int bottom, bool fill);
  void Text(int left, int top, const std::string& text);
  int TextWidth(const std::string& text) const;
  int TextHeight() const;
  void SetClip(int left, int top, int right, int bottom);
  void ClearClip();
  // The system's 13 by 13 check box (or radio button) picture at left, top: empty or
  // checked, grey while held down.
  void Indicator(bool radio, bool checked, bool down, int left, int top);
  // A button's face as the system paints it, without its caption.
  void ButtonFace(int left, int top, int right, int bottom);

 protected:
  void Bind(QPainter* painter);
  void Unbind();
  QPainter* painter_ = nullptr;
  int foreground_ = ZAF_CLR_BLACK, background_ = ZAF_CLR_WHITE, font_ = ZAF_FONT_SYSTEM;
};

class ZafDisplay : public ZafDrawSurface {
 public:
  ZafDisplay();
  int Width() const;  // screen pixels
  int Height() const;
  // The part of the screen windows may take (without the desktop's panels).
  QRect AvailableArea() const;
  int CellWidth() const { return cellWidth_; }
  int CellHeight() const { return cellHeight_; }

  // Fonts by name and point size ("courier" and "arial" map to fixed-pitch and sans
  // fonts); colours by the request code 254 with red, green, blue.
  int RegisterFont(const std::string& name, int points);
  void FreeFont(int id);
  int ColorRequest(int code, int red, int green, int blue);
  void FreeColor(int id);
  QFont FontOf(int id) const;
  QColor ColorOf(int id) const;
  // The system's selection colours as the 0x00BBGGRR value the colour request takes apart.
  static unsigned HighlightColorValue();
  static unsigned HighlightTextColorValue();

  // Drawing on an object: only while it paints (Draw), the kit binds the painter.
  bool BeginDraw(ZafWindowObject* object);
  void EndDraw();
  void BindPainter(QPainter* painter) { Bind(painter); }
  void UnbindPainter() { Unbind(); }
  int FontCount() const { return int(fonts_.size()); }
  int ColorCount() const { return int(colors_.size()); }

 private:
  std::map<int, QFont> fonts_;
  std::map<int, QColor> colors_;
  int nextFont_ = 3, nextColor_ = 16;
  int cellWidth_ = 8, cellHeight_ = 24;
};

// A printer's page in device units (dots): the physical sheet, the printable area and
// its offset from the sheet's corner, and the resolution.
struct ZafPrinterMetrics {
  int physicalWidth = 0, physicalHeight = 0;
  int printableWidth = 0, printableHeight = 0;
  int offsetX = 0, offsetY = 0;
  int dpiX = 0, dpiY = 0;
};

// A printer: a real one chosen in the print dialog, or a PDF file. Drawing coordinates
// start at the printable area's corner.
class ZafPrinter : public ZafDrawSurface {
 public:
  ZafPrinter();
  ~ZafPrinter() override;
  // Prints into that PDF file instead (no dialog).
  void SetOutputFile(const platform::FilePath& pdfPath);
  // Forgets a PDF file chosen for the last job, so that a later job asks again.
  void ForgetOutputFile();
  void SetLandscape();
  // The print dialog through the current chooser with default options; false when
  // cancelled.
  bool PrintDialog(ZafWindow* owner);
  bool BeginJob(const std::string& title);
  bool NewPage();
  // False when the job could not be finished (the file or the device refused it).
  bool EndJob();
  int PageWidth() const;  // pixels of the page's printable area
  int PageHeight() const;
  int Resolution() const;  // dots per inch
  ZafPrinterMetrics Metrics() const;
  // The printer's own margins down to what the device must keep.
  void SetMarginsZero();
  QPrinter* Printer() const { return printer_.get(); }

 private:
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
};

// File dialogs through the current chooser (ZafChooser.h); false when cancelled.
bool ZafGetOpenFileName(ZafWindow* owner, const platform::WinText& title, const platform::FilePath& directory,
                        const platform::WinText& filter, platform::FilePath& path);
bool ZafGetSaveFileName(ZafWindow* owner, const platform::WinText& title, const platform::FilePath& directory,
                        const platform::WinText& filter, platform::FilePath& path);

// The kit's message window: a modal dialog with an icon, the text shown verbatim and one
// OK button; Control() answers ANSWER_OK.
class ZafMessageWindow : public ZafDialogWindow {
 public:
  ZafMessageWindow(const std::string& title, ZafIconKind icon, const std::string& text);
  const char* ClassName() const override { return "ZafMessageWindow"; }
};

// --------------------------------------------------------------------------------------
// The kit's globals, made by ZafApplication (or a test's ZafKitScope).
extern ZafEventManager* zafEventManager;
extern ZafWindowManager* zafWindowManager;
extern ZafDisplay* zafDisplay;
extern ZafPersistence* zafDefaultPersistence;

// The kit's error report (title, text): a message window; tests replace it.
using ZafErrorReporter = std::function<void(const std::string& title, const std::string& text)>;
void ZafErrorReport(const std::string& title, const std::string& text);
void SetZafErrorReporter(ZafErrorReporter reporter);

// The system beep.
void ZafBeep();
// Opens a file in the desktop's program for its kind; false when none took it.
bool ZafOpenWithDesktop(const platform::FilePath& path);
// Mouse capture: tracked, not a real grab.
void ZafSetCapture(ZafWindowObject* object);
void ZafReleaseCapture();
ZafWindowObject* ZafCapture();

// The kit's event loop: returns S_NO_OBJECT at once without windows; otherwise hands
// one event at a time to the window manager until it answers L_EXIT or S_NO_OBJECT.
ZafEventType ZafControl();

// Makes the kit's display, event manager with its devices and a default window manager
// over an existing QApplication; undone when destroyed.
class ZafKitScope {
 public:
  ZafKitScope();
  ~ZafKitScope();
  ZafKitScope(const ZafKitScope&) = delete;
  ZafKitScope& operator=(const ZafKitScope&) = delete;
  // Replaces the window manager (the kit deletes the old one and owns the new one).
  void SetWindowManager(ZafWindowManager* manager);

 private:
  std::unique_ptr<ZafDisplay> display_;
  std::unique_ptr<ZafEventManager> events_;
  std::unique_ptr<ZafWindowManager> windows_;
};

// The kit's application: the argument vector (quotes group words on a command line that
// arrives whole), the display, devices and window manager; Run calls the program's Main.
class ZafApplication {
 public:
  ZafApplication(int& argc, char** argv);
  ~ZafApplication();
  std::vector<std::string> argv;
  ZafKitScope& Kit() { return *kit_; }
  int Run(int (*main)(ZafApplication&));
  static std::vector<std::string> SplitCommandLine(const std::string& line);

 private:
  std::unique_ptr<class QApplication> app_;
  std::unique_ptr<ZafKitScope> kit_;
};
