/*
 * Converts between calendar fields and a single count of minutes, and between that count and the
 * instruments' text forms. The platform calendar does the day arithmetic; the code here adds the
 * time of day, and the formatters all go through CivilFromMinutes.
 */
#include "tools/instsim/instrument/SimTime.h"

#include <cstdio>

#include "platform/system/Calendar.h"

namespace instsim {

SimMinutes MinutesFromCivil(int year, int month, int day, int hour, int minute) {
  return platform::DaysFromCivil(year, month, day) * 1440 + hour * 60 + minute;
}

CivilTime CivilFromMinutes(SimMinutes minutes) {
  int64_t days = minutes / 1440;
  int64_t rest = minutes % 1440;
  // C++ division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and
  // rest -1, corrected to day -1 and 1439, which is 23:59.
  if (rest < 0) {
    rest += 1440;
    --days;
  }
  CivilTime c;
  platform::CivilFromDays(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(rest / 60);
  c.minute = static_cast<int>(rest % 60);
  return c;
}

std::string FormatDate(SimMinutes t) {
  const CivilTime c = CivilFromMinutes(t);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", c.month, c.day, c.year % 100);
  return buf;
}

std::string FormatTime(SimMinutes t) {
  const CivilTime c = CivilFromMinutes(t);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", c.hour, c.minute);
  return buf;
}

std::string FormatDateTime(SimMinutes t) { return FormatDate(t) + " " + FormatTime(t); }

bool ParseClockSetting(const std::string& text, SimMinutes& out) {
  // The length is tested first, so the fixed positions read afterwards exist.
  if (text.size() != 14 || text[2] != '/' || text[5] != '/' || text[8] != ',' || text[11] != ':') return false;
  auto two = [&](size_t at, int& v) {
    if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
    v = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
  };
  int month, day, year, hour, minute;
  if (!two(0, month) || !two(3, day) || !two(6, year) || !two(9, hour) || !two(12, minute)) return false;
  // Hour and minute need no lower bound, since two digits give 0 to 99.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59) return false;
  year = platform::FullYear(year, kClockYearPivot);
  out = MinutesFromCivil(year, month, day, hour, minute);
  return true;
}

}  // namespace instsim
