#include <gtest/gtest.h>

#include "platform/system/Calendar.h"

using namespace platform;

TEST(Calendar, RoundTripsOverFourCenturies) {
  for (int64_t d = DaysFromCivil(1601, 1, 1); d < DaysFromCivil(2400, 1, 1); d += 13) {
    int y, m, dd;
    CivilFromDays(d, y, m, dd);
    ASSERT_EQ(DaysFromCivil(y, m, dd), d);
  }
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28), 2);  // 2000 is a leap year
  EXPECT_EQ(DaysFromCivil(1900, 3, 1) - DaysFromCivil(1900, 2, 28), 1);  // 1900 is not
  // Years beyond the range of int keep their full value, before and after 1970.
  for (int64_t year : {int64_t(3'000'000'000), int64_t(-3'000'000'000)}) {
    const int64_t d = DaysFromCivil(year, 2, 29);
    int64_t y = 0;
    int m = 0, dd = 0;
    CivilFromDays(d, y, m, dd);
    EXPECT_EQ(y, year);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(dd, 29);
    EXPECT_EQ(DaysFromCivil(year, 3, 1) - d, 1);
  }
}

// Leap years and month ends where the century rule and the month table decide.
TEST(Calendar, MonthEnds) {
  struct Case {
    int64_t year;
    int month, days;
    bool leap;
  } cases[] = {
      {1900, 2, 28, false}, {2000, 2, 29, true},   {2100, 2, 28, false},  {2024, 2, 29, true},
      {2023, 2, 28, false}, {1996, 2, 29, true},   {1999, 12, 31, false}, {2026, 1, 31, false},
      {2026, 4, 30, false}, {2026, 6, 30, false},  {2026, 7, 31, false},  {2026, 8, 31, false},
      {2026, 9, 30, false}, {2026, 11, 30, false}, {-4, 2, 29, true},     {40000, 2, 29, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    EXPECT_EQ(IsLeapYear(c.year), c.leap);
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days);
    // The last day and the day after it, through the day count.
    int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(DaysFromCivil(c.year, c.month, c.days), y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.days);
    CivilFromDays(DaysFromCivil(c.year, c.month, c.days + 1), y, m, d);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, c.month % 12 + 1);
  }
}

// Days past the month's end and months outside 1..12 count on into the next ones.
TEST(Calendar, DaysAndMonthsCarry) {
  EXPECT_EQ(DaysFromCivil(2023, 2, 29), DaysFromCivil(2023, 3, 1));
  EXPECT_EQ(DaysFromCivil(2024, 1, 0), DaysFromCivil(2023, 12, 31));
  EXPECT_EQ(DaysFromCivil(2024, 13, 1), DaysFromCivil(2025, 1, 1));
  EXPECT_EQ(DaysFromCivil(2024, 14, 5), DaysFromCivil(2025, 2, 5));
  EXPECT_EQ(DaysFromCivil(2024, 0, 1), DaysFromCivil(2023, 12, 1));
  EXPECT_EQ(DaysFromCivil(2024, -9, 1), DaysFromCivil(2023, 3, 1));
}

// Each form's pivot: the last year before it is 20yy, the pivot itself 19yy.
TEST(Calendar, TwoDigitYears) {
  struct Case {
    int twoDigits, pivot, full;
  } cases[] = {
      {0, 93, 2000},  {92, 93, 2092}, {93, 93, 1993}, {99, 93, 1999}, {93, 94, 2093},
      {94, 94, 1994}, {79, 80, 2079}, {80, 80, 1980}, {95, 96, 2095}, {96, 96, 1996},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.twoDigits << " pivot " << c.pivot);
    EXPECT_EQ(FullYear(c.twoDigits, c.pivot), c.full);
    EXPECT_EQ(FullYearOf(c.twoDigits, c.pivot), c.full);
    EXPECT_EQ(TwoDigitYear(c.full), c.twoDigits);
  }
  EXPECT_EQ(FullYearOf(100, 80), 100);  // already in full
  EXPECT_EQ(FullYearOf(2003, 80), 2003);
}
