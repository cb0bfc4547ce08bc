#pragma once
// The calendar of the system: the proleptic Gregorian calendar of <chrono> for leap years,
// month lengths and day counts, and the reading of two-digit years. Each stored or spoken
// form of a two-digit year has its own pivot, which its owner passes in; nothing else
// keeps a month table or a leap rule.
#include <cstdint>

namespace platform {

// True for a leap year; every int64_t year.
bool IsLeapYear(int64_t year);
// The days of month 1..12 of a year (28..31).
int DaysInMonth(int64_t year, int month);

// Days from 1970-01-01 to a date. A day beyond the month's end counts on into the next
// months, and a month outside 1..12 into the next or earlier years (month 13 is January
// of the next year, month 0 December of the year before).
int64_t DaysFromCivil(int64_t year, int month, int day);
void CivilFromDays(int64_t days, int64_t& year, int& month, int& day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

// A two-digit year in full: years below `pivot` are 20yy, the others 19yy.
constexpr int FullYear(int twoDigitYear, int pivot) {
  return twoDigitYear < pivot ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}
// The same for a field that may already hold the full year: 100 and above stays as it is.
constexpr int FullYearOf(int year, int pivot) { return year >= 100 ? year : FullYear(year, pivot); }
// A full year in two digits: 1900..1999 count from 1900, the others from 2000.
constexpr int TwoDigitYear(int year) { return year < 2000 ? year - 1900 : year - 2000; }

}  // namespace platform
