/*
 * Keeps registry-style keys and typed values in one text file and reads them back. Callers name a
 * key and a value; the store maps the key's first part to a section of the file and the rest to an
 * entry in it. Reads give an empty result for a missing value or one of another type, and writes
 * report success. Each test works in fresh directories, so no values carry over from one to the
 * next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

using namespace platform;

TEST(SettingsStore, TypedValuesAndMissingKeys) {
  testsupport::TestDirs dirs;
  const std::string key = kFluvianKey;
  EXPECT_FALSE(SettingsStore::KeyExists(key));
  EXPECT_FALSE(SettingsStore::ReadDword(key, "Num Msg Retry"));

  ASSERT_TRUE(SettingsStore::WriteDword(key, "Num Msg Retry", 7));
  ASSERT_TRUE(SettingsStore::WriteString(key, "Path", "/opt/fluvian"));
  EXPECT_TRUE(SettingsStore::KeyExists(key));
  EXPECT_EQ(SettingsStore::ReadDword(key, "Num Msg Retry"), 7u);
  EXPECT_EQ(SettingsStore::ReadString(key, "Path"), "/opt/fluvian");
  // A value of the other type reads as missing.
  EXPECT_FALSE(SettingsStore::ReadDword(key, "Path"));
  EXPECT_FALSE(SettingsStore::ReadString(key, "Num Msg Retry"));
  // The largest 32-bit value must come back unchanged, with no sign lost on the way through the
  // text.
  ASSERT_TRUE(SettingsStore::WriteDword(key, "Big", 0xFFFFFFFFu));
  EXPECT_EQ(SettingsStore::ReadDword(key, "Big"), 0xFFFFFFFFu);

  // The file keeps the registry's paths under the top section.
  std::string ini = testsupport::ReadFile(SettingsStore::FilePath().Utf8());
  EXPECT_NE(ini.find("[HKEY_LOCAL_MACHINE]"), std::string::npos) << ini;
  // A DWORD is written as eight hexadecimal digits after its tag, so 7 becomes 00000007; the tag
  // is what tells it from a string.
  EXPECT_NE(ini.find("dword:00000007"), std::string::npos) << ini;

  EXPECT_TRUE(SettingsStore::DeleteKey(key));
  EXPECT_FALSE(SettingsStore::KeyExists(key));
}

TEST(SettingsStore, HandWrittenValues) {
  testsupport::TestDirs dirs;
  testsupport::MakeDirs(dirs.Config() + "/Zelk");
  // In an entry's name, backslashes part the keys, the last piece is the value's name and %20
  // stands for a blank. The text has to be in place before the first read of the store.
  testsupport::WriteFile(SettingsStore::FilePath().Utf8(),
                         "[HKEY_LOCAL_MACHINE]\nSoftware\\Zelk\\Fluvian\\Reorg%20Complete=dword:1\n"
                         "Software\\Zelk\\Fluvian\\Use%20Site%20Sub%20Dir=1\n"
                         "Software\\Zelk\\Fluvian\\Bad=dword:xyz\n[Ports]\nCOM1=/dev/ttyUSB0\n");
  EXPECT_EQ(SettingsStore::ReadDword(kFluvianKey, "Reorg Complete"), 1u);
  EXPECT_FALSE(SettingsStore::ReadDword(kFluvianKey, "Use Site Sub Dir"));  // a string, not a DWORD
  // The tag promises a DWORD, but "xyz" is not hexadecimal, so the value reads as missing and not
  // as 0.
  EXPECT_FALSE(SettingsStore::ReadDword(kFluvianKey, "Bad"));
  // A key without backslashes is a section by itself, and its entries are plain value names.
  EXPECT_EQ(SettingsStore::ReadString("Ports", "COM1"), "/dev/ttyUSB0");
}

TEST(SettingsStore, CreatedKeyExistsWithoutValues) {
  testsupport::TestDirs dirs;
  ASSERT_TRUE(SettingsStore::CreateKey(kFluvianKey));
  EXPECT_TRUE(SettingsStore::KeyExists(kFluvianKey));
  EXPECT_TRUE(SettingsStore::ValueNames(kFluvianKey).empty());
  // The higher key is written first and has a child of its own. SubKeys should still give sorted
  // names of the direct children only, without "Init".
  SettingsStore::WriteString("HKEY_LOCAL_MACHINE\\A\\0001\\Init", "2", "x");
  SettingsStore::WriteString("HKEY_LOCAL_MACHINE\\A\\0000", "FriendlyName", "y");
  EXPECT_EQ(SettingsStore::SubKeys("HKEY_LOCAL_MACHINE\\A"), (std::vector<std::string>{"0000", "0001"}));
}

// A store file that is not a regular file is never opened (a FIFO would hold the program
// before its first window): it reads as empty, refuses writes and says why.
TEST(SettingsStore, AStoreThatIsNotARegularFileIsLeftAlone) {
  const auto& kinds = testsupport::UnreadableKinds();
  // The loop runs by index because the kind to leave out is known by its position in the list.
  for (int k = 0; k < int(kinds.size()); ++k) {
    if (k == testsupport::kUnreadableDangling) continue;  // a link to nothing is no store yet
    const testsupport::UnreadableKind& c = kinds[size_t(k)];
    SCOPED_TRACE(c.name);
    testsupport::TestDirs dirs;
    testsupport::MakeDirs(dirs.Config() + "/Zelk");
    // Puts the odd file exactly where the store looks for its own, before any call that would read
    // it.
    c.make(SettingsStore::FilePath().Utf8());
    std::string reason;
    EXPECT_FALSE(SettingsStore::Usable(&reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_FALSE(SettingsStore::ReadDword(kFluvianKey, "Num Msg Retry"));
    EXPECT_FALSE(SettingsStore::KeyExists(kFluvianKey));
    EXPECT_FALSE(SettingsStore::WriteDword(kFluvianKey, "Num Msg Retry", 7));
    EXPECT_FALSE(SettingsStore::CreateKey(kFluvianKey));
    EXPECT_TRUE(SettingsStore::ValueNames(kFluvianKey).empty());
  }
}
