#pragma once
// The date-and-time record of the system: five 16-bit fields with a two-digit year,
// ordered with the pivot kDateTimeYearPivot (00..92 are 20xx), calendar arithmetic in
// whole minutes over a hundred-year cycle in which every fourth year is a leap year.
#include <cstddef>
#include <cstdint>
#include <string>

// Two-digit years below this are 20yy, the others 19yy.
constexpr int kDateTimeYearPivot = 93;

struct DateTime {
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t year = 0;  // two digits
  uint16_t hour = 0;
  uint16_t minute = 0;

  DateTime() = default;
  DateTime(uint16_t mo, uint16_t d, uint16_t y, uint16_t h, uint16_t mi)
      : month(mo), day(d), year(y), hour(h), minute(mi) {}
  // 0 equal, 1 a earlier than b, 2 a later.
  static int Compare(const DateTime& a, const DateTime& b);
  bool operator==(const DateTime&) const = default;
};

int CompareDateTime(const DateTime& a, const DateTime& b);
int IsEarlier(const DateTime& a, const DateTime& b);
void CopyDateTime(DateTime& destination, const DateTime& source);
int MinutesOfDay(const DateTime& t);
// The days of a month of a two-digit year; 31 for a month outside 1..12.
int MonthLength(int month, int year);
void AddMinutes(DateTime& t, int32_t minutes);
// One-minute steps from `from` forward to `to`, through the hundred-year cycle.
uint32_t MinutesBetween(const DateTime& from, const DateTime& to);
// 1 Monday .. 7 Sunday.
int DayOfWeek(int month, int day, int year);
// form 0 plain text, else CSV; clock 1 24-hour, 0 12-hour.
std::string FormatDateTime(const DateTime& t, int form, int clock, char separator);
// The same text into out (cut to size - 1 characters and ended with a NUL); its length.
size_t FormatDateTimeInto(char* out, size_t size, const DateTime& t, int form, int clock, char separator);
