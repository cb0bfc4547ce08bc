/*
 * Checks how a channel table maps times to rows, changes the values of a time span and saves them
 * back into its site file. The fixture writes a new site file for each test and keeps its bytes,
 * so a test can tell exactly what a save changed. Save announces its steps to a callback, which
 * the tests use to make a chosen step fail or to end a forked child there. The last test covers
 * making an edit copy from the merged file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "fluvian/presentation/ChannelTable.h"
#include "fluvian/presentation/tests/ReportFixtures.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TestDirs;

// The row is the distance from the start divided by the interval, then rounded by the mode. 12:40
// is 25 minutes after 12:15, or 1.67 intervals of 15: floor gives 1 and ceiling 2. The leap case
// counts 365 days to 31 January 2008 and 30 more to 1 March, 395 in all.
TEST(ChannelTableRows, RowOfATimeByMode) {
  const TableTime start{2007, 1, 31, 12, 15, 0};
  struct Case {
    TableTime when;
    int interval, mode;
    int64_t row;
  } cases[] = {
      {{2007, 1, 31, 12, 14, 59}, 15, ROW_NEAREST, -1},  // before the start
      {{2007, 1, 31, 12, 15, 0}, 15, ROW_FLOOR, 0},
      {{2007, 1, 31, 12, 20, 0}, 10, ROW_NEAREST, 1},   // halfway goes to the later row
      {{2007, 1, 31, 12, 19, 59}, 10, ROW_NEAREST, 0},  // seconds count
      {{2007, 1, 31, 12, 40, 0}, 15, ROW_FLOOR, 1},
      {{2007, 1, 31, 12, 40, 0}, 15, ROW_CEILING, 2},
      {{2007, 1, 31, 12, 45, 0}, 15, ROW_CEILING, 2},
      {{2007, 2, 1, 12, 15, 0}, 15, ROW_FLOOR, 96},     // over the month end
      {{2008, 3, 1, 12, 15, 0}, 1440, ROW_FLOOR, 395},  // over a leap day
      {{2007, 2, 1, 0, 0, 0}, 0, ROW_NEAREST, 0},       // interval 0: every time is row 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.when.month << "/" << c.when.day << " " << c.when.hour << ":" << c.when.minute
                                    << " interval " << c.interval << " mode " << c.mode);
    EXPECT_EQ(RowFromTime(start, c.interval, c.when, c.mode), c.row);
  }
  // The way back from row to time: 96 rows of 15 minutes are one full day, and 23:50 plus 15
  // minutes crosses into a new century.
  EXPECT_EQ(RowTime(start, 15, 96), (TableTime{2007, 2, 1, 12, 15, 0}));
  EXPECT_EQ(RowTime({1999, 12, 31, 23, 50, 0}, 15, 1), (TableTime{2000, 1, 1, 0, 5, 0}));
  // Two-digit years change century between 92 and 93.
  EXPECT_EQ(WidenTableYear(92), 2092);
  EXPECT_EQ(WidenTableYear(93), 1993);
  EXPECT_EQ(WidenTableYear(7), 2007);
}

class ChannelTableTest : public ::testing::Test {
 protected:
  // The bytes are kept before any table opens the file, as the reference for what a save may
  // change.
  void SetUp() override {
    std::filesystem::create_directories(dirs.Path("site"));
    site = dirs.Path("site/0131.SIT");
    ASSERT_TRUE(WriteFixture(Fixture::Mixed, site));
    before = ReadFile(site);
  }
  // Temperature: 96 values every 15 minutes from 31 Jan 2007 12:15, 4.0 + (i % 10) / 10.
  void OpenTemperature(ChannelTable& t) { ASSERT_EQ(t.Open(platform::FilePath(site), 1), ChannelTable::OPEN_OK); }
  TestDirs dirs;
  std::string site, before;
};

TEST_F(ChannelTableTest, OpensAChannelAndFindsItsRows) {
  EXPECT_EQ(ChannelTable::ChannelTypes(platform::FilePath(site)), (std::vector<int16_t>{1, 2, 4}));
  ChannelTable t;
  OpenTemperature(t);
  EXPECT_EQ(t.Count(), 96u);
  EXPECT_EQ(t.Interval(), 15);
  EXPECT_EQ(t.Start(), (TableTime{2007, 1, 31, 12, 15, 0}));
  // The last of 96 values lies 95 intervals after the first: 1425 minutes, or 23 hours 45 minutes
  // after 12:15.
  EXPECT_EQ(t.End(), (TableTime{2007, 2, 1, 12, 0, 0}));
  EXPECT_EQ(t.TimeOfRow(95), t.End());
  EXPECT_FLOAT_EQ(t.Value(3), 4.3f);
  EXPECT_EQ(t.GotoRow({2006, 1, 1, 0, 0, 0}), 0u);      // before the start
  EXPECT_EQ(t.GotoRow({2010, 1, 1, 0, 0, 0}), 95u);     // after the end
  EXPECT_EQ(t.GotoRow({2007, 1, 31, 12, 37, 30}), 1u);  // 22 whole minutes: nearer row 1
  // 23 minutes is past the midpoint of 22.5 between rows 1 and 2.
  EXPECT_EQ(t.GotoRow({2007, 1, 31, 12, 38, 0}), 2u);

  ChannelTable level;
  ASSERT_EQ(level.Open(platform::FilePath(site), 4), ChannelTable::OPEN_OK);
  // The heading carries its accented letter as one Latin-1 byte (octal 345), not as UTF-8.
  EXPECT_EQ(level.ValueHeading(), "Niv\345 1 (ft)");

  ChannelTable missing;
  // Type 12 is not among the file's channels 1, 2 and 4, which is told apart from a file that
  // cannot be opened.
  EXPECT_EQ(missing.Open(platform::FilePath(site), 12), ChannelTable::OPEN_NO_DATA);
  EXPECT_EQ(missing.Open(platform::FilePath(dirs.Path("none.SIT")), 1), ChannelTable::OPEN_NO_FILE);
  EXPECT_EQ(missing.Open(platform::FilePath(dirs.Path("")), 1), ChannelTable::OPEN_NO_FILE);  // a directory
}

// Modify rounds the start of a span up and its end down to whole rows, and returns how many rows
// it changed. From 12:20 to 13:10 that is row 1 (12:30) to row 3 (13:00), so 3 rows. A span that
// holds no row returns 0 and leaves the values alone.
TEST_F(ChannelTableTest, ChangesTheRowsOfASpan) {
  struct Case {
    const char* what;
    ChannelTable::Change change;
    TableTime from, to;
    double value;
    size_t first, count;
    float expected;  // of the first changed row
  } cases[] = {
      {"from between rows starts at the later one, to between rows ends at the earlier",
       ChannelTable::CHANGE_SUBTRACT,
       {2007, 1, 31, 12, 20, 0},
       {2007, 1, 31, 13, 10, 0},
       1.5,
       1,
       3,
       4.1f - 1.5f},
      {"set writes one value into every row",
       ChannelTable::CHANGE_SET,
       {2007, 1, 31, 12, 15, 0},
       {2007, 1, 31, 12, 45, 0},
       10.0,
       0,
       3,
       10.0f},
      {"to after the end stops at the last row",
       ChannelTable::CHANGE_ADD,
       {2007, 2, 1, 11, 50, 0},
       {2009, 1, 1, 0, 0, 0},
       0.25,
       95,
       1,
       4.5f + 0.25f},
      {"a span wholly before the start",
       ChannelTable::CHANGE_SET,
       {2006, 1, 1, 0, 0, 0},
       {2006, 2, 1, 0, 0, 0},
       1,
       0,
       0,
       0},
      {"a span wholly after the end",
       ChannelTable::CHANGE_SET,
       {2008, 1, 1, 0, 0, 0},
       {2008, 2, 1, 0, 0, 0},
       1,
       0,
       0,
       0},
      {"from after to", ChannelTable::CHANGE_SET, {2007, 1, 31, 14, 0, 0}, {2007, 1, 31, 13, 0, 0}, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChannelTable t;
    OpenTemperature(t);
    // A copy taken before the edit, against which the rows outside the span are compared exactly.
    const std::vector<float> old = t.Values();
    EXPECT_EQ(t.Modify(c.change, c.from, c.to, c.value), c.count);
    for (size_t i = 0; i < t.Count(); ++i) {
      if (i >= c.first && i < c.first + c.count)
        EXPECT_FLOAT_EQ(t.Value(i), c.change == ChannelTable::CHANGE_SET ? float(c.value)
                                                                         : (i == c.first ? c.expected : t.Value(i)));
      else
        EXPECT_EQ(t.Value(i), old[i]) << i;
    }
  }
  ChannelTable t;
  OpenTemperature(t);
  // An equal start and end select one row. The change works on the edited value 10, not the one in
  // the file, and 8.5 is exact in a float.
  t.SetValue(0, 10.0f);
  t.Modify(ChannelTable::CHANGE_SUBTRACT, t.Start(), t.Start(), 1.5);
  EXPECT_EQ(t.Value(0), 8.5f);
}

// The bytes of the file outside the channel's values.
std::string Outside(const std::string& bytes, uint32_t offset, size_t count) {
  std::string s = bytes;
  // A stored value takes four bytes, so 96 values remove 384 bytes.
  s.erase(offset, count * 4);
  return s;
}

TEST_F(ChannelTableTest, SaveWritesTheValuesAndKeepsEveryOtherByte) {
  ChannelTable t;
  OpenTemperature(t);
  // 18:00 is 345 minutes after the start, row 23, and 19:00 is row 27; both ends belong to the
  // span.
  t.Modify(ChannelTable::CHANGE_SET, {2007, 1, 31, 18, 0, 0}, {2007, 1, 31, 19, 0, 0}, 12.5);
  t.SetValue(0, -1.25f);
  std::string reason;
  ASSERT_TRUE(t.Save(&reason)) << reason;

  const std::string after = ReadFile(site);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(Outside(after, t.DataOffset(), t.Count()), Outside(before, t.DataOffset(), t.Count()));

  // The file is read back through SiteFile, so the values must be where another reader expects
  // them and not just where the table put them.
  SiteFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(site)));
  ChannelList channels;
  ASSERT_TRUE(file.GetChannels(channels));
  const ChannelRecord* temperature = channels.At(0);
  ASSERT_NE(temperature, nullptr);
  ASSERT_EQ(temperature->channelType, 1);
  EXPECT_EQ(temperature->values, t.Values());
  EXPECT_EQ(temperature->values[0], -1.25f);
  EXPECT_EQ(temperature->values[23], 12.5f);  // 18:00
  EXPECT_EQ(temperature->values[27], 12.5f);  // 19:00
  EXPECT_NE(temperature->values[28], 12.5f);

  // A second save after more edits.
  t.SetValue(1, 7.0f);
  ASSERT_TRUE(t.Save());
  ChannelTable again;
  OpenTemperature(again);
  EXPECT_EQ(again.Values(), t.Values());
}

TEST_F(ChannelTableTest, AFailedSaveLeavesTheFileAsItWas) {
  // Each pass lets the steps before failAt succeed, so every point from opening to commit is tried
  // against the same untouched file.
  for (int failAt = SAVE_OPEN; failAt <= SAVE_COMMIT; ++failAt) {
    SCOPED_TRACE(failAt);
    ChannelTable t;
    OpenTemperature(t);
    t.SetValue(5, 99.0f);
    std::string reason;
    EXPECT_FALSE(t.Save(&reason, [&](int step) { return step != failAt; }));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(ReadFile(site), before);
    EXPECT_EQ(t.Value(5), 99.0f);  // the edits stay for another try
  }
  // Nothing of the failed saves is left beside the file.
  int entries = 0;
  // Counts whatever is in the directory besides the site file, such as a temporary file a failed
  // save did not remove.
  for (const auto& e : std::filesystem::directory_iterator(dirs.Path("site")))
    entries += e.path().filename() != "0131.SIT";
  EXPECT_EQ(entries, 0);
}

TEST_F(ChannelTableTest, ASaveKilledAtAnyStepLeavesTheFileWhole) {
  for (int killAt = SAVE_OPEN; killAt <= SAVE_COMMIT; ++killAt) {
    SCOPED_TRACE(killAt);
    ChannelTable t;
    OpenTemperature(t);
    t.SetValue(5, 99.0f);
    // The save runs in a child so that it can end in the middle. _exit skips destructors and test
    // teardown, as a kill would, so nothing tidies up after the child or removes the parent's
    // directories.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      t.Save(nullptr, [&](int step) {
        if (step == killAt) _exit(0);
        return true;
      });
      // Reached only when the save ended without announcing killAt; status 0 therefore proves that
      // the step took place.
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // This holds for SAVE_COMMIT too, so that step has to be announced before the new contents
    // take the file's place.
    EXPECT_EQ(ReadFile(site), before);
  }
  ChannelTable t;
  OpenTemperature(t);
  EXPECT_FLOAT_EQ(t.Value(5), 4.5f);
}

TEST_F(ChannelTableTest, SaveKeepsTheFilesMode) {
  // Set explicitly, so the result does not depend on the umask or on the mode a newly created file
  // would get.
  ASSERT_EQ(chmod(site.c_str(), 0640), 0);
  ChannelTable t;
  OpenTemperature(t);
  ASSERT_TRUE(t.Save());
  struct stat st {};
  ASSERT_EQ(stat(site.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ChannelTableEditCopy, MadeFromTheMergeTwinAndNeverOverwritten) {
  TestDirs dirs;
  std::filesystem::create_directories(dirs.Path("EDIT"));
  std::filesystem::create_directories(dirs.Path("MERGE"));
  testsupport::WriteFile(dirs.Path("MERGE/0131.SIT"), "merged");
  ASSERT_EQ(::chmod(dirs.Path("MERGE/0131.SIT").c_str(), 0644), 0);
  EXPECT_TRUE(MakeEditCopy(platform::FilePath(dirs.Path("EDIT/0131.SIT"))));
  EXPECT_EQ(ReadFile(dirs.Path("EDIT/0131.SIT")), "merged");
  // Whoever may read the cumulative file may read its edit copy.
  struct stat st {};
  ASSERT_EQ(::stat(dirs.Path("EDIT/0131.SIT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);

  // Once the edit copy exists, a newer merged file must not replace it, or the edits made in it
  // would be lost.
  testsupport::WriteFile(dirs.Path("MERGE/0131.SIT"), "newer");
  EXPECT_FALSE(MakeEditCopy(platform::FilePath(dirs.Path("EDIT/0131.SIT"))));
  EXPECT_EQ(ReadFile(dirs.Path("EDIT/0131.SIT")), "merged");

  EXPECT_FALSE(MakeEditCopy(platform::FilePath(dirs.Path("EDIT/none.SIT"))));  // no twin
  EXPECT_FALSE(MakeEditCopy(platform::FilePath(dirs.Path("MERGE/x.SIT"))));    // no EDIT in the path
  // The refused calls must not leave an empty or partial file behind, so the first copy is the
  // only entry.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dirs.Path("EDIT")))
    entries += bool(e.path().filename() != "");
  EXPECT_EQ(entries, 1);
}

}  // namespace
