#pragma once
// Event codes of the program's windows: the pattern's codes, the kit's codes under the
// names the windows use, and (WindowEvents.h) the codes that pass between windows. A
// window's own codes are named by the window, beside its texts.
#include "fluvian/shell/WindowEvents.h"
#include "platform/kit/ZafEvent.h"

// The pattern: accept, cancel and help of most windows; private codes from 10003.
constexpr int EV_OK = 10000;
constexpr int EV_CANCEL = 10001;
constexpr int EV_HELP = 10002;
// The kit's codes under the names the windows use.
constexpr int EV_CLOSE = S_CLOSE;
constexpr int EV_REFRESH_FIELD = S_REDISPLAY_DATA;
constexpr int EV_REDISPLAY = S_REDISPLAY;
constexpr int EV_ADD_OBJECT = S_ADD_OBJECT;
constexpr int EV_TIMER_TICK = E_TIMER_TICK;
constexpr int EV_EXIT = L_EXIT;
// Read-on-open: a window's first event to itself, then the slow read.
constexpr int EV_READ_NOW = 13002;
constexpr int EV_READ_ON_OPEN = 13003;

// Answers of the modal dialogs besides the kit's ANSWER_OK (accept of the go-to and
// print dialogs): the table editor's return, and the change dialog's three actions.
constexpr int ANSWER_RETURN = -2993;
constexpr int ANSWER_ADD = -2996;
constexpr int ANSWER_SET = -2995;
constexpr int ANSWER_SUBTRACT = -2994;
