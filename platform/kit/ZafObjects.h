#pragma once
// The kit's window objects over Qt Widgets. Texts are Windows-1252 everywhere in this
// interface; the objects convert at the Qt boundary.
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/ZafEvent.h"
#include "platform/kit/ZafLayout.h"

class QWidget;
class QMainWindow;
class QMdiArea;
class QMenu;
class QMdiSubWindow;
class QAction;
class QPainter;
class QScrollArea;
class QScrollBar;
class ZafWindow;
class ZafButton;
class ZafScrollBar;
class ZafPersistence;
class ZafBitmapData;
class ZafDrawSurface;

using ZafUserFunction = ZafEventType (*)(ZafWindowObject* object, ZafEventStruct& event, ZafEventType ccode);

// Class identifiers of the kit's window objects, in the order of its class table.
enum ZafClassId : int {
  ID_ZAF_WINDOW_OBJECT = 100,
  ID_ZAF_WINDOW,
  ID_ZAF_BORDER,
  ID_ZAF_TITLE,
  ID_ZAF_BUTTON,
  ID_ZAF_TEXT,
  ID_ZAF_GROUP,
  ID_ZAF_COMBO_BOX,
  ID_ZAF_VT_LIST,
  ID_ZAF_SCROLL_BAR,
  ID_ZAF_PROMPT,
  ID_ZAF_STRING,
  ID_ZAF_REAL,
  ID_ZAF_STATUS_BAR,
  ID_ZAF_INTEGER,
  ID_ZAF_TIME,
  ID_ZAF_DATE,
  ID_ZAF_GEOMETRY_MANAGER,
  ID_ZAF_MAXIMIZE_BUTTON,
  ID_ZAF_MINIMIZE_BUTTON,
  ID_ZAF_SYSTEM_BUTTON,
  ID_ZAF_ICON,
  ID_ZAF_NOTEBOOK,
  ID_ZAF_FORMATTED_STRING,
  ID_ZAF_TABLE,
  ID_ZAF_TABLE_HEADER,
  ID_ZAF_TABLE_RECORD,
  ID_ZAF_ATTACHMENT,
  ID_ZAF_RELATIVE_CONSTRAINT,
  ID_ZAF_SCROLLED_WINDOW,
  ID_ZAF_BIGNUM,
  ID_ZAF_PULL_DOWN_MENU,
  ID_ZAF_PULL_DOWN_ITEM,
  ID_ZAF_POP_UP_MENU,
  ID_ZAF_POP_UP_ITEM,
  ID_ZAF_DIALOG_WINDOW,
  ID_ZAF_MDI_WINDOW,
  ID_ZAF_TOOL_BAR,
  ID_ZAF_PROGRESS_BAR,
  ID_ZAF_BITMAP,
};
constexpr int ID_END = 65535;

// --------------------------------------------------------------------------------------
class ZafWindowObject {
 public:
  ZafWindowObject(int left, int top, int width, int height);
  virtual ~ZafWindowObject();
  ZafWindowObject(const ZafWindowObject&) = delete;
  ZafWindowObject& operator=(const ZafWindowObject&) = delete;

  virtual const char* ClassName() const { return "ZafWindowObject"; }
  virtual int ClassID() const { return ID_ZAF_WINDOW_OBJECT; }
  bool IsA(std::string_view className) const { return className == ClassName(); }

  // The object's layout name and its process-unique serial number.
  const std::string& StringID() const { return stringID_; }
  void SetStringID(const std::string& id) { stringID_ = id; }
  uint64_t Serial() const { return serial_; }

  ZafWindowObject* Parent() const { return parent_; }
  // The outermost window: the one the window manager holds.
  ZafWindow* RootWindow();
  // This object when its name matches, else a child's (depth first); nullptr when none.
  virtual ZafWindowObject* GetObject(std::string_view name);

  // The one event override of every object; returns the code it handled, S_UNKNOWN for
  // events it leaves alone.
  virtual ZafEventType Event(const ZafEventStruct& event);

  virtual void SetText(const std::string& text);
  virtual std::string Text() const;
  int Value() const { return value_; }
  void SetValue(int value) { value_ = value; }
  void SetHotKey(char key, int index);
  char HotKey() const { return hotKey_; }
  int HotKeyIndex() const { return hotKeyIndex_; }

  void SetUserFunction(ZafUserFunction fn) { userFunction_ = fn; }
  ZafUserFunction UserFunction() const { return userFunction_; }
  // Calls the user function (if any) with an event of this code; returns its answer.
  ZafEventType CallUserFunction(ZafEventType ccode);

  bool Selected() const { return selected_; }
  virtual void SetSelected(bool on);
  bool Disabled() const;  // itself or through a parent
  virtual void SetDisabled(bool on);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool on);
  bool Focus() const;
  // Gives the object the keyboard focus (nothing for one without a widget).
  void SetFocus();
  int Font() const { return font_; }
  virtual void SetFont(int fontId);

  // Region in character cells as the layout or the constructor gave it.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Pixel geometry inside the parent.
  virtual void SetCellRegion(int left, int top, int width, int height);

  QWidget* Widget() const { return widget_; }
  // Makes parent the object's parent without placing a widget (items of lists, menus).
  static void Adopt(ZafWindowObject* child, ZafWindowObject* parent) { child->parent_ = parent; }

  // Draws the object as a row of a list; false leaves the row to the kit.
  virtual bool DrawItem(ZafDrawSurface& surface, int left, int top, int right, int bottom, bool focus, bool current);

  // Reads the common layout attributes and the class's own (and builds children).
  virtual void Load(const zaf::LayoutNode& node, ZafPersistence& persistence);
  // Called when this object is placed into a parent (its widget gets a Qt parent).
  virtual void Attach(ZafWindowObject* parent);
  virtual void Detach();

 protected:
  void SetWidget(QWidget* w);
  // Pushes text, hot key and font to the widget.
  virtual void ApplyText();
  // An item adopted by this object (a list's row) changed its text or its enabling.
  virtual void ItemChanged(ZafWindowObject*) {}
  // Posts this object's value (when it has one) to the queue for its window.
  void PostValue();
  QString DisplayText() const;  // the text with the hot key marked for Qt

  std::string text_;
  int value_ = 0;

 private:
  friend class ZafWindow;
  std::string stringID_;
  uint64_t serial_;
  ZafWindowObject* parent_ = nullptr;
  QPointer<QWidget> widget_;
  ZafUserFunction userFunction_ = nullptr;
  char hotKey_ = '0';
  int hotKeyIndex_ = -1;
  bool selected_ = false, disabled_ = false, visible_ = true;
  int font_ = -1;
  int left_, top_, width_, height_;
};

// --------------------------------------------------------------------------------------
// A window: a frame with an optional menu, tool bars, status bar and a client area whose
// children sit at their cell positions. A window added to another window becomes an
// MDI child when the other is a ZafMDIWindow.
class ZafWindow : public ZafWindowObject {
 public:
  ZafWindow(int left, int top, int width, int height);
  // The persistent constructor: builds the window and all its children from the layout
  // of that name (the persistence's Error() tells whether it was found).
  ZafWindow(const std::string& name, ZafPersistence& persistence);
  ~ZafWindow() override;
  const char* ClassName() const override { return "ZafWindow"; }
  int ClassID() const override { return ID_ZAF_WINDOW; }

  virtual ZafWindowObject* Add(ZafWindowObject* child);       // takes ownership
  virtual ZafWindowObject* Subtract(ZafWindowObject* child);  // hands ownership back
  const std::vector<ZafWindowObject*>& Children() const { return children_; }
  bool HasChild(const ZafWindowObject* child) const;
  ZafWindowObject* GetObject(std::string_view name) override;
  template <class T>
  T* Get(std::string_view name) {
    return dynamic_cast<T*>(GetObject(name));
  }

  void SetTitle(const std::string& title);
  // Gives the text child `name` the rows its text takes (its lines wrapped to its width), as
  // far as the screen leaves room: the children below it move down and the window grows by
  // the rows it gained. A text that fits keeps its place.
  void FitTextRows(std::string_view name);
  std::string Title() const;
  void SetText(const std::string& text) override { SetTitle(text); }
  // A window the window manager holds is shown or hidden at once.
  void SetVisible(bool on) override;
  void SetOwner(ZafWindow* owner);
  ZafWindow* Owner() const { return owner_; }
  void SetMaximized(bool on) { maximized_ = on; }
  bool Maximized() const { return maximized_; }
  void SetModal(bool on) { modal_ = on; }
  bool Modal() const { return modal_; }
  // A window that holds copies of everything it shows can stay open when the window that
  // opened it closes; its results still go to that opener while it is open.
  void SetOutlivesOpener(bool on) { outlivesOpener_ = on; }
  bool OutlivesOpener() const { return outlivesOpener_; }

  // Keys and clicks go back to their widgets. A key press that no widget took does what
  // the window's buttons do: Return the focused push button's or the default button's
  // work, Esc the cancelling button's.
  ZafEventType Event(const ZafEventStruct& event) override;
  // The window's buttons, those of its groups, pages and bars included (not the rows of
  // its lists); its default and cancelling buttons among them, or nullptr.
  std::vector<ZafButton*> Buttons();
  ZafButton* DefaultButton();
  ZafButton* CancelButton();
  // Draws the client area's background work; called while painting with the display
  // bound to the client area. The default draws nothing.
  virtual ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode);

  // Pixel region of the frame on the screen. A window of its own stays inside the
  // screen's available area: one larger than the area is cut to it and scrolls its client.
  void SetPixelRegion(int left, int top, int width, int height);
  void PixelRegion(int& left, int& top, int& width, int& height) const;
  bool Shown() const;
  // Minimised to an icon; S_SIZE is posted to the window when its size or this changes.
  bool Minimized() const;

  QMainWindow* Frame() const;
  QWidget* Client() const { return client_; }
  // The client area's size in pixels (0 without one).
  void ClientSize(int& width, int& height) const;
  bool IsMdiChild() const { return mdiChild_; }

  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
  void Attach(ZafWindowObject* parent) override;
  void Detach() override;

  // The window manager's part: show and hide the frame.
  virtual void Open();
  virtual void Close();
  // Where the children's widgets go.
  virtual QWidget* ChildContainer() const { return client_; }

 protected:
  struct Persistent {};
  explicit ZafWindow(Persistent);
  void LoadNamed(const std::string& name, ZafPersistence& persistence);
  // Windows that are panels, bars or records replace the frame with their own widget.
  void ReplaceFrame(QWidget* widget, QWidget* client);
  // A key press no widget took; true when a button of the window did its work.
  virtual bool UnusedKey(const ZafEventStruct& event);
  // The scroll area that shows the client area, made when the window has none.
  QScrollArea* ScrollClient();
  // The client area grows to hold a child placed in it (at its cell position).
  void GrowToHold(ZafWindowObject* child);

  std::vector<ZafWindowObject*> children_;
  QWidget* client_ = nullptr;

 private:
  void Construct();
  void KeepOnScreen();
  ZafWindow* owner_ = nullptr;
  bool maximized_ = false, modal_ = false, mdiChild_ = false, opened_ = false;
  bool outlivesOpener_ = false;
  QPointer<QMdiSubWindow> mdiSubWindow_;
};

// A dialog: run modally with Control(), which returns the code of the button that
// ended it (a button whose value is a dialog answer), or S_CLOSE when it was closed.
class ZafDialogWindow : public ZafWindow {
 public:
  ZafDialogWindow(int left, int top, int width, int height);
  ZafDialogWindow(const std::string& name, ZafPersistence& persistence);
  const char* ClassName() const override { return "ZafDialogWindow"; }
  int ClassID() const override { return ID_ZAF_DIALOG_WINDOW; }
  ZafEventType Event(const ZafEventStruct& event) override;
  // Runs the dialog modally, the focus on its first child that takes it.
  ZafEventType Control();
  bool Running() const { return running_; }
  void EndModal(ZafEventType code);

 protected:
  // A question also takes Space for its default button.
  bool UnusedKey(const ZafEventStruct& event) override;

 private:
  bool running_ = false;
  ZafEventType answer_ = 0;
};

class ZafMDIWindow : public ZafWindow {
 public:
  ZafMDIWindow(int left, int top, int width, int height);
  ZafMDIWindow(const std::string& name, ZafPersistence& persistence);
  const char* ClassName() const override { return "ZafMDIWindow"; }
  int ClassID() const override { return ID_ZAF_MDI_WINDOW; }
  ZafWindowObject* Add(ZafWindowObject* child) override;
  QMdiArea* MdiArea() const { return area_; }

 private:
  void SetupArea();
  QMdiArea* area_ = nullptr;
};

// --------------------------------------------------------------------------------------
enum ZafButtonType { BTN_PUSH, BTN_CHECK, BTN_RADIO, BTN_FLAT };

class ZafButton : public ZafWindowObject {
 public:
  ZafButton(int left, int top, int width, int height, const std::string& text, ZafButtonType type = BTN_PUSH,
            int value = 0);
  const char* ClassName() const override { return "ZafButton"; }
  int ClassID() const override { return ID_ZAF_BUTTON; }
  ZafButtonType ButtonType() const { return type_; }
  void SetBitmap(const ZafBitmapData* bitmap);
  // The default button answers Return in its window; the cancelling button answers Esc.
  void SetDefault(bool on);
  bool Default() const { return default_; }
  void SetCancel(bool on) { cancel_ = on; }
  bool Cancel() const { return cancel_; }
  // Shown and enabled, so that a click or its key can reach it.
  bool Choosable() const;
  void SetSelected(bool on) override;
  // What a click does: check buttons toggle, the user function is told, the value is
  // posted.
  virtual void Activate();
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
  void Attach(ZafWindowObject* parent) override;

  // A button that draws itself: instead of the system's look, the kit calls Draw while
  // the button paints, with the display bound to the button (its region starts at 0, 0).
  void SetOwnerDraw(bool on);
  bool OwnerDraw() const { return ownerDraw_ != nullptr; }
  virtual ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode);
  // The button's region in its own pixels, and whether the mouse holds it down.
  void DrawRegion(int& left, int& top, int& right, int& bottom) const;
  bool Down() const;

 protected:
  void ApplyText() override;

 private:
  ZafButtonType type_;
  bool default_ = false, cancel_ = false;
  QObject* ownerDraw_ = nullptr;  // the widget's paint hook
};

class ZafPrompt : public ZafWindowObject {
 public:
  ZafPrompt(int left, int top, int width, const std::string& text);
  const char* ClassName() const override { return "ZafPrompt"; }
  int ClassID() const override { return ID_ZAF_PROMPT; }

 protected:
  void ApplyText() override;
};

class ZafString : public ZafWindowObject {
 public:
  ZafString(int left, int top, int width, const std::string& text, int maxLength = -1);
  const char* ClassName() const override { return "ZafString"; }
  int ClassID() const override { return ID_ZAF_STRING; }
  std::string Text() const override;
  void SetMaxLength(int n);
  void SetPassword(bool on);
  void SetViewOnly(bool on);
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 protected:
  void ApplyText() override;
  int maxLength_;
};

class ZafFormattedString : public ZafString {
 public:
  using ZafString::ZafString;
  const char* ClassName() const override { return "ZafFormattedString"; }
  int ClassID() const override { return ID_ZAF_FORMATTED_STRING; }
};

class ZafInteger : public ZafString {
 public:
  ZafInteger(int left, int top, int width, long value = 0);
  const char* ClassName() const override { return "ZafInteger"; }
  int ClassID() const override { return ID_ZAF_INTEGER; }
  // False when the field holds no whole number.
  bool IntValue(long& out) const;
  void SetIntValue(long v);
  void SetRange(long minimum, long maximum);
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
};

class ZafReal : public ZafString {
 public:
  ZafReal(int left, int top, int width, double value = 0, int precision = 2);
  const char* ClassName() const override { return "ZafReal"; }
  int ClassID() const override { return ID_ZAF_REAL; }
  bool RealValue(double& out) const;
  void SetRealValue(double v);
  int Precision() const { return precision_; }
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  int precision_;
};

class ZafBignum : public ZafReal {
 public:
  using ZafReal::ZafReal;
  const char* ClassName() const override { return "ZafBignum"; }
  int ClassID() const override { return ID_ZAF_BIGNUM; }
};

struct ZafDateValue {
  int year = 2000, month = 1, day = 1;
};
struct ZafTimeValue {
  int hour = 0, minute = 0, second = 0;
};

class ZafDate : public ZafWindowObject {
 public:
  ZafDate(int left, int top, int width, ZafDateValue value = {});
  const char* ClassName() const override { return "ZafDate"; }
  int ClassID() const override { return ID_ZAF_DATE; }
  ZafDateValue DateValue() const;
  void SetDateValue(ZafDateValue v);
  // Text shows the date in the kit's time format (ZafTimeFormat.h) once one is set.
  void SetFormat(const std::string& format);
  std::string Text() const override;
  void SetText(const std::string& text) override;  // "yyyy-MM-dd"

 private:
  std::string format_;
};

class ZafTime : public ZafWindowObject {
 public:
  ZafTime(int left, int top, int width, ZafTimeValue value = {});
  const char* ClassName() const override { return "ZafTime"; }
  int ClassID() const override { return ID_ZAF_TIME; }
  ZafTimeValue TimeValue() const;
  void SetTimeValue(ZafTimeValue v);
  // Text shows the time in the kit's time format (ZafTimeFormat.h) once one is set.
  void SetFormat(const std::string& format);
  std::string Text() const override;
  void SetText(const std::string& text) override;  // "HH:mm" or "HH:mm:ss"

 private:
  std::string format_;
};

class ZafText : public ZafWindowObject {
 public:
  ZafText(int left, int top, int width, int height, const std::string& text);
  const char* ClassName() const override { return "ZafText"; }
  int ClassID() const override { return ID_ZAF_TEXT; }
  std::string Text() const override;
  void SetViewOnly(bool on);
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 protected:
  void ApplyText() override;
};

// Combo box: its items are objects (their texts and values); choosing an item tells the
// item's user function and posts its value.
class ZafComboBox : public ZafWindowObject {
 public:
  ZafComboBox(int left, int top, int width, int height);
  ~ZafComboBox() override;
  const char* ClassName() const override { return "ZafComboBox"; }
  int ClassID() const override { return ID_ZAF_COMBO_BOX; }
  void AddItem(ZafWindowObject* item);  // takes ownership
  void Clear();
  int Count() const { return int(items_.size()); }
  ZafWindowObject* Item(int index) const;
  int CurrentIndex() const;  // -1 without a current item
  void SetCurrentIndex(int index);
  ZafWindowObject* Current() const { return Item(CurrentIndex()); }
  ZafWindowObject* GetObject(std::string_view name) override;
  std::string Text() const override;
  // What choosing an item does (the user's choice calls it).
  void Choose(int index);
  // Whether the user has chosen an item (the one shown included) since the list was built.
  bool UserChose() const { return userChose_; }
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  std::vector<ZafWindowObject*> items_;
  bool userChose_ = false;
};

class VtListModel;
// List of rows at a fixed pitch. Rows are objects (texts, buttons) or, in virtual mode,
// texts that a callback gives on demand.
class ZafVtList : public ZafWindowObject {
 public:
  ZafVtList(int left, int top, int width, int height, bool multiple = false);
  ~ZafVtList() override;
  const char* ClassName() const override { return "ZafVtList"; }
  int ClassID() const override { return ID_ZAF_VT_LIST; }

  void Add(ZafWindowObject* row);  // takes ownership
  void Clear();
  int Count() const;
  ZafWindowObject* Row(int index) const;
  ZafWindowObject* GetObject(std::string_view name) override;
  bool Multiple() const { return multiple_; }
  int CurrentIndex() const;
  ZafWindowObject* Current() const { return Row(CurrentIndex()); }
  // Makes a row current (and selected in single mode) without telling anyone.
  void SetCurrentIndex(int index);
  // Selects rows in the list as the user would (the list's selection handling follows).
  void SelectRows(const std::vector<int>& rows);
  std::vector<int> SelectedIndexes() const;
  int CaretIndex() const { return CurrentIndex(); }

  // Puts a heading in the list's fixed-pitch font and moves it across so that its text
  // starts over character `column` of the rows (the heading stays on its own line).
  void PlaceOverColumn(ZafWindowObject* heading, int column);

  // Virtual mode: count rows whose texts the function gives when drawn.
  void SetVirtualRows(int count, std::function<std::string(int)> rowText);
  int RowTextRequests() const { return requests_; }

  ZafEventType Event(const ZafEventStruct& event) override;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 protected:
  // The list's selection changed (the system's message): the kit makes the row at the
  // caret current and selected in single mode.
  virtual void SelectionChanged();
  void Activated();                                 // Enter or a double click on the current row
  void ItemChanged(ZafWindowObject* row) override;  // the view redraws that row

 private:
  friend class VtListModel;
  std::vector<ZafWindowObject*> rows_;
  VtListModel* model_ = nullptr;
  bool multiple_;
  bool virtual_ = false;
  bool quiet_ = false;
  int count_ = 0;
  mutable int requests_ = 0;
  std::function<std::string(int)> rowText_;
};

// A scroll bar. A vertical one added to a window is that window's own bar: it scrolls
// the window's client area, and its range and position are the area's.
class ZafScrollBar : public ZafWindowObject {
 public:
  ZafScrollBar(int left, int top, int width, int height, bool vertical = true);
  const char* ClassName() const override { return "ZafScrollBar"; }
  int ClassID() const override { return ID_ZAF_SCROLL_BAR; }
  bool Vertical() const { return vertical_; }
  void SetRange(int minimum, int maximum, int page);
  int Minimum() const;
  int Maximum() const;
  int Position() const;
  void SetPosition(int p);
  // The window's part: the bar of that scroll area from now on.
  void Bind(QScrollArea* area);

 private:
  QScrollBar* Bar() const;
  bool vertical_;
  QPointer<QWidget> area_;
};

class ZafProgressBar : public ZafWindowObject {
 public:
  ZafProgressBar(int left, int top, int width, int height);
  const char* ClassName() const override { return "ZafProgressBar"; }
  int ClassID() const override { return ID_ZAF_PROGRESS_BAR; }
  void SetProgress(int percent);
  int Progress() const;
  void Reset();
};

class ZafGroup : public ZafWindow {
 public:
  ZafGroup(int left, int top, int width, int height, const std::string& text);
  const char* ClassName() const override { return "ZafGroup"; }
  int ClassID() const override { return ID_ZAF_GROUP; }
  void Attach(ZafWindowObject* parent) override;

 protected:
  void ApplyText() override;
};

class ZafNotebook : public ZafWindowObject {
 public:
  ZafNotebook(int left, int top, int width, int height);
  ~ZafNotebook() override;
  const char* ClassName() const override { return "ZafNotebook"; }
  int ClassID() const override { return ID_ZAF_NOTEBOOK; }
  // A page is a window whose text is the tab's label.
  void AddPage(ZafWindow* page);
  int PageCount() const { return int(pages_.size()); }
  ZafWindow* Page(int index) const;
  int CurrentPage() const;
  void SetCurrentPage(int index);
  ZafWindowObject* GetObject(std::string_view name) override;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  std::vector<ZafWindow*> pages_;
};

class ZafStatusBar : public ZafWindow {
 public:
  ZafStatusBar(int left, int top, int width, int height);
  const char* ClassName() const override { return "ZafStatusBar"; }
  int ClassID() const override { return ID_ZAF_STATUS_BAR; }
  ZafWindowObject* Add(ZafWindowObject* child) override;
  void Attach(ZafWindowObject* parent) override;
  void Detach() override;
};

class ZafToolBar : public ZafWindow {
 public:
  ZafToolBar(int left, int top, int width, int height);
  const char* ClassName() const override { return "ZafToolBar"; }
  int ClassID() const override { return ID_ZAF_TOOL_BAR; }
  ZafWindowObject* Add(ZafWindowObject* child) override;
  void Attach(ZafWindowObject* parent) override;
  void Detach() override;
};

// A frame whose content scrolls: the content grows to hold every child, and the bar, the
// wheel and the keyboard focus (a child that takes it comes into view) move it.
class ZafScrolledWindow : public ZafWindow {
 public:
  ZafScrolledWindow(int left, int top, int width, int height);
  const char* ClassName() const override { return "ZafScrolledWindow"; }
  int ClassID() const override { return ID_ZAF_SCROLLED_WINDOW; }
  void Attach(ZafWindowObject* parent) override;
  // The vertical scroll range in lines: the content is at least that high.
  void SetScrollRange(int lines);
  int ScrollRange() const { return lines_; }

 private:
  int lines_ = 0;
};

// Menus: a pull-down menu holds pull-down items, each with a pop-up menu of pop-up
// items; a pop-up item with a pop-up menu of its own is a sub-menu.
class ZafPopUpMenu;
class ZafPopUpItem : public ZafWindowObject {
 public:
  ZafPopUpItem(const std::string& text, int value = 0, bool checkable = false);
  ~ZafPopUpItem() override;
  const char* ClassName() const override { return "ZafPopUpItem"; }
  int ClassID() const override { return ID_ZAF_POP_UP_ITEM; }
  void SetSelected(bool on) override;  // the check mark
  void SetDisabled(bool on) override;
  void SetMenu(ZafPopUpMenu* menu);  // takes ownership
  ZafPopUpMenu* Menu() const { return menu_; }
  ZafWindowObject* GetObject(std::string_view name) override;
  QAction* Action() const { return action_; }
  void Activate();
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
  bool Separator() const { return separator_; }

 protected:
  void ApplyText() override;

 private:
  QAction* action_;
  ZafPopUpMenu* menu_ = nullptr;
  bool separator_ = false;
};

class ZafPopUpMenu : public ZafWindowObject {
 public:
  ZafPopUpMenu();
  ~ZafPopUpMenu() override;
  const char* ClassName() const override { return "ZafPopUpMenu"; }
  int ClassID() const override { return ID_ZAF_POP_UP_MENU; }
  void Add(ZafPopUpItem* item);
  const std::vector<ZafPopUpItem*>& Items() const { return items_; }
  ZafWindowObject* GetObject(std::string_view name) override;
  QMenu* QtMenu() const { return menu_; }
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  std::vector<ZafPopUpItem*> items_;
  QMenu* menu_;
};

class ZafPullDownItem : public ZafPopUpItem {
 public:
  explicit ZafPullDownItem(const std::string& text, int value = 0) : ZafPopUpItem(text, value) {}
  const char* ClassName() const override { return "ZafPullDownItem"; }
  int ClassID() const override { return ID_ZAF_PULL_DOWN_ITEM; }
};

class ZafPullDownMenu : public ZafWindowObject {
 public:
  ZafPullDownMenu();
  ~ZafPullDownMenu() override;
  const char* ClassName() const override { return "ZafPullDownMenu"; }
  int ClassID() const override { return ID_ZAF_PULL_DOWN_MENU; }
  void Add(ZafPullDownItem* item);
  ZafWindowObject* GetObject(std::string_view name) override;
  void Attach(ZafWindowObject* parent) override;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  std::vector<ZafPullDownItem*> items_;
};

class ZafBitmap : public ZafWindowObject {
 public:
  ZafBitmap(int left, int top, int width, int height, const ZafBitmapData* data = nullptr);
  const char* ClassName() const override { return "ZafBitmap"; }
  int ClassID() const override { return ID_ZAF_BITMAP; }
  void SetBitmap(const ZafBitmapData* data);
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
};

enum ZafIconKind {
  ZAF_ICON_NONE = 0,
  ZAF_ICON_INFORMATION = 1,
  ZAF_ICON_EXCLAMATION = 2,
  ZAF_ICON_ERROR = 3,
  ZAF_ICON_QUESTION = 4
};
class ZafIcon : public ZafWindowObject {
 public:
  ZafIcon(int left, int top, ZafIconKind kind);
  const char* ClassName() const override { return "ZafIcon"; }
  int ClassID() const override { return ID_ZAF_ICON; }
  ZafIconKind Kind() const { return kind_; }
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  void Apply();
  ZafIconKind kind_;
};

// Frame decorations and geometry hints: accepted in layouts; Qt draws the frame and
// does the geometry. A title sets its window's title.
class ZafTitle : public ZafWindowObject {
 public:
  explicit ZafTitle(const std::string& text) : ZafWindowObject(0, 0, 0, 0) { text_ = text; }
  const char* ClassName() const override { return "ZafTitle"; }
  int ClassID() const override { return ID_ZAF_TITLE; }
  void SetText(const std::string& text) override;
  void Attach(ZafWindowObject* parent) override;
};
#define ZAF_DECORATION(Name, Id)                             \
  class Name : public ZafWindowObject {                      \
   public:                                                   \
    Name() : ZafWindowObject(0, 0, 0, 0) {}                  \
    const char* ClassName() const override { return #Name; } \
    int ClassID() const override { return Id; }              \
  };
ZAF_DECORATION(ZafBorder, ID_ZAF_BORDER)
ZAF_DECORATION(ZafMaximizeButton, ID_ZAF_MAXIMIZE_BUTTON)
ZAF_DECORATION(ZafMinimizeButton, ID_ZAF_MINIMIZE_BUTTON)
ZAF_DECORATION(ZafSystemButton, ID_ZAF_SYSTEM_BUTTON)
ZAF_DECORATION(ZafGeometryManager, ID_ZAF_GEOMETRY_MANAGER)
ZAF_DECORATION(ZafAttachment, ID_ZAF_ATTACHMENT)
ZAF_DECORATION(ZafRelativeConstraint, ID_ZAF_RELATIVE_CONSTRAINT)
#undef ZAF_DECORATION

// --------------------------------------------------------------------------------------
// Tables: one record per row, built on demand. The table asks LoadRow for a row's fields
// when it needs them and StoreRow when an edited row is left; rows are never all built.
class ZafTableHeader : public ZafWindowObject {
 public:
  ZafTableHeader() : ZafWindowObject(0, 0, 0, 0) {}
  const char* ClassName() const override { return "ZafTableHeader"; }
  int ClassID() const override { return ID_ZAF_TABLE_HEADER; }
  std::vector<std::string> labels;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
};

class ZafTableRecord : public ZafWindow {
 public:
  ZafTableRecord(int width, int height);
  const char* ClassName() const override { return "ZafTableRecord"; }
  int ClassID() const override { return ID_ZAF_TABLE_RECORD; }
  int Row() const { return row_; }
  void SetRow(int row) { row_ = row; }
  // Fields are the record's children, in column order.
  ZafWindowObject* Field(int column) const;
  int FieldCount() const { return int(children_.size()); }

 private:
  int row_ = -1;
};

class TableModel;
class TableDelegate;
class ZafTable : public ZafWindowObject {
 public:
  ZafTable(int left, int top, int width, int height);
  ~ZafTable() override;
  const char* ClassName() const override { return "ZafTable"; }
  int ClassID() const override { return ID_ZAF_TABLE; }

  // The record is the template of every row (its fields make the columns).
  void SetRecord(ZafTableRecord* record);  // takes ownership
  ZafTableRecord* Record() const { return record_; }
  void SetHeader(ZafTableHeader* header);  // takes ownership
  void SetColumnLabel(int column, const std::string& text);
  void SetColumnWidth(int column, int cells);
  // Makes the column wide enough for that many characters of the table's own font with
  // the cell's padding, and never narrower than that many cells.
  void SetColumnWidthInCharacters(int column, int characters);
  // The horizontal scroll bar moves by pixels, not by whole columns.
  void SetHorizontalPixelScrolling();
  void SetEditableColumn(int column, bool on);
  void SetRowCount(int rows);
  int RowCount() const { return rows_; }
  int CurrentRow() const;
  void SetCurrentRow(int row);
  // Rows shown again from LoadRow.
  void Refresh();
  // A value still being typed into a cell is stored (StoreRow) and the cell's editing
  // ends, as when the row is left.
  void FinishEdit();

  // Fill the record's fields for record.Row(); non-zero means no such row.
  virtual int LoadRow(ZafTableRecord& record);
  // The record of an edited row; the default passes it to the store callback.
  virtual int StoreRow(ZafTableRecord& record);
  std::function<int(ZafTableRecord&)> loadRow, storeRow;

  // How many times rows were loaded (for checks that rows are built on demand).
  int RowsLoaded() const { return rowsLoaded_; }
  // The text of a cell as shown (loads the row when needed).
  std::string CellText(int row, int column);
  bool SetCellText(int row, int column, const std::string& text);

  // Once the table is in its window: it fills the window's client area right of and below
  // its position, whatever size the window takes.
  void FillWindow();
  // The width in pixels that shows the row numbers (up to the last row's) and every
  // column whole, with the vertical scroll bar.
  int WholeWidth() const;
  // The ranges of the table's scroll bars (horizontal or vertical); S_SCROLL_RANGE goes
  // to Event whenever one changes.
  void ScrollRange(bool horizontal, int& minimum, int& maximum, int& position) const;
  void SetScrollPosition(bool horizontal, int position);

  ZafWindowObject* GetObject(std::string_view name) override;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;

 private:
  friend class TableModel;
  const std::vector<std::string>* Cached(int row);
  ZafTableRecord* record_ = nullptr;
  ZafTableHeader* header_ = nullptr;
  TableModel* model_ = nullptr;
  TableDelegate* delegate_ = nullptr;
  int rows_ = 0;
  int rowsLoaded_ = 0;
  std::vector<std::string> labels_;
  std::vector<int> widths_;
  std::vector<bool> editable_;
  // A bounded cache of loaded rows.
  std::vector<std::pair<int, std::vector<std::string>>> cache_;
};
