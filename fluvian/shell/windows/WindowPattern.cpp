/*
 * Builds windows from layouts, fills them with language texts and passes their codes through the
 * event queue. The text rows go in through SetTexts, which captions the children and collects key
 * bindings; Event looks a key up in that list, and KeyPressed turns a hit into a button press or a
 * posted code. Codes and close requests are queued, not handled on the spot, so the order of
 * posting matters. The global handles start out null, and AppPersistence must be set before a
 * FormWindow is made.
 */
#include "fluvian/shell/windows/WindowPattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/Services.h"

AppWindowManager* WindowManager = nullptr;
ZafDisplay* AppDisplay = nullptr;
ZafPersistence* AppPersistence = nullptr;
ZafStorage* UiStorage = nullptr;
int CourierFontId = ZAF_FONT_FIXED;
int ArialFontId = ZAF_FONT_SYSTEM;
int HighlightColorId = ZAF_CLR_BLACK;
int HighlightTextColorId = ZAF_CLR_WHITE;
bool LaptopKeysActive = false;
int UseSiteDatabase = 0;

// The edges are inclusive. A 400 by 300 window on a 1024 by 768 screen has 743 usable lines and
// gets left 312, top 221, right 711, bottom 520. One 800 high is cut to 743 and starts at 0.
CenteredRegion CenterRegion(int screenWidth, int screenHeight, int width, int height) {
  int usable = screenHeight - 25;
  width = std::min(width, screenWidth);
  height = std::min(height, usable);
  CenteredRegion r;
  r.left = (screenWidth - width) / 2;
  r.top = (usable - height) / 2;
  r.right = r.left + width - 1;
  r.bottom = r.top + height - 1;
  return r;
}

void AppWindowManager::CenterWindow(ZafWindow* window) {
  if (!window || !zafDisplay) return;
  int l, t, w, h;
  window->PixelRegion(l, t, w, h);
  CenteredRegion r = CenterRegion(zafDisplay->Width(), zafDisplay->Height(), w, h);
  window->SetPixelRegion(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

ZafEventType AppWindowManager::Event(ZafEventStruct& event) {
  // Counting down in a destructor covers an exception as well as a normal return. A call made
  // while another runs only brings the depth back to 1 and leaves the cancel request standing; the
  // outermost call clears it.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() {
      if (--depth > 0) return;
      AbortRequested = 0;
      if (const auto& end = AppServices().link.endCancelRequest) end();
    }
  } operation(depth_);
  return ZafWindowManager::Event(event);
}

// "S&p&ar" gives "Spar", hot key 'p' and index 1: later marks are dropped without effect. The
// index counts in the stripped text, while the cut to 254 is made before stripping and so counts
// the marks too.
void SplitHotKey(const std::string& caption, std::string& text, char& hotKey, int& index) {
  std::string in = caption.size() > 254 ? caption.substr(0, 254) : caption;
  text.clear();
  hotKey = '0';
  index = -1;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '&') {
      if (index < 0) {
        index = int(text.size());
        hotKey = i + 1 < in.size() ? in[i + 1] : '0';
      }
      continue;
    }
    text.push_back(in[i]);
  }
}

std::string ButtonCaption(const std::string& text, const char* key) {
  if (!LaptopKeysActive || !key) return text;
  return text + " (" + key + ")";
}

void SetButtonCaption(ZafWindowObject* button, const std::string& caption) {
  if (!button) return;
  std::string text;
  char key;
  int index;
  SplitHotKey(caption, text, key, index);
  button->SetText(text);
  button->SetHotKey(key, index);
}

// The key is written only on success, so a caller must test the result before using it.
bool ParseLaptopKey(const char* name, int& key, int& modifiers) {
  if (!name) return false;
  modifiers = 0;
  if (std::strcmp(name, "ESC") == 0) {
    key = VK_ESCAPE;
    return true;
  }
  if (std::strncmp(name, "ALT-", 4) == 0 && name[4] >= '1' && name[4] <= '9' && name[5] == 0) {
    key = name[4];
    modifiers = KEY_ALT;
    return true;
  }
  if (name[0] == 'F') {
    int n = 0;
    for (const char* p = name + 1; *p; ++p) {
      // The test on n stops a third digit and keeps n small: "F11" passes with 11, "F30" and
      // "F123" fail here, and "F12" fails the range test below.
      if (*p < '0' || *p > '9' || n > 2) return false;
      n = n * 10 + (*p - '0');
    }
    if (n >= 1 && n <= 11) {
      key = VK_F1 + n - 1;
      return true;
    }
  }
  return false;
}

std::string FormTextOf(const FormText& row) {
  if (row.slot < 0) return row.format ? row.format : "";
  std::string text = LangText(row.slot);
  if (!row.format) return text;
  char buf[512];
  // The format goes to printf as it is, so it may take one %s and a literal percent sign must be
  // doubled. The result is cut to 511 characters.
  std::snprintf(buf, sizeof buf, row.format, text.c_str());
  return buf;
}

void ApplyFormTexts(ZafWindow* window, std::span<const FormText> rows) {
  if (!window) return;
  for (const FormText& row : rows) {
    if (!row.child) {
      // A row with neither child, slot nor format only carries a key and must not blank the title.
      if (row.slot >= 0 || row.format) window->SetTitle(FormTextOf(row));
      continue;
    }
    ZafWindowObject* child = window->GetObject(row.child);
    if (!child) continue;
    std::string text = FormTextOf(row);
    if (dynamic_cast<ZafButton*>(child) || dynamic_cast<ZafPopUpItem*>(child)) {
      SetButtonCaption(child, ButtonCaption(text, row.key));
    } else {
      child->SetText(text);
      child->Event(ZafEvent(S_REDISPLAY_DATA));
    }
  }
}

bool IsReturnCaption(std::string caption) {
  std::erase(caption, '&');
  // The octal escapes are the single-byte codes of the Swedish letters, and the whole caption must
  // match.
  return caption == "\305terg\345" || caption == "Nej";
}

ZafWindow* MainWin() { return zafWindowManager ? zafWindowManager->GetObject("MAIN_WIN") : nullptr; }

bool IsEscape(const ZafEventStruct& event) { return event.type == E_KEY && event.keyDown && event.key == VK_ESCAPE; }

void OpenWindow(ZafWindow* window) {
  if (!window) return;
  // Without a queue nobody would take the window over, so it is deleted. Either way the caller
  // must not use the pointer as its own afterwards.
  if (zafEventManager)
    zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, window));
  else
    delete window;
}

void ShowWindow(ZafWindow* window) {
  if (!window) return;
  if (WindowManager)
    WindowManager->Add(window);
  else
    delete window;
}

void PostTo(const ZafWindow* window, int code) {
  if (!zafEventManager) return;
  ZafEventStruct e = ZafEvent(code);
  // The serial, not the pointer, goes into the event, so a queued code holds no pointer to a
  // window deleted meanwhile.
  if (window) e.target = window->Serial();
  zafEventManager->Put(e);
}

void Post(int code) { PostTo(nullptr, code); }

void PostClose(const ZafWindow* window) {
  // The null test matters: PostTo would send the close to the window in front.
  if (window) PostTo(window, EV_CLOSE);
}

BusyCursor::BusyCursor(ZafWindowObject* captureFor) {
  ZafSetCapture(captureFor);
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
}

BusyCursor::~BusyCursor() {
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  ZafReleaseCapture();
}

// The window and the field name are kept as pointers and must outlive the bracket.
BusyBracket::BusyBracket(ZafWindow* window, const char* statusField, const std::string& readingText, bool hasTimers)
    : window_(window), status_(statusField), timers_(hasTimers) {
  if (timers_ && zafEventManager) {
    zafEventManager->DeviceState(E_DEVICE_TIMER, TIMER_OFF);
    zafEventManager->DeviceState(E_DEVICE_TIMER, D_DEACTIVATE);
  }
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
  ZafSetCapture(window);
  if (status_ && window_)
    if (ZafWindowObject* f = window_->GetObject(status_)) f->SetText(readingText);
}

// An empty result leaves the reading text in the field. The timers come back last, once cursor and
// capture are released.
BusyBracket::~BusyBracket() {
  if (status_ && window_ && !result_.empty())
    if (ZafWindowObject* f = window_->GetObject(status_)) f->SetText(result_);
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  ZafReleaseCapture();
  if (timers_ && zafEventManager) {
    zafEventManager->DeviceState(E_DEVICE_TIMER, D_ACTIVATE);
    zafEventManager->DeviceState(E_DEVICE_TIMER, TIMER_ON);
  }
}

FormWindow::FormWindow(const std::string& layoutName) : ZafWindow(layoutName, *AppPersistence) { SetOwner(MainWin()); }

FormWindow::~FormWindow() {
  if (timer_) {
    // The event manager must let go of the timer before it is deleted.
    if (zafEventManager) zafEventManager->Subtract(timer_);
    delete timer_;
  }
}

// Bindings are added to those already there, and they keep the rows' child pointers, so those
// names must live as long as the window.
void FormWindow::SetTexts(std::span<const FormText> rows) {
  ApplyFormTexts(this, rows);
  for (const FormText& row : rows) {
    KeyBinding binding{0, 0, row.event, row.child};
    if (!row.event || !ParseLaptopKey(row.key, binding.key, binding.modifiers)) continue;
    keys_.push_back(binding);
    if (binding.key != VK_ESCAPE) continue;
    const std::vector<ZafButton*> buttons = Buttons();
    ZafButton* cancel = row.child ? dynamic_cast<ZafButton*>(GetObject(row.child)) : nullptr;
    for (ZafButton* b : buttons)
      if (!row.child && !cancel && b->Value() == row.event) cancel = b;
    // The flag is set on one button and cleared on the others; when no button was found, the flags
    // stay as they were.
    if (cancel)
      for (ZafButton* b : buttons) b->SetCancel(b == cancel);
  }
  if (CancelButton()) return;
  for (const FormText& row : rows) {
    auto* button = row.child ? dynamic_cast<ZafButton*>(GetObject(row.child)) : nullptr;
    if (button && IsReturnCaption(FormTextOf(row))) {
      button->SetCancel(true);
      return;
    }
  }
}

void FormWindow::SetChildText(const char* name, const std::string& text) {
  if (ZafWindowObject* o = GetObject(name)) {
    o->SetText(text);
    o->Event(ZafEvent(S_REDISPLAY_DATA));
  }
}

void FormWindow::SetButton(const char* name, const std::string& text, const char* key) {
  SetButtonCaption(GetObject(name), ButtonCaption(text, key));
}

ZafTimer* FormWindow::StartTimer(uint32_t intervalMs) {
  // A second call returns the running timer and ignores the new interval.
  if (timer_) return timer_;
  timer_ = new ZafTimer(TIMER_ON, intervalMs);
  if (zafEventManager) zafEventManager->Add(timer_);
  timer_->Event(ZafEvent(S_ADD_OBJECT, this));
  return timer_;
}

ZafEventType FormWindow::DrawGroupFrames(int count) {
  // The window is drawn first, so that the frames lie on top of it.
  ZafEventType ccode = ZafWindow::Draw(ZafEvent(S_REDISPLAY), S_REDISPLAY);
  if (!zafDisplay || !zafDisplay->Drawing()) return ccode;
  int cw = zafDisplay->CellWidth(), ch = zafDisplay->CellHeight();
  for (int n = 1; n <= count && n <= 4; ++n) {
    char ul[16], lr[16];
    std::snprintf(ul, sizeof ul, "UL%d_BTN", n);
    std::snprintf(lr, sizeof lr, "LR%d_BTN", n);
    ZafWindowObject* a = GetObject(ul);
    ZafWindowObject* b = GetObject(lr);
    if (!a || !b) continue;
    // Anchors are placed in cells and converted to pixels; both give their upper left corner. At
    // most four frames are drawn.
    int L = a->Left() * cw, T = a->Top() * ch, R = b->Left() * cw, B = b->Top() * ch;
    // On the first line the top edge would lie on the window's own edge: half a line down
    // it stands clear of it.
    if (T == 0) T = ch / 2;
    int old = zafDisplay->SetForeground(ZAF_CLR_DARKGRAY);
    zafDisplay->Rectangle(L, T, R, B, 1, false);
    zafDisplay->SetForeground(ZAF_CLR_WHITE);
    zafDisplay->Line(L + 1, T + 1, R - 2, T + 1);
    zafDisplay->Line(L, B + 1, R, B + 1);
    zafDisplay->Line(L + 1, T + 1, L + 1, B - 1);
    zafDisplay->Line(R + 1, T, R + 1, B + 1);
    zafDisplay->SetForeground(old);
  }
  return ccode;
}

ZafEventType FormWindow::DialogEvent(const ZafEventStruct& event, const DialogOk& ok) {
  switch (event.type) {
    case EV_OK:
      if (ok.question >= 0 && AskYesNo(LangText(ok.question)) != ANSWER_YES) return event.type;
      // The close is queued before the notice. Without a step to run the dialog stays open, but
      // the notice is still posted.
      if (ok.run && ok.run()) PostClose(this);
      if (ok.notice) Post(ok.notice);
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      return event.type;
    default:
      // Naming the class avoids the virtual call, which would come back here endlessly from an
      // override that uses DialogEvent.
      return FormWindow::Event(event);
  }
}

void FormWindow::KeyPressed(const KeyBinding& binding) {
  ZafWindowObject* child = binding.child ? GetObject(binding.child) : nullptr;
  auto* button = dynamic_cast<ZafButton*>(child);
  if (!button) {
    PostToSelf(binding.code);
    return;
  }
  if (!button->Choosable()) return;
  // A button without a value has no code of its own to send, so the row's code is posted instead.
  if (button->Value())
    button->Activate();
  else
    PostToSelf(binding.code);
}

ZafEventType FormWindow::Event(const ZafEventStruct& event) {
  if (event.type == E_KEY && event.keyDown && LaptopKeysActive) {
    for (const KeyBinding& k : keys_) {
      // Only Alt is compared, so Shift with F5 counts as F5. The first matching binding wins, and
      // the key still goes on to the kit afterwards.
      if (k.key == event.key && (k.modifiers & KEY_ALT) == (event.modifiers & KEY_ALT)) {
        // Esc is the cancelling button's in every keyboard mode: the kit presses it when
        // nothing in the window takes the key.
        if (k.key != VK_ESCAPE || !CancelButton()) KeyPressed(k);
        break;
      }
    }
  }
  return ZafWindow::Event(event);
}
