/*
 * Seals short secrets into printable text with a key file in the user's private directories, and
 * opens them again. Each test sets up its own directories first, because they decide where the key
 * lies; the first ProtectSecret call there creates it. The later tests put damaged, exposed or
 * empty key files in place and check that only the empty one is replaced.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/system/Paths.h"
#include "platform/system/SecretStore.h"
#include "platform/testsupport/TestSupport.h"

using namespace platform;

TEST(SecretStore, ProtectsWithAPrivateKey) {
  testsupport::TestDirs dirs;
  auto sealed = ProtectSecret("73516248");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(IsProtectedSecret(*sealed));
  EXPECT_EQ(sealed->find("73516248"), std::string::npos);
  // None of these separators occur, so the sealed text fits in one field of a line that is split
  // at them.
  EXPECT_EQ(sealed->find_first_of("|,\r\n"), std::string::npos);
  EXPECT_EQ(UnprotectSecret(*sealed), "73516248");
  EXPECT_NE(*ProtectSecret("73516248"), *sealed);  // fresh nonce each time

  struct stat st {};
  ASSERT_EQ(::stat(SecretKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string tampered = *sealed;
  // Swaps in a letter that differs from the one there, whichever it was, so the text is altered in
  // every run.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(UnprotectSecret(tampered));
  EXPECT_FALSE(UnprotectSecret("12345678"));
  EXPECT_FALSE(UnprotectSecret("S1:!!"));
  EXPECT_FALSE(UnprotectSecret("S1:"));  // nothing to decode
}

TEST(SecretStore, AnotherUsersKeyCannotOpenIt) {
  std::string sealed;
  {
    // The key belongs to these directories and goes out of use with them, while the sealed text
    // outlives the scope.
    testsupport::TestDirs dirs;
    sealed = *ProtectSecret("secret");
  }
  testsupport::TestDirs other;
  EXPECT_FALSE(UnprotectSecret(sealed));
}

TEST(SecretStore, UnreadableKeyIsReportedAndNeverReplaced) {
  testsupport::TestDirs dirs;
  auto sealed = ProtectSecret("x");
  ASSERT_TRUE(sealed);
  // The good key's bytes are the base for both cases: the first is intact but readable by others,
  // the second is cut to 20 bytes.
  const std::string key = testsupport::ReadFile(SecretKeyPath().Utf8());
  struct Case {
    const char* name;
    std::string bytes;
    unsigned mode;
    const char* says;
  } cases[] = {
      {"loose mode", key, 0644, "mode 0644"},
      {"damaged", key.substr(0, 20), 0600, "damaged (20 bytes, not 32)"},
  };
  for (const Case& c : cases) {
    testsupport::WriteFile(SecretKeyPath().Utf8(), c.bytes);
    ::chmod(SecretKeyPath().c_str(), c.mode);
    std::string reason;
    EXPECT_FALSE(UnprotectSecret(*sealed, &reason)) << c.name;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    EXPECT_NE(reason.find(ShownPath(SecretKeyPath()).Bytes()), std::string::npos) << reason;
    reason.clear();
    EXPECT_FALSE(ProtectSecret("y", &reason)) << c.name;
    EXPECT_NE(reason.find(c.says), std::string::npos) << reason;
    // Replacing the key would make everything sealed with it unreadable for good, so even a failed
    // ProtectSecret leaves the bytes as they were.
    EXPECT_EQ(testsupport::ReadFile(SecretKeyPath().Utf8()), c.bytes) << c.name;  // kept for the user to mend
  }
}

TEST(SecretStore, KeyAppearsWholeAndAnEmptyOneIsReplaced) {
  testsupport::TestDirs dirs;
  const std::string dir = DirectoryOfPath(SecretKeyPath()).Utf8();
  ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
  ::mkdir(dir.c_str(), 0700);
  // What an interrupted creation of an earlier version left: an empty key, which sealed
  // nothing.
  testsupport::WriteFile(SecretKeyPath().Utf8(), "");
  ::chmod(SecretKeyPath().c_str(), 0600);
  auto sealed = ProtectSecret("73516248");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(UnprotectSecret(*sealed), "73516248");
  EXPECT_EQ(testsupport::ReadFile(SecretKeyPath().Utf8()).size(), 32u);
  // Nothing but the key is left in its directory.
  std::vector<std::string> names;
  // The settings file may lie beside the key and is skipped; any other name, such as a leftover
  // temporary file, fails the comparison.
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != ".." && std::string(e->d_name) != "registry.ini")
        names.push_back(e->d_name);
    ::closedir(d);
  }
  EXPECT_EQ(names, std::vector<std::string>{"secret.key"});
}
