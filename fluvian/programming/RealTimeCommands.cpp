/*
 * Builds the text commands for the instrument's real-time functions and reads values back out of
 * its replies. The builders put numbers into fixed text forms, while the parsers look at a limited
 * head of the reply and report a missing value as -1 or an empty optional. For sensor work,
 * CalibrationValue turns a sensor character into a code in tens, and LevelModeOf uses that code to
 * choose between the level, height and pressure commands. The functions keep no state between
 * calls.
 */
#include "fluvian/programming/RealTimeCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Calendar.h"

namespace {

// Gives six decimals, so 12.5 becomes 12.500000.
std::string Fixed(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", value);
  return buf;
}

// Keeps the last two digits and wraps negatives into 0 to 99: 2024 gives 24 and -1 gives 99.
std::string TwoDigits(int value) {
  value = ((value % 100) + 100) % 100;
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Positions past the end of the text count as 0, so a short field is not read out of bounds.
int Digits2(std::string_view text, size_t at) {
  auto digit = [&](size_t i) { return i < text.size() ? text[i] - '0' : 0; };
  return digit(at) * 10 + digit(at + 1);
}

// A decimal number at the start of text: optional sign when `signed_`, digits, a point
// and digits; stops at the first character that cannot continue it.
double ReadNumber(std::string_view text, bool signed_) {
  // Text without a number at its start gives 0. When signs are not allowed, a leading minus also
  // stops the reading at once.
  size_t i = 0;
  double sign = 1;
  if (signed_ && i < text.size() && (text[i] == '-' || text[i] == '+')) sign = text[i++] == '-' ? -1 : 1;
  double value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i++] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) value += (text[i] - '0') * scale;
  }
  return sign * value;
}

std::string_view Head(std::string_view text, size_t n) { return text.substr(0, std::min(text.size(), n)); }

}  // namespace

// The bytes are taken as unsigned, so accented characters from 0x80 up do not turn negative and
// pass for control characters.
bool HasControlCharacters(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

std::optional<RealTimeCommand> IdCommand(int32_t siteId, std::string_view location) {
  // The cut at the first zero byte must come before the check, which would otherwise reject the
  // padding of a fixed-width field.
  location = location.substr(0, location.find('\0'));
  if (HasControlCharacters(location)) return std::nullopt;
  std::string id = std::to_string(siteId);
  // Pads to eight places: 42 becomes 00000042, and longer numbers stay whole.
  if (id.size() < 8) id.insert(0, 8 - id.size(), '0');
  return RealTimeCommand{"?ID=" + id + "," + std::string(location), 30000, "SUCCESS"};
}

// The month comes first: 7 March 2024, 9:05 is sent as 03/07/24,09:05.
RealTimeCommand ClockCommand(int year, int month, int day, int hour, int minute) {
  return {"?RP001=" + TwoDigits(month) + "/" + TwoDigits(day) + "/" + TwoDigits(year) + "," + TwoDigits(hour) + ":" +
              TwoDigits(minute),
          30000, "RP001"};
}

InstrumentClock ParseInstrumentClock(std::string_view dateField, std::string_view timeField) {
  dateField = Head(dateField, 20);
  timeField = Head(timeField, 20);
  InstrumentClock c;
  // Offsets 0, 3 and 6 step over the separators, which may be any character.
  c.month = Digits2(dateField, 0);
  c.day = Digits2(dateField, 3);
  int yy = Digits2(dateField, 6);
  c.year = platform::FullYear(yy, kInstrumentClockYearPivot);
  c.hour = Digits2(timeField, 0);
  c.minute = Digits2(timeField, 3);
  return c;
}

RealTimeCommand LoggerStateCommand(int state) {
  return {"?RP002=0000000" + std::string(1, static_cast<char>('0' + (state & 0xf) % 10)), 10000, "RP002"};
}

int ParseLoggerState(std::string_view reply) {
  // The state is the seventh character, as in RP002,3; a shorter reply or a state outside 0 to 3
  // gives -1.
  reply = Head(reply, 19);
  if (reply.size() < 7) return -1;
  int state = reply[6] - '0';
  return state >= 0 && state <= 3 ? state : -1;
}

RealTimeCommand ToggleSamplerCommand() { return {"?RP003= ", 10000, "RP003"}; }

// Codes below 10 are level, 10 to 29 sensor height, and 30 and up pressure.
LevelMode LevelModeOf(int sensorCode) {
  if (sensorCode < 10) return LevelMode::Level;
  if (sensorCode < 30) return LevelMode::SensorHeight;
  return LevelMode::Pressure;
}

RealTimeCommand LevelReadCommand(int sensorCode) {
  switch (LevelModeOf(sensorCode)) {
    case LevelMode::Level:
      return {"?RP004=" + std::to_string(sensorCode), 20000, "RP004"};
    case LevelMode::SensorHeight:
      // The tens digit becomes an index from 0: code 20 sends 1 here, and code 40 sends 1 in the
      // pressure command, which subtracts 3.
      return {"?RP019=" + std::to_string(sensorCode / 10 - 1), 20000, "RP019"};
    case LevelMode::Pressure:
      break;
  }
  return {"?RP006=" + std::to_string(sensorCode / 10 - 3), 10000, "RP006"};
}

// The code only selects the command; unlike the read command, the text does not name the sensor.
RealTimeCommand LevelWriteCommand(int sensorCode, double centimetres) {
  switch (LevelModeOf(sensorCode)) {
    case LevelMode::Level:
      return {"?RP005=" + Fixed(centimetres), 30000, "RP005"};
    case LevelMode::SensorHeight:
      return {"?RP011=" + Fixed(centimetres), 30000, "RP011"};
    case LevelMode::Pressure:
      break;
  }
  return {"?RP007=" + Fixed(centimetres), 30000, "DONE"};
}

// Reads the number after the first comma, so "RP004, -12.50" gives -12.5.
std::optional<double> ParseLevelReply(std::string_view reply) {
  reply = Head(reply, 14);
  size_t comma = reply.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  std::string_view rest = reply.substr(comma + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return ReadNumber(rest, true);
}

PressureBounds PressureRange(uint16_t levelUnit) {
  float factor = LengthUnitFactor(levelUnit);
  return {6.0f * factor, 999.99f * factor};
}

bool InPressureRange(double value, uint16_t levelUnit) {
  PressureBounds b = PressureRange(levelUnit);
  // Both limits are excluded.
  return value > b.low && value < b.high;
}

bool IsErrorReply(std::string_view reply) { return Head(Head(reply, 19), 5) == "ERROR"; }

int CalibrationValue(char sensorCode) { return sensorCode >= '0' && sensorCode <= '9' ? (sensorCode - '0') * 10 : 0; }

RealTimeCommand PressurePrepareCommand(int value) {
  return {"?RP012=" + std::to_string(value / 10 - 3), 30000, "RP012"};
}

bool PressurePrepareAccepted(std::string_view reply) {
  reply = Head(reply, 19);
  size_t comma = reply.find(',');
  // A reply without a comma counts as accepted; with one, the number after it must be 2.
  if (comma == std::string_view::npos) return true;
  std::string_view rest = reply.substr(comma + 1);
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return ReadNumber(rest, true) == 2;
}

RealTimeCommand TemperatureReadCommand(int sensorCode) {
  return {"?RP008=" + std::to_string(sensorCode / 10 - 1), 30000, "RP008"};
}

RealTimeCommand TemperatureWriteCommand(double celsius) { return {"?RP009=" + Fixed(celsius), 30000, "RP009"}; }

std::optional<double> ParseTemperatureReply(std::string_view reply) {
  reply = Head(reply, 14);
  size_t comma = reply.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Neither spaces nor a sign are skipped here, so the digits must follow the comma directly.
  return ReadNumber(reply.substr(comma + 1), false);
}

// Packs the whole image, then cuts out the block that starts at byte 8, with its length set by the
// revision. A failed pack or a revision below 1 gives an empty string.
std::string PackedDestructiveBlock(const ProgramImage& image) {
  std::array<uint8_t, kTemplateAreaSize> area{};
  if (image.Pack(area) != 0) return {};
  const int size = image.revision >= 2 ? kDestructiveSizeV2 : image.revision >= 1 ? kDestructiveSizeV1 : 0;
  return std::string(reinterpret_cast<const char*>(area.data()) + 8, size_t(size));
}

int InstrumentRevisionOf(std::string_view reply) {
  size_t at = reply.find("VER=");
  if (at == std::string_view::npos) return -1;
  int value = 0;
  size_t i = at + 4;
  if (i >= reply.size() || reply[i] < '0' || reply[i] > '9') return -1;
  // The limit stops the value from overflowing: at most one more digit is added to 99999.
  for (; i < reply.size() && reply[i] >= '0' && reply[i] <= '9' && value < 100000; ++i)
    value = value * 10 + (reply[i] - '0');
  return value;
}
