#pragma once
// Event codes and the event record of the kit. The kit's own codes are negative; the
// program's codes are positive (10000 and up for the "user" events that buttons, menu
// items and tool-bar buttons carry).
#include <cstdint>

class ZafWindowObject;

using ZafEventType = int;

// Loop and window-manager answers.
constexpr ZafEventType S_ERROR = -1;
constexpr ZafEventType S_UNKNOWN = 0;
constexpr ZafEventType S_NO_OBJECT = -3;  // the window manager holds no window
constexpr ZafEventType S_CONTINUE = -7;
constexpr ZafEventType S_CLOSE = -11;  // close request for a window
constexpr ZafEventType S_REDISPLAY_DATA = -16;
constexpr ZafEventType S_REDISPLAY = -17;
constexpr ZafEventType L_EXIT = -32;           // ends the event loop
constexpr ZafEventType S_VSCROLL = -300;       // scroll a list so that its last row is in view
constexpr ZafEventType S_SCROLL_RANGE = -307;  // told to a table when its scroll ranges change
constexpr ZafEventType S_SIZE = -3504;         // posted to a window whose size or state changed
constexpr ZafEventType S_ADD_OBJECT = -400;    // the event's object is added (opens a window)
constexpr ZafEventType S_SUBTRACT_OBJECT = -401;
constexpr ZafEventType E_TIMER_TICK = -3520;

// Raw input, queued as it arrives and redelivered to its widget when dispatched.
constexpr ZafEventType E_KEY = -2000;
constexpr ZafEventType E_MOUSE = -2001;

// Notifications handed to user functions and list objects.
constexpr ZafEventType N_SYSTEM = 1;     // a list's selection changed (the system's message)
constexpr ZafEventType N_SELECT = 1002;  // the object was selected
constexpr ZafEventType L_SELECT = 1005;  // a list row was activated (double click)

// Answers of modal dialogs: a button whose value lies in this range ends the run.
constexpr ZafEventType ANSWER_OK = -2400;
constexpr ZafEventType ANSWER_CANCEL = -2401;
constexpr ZafEventType ANSWER_FIRST = -2999;
constexpr ZafEventType ANSWER_LAST = -2400;
inline bool IsDialogAnswer(ZafEventType t) { return t >= ANSWER_FIRST && t <= ANSWER_LAST; }

// Devices and their states.
constexpr int E_DEVICE_CURSOR = 30;
constexpr int E_DEVICE_TIMER = 50;
constexpr int CURSOR_NORMAL = -3200;
constexpr int CURSOR_WAIT = -3202;
constexpr int TIMER_OFF = -3000;
constexpr int TIMER_ON = -3001;
constexpr int D_DEACTIVATE = -20;
constexpr int D_ACTIVATE = -9;

// Queue positions and Get flags.
constexpr int Q_BEGIN = 1;
constexpr int Q_END = 2;
constexpr int Q_WAIT = 0;
constexpr int Q_NO_WAIT = 4;

// Virtual key codes carried by E_KEY.
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_ESCAPE = 0x1B, VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_DELETE = 0x2E;
constexpr int VK_ADD = 0x6B, VK_SUBTRACT = 0x6D;  // on the keypad
constexpr int VK_F1 = 0x70;                       // F1..F24 follow
constexpr int KEY_ALT = 1, KEY_CTRL = 2, KEY_SHIFT = 4;

struct ZafEventStruct {
  ZafEventType type = S_UNKNOWN;
  // The object an S_ADD_OBJECT carries (ownership passes to the receiver), or the object
  // a notification is about.
  ZafWindowObject* object = nullptr;
  // Explicit destination (a window's serial number), 0 for the window in front.
  uint64_t target = 0;
  // The window whose handler posted the event (stamped by the queue).
  uint64_t source = 0;
  // E_KEY: virtual key (0 when the key has none), modifiers, key down or up.
  int key = 0;
  int modifiers = 0;
  bool keyDown = true;
  int x = 0, y = 0;
  long data = 0;
  // Raw input: the Qt event to redeliver (owned by the queue's record keeper).
  uint64_t rawId = 0;
};

inline ZafEventStruct ZafEvent(ZafEventType type, ZafWindowObject* object = nullptr) {
  ZafEventStruct e;
  e.type = type;
  e.object = object;
  return e;
}
