#pragma once
// Result codes of the program's operations: 0 success, a positive code otherwise.
#include <functional>
#include <string>

enum ResultCode : int {
  RC_OK = 0,
  RC_COM_PORT_ERROR = 1,
  // A reply of the instrument that lacks a field the program needs (damaged on the line,
  // or cut short).
  RC_PRIM_PARAMS_MISSING = 4,
  RC_CHANNEL_COUNT_MISSING = 5,
  RC_CHANNEL_ID_MISSING = 6,
  RC_POINT_COUNT_MISSING = 7,
  RC_INTERVAL_MISSING = 8,
  RC_UNITS_MISSING = 9,
  RC_START_MISSING = 10,
  RC_END_MISSING = 11,
  RC_SETPOINT_MISSING = 12,
  RC_NO_CHANNEL_LOGGED = 13,
  RC_XMODEM_FILE_ERROR = 14,
  RC_XMODEM_TIMEOUT = 15,
  RC_FILE_OPEN_ERROR = 16,
  RC_NO_LOGGED_DATA = 21,
  RC_NO_PRIMARY_DEVICE = 22,
  RC_OLD_FILE_VERSION = 26,
  RC_TRANSFER_ERROR = 28,
  RC_NOT_A_SITE_FILE = 31,
  RC_RPALL_UNANSWERED = 32,
  RC_SECTION_MISSING = 38,
  RC_FIELD_NOT_FOUND = 39,
  RC_NOT_CONNECTED = 41,
  RC_NO_RESPONSE = 42,
  RC_USER_ABORT = 43,
  RC_MODEM_ERROR = 44,
  RC_TOO_FEW_POINTS = 45,
  RC_NOT_ASCENDING = 46,
  RC_NEEDS_NEWER_PROGRAM = 47,
  RC_NO_MODEM_CONTACT = 48,
  RC_NO_CARRIER = 49,
  RC_LINE_BUSY = 50,
  RC_NO_DIAL_TONE = 51,
  RC_MODEM_NOT_RESPONDING = 52,
  RC_AT_COMMAND_UNSUITED = 53,
  RC_MODEM_SETUP_FAILED = 54,
  RC_UNKNOWN_PRIMARY_DEVICE = 55,
  RC_PRINT_ERROR = 56,
  RC_MIXED_INTERVALS = 57,
  RC_SCHEDULE_TIME_TAKEN = 58,
  RC_SECURITY_REPLY_ERROR = 59,
  RC_PASSWORD_LENGTH_ERROR = 60,
  RC_RESERVED_61 = 61,
  RC_DATA_DIR_ERROR = 62,
  RC_UNKNOWN_LOGGER = 63,
  RC_LOGGER_NOT_RESPONDING = 64,
  RC_BAD_ARGUMENT = 65,
  RC_REPLY_OVERFLOW = 66,
};

// The message of a code (Windows-1252). A code without a text of its own gives
// "Unexpected error - Code: <code>". Looking up 43 (stopped by the user) also clears the
// open link's abort state through the hook the link installs.
std::string GetErrorText(int code);

// Installed by the instrument link: clears the abort state of the current link, if any.
void SetUserAbortReportedHook(std::function<void()> hook);
