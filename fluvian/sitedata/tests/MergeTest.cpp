/*
 * Checks how a downloaded site file is merged into a database kept per site in a merge directory.
 * A test builds SiteContent, writes it to disk as a site file or a database, and passes the paths
 * to FindMergeFile, which picks a database or names a new one, and to MergeFiles, which writes the
 * result there. Results are read back by loading the database again or by comparing its bytes. A
 * database is named by site id plus a three-digit number, so the expected name shows which
 * candidates were passed over. The fixture prepares the directories before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/Merge.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/SiteBuilder.h"

namespace {

// The helpers write real files, so a test sees what survives saving and loading. googletest builds
// a new fixture for each test, so no database or recorded question carries over to the next one.
class Merge : public ::testing::Test {
 protected:
  // dirs_ is already constructed here, and mergeDir_ is derived from it. The directory has to
  // exist before Db() or a merge can write into it.
  void SetUp() override {
    SetProgramDir(platform::FilePath(dirs_.Home() + "/fluvian"));
    // Swedish letters and a blank, 200+ characters, as our users' data directories can be.
    mergeDir_ = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 230) + "/MERGE";
    testsupport::MakeDirs(mergeDir_);
  }
  // Writes to the same path whenever the name is the same, so a second call with the default name
  // replaces the earlier download. The check is EXPECT because ASSERT macros need a function
  // returning void.
  std::string Site(const SiteContent& content, const std::string& name = "download.abc") {
    std::string path = dirs_.Path(name);
    EXPECT_TRUE(WriteSite(path, content));
    return path;
  }
  // Places a database where FindMergeFile looks for it. The site id is Windows code page text and
  // is converted to a file name first, so the path on disk is UTF-8; id 1234 with extension 001
  // gives "1234.001".
  std::string Db(const SiteContent& content, const std::string& ext) {
    platform::FilePath name;
    EXPECT_TRUE(platform::FileNameOfText(platform::WinText(content.siteId + "." + ext), name));
    std::string path = mergeDir_ + "/" + name.Utf8();
    EXPECT_TRUE(WriteSite(path, content));
    return path;
  }
  // Reads the channels back from disk, so the tests judge the saved file and not merge results in
  // memory. A failed load marks the test as failed but still returns a list.
  static ChannelList Channels(const std::string& path) {
    SiteFile f;
    EXPECT_TRUE(f.Load(platform::FilePath(path)));
    ChannelList c;
    f.GetChannels(c);
    return c;
  }
  testsupport::TestDirs dirs_;
  // Collects the questions a merge asks and supplies the answers queued in it. With no answer
  // queued the merge does not get a yes, which the primary device test relies on.
  RecordingUi ui_;
  std::string mergeDir_;
};

TEST_F(Merge, FirstDownloadStartsANewDatabase) {
  SiteContent content;
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 3)};
  std::string site = Site(content);
  // The name 1234.000 is taken by something that does not load as a site file. The search must
  // neither choose it nor reuse its number, so the new database becomes 1234.001.
  testsupport::WriteFile(mergeDir_ + "/1234.000", "not a site file");
  platform::FilePath db;
  // Success here also covers a database that does not exist yet: the call hands back a free name,
  // and MergeFiles creates the file.
  ASSERT_TRUE(FindMergeFile(platform::FilePath(site), platform::FilePath(mergeDir_), db));
  EXPECT_EQ(db.Utf8(), mergeDir_ + "/1234.001");
  ASSERT_TRUE(MergeFiles(platform::FilePath(site), db));
  EXPECT_EQ(Channels(db.Utf8()).At(0)->values, (std::vector<float>{0, 1, 2}));
}

// A site id with Swedish letters and a blank names its database in UTF-8, and the next
// download of the site finds it there.
TEST_F(Merge, SwedishSiteIdNamesItsDatabase) {
  SiteContent content;
  content.siteId = "\xC5sen \xD6";  // "Åsen Ö"
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 3)};
  platform::FilePath db;
  ASSERT_TRUE(
      FindMergeFile(platform::FilePath(Site(content, "f\xC3\xB6rsta 0102.abc")), platform::FilePath(mergeDir_), db));
  EXPECT_EQ(db.Utf8(), mergeDir_ + "/\xC3\x85sen \xC3\x96.000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(Site(content, "f\xC3\xB6rsta 0102.abc")), db));
  // Three points from 10:00 at 15 minutes end at 10:30, so this download continues at 10:45
  // without a gap and belongs to the same database.
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 45), 2)};
  platform::FilePath next;
  ASSERT_TRUE(FindMergeFile(platform::FilePath(Site(content, "andra 0102.abc")), platform::FilePath(mergeDir_), next));
  EXPECT_EQ(next, db);
}

TEST_F(Merge, ChoosesTheNearestCandidate) {
  SiteContent site;
  site.channels = {Channel(4, 7, 15, At(2003, 3, 10, 0, 0), 4)};
  std::string sitePath = Site(site);
  // Writes a four-point database, 00:00 to 00:45 on the given day in March. Each case overwrites
  // 001 and 002, so nothing from the case before influences the choice.
  auto db = [&](int day, const char* ext) {
    SiteContent s;
    s.channels = {Channel(4, 7, 15, At(2003, 3, day, 0, 0), 4)};
    return Db(s, ext);
  };
  struct Case {
    int firstDay, secondDay;
    const char* chosen;
  } cases[] = {
      {1, 10, "002"},  // the second overlaps
      {5, 7, "002"},   // 5 and 3 days away
      {7, 5, "001"},   // the nearer one first stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    db(c.firstDay, "001");
    db(c.secondDay, "002");
    platform::FilePath out;
    ASSERT_TRUE(FindMergeFile(platform::FilePath(sitePath), platform::FilePath(mergeDir_), out));
    EXPECT_EQ(out.Utf8(), mergeDir_ + "/1234." + c.chosen);
  }
  // A first candidate at gap 0 gives way to one the site range encloses.
  SiteContent wide;
  // 96 points of 15 minutes make a day, so the site runs from March 10 00:00 to March 12 23:45.
  // Database 001 ends at March 10 00:45 and shares only the first points, while 002 lies wholly
  // inside on March 11.
  wide.channels = {Channel(4, 7, 15, At(2003, 3, 10, 0, 0), 96 * 3)};
  std::string widePath = Site(wide, "wide.abc");
  SiteContent overlap, inside;
  overlap.channels = {Channel(4, 7, 15, At(2003, 3, 9, 0, 0), 100)};
  inside.channels = {Channel(4, 7, 15, At(2003, 3, 11, 0, 0), 4)};
  Db(overlap, "001");
  Db(inside, "002");
  platform::FilePath out;
  ASSERT_TRUE(FindMergeFile(platform::FilePath(widePath), platform::FilePath(mergeDir_), out));
  EXPECT_EQ(out.Utf8(), mergeDir_ + "/1234.002");
}

// Databases that would lose or shift data are passed over and a new one is started.
TEST_F(Merge, UnfitDatabasesAreNotCandidates) {
  SiteContent site;
  // The start at 00:05 is what makes 000 unfit: its points fall on 00:00, 00:15 and so on, five
  // minutes off the site's 15-minute grid.
  site.channels = {Channel(4, 7, 15, At(2003, 3, 10, 0, 5), 4)};
  std::string sitePath = Site(site);
  SiteContent offGrid;
  offGrid.channels = {Channel(4, 7, 15, At(2003, 3, 10, 0, 0), 4)};
  Db(offGrid, "000");
  SiteContent otherUnits;
  // Same times as the site but unit code 8 in place of 7, so the unit is the one reason to pass it
  // over.
  otherUnits.channels = {Channel(4, 8, 15, At(2003, 3, 10, 0, 5), 4)};
  Db(otherUnits, "001");
  SiteContent warned = offGrid;
  warned.serials = {"SHORT"};  // a trace warning drops the block at load
  // Puts the channel back on the site's grid and unit, leaving the short serial as the only reason
  // for rejecting 002.
  warned.channels = {Channel(4, 7, 15, At(2003, 3, 10, 0, 5), 4)};
  Db(warned, "002");
  platform::FilePath out;
  ASSERT_TRUE(FindMergeFile(platform::FilePath(sitePath), platform::FilePath(mergeDir_), out));
  EXPECT_EQ(out.Utf8(), mergeDir_ + "/1234.003");
}

TEST_F(Merge, ChannelsJoinOverBothRanges) {
  // Site 10:00..12:00, database 11:00..14:00, 15 minutes.
  SiteContent site, db;
  site.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 9, [](uint32_t i) { return 100.0f + i; }),
                   Channel(1, 41, 15, At(2003, 1, 2, 10, 0), 2)};
  db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 11, 0), 13, [](uint32_t i) { return 200.0f + i; })};
  site.events = {"E1", "E2"};
  db.events = {"E0", "E1"};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ChannelList merged = Channels(dbPath);
  ASSERT_EQ(merged.Count(), 2u);
  const ChannelRecord& level = *merged.At(0);
  // 10:00 to 14:00 is 16 steps of 15 minutes, so 17 points with both ends counted.
  EXPECT_EQ(level.pointCount, 17u);
  EXPECT_EQ(level.start, At(2003, 1, 2, 10, 0));
  EXPECT_EQ(level.end, At(2003, 1, 2, 14, 0));
  for (uint32_t i = 0; i < 17; ++i) {
    // Where the ranges overlap, the site wins: index 4 is 11:00 and holds 104 from the site, not
    // 200. Index 9 is 12:15, the database's own point 5, hence 205.
    float want = i <= 8 ? 100.0f + i : 200.0f + (i - 4);
    EXPECT_EQ(level.values[i], want) << i;
    EXPECT_EQ(level.status[i], 0) << i;
  }
  EXPECT_EQ(merged.At(1)->channelType, 1);  // a new channel type is appended
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(dbPath)));
  EventList events;
  f.GetEvents(events);
  // E1 is in both files and must come out once.
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"E0", "E1", "E2"}));
}

TEST_F(Merge, GapsHaveNoData) {
  SiteContent site, db;
  site.channels = {Channel(4, 7, 60, At(2003, 1, 2, 10, 0), 2, [](uint32_t) { return 5.0f; })};
  db.channels = {Channel(
      4, 7, 60, At(2003, 1, 2, 6, 0), 2, [](uint32_t) { return 7.0f; }, true)};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ChannelList merged = Channels(dbPath);
  const ChannelRecord& c = *merged.At(0);
  // Hourly points from 6:00 to 11:00. The database fills 6:00 and 7:00, the site 10:00 and 11:00;
  // 8:00 and 9:00 have value 0, and status 1 tells them from a measured zero.
  EXPECT_EQ(c.values, (std::vector<float>{7, 7, 0, 0, 5, 5}));
  EXPECT_EQ(c.status, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0}));
}

TEST_F(Merge, PrimaryDeviceIsReplacedOnlyOnYes) {
  SiteContent site, db;
  site.device.type = 1;
  site.device.flowUnits = 16;
  site.device.parameters[0] = 90;
  db.device = site.device;
  db.device.parameters[0] = 60;
  // Equal channels on both sides leave the device as the only difference. Merging them a second
  // time below is harmless, since the same points are written over themselves.
  site.channels = db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_EQ(ui_.questions[0].title, "Primary Device Inconsistency");
  SiteFile f;
  PrimaryDeviceRecord d;
  ASSERT_TRUE(f.Load(platform::FilePath(dbPath)) && f.GetPrimaryDevice(d));
  // Without a yes the merge still succeeds, but the database keeps its own parameter, 60.
  EXPECT_EQ(d.parameters[0], 60);
  ui_.answers = {ANSWER_YES};
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ASSERT_TRUE(f.Load(platform::FilePath(dbPath)) && f.GetPrimaryDevice(d));
  EXPECT_EQ(d.parameters[0], 90);
}

TEST_F(Merge, NewTemplateReachesAnExistingDatabase) {
  SiteContent content;
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  // The database is written before the template is put into the site file, so a template found in
  // it afterwards can only have come through the merge.
  std::string dbPath = Db(content, "000");
  std::string sitePath = Site(content);
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(sitePath)));
  ProgramTemplate t;
  t.CreateForVersion(2);
  // A mark far inside the block shows that its contents are carried over, not just the version
  // number.
  t.nonDestructiveV1->bytes[1500] = 42;
  f.SetTemplate(t);
  ASSERT_TRUE(f.Save(platform::FilePath(sitePath)));
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  SiteFile db;
  ProgramTemplate back;
  ASSERT_TRUE(db.Load(platform::FilePath(dbPath)));
  ASSERT_TRUE(db.GetTemplate(back));
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.nonDestructiveV1->bytes[1500], 42);
}

TEST_F(Merge, RefusedInputs) {
  EXPECT_FALSE(MergeFiles(platform::FilePath(dirs_.Path("none")), platform::FilePath(mergeDir_ + "/x")));
  SiteContent content;
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  std::string sitePath = Site(content);
  // An empty database path is refused even though the site file is good.
  EXPECT_FALSE(MergeFiles(platform::FilePath(sitePath), platform::FilePath()));
  // A missing database is created, but an existing one that cannot be loaded is refused and its
  // bytes stay as they were.
  testsupport::WriteFile(mergeDir_ + "/1234.000", "garbage");
  EXPECT_FALSE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(mergeDir_ + "/1234.000")));
  EXPECT_EQ(testsupport::ReadFile(mergeDir_ + "/1234.000"), "garbage");
  SiteContent bad = content;
  // Used as a file name, this id would lead out of the merge directory, so no database name may be
  // made from it.
  bad.siteId = "../x";
  std::string badPath = Site(bad, "bad.abc");
  platform::FilePath out;
  EXPECT_FALSE(FindMergeFile(platform::FilePath(badPath), platform::FilePath(mergeDir_), out));
}

TEST_F(Merge, BlocksOfDifferentIntervalsAreRefused) {
  ChannelRecord a = Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2);
  ChannelRecord b = Channel(4, 7, 5, At(2003, 1, 2, 10, 0), 2);
  // Points 15 and 5 minutes apart have no common step to be laid on, so the call fails and b keeps
  // its interval.
  EXPECT_FALSE(MergeBlks(a, b));
  EXPECT_EQ(b.logInterval, 5);
  // The gap runs from the end of the earlier range to the start of the later one: 10 - 5, then 25
  // - 20. For an enclosed range it goes negative, 25 - 100 = -75.
  EXPECT_EQ(RangeGap(10, 20, 0, 5), 5);
  EXPECT_EQ(RangeGap(10, 20, 25, 30), 5);
  EXPECT_EQ(RangeGap(0, 100, 25, 30), -75);
}

TEST_F(Merge, DebugTraceWhenEnabled) {
  // The setting is global and would outlast this test, so it is put back to 0 below. It is
  // switched on before the log is opened, and the log is closed before it is read.
  ProgramSettings.mergeDebugEnabled = 1;
  OpenMergeDebugLog();
  SiteContent content;
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  platform::FilePath out;
  FindMergeFile(platform::FilePath(Site(content)), platform::FilePath(mergeDir_), out);
  CloseMergeDebugLog();
  ProgramSettings.mergeDebugEnabled = 0;
  std::string log = testsupport::ReadFile(dirs_.Home() + "/MergeDebug.txt");
  EXPECT_NE(log.find("No merge files found, new merge file name:"), std::string::npos);
}

}  // namespace

namespace {

// Type and unit alone cannot tell these channels apart, so they have to be paired by position: the
// first with the first, the second with the second. The values 3 then 1, and 4 then 2, would show
// a mix-up.
TEST_F(Merge, TwoChannelsOfOneTypeStayApart) {
  SiteContent site, db;
  site.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2, [](uint32_t) { return 1.0f; }),
                   Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2, [](uint32_t) { return 2.0f; })};
  db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 9, 0), 2, [](uint32_t) { return 3.0f; }),
                 Channel(4, 7, 15, At(2003, 1, 2, 9, 0), 2, [](uint32_t) { return 4.0f; })};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ChannelList merged = Channels(dbPath);
  ASSERT_EQ(merged.Count(), 2u);
  EXPECT_EQ(merged.At(0)->values, (std::vector<float>{3, 3, 0, 0, 1, 1}));
  EXPECT_EQ(merged.At(1)->values, (std::vector<float>{4, 4, 0, 0, 2, 2}));
}

// A database whose event block cannot be read would be written back without it.
TEST_F(Merge, DatabaseWithAnUnreadableBlockIsLeftAlone) {
  SiteContent db;
  db.events = {"E1", "E2"};
  db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 4)};
  std::string dbPath = Db(db, "000");
  std::string bytes = testsupport::ReadFile(dbPath);
  int32_t evt = 0;
  uint32_t length = 0;
  // The four bytes at position 32 give the place of the event block, and the block begins with its
  // length. The true length is kept so that it can be put back at the end.
  std::memcpy(&evt, bytes.data() + 32, 4);
  std::memcpy(&length, bytes.data() + evt, 4);
  // A length far beyond the end of the file makes the block unreadable while the rest of the file
  // still loads.
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(bytes.data() + evt, &huge, 4);
  testsupport::WriteFile(dbPath, bytes);
  SiteFile damaged;
  // Load succeeds in spite of the damage, so its return value is not enough: DroppedBlocks is what
  // reveals the loss.
  ASSERT_TRUE(damaged.Load(platform::FilePath(dbPath)));
  EXPECT_TRUE(damaged.DroppedBlocks());

  SiteContent site;
  site.events = {"E3"};
  site.channels = {Channel(4, 7, 15, At(2003, 1, 2, 11, 0), 4)};
  std::string sitePath = Site(site);
  platform::FilePath out;
  ASSERT_TRUE(FindMergeFile(platform::FilePath(sitePath), platform::FilePath(mergeDir_), out));
  EXPECT_EQ(out.Utf8(), mergeDir_ + "/1234.001");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), out));
  // Naming the damaged database directly must fail as well, since MergeFiles can be called without
  // FindMergeFile.
  EXPECT_FALSE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  EXPECT_EQ(testsupport::ReadFile(dbPath), bytes);
  // Mended by hand, the old database still holds both events.
  std::memcpy(bytes.data() + evt, &length, 4);
  testsupport::WriteFile(dbPath, bytes);
  SiteFile mended;
  EventList events;
  ASSERT_TRUE(mended.Load(platform::FilePath(dbPath)) && mended.GetEvents(events));
  EXPECT_EQ(events.Lines(), (std::vector<std::string>{"E1", "E2"}));
}

// Site points without data never overwrite what the database holds.
TEST_F(Merge, SitePointsWithoutDataKeepTheDatabaseValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  SiteContent site, db;
  // Site 11:00..12:00: no data at 11:00 and 11:30, NaN at 11:45, data at 11:15 and 12:00.
  ChannelRecord s = Channel(
      4, 7, 15, At(2003, 1, 2, 11, 0), 5, [](uint32_t i) { return 100.0f + i; }, true);
  // Status 1 marks a point without data, here 11:00, 11:30 and 12:00. The point at 11:45 has
  // status 0 and is ruled out by its NaN alone.
  s.status = {1, 0, 1, 0, 1};
  s.values[3] = nan;
  // The same points on a second channel whose database range holds all of them.
  ChannelRecord inside = s;
  inside.channelType = 1;
  inside.unitCode = 41;
  site.channels = {s, inside};
  // Eight points end at 11:45, so at 12:00 neither side has data on the first channel. The second
  // channel has nine points and can supply 12:00 itself.
  db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 8, [](uint32_t i) { return 200.0f + i; }),
                 Channel(1, 41, 15, At(2003, 1, 2, 10, 0), 9, [](uint32_t i) { return 200.0f + i; })};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  ChannelList merged = Channels(dbPath);
  const ChannelRecord& c = *merged.At(0);
  //                                10:00 .. 10:45            11:00  11:15  11:30  11:45  12:00
  EXPECT_EQ(c.values, (std::vector<float>{200, 201, 202, 203, 204, 101, 206, 207, 0}));
  // Just the last point is without data; 11:00, 11:30 and 11:45 fell back to the database values
  // 204, 206 and 207.
  EXPECT_EQ(c.status, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
  const ChannelRecord& i = *merged.At(1);
  EXPECT_EQ(i.values, (std::vector<float>{200, 201, 202, 203, 204, 101, 206, 207, 208}));
  EXPECT_EQ(i.status, std::vector<uint8_t>(9, 0));
}

TEST_F(Merge, SiteIdsWithLettersOfTheCodePage) {
  SiteContent content;
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape.
  content.siteId =
      "\xC5"
      "by*";
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  std::string first = Site(content);
  platform::FilePath out;
  ASSERT_TRUE(FindMergeFile(platform::FilePath(first), platform::FilePath(mergeDir_), out));
  EXPECT_EQ(out.Utf8(), mergeDir_ +
                            "/\xC3\x85"
                            "by*.000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(first), out));
  // Follows directly on 10:00 and 10:15, so the second merge must bring the same database to four
  // points.
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 30), 2)};
  std::string second = Site(content, "second.abc");
  ASSERT_TRUE(FindMergeFile(platform::FilePath(second), platform::FilePath(mergeDir_), out));
  EXPECT_EQ(out.Utf8(), mergeDir_ +
                            "/\xC3\x85"
                            "by*.000");
  ASSERT_TRUE(MergeFiles(platform::FilePath(second), out));
  EXPECT_EQ(Channels(out.Utf8()).At(0)->pointCount, 4u);
}

TEST_F(Merge, OffGridMergeWritesNothing) {
  SiteContent site, db;
  // 10:05 is not a whole number of 15-minute steps from 10:00. MergeFiles has to notice this
  // itself, before writing, as the database is given to it directly.
  site.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 5), 2)};
  db.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 2)};
  std::string sitePath = Site(site), dbPath = Db(db, "000");
  std::string before = testsupport::ReadFile(dbPath);
  EXPECT_FALSE(MergeFiles(platform::FilePath(sitePath), platform::FilePath(dbPath)));
  EXPECT_EQ(testsupport::ReadFile(dbPath), before);
}

}  // namespace
