/*
 * Covers the small helpers: centring text, checking phone numbers, file time arithmetic, probing
 * serial ports and finding the program directory. The first three are tested as plain functions of
 * their arguments. The port and directory tests set up a temporary home first, and the port test
 * maps port names to devices through the "Ports" settings.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "fluvian/shell/Support.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

// The indent is half the free width but at least one space: (40 - 10) / 2 = 15, while (40 - 39) /
// 2 = 0 becomes 1. The text itself is cut to 199 characters, not to the width.
TEST(Support, CenterText) {
  EXPECT_EQ(CenterText(std::string(10, 'a'), 40), std::string(15, ' ') + std::string(10, 'a'));
  EXPECT_EQ(CenterText(std::string(39, 'a'), 40), " " + std::string(39, 'a'));
  EXPECT_EQ(CenterText("abc", 0), " abc");
  EXPECT_EQ(CenterText(std::string(300, 'z'), 10).size(), 1u + 199u);
}

// Digits, commas, hyphens, parentheses and asterisks pass; an empty text, a space, a letter or a
// plus sign is refused.
TEST(Support, PhoneNumbers) {
  for (const char* ok : {"9,555-1234", "(08)123*45", "0"}) EXPECT_TRUE(IsValidPhoneNumber(ok)) << ok;
  for (const char* bad : {"", "555 1234", "555-12a4", "+46"}) EXPECT_FALSE(IsValidPhoneNumber(bad)) << bad;
}

TEST(Support, FileTimes) {
  FileTime epoch = FileTimeFromParts(1601, 1, 1, 0, 0, 0);
  EXPECT_EQ(FileTimeToInt64(epoch), 0u);
  FileTime a = FileTimeFromParts(2026, 12, 17, 19, 30, 5, 900);
  // 2026-12-17 19:30:05.900 as 100-ns units since 1601.
  EXPECT_EQ(FileTimeToInt64(a), 134420094059000000ull);
  // The 900 ms are dropped, not rounded up to second 6.
  EXPECT_EQ(FormatFileTime(a), "12/17/2026 19:30:05");
  EXPECT_EQ(FormatFileTimeParts(a.low, a.high), "12/17/2026 19:30:05");
  FileTime b = FileTimeFromParts(2026, 12, 17, 19, 30, 7, 800);
  // The result is the second argument minus the first.
  EXPECT_EQ(FileTimeDiffSeconds(a, b), 1);   // 1.9 s truncated
  EXPECT_EQ(FileTimeDiffSeconds(b, a), -1);  // toward zero
  // Halves compare high first, then low as unsigned.
  FileTime lowBig = MakeFileTime(0xFFFFFFFFu, 1), highBig = MakeFileTime(0, 2);
  EXPECT_TRUE(FileTimeLess(lowBig, highBig));
  EXPECT_TRUE(FileTimeGreater(highBig, lowBig));
  EXPECT_TRUE(FileTimeLessEqual(lowBig, lowBig));
  EXPECT_FALSE(FileTimeLess(lowBig, lowBig));
}

TEST(Support, ComPortProbesTheMappedDevice) {
  testsupport::TestDirs dirs;
  int master = -1, slave = -1;
  // The slave end of a pseudo-terminal is a real tty, so it can stand in for a serial port without
  // hardware.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char name[256];
  ASSERT_EQ(::ttyname_r(slave, name, sizeof name), 0);
  platform::SettingsStore::WriteString("Ports", "COM1", name);
  platform::SettingsStore::WriteString("Ports", "COM2", dirs.Path("no-such-device"));
  testsupport::WriteFile(dirs.Path("plain"), "not a tty");
  platform::SettingsStore::WriteString("Ports", "COM3", dirs.Path("plain"));
  // The argument counts from 0, so 0 looks up "COM1". A missing device and a plain file both count
  // as no port.
  EXPECT_TRUE(ComPortExists(0));
  EXPECT_FALSE(ComPortExists(1));
  EXPECT_FALSE(ComPortExists(2));
  ::close(slave);
  ::close(master);
}

TEST(Support, ExeDirectoryFollowsTheProgramDirectory) {
  testsupport::TestDirs dirs;
  // The result ends in a slash, so a file name can be appended directly.
  EXPECT_EQ(GetExeDirectory().Utf8(), dirs.Home() + "/");
}
