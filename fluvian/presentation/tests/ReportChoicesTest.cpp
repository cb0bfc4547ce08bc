/*
 * Checks how report choices, mostly positions in lists, turn into the values a report runs on.
 * ReportUnitCode and ReportSpan are tested alone first, then FillReportSettings, whose results
 * show the same unit and span rules at work in a whole record. The last test covers the day window
 * and the file name of automatic reports.
 */
#include <gtest/gtest.h>

#include "fluvian/presentation/ReportChoices.h"

namespace {

// Within a list the code is mostly the first code plus the index, as 15 + 14 = 29 for type 12.
// Type 2 breaks this: its codes are 7, 8 and then 52, so the lookup cannot be a plain sum.
TEST(ReportChoicesTest, UnitCodesOfTheUnitLists) {
  struct Case {
    int type, index, code;
  } cases[] = {{1, 0, 41},  {16, 1, 42},  {2, 0, 7},    {2, 1, 8},   {2, 2, 52},   {3, 1, 32},
               {13, 0, 31}, {4, 2, 9},    {22, 3, 10},  {5, 0, 1},   {17, 50, 51}, {8, 51, 52},
               {12, 0, 15}, {12, 14, 29}, {12, 15, 30}, {19, 0, 45}, {23, 1, 46}};
  for (const Case& c : cases) EXPECT_EQ(ReportUnitCode(c.type, c.index), c.code) << c.type << "/" << c.index;
}

// The typed start is first moved into the data's range, the length is added to that start, and the
// end is then cut at the data's end. A start in June 1997 therefore becomes 1 January 1998, and
// its one-day span ends on 2 January.
TEST(ReportChoicesTest, TheSpanStaysWithinTheData) {
  // The arguments are month, day and two-digit year: 98 is 1998 and 0 is 2000.
  const DateTime dataStart(1, 1, 98, 0, 0), dataEnd(12, 31, 0, 23, 0);
  struct Case {
    const char* what;
    DateTime typed;
    int item;
    DateTime start, end;
  } cases[] = {
      {"all logged data", DateTime(3, 1, 98, 6, 0), 0, DateTime(3, 1, 98, 6, 0), dataEnd},
      {"a start before the data", DateTime(6, 1, 97, 0, 0), 4, dataStart, DateTime(1, 2, 98, 0, 0)},
      {"a month from February 1998", DateTime(2, 3, 98, 0, 0), 19, DateTime(2, 3, 98, 0, 0), DateTime(3, 3, 98, 0, 0)},
      {"a month from February 2000", DateTime(2, 3, 0, 0, 0), 19, DateTime(2, 3, 0, 0, 0), DateTime(3, 3, 0, 0, 0)},
      {"a month from April", DateTime(4, 10, 98, 0, 0), 19, DateTime(4, 10, 98, 0, 0), DateTime(5, 10, 98, 0, 0)},
      {"a year from 31 December 1999", DateTime(12, 31, 99, 0, 0), 20, DateTime(12, 31, 99, 0, 0),
       DateTime(12, 31, 0, 0, 0)},
      {"a year from 29 February", DateTime(2, 29, 0, 0, 0), 20, DateTime(2, 29, 0, 0, 0), dataEnd},
      {"past the data end", DateTime(12, 30, 0, 0, 0), 9, DateTime(12, 30, 0, 0, 0), dataEnd},
      {"a start after the data", DateTime(1, 1, 1, 0, 0), 4, dataEnd, dataEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DateTime start, end;
    ReportSpan(c.typed, c.item, dataStart, dataEnd, start, end);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
  }
  DateTime start, end;
  // Data that runs to 2005 keeps the end from being cut, so the year from 29 February 2000 shows
  // its own end, 28 February 2001.
  ReportSpan(DateTime(2, 29, 0, 0, 0), 20, dataStart, DateTime(12, 31, 5, 0, 0), start, end);
  EXPECT_EQ(end, DateTime(2, 28, 1, 0, 0));
}

// The channel list holds the three rows first and then three flow entries, which are present even
// when they are not included.
TEST(ReportChoicesTest, FillsTheSettingsRecord) {
  ReportChoices c;
  c.rows = {{true, 1, 1, "Temp"}, {false, 2, 0, "Regn"}, {true, 12, 2, "Niv"}};
  c.flowsPresent = true;
  c.flows[0] = {true, 0, 12, "Q"};
  c.flows[1] = {false, 0, 0, "Q2"};
  c.flowLevelType[0] = 12, c.flowVelocityType[0] = 19, c.convertDevice[0] = 1;
  c.typedStart = DateTime(1, 31, 7, 12, 0);
  c.spanItem = 4;
  c.dayStart = 6, c.dayEnd = 18;
  c.columnWidthIndex = 1, c.totalizerUnitIndex = 2, c.totalizerMultiplierIndex = 3;
  c.sections = REPORT_DATA | REPORT_SPAN;
  c.destination = platform::FilePath("/d/TEXT/0131.txt");
  c.automatic = true;
  ReportSettings s;
  std::vector<ChannelSummary> channels;
  ASSERT_EQ(FillReportSettings(c, DateTime(1, 1, 7, 0, 0), DateTime(12, 1, 7, 0, 0), s, channels), REPORT_FILLED);
  ASSERT_EQ(channels.size(), 6u);
  // The settings only point into the vector, so it must outlive them and must not be resized while
  // they are in use.
  EXPECT_EQ(s.channels, channels.data());
  EXPECT_EQ(channels[0].included, 1);
  EXPECT_EQ(channels[0].unitCode, 42);
  EXPECT_EQ(channels[0].Name(), "Temp");
  EXPECT_EQ(channels[1].included, 0);
  EXPECT_EQ(channels[2].unitCode, 9);  // a logged flow takes the level units
  EXPECT_EQ(channels[3].channelType, 49);
  // Index 12 in the flow units, whose codes start at 15, gives 15 + 12 = 27.
  EXPECT_EQ(channels[3].unitCode, 27);
  EXPECT_EQ(channels[4].included, 0);
  EXPECT_EQ(s.startTime, DateTime(1, 31, 7, 12, 0));
  EXPECT_EQ(s.endTime, DateTime(2, 1, 7, 12, 0));
  EXPECT_EQ(s.dayStart.hour, 6);
  EXPECT_EQ(s.dayEnd.hour, 18);
  EXPECT_EQ(s.columnWidth, 10);
  EXPECT_EQ(s.totalizerUnit, 4);
  EXPECT_EQ(s.totalizerMultiplier, 1000);
  EXPECT_EQ(s.outputPath.Utf8(), "/d/TEXT/0131.csv");
  EXPECT_EQ(s.flowLevelType[0], 12);
  EXPECT_EQ(s.convertDevice[0], 1);

  // The same record is filled again, so values from the first call must be overwritten: without
  // flows, flowLevelType goes back from 12 to 0. Without automatic the destination keeps its own
  // ending.
  c.flowsPresent = false;
  c.automatic = false;
  ASSERT_EQ(FillReportSettings(c, DateTime(1, 1, 7, 0, 0), DateTime(12, 1, 7, 0, 0), s, channels), REPORT_FILLED);
  EXPECT_EQ(channels[3].included, 0);
  EXPECT_EQ(s.flowLevelType[0], 0);
  EXPECT_EQ(s.outputPath.Utf8(), "/d/TEXT/0131.txt");
}

// Hours 0 and 0 are accepted as a pair; otherwise the start must come before the end. An end of 0
// does not count as the midnight that closes the day, so 6 to 0 is refused.
TEST(ReportChoicesTest, TheDayWindowAndTheCsvName) {
  struct Case {
    int start, end, result;
  } cases[] = {{0, 0, REPORT_FILLED}, {6, 18, REPORT_FILLED}, {6, 0, REPORT_BAD_DAY}, {5, 5, REPORT_BAD_DAY}};
  for (const Case& c : cases) {
    ReportChoices choices;
    choices.dayStart = c.start, choices.dayEnd = c.end;
    ReportSettings s;
    std::vector<ChannelSummary> channels;
    EXPECT_EQ(FillReportSettings(choices, DateTime(), DateTime(), s, channels), c.result) << c.start << "-" << c.end;
  }
  EXPECT_EQ(AutomaticCsvName(platform::FilePath("TEXT/0520.123.txt")).Utf8(), "TEXT/0520.123.csv");
  EXPECT_EQ(AutomaticCsvName(platform::FilePath("abc")).Utf8(), "abc");
  // The last three characters are replaced without a search for a dot, so "abcd" becomes "a" +
  // "csv". A name of just three characters is left alone.
  EXPECT_EQ(AutomaticCsvName(platform::FilePath("abcd")).Utf8(), "acsv");
}

}  // namespace
