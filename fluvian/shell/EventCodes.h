/*
 * Numbers the events that windows exchange and the answers of the modal dialogs. The values are
 * plain int constants and some of them coincide, so a handler has to know which window or dialog a
 * code came from.
 */
#pragma once
// Event codes of the program's windows: the kit's codes they use and the codes that
// travel between windows.
constexpr int EV_OK = 10000;
constexpr int EV_CANCEL = 10001;
constexpr int EV_HELP = 10002;
constexpr int EV_CLOSE = -11;
constexpr int EV_REFRESH_FIELD = -16;
constexpr int EV_REDISPLAY = -17;
constexpr int EV_ADD_OBJECT = -400;
constexpr int EV_TIMER_TICK = -3520;
constexpr int EV_EXIT = -32;

constexpr int EV_QUIT_REQUEST = 10028;
constexpr int EV_CHANNEL_REFRESH = 10040;
constexpr int EV_PROMPT_CANCEL = 10050;
constexpr int EV_SECURITY_DONE = 10052;
constexpr int EV_EVENTS_CLOSED = 10111;
constexpr int EV_CURRENT_CLOSED = 10112;
constexpr int EV_ACTIVITY_CANCEL = 10149;
constexpr int EV_SITE_DIR_CLOSED = 10292;
// Shares 10300 with EV_MODEM_REPORT_CLOSED: the number alone does not tell the two apart, and one
// switch cannot have a case for both.
constexpr int DEVICE_DIALOG_OK = 10300;
constexpr int EV_MODEM_REPORT_CLOSED = 10300;
constexpr int DEVICE_DIALOG_CANCEL = 10301;
constexpr int EV_PHONE_CHOSEN = 10310;
constexpr int DEVICE_CHANGED = 10441;
// Equal to EV_DONE, so a receiver of 10500 must know from its context which of the two is meant.
constexpr int EV_PASSWORD_OK = 10500;
constexpr int EV_DONE = 10500;
constexpr int EV_PASSWORD_FAILED = 10501;
constexpr int EV_PASSWORD_CANCEL = 10502;
constexpr int EV_NO_PASSWORD = 10503;
constexpr int EV_REPORT_CLOSED = 10515;
constexpr int EV_MERGE_DONE = 10533;
constexpr int EV_DOWNLOAD_CLOSED = 10534;
constexpr int EV_MERGE_NAME_CLOSED = 10571;
constexpr int EV_GRAPH_CLOSED = 10906;
constexpr int EV_SITE_MAIN_CLOSED = 10908;
constexpr int EV_DIRS_CHANGED = 10915;
constexpr int EV_READ_NOW = 13002;
constexpr int EV_READ_ON_OPEN = 13003;
constexpr int EV_SITE_DELETE = 40000;
constexpr int EV_SITE_OPEN = 40001;
constexpr int EV_SITE_OPEN_TEXT = 40002;

// Answers of the modal dialogs.
constexpr int ANSWER_OK_CODE = -2400;  // accept of the print dialogs; return of the go-to dialog
// This answer and the three below fill -2996 to -2993 without a gap, apart from ANSWER_OK_CODE.
constexpr int ANSWER_RETURN = -2993;
constexpr int ANSWER_ADD = -2996;
constexpr int ANSWER_SET = -2995;
constexpr int ANSWER_SUBTRACT = -2994;
