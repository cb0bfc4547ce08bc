#include "platform/system/Calendar.h"

#include <chrono>

namespace platform {

namespace {

namespace chr = std::chrono;

// Four hundred years repeat the calendar exactly: the cycle's days and years.
constexpr int64_t kCycleDays = 146097;
constexpr int64_t kCycleYears = 400;

constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The year of 2000..2399 that shares its place in the cycle with `year`, which <chrono>
// holds whatever the size of `year`; `cycles` is how many whole cycles lie between them.
chr::year CycleYear(int64_t year, int64_t& cycles) {
  cycles = FloorDiv(year - 2000, kCycleYears);
  return chr::year(int(year - cycles * kCycleYears));
}

}  // namespace

bool IsLeapYear(int64_t year) {
  int64_t cycles = 0;
  return CycleYear(year, cycles).is_leap();
}

int DaysInMonth(int64_t year, int month) {
  int64_t cycles = 0;
  const chr::year_month_day_last last{CycleYear(year, cycles) / chr::month(unsigned(month)) / chr::last};
  return int(unsigned(last.day()));
}

int64_t DaysFromCivil(int64_t year, int month, int day) {
  const int64_t carried = FloorDiv(int64_t(month) - 1, 12);
  year += carried;
  month = int(month - 1 - carried * 12 + 1);
  int64_t cycles = 0;
  const chr::year y = CycleYear(year, cycles);
  const chr::sys_days first{y / chr::month(unsigned(month)) / chr::day(1)};
  return first.time_since_epoch().count() + (int64_t(day) - 1) + cycles * kCycleDays;
}

void CivilFromDays(int64_t days, int64_t& year, int& month, int& day) {
  // Days of 2000-01-01..2399-12-31 stand for every other day of the same cycle place.
  constexpr int64_t kDays2000 = 10957;
  const int64_t cycles = FloorDiv(days - kDays2000, kCycleDays);
  const chr::year_month_day date{chr::sys_days{chr::days{days - cycles * kCycleDays}}};
  year = int(date.year()) + cycles * kCycleYears;
  month = int(unsigned(date.month()));
  day = int(unsigned(date.day()));
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t y = 0;
  CivilFromDays(days, y, month, day);
  year = int(y);
}

}  // namespace platform
