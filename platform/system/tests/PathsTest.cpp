#include "platform/system/Paths.h"
#include "platform/system/ProgramDirectory.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

TEST(Paths, JoinSplitAndNormalize) {
  EXPECT_EQ(JoinPath("/a/b", "c"), "/a/b/c");
  EXPECT_EQ(JoinPath("/a/b/", "c"), "/a/b/c");
  EXPECT_EQ(FileNameOfPath("/x/y/0520.123"), "0520.123");
  EXPECT_EQ(FileNameOfPath("plain"), "plain");
  EXPECT_EQ(DirectoryOfPath("/x/y/f"), "/x/y");
  EXPECT_EQ(DirectoryOfPath("/f"), "/");
  EXPECT_EQ(DirectoryOfPath("f"), "");
  EXPECT_EQ(AbsolutePath("/a//b/./c/../d/"), "/a/b/d");
  EXPECT_EQ(AbsolutePath("/.."), "/");
}

TEST(Paths, InsideChecksAreOnWholeComponents) {
  EXPECT_TRUE(IsPathInside("/data", "/data/MERGE/x.001"));
  EXPECT_TRUE(IsPathInside("/data/", "/data"));
  EXPECT_FALSE(IsPathInside("/data", "/data2/x"));
  EXPECT_FALSE(IsPathInside("/data", "/data/../etc/passwd"));
}

TEST(Paths, TextsBecomeUtf8FileNames) {
  struct Case {
    const char* text;  // Windows-1252
    const char* name;  // UTF-8, or null when refused
  } cases[] = {
      {"1234", "1234"},
      {"\xC5" "by \xF6st", "\xC3\x85" "by \xC3\xB6st"},  // Åby öst
      {"Caf\xE9", "Caf\xC3\xA9"},
      {"x.", "x."},
      {"a*b?", "a*b?"},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"a/b", nullptr},
      {"x\ny", nullptr},
      {"x\x7F", nullptr},
      {"x\x81", nullptr},
  };
  for (const auto& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(TextToFileName(c.text, out), c.name != nullptr) << c.text;
    EXPECT_EQ(out, c.name ? c.name : "unchanged") << c.text;
    // and back: the name stands for the same text
    std::string text;
    if (c.name) EXPECT_TRUE(FileNameToText(c.name, text) && text == c.text) << c.name;
  }
  // A name no text can stand for (a letter outside Windows-1252, bytes that are not UTF-8).
  for (const char* name : {"\xC5\x81\xC3\xB3d\xC5\xBA", "\xC5" "by", "\xC3"}) {
    std::string text = "unchanged";
    EXPECT_FALSE(FileNameToText(name, text)) << name;
    EXPECT_EQ(text, "unchanged");
  }
  std::string withNul("a\0b", 3), out;
  EXPECT_FALSE(TextToFileName(withNul, out));
  EXPECT_EQ(EscapeFilePattern("a*[b]?\\c"), "a\\*\\[b]\\?\\\\c");
}

TEST(ProgramDirectory, HomeVariableOverridesExecutableDirectory) {
  ::unsetenv("FLUVIAN_HOME");
  EXPECT_EQ(ProgramDirectoryFor("/opt/fluvian/bin/fluvian"), "/opt/fluvian/bin");
  EXPECT_EQ(ProgramDirectoryFor("fluvian"), "");
  ::setenv("FLUVIAN_HOME", "/srv/fl/", 1);
  EXPECT_EQ(ProgramDirectoryFor("/opt/fluvian/bin/fluvian"), "/srv/fl");
  ::unsetenv("FLUVIAN_HOME");
  EXPECT_FALSE(ExecutablePath().empty());
}
