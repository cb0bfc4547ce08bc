/*
 * Feeds report lines to a CallInReport one at a time, with no link or modem, and checks how they
 * are filed by key text found anywhere in them, which event takes a value, and where the limits on
 * events and text length cut in.
 */
#include <gtest/gtest.h>

#include "fluvian/link/CallInReport.h"

TEST(CallInReport, LinesAreFiledUnderEveryKeyTheyHold) {
  CallInReport r;
  EXPECT_FALSE(r.AddLine("INT: 7"));  // before any event: dropped
  r.AddLine("SITEID: North");
  r.AddLine("LOGGERID: 4711");
  r.AddLine("EVENTTIME: 05/20/26 14:05");
  r.AddLine("EVENTID: 3");
  r.AddLine("INT: 12");
  r.AddLine("STRING1: PRINT level");  // holds "INT" too: both fields
  r.AddLine("FLOAT: 1.25");
  EXPECT_TRUE(r.AddLine("DONE"));
  EXPECT_EQ(r.siteId, "SITEID: North");
  EXPECT_EQ(r.loggerId, "LOGGERID: 4711");
  EXPECT_EQ(r.eventTime, "EVENTTIME: 05/20/26 14:05");
  ASSERT_EQ(r.eventCount, 1);
  EXPECT_EQ(r.events[0].eventId, "EVENTID: 3");
  EXPECT_EQ(r.events[0].intValue, "STRING1: PRINT level");
  EXPECT_EQ(r.events[0].strings[0], "STRING1: PRINT level");
  EXPECT_EQ(r.events[0].floatValue, "FLOAT: 1.25");
}

TEST(CallInReport, KeepsTheFirstFiftyEvents) {
  CallInReport r;
  for (int i = 1; i <= 51; ++i) {
    r.AddLine("EVENTID: " + std::to_string(i));
    r.AddLine("FLOAT: " + std::to_string(i));
  }
  EXPECT_EQ(r.eventCount, 50);
  EXPECT_EQ(r.events[49].eventId, "EVENTID: 50");
  EXPECT_EQ(r.events[49].floatValue, "FLOAT: 50");  // the 51st event's field did not overwrite it
  // Seven characters of key and blank plus 200 more make 207; the stored line is cut to 99.
  r.AddLine("SITEID " + std::string(200, 'x'));
  EXPECT_EQ(r.siteId.size(), 99u);
}
