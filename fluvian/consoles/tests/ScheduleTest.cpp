/*
 * Checks how a schedule list goes to its file and back: entries are compared by week time, written
 * as numbered lines with the password sealed, and read again with damaged lines passed over and
 * long fields cut. The file tests write or spoil a file, call ReadScheduleFile or
 * WriteScheduleFile and then look at the list, the raw text or the messages. The seal depends on a
 * key file, so one test spoils that key and expects the stored passwords to survive a save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "fluvian/consoles/Schedule.h"
#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "platform/system/Files.h"
#include "platform/system/SecretStore.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Holds the password in plain form; it is sealed when the list is written. The octal escape in the
// day name is one byte above ASCII, which the file must keep as it is.
ScheduleEntry Entry(int day, int hour, int minute, const std::string& phone, const std::string& password) {
  ScheduleEntry e;
  e.inUse = 1;
  e.day = day;
  e.hour = hour;
  e.minute = minute;
  e.phone = phone;
  e.password = password;
  e.dayName = "M\345ndag";
  e.timeText = "2:05 p.m.";
  e.description = "Norra verket";
  return e;
}

class ScheduleTest : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs;
  RecordingMessageUi ui;
  std::string path = dirs.Path("sched.dat");
};

}  // namespace

TEST_F(ScheduleTest, WeekTimeOrdersEntries) {
  // Day 6 at 23:59 is 518400 + 82800 + 3540 = 604740, one minute short of the week's 604800
  // seconds.
  EXPECT_EQ(Entry(6, 23, 59, "1", "").WeekSeconds(), 6 * 86400 + 23 * 3600 + 59 * 60);
  EXPECT_EQ(WeekSeconds(0, 0, 0, 0), 0);
  // Only the time counts: two phones at the same minute compare equal.
  EXPECT_EQ(CompareScheduleEntries(Entry(1, 14, 5, "a", ""), Entry(1, 14, 5, "b", "")), 0);
  EXPECT_EQ(CompareScheduleEntries(Entry(1, 14, 6, "a", ""), Entry(1, 14, 5, "b", "")), 1);
  EXPECT_EQ(CompareScheduleEntries(Entry(0, 23, 59, "a", ""), Entry(1, 0, 0, "b", "")), -1);
}

TEST_F(ScheduleTest, RoundTripKeepsPasswordsProtected) {
  ScheduleList list = {Entry(1, 14, 5, "9,555-1234", "73516248"), Entry(6, 23, 59, "555", "")};
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), list));
  std::string text = ReadFile(path);
  EXPECT_EQ(text.find("73516248"), std::string::npos) << text;
  // In 11405 the first digit is the day and the rest the time: day 1, 14:05. The lines are
  // numbered from 1, and S1: begins a sealed password.
  EXPECT_EQ(text.rfind("VERSION:B|\r\n2|\r\n1|11405|9,555-1234|S1:", 0), 0u) << text;
  // 62359 is day 6 at 23:59; no password gives an empty field, not a sealed empty text.
  EXPECT_NE(text.find("\r\n2|62359|555||M\345ndag|2:05 p.m.|Norra verket|\r\n"), std::string::npos) << text;

  ScheduleList back;
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), back), 1);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].password, "73516248");
  EXPECT_EQ(back[0].day, 1);
  EXPECT_EQ(back[0].hour, 14);
  EXPECT_EQ(back[0].minute, 5);
  EXPECT_EQ(back[0].dayName, "M\345ndag");
  EXPECT_EQ(back[1].password, "");
  EXPECT_EQ(back[1].inUse, 1);
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ScheduleTest, OldPlainPasswordsAreReadAndRewrittenProtected) {
  // A password field without the S1: mark is taken as plain text, so such files still load; the
  // next write seals it.
  WriteFile(path, "VERSION:B|\n1|\n1|30800|555-1|12345678|Onsdag|8:00 a.m.|Gamla|\n");
  ScheduleList list;
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].password, "12345678");
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), list));
  EXPECT_EQ(ReadFile(path).find("12345678"), std::string::npos);
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), list), 1);
  EXPECT_EQ(list[0].password, "12345678");
}

TEST_F(ScheduleTest, MalformedFiles) {
  // The count on the second line limits what is read: with 2 given, the third entry is left out;
  // with 3 given, "abc" uses up a place and adds nothing. A bad time or no phone costs the entry,
  // a missing or bad password does not. A count of 2001 draws the warning by itself, as only one
  // entry line follows it.
  struct Case {
    const char* text;
    int result;
    size_t entries;
    const char* message;  // nullptr: none
  } cases[] = {
      {"VERSION:B|\n0|\n", 1, 0, nullptr},
      {"VERSION:B|\n2|\n1|10800|a|||||\n2|20800|b|||||\n3|30800|c|||||\n", 1, 2, nullptr},
      {"VERSION:B|\n3|\n1|10800|a|\nabc\n3|30800|c\n", 1, 2, nullptr},       // short line passed over, still counted
      {"VERSION:B|\n3|\n1|108|a|\n2|20800\n3|30800|c|x|\n", 1, 1, nullptr},  // bad time, no phone, bad password
      {"VERSION:B|\n1|\n1|10800|a\r\n", 1, 1, nullptr},                      // no password field: still an entry
      {"VER\n1|\n", 0, 0, "Error reading first line of schedule file"},
      {"VERSION:B|\n\n", 0, 0, "Error reading second line of schedule file"},
      {"VERSION:B|", 0, 0, "Error reading second line of schedule file"},
      {"VERSION:B|\n2001|\n1|10800|a|\n", 1, 1, "Too many schedule entries in file, excess will be ignored"},
  };
  for (const auto& c : cases) {
    ui.shown.clear();
    WriteFile(path, c.text);
    ScheduleList list;
    EXPECT_EQ(ReadScheduleFile(platform::FilePath(path), list), c.result) << c.text;
    EXPECT_EQ(list.size(), c.entries) << c.text;
    if (c.message) {
      ASSERT_EQ(ui.shown.size(), 1u) << c.text;
      EXPECT_EQ(ui.shown[0].text, c.message);
    } else {
      EXPECT_TRUE(ui.shown.empty()) << c.text;
    }
  }
}

// No sched.dat yet is an empty schedule, without a word; the first save makes the file.
// One that is there but cannot be read is told and kept.
TEST_F(ScheduleTest, MissingAndUnreadableFiles) {
  ForgetKeptFiles();
  ScheduleList list;
  const std::string none = dirs.Path("none.dat");
  EXPECT_EQ(ReadScheduleFile(platform::FilePath(none), list), 1);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(ui.shown.empty());
  ScheduleEntry e;
  e.day = 1, e.hour = 8, e.phone = "555", e.inUse = 1;
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(none), {e}));
  EXPECT_EQ(ReadScheduleFile(platform::FilePath(none), list), 1);
  EXPECT_EQ(list.size(), 1u);

  const std::string unreadable = dirs.Path("sched å.dat");
  // A directory under the file's name cannot be read as a file, whatever rights the test runs
  // with.
  testsupport::MakeDirs(unreadable);
  EXPECT_EQ(ReadScheduleFile(platform::FilePath(unreadable), list), 0);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("not a regular file: a directory"), std::string::npos) << ui.shown[0].text;
  EXPECT_FALSE(WriteScheduleFile(platform::FilePath(unreadable), {}));  // nothing changed: nothing asked
  EXPECT_EQ(ui.shown.size(), 1u);
  EXPECT_FALSE(WriteScheduleFile(platform::FilePath(unreadable), {e}));  // asked, answered no
  EXPECT_EQ(ui.shown.size(), 2u);
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(unreadable)));
  ForgetKeptFiles();
}

TEST_F(ScheduleTest, LongFieldsAreCutAndDelimitersNeverReachTheFile) {
  std::string longPhone(60, '5');
  WriteFile(path, "VERSION:B|\n1|\n1|10800|" + longPhone + "||Dag|" + std::string(40, 't') + "|" +
                      std::string(150, 'd') + "|\n");
  ScheduleList list;
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), list), 1);
  ASSERT_EQ(list.size(), 1u);
  // Of 60 phone characters 39 are kept, of 40 in the time text 24 and of 150 in the description
  // 99; an overlong field does not cost the entry its place.
  EXPECT_EQ(list[0].phone, longPhone.substr(0, 39));
  EXPECT_EQ(list[0].timeText.size(), 24u);
  EXPECT_EQ(list[0].description.size(), 99u);

  // A bar ends a field and a newline ends a line, so either one would break the entry apart; each
  // is written as a space.
  list[0].description = "a|b\nc";
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), list));
  ScheduleList back;
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), back), 1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].description, "a b c");
}

TEST_F(ScheduleTest, FailedWriteLeavesTheOldFile) {
  WriteFile(path, "VERSION:B|\n0|\n");
  EXPECT_FALSE(WriteScheduleFile(platform::FilePath(dirs.Path("missing/sched.dat")), {Entry(1, 1, 1, "1", "")}));
  // The message names the file and the system's reason.
  EXPECT_EQ(ui.shown.back().text, "Unable to open schedule file\n" +
                                      testsupport::Shown(dirs.Path("missing/sched.dat")) +
                                      "\nNo such file or directory");
  EXPECT_EQ(ReadFile(path), "VERSION:B|\n0|\n");
}

TEST_F(ScheduleTest, UnreadableKeyNeverEmptiesStoredPasswords) {
  ScheduleList list = {Entry(1, 14, 5, "555-1", "73516248"), Entry(2, 8, 0, "555-2", "11112222")};
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), list));
  const std::string stored = ReadFile(path);
  const std::string key = platform::SecretKeyPath().Utf8();
  // Both copies are taken before anything is spoiled: the key's bytes bring it back after each
  // case, and the schedule's text starts each case without the entry added in the last one.
  const std::string keyBytes = ReadFile(key);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* says;
  } cases[] = {
      {"missing", [&] { ::unlink(key.c_str()); }, "No such file"},
      {"loose mode", [&] { ::chmod(key.c_str(), 0644); }, "mode 0644"},
      {"damaged", [&] { WriteFile(key, keyBytes.substr(0, 7)); }, "damaged"},
  };
  for (const Case& c : cases) {
    WriteFile(path, stored);
    c.spoil();
    ui.shown.clear();
    ScheduleList back;
    ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), back), 1) << c.name;
    ASSERT_EQ(back.size(), 2u) << c.name;
    // The entry stays in the list with an empty password but keeps its sealed text, which tells a
    // password that cannot be opened from one that was never set.
    EXPECT_TRUE(back[0].PasswordUnreadable()) << c.name;
    EXPECT_EQ(back[0].password, "") << c.name;
    ASSERT_EQ(ui.shown.size(), 1u) << c.name;  // reported once for the whole file
    EXPECT_NE(ui.shown[0].text.find(c.says), std::string::npos) << ui.shown[0].text;
    // The key is named as messages show paths.
    EXPECT_NE(ui.shown[0].text.find(testsupport::Shown(key)), std::string::npos) << ui.shown[0].text;

    // A save (a new entry added) keeps the stored forms; the others are written anew.
    back.push_back(Entry(3, 9, 0, "555-3", ""));
    // The write succeeds without a usable key: two entries still carry their sealed form and the
    // new one has no password to seal.
    ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), back)) << c.name;
    const std::string after = ReadFile(path);
    for (const ScheduleEntry& e : back) {
      if (e.PasswordUnreadable()) {
        EXPECT_NE(after.find("|" + e.sealedPassword + "|"), std::string::npos) << c.name;
      }
    }

    // With the key back the passwords read as they were.
    ::unlink(key.c_str());
    // The right bytes alone are not enough: the mode must go back to 0600 as well, since a key
    // with mode 0644 is refused.
    WriteFile(key, keyBytes);
    ::chmod(key.c_str(), 0600);
    ScheduleList restored;
    ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), restored), 1);
    ASSERT_GE(restored.size(), 2u);
    EXPECT_EQ(restored[0].password, "73516248") << c.name;
    EXPECT_EQ(restored[1].password, "11112222") << c.name;
  }
}

TEST_F(ScheduleTest, NewPasswordReplacesAnUnreadableOne) {
  ScheduleEntry e = Entry(1, 1, 1, "1", "");
  // Sealed text beside an empty password is how an entry looks after its password could not be
  // opened. SetPassword must drop that text, or the next write would store it in place of the new
  // password.
  e.sealedPassword = "S1:AAAA";
  e.SetPassword("12345678");
  EXPECT_FALSE(e.PasswordUnreadable());
  ASSERT_TRUE(WriteScheduleFile(platform::FilePath(path), {e}));
  EXPECT_EQ(ReadFile(path).find("S1:AAAA"), std::string::npos);
  ScheduleList back;
  ASSERT_EQ(ReadScheduleFile(platform::FilePath(path), back), 1);
  EXPECT_EQ(back[0].password, "12345678");
}
