#include "platform/system/Clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Clock, CalendarRoundTripsOverFourCenturies) {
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

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
  VirtualClock c(LocalTime{2024, 2, 28, 23, 59, 59, 500, 3}, 0xFFFFFF00u);
  uint32_t t0 = c.TickCount();
  EXPECT_EQ(c.TickCount(), t0);
  c.Sleep(1000);
  EXPECT_EQ(uint32_t(c.TickCount() - t0), 1000u);  // wraps like the tick count
  LocalTime n = c.Now();
  EXPECT_EQ(n.year, 2024);
  EXPECT_EQ(n.month, 2);
  EXPECT_EQ(n.day, 29);
  EXPECT_EQ(n.hour, 0);
  EXPECT_EQ(n.second, 0);
  EXPECT_EQ(n.millisecond, 500);
  EXPECT_EQ(n.dayOfWeek, 4);  // Thursday
}

TEST(Clock, ScopedClockReplacesTheProcessClock) {
  VirtualClock v;
  {
    ScopedClock scope(v);
    uint32_t t = CurrentClock().TickCount();
    CurrentClock().Sleep(90000);  // returns at once in virtual time
    EXPECT_EQ(CurrentClock().TickCount() - t, 90000u);
  }
  EXPECT_NE(&CurrentClock(), static_cast<Clock*>(&v));
}
