/*
 * Checks how a modem table is filled and how it grows. FillModemTable takes the modems found in
 * the settings first and then those of a comma-separated file, and the faults it meets in the file
 * reach the user as messages. The tests that fill a table therefore set up a RecordingMessageUi
 * beforehand and look at both the entries and the messages shown.
 */
#include <gtest/gtest.h>

#include "fluvian/link/ModemList.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

TEST(ModemList, SystemModemsThenTheFile) {
  testsupport::TestDirs dirs;
  RecordingMessageUi ui;
  using platform::SettingsStore;
  std::string key = std::string(kModemClassKey) + "\\0000";
  SettingsStore::WriteString(key, "FriendlyName", "Standard 56000 bps Modem");
  SettingsStore::WriteString(key + "\\Init", "2", "AT&F E0 V1<cr>");
  SettingsStore::WriteString(std::string(kModemClassKey) + "\\0001", "FriendlyName", "No init");  // skipped
  std::string path = dirs.Path("modems.dat");
  // The second line says 10 but twelve modems follow and all are taken, so that number does not
  // limit the list.
  std::string file = "VERSION 1\n10\n";
  for (int i = 0; i < 12; ++i) file += "x,Modem " + std::to_string(i) + ",ATZ" + std::to_string(i) + "\r\n";
  file += "x,Caf\xE9 modem,ATQ0\n";  // a byte above 127 ends the name
  file += "a,b\n";                   // too few fields
  file += "abc\n";                   // too short
  testsupport::WriteFile(path, file);
  ModemTable t;
  FillModemTable(t, platform::FilePath(path));
  // One modem from the settings, "Modem 0" to "Modem 11", and "Caf" make 14; the settings entry
  // comes first, so index 12 is "Modem 11".
  ASSERT_EQ(t.Count(), 14);
  EXPECT_EQ(t.Entries()[0].name, "Standard 56000 bps Modem");
  EXPECT_EQ(t.Entries()[0].init, "AT&F E0 V1");
  EXPECT_EQ(t.Entries()[12].init, "ATZ11");
  EXPECT_EQ(t.Entries()[13].name, "Caf");
  EXPECT_TRUE(ui.shown.empty());
}

// A missing list is an empty one; one that cannot be read or is damaged is told.
TEST(ModemList, FileErrorsAreReported) {
  testsupport::TestDirs dirs;
  RecordingMessageUi ui;
  ModemTable t;
  FillModemTable(t, platform::FilePath(dirs.Path("none.dat")));
  EXPECT_TRUE(ui.shown.empty());
  testsupport::MakeDirs(dirs.Path("dir.dat"));
  FillModemTable(t, platform::FilePath(dirs.Path("dir.dat")));
  // Fails on its first line, which is not the "VERSION" line of a good file.
  testsupport::WriteFile(dirs.Path("bad.dat"), "MODEMS\n1\nx,A,ATZ\n");
  FillModemTable(t, platform::FilePath(dirs.Path("bad.dat")));
  EXPECT_EQ(t.Count(), 0);
  // Two messages for three files: the absent one adds none.
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, "Unable to open modem file\n" + testsupport::Shown(dirs.Path("dir.dat")) +
                                  "\nnot a regular file: a directory");
  EXPECT_EQ(ui.shown[0].title, "Error Modem File");
  EXPECT_EQ(ui.shown[1].text, "Invalid modem file format");
}

// The list that ships beside the program: generic modems, each with an AT command.
TEST(ModemList, TheShippedListHoldsGenericModems) {
  testsupport::TestDirs dirs;
  RecordingMessageUi ui;
  ModemTable t;
  FillModemTable(t, platform::FilePath(testsupport::SourcePath("fluvian/link/modems.dat")));
  EXPECT_TRUE(ui.shown.empty());
  ASSERT_GE(t.Count(), 1);
  for (const ModemEntry& m : t.Entries()) EXPECT_EQ(m.init.rfind("AT", 0), 0u) << m.name;
}

TEST(ModemList, GrowsInStepsAfterTheFirstBlock) {
  ModemTable t;
  // The first block holds 3500 entries; one more adds room for 100.
  for (int i = 0; i < 3500; ++i) t.AddModemEntry("m", "AT");
  EXPECT_EQ(t.Capacity(), 3500);
  t.AddModemEntry("m", "AT");
  EXPECT_EQ(t.Capacity(), 3600);
  // A name that is empty, or has nothing before its first control character, adds no entry.
  t.AddModemEntry("", "AT");
  t.AddModemEntry("\x01", "AT");
  EXPECT_EQ(t.Count(), 3501);
}
