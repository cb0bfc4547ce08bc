// The private tree the tests and the bench run in: where it lies, a root as our users'
// directories may be, the variables that point into it, and nothing left behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/PrivateDirs.h"
#include "platform/testsupport/TestSupport.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

TEST(PrivateDirs, ALongSwedishRootUnderTheTestTmpThatGoesAwayWithItsVariables) {
  testsupport::TestDirs outer;
  const std::string tmp = outer.Path("tmp-a");
  const char* given = std::getenv("FLUVIAN_TEST_TMP");
  const std::string savedTmp = given ? given : "";
  ::setenv("FLUVIAN_TEST_TMP", tmp.c_str(), 1);
  {
    platform::PrivateDirs dirs;
    const std::string& root = dirs.Root();
    EXPECT_EQ(root.rfind(tmp + "/", 0), 0u) << root;
    size_t characters = 0;
    for (unsigned char c : root) characters += (c & 0xC0) != 0x80;
    EXPECT_GE(characters, platform::PrivateDirs::kRootCharacters) << root;
    EXPECT_NE(root.find("\xC3\xA5"), std::string::npos) << root;   // å
    EXPECT_NE(root.find("\xC3\xB6 "), std::string::npos) << root;  // ö and a blank
    EXPECT_EQ(Env("HOME"), root);
    EXPECT_EQ(Env("FLUVIAN_HOME"), dirs.Home());
    EXPECT_EQ(Env("XDG_CONFIG_HOME"), dirs.Config());
    EXPECT_EQ(Env("TMPDIR"), root + "/tmp");
    for (const std::string& d : {dirs.Home(), dirs.Config(), root + "/tmp"})
      EXPECT_TRUE(std::filesystem::is_directory(d)) << d;
  }
  if (given)
    ::setenv("FLUVIAN_TEST_TMP", savedTmp.c_str(), 1);
  else
    ::unsetenv("FLUVIAN_TEST_TMP");
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
  EXPECT_EQ(Env("HOME"), outer.Root());
  EXPECT_EQ(Env("TMPDIR"), outer.Root() + "/tmp");
}

}  // namespace
