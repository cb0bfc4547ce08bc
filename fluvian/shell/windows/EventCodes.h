#pragma once
// Event codes of the program's windows: the pattern's codes and the codes that travel
// between the windows of different subsystems. Each number has one name here. A code
// that passes only between the windows of one subsystem (a device dialog to the
// chooser, the site window to the site browser) is private: it is named by the window
// that posts it, in that subsystem's windows. A code's meaning belongs to the window
// that receives it, so one number may mean different things to different windows.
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

// The "sendQuitMsg" callback's request; no window acts on it.
constexpr int EV_QUIT_REQUEST = 10028;

// Between windows of different subsystems (posted by the first, handled by the window
// then in front, normally the opener).
constexpr int EV_PROMPT_CANCEL = 10050;      // password prompt cancelled
constexpr int EV_SECURITY_DONE = 10052;      // security windows to the logger console
constexpr int EV_EVENTS_CLOSED = 10111;      // event log window closed
constexpr int EV_CURRENT_CLOSED = 10112;     // current readings window closed
constexpr int EV_SITE_DIR_CLOSED = 10292;    // site browser closed
constexpr int EV_PHONE_CHOSEN = 10310;       // phone book saved
constexpr int DEVICE_CHANGED = 10441;        // the primary-device chooser stored values
constexpr int EV_PASSWORD_OK = 10500;        // password accepted
constexpr int EV_PASSWORD_FAILED = 10501;    // posted by no window; openers close the port
constexpr int EV_PASSWORD_CANCEL = 10502;    // password window cancelled
constexpr int EV_NO_PASSWORD = 10503;        // the instrument needs no password
constexpr int EV_REPORT_CLOSED = 10515;      // report window closed
constexpr int EV_MERGE_DONE = 10533;         // merge name window to the download window
constexpr int EV_DOWNLOAD_CLOSED = 10534;    // download window closed
constexpr int EV_MERGE_NAME_CLOSED = 10571;  // merge name window closed
constexpr int EV_GRAPH_CLOSED = 10906;       // graph window closed

// Answers of the modal dialogs besides the kit's ANSWER_OK (accept of the go-to and
// print dialogs): the table editor's return, and the change dialog's three actions.
constexpr int ANSWER_RETURN = -2993;
constexpr int ANSWER_ADD = -2996;
constexpr int ANSWER_SET = -2995;
constexpr int ANSWER_SUBTRACT = -2994;
