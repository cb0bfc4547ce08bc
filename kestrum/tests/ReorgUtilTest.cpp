/*
 * Checks the helpers that recognise data directories and site files, read the directory list,
 * split paths and find the program directory, mostly with tables of input and expected result.
 * Name, size and path cases work on plain strings, while the rest first build a small tree under
 * TestDirs. The program directory is remembered between calls, so the test that depends on it
 * forgets it before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "kestrum/ReorgEngine.h"
#include "kestrum/ReorgUtil.h"
#include "kestrum/tests/Fixtures.h"

namespace kestrum {
namespace {

using platform::FilePath;
using testsupport::TestDirs;
using namespace kestrum::test;

// Case is ignored, but the whole name must match: TEXTS is not TEXT, and Site without its hyphen
// is no site directory. A name containing a slash is invalid rather than merely other.
TEST(ReorgUtil, DirectoryTypesByName) {
  struct Case {
    const char* name;
    int type;
  } cases[] = {{"TEXT", kDirText},     {"text", kDirText},      {"Merge", kDirMerge},    {"EDIT", kDirEdit},
               {"Site-123", kDirSite}, {"SITE-abc", kDirSite},  {"Site", kDirOther},     {"TEXTS", kDirOther},
               {"Data", kDirOther},    {"a/TEXT", kDirInvalid}, {"/Site-1", kDirInvalid}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetDirType(FilePath(c.name)), c.type) << c.name;
    // The expected value comes from the order of the constants: a type numbered above kDirSite
    // counts as no data subdirectory. Renumbering them changes what is asserted here.
    EXPECT_EQ(IsDataSubDir(FilePath(c.name)), c.type <= kDirSite) << c.name;
  }
  EXPECT_EQ(GetDirTypeText(kDirOther), "not a Tavro directory");
}

TEST(ReorgUtil, SiteFileTypes) {
  TestDirs dirs;
  std::string d = dirs.Path("files");
  Put(d + "/SITE1.001", SiteFileBytes("SITE1"));
  Put(d + "/site1.001", SiteFileBytes("SITE1"));  // the name must match exactly
  Put(d + "/05201230.Q6A", SiteFileBytes("SITE1"));
  Put(d + "/SITE1", SiteFileBytes("SITE1"));  // no dot: empty base name
  // The main program names a database by its site id in UTF-8 ("Åsen Ö").
  Put(d + "/\xC3\x85sen \xC3\x96.000", SiteFileBytes("\xC5sen \xD6"));
  Put(d + "/St.1 \xC3\x85.000", SiteFileBytes("St.1 \xC5"));  // a dot in the id itself
  Put(d + "/St.1 \xC3\x85", SiteFileBytes("St.1 \xC5"));
  Put(d + "/noid.dat", SiteFileBytes(""));
  std::string pastEnd = SiteFileBytes("X");
  pastEnd[20] = char(0xf0);  // the Site block lies past the end
  Put(d + "/past.dat", pastEnd);
  Put(d + "/plain.txt", "*Tav");
  // A site file is a database file when its name without the extension equals the id stored inside
  // it, once that id is converted to UTF-8: byte C5 in the file is C3 85 in the name. "St.1 Å.000"
  // has to match too, so the name cannot be cut at its first dot as GetPathBaseName does, which
  // would leave "St".
  struct Case {
    std::string path;
    int type;
    std::string id;
  } cases[] = {{d + "/SITE1.001", kSiteDatabaseFile, "SITE1"},
               {d + "/site1.001", kSiteFile, "SITE1"},
               {d + "/05201230.Q6A", kSiteFile, "SITE1"},
               {d + "/SITE1", kSiteFile, "SITE1"},
               {d + "/\xC3\x85sen \xC3\x96.000", kSiteDatabaseFile, "\xC5sen \xD6"},
               {d + "/St.1 \xC3\x85.000", kSiteDatabaseFile, "St.1 \xC5"},
               {d + "/St.1 \xC3\x85", kSiteFile, "St.1 \xC5"},
               {d + "/noid.dat", kCorruptSiteFile, ""},
               {d + "/past.dat", kCorruptSiteFile, ""},
               {d + "/plain.txt", kNotSiteFile, ""},
               {d + "/missing", kNotSiteFile, ""},
               {"", kNotSiteFile, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifySiteFile(FilePath(c.path)), c.type) << c.path;
    // The id comes back in the file's own single-byte form, not as UTF-8. It is empty for a
    // corrupt, missing or foreign file and for an empty path.
    EXPECT_EQ(ReadSiteFileId(FilePath(c.path)).Bytes(), c.id) << c.path;
  }
  // A nine-character id fills its field without a terminating NUL.
  Put(d + "/long.dat", SiteFileBytes("ABCDEFGHI"));
  EXPECT_EQ(ReadSiteFileId(FilePath(d + "/long.dat")).Bytes(), "ABCDEFGHI");
}

TEST(ReorgUtil, ReadsDirPref) {
  TestDirs dirs;
  const FilePath path(dirs.Path("dirpref.dat"));
  struct Case {
    std::string content;
    int status;
    std::vector<std::string> dirs;
  };
  const std::string longDir = "/M\xC3\xA4t data \xC3\xA5/" + std::string(600, 'x');
  // The fields are a tag, a letter, the current directory, a count and then that many directories.
  // The tag need only begin with BADM. A wrong tag or a count of 0 or 101 still gives status 0, so
  // the empty list is the only sign that nothing was taken. Status 3 means the text ended before
  // the announced fields did.
  const Case cases[] = {
      {"BADM,A,/d1,2,/d1,/d2", 0, {"/d1", "/d2"}},
      {"BADMX,B,/cur,3,/a,,/c", 0, {"/a", "/c"}},  // an empty entry is counted, not listed
      {"XADM,A,/d1,1,/d1", 0, {}},
      {"BADM,A,/d1,0,/d1", 0, {}},
      {"BADM,A,/d1,101,/d1", 0, {}},
      {"BADM,A,/d1,3,/a,/b", 3, {"/a", "/b"}},  // ends early: what was read stays
      {"BADM,A,/d1", 3, {}},
      {"BADM", 3, {}},
      {"", 3, {}},
      // A directory is read whole, however long (Swedish letters are two bytes each).
      {"BADM,A,/d1,2," + longDir + ",/d2", 0, {longDir, "/d2"}},
  };
  for (const Case& c : cases) {
    testsupport::WriteFile(path.Utf8(), c.content);
    std::vector<FilePath> list;
    EXPECT_EQ(ReadDirPrefFile(path, list), c.status) << c.content.substr(0, 40);
    std::vector<std::string> read;
    for (const FilePath& dir : list) read.push_back(dir.Utf8());
    EXPECT_EQ(read, c.dirs) << c.content.substr(0, 40);
  }
  std::vector<FilePath> list;
  // The name check ignores case, so DIRPREF.DAT passes it and fails only on opening, as the file
  // on disk is in lower case. Another file name, or a list that already holds something, is turned
  // down as bad input.
  EXPECT_EQ(ReadDirPrefFile(FilePath(dirs.Path("DIRPREF.DAT")), list), kDirPrefOpenFailed);
  EXPECT_EQ(ReadDirPrefFile(FilePath(dirs.Path("other.dat")), list), kDirPrefBadInput);
  list.emplace_back("x");
  EXPECT_EQ(ReadDirPrefFile(path, list), kDirPrefBadInput);
}

// Sizes are cut down, not rounded: 1048575 KB is just short of 1024 MB and shows as 1023. GB is
// the largest unit, so 5 TB shows as 5120 GB.
TEST(ReorgUtil, SizeTexts) {
  struct Case {
    uint64_t kb;
    const char* text;
  } cases[] = {{0, "(0) KB"},          {1023, "(1023) KB"}, {1024, "(1) MB"},
               {1048575, "(1023) MB"}, {1048576, "(1) GB"}, {5ull * 1048576 * 1024, "(5120) GB"}};
  for (const Case& c : cases) EXPECT_EQ(FormatSizeText(c.kb), c.text) << c.kb;
}

TEST(ReorgUtil, PathPieces) {
  EXPECT_EQ(GetPathFileName(FilePath("/a/b/0520.123")).Utf8(), "0520.123");
  // Without a slash there is no file name, and without a dot no base name; both come back empty
  // rather than as the input. LastComponent instead returns the whole path when it ends in a
  // slash.
  EXPECT_EQ(GetPathFileName(FilePath("name")).Utf8(), "");
  EXPECT_EQ(GetPathBaseName(FilePath("/a/SITE1.001.bak")).Utf8(), "SITE1");
  EXPECT_EQ(GetPathBaseName(FilePath("/a/SITE1")).Utf8(), "");
  EXPECT_EQ(LastComponent(FilePath("/a/Site-1")).Utf8(), "Site-1");
  EXPECT_EQ(LastComponent(FilePath("/a/b/")).Utf8(), "/a/b/");
  EXPECT_EQ(PathPrefixes(FilePath("/a/b")), (std::vector<FilePath>{FilePath("/a/"), FilePath("/a/b")}));
  EXPECT_EQ(PathPrefixes(FilePath("/a/b/")), (std::vector<FilePath>{FilePath("/a/"), FilePath("/a/b/")}));
  for (const char* p : {"/", "/etc", "/usr/local/data", "/lib64/x", "/var/tmp/d", "/proc/1"})
    EXPECT_TRUE(IsSystemPath(FilePath(p))) << p;
  // Only /library is expected to count here, as /lib64/x does above. A system name further down,
  // as in /opt/etc, does not.
  for (const char* p : {"/home/u/data", "/srv/Data", "/opt/etc", "/library"})
    EXPECT_EQ(IsSystemPath(FilePath(p)), std::string(p) == "/library") << p;
}

TEST(ReorgUtil, ProtectedRoots) {
  TestDirs dirs;
  const std::string home = dirs.Path("users/alice");
  testsupport::MakeDirs(home + "/Data");
  testsupport::MakeDirs(dirs.Path("other"));
  // HOME points into the test tree, so that the home directory, with or without a final slash, and
  // its parent can be checked without touching the real one.
  ScopedEnv env("HOME", home);
  const struct {
    std::string path;
    bool refused;
  } cases[] = {
      {"/", true},
      {"/usr", true},
      {"/home", true},
      {"/root", true},
      {"/tmp", true},
      {"/mnt", true},
      {"/media", true},
      {"/opt", true},
      {"/srv", true},
      {"/proc", true},
      {home, true},
      {home + "/", true},
      {dirs.Path("users"), true},
      {dirs.Root(), true},
      {home + "/Data", false},
      {dirs.Path("other"), false},
      {"/tmp/not-there", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsProtectedRoot(FilePath(c.path)), c.refused) << c.path;
}

TEST(ReorgUtil, DataRootsOverTrees) {
  TestDirs dirs;
  std::string r = dirs.Path("t");
  MakeDataDir(r + "/Data");                     // a root
  testsupport::MakeDirs(r + "/Data/Site-123");  // a site directory inside it
  MakeDataDir(r + "/Plain/Site-9");             // only the site directory is a root
  testsupport::MakeDirs(r + "/Half/TEXT");      // TEXT alone is not enough
  testsupport::MakeDirs(r + "/Half/MERGE");
  MakeDataDir(r + "/Outer");
  MakeDataDir(r + "/Outer/Inner");  // nested roots: the outermost wins
  MakeDataDir(r + "/Linked");
  // This gives Half all three names, but EDIT only as a link to a directory. Half must still not
  // be a root.
  std::filesystem::create_directory_symlink(r + "/Data/TEXT", r + "/Half/EDIT");
  struct Case {
    std::string listed, root;
  } cases[] = {{r + "/Data", r + "/Data"},
               {r + "/Data/Site-123", r + "/Data"},
               {r + "/Plain/Site-9", r + "/Plain"},
               {r + "/Plain", ""},
               {r + "/Half", ""},
               {r + "/Outer/Inner", r + "/Outer"},
               {r + "/Data/TEXT", ""}};
  // A listed site directory answers with its parent, even when that parent is no root by itself:
  // Plain/Site-9 gives Plain, while Plain gives nothing. A listed TEXT is not traced up to Data.
  for (const Case& c : cases) EXPECT_EQ(FindDataRoot(FilePath(c.listed)).Utf8(), c.root) << c.listed;
  // No such directory is made here, so the name alone decides. Its case matters, unlike in
  // GetDirType.
  EXPECT_TRUE(IsDataRoot(FilePath("Site-7")));
  EXPECT_FALSE(IsDataRoot(FilePath("site-7")));
}

TEST(ReorgUtil, MainProgramDirFromInstallEntryOrCurrentDir) {
  TestDirs dirs;
  ForgetMainProgramDir();
  char cwd[4096];
  ASSERT_TRUE(::getcwd(cwd, sizeof cwd));
  // With no install entry the current directory is used.
  EXPECT_EQ(GetMainProgramDir().Utf8(), cwd);
  // A long install directory with Swedish letters is taken whole.
  const std::string deep = dirs.Path("Fluvi\xC3\xA5n/") + std::string(300, 'x');
  InstallAt(deep);
  EXPECT_EQ(MainProgramFile("dirpref.dat").Utf8(), deep + "/dirpref.dat");
  // A final slash in the entry must not be doubled in the joined path.
  InstallAt(dirs.Home() + "/");
  EXPECT_EQ(MainProgramFile("dirpref.dat").Utf8(), dirs.Home() + "/dirpref.dat");
  InstallAt(dirs.Home());
  EXPECT_EQ(MainProgramFile("dirpref.dat").Utf8(), dirs.Home() + "/dirpref.dat");
  // Kept for the run, even when the entry changes.
  platform::SettingsStore::WriteString(kAppPathsKey, "Path", "/elsewhere");
  EXPECT_EQ(GetMainProgramDir().Utf8(), dirs.Home());
  ForgetMainProgramDir();
}

}  // namespace
}  // namespace kestrum
