/*
 * Checks where the program keeps its data: the data directory and the list of known ones in
 * dirpref.dat, the site sub-directories, and the user's channel names in userch.dat. Both files
 * lie in the home directory, beside the program path, and are read by InitDataDirectories and
 * LoadUserChannelNames. Much of it concerns files that cannot be read: the user is told, defaults
 * apply, and the file is replaced only after a yes. What has been told is remembered across calls,
 * so tests call ForgetKeptFiles to start afresh.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/system/SiteDirName.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Each test gets an empty home and a recorder for messages, but the data directory is not set up:
// a test first writes the dirpref.dat it needs and then calls InitDataDirectories itself.
class Directories : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSettings.useSiteSubDir = 0;
    home_ = dirs_.Home();
    // The memory of unreadable files is global; without this a test could miss a message that an
    // earlier one had already caused.
    ForgetKeptFiles();
  }
  void TearDown() override { ProgramSettings.useSiteSubDir = 0; }
  std::string Pref() const { return home_ + "/dirpref.dat"; }
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
  std::string home_;
};

TEST_F(Directories, UnusablePrefsFallBackToTheDefaultAndAreKept) {
  // A readable file can still be damaged: the count must be a number from 1 to 100, and the file
  // must start with BADM. The kinds appended below are ones that cannot be read at all, each with
  // its own reason text.
  std::vector<testsupport::UnreadableKind> cases = {
      {"no count", [](const std::string& p) { WriteFile(p, "BADM,A,/x,0"); }, "damaged"},
      {"count too large", [](const std::string& p) { WriteFile(p, "BADM,A,/x,101,/x"); }, "damaged"},
      {"count not a number", [](const std::string& p) { WriteFile(p, "BADM,A,/x,abc,/x"); }, "damaged"},
      {"wrong signature", [](const std::string& p) { WriteFile(p, "XXXX,A,/x,1,/x"); }, "damaged"},
  };
  for (const auto& kind : testsupport::UnreadableKinds()) cases.push_back(kind);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home and recorder for every case, so that the counts of messages and questions start
    // at zero.
    testsupport::TestDirs dirs;
    RecordingUi ui;
    ForgetKeptFiles();
    const std::string home = dirs.Home(), pref = home + "/dirpref.dat";
    c.make(pref);
    struct stat st {};
    // lstat looks at the entry itself and does not follow a link. The content is read just for a
    // regular file, since reading something else, such as a pipe, could wait without end.
    const bool file = ::lstat(pref.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::string before = file ? ReadFile(pref) : std::string();
    // An unusable file does not fail the start: the result is 0 and the default directory is
    // created with its three folders.
    ASSERT_EQ(InitDataDirectories(platform::FilePath(home + "/fluvian")), 0);
    platform::FilePath dir;
    ASSERT_EQ(GetDataDir(dir), 0);
    EXPECT_EQ(dir.Utf8(), home + "/DATA");
    for (const char* sub : {"EDIT", "MERGE", "TEXT"})
      EXPECT_TRUE(platform::IsDirectory(platform::FilePath(dir.Utf8() + "/" + sub)));
    // Told, with the file and the reason; the file is left as it was.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(testsupport::Shown(pref)), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    if (file) {
      EXPECT_EQ(ReadFile(pref), before);
    }
    // The user's change asks before the file is replaced: no keeps it, yes replaces it.
    const std::string other = dirs.Path("Annan å");
    ui.answers = {ANSWER_NO};
    // The answer no concerns the file alone; the change itself still returns 0.
    EXPECT_EQ(SetDataDir(platform::FilePath(other)), 0);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].text.find(testsupport::Shown(pref)), std::string::npos);
    if (file) {
      EXPECT_EQ(ReadFile(pref), before);
    }
    if (!file) continue;  // what is not a file in its place is never replaced unasked either
    ui.answers = {ANSWER_YES};
    EXPECT_EQ(SetDataDir(platform::FilePath(home + "/DATA")), 0);
    // The current directory is the third field, so the file must begin with the signature, A and
    // the new directory.
    EXPECT_EQ(ReadFile(pref).rfind("BADM,A," + home + "/DATA,", 0), 0u) << ReadFile(pref);
  }
  // No dirpref.dat: the default is written without a word.
  testsupport::TestDirs dirs;
  RecordingUi ui;
  ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs.Home() + "/fluvian")), 0);
  // The layout in full: signature, A, current directory, number of known directories, then those
  // directories, separated by commas.
  EXPECT_EQ(ReadFile(dirs.Home() + "/dirpref.dat"), "BADM,A," + dirs.Home() + "/DATA,1," + dirs.Home() + "/DATA");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Directories, SavedDirectoryAndExamples) {
  std::string north = dirs_.Path("North"), gone = dirs_.Path("Gone");
  testsupport::MakeDirs(north);
  testsupport::MakeDirs(home_ + "/EXAMPLES");
  // Gone is never created. It stays in the list without a message, because a known directory need
  // not exist as long as it is not the current one.
  WriteFile(Pref(), "BADM,A," + north + ",2," + north + "," + gone);
  std::string shown;
  // The hook receives the directory in use when it is set at start. It refers to the local shown
  // and is therefore cleared at the end.
  SetDataDirDisplayHook([&](const platform::FilePath& d) { shown = d.Utf8(); });
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  platform::FilePath dir;
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), north);
  EXPECT_EQ(shown, north);
  // The saved order is kept, and an existing EXAMPLES folder in the home is added after the saved
  // entries.
  EXPECT_EQ(GetKnownDataDirs(), (std::vector<platform::FilePath>{platform::FilePath(north), platform::FilePath(gone),
                                                                 platform::FilePath(home_ + "/EXAMPLES")}));
  EXPECT_TRUE(ui_.messages.empty());
  SetDataDirDisplayHook(nullptr);
}

// A saved directory that cannot be used at start is named with its reason; the start is on
// the default and the list stays as the user left it.
TEST_F(Directories, ASavedDirectoryThatCannotBeUsedIsToldAndKept) {
  const std::string north = dirs_.Path("North"), plain = dirs_.Path("plain"), gone = dirs_.Path("share/Gone");
  testsupport::MakeDirs(north);
  WriteFile(plain, "x");
  testsupport::MakeDirs(dirs_.Path("share"));
  // The link points to a path that does not exist, as a share that is not mounted would look: the
  // name is there, its target is not.
  ASSERT_EQ(::symlink(dirs_.Path("unmounted/data").c_str(), gone.c_str()), 0);
  // The reasons are the system's own error texts, so the user can tell a missing target from a
  // file that stands in the directory's place.
  struct Case {
    std::string saved;
    const char* reason;
  } cases[] = {
      {gone, "No such file"},
      {plain, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    ui_.messages.clear();
    // The saved directory is both the current one and the second known one, so the test can see
    // that it stays in the list after the start fell back to the default.
    const std::string prefs = "BADM,A," + c.saved + ",2," + north + "," + c.saved;
    WriteFile(Pref(), prefs);
    ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
    platform::FilePath dir;
    GetDataDir(dir);
    EXPECT_EQ(dir.Utf8(), home_ + "/DATA");
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_NE(ui_.messages[0].text.find(testsupport::Shown(c.saved)), std::string::npos) << ui_.messages[0].text;
    EXPECT_NE(ui_.messages[0].text.find(c.reason), std::string::npos) << ui_.messages[0].text;
    EXPECT_EQ(IsKnownDataDir(platform::FilePath(c.saved)), 1);
    EXPECT_EQ(ReadFile(Pref()), prefs);
    EXPECT_FALSE(platform::FileExists(platform::FilePath(dirs_.Path("unmounted"))));  // a missing share is never made
  }
}

TEST_F(Directories, SetDataDirNormalizesAndRefuses) {
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  std::string d = dirs_.Path("A");
  // ".." and the trailing slash are resolved before the path is stored, so A/C/../ becomes A.
  EXPECT_EQ(SetDataDir(platform::FilePath(d + "/C/../")), 0);
  platform::FilePath dir;
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), d);
  EXPECT_EQ(SetDataDir(platform::FilePath("/")), 3);
  EXPECT_EQ(SetDataDir(platform::FilePath("")), 3);
  // Commas separate the fields of dirpref.dat, so a directory with one in its name could not be
  // read back. It is refused with 3, like the root and the empty path.
  EXPECT_EQ(SetDataDir(platform::FilePath(dirs_.Path("with,comma"))), 3);
  // A directory is held whole however long it is, in dirpref.dat too.
  const std::string deep = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t"), 600);
  EXPECT_EQ(SetDataDir(platform::FilePath(deep)), 0);
  const std::string deeper = testsupport::LongDirectory(deep, 900);
  EXPECT_EQ(AddKnownDataDir(platform::FilePath(deeper)), 0);
  // Initialising again reads the list from the file, so the checks below see what was written and
  // not what was still in memory.
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), deep);
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(deeper)), 1);
  EXPECT_TRUE(ui_.messages.empty());
  // A trailing dot belongs to the name.
  EXPECT_EQ(SetDataDir(platform::FilePath(d + ".")), 0);
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), d + ".");
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(d + "./MERGE")));
  // "A" and "A." are two directories and both are known, whereas "A/." below is just another way
  // to write "A".
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(d)), 1);
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(d + ".")), 1);
  EXPECT_EQ(SetDataDir(platform::FilePath(d + "/.")), 0);
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), d);
  testsupport::WriteFile(dirs_.Path("plainfile"), "x");
  // A file in the directory's place gives 5, and the current directory stays as it was.
  EXPECT_EQ(SetDataDir(platform::FilePath(dirs_.Path("plainfile"))), 5);
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), d);
}

TEST_F(Directories, KnownListIsLimitedTo100) {
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  // i serves to make new names; the loop ends by the size of the list, which already holds the
  // default directory.
  for (int i = 0; GetKnownDataDirs().size() < 100; ++i)
    ASSERT_EQ(AddKnownDataDir(platform::FilePath(dirs_.Path("k" + std::to_string(i)))), 0);
  // 2 says that the list is full. The directory becomes current all the same, and the list keeps
  // its 100 entries.
  EXPECT_EQ(SetDataDir(platform::FilePath(dirs_.Path("extra"))), 2);
  platform::FilePath dir;
  GetDataDir(dir);
  EXPECT_EQ(dir.Utf8(), dirs_.Path("extra"));
  EXPECT_EQ(GetKnownDataDirs().size(), 100u);
  // Removing moves the last entry into the gap.
  auto before = GetKnownDataDirs();
  EXPECT_EQ(RemoveKnownDataDir(before[1]), 0);
  // The order of the list changes on removal, so an index taken earlier may name another directory
  // afterwards.
  EXPECT_EQ(GetKnownDataDirs()[1], before.back());
  EXPECT_EQ(RemoveKnownDataDir(platform::FilePath("/not/there")), 1);
}

TEST_F(Directories, SiteSubDirectories) {
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  platform::FilePath basePath, dir;
  GetDataDir(basePath);
  const std::string base = basePath.Utf8();
  // With the option off the call succeeds but has no effect: the site's directory is the data
  // directory itself.
  EXPECT_EQ(SetSiteSubDir(platform::WinText("1234")), 0);
  GetSiteDataDir(dir);
  EXPECT_EQ(dir.Utf8(), base);

  ProgramSettings.useSiteSubDir = 1;
  EXPECT_EQ(SetSiteSubDir(platform::WinText("1234")), 0);
  GetSiteDataDir(dir);
  EXPECT_EQ(dir.Utf8(), base + "/Site-1234");
  EXPECT_TRUE(platform::IsDirectory(dir));
  // Refused with 3: no id, the parent directory, a path separator and a control character.
  for (const char* bad : {"", "..", "a/b", "x\n"}) EXPECT_EQ(SetSiteSubDir(platform::WinText(bad)), 3) << bad;
  // Site ids are Windows-1252; their directories are named in UTF-8.
  EXPECT_EQ(SetSiteSubDir(platform::WinText("\xC5"
                                            "by \xE9")),
            0);
  GetSiteDataDir(dir);
  EXPECT_EQ(dir.Utf8(), base +
                            "/Site-\xC3\x85"
                            "by \xC3\xA9");
  EXPECT_TRUE(platform::IsDirectory(dir));
  // Setting the data directory, even to the same one, drops the site chosen before.
  SetDataDir(platform::FilePath(base));
  GetSiteDataDir(dir);
  EXPECT_EQ(dir.Utf8(), base);

  platform::FilePath text;
  // The text file goes to TEXT under the data directory, not beside its source, and keeps the
  // source's extension before .txt.
  GetTextFileName(platform::FilePath("/a/b/0520.123"), text);
  EXPECT_EQ(text.Utf8(), base + "/TEXT/0520.123.txt");
}

TEST(SiteDirectoryNames, OneRuleForEveryProgram) {
  // The id with a zero byte is built with its length, as a plain literal would end at the zero and
  // become the valid id "a".
  struct Case {
    std::string id;    // Windows-1252
    const char* name;  // UTF-8, or null when refused
  } cases[] = {
      {"1234", "Site-1234"},
      {"V\xC4XJ\xD6 \xC5"
       "1",
       "Site-V\xC3\x84XJ\xC3\x96 \xC3\x85"
       "1"},  // VÄXJÖ Å1
      {"A&B,'@", "Site-A&B,'@"},
      {"x.", "Site-x."},
      {"", nullptr},
      {".", nullptr},
      {"..", nullptr},
      {"a/b", nullptr},
      {"x\ty", nullptr},
      {std::string("a\0b", 3), nullptr},
  };
  for (const Case& c : cases) {
    // The start value shows that a refused id leaves the output alone.
    platform::FilePath name("unchanged");
    EXPECT_EQ(SiteDirectoryName(platform::WinText(c.id), name), c.name != nullptr) << c.id;
    EXPECT_EQ(name.Utf8(), c.name ? c.name : "unchanged") << c.id;
  }
}

// Paths are not held to a length: a data directory as long as dirpref.dat takes still gets
// its site sub-directories.
TEST_F(Directories, SiteSubDirectoriesOfALongDataDirectory) {
  ASSERT_EQ(InitDataDirectories(platform::FilePath(home_ + "/fluvian")), 0);
  ProgramSettings.useSiteSubDir = 1;
  std::string base = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data \xC3\xA5"), 247);
  ASSERT_EQ(SetDataDir(platform::FilePath(base)), 0);
  EXPECT_EQ(SetSiteSubDir(platform::WinText("V\xC4XJ\xD6 \xC5"
                                            "1")),
            0);
  platform::FilePath dir;
  GetSiteDataDir(dir);
  // The sub-directory adds 17 bytes to the path: "/Site-" is 6 and the id 11, as its three Swedish
  // letters take two bytes each in UTF-8.
  EXPECT_EQ(dir.Utf8(), base +
                            "/Site-V\xC3\x84XJ\xC3\x96 \xC3\x85"
                            "1");
  EXPECT_TRUE(platform::IsDirectory(dir));
}

TEST_F(Directories, FileListsByPattern) {
  std::string d = dirs_.Path("files");
  // This directory and the empty 1234.003 both match the pattern but must not be listed. The other
  // two files are written in reverse, so the order expected below is by name.
  testsupport::MakeDirs(d + "/1234.old");
  WriteFile(d + "/1234.002", "b");
  WriteFile(d + "/1234.001", "a");
  WriteFile(d + "/1234.003", "");
  WriteFile(d + "/5678.001", "c");
  FileList list;
  ASSERT_TRUE(list.Fill(platform::FilePath(d), "1234.*"));
  std::vector<std::string> names;
  FileEntry e;
  while (list.Next(e)) names.push_back(e.name.Utf8());
  EXPECT_EQ(names, (std::vector<std::string>{"1234.001", "1234.002"}));
  EXPECT_FALSE(list.Fill(platform::FilePath(d), nullptr));
  EXPECT_FALSE(list.Fill(platform::FilePath(dirs_.Path("none")), "*"));
  EXPECT_TRUE(DirectoryExists(platform::FilePath(d)));
  EXPECT_EQ(CreateFileList(platform::FilePath(dirs_.Path("none"))), nullptr);
}

// The names are held globally, so they are freed after each test. userch.dat is looked for in the
// directory of the program path set here.
class ChannelNames : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDir(platform::FilePath(dirs_.Home() + "/fluvian")); }
  void TearDown() override { FreeUserChannelNames(); }
  // start is passed through, so a type whose name has no slot shows up as "unchanged", while an
  // empty name in a slot shows as "".
  std::string Name(int type, std::string start = "unchanged") {
    GetUserChannelName(type, start);
    return start;
  }
  testsupport::TestDirs dirs_;
};

TEST_F(ChannelNames, DefaultsWithoutAFile) {
  LoadUserChannelNames();
  EXPECT_EQ(Name(9), "Batteri");
  EXPECT_EQ(Name(20), "Niv\345 2");
  EXPECT_EQ(Name(50), "Fl\366de 2");
  EXPECT_EQ(Name(23), "Hastig. 3");
  EXPECT_EQ(Name(30), "unchanged");
  SetUserChannelName(3, "mine");
  EXPECT_EQ(Name(13), "pH/REDOX");
}

TEST_F(ChannelNames, WrittenAndReadBack) {
  LoadUserChannelNames();
  SetUserChannelName(4, "A very long name");
  // The file holds one name on a line, so a name with a line end would shift those after it. It is
  // not taken, and type 5 reads back as its default.
  SetUserChannelName(5, "bad\nname");
  ASSERT_TRUE(SaveUserChannelNames());
  std::string file = ReadFile(dirs_.Home() + "/userch.dat");
  EXPECT_EQ(file.substr(0, 5), "US,1\n");
  // One line for the signature and 25 for the names.
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 26);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  // Freed first, so that the names checked below can come from nowhere but the file. The long name
  // returns cut to ten characters.
  FreeUserChannelNames();
  LoadUserChannelNames();
  EXPECT_EQ(Name(4), "A very lon");
  EXPECT_EQ(Name(5), "KAN 1");
}

TEST_F(ChannelNames, ShortOrForeignFiles) {
  WriteFile(dirs_.Home() + "/userch.dat", "US,1\r\nOne\r\nTwo\r\nTh\rree\n");
  LoadUserChannelNames();
  EXPECT_EQ(Name(1), "One");
  EXPECT_EQ(Name(2), "Two");
  EXPECT_EQ(Name(3), "Th");  // a name ends at any line end, so it reads back as written
  // Where a valid file ends early, the remaining names are empty. A file with another signature,
  // below, is not used at all and gives the defaults.
  EXPECT_EQ(Name(13), "");
  WriteFile(dirs_.Home() + "/userch.dat", "XX,1\nOne\n");
  LoadUserChannelNames();
  EXPECT_EQ(Name(1), "Temp.");
}

// A userch.dat that cannot be read is told, never waited on, and kept: the report window's
// save of unchanged names leaves it, a change asks first.
TEST_F(ChannelNames, AnUnreadableFileIsToldAndKept) {
  const std::string path = dirs_.Home() + "/userch.dat";
  for (const testsupport::UnreadableKind& c : testsupport::UnreadableKinds()) {
    SCOPED_TRACE(c.name);
    ForgetKeptFiles();
    // The previous kind may have left something other than a plain file at this path, so it is
    // cleared before the next is made.
    std::filesystem::remove_all(path);
    c.make(path);
    RecordingUi ui;
    LoadUserChannelNames();
    EXPECT_EQ(Name(1), "Temp.");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("userch.dat cannot be read ("), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(c.reason), std::string::npos) << ui.messages[0].text;
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    EXPECT_TRUE(SaveUserChannelNames());
    EXPECT_TRUE(ui.questions.empty());
    SetUserChannelName(1, "Vatten");
    EXPECT_TRUE(SaveUserChannelNames());
    // No answer was prepared, which counts as no. The save still returns true, since the user
    // chose to keep the file.
    EXPECT_EQ(ui.questions.size(), 1u);  // answered no
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    // The same inode shows that no new file was put in its place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(platform::FileExists(platform::FilePath(path + "-gone")));
  }
  ForgetKeptFiles();
}

// A change the user agreed to save that cannot be written (a directory stands where the
// file goes) is told, once in the run, instead of being lost without a word.
TEST(UserFiles, AWriteThatFailsIsToldOnce) {
  // change is run twice, and the run with n at 0 also loads the file first. Its return type must
  // be void, because a failing ASSERT returns without a value.
  struct Case {
    const char* file;
    std::function<void(const std::string& home, int n)> change;
  };
  const Case cases[] = {
      {"dirpref.dat",
       [](const std::string& home, int n) {
         if (n == 0) {
           ASSERT_EQ(InitDataDirectories(platform::FilePath(home + "/fluvian")), 0);
         }
         // The directory is in use although it could not be saved, so this returns 0, whereas
         // SaveUserChannelNames below returns false.
         EXPECT_EQ(SetDataDir(platform::FilePath(home + "/Mätdata " + std::to_string(n))), 0);
       }},
      {"userch.dat",
       [](const std::string& home, int n) {
         if (n == 0) {
           SetProgramDir(platform::FilePath(home + "/fluvian"));
           LoadUserChannelNames();
         }
         SetUserChannelName(1, "Vatten å " + std::to_string(n));
         EXPECT_FALSE(SaveUserChannelNames());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testsupport::TestDirs dirs;
    RecordingUi ui;
    ForgetKeptFiles();
    const std::string home = dirs.Home(), path = home + "/" + c.file;
    testsupport::MakeDirs(path);
    // One yes is prepared for two changes; the question may be put just once in the run.
    ui.answers = {ANSWER_YES};
    for (int n = 0; n < 2; ++n) c.change(home, n);
    ASSERT_EQ(ui.questions.size(), 1u);
    ASSERT_EQ(ui.messages.size(), 2u);  // cannot be read; cannot be written
    EXPECT_EQ(ui.messages[1].text, "ERROR: Cannot create " + testsupport::Shown(path));
    EXPECT_TRUE(platform::IsDirectory(platform::FilePath(path)));
    FreeUserChannelNames();
  }
  ForgetKeptFiles();
}

}  // namespace
