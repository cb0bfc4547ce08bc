/*
 * Turns a result code into the message shown to the user. GetErrorText searches a fixed table
 * whose rows give either a slot of the language table or a literal text, and falls back to a
 * general message with the number in it. Code 43 first runs a hook, so a lookup can have an effect
 * besides returning a text. The hook sits in one variable here, empty until installed.
 */
#include "fluvian/shell/ErrorCodes.h"

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"

namespace {

std::function<void()> userAbortHook;

// A row with a slot of 0 or more needs no literal; a row with -1 must have one, because a
// std::string cannot be built from a null pointer.
struct ErrorText {
  int code;
  int slot;  // -1: the literal below
  const char* literal;
};

// The order of the rows does not matter while each code stands only once. Codes 48 and 54 share
// slot 304. Codes 32 and 62 have no row and get the general message.
constexpr ErrorText kErrorTexts[] = {
    {RC_OK, 321, nullptr},
    {RC_COM_PORT_ERROR, 315, nullptr},
    {RC_NO_CHANNEL_LOGGED, 303, nullptr},
    {RC_XMODEM_FILE_ERROR, 292, nullptr},
    {RC_XMODEM_TIMEOUT, 293, nullptr},
    {RC_FILE_OPEN_ERROR, 287, nullptr},
    {RC_NO_LOGGED_DATA, 667, nullptr},
    {RC_NO_PRIMARY_DEVICE, 301, nullptr},
    {RC_OLD_FILE_VERSION, 289, nullptr},
    {RC_TRANSFER_ERROR, 297, nullptr},
    {RC_NOT_A_SITE_FILE, 288, nullptr},
    {RC_FIELD_NOT_FOUND, 286, nullptr},
    {RC_NOT_CONNECTED, 294, nullptr},
    {RC_NO_RESPONSE, 295, nullptr},
    {RC_USER_ABORT, 325, nullptr},
    {RC_MODEM_ERROR, 296, nullptr},
    {RC_TOO_FEW_POINTS, 290, nullptr},
    {RC_NOT_ASCENDING, 291, nullptr},
    {RC_NEEDS_NEWER_PROGRAM, 309, nullptr},
    {RC_NO_MODEM_CONTACT, 304, nullptr},
    {RC_NO_CARRIER, 662, nullptr},
    {RC_LINE_BUSY, 307, nullptr},
    {RC_NO_DIAL_TONE, 308, nullptr},
    {RC_MODEM_NOT_RESPONDING, 305, nullptr},
    {RC_AT_COMMAND_UNSUITED, 306, nullptr},
    {RC_MODEM_SETUP_FAILED, 304, nullptr},
    {RC_UNKNOWN_PRIMARY_DEVICE, 298, nullptr},
    {RC_PRINT_ERROR, 312, nullptr},
    {RC_MIXED_INTERVALS, 668, nullptr},
    {RC_SCHEDULE_TIME_TAKEN, 314, nullptr},
    {RC_SECURITY_REPLY_ERROR, 317, nullptr},
    {RC_PASSWORD_LENGTH_ERROR, 318, nullptr},
    {RC_RESERVED_61, 319, nullptr},
    {RC_UNKNOWN_LOGGER, 663, nullptr},
    {RC_LOGGER_NOT_RESPONDING, 664, nullptr},
    {RC_PRIM_PARAMS_MISSING, -1, "The instrument's reply is damaged or incomplete: the primary device is missing."},
    {RC_CHANNEL_COUNT_MISSING, -1, "The instrument's reply is damaged or incomplete: the channel count is missing."},
    {RC_CHANNEL_ID_MISSING, -1, "The instrument's reply is damaged or incomplete: a channel's id is missing."},
    {RC_POINT_COUNT_MISSING, -1,
     "The instrument's reply is damaged or incomplete: a channel's number of values is missing."},
    {RC_INTERVAL_MISSING, -1,
     "The instrument's reply is damaged or incomplete: a channel's logging interval is missing."},
    {RC_UNITS_MISSING, -1, "The instrument's reply is damaged or incomplete: a channel's unit is missing."},
    {RC_START_MISSING, -1, "The instrument's reply is damaged or incomplete: a channel's start time is missing."},
    {RC_END_MISSING, -1, "The instrument's reply is damaged or incomplete: a channel's end time is missing."},
    {RC_SETPOINT_MISSING, -1, "The instrument's reply is damaged or incomplete: a set point is missing."},
    {RC_SECTION_MISSING, -1, "The instrument's reply is damaged or incomplete: a part of its listing is missing."},
    {RC_BAD_ARGUMENT, -1, "Invalid argument(s)"},
    {RC_REPLY_OVERFLOW, -1, "Buffer overflow"},
};

}  // namespace

// A later call replaces the hook, and an empty function removes it.
void SetUserAbortReportedHook(std::function<void()> hook) { userAbortHook = std::move(hook); }

std::string GetErrorText(int code) {
  if (code == RC_USER_ABORT && userAbortHook) userAbortHook();
  for (const ErrorText& e : kErrorTexts)
    if (e.code == code) return e.slot < 0 ? e.literal : LangText(e.slot);
  // Slot 669 holds one "%d"; the code is put in its place.
  std::string format = LangText(LANG_UNEXPECTED_ERROR);
  // With "%d" at position 5, the result is the first 5 characters, the code, and the text from
  // position 7 on. If the mark is not found, the whole text is kept and the code is put at its
  // end.
  std::string out;
  auto at = format.find("%d");
  out = format.substr(0, at) + std::to_string(code) + (at == std::string::npos ? "" : format.substr(at + 2));
  return out;
}
