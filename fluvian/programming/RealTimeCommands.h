#pragma once
// The commands that act on the connected instrument at once (identity, clock, logger
// state, sampler switch, level adjustment and calibration) and the decoders of their
// replies. Pure functions: the windows send what these build over the current link.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One "?" command with the per-line time-out and end marker it is sent with.
struct RealTimeCommand {
  std::string text;
  int lineTimeoutMs = 0;
  std::string endMarker;
};

// True when the text holds a control character (below 0x20 or DEL).
bool HasControlCharacters(std::string_view text);

// "?ID=" + the site id left-padded with '0' to 8 digits + "," + location (cut at its
// first NUL). Nothing when the location holds a control character: it would end the
// command line early and be read as a second command.
std::optional<RealTimeCommand> IdCommand(int32_t siteId, std::string_view location);

// "?RP001=MM/DD/YY,HH:MM" (21 characters); the year is sent modulo 100.
RealTimeCommand ClockCommand(int year, int month, int day, int hour, int minute);

// Two-digit years of the instrument's clock below this are 20yy, the others 19yy.
constexpr int kInstrumentClockYearPivot = 94;
// The instrument's clock from the "?WHO" reply's date field ("MM/DD/YY") and time field
// ("hh:mm"): years 00 to 93 are 2000 to 2093, 94 to 99 are 1994 to 1999; seconds 0.
struct InstrumentClock {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
InstrumentClock ParseInstrumentClock(std::string_view dateField, std::string_view timeField);

// Logger states as the instrument numbers them.
enum LoggerState : int { kStateReady = 0, kStatePaused = 1, kStateRunning = 2, kStateComplete = 3 };
// "?RP002=" + seven '0' + the state digit, end marker "RP002", 10000 ms.
RealTimeCommand LoggerStateCommand(int state);
// "?RP002=99": the state query, answered with 8 bytes.
constexpr std::string_view kLoggerStateQuery = "?RP002=99";
// The state digit at index 6 of the query's reply ("RP002=" and the digit); -1 when the
// reply is shorter or the character is no state 0 to 3.
int ParseLoggerState(std::string_view reply);
// "?RP003= " (with its blank), end marker "RP003", 10000 ms: starts a sample.
RealTimeCommand ToggleSamplerCommand();

// What the level adjustment window does, from the opener's sensor code.
enum class LevelMode { Level, SensorHeight, Pressure };
LevelMode LevelModeOf(int sensorCode);
// The read of the mode: "?RP004=n", "?RP019=m" or "?RP006=k".
RealTimeCommand LevelReadCommand(int sensorCode);
// The write of the mode with a value in centimetres: "?RP005=", "?RP011=" or "?RP007="
// followed by "%f"; the pressure write ends on "DONE".
RealTimeCommand LevelWriteCommand(int sensorCode, double centimetres);
// The number after the first comma of the reply's first 14 characters (leading blanks
// skipped, a sign allowed); nothing without a comma there.
std::optional<double> ParseLevelReply(std::string_view reply);
// The pressure-mode bounds in the level unit: 6 in. and 999.99 in. in single precision.
// A value must lie strictly between them.
struct PressureBounds {
  float low = 0, high = 0;
};
PressureBounds PressureRange(uint16_t levelUnit);
bool InPressureRange(double value, uint16_t levelUnit);
// True when the pressure write's reply begins with "ERROR".
bool IsErrorReply(std::string_view reply);

// Calibration of a level input from its `LevelPriorities` sensor code ('1' and '2'
// ultrasonic, '3' to '5' pressure sensors A to C, 0 none): 10 times the digit, 0 when
// the code is no digit.
int CalibrationValue(char sensorCode);
// "?RP012=" + (value / 10 - 3), end marker "RP012", 30000 ms: prepares a pressure sensor.
RealTimeCommand PressurePrepareCommand(int value);
// True when the "?RP012=" reply lets the calibration go on: no ',' in its first 19
// characters, or 2 after the first ','.
bool PressurePrepareAccepted(std::string_view reply);

// The calibration window's temperature read "?RP008=" + (code / 10 - 1) and write
// "?RP009=%f" (degrees Celsius), both 30000 ms.
RealTimeCommand TemperatureReadCommand(int sensorCode);
RealTimeCommand TemperatureWriteCommand(double celsius);
// The unsigned number that follows the first comma of the reply's first 14 characters;
// a sign or blank after the comma reads 0. Nothing without a comma.
std::optional<double> ParseTemperatureReply(std::string_view reply);

class ProgramImage;
// The destructive block as Pack writes it (the bytes after the 8-byte header). Changing
// any of it makes the instrument reset its logged data, so the upload asks first.
std::string PackedDestructiveBlock(const ProgramImage& image);
// The revision the instrument announced in a "?RPVER" reply ("VER=0002"); -1 when none.
int InstrumentRevisionOf(std::string_view reply);
