#pragma once
// Instrument clock arithmetic: a time is whole minutes since 1970-01-01 00:00 on the
// instrument's own (zone-less) calendar.
#include <cstdint>
#include <string>

namespace instsim {

using SimMinutes = int64_t;

struct CivilTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
};

SimMinutes MinutesFromCivil(int year, int month, int day, int hour, int minute);
CivilTime CivilFromMinutes(SimMinutes minutes);

// "MM/DD/YY", "hh:mm" and "MM/DD/YY hh:mm" as the instruments print them.
std::string FormatDate(SimMinutes t);
std::string FormatTime(SimMinutes t);
std::string FormatDateTime(SimMinutes t);

// Two-digit clock years below this are 20yy, the others 19yy.
constexpr int kClockYearPivot = 94;
// Reads "MM/DD/YY,hh:mm" (the clock-setting form); years 00-93 are 20xx, 94-99 19xx.
bool ParseClockSetting(const std::string& text, SimMinutes& out);

}  // namespace instsim
