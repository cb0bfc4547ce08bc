/*
 * Orders, shifts, measures and formats date records whose years have two digits. Comparison and
 * weekday work on the full year given by the pivot, while AddMinutes and MinutesBetween run on a
 * cycle in which year 99 is followed by year 0. Both views share MonthLength, whose leap years
 * come from the full year.
 */
#include "fluvian/sitedata/DateTime.h"

#include <algorithm>
#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "platform/system/Calendar.h"

namespace {

// The full year of a two-digit year; a larger field counts by its last two digits.
int FullYearOf(int year) { return platform::FullYear(year % 100, kDateTimeYearPivot); }

bool Leap(int year) { return platform::IsLeapYear(FullYearOf(year)); }

// Minutes from the start of two-digit year 0 to the record, within one hundred-year cycle.
int64_t CycleMinute(const DateTime& t) {
  // Year 0 is a leap year, hence the + 3: year 1 starts after 365 + 1 = 366 days, year 4 after
  // 1460 + 1 and year 5 after 1825 + 2.
  int y = t.year % 100;
  // Days before year y: 365 each plus one per leap year 0, 4, ... below y.
  int64_t days = 365LL * y + (y + 3) / 4;
  for (int m = 1; m < t.month && m <= 12; ++m) days += MonthLength(m, y);
  days += t.day - 1;
  return days * 1440 + t.hour * 60 + t.minute;
}

// 36,525 days or 52,596,000 minutes, which fits the 32-bit result of MinutesBetween.
constexpr int64_t kCycleMinutes = (100LL * 365 + 25) * 1440;

// Stores the fields of a sum; a 29 February in a year without one becomes 1 March.
void Store(DateTime& t, int64_t minute, int64_t hour, int64_t day, int month, int year) {
  if (month == 2 && !Leap(year) && day > 28) {
    day = 1;
    month = 3;
  }
  t.minute = static_cast<uint16_t>(minute);
  t.hour = static_cast<uint16_t>(hour);
  t.day = static_cast<uint16_t>(day);
  t.month = static_cast<uint16_t>(month);
  t.year = static_cast<uint16_t>(year);
}

}  // namespace

int MonthLength(int month, int year) {
  if (month < 1 || month > 12) return 31;
  return platform::DaysInMonth(FullYearOf(year), month);
}

int DateTime::Compare(const DateTime& a, const DateTime& b) {
  // Full years make 99 sort before 00 (1999, 2000), but 92 after 93 (2092, 1993).
  const int ya = platform::FullYear(a.year, kDateTimeYearPivot), yb = platform::FullYear(b.year, kDateTimeYearPivot);
  int fa[5] = {ya, a.month, a.day, a.hour, a.minute};
  int fb[5] = {yb, b.month, b.day, b.hour, b.minute};
  for (int i = 0; i < 5; ++i) {
    if (fa[i] < fb[i]) return 1;
    if (fa[i] > fb[i]) return 2;
  }
  return 0;
}

int CompareDateTime(const DateTime& a, const DateTime& b) { return DateTime::Compare(a, b); }
int IsEarlier(const DateTime& a, const DateTime& b) { return DateTime::Compare(a, b) == 1 ? 1 : 0; }
void CopyDateTime(DateTime& d, const DateTime& s) { d = s; }
int MinutesOfDay(const DateTime& t) { return t.hour * 60 + t.minute; }

void AddMinutes(DateTime& t, int32_t minutes) {
  // Widened to 64 bits so that negating the lowest 32-bit value below cannot overflow.
  int64_t n = minutes;
  if (n >= 0) {
    int64_t days = n / 1440;
    n %= 1440;
    int64_t hours = n / 60;
    n %= 60;
    int64_t minute = t.minute + n, hour = t.hour + hours, day = t.day + days;
    hour += minute / 60;
    minute %= 60;
    day += hour / 24;
    hour %= 24;
    int month = t.month, year = t.year;
    while (day > MonthLength(month, year)) {
      day -= MonthLength(month, year);
      if (++month > 12) {
        month = 1;
        // The year wraps inside the cycle: one day after 31 December 99 is 1 January 0.
        if (++year == 100) year = 0;
      }
    }
    Store(t, minute, hour, day, month, year);
    return;
  }
  int64_t days = 0, hours = 0;
  if (n < -1439) {
    days = (-n) / 1440;
    n += days * 1440;
  }
  if (n < 0) {
    // Hours are rounded up so that the minutes left over are 0..59. For -90 this takes 2 hours and
    // leaves +30, so 10:15 becomes 8:45.
    hours = (-n + 59) / 60;
    n += hours * 60;
  }
  int64_t minute = t.minute + n, hour = int64_t(t.hour) - hours, day = int64_t(t.day) - days;
  // Has to come before the test for negative hours: 00:30 less 20 minutes gives hour -1 and minute
  // 70, which is 00:10 on the same day.
  if (minute > 59) {
    hour += 1;
    minute -= 60;
  }
  if (hour < 0) {
    // A whole number of days back may be needed when the hours reach past one day.
    int64_t back = (-hour + 23) / 24;
    day -= back;
    hour += back * 24;
  }
  int month = t.month, year = t.year;
  while (day < 1) {
    if (--month == 0) {
      month = 12;
      year = year == 0 ? 99 : year - 1;
    }
    // Adds the length of the month just entered: 1 March 00 less a day is day 0, then 0 + 29 = 29
    // February.
    day += MonthLength(month, year);
  }
  Store(t, minute, hour, day, month, year);
}

uint32_t MinutesBetween(const DateTime& from, const DateTime& to) {
  int64_t d = CycleMinute(to) - CycleMinute(from);
  // An earlier `to` counts as lying in the next cycle: from 31 December 99 23:59 to 1 January 00
  // 00:00 is 1 minute.
  if (d < 0) d += kCycleMinutes;
  return static_cast<uint32_t>(d);
}

int DayOfWeek(int month, int day, int year) {
  const int64_t days = platform::DaysFromCivil(platform::FullYear(year, kDateTimeYearPivot), month, day);
  return static_cast<int>(((days + 3) % 7 + 7) % 7 + 1);  // 1 January 1970 was a Thursday
}

size_t FormatDateTimeInto(char* out, size_t size, const DateTime& t, int form, int clock, char separator) {
  // A month above 12 uses the same slot as month 0, which keeps the index within thirteen slots.
  const char* month = LangText(LANG_MONTHS + (t.month <= 12 ? t.month : 0));
  int hour = t.hour;
  const char* suffix = "";
  if (clock == 0) {
    suffix = hour < 12 ? "a.m." : "p.m.";
    // Midnight shows as 12 a.m. and noon as 12 p.m.; 13 becomes 1 p.m.
    if (hour == 0)
      hour = 12;
    else if (hour > 12)
      hour -= 12;
  }
  const int n =
      form == 0 ? std::snprintf(out, size, "%02d/%s/%02d  %02d:%02d%s", t.day, month, t.year, hour, t.minute, suffix)
                : std::snprintf(out, size, "\"%2d/%s/%2d\"%c\"%2d:%2d%s\"", t.day, month, t.year, separator, hour,
                                t.minute, suffix);
  if (n < 0) return 0;
  // snprintf returns the uncut length, so it is limited to what was stored. The size has to be at
  // least 1.
  const size_t length = std::min(size_t(n), size - 1);
  // The CSV form pads numbers with blanks, which become zeros here: " 5" turns into "05".
  if (form != 0)
    for (size_t i = 0; i < length; ++i)
      if (out[i] == ' ') out[i] = '0';
  return length;
}

std::string FormatDateTime(const DateTime& t, int form, int clock, char separator) {
  char text[96];
  return std::string(text, FormatDateTimeInto(text, sizeof text, t, form, clock, separator));
}
