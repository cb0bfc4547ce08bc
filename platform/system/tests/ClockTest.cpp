/*
 * Drives the virtual clock, then installs one as the process clock for a limited scope, so time
 * passes by Sleep calls and not by waiting.
 */
#include <gtest/gtest.h>

#include "platform/system/Clock.h"

using namespace platform;

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
  // Both counters are about to roll over: the tick count wraps after 256 ms, and one second leads
  // into a leap day.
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
