#pragma once
// What every window of the program shares: the process-wide kit handles, the window
// manager with CenterWindow, hot-key captions, the busy bracket, group frames and the
// FormWindow base built from a layout of "ui.znc".
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fluvian/shell/windows/EventCodes.h"
#include "platform/kit/ZafKit.h"

class AppWindowManager : public ZafWindowManager {
 public:
  // Places the window in the middle of the screen (its height less 25 pixels), cut to it.
  void CenterWindow(ZafWindow* window);
  // An event taken from the top of the loop (a click, a key, a timer tick) is one
  // operation: a cancel request (Esc) made while it ran ends with it, however it ended,
  // so that no later operation finds it set. Events handled while an operation waits
  // belong to that operation.
  ZafEventType Event(ZafEventStruct& event) override;

 private:
  int depth_ = 0;
};

// The placement CenterWindow makes: left, top, right, bottom.
struct CenteredRegion {
  int left, top, right, bottom;
};
CenteredRegion CenterRegion(int screenWidth, int screenHeight, int width, int height);

extern AppWindowManager* WindowManager;
// The display handle (the plain name belongs to the X11 headers that Qt pulls in).
extern ZafDisplay* AppDisplay;
extern ZafPersistence* AppPersistence;
extern ZafStorage* UiStorage;
extern int CourierFontId;
extern int ArialFontId;
extern int HighlightColorId;
extern int HighlightTextColorId;
// Extended keyboard mode: buttons show their function key and windows map keys to them.
extern bool LaptopKeysActive;
// 1 when the next site window works on the merged site databases.
extern int UseSiteDatabase;

// Splits a caption at its first '&': text without any '&', the hot key after the first
// one ('0' without) and its index (-1 without). Captions are cut to 254 characters.
void SplitHotKey(const std::string& caption, std::string& text, char& hotKey, int& index);
// "%s (KEY)" when LaptopKeysActive, else the text.
std::string ButtonCaption(const std::string& text, const char* key);
// Sets a button's text and hot key from a caption.
void SetButtonCaption(ZafWindowObject* button, const std::string& caption);

// One text of a window and, in extended keyboard mode, its key.
//   child  the layout name; nullptr for the window's title (or for a key alone)
//   slot   the language slot of the text; -1 for none
//   key    the key a button shows and answers to while LaptopKeysActive: "F1".."F11",
//          "ESC", "ALT-1".."ALT-9"; nullptr for none
//   event  the code the key posts to the window; 0 for none
//   format the text's form, with %s for the slot's text ("%s:", "%s..."); with slot -1
//          the text itself; nullptr for the text as it is
// A button's or menu item's caption gets " (KEY)" while LaptopKeysActive and its hot key
// through SplitHotKey; other children get the text as it is.
struct FormText {
  const char* child;
  int slot;
  const char* key = nullptr;
  int event = 0;
  const char* format = nullptr;
};

// A key of the extended keyboard mode, from its name: the virtual key and KEY_ALT for
// "ALT-<digit>". False for a name that is none of those the rows use.
bool ParseLaptopKey(const char* name, int& key, int& modifiers);
// The text a row puts in its child (the title for a row without child), without the
// key and hot-key handling.
std::string FormTextOf(const FormText& row);
// Sets the texts of the rows in the window; rows whose child the window lacks are
// skipped.
void ApplyFormTexts(ZafWindow* window, std::span<const FormText> rows);
// A return button's caption ("Återgå", "Nej"; hot-key marks aside): the button that
// leaves a window without doing anything, so Esc does its work.
bool IsReturnCaption(std::string caption);

// The window "MAIN_WIN" when it is open.
ZafWindow* MainWin();

// An Esc key press. Windows that answer Esc with their cancel code whatever the keyboard
// mode take it before their key rows, so it is answered once.
bool IsEscape(const ZafEventStruct& event);

// Opening windows and posting codes, through the kit's event manager and the program's
// window manager.
//   OpenWindow  opens the window when the queue reaches it: the window whose handler
//               posted it is its opener and closes it when it closes itself
//   ShowWindow  shows the window at once; the window manager owns it from here
// Both take ownership (nothing for nullptr).
void OpenWindow(ZafWindow* window);
void ShowWindow(ZafWindow* window);
// Puts a code at the end of the queue, for that window (for nullptr, as Post does).
void PostTo(const ZafWindow* window, int code);
// Puts a code at the end of the queue, for the window in front.
void Post(int code);
// The window's own close request: its results posted after it follow it to its opener.
void PostClose(const ZafWindow* window);

// Capture and wait cursor around an action; the normal cursor and the release return on
// every way out.
class BusyCursor {
 public:
  explicit BusyCursor(ZafWindowObject* captureFor);
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The busy bracket around an instrument exchange: timers off, wait cursor and capture,
// the reading text in the status field; all restored on every way out.
class BusyBracket {
 public:
  BusyBracket(ZafWindow* window, const char* statusField, const std::string& readingText, bool hasTimers);
  ~BusyBracket();
  void SetResultText(const std::string& text) { result_ = text; }
  BusyBracket(const BusyBracket&) = delete;
  BusyBracket& operator=(const BusyBracket&) = delete;

 private:
  ZafWindow* window_;
  const char* status_;
  std::string result_;
  bool timers_;
};

// A window built from the layout of its name, owned by "MAIN_WIN".
class FormWindow : public ZafWindow {
 public:
  explicit FormWindow(const std::string& layoutName);
  ~FormWindow() override;
  const char* ClassName() const override { return "FormWindow"; }

  // Sets the texts of the rows and takes their keys as the window's key bindings. The
  // button of the "ESC" row (for a row without child, the button that sends its code) is
  // the window's cancelling button: Esc does its work whatever the keyboard mode. In a
  // window that has none by then, the button a row captions as a return button is.
  void SetTexts(std::span<const FormText> rows);
  void SetChildText(const char* name, const std::string& text);
  // Caption from a text through the laptop-key format and SplitHotKey.
  void SetButton(const char* name, const std::string& text, const char* key = nullptr);
  // A polling window's timer: on, with the window as its target.
  ZafTimer* StartTimer(uint32_t intervalMs);
  ZafTimer* Timer() const { return timer_; }

  // Draws the frames between "UL<n>_BTN" and "LR<n>_BTN" anchors (n = 1..count).
  ZafEventType DrawGroupFrames(int count);

  // The keys this window maps to button events in extended keyboard mode (a virtual key,
  // KEY_ALT for Alt with a digit, the code to post, and the row's child). A key whose row
  // names a button does what a click on the button does, and nothing while the button is
  // disabled or hidden.
  struct KeyBinding {
    int key;
    int modifiers;
    int code;
    const char* child = nullptr;
  };
  void SetKeyBindings(std::vector<KeyBinding> bindings) { keys_ = std::move(bindings); }
  const std::vector<KeyBinding>& KeyBindings() const { return keys_; }
  // Posts a code to this window itself (read-on-open and the like).
  void PostToSelf(int code) { PostTo(this, code); }

  // What a dialog's OK does, in this order: the question asked first (a language slot;
  // -1 for none; No leaves the dialog as it is), the step itself (true closes the dialog;
  // a step that closes it another way or keeps it open returns false), and the event put
  // on the queue after it whatever its outcome (0 for none).
  struct DialogOk {
    int question = -1;
    std::function<bool()> run;
    int notice = 0;
  };
  // A dialog's OK and Cancel: OK as `ok` says, Cancel closes the dialog; every other event
  // goes on to FormWindow::Event.
  ZafEventType DialogEvent(const ZafEventStruct& event, const DialogOk& ok);

  // Keys: mapped to their button events when LaptopKeysActive, then to the kit.
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void KeyPressed(const KeyBinding& binding);
  ZafTimer* timer_ = nullptr;
  std::vector<KeyBinding> keys_;
};
