#include <gtest/gtest.h>

#include "fluvian/sitedata/SiteBrowser.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/testsupport/SiteFixtures.h"
#include "platform/testsupport/TestSupport.h"

namespace {
using testsupport::SiteFixture;

// Every fixture loads without a warning, holds the channels, span and site id it promises
// and is listed by the site browser; a second write gives the same bytes.
TEST(SiteFixturesTest, EachFixtureIsAWholeSiteFileAsDescribed) {
  testsupport::TestDirs dirs;
  const std::string data = dirs.Path("DATA");
  for (SiteFixture which :
       {SiteFixture::FlowMeter12, SiteFixture::Channels30, SiteFixture::YearOfMinutes, SiteFixture::Swedish}) {
    const auto& info = testsupport::SiteFixtureOf(which);
    SCOPED_TRACE(info.fileName);
    const std::string path = testsupport::WriteSiteFixture(which, data);
    ASSERT_FALSE(path.empty());
    SiteFile f;
    ASSERT_TRUE(f.Load(platform::FilePath(path)));
    EXPECT_EQ(f.LastValidationSeverity(), 0);
    SiteStrings strings;
    ASSERT_TRUE(f.GetSiteStrings(strings));
    EXPECT_EQ(strings.siteId, info.siteIdCp1252);
    ChannelList channels;
    ASSERT_TRUE(f.TakeChannels(channels));
    ASSERT_EQ(channels.Count(), info.channelTypes.size());
    for (uint32_t i = 0; i < channels.Count(); ++i) {
      const ChannelRecord& c = *channels.At(i);
      EXPECT_EQ(c.channelType, info.channelTypes[i]);
      EXPECT_EQ(c.pointCount, info.points);
      EXPECT_EQ(c.logInterval, info.logInterval);
      EXPECT_EQ(c.start,
                (ChannelTime{uint16_t(info.startMonth), uint16_t(info.startDay), uint16_t(info.startYear), 0, 0}));
    }
    PrimaryDeviceRecord device;
    EXPECT_TRUE(f.GetPrimaryDevice(device));
    // The status block is a "?CURR" reply as the instrument gives it: between "CURR:" and
    // "DONE" every line starts with a blank and its kind digit.
    StatusList status;
    ASSERT_TRUE(f.GetStatus(status));
    ASSERT_GT(status.Count(), 2u);
    EXPECT_STREQ(status.At(0), "CURR:");
    EXPECT_STREQ(status.At(status.Count() - 1), "DONE");
    for (uint32_t i = 1; i + 1 < status.Count(); ++i) {
      const std::string line = status.At(i);
      EXPECT_TRUE(line.size() > 2 && line[0] == ' ' && line[1] >= '0' && line[1] <= '7') << line;
    }
    EXPECT_TRUE(testsupport::SameBytes(
        testsupport::ReadFile(path), testsupport::ReadFile(testsupport::WriteSiteFixture(which, dirs.Path("again")))));
  }
  EXPECT_EQ(ListSiteDirRows(platform::FilePath(data)).size(), 4u);
}

TEST(SiteFixturesTest, TheYearEndsOnItsLastMinuteAndTheLevelVaries) {
  testsupport::TestDirs dirs;
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(testsupport::WriteSiteFixture(SiteFixture::YearOfMinutes, dirs.Path("DATA")))));
  ChannelList channels;
  ASSERT_TRUE(f.TakeChannels(channels));
  const ChannelRecord& level = *channels.At(0);
  EXPECT_EQ(level.end, (ChannelTime{12, 31, 2025, 23, 59}));
  float low = level.values[0], high = level.values[0];
  for (float v : level.values) low = std::min(low, v), high = std::max(high, v);
  EXPECT_GT(high - low, 1.0f);
}

// The Swedish site id keeps å, ä, ö and its blank in the file, the database's file name
// and the browser's row.
TEST(SiteFixturesTest, SwedishSiteIdReachesFileNamesAndRows) {
  testsupport::TestDirs dirs;
  const std::string data = dirs.Path("DATA");
  const std::string db = testsupport::WriteSiteDatabaseFixture(SiteFixture::Swedish, data);
  EXPECT_EQ(db, data + "/MERGE/Ärtöå 12.000");
  const auto rows = ListSiteDirRows(platform::FilePath(data + "/MERGE"), platform::FilePath(data + "/EDIT"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].editPath.Utf8(), data + "/EDIT/Ärtöå 12.000");
  testsupport::WriteSiteFixture(SiteFixture::Swedish, data);
  const auto files = ListSiteDirRows(platform::FilePath(data));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].text.Bytes().find("\xC4rt\xF6\xE5 12"), std::string::npos) << files[0].text.Bytes();
}

}  // namespace
