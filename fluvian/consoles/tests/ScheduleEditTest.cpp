/*
 * Checks the rules for typed schedule entries: a time text becomes hour and minute, a text that is
 * no time of day is refused, and an empty password takes the stored setting. AddScheduleEntry is
 * then run on lists of entries from the Typed helper, where it parses the text, refuses an
 * occupied time or a full list and inserts in week order. The password test works in its own
 * TestDirs, as it writes the setting it later reads.
 */
#include <gtest/gtest.h>

#include "fluvian/consoles/ScheduleEdit.h"
#include "fluvian/consoles/ScheduleRun.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Hour and minute are not filled in, so the hours checked after AddScheduleEntry can only come
// from parsing timeText.
ScheduleEntry Typed(int day, const std::string& time, const std::string& phone = "555-5555") {
  ScheduleEntry e;
  e.day = day;
  e.dayName = LangText(LANG_WEEKDAYS + day);
  e.timeText = time;
  e.phone = phone;
  e.description = "Mill";
  return e;
}

}  // namespace

TEST(ScheduleEdit, TimeTextsReadAsTheClockTheyName) {
  struct Case {
    const char* text;
    int hour, minute;
  } cases[] = {{"12:15 a.m.", 0, 15}, {"12:15 p.m.", 12, 15}, {"1:05 p.m.", 13, 5}, {"11:59 a.m.", 11, 59}, {"", 0, 0},
               {"14:05", 14, 5},      {"3: p.m.", 3, 0},      {"7", 7, 0}};
  for (const Case& c : cases) {
    // Start values no time can have: a parse that writes nothing fails even where 0:00 is
    // expected.
    int h = -1, m = -1;
    ParseScheduleTime(c.text, h, m);
    EXPECT_EQ(h, c.hour) << c.text;
    EXPECT_EQ(m, c.minute) << c.text;
  }
}

// A time that is no time of day would be called at another hour (13:00 p.m. is read as
// hour 25, the next day's 1 a.m.): it is refused and nothing is added.
TEST(ScheduleEdit, TimesThatAreNoTimeOfDayAreRefused) {
  for (const char* good : {"12:00 a.m.", "11:59 p.m.", "0:30", "23:59", "7", "3: p.m.", ""})
    EXPECT_TRUE(ScheduleTimeValid(good)) << good;
  for (const char* bad : {"13:00 p.m.", "24:00", "9:60 a.m.", "25:00", "abc", "-1:00", ":30 a.m."})
    EXPECT_FALSE(ScheduleTimeValid(bad)) << bad;
  ScheduleList list;
  EXPECT_EQ(AddScheduleEntry(list, Typed(0, "13:00 p.m.")), SCHEDULE_BAD_TIME);
  EXPECT_TRUE(list.empty());
}

TEST(ScheduleEdit, PasswordsAreEightDigitsAndAnEmptyOneTakesTheSetting) {
  testsupport::TestDirs dirs;
  std::string p;
  EXPECT_EQ(CheckSchedulePassword("", p), 0);
  EXPECT_EQ(p, "73516248");
  ASSERT_TRUE(platform::SettingsStore::WriteString(kSchedModeKey, kDefaultSchedulePasswordValue, "11223344"));
  EXPECT_EQ(CheckSchedulePassword("", p), 0);
  EXPECT_EQ(p, "11223344");
  for (const char* bad : {"1234567", "1234567a", "123456789", "abcdefgh"}) {
    p = "unchanged";
    EXPECT_EQ(CheckSchedulePassword(bad, p), RC_PASSWORD_LENGTH_ERROR) << bad;
    EXPECT_EQ(p, "unchanged");
  }
  EXPECT_EQ(CheckSchedulePassword("87654321", p), 0);
  EXPECT_EQ(p, "87654321");
}

TEST(ScheduleEdit, AddKeepsWeekOrderRefusesATakenTimeAndAFullList) {
  ScheduleList list;
  EXPECT_EQ(AddScheduleEntry(list, Typed(1, "2:05 p.m.")), SCHEDULE_ADDED);
  EXPECT_EQ(AddScheduleEntry(list, Typed(0, "")), SCHEDULE_ADDED);
  EXPECT_EQ(AddScheduleEntry(list, Typed(1, "9:00 a.m.")), SCHEDULE_ADDED);
  // 14:05 is the same minute as 2:05 p.m. on day 1, so the clash is found by the parsed time, not
  // by the text.
  EXPECT_EQ(AddScheduleEntry(list, Typed(1, "14:05")), SCHEDULE_TIME_TAKEN);
  ASSERT_EQ(list.size(), 3u);
  // An empty text counts as midnight and is stored back as a full time text.
  EXPECT_EQ(list[0].timeText, "12:00 a.m.");
  EXPECT_EQ(list[1].hour, 9);
  EXPECT_EQ(list[2].hour, 14);
  // The phone column is 18 wide and the weekday column 10, which makes the 28 characters compared.
  EXPECT_EQ(ScheduleListLine(list[2]).substr(0, 28),
            std::string("555-5555          ") + LangText(LANG_WEEKDAYS + 1) +
                std::string(10 - std::string(LangText(LANG_WEEKDAYS + 1)).size(), ' '));
  EXPECT_TRUE(DeleteScheduleEntry(list, 0));
  EXPECT_FALSE(DeleteScheduleEntry(list, 2));
  EXPECT_EQ(list.size(), 2u);

  ScheduleList full(kMaxScheduleEntries);
  EXPECT_EQ(AddScheduleEntry(full, Typed(2, "1:00 a.m.")), SCHEDULE_FULL);
}
