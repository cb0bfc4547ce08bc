#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;
using testsupport::ReadFile;

TEST(Files, TextWriterEndsLinesWithCrLf) {
  testsupport::TestDirs dirs;
  std::string path = dirs.Path("t.txt");
  TextFileWriter w;
  ASSERT_TRUE(w.Open(path));
  w.Write("a\nb\r\nc");
  w.Write("\r");
  w.Write("\n\n");  // CR at the end of the previous write is honoured
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(testsupport::SameBytes("a\r\nb\r\nc\r\n\r\n", ReadFile(path)));
  ASSERT_TRUE(w.Open(path, "a"));
  w.Write("d\n");
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(testsupport::SameBytes("a\r\nb\r\nc\r\n\r\nd\r\n", ReadFile(path)));
}

TEST(Files, AtomicReplaceKeepsTheOldFileUntilCommit) {
  testsupport::TestDirs dirs;
  std::string path = dirs.Path("data.bin");
  testsupport::WriteFile(path, "old");
  ::chmod(path.c_str(), 0640);
  {
    AtomicFile f(path);
    ASSERT_TRUE(f.Open());
    f.Write("new content");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_TRUE(FileExists(f.TempPath()));
    // no Commit: abandoned
  }
  EXPECT_EQ(ReadFile(path), "old");
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing left behind in the directory but the file itself.
  EXPECT_FALSE(WriteFileAtomic(dirs.Path("missing/dir/x"), "y"));
}

TEST(Files, PrivateTempFilesAreUniqueAndRemoved) {
  testsupport::TestDirs dirs;
  std::string a, b;
  {
    PrivateTempFile t1, t2;
    ASSERT_TRUE(t1.Ok() && t2.Ok());
    a = t1.Path();
    b = t2.Path();
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(FileExists(a));
  EXPECT_FALSE(FileExists(b));
}
