#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kestrum/ReorgEngine.h"
#include "kestrum/tests/Fixtures.h"
#include "platform/system/Paths.h"

namespace kestrum {
namespace {

using platform::FilePath;
using ::testing::HasSubstr;
using testsupport::TestDirs;
using namespace kestrum::test;

// A program directory with its install entry, an open log, and the tree of the test:
//   Data/                  a data root, listed
//     0520.123             download of SITE1
//     SITE1.003            SITE1's database file, in the root
//     TEXT/0520.123.txt
//     MERGE/SITE1.001      database file
//     EDIT/
//     Site-SITE1/0520.123  an older copy with the same name: collides in Site-SITE1
//     notes/readme         not part of the layout
//     notes/Inner/         a nested data root, listed
//       0601.456           download of SITE2
//       TEXT/ MERGE/ EDIT/
class Reorg : public ::testing::Test {
 public:
  void SetUp() override {
    InstallAt(dirs.Home());
    ASSERT_EQ(log.Open(), CReorgLog::kNoError);
    data = dirs.Path("t/Data");
    inner = data + "/notes/Inner";
    MakeDataDir(data);
    MakeDataDir(inner);
    Put(data + "/0520.123", SiteFileBytes("SITE1", "new"));
    Put(data + "/SITE1.003", SiteFileBytes("SITE1", "db3"));
    Put(data + "/TEXT/0520.123.txt", "report\r\n");
    Put(data + "/MERGE/SITE1.001", SiteFileBytes("SITE1", "merged"));
    Put(data + "/Site-SITE1/0520.123", SiteFileBytes("SITE1", "old"));
    Put(data + "/notes/readme", "keep me");
    Put(inner + "/0601.456", SiteFileBytes("SITE2", "inner"));
    missing = dirs.Path("t/Missing");
    oldPref = "BADM,A," + data + ",3," + data + "," + inner + "," + missing;
    Put(dirs.Home() + "/dirpref.dat", oldPref);
    original = Tree(data);
  }
  void TearDown() override {
    log.Close();
    ForgetMainProgramDir();
  }

  // The analysis, with the user confirming every root that holds other things (the
  // fixture's "notes").
  void Analyze() {
    engine.LoadDataDirectories(FilePath(dirs.Home() + "/dirpref.dat"));
    engine.Analyze();
    engine.ScanSources();
    for (const MixedRoot& mixed : engine.GetMixedRoots()) engine.ConfirmMixedRoot(mixed.root, true);
  }
  std::string LogText() {
    log.Close();
    return testsupport::ReadFile(log.GetFileName().Utf8());
  }
  std::optional<uint32_t> Setting(const char* name) {
    return platform::SettingsStore::ReadDword(platform::kFluvianKey, name);
  }
  // dirpref.dat listing only the two roots, every listed directory present.
  void ListRootsOnly() {
    oldPref = "BADM,A," + data + ",2," + data + "," + inner;
    Put(dirs.Home() + "/dirpref.dat", oldPref);
  }
  // The fixture's tree once relocated with site sub-directories.
  std::map<std::string, std::string> Relocated() const {
    return {
        {"TEXT", "<dir>"},
        {"TEXT/0520.123.txt", "report\r\n"},
        {"MERGE", "<dir>"},
        {"MERGE/SITE1.001", SiteFileBytes("SITE1", "merged")},
        {"EDIT", "<dir>"},
        {"SITE1.003", SiteFileBytes("SITE1", "db3")},
        {"Site-SITE1", "<dir>"},
        {"Site-SITE1/0520.123", SiteFileBytes("SITE1", "new")},
        {"Site-SITE1/0520 (2).123", SiteFileBytes("SITE1", "old")},
        {"notes", "<dir>"},
        {"notes/Inner", "<dir>"},
        {"notes/Inner/TEXT", "<dir>"},
        {"notes/Inner/MERGE", "<dir>"},
        {"notes/Inner/EDIT", "<dir>"},
        {"notes/Inner/Site-SITE2", "<dir>"},
        {"notes/Inner/Site-SITE2/0601.456", SiteFileBytes("SITE2", "inner")},
    };
  }

  TestDirs dirs;
  CReorgLog log;
  FaultOps ops;
  ScriptedPrompts prompts;
  CReorgEngine engine{log, ops, prompts};
  std::string data, inner, missing, oldPref;
  std::map<std::string, std::string> original;
};

TEST_F(Reorg, RelocatesNestedRootsIntoSiteLayout) {
  Analyze();
  EXPECT_EQ(engine.GetFileCount(), 6);
  EXPECT_THAT(engine.GetNewLocations(),
              ::testing::ElementsAre(data + " will be located in " + data, inner + " will be located in " + inner));
  engine.useSiteSubDir = true;
  engine.Reorganize();
  EXPECT_EQ(engine.GetCopiedCount(), 6);

  const std::map<std::string, std::string> expected = Relocated();
  EXPECT_EQ(Tree(data), expected);
  EXPECT_EQ(Tree(data + "-orig"), original);
  EXPECT_FALSE(std::filesystem::exists(data + "1"));

  EXPECT_TRUE(testsupport::SameBytes("BADM,A," + data + ",3," + data + "," + inner + "," + missing,
                                     testsupport::ReadFile(dirs.Home() + "/dirpref.dat")));
  EXPECT_EQ(testsupport::ReadFile(dirs.Home() + "/dirpref (2).dat"), oldPref);
  // A listed directory that was gone before the run is no root: it does not hold the
  // reorganization up.
  EXPECT_EQ(Setting("Reorg Complete"), 1u);
  EXPECT_EQ(Setting("Use Site Sub Dir"), 1u);

  EXPECT_EQ(log.ErrorCount(), 0);
  std::string text = LogText();
  for (std::string line : {
           "WARN: " + missing + " doesn't exist",
           "WARN: " + data + "/notes is not an Fluvian directory",
           "INFO: copied " + data + "/0520.123 to " + data + "1/Site-SITE1/0520.123",
           "WARN:  FILE WAS RENAMED: copied " + data + "/Site-SITE1/0520.123 to " + data + "1/Site-SITE1/0520 (2).123",
           "INFO: Original directory " + data + " renamed to " + data + "-orig",
           "INFO: New data directory " + data + "\r\n",
           "INFO: New data directory " + inner + "\r\n",
           "INFO: Original dirpref.dat file renamed to " + dirs.Home() + "/dirpref (2).dat",
       })
    EXPECT_THAT(text, HasSubstr(line));
}

TEST_F(Reorg, WithoutSiteSubDirsFilesStayInTheirDirectories) {
  Analyze();
  engine.Reorganize();
  auto tree = Tree(data);
  EXPECT_EQ(tree["0520.123"], SiteFileBytes("SITE1", "new"));
  EXPECT_EQ(tree["0520 (2).123"], SiteFileBytes("SITE1", "old"));
  EXPECT_EQ(tree["notes/Inner/0601.456"], SiteFileBytes("SITE2", "inner"));
  EXPECT_EQ(tree.count("Site-SITE1"), 0u);
  EXPECT_EQ(Setting("Use Site Sub Dir"), 0u);
}

// A site's directory is named by the same rule as in the main program: letters such as
// Å, Ä, Ö and punctuation are kept (in UTF-8); only an id that cannot name a directory
// leaves its file where it was.
TEST_F(Reorg, SiteDirectoriesFollowTheMainProgramsNaming) {
  struct Case {
    std::string id, file, dest;
  } cases[] = {
      {"\xC5SEN", "0701.001", "Site-\xC3\x85SEN/0701.001"},
      {"V\xC4XJ\xD6 \xC5"
       "1",
       "0701.002",
       "Site-V\xC3\x84XJ\xC3\x96 \xC3\x85"
       "1/0701.002"},
      {"A&B,'@", "0701.003", "Site-A&B,'@/0701.003"},
      {"..", "0701.004", "0701.004"},
      {"a/b", "0701.005", "0701.005"},
  };
  for (const Case& c : cases) Put(data + "/" + c.file, SiteFileBytes(c.id));
  Analyze();
  engine.useSiteSubDir = true;
  engine.Reorganize();
  auto tree = Tree(data);
  for (const Case& c : cases) EXPECT_EQ(tree[c.dest], SiteFileBytes(c.id)) << c.dest;
  EXPECT_THAT(LogText(), HasSubstr("Site id of " + data + "/0701.004 is not a valid directory name"));
}

// Characters that Windows refuses in names (* ? " < > |) are ordinary ones here: a data
// directory and a site id that hold them are relocated like any other, into the Site-
// directory the main program gives the site.
TEST_F(Reorg, NamesWithCharactersWindowsRefuses) {
  const std::string root =
      testsupport::LongDirectory(dirs.Path("t"), dirs.Path("t").size() + 200) + "/M\xC3\xA4tdata \"gamla\" <2019>";
  MakeDataDir(root);
  Put(root + "/0801.001", SiteFileBytes("P?1 *\xD6|"));
  Put(root + "/TEXT/0801.001.txt", "report");
  Put(dirs.Home() + "/dirpref.dat", "BADM,A," + root + ",1," + root);
  Analyze();
  engine.useSiteSubDir = true;
  engine.Reorganize();
  EXPECT_EQ(Tree(root),
            (std::map<std::string, std::string>{{"TEXT", "<dir>"},
                                                {"TEXT/0801.001.txt", "report"},
                                                {"MERGE", "<dir>"},
                                                {"EDIT", "<dir>"},
                                                {"Site-P?1 *\xC3\x96|", "<dir>"},
                                                {"Site-P?1 *\xC3\x96|/0801.001", SiteFileBytes("P?1 *\xD6|")}}));
  EXPECT_EQ(Setting("Reorg Complete"), 1u);
  EXPECT_EQ(log.ErrorCount(), 0);
}

// Faults: each leaves every file where it can be found and says so in the log.
TEST_F(Reorg, Faults) {
  struct Case {
    const char* name;
    std::function<void(Reorg&)> arrange;
    bool relocated;
    std::vector<std::string> logLines;
  } cases[] = {
      {"copy failure",
       [](Reorg& t) {
         t.ops.copyFault = [](const std::string& from, const std::string&) {
           return from.ends_with("SITE1.001") ? int(kShellAccessDenied) : 0;
         };
       },
       false,
       {"ERRO: Failed to copy file @/MERGE/SITE1.001 to @1/MERGE/SITE1.001. Reason: Access denied",
        "ERRO: @ was not reorganized because not every file could be copied. Files copied to @1"}},
      {"rename denied three times",
       [](Reorg& t) {
         t.ops.renameFault = [root = t.data](const std::string& from, const std::string&) {
           return from == root ? int(kShellAccessDenied) : 0;
         };
       },
       false,
       {"ERRO: Failed to rename @ to @-orig. Reason: Access denied"}},
      {"existing -orig",
       [](Reorg& t) {
         t.ListRootsOnly();
         Put(t.data + "-orig/older", "from an earlier run");
       },
       true,
       {"WARN: @-orig already exists. Original directory will be kept as @-orig (2)",
        "INFO: Original directory @ renamed to @-orig (2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reorg& t = *this;
    // Each case starts from the fixture's tree again.
    std::filesystem::remove_all(dirs.Path("t"));
    std::filesystem::remove(dirs.Home() + "/dirpref (2).dat");
    platform::SettingsStore::DeleteValue(platform::kFluvianKey, "Reorg Complete");
    SetUp();
    ops = FaultOps();
    prompts = ScriptedPrompts();
    c.arrange(t);
    Analyze();
    engine.useSiteSubDir = true;
    engine.Reorganize();

    std::string text = LogText();
    for (std::string line : c.logLines) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, data);
      EXPECT_THAT(text, HasSubstr(line));
    }
    std::string pref = testsupport::ReadFile(dirs.Home() + "/dirpref.dat");
    if (c.relocated) {
      EXPECT_EQ(Setting("Reorg Complete"), 1u);
      EXPECT_EQ(Setting("Use Site Sub Dir"), 1u);
      EXPECT_EQ(Tree(data + "-orig"), (std::map<std::string, std::string>{{"older", "from an earlier run"}}));
      EXPECT_EQ(Tree(data + "-orig (2)"), original);
    } else {
      // The root keeps its name and data; the copies stay beside it; nothing is marked
      // complete and dirpref.dat keeps the entries as listed.
      EXPECT_EQ(Tree(data), original);
      EXPECT_TRUE(std::filesystem::exists(data + "1/TEXT/0520.123.txt"));
      EXPECT_FALSE(Setting("Reorg Complete").has_value());
      // The root that stayed flat keeps the main program off site sub-directories.
      EXPECT_EQ(Setting("Use Site Sub Dir"), 0u);
      EXPECT_EQ(pref, oldPref);
    }
    log.Reset();
  }
}

TEST_F(Reorg, DeniedRenameAsksThreeTimes) {
  ops.renameFault = [this](const std::string& from, const std::string&) {
    return from == data ? int(kShellAccessDenied) : 0;
  };
  Analyze();
  engine.Reorganize();
  ASSERT_EQ(prompts.asked.size(), 3u);
  EXPECT_EQ(prompts.asked[0],
            "Access has been denied to directory or directory in " + data + ".\nDo you want to retry?");
  ASSERT_EQ(prompts.informed.size(), 2u);
  EXPECT_THAT(prompts.informed[0], HasSubstr("You have 1 retries left."));
  EXPECT_THAT(prompts.informed[1], HasSubstr("You have 0 retries left."));

  // Answering No stops at once.
  prompts = ScriptedPrompts();
  prompts.answer = false;
  Analyze();
  engine.Reorganize();
  EXPECT_EQ(prompts.asked.size(), 1u);
  EXPECT_TRUE(prompts.informed.empty());
}

TEST_F(Reorg, AnalysisRefusesWhatItCannotReorganize) {
  MakeDataDir(dirs.Path("t/Other"));  // a root with no files
  Put(dirs.Path("t/NoRoot/file"), "x");
  std::string other = dirs.Path("t/Other");
  Put(dirs.Home() + "/dirpref.dat", "BADM,A,x,6,/etc/fluvian," + data + "/Site-SITE1," + data + "," + other + "," +
                                        dirs.Path("t/NoRoot") + ",/usr/share/data");
  Analyze();
  EXPECT_EQ(prompts.exclaimed,
            (std::vector<std::string>{"/etc/fluvian contains OS directory so it will not be reorganized",
                                      "/usr/share/data contains OS directory so it will not be reorganized"}));
  ASSERT_EQ(engine.Roots().size(), 2u);
  EXPECT_EQ(engine.Roots()[1].path.Utf8(), other);  // ascending path length
  EXPECT_EQ(engine.Roots()[0].sources, (std::vector<FilePath>{FilePath(data + "/Site-SITE1"), FilePath(data)}));
  // Only units with files are listed; two entries of one root give two lines.
  EXPECT_EQ(engine.GetNewLocations().size(), 2u);

  engine.Reorganize();
  EXPECT_THAT(testsupport::ReadFile(dirs.Home() + "/dirpref.dat"),
              ::testing::StartsWith("BADM,A," + data + ",5," + data + "," + other + ",/etc/fluvian,"));
  // Refused and unusable entries are no roots: they do not hold the reorganization up.
  EXPECT_EQ(Setting("Reorg Complete"), 1u);
  std::string text = LogText();
  EXPECT_THAT(text, HasSubstr("WARN: " + dirs.Path("t/NoRoot") + " is not a true Fluvian root directory"));
  EXPECT_THAT(text, HasSubstr("WARN: No files found to copy in " + other));
  EXPECT_TRUE(std::filesystem::exists(other + "/TEXT"));
  EXPECT_FALSE(std::filesystem::exists(other + "-orig"));
}

// A listed root inside one of the outer root's data sub-directories is copied once, below
// its own place, not a second time into the outer layout.
TEST_F(Reorg, InnerRootInsideTextIsCopiedOnce) {
  std::string sub = data + "/TEXT/Sub";
  MakeDataDir(sub);
  Put(sub + "/0701.789", SiteFileBytes("SITE3", "sub"));
  Put(dirs.Home() + "/dirpref.dat", "BADM,A,x,2," + data + "," + sub);
  Analyze();
  ASSERT_EQ(engine.DriveGroups().size(), 1u);
  ASSERT_EQ(engine.DriveGroups()[0].relocators.size(), 1u);
  EXPECT_EQ(engine.GetFileCount(), 6);  // five in Data, one in Sub
  engine.Reorganize();
  auto tree = Tree(data);
  EXPECT_EQ(tree["TEXT/Sub/0701.789"], SiteFileBytes("SITE3", "sub"));
  EXPECT_EQ(tree.count("0701.789"), 0u);
  EXPECT_EQ(tree.count("TEXT/0701.789"), 0u);
}

TEST_F(Reorg, DiskSpaceSummary) {
  Put(data + "/TEXT/big.txt", std::string(100 * 1024, 'x'));
  Analyze();
  uint64_t need = 0;
  for (auto& g : engine.DriveGroups())
    for (auto& r : g.relocators) need += r->size;
  ASSERT_EQ(engine.DriveGroups().size(), 1u);
  const std::string volume = engine.DriveGroups()[0].volume.Utf8();
  struct Case {
    int64_t freeKb;
    int status;
    const char* begins;
  } cases[] = {{int64_t(need), 1, "NOT ENOUGH SPACE: Available space on "},
               {int64_t(need) + 1, 0, "WARNING: there may not be enough space."},
               {int64_t(need) * 2 + 100, 0, "Available space on "},
               {-2, 2, "Unable to get available space on "}};
  for (const Case& c : cases) {
    ops.freeKb = c.freeKb;
    auto summary = engine.GetDiskSpaceSummary();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].first, c.status) << c.freeKb;
    EXPECT_THAT(summary[0].second, ::testing::StartsWith(c.begins));
    EXPECT_THAT(summary[0].second, HasSubstr(volume));
  }
}

TEST_F(Reorg, MissingSettingsKeyStillWritesDirPref) {
  ListRootsOnly();
  platform::SettingsStore::DeleteKey(platform::kFluvianKey);
  Analyze();
  engine.Reorganize();
  EXPECT_EQ(log.ErrorCount(), 2);
  EXPECT_THAT(LogText(), HasSubstr("ERRO: Failed to open registry"));
  EXPECT_THAT(testsupport::ReadFile(dirs.Home() + "/dirpref.dat"), ::testing::StartsWith("BADM,A," + data + ",2,"));
}

// File operations that end the process at a chosen step, as a kill would.
struct KillingOps : ReorgFileOps {
  static constexpr int kKilled = 42;
  enum Step { kAtCopy, kInPartialCopy, kBeforeRename, kAfterRename } step;
  int at;
  int copies = 0, renames = 0;
  KillingOps(Step s, int n) : step(s), at(n) {}
  int CopyFile(const FilePath& from, const FilePath& to, FilePath& newName) override {
    if (++copies == at && step == kAtCopy) _exit(kKilled);
    if (copies == at && step == kInPartialCopy) {
      // Killed while writing: the hidden, unfinished copy stays where the copy goes.
      testsupport::WriteFile(platform::DirectoryOfPath(to).Utf8() + "/.kestrum-copy.Ab12Cd", "half");
      _exit(kKilled);
    }
    return ReorgFileOps::CopyFile(from, to, newName);
  }
  int RenameFile(const FilePath& from, const FilePath& to, FilePath& newName) override {
    if (++renames == at && step == kBeforeRename) _exit(kKilled);
    int status = ReorgFileOps::RenameFile(from, to, newName);
    if (renames == at && step == kAfterRename) _exit(kKilled);
    return status;
  }
};

// Killed at each step of a relocation, the next start puts everything back where
// dirpref.dat says it is, and a new run then relocates as if nothing had happened.
TEST_F(Reorg, KilledRelocationIsRepairedAtNextStart) {
  ListRootsOnly();
  const struct {
    const char* name;
    KillingOps::Step step;
    int at;
    bool relocated;  // the killed run had finished both renames
    const char* logged;
  } cases[] = {
      {"first copy", KillingOps::kAtCopy, 1, false, "INFO: Removed the incomplete copy @1 of an interrupted"},
      {"inside a copy", KillingOps::kInPartialCopy, 4, false, "INFO: Removed the incomplete copy @1 of an interrupted"},
      {"before renaming the root", KillingOps::kBeforeRename, 1, false, "INFO: Removed the incomplete copy @1"},
      {"between the renames", KillingOps::kAfterRename, 1, false,
       "WARN: Reorganization of @ was interrupted. Original directory @-orig renamed back to @"},
      {"after the renames", KillingOps::kAfterRename, 2, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dirs.Path("t"));
    platform::SettingsStore::DeleteValue(platform::kFluvianKey, "Reorg Complete");
    log.Reset();
    SetUp();
    ListRootsOnly();

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KillingOps killing(c.step, c.at);
      CReorgEngine run(log, killing, prompts);
      run.LoadDataDirectories(FilePath(dirs.Home() + "/dirpref.dat"));
      run.Analyze();
      run.ScanSources();
      for (const MixedRoot& mixed : run.GetMixedRoots()) run.ConfirmMixedRoot(mixed.root, true);
      run.useSiteSubDir = true;
      run.Reorganize();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), KillingOps::kKilled);
    EXPECT_FALSE(Setting("Reorg Complete").has_value());

    // The next start.
    engine.RepairInterrupted();
    EXPECT_FALSE(std::filesystem::exists(GetJournalFileName().Utf8()));
    EXPECT_FALSE(std::filesystem::exists(data + "1"));
    EXPECT_EQ(testsupport::ReadFile(dirs.Home() + "/dirpref.dat"), oldPref);
    if (c.relocated) {
      EXPECT_EQ(Tree(data), Relocated());
      EXPECT_EQ(Tree(data + "-orig"), original);
    } else {
      EXPECT_EQ(Tree(data), original);
      EXPECT_FALSE(std::filesystem::exists(data + "-orig"));
      // A new run relocates everything, into the copy name the killed run had taken.
      Analyze();
      engine.useSiteSubDir = true;
      engine.Reorganize();
      EXPECT_EQ(Tree(data), Relocated());
      EXPECT_EQ(Tree(data + "-orig"), original);
      EXPECT_EQ(Setting("Reorg Complete"), 1u);
    }
    std::string line = c.logged;
    for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, data);
    EXPECT_THAT(LogText(), HasSubstr(line));
    // The user is shown what the repair did, not only the log.
    if (!line.empty()) {
      ASSERT_FALSE(prompts.informed.empty());
      EXPECT_THAT(prompts.informed.back(), HasSubstr(line.substr(6)));
    }
  }
}

// A journal whose root cannot be restored stays for the next start and is reported; one
// that names something other than a copy beside its root removes nothing.
TEST_F(Reorg, UnrepairableJournalEntries) {
  std::string reason;
  const JournalEntry gone{FilePath(dirs.Path("t/Gone")), FilePath(dirs.Path("t/Gone1")),
                          FilePath(dirs.Path("t/Gone-orig"))};
  ASSERT_TRUE(WriteJournal({gone, JournalEntry{FilePath(data), FilePath(inner), {}},
                            JournalEntry{FilePath(inner), FilePath(dirs.Path("t")), {}}},
                           reason));
  EXPECT_EQ(engine.RepairInterrupted(), 0);
  std::vector<JournalEntry> left;
  ASSERT_TRUE(ReadJournal(left, reason));
  EXPECT_EQ(left, std::vector<JournalEntry>{gone});
  EXPECT_EQ(Tree(data), original);
  std::string text = LogText();
  EXPECT_THAT(text, HasSubstr("ERRO: " + dirs.Path("t/Gone") +
                              " is missing after an interrupted reorganization and cannot be restored"));
  EXPECT_THAT(text,
              HasSubstr("WARN: " + inner + " is not the copy this program made of " + data + "; it is left in place"));
  ASSERT_EQ(prompts.exclaimed.size(), 1u);
  EXPECT_THAT(prompts.exclaimed[0], HasSubstr(dirs.Path("t/Gone") + " is missing after an interrupted"));
}

// A run killed while copying Data into Data1; the user removed the partial copy and later
// made a data directory of their own named Data1. The next start gives it no second look
// as a copy: it stays whole, and the user is told.
TEST_F(Reorg, RepairLeavesADirectoryThatTookTheCopysName) {
  const std::string copy = data + "1";
  ASSERT_EQ(::mkdir(copy.c_str(), 0777), 0);
  struct stat made {};
  ASSERT_EQ(::lstat(copy.c_str(), &made), 0);
  std::string reason;
  ASSERT_TRUE(WriteJournal(
      {JournalEntry{FilePath(data), FilePath(copy), {}, uint64_t(made.st_dev), uint64_t(made.st_ino)}}, reason));
  // The user's own directory takes the name while the old one still exists, so it cannot
  // get the old identity.
  std::filesystem::rename(copy, dirs.Path("t/removed-by-hand"));
  MakeDataDir(copy);
  Put(copy + "/0901.123", SiteFileBytes("SITE8", "the user's"));
  std::filesystem::remove_all(dirs.Path("t/removed-by-hand"));

  EXPECT_EQ(engine.RepairInterrupted(), 0);
  EXPECT_EQ(testsupport::ReadFile(copy + "/0901.123"), SiteFileBytes("SITE8", "the user's"));
  EXPECT_EQ(Tree(data), original);
  EXPECT_FALSE(std::filesystem::exists(GetJournalFileName().Utf8()));
  const std::string said = copy + " is not the copy this program made of " + data + "; it is left in place";
  ASSERT_EQ(prompts.informed.size(), 1u);
  EXPECT_THAT(prompts.informed[0], HasSubstr(said));
  EXPECT_THAT(LogText(), HasSubstr("WARN: " + said));
}

// A root that holds more than data (the fixture's "notes") is listed for the user before
// anything moves; declined, it stays exactly as it is and nothing is marked done.
TEST_F(Reorg, MixedRootMovesOnlyWhenConfirmed) {
  ListRootsOnly();
  engine.LoadDataDirectories(FilePath(dirs.Home() + "/dirpref.dat"));
  engine.Analyze();
  engine.ScanSources();
  const std::vector<MixedRoot> mixed = engine.GetMixedRoots();
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].root.Utf8(), data);
  EXPECT_EQ(mixed[0].backup.Utf8(), data + "-orig");
  EXPECT_EQ(mixed[0].entries, std::vector<FilePath>{FilePath(data + "/notes")});

  engine.useSiteSubDir = true;
  engine.Reorganize();  // not confirmed
  EXPECT_EQ(Tree(data), original);
  EXPECT_FALSE(std::filesystem::exists(data + "-orig"));
  EXPECT_FALSE(std::filesystem::exists(data + "1"));
  EXPECT_FALSE(Setting("Reorg Complete").has_value());
  EXPECT_EQ(Setting("Use Site Sub Dir"), 0u);
  EXPECT_EQ(testsupport::ReadFile(dirs.Home() + "/dirpref.dat"), oldPref);
  EXPECT_THAT(LogText(), HasSubstr("WARN: " + data +
                                   " was not reorganized: it holds entries that are not Fluvian data and moving "
                                   "them was not confirmed"));
}

// A directory of a root that cannot be read would stay behind in the backup: it is named
// with the root's other things, and the root moves only once the user confirms.
TEST_F(Reorg, UnreadableDirectoryKeepsItsRootUnlessConfirmed) {
  const std::string root = dirs.Path("t/Västra å/DATA");
  MakeDataDir(root);
  Put(root + "/0520.123", SiteFileBytes("Åby 1", "new"));
  Put(root + "/MERGE/Åby 1.001", SiteFileBytes("Åby 1", "merged"));
  Put(dirs.Home() + "/dirpref.dat", "BADM,A," + root + ",1," + root);
  const auto before = Tree(root);
  ops.openDirFault = [&root](const std::string& dir) { return dir == root + "/MERGE" ? EACCES : 0; };
  engine.LoadDataDirectories(FilePath(dirs.Home() + "/dirpref.dat"));
  engine.Analyze();
  engine.ScanSources();
  const std::vector<MixedRoot> mixed = engine.GetMixedRoots();
  ASSERT_EQ(mixed.size(), 1u);
  EXPECT_EQ(mixed[0].entries, std::vector<FilePath>{FilePath(root + "/MERGE")});

  engine.Reorganize();  // not confirmed
  EXPECT_EQ(Tree(root), before);
  EXPECT_FALSE(std::filesystem::exists(root + "-orig"));
  EXPECT_FALSE(Setting("Reorg Complete").has_value());
  EXPECT_THAT(LogText(), HasSubstr("ERRO: Permission denied"));
}

// A root that cannot be listed at all shows no files; it is neither moved nor counted as
// done, whether other roots move or there is nothing else to move.
TEST_F(Reorg, UnreadableRootIsNotCountedDone) {
  const std::string root = dirs.Path("t/Östra/DATA");
  MakeDataDir(root);
  Put(root + "/0520.123", SiteFileBytes("Åby 1", "new"));
  const auto before = Tree(root);
  ops.openDirFault = [&root](const std::string& dir) { return dir == root ? EACCES : 0; };
  const std::string pref = dirs.Home() + "/dirpref.dat";
  for (bool withOtherRoot : {true, false}) {
    SCOPED_TRACE(withOtherRoot);
    platform::SettingsStore::DeleteValue(platform::kFluvianKey, "Reorg Complete");
    Put(pref, withOtherRoot ? "BADM,A," + root + ",2," + root + "," + inner : "BADM,A," + root + ",1," + root);
    Analyze();
    if (withOtherRoot) {
      engine.Reorganize();
      EXPECT_TRUE(std::filesystem::exists(inner + "-orig"));
      EXPECT_THAT(testsupport::ReadFile(pref), HasSubstr(root));
    } else {
      EXPECT_EQ(engine.GetFileCount(), 0);
      EXPECT_THAT(engine.MarkNothingToReorganize(FilePath(pref)),
                  HasSubstr("The reorganization is not marked complete because " + root + " cannot be read."));
    }
    EXPECT_EQ(Tree(root), before);
    EXPECT_FALSE(Setting("Reorg Complete").has_value());
  }
}

// A root that went missing (its copy could not take its name, nor could it get its old
// directory back) keeps the reorganization open.
TEST_F(Reorg, MissingRootKeepsReorganizationOpen) {
  ListRootsOnly();
  ops.renameFault = [this](const std::string& from, const std::string&) {
    return from == data + "1" || from == data + "-orig" ? int(kShellAccessDenied) : 0;
  };
  Analyze();
  engine.Reorganize();
  EXPECT_FALSE(std::filesystem::exists(data));
  EXPECT_EQ(Tree(data + "-orig"), original);
  EXPECT_FALSE(Setting("Reorg Complete").has_value());
  EXPECT_THAT(LogText(), HasSubstr("WARN: " + data + " doesn't exist, so the reorganization is not marked complete"));
}

// With no file in any listed directory there is nothing to move: the reorganization is
// marked done at once, unless a root is missing.
TEST_F(Reorg, NothingToReorganize) {
  const std::string fresh = dirs.Path("t/DATA");
  MakeDataDir(fresh);
  Put(dirs.Home() + "/dirpref.dat", "BADM,A," + fresh + ",1," + fresh);
  Analyze();
  EXPECT_EQ(engine.GetFileCount(), 0);
  const std::string pref = dirs.Home() + "/dirpref.dat";
  EXPECT_EQ(engine.MarkNothingToReorganize(FilePath(pref)),
            "There is nothing to reorganize: the data directories listed in " + pref +
                " hold no files.\nThe reorganization is marked complete.");
  EXPECT_EQ(Setting("Reorg Complete"), 1u);

  platform::SettingsStore::DeleteValue(platform::kFluvianKey, "Reorg Complete");
  std::string reason;
  ASSERT_TRUE(
      WriteJournal({JournalEntry{FilePath(dirs.Path("t/Gone")), {}, FilePath(dirs.Path("t/Gone-orig"))}}, reason));
  EXPECT_THAT(engine.MarkNothingToReorganize(FilePath(pref)),
              HasSubstr("The reorganization is not marked complete because " + dirs.Path("t/Gone") + " is missing."));
  EXPECT_FALSE(Setting("Reorg Complete").has_value());
}

// Every account's home is refused with its reason, as is a directory that holds homes;
// a listed link is named as a link; the same directory reached through a link on the
// way is one root.
TEST_F(Reorg, RefusesHomesAndLinks) {
  ListRootsOnly();
  std::string alice = dirs.Path("t/home/alice"), bob = dirs.Path("t/home/bob");
  Put(alice + "/Site-1/0901.123", SiteFileBytes("SITE9", "alice"));
  Put(alice + "/Documents/letter.txt", "dear");
  Put(bob + "/Site-BOB/0902.123", SiteFileBytes("BOB", "bob"));
  Put(bob + "/Documents/notes.txt", "bob's");
  MakeDataDir(dirs.Path("t/home"));
  std::filesystem::create_directory_symlink(data, dirs.Path("t/Link"));
  std::filesystem::create_directory_symlink(dirs.Path("t"), dirs.Path("t/Via"));
  ScopedEnv env("HOME", alice);
  engine.accountHomes = [&] { return std::vector<FilePath>{FilePath("/nonexistent"), FilePath(bob)}; };
  const std::string throughLink = dirs.Path("t/Via/Data/notes/Inner");
  Put(dirs.Home() + "/dirpref.dat", "BADM,A,x,6," + alice + "/Site-1," + bob + "/Site-BOB," + dirs.Path("t/home") +
                                        "," + dirs.Path("t/Link") + "," + inner + "," + throughLink);
  Analyze();
  EXPECT_EQ(prompts.exclaimed,
            (std::vector<std::string>{alice + " is a home directory so it will not be reorganized",
                                      bob + " is a home directory so it will not be reorganized",
                                      dirs.Path("t/home") + " holds a home directory so it will not be reorganized"}));
  ASSERT_EQ(engine.Roots().size(), 1u);
  EXPECT_EQ(engine.Roots()[0].path.Utf8(), inner);
  EXPECT_EQ(engine.Roots()[0].sources, (std::vector<FilePath>{FilePath(inner), FilePath(throughLink)}));
  engine.Reorganize();
  EXPECT_TRUE(std::filesystem::exists(alice + "/Documents/letter.txt"));
  EXPECT_TRUE(std::filesystem::exists(bob + "/Documents/notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(alice + "-orig"));
  EXPECT_FALSE(std::filesystem::exists(bob + "-orig"));
  EXPECT_TRUE(std::filesystem::exists(inner + "-orig/0601.456"));
  EXPECT_THAT(LogText(), HasSubstr("WARN: " + dirs.Path("t/Link") + " is a symbolic link and will not be followed"));
}

TEST(ReorgPaths, TempBackupAndMakeDir) {
  TestDirs dirs;
  CReorgLog log;
  FaultOps ops;
  ScriptedPrompts prompts;
  CReorgEngine engine(log, ops, prompts);
  CDirRelocator relocator(engine);
  std::string data = dirs.Path("Data");
  relocator.roots.push_back(CDataRoot{FilePath(data), {}});
  testsupport::MakeDirs(data);
  testsupport::MakeDirs(data + "1");
  EXPECT_EQ(relocator.GetTempDirName().Utf8(), data + "2");
  EXPECT_EQ(relocator.GetBackupName().Utf8(), data + "-orig");
  EXPECT_TRUE(MakeDir(FilePath(dirs.Path("a?b/c")), log));
  EXPECT_FALSE(MakeDir(FilePath("/a"), log));
  EXPECT_TRUE(MakeDir(FilePath(dirs.Path("x/y/z")), log));
  EXPECT_TRUE(std::filesystem::is_directory(dirs.Path("x/y/z")));
}

TEST(ReorgFileOps, CopyAndRenameNeverReplace) {
  TestDirs dirs;
  ReorgFileOps ops;
  const FilePath a(dirs.Path("a.dat")), b(dirs.Path("b.dat"));
  testsupport::WriteFile(a.Utf8(), "AAA");
  testsupport::WriteFile(b.Utf8(), "BBB");
  FilePath newName;
  EXPECT_EQ(ops.CopyFile(a, b, newName), kShellRenamed);
  EXPECT_EQ(newName.Utf8(), dirs.Path("b (2).dat"));
  EXPECT_EQ(testsupport::ReadFile(b.Utf8()), "BBB");
  EXPECT_EQ(testsupport::ReadFile(newName.Utf8()), "AAA");
  EXPECT_EQ(ops.RenameFile(a, b, newName), kShellRenamed);
  EXPECT_EQ(newName.Utf8(), dirs.Path("b (3).dat"));
  EXPECT_EQ(testsupport::ReadFile(b.Utf8()), "BBB");
  EXPECT_EQ(ops.CopyFile(FilePath(dirs.Path("none")), b, newName), kShellFileNotFound);
  EXPECT_EQ(ops.CopyFile(FilePath(), b, newName), kShellInvalidArgument);
  // No temporary copy is left behind.
  for (auto& e : std::filesystem::directory_iterator(dirs.Root()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".kestrum")) << e.path();
}

}  // namespace
}  // namespace kestrum
