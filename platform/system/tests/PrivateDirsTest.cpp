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
  const char* given = std::getenv("FLUVIAN_TEST_TMP");
  const std::string savedTmp = given ? given : "";
  // The test directory as given (short: the root is padded), and one so long that the
  // root needs no padding.
  for (const std::string& tmp : {given && *given ? savedTmp : std::string("/tmp/fluvian-tests"),
                                 testsupport::LongDirectory(outer.Path("tmp-b"), 400)}) {
    SCOPED_TRACE(tmp);
    ::setenv("FLUVIAN_TEST_TMP", tmp.c_str(), 1);
    std::string fresh;
    {
      platform::PrivateDirs dirs;
      const std::string& root = dirs.Root();
      ASSERT_EQ(root.rfind(tmp + "/t.", 0), 0u) << root;
      fresh = root.substr(0, root.find('/', tmp.size() + 1));
      size_t characters = 0;
      for (unsigned char c : root) characters += (c & 0xC0) != 0x80;
      EXPECT_GE(characters, platform::PrivateDirs::kRootCharacters) << root;
      EXPECT_EQ(root.substr(fresh.size(), 14), "/M\xC3\xA4t data \xC3\xA5/") << root;  // "Mät data å"
      EXPECT_NE(root.back(), ' ') << root;  // a trailing blank is trimmed off by some readers
      EXPECT_EQ(Env("HOME"), root);
      EXPECT_EQ(Env("FLUVIAN_HOME"), dirs.Home());
      EXPECT_EQ(Env("XDG_CONFIG_HOME"), dirs.Config());
      EXPECT_EQ(Env("TMPDIR"), root + "/tmp");
      for (const std::string& d : {dirs.Home(), dirs.Config(), root + "/tmp"})
        EXPECT_TRUE(std::filesystem::is_directory(d)) << d;
    }
    EXPECT_FALSE(std::filesystem::exists(fresh)) << fresh;
    EXPECT_EQ(Env("HOME"), outer.Root());
    EXPECT_EQ(Env("TMPDIR"), outer.Root() + "/tmp");
  }
  if (given)
    ::setenv("FLUVIAN_TEST_TMP", savedTmp.c_str(), 1);
  else
    ::unsetenv("FLUVIAN_TEST_TMP");
}

}  // namespace
