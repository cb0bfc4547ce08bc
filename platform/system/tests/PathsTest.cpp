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

TEST(Paths, SafeComponents) {
  for (const char* ok : {"1234", "Site-North 2", "0520.123", "A_b#(1)+"}) EXPECT_TRUE(IsSafePathComponent(ok)) << ok;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "x\ny", "a:b", "*"}) EXPECT_FALSE(IsSafePathComponent(bad)) << bad;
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
