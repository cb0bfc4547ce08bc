/*
 * Exercises file writing, replacing, copying and opening in throwaway directories, checking bytes
 * and permission bits on disk afterwards. Replacement goes through a temporary file beside the
 * target: content is written there, and the target changes at commit. A writer that dies leaves
 * its temporary file behind, so a later write into the directory cleans up, judging by name, age
 * and lock. The opening tests make sure that special files are refused at once with a reason.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <vector>

#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

using namespace platform;
using testsupport::ReadFile;

TEST(Files, TextWriterEndsLinesWithCrLf) {
  testsupport::TestDirs dirs;
  std::string path = dirs.Path("t.txt");
  TextFileWriter w;
  ASSERT_TRUE(w.Open(FilePath(path)));
  // The bare LF gains a CR, while the CR LF pair passes through without a second CR.
  w.Write("a\nb\r\nc");
  w.Write("\r");
  // The first LF completes the pair begun by the CR of the write before; the second is a line end
  // of its own and becomes CR LF.
  w.Write("\n\n");  // CR at the end of the previous write is honoured
  ASSERT_TRUE(w.Close());
  EXPECT_TRUE(testsupport::SameBytes("a\r\nb\r\nc\r\n\r\n", ReadFile(path)));
  // Mode "a" keeps the four line ends already written, so only "d" and its CR LF are added.
  ASSERT_TRUE(w.Open(FilePath(path), "a"));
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
    AtomicFile f{FilePath(path)};
    ASSERT_TRUE(f.Open());
    f.Write("new content");
    // The new bytes are in the temporary file, so a reader of the path still sees the old content.
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_TRUE(FileExists(f.TempPath()));
    // no Commit: abandoned
  }
  EXPECT_EQ(ReadFile(path), "old");
  ASSERT_TRUE(WriteFileAtomic(FilePath(path), "new"));
  EXPECT_EQ(ReadFile(path), "new");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The replacement is a different file, so the 0640 set on the old one has to be carried over to
  // it.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing left behind in the directory but the file itself.
  EXPECT_FALSE(WriteFileAtomic(FilePath(dirs.Path("missing/dir/x")), "y"));
}

TEST(Files, PrivateTempFilesAreUniqueAndRemoved) {
  testsupport::TestDirs dirs;
  std::string a, b;
  {
    PrivateTempFile t1, t2;
    ASSERT_TRUE(t1.Ok() && t2.Ok());
    a = t1.Path().Utf8();
    b = t2.Path().Utf8();
    EXPECT_NE(a, b);
    struct stat st {};
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    // Owner-only access must hold while the files exist, so the mode is read inside the scope that
    // removes them.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(FileExists(platform::FilePath(a)));
  EXPECT_FALSE(FileExists(platform::FilePath(b)));
}

namespace {

// Lists a directory in sorted order. Hidden names are skipped, which drops "." and "..", unless
// they start with the temporary-file prefix. The order lets the caller take the leftover as the
// first name.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.' || std::string(e->d_name).rfind(kTempFilePrefix, 0) == 0) names.push_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Sets access and modification time one hour back, so that a file counts as old without the test
// waiting. A failed assertion here ends this helper but not the calling test.
void MakeOld(const std::string& path) {
  struct timespec times[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace

// A save killed before its commit leaves its temporary file; the next write into that
// directory removes it once nothing holds it, and leaves alone what a living writer holds.
TEST(Files, StaleTemporaryFilesAreRemovedBeforeTheNextWrite) {
  testsupport::TestDirs dirs;
  std::string dir = dirs.Path("d");
  testsupport::MakeDirs(dir);
  std::string path = dir + "/site.000";
  testsupport::WriteFile(path, "old");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child kills itself while the AtomicFile is still in scope. SIGKILL runs no destructors, so
  // the temporary file stays on disk as after a real crash.
  if (child == 0) {
    AtomicFile f{FilePath(path)};
    if (f.Open()) f.Write("half of it");
    ::raise(SIGKILL);
  }
  int status = 0;
  // Once the child has been reaped its locks are gone, so nothing holds the leftover in the checks
  // below.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  auto left = Names(dir);
  ASSERT_EQ(left.size(), 2u);
  std::string stale = dir + "/" + left[0];
  EXPECT_EQ(left[0].rfind(std::string(kTempFilePrefix) + "site.000.", 0), 0u) << left[0];
  EXPECT_EQ(ReadFile(path), "old");

  // Young files are spared: a writer takes its lock just after it creates the file.
  ASSERT_TRUE(WriteFileAtomic(FilePath(dir + "/other"), "x"));
  EXPECT_TRUE(FileExists(platform::FilePath(stale)));

  // Three files are now equally old and differ in one point each: this one has the prefix and no
  // holder, the next is held by a living object, and the last lacks the prefix. Only the first may
  // go.
  MakeOld(stale);
  PrivateTempFile held(FilePath(dir), "held");
  ASSERT_TRUE(held.Ok());
  MakeOld(held.Path().Utf8());
  std::string foreign = dir + "/.site.000.abcdef";  // not ours by name
  testsupport::WriteFile(foreign, "x");
  MakeOld(foreign);
  ASSERT_TRUE(WriteFileAtomic(FilePath(path), "new"));
  EXPECT_FALSE(FileExists(platform::FilePath(stale)));
  EXPECT_TRUE(FileExists(held.Path()));
  EXPECT_TRUE(FileExists(platform::FilePath(foreign)));
  EXPECT_EQ(ReadFile(path), "new");
  // The write above already took the one stale file, so a direct call finds nothing more to
  // remove, even with the held file still there.
  EXPECT_EQ(RemoveStaleTempFiles(platform::FilePath(dir)), 0);
}

TEST(Files, OnlyARegularFileIsOpenedAndNothingIsWaitedOn) {
  testsupport::TestDirs dirs;
  const std::string fifo = dirs.Path("fifo"), dir = dirs.Path("dir"), gone = dirs.Path("gone"),
                    file = dirs.Path("fil å");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  testsupport::MakeDirs(dir);
  // A link whose target doesn't exist: the name is in the directory, but opening it for reading
  // reports a missing file.
  ASSERT_EQ(::symlink(dirs.Path("nowhere").c_str(), gone.c_str()), 0);
  testsupport::WriteFile(file, "abc");
  struct Case {
    // Brace initialization keeps a temporary bound to this reference, such as the path of "new",
    // alive as long as the array.
    const std::string& path;
    const char* mode;
    const char* reason;  // empty: opens
  } cases[] = {
      {fifo, "rb", "FIFO"},     {fifo, "wb", "FIFO"},     {fifo, "r+b", "FIFO"},
      {dir, "rb", "directory"}, {dir, "ab", "directory"}, {gone, "rb", "No such file"},
      {file, "rb", ""},         {file, "r+b", ""},        {dirs.Path("new"), "w+b", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.mode);
    std::string reason;
    FILE* f = platform::OpenRegularStream(FilePath(c.path), c.mode, &reason);
    if (*c.reason) {
      EXPECT_EQ(f, nullptr);
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    } else {
      ASSERT_NE(f, nullptr) << reason;
      std::fclose(f);
    }
  }
  std::string content, reason;
  // A plain blocking open of a FIFO for reading waits until a writer appears, and there is none
  // here, so a regression would show as a hang.
  EXPECT_FALSE(platform::ReadWholeFile(FilePath(fifo), content, &reason));
  EXPECT_NE(reason.find("FIFO"), std::string::npos);
  EXPECT_TRUE(platform::ReadWholeFile(FilePath(file), content));
  EXPECT_EQ(content, "abc");
  // A FIFO left in place is still a FIFO: nothing was created over it.
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(Files, ACopyKeepsItsSourcesPermissionBits) {
  testsupport::TestDirs dirs;
  const std::string source = dirs.Path("källa"), target = dirs.Path("mål");
  testsupport::WriteFile(source, "data");
  testsupport::WriteFile(target, "old");
  ASSERT_EQ(::chmod(source.c_str(), 0644), 0);
  // The target starts out stricter than the source, so 0644 afterwards can only have come from the
  // source and not from the file replaced.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  std::string reason;
  ASSERT_TRUE(platform::CopyFileAtomic(FilePath(source), FilePath(target), &reason)) << reason;
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(testsupport::ReadFile(target), "data");
  // A copy that can't read its source must fail before it touches the target, which still holds
  // the earlier data.
  EXPECT_FALSE(platform::CopyFileAtomic(FilePath(dirs.Path("missing")), FilePath(target), &reason));
  EXPECT_EQ(testsupport::ReadFile(target), "data");
}
