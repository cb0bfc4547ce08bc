#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/PathText.h"
#include "platform/system/Paths.h"
#include "platform/system/PrivateDirs.h"
#include "platform/system/ProgramDirectory.h"

using namespace platform;

TEST(Paths, JoinSplitAndNormalize) {
  EXPECT_EQ(JoinPath(FilePath("/a/b"), "c").Utf8(), "/a/b/c");
  EXPECT_EQ(JoinPath(FilePath("/a/b/"), "c").Utf8(), "/a/b/c");
  EXPECT_EQ(FileNameOfPath(FilePath("/x/y/0520.123")).Utf8(), "0520.123");
  EXPECT_EQ(FileNameOfPath(FilePath("plain")).Utf8(), "plain");
  EXPECT_EQ(DirectoryOfPath(FilePath("/x/y/f")).Utf8(), "/x/y");
  EXPECT_EQ(DirectoryOfPath(FilePath("/f")).Utf8(), "/");
  EXPECT_EQ(DirectoryOfPath(FilePath("f")).Utf8(), "");
  EXPECT_EQ(AbsolutePath(FilePath("/a//b/./c/../d/")).Utf8(), "/a/b/d");
  EXPECT_EQ(AbsolutePath(FilePath("/..")).Utf8(), "/");
}

TEST(Paths, InsideChecksAreOnWholeComponents) {
  EXPECT_TRUE(IsPathInside(FilePath("/data"), FilePath("/data/MERGE/x.001")));
  EXPECT_TRUE(IsPathInside(FilePath("/data/"), FilePath("/data")));
  EXPECT_FALSE(IsPathInside(FilePath("/data"), FilePath("/data2/x")));
  EXPECT_FALSE(IsPathInside(FilePath("/data"), FilePath("/data/../etc/passwd")));
}

// A relative path is taken from the current directory however long that is.
TEST(Paths, RelativePathUnderADeepCurrentDirectory) {
  PrivateDirs dirs;
  const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(back, 0);
  ASSERT_EQ(::chdir(dirs.Root().c_str()), 0);
  const std::string name = "\xC3\xA5 " + std::string(180, 'x');  // "å xxx..."
  int depth = 0;
  while (depth < 30 && ::mkdir(name.c_str(), 0700) == 0 && ::chdir(name.c_str()) == 0) ++depth;
  char* cwd = ::getcwd(nullptr, 0);
  const std::string here = cwd ? cwd : "";
  std::free(cwd);
  const FilePath absolute = AbsolutePath(FilePath("f"));
  // Removed step by step: the whole path is too long for the system to take at once.
  for (int i = 0; i < depth; ++i) EXPECT_TRUE(::chdir("..") == 0 && ::rmdir(name.c_str()) == 0);
  EXPECT_EQ(::fchdir(back), 0);
  ::close(back);
  ASSERT_EQ(depth, 30);
  ASSERT_GT(here.size(), 4096u);
  EXPECT_TRUE(absolute.Utf8() == here + "/f") << absolute.Utf8().substr(0, 80);
}

TEST(PathText, TextsBecomeUtf8FileNamesAndBack) {
  struct Case {
    const char* text;  // Windows-1252
    const char* name;  // UTF-8, or null when refused
  } cases[] = {
      {"1234", "1234"},
      {"\xC5"
       "by \xF6st",
       "\xC3\x85"
       "by \xC3\xB6st"},  // Åby öst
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
    FilePath out("unchanged");
    EXPECT_EQ(FileNameOfText(WinText(c.text), out), c.name != nullptr) << c.text;
    EXPECT_EQ(out.Utf8(), c.name ? c.name : "unchanged") << c.text;
    // and back: the name stands for the same text
    WinText text;
    if (c.name) {
      EXPECT_TRUE(TextOfFileName(FilePath(c.name), text) && text.Bytes() == c.text) << c.name;
    }
  }
  // A name no text can stand for (a letter outside Windows-1252, bytes that are not UTF-8).
  for (const char* name : {"\xC5\x81\xC3\xB3"
                           "d\xC5\xBA",
                           "\xC5"
                           "by",
                           "\xC3"}) {
    WinText text("unchanged");
    EXPECT_FALSE(TextOfFileName(FilePath(name), text)) << name;
    EXPECT_EQ(text.Bytes(), "unchanged");
  }
  FilePath out;
  EXPECT_FALSE(FileNameOfText(WinText(std::string("a\0b", 3)), out));
  EXPECT_EQ(EscapeFilePattern(FilePath("a*[b]?\\c")), "a\\*\\[b]\\?\\\\c");
}

TEST(PathText, PathsShownAndTyped) {
  // "Mät data å/Łódź": shown in Windows-1252 with '?' for what it cannot hold; a typed text
  // names the path of its letters.
  FilePath path(
      "/d/M\xC3\xA4t data \xC3\xA5/\xC5\x81\xC3\xB3"
      "d\xC5\xBA");
  EXPECT_EQ(ShownPath(path).Bytes(),
            "/d/M\xE4t data \xE5/?\xF3"
            "d?");
  EXPECT_EQ(TypedPath(WinText("/d/M\xE4t data \xE5")).Utf8(), "/d/M\xC3\xA4t data \xC3\xA5");
  EXPECT_EQ(TypedPath(ShownPath(FilePath("/d/\xC3\xA5"))), FilePath("/d/\xC3\xA5"));
  // A field keeps the path it shows until its text changes.
  PathField field;
  WinText shown = field.Show(path);
  EXPECT_EQ(field.Read(shown), path);
  EXPECT_EQ(field.Read(WinText("/d/M\xE4t")), FilePath("/d/M\xC3\xA4t"));
  EXPECT_EQ((FilePath("/d") / FilePath("x")).Utf8(), "/d/x");
  EXPECT_EQ((FilePath("/d/") / FilePath("x")).Utf8(), "/d/x");
}

TEST(ProgramDirectory, HomeVariableOverridesExecutableDirectory) {
  ::unsetenv("FLUVIAN_HOME");
  EXPECT_EQ(ProgramDirectoryFor(FilePath("/opt/fluvian/bin/fluvian")).Utf8(), "/opt/fluvian/bin");
  EXPECT_EQ(ProgramDirectoryFor(FilePath("fluvian")).Utf8(), "");
  ::setenv("FLUVIAN_HOME", "/srv/fl/", 1);
  EXPECT_EQ(ProgramDirectoryFor(FilePath("/opt/fluvian/bin/fluvian")).Utf8(), "/srv/fl");
  ::unsetenv("FLUVIAN_HOME");
  EXPECT_FALSE(ExecutablePath().empty());
}
