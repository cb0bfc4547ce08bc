#pragma once
// The event codes that pass between windows: posted by one window (or by a core table
// on a window's behalf) and handled by another, within a subsystem or across them. Each
// such code is named here and nowhere else. A window's own codes (its buttons, list
// entries and the codes it posts to itself) are named by the window, beside its texts.
//
// A code posted without a target reaches the window that posted it while that window is
// open, its opener once it has closed (a window's result after its own close), and
// otherwise the window in front. So two meanings of one number meet where one window
// handles both: two codes of this table that a window receives, or a code it receives
// and a code one of its own children carries. The table names the layouts of the
// windows that handle each code, and its test holds both apart against the assembled
// layouts. A number here may stand for another meaning elsewhere (10500 is also the
// graph window's and the schedule run's own code) as long as no receiver sees both.
//
// The numbers are the ones the layouts and the senders have always used; none may change.

// Item windows to their data-logging window: rewrite the channel's line.
constexpr int EV_CHANNEL_REFRESH = 10040;
// The security window to the logger console: press its return button.
constexpr int EV_CONSOLE_RETURN = 10004;
// The password prompt and the security windows.
constexpr int EV_PROMPT_CANCEL = 10050;     // password prompt cancelled
constexpr int EV_PASSWORD_CHANGED = 10051;  // change-password window to the state window
constexpr int EV_SECURITY_DONE = 10052;     // security windows to the logger console
constexpr int EV_SECURITY_REFUSED = 10053;  // state window to the security window
constexpr int EV_CHANGE_REFUSED = 10054;    // change-password window to the state window
constexpr int EV_PASSWORD_OK = 10500;       // password accepted
constexpr int EV_PASSWORD_FAILED = 10501;   // posted by no window; openers close the port
constexpr int EV_PASSWORD_CANCEL = 10502;   // password window cancelled
constexpr int EV_NO_PASSWORD = 10503;       // the instrument needs no password
// The channel alarm editor to the alarm list: rewrite the line of the alarm it opened.
constexpr int EV_ALARM_CHANGED = 10060;
// Windows of a speed operation and the site browser, closed, to the main window.
constexpr int EV_EVENTS_CLOSED = 10111;      // event log window closed
constexpr int EV_CURRENT_CLOSED = 10112;     // current readings window closed
constexpr int EV_SITE_DIR_CLOSED = 10292;    // site browser closed
constexpr int EV_DOWNLOAD_CLOSED = 10534;    // download window closed
constexpr int EV_MERGE_NAME_CLOSED = 10571;  // merge name window closed
// The modem report window, closed, to its setup window.
constexpr int EV_MODEM_REPORT_CLOSED = 10300;
// The primary-device dialogs to the chooser, and the chooser to its opener.
constexpr int DEVICE_DIALOG_OK = 10300;
constexpr int DEVICE_DIALOG_CANCEL = 10301;
constexpr int DEVICE_CHANGED = 10441;  // a device dialog stored values
// The head/flow point editor to the table window: the points are entered.
constexpr int EV_TABLE_POINTS_DONE = 10006;
// The phone book saved, to the window that opened it.
constexpr int EV_PHONE_CHOSEN = 10310;
// The rain-gauge windows.
constexpr int EV_PLUVENT_CLOSED = 10313;    // console to port window: close
constexpr int EV_SITEID_DONE = 10314;       // site-id prompt to console: download now
constexpr int EV_PLUVENT_PGM_DONE = 10315;  // settings window to console: read again
// The level adjustment, closed, to the calibration window behind it.
constexpr int EV_LEVEL_DONE = 10500;
// The schedule's entry dialog to the schedule window.
constexpr int EV_SCHEDULE_ENTRY_DONE = 10500;
// Report and graph windows, closed, to the site window.
constexpr int EV_REPORT_CLOSED = 10515;
constexpr int EV_GRAPH_CLOSED = 10906;
// The merge name window to the download window.
constexpr int EV_MERGE_DONE = 10533;
// The site data's windows to the site browser.
constexpr int EV_SITE_MAIN_CLOSED = 10908;  // site window closed after its graph
constexpr int EV_DIRS_CHANGED = 10915;      // the current data directory changed
// The "sendQuitMsg" callback's request to the window in front; no window acts on it.
constexpr int EV_QUIT_REQUEST = 10028;

struct WindowEvent {
  int code;
  const char* name;
  // The layouts of the windows that handle the code, separated by blanks; empty when no
  // window acts on it.
  const char* receivers;
  // The child of the receiver whose own code the sender posts (as if it were pressed);
  // nullptr when the code is none of the receiver's children's.
  const char* child = nullptr;
};

inline constexpr WindowEvent kWindowEvents[] = {
    {EV_CHANNEL_REFRESH, "EV_CHANNEL_REFRESH", "RP_DL_Q4A_WIN RP_DL2_WIN"},
    {EV_CONSOLE_RETURN, "EV_CONSOLE_RETURN", "ONQ6A_WIN", "ONQ6A_RETURN"},
    {EV_PROMPT_CANCEL, "EV_PROMPT_CANCEL", "MAIN_WIN MODEM_WIN RS232_SETUP_WIN"},
    {EV_PASSWORD_CHANGED, "EV_PASSWORD_CHANGED", "SECURITY_STATE_WIN"},
    {EV_SECURITY_DONE, "EV_SECURITY_DONE", "ONQ6A_WIN SECURITY_WIN SECURITY_STATE_WIN"},
    {EV_SECURITY_REFUSED, "EV_SECURITY_REFUSED", "SECURITY_WIN"},
    {EV_CHANGE_REFUSED, "EV_CHANGE_REFUSED", "SECURITY_STATE_WIN"},
    {EV_PASSWORD_OK, "EV_PASSWORD_OK", "MAIN_WIN MODEM_WIN RS232_SETUP_WIN"},
    {EV_PASSWORD_FAILED, "EV_PASSWORD_FAILED", "MODEM_WIN RS232_SETUP_WIN"},
    {EV_PASSWORD_CANCEL, "EV_PASSWORD_CANCEL", "MAIN_WIN MODEM_WIN RS232_SETUP_WIN"},
    {EV_NO_PASSWORD, "EV_NO_PASSWORD", "MAIN_WIN MODEM_WIN RS232_SETUP_WIN"},
    {EV_ALARM_CHANGED, "EV_ALARM_CHANGED", "RP_ALARM_WIN"},
    {EV_EVENTS_CLOSED, "EV_EVENTS_CLOSED", "MAIN_WIN"},
    {EV_CURRENT_CLOSED, "EV_CURRENT_CLOSED", "MAIN_WIN"},
    {EV_SITE_DIR_CLOSED, "EV_SITE_DIR_CLOSED", "MAIN_WIN"},
    {EV_DOWNLOAD_CLOSED, "EV_DOWNLOAD_CLOSED", "MAIN_WIN"},
    {EV_MERGE_NAME_CLOSED, "EV_MERGE_NAME_CLOSED", "MAIN_WIN"},
    {EV_MODEM_REPORT_CLOSED, "EV_MODEM_REPORT_CLOSED", "MODEM_SETUP_WIN"},
    {DEVICE_DIALOG_OK, "DEVICE_DIALOG_OK", "RP_PRIMARY_DEV_WIN"},
    {DEVICE_DIALOG_CANCEL, "DEVICE_DIALOG_CANCEL", "RP_PRIMARY_DEV_WIN"},
    {DEVICE_CHANGED, "DEVICE_CHANGED", "GPH3_WIN REP3_WIN FLOW_SIM_WIN RP_PD_WIN"},
    {EV_TABLE_POINTS_DONE, "EV_TABLE_POINTS_DONE", "HVSF_WIN"},
    {EV_PHONE_CHOSEN, "EV_PHONE_CHOSEN", "MODEM_WIN SCHEDULE_SETUP_WIN"},
    {EV_PLUVENT_CLOSED, "EV_PLUVENT_CLOSED", "RS232_SETUP_WIN"},
    {EV_SITEID_DONE, "EV_SITEID_DONE", "PLUVENT_WIN"},
    {EV_PLUVENT_PGM_DONE, "EV_PLUVENT_PGM_DONE", "PLUVENT_WIN"},
    {EV_LEVEL_DONE, "EV_LEVEL_DONE", "RP_CAL_WIN"},
    {EV_SCHEDULE_ENTRY_DONE, "EV_SCHEDULE_ENTRY_DONE", "SCHEDULE_WIN"},
    {EV_REPORT_CLOSED, "EV_REPORT_CLOSED", "SITE_MAIN_WIN"},
    {EV_GRAPH_CLOSED, "EV_GRAPH_CLOSED", "SITE_MAIN_WIN"},
    {EV_MERGE_DONE, "EV_MERGE_DONE", "DOWNLOAD_WIN"},
    {EV_SITE_MAIN_CLOSED, "EV_SITE_MAIN_CLOSED", "RP_SITE_DIR_WIN"},
    {EV_DIRS_CHANGED, "EV_DIRS_CHANGED", "RP_SITE_DIR_WIN"},
    {EV_QUIT_REQUEST, "EV_QUIT_REQUEST", "MAIN_WIN"},
};
