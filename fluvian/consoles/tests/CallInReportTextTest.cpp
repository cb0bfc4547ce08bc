/*
 * Checks the text blocks made from a call-in report. A report is fed line by line as KEY=value
 * text and then formatted, and the result is compared with lines built from the same language
 * table, so the expectations do not depend on its wording. The entry counter is passed by
 * reference and carries the numbering from one call to the next.
 */
#include <gtest/gtest.h>

#include "fluvian/consoles/CallInReportText.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

// The label with its colon is padded or cut to 20 characters; the value is padded to 25, but a
// longer one stays whole.
std::string Row(int slot, const std::string& value) {
  std::string label = std::string(LangText(slot)) + ":";
  label.resize(20, ' ');
  std::string v = value;
  v.resize(std::max<size_t>(25, v.size()), ' ');
  return "     " + label + v;
}

CallInReport Report(const std::string& time) {
  CallInReport r;
  for (const std::string& l : std::vector<std::string>{"SITEID=North", "LOGGERID=4711", "EVENTTIME=05/20/26," + time})
    r.AddLine(l);
  return r;
}

// For "12,30,1" the second INT number is shown as the "30 " row and the third picks slot 513; a
// third number of 0 picks 514.
void AddEvent(CallInReport& r, const std::string& id, const std::string& ints) {
  for (const std::string& l :
       std::vector<std::string>{"EVENTID=" + id, "INT=" + ints, "FLOAT=1.25,0", "STRING1=Level", "STRING2=ft,x"})
    r.AddLine(l);
}

}  // namespace

TEST(CallInReportText, TwelveHourClock) {
  EXPECT_EQ(TwelveHourTime(0, "05"), "12:05 A.M.");
  EXPECT_EQ(TwelveHourTime(11, "59"), "11:59 A.M.");
  EXPECT_EQ(TwelveHourTime(12, "00"), "12:00 P.M.");
  EXPECT_EQ(TwelveHourTime(15, "30"), "3:30 P.M.");
}

TEST(CallInReportText, EventsAreNumberedOnAndShowTheirAlarmLines) {
  CallInReport r = Report("15:30");
  AddEvent(r, "1", "12,30,1");  // flow variation, high
  AddEvent(r, "1", "2,15,0");   // rain variation: no alarm status
  AddEvent(r, "4", "1,0,0");    // not an alarm: the five fixed lines
  AddEvent(r, "1", "1,0,0");    // level alarm, low
  // Holds the last number used: the first heading is #3, and four events leave it at 6.
  int entry = 2;
  auto lines = FormatCallInReport(r, r.eventCount, entry);
  EXPECT_EQ(entry, 6);
  std::vector<std::string> first = {std::string(LangText(501)) + " #3:",
                                    Row(428, "North"),
                                    Row(85, "4711"),
                                    Row(607, "05/20/26"),
                                    Row(601, "3:30 P.M."),
                                    Row(605, "Level"),
                                    Row(464, "1.25 ft"),
                                    Row(186, std::string("30 ") + LangText(407)),
                                    Row(634, LangText(513))};
  ASSERT_GE(lines.size(), first.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), first);
  EXPECT_EQ(lines[9], std::string(LangText(501)) + " #4:");
  EXPECT_EQ(lines[16], Row(187, std::string("15 ") + LangText(407)));
  EXPECT_EQ(lines[17], std::string(LangText(501)) + " #5:");
  EXPECT_EQ(lines[23], std::string(LangText(501)) + " #6:");
  EXPECT_EQ(lines.back(), Row(634, LangText(514)));
  EXPECT_EQ(lines.size(), 9u + 8u + 6u + 8u);
}

TEST(CallInReportText, AnUnreadableReportIsAnEntryOfItsOwn) {
  int entry = 0;
  auto lines = CallInErrorEntry(entry);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"----------------", std::string(LangText(501)) + " #1:", LangText(717),
                                             "----------------"}));
}
