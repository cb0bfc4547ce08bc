/*
 * Loads the generated site files and checks the CSV, XML and FlowLink CSV written from them, then
 * the text helpers beneath those writers. A test typically copies a fixture, loads it through
 * LoadSite, saves it and reads the output back, either whole against golden files and outside
 * checkers or as single lines. Tests that compare local times pin the zone first, since the times
 * in the output follow TZ.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "pellix/OutputText.h"
#include "pellix/SiteFile.h"
#include "pellix/tests/Fixtures.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

using namespace pellix;
using pellix::test::CopyFixture;
using pellix::test::Lines;
using platform::FilePath;

namespace {

// North American rules of 2004: summer time from the first Sunday of April to the last
// Sunday of October.
constexpr const char* kZone = "EST5EDT,M4.1.0,M10.5.0";

// Picks the reader class from the version in the file: 5 needs CSiteFileV5, other versions take
// the base class. It returns a value, so it can only use EXPECT; after a failed load the caller
// still gets a non-null object.
std::unique_ptr<CSiteFile> LoadSite(const std::string& path) {
  uint16_t version = 0;
  EXPECT_TRUE(ProbeSiteFileVersion(FilePath(path), version)) << path;
  std::unique_ptr<CSiteFile> site = version == 5 ? std::make_unique<CSiteFileV5>() : std::make_unique<CSiteFile>();
  EXPECT_TRUE(site->Load(FilePath(path))) << path << " error " << site->GetErrorCode();
  return site;
}

// Golden files hold the exact bytes; PELLIX_UPDATE_GOLDEN=1 rewrites them on purpose.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string golden = testsupport::SourcePath("pellix/tests/golden/" + name);
  const char* update = std::getenv("PELLIX_UPDATE_GOLDEN");
  if (update && *update == '1') {
    testsupport::WriteFile(golden, actual);
    return;
  }
  // ASSERT returns from this helper only, so the calling test goes on with its other checks. It
  // also keeps ReadFile from being called on a golden file that does not exist.
  ASSERT_TRUE(platform::FileExists(platform::FilePath(golden)))
      << golden << " (run with PELLIX_UPDATE_GOLDEN=1 to make it)";
  EXPECT_TRUE(testsupport::SameBytes(testsupport::ReadFile(golden), actual)) << name;
}

// Writes the expected rows beside the output and lets a script compare the two; an exit status
// other than 0 fails the test. The paths stand in single quotes for the shell, so they must not
// hold a single quote themselves.
void ExpectCsvRows(const std::string& file, const std::string& rowsJson) {
  const std::string json = file + ".expect.json";
  testsupport::WriteFile(json, rowsJson);
  const std::string script = testsupport::SourcePath("pellix/tests/check_csv.py");
  EXPECT_EQ(test::Run("python3 '" + script + "' '" + file + "' '" + json + "'"), 0) << file;
}

void ExpectWellFormedXml(const std::string& file) { EXPECT_EQ(test::Run("xmllint --noout '" + file + "'"), 0) << file; }

}  // namespace

TEST(SiteFileOutput, GoldenDumps) {
  testsupport::TestDirs dirs;
  test::ScopedTz tz(kZone);
  // The dumps name the site file by the path it was loaded with, so relative names keep the golden
  // bytes the same in whatever directory the test runs. cwd is declared after dirs and so is
  // undone before it.
  test::ScopedCwd cwd(dirs.Root());
  const struct {
    const char* file;
    bool flowLink;
    bool siteNameLine;
    const char* csvRows;
  } cases[] = {
      {"v4.123", true, false,
       R"([["SiteLocation:", "Bridge \"North\", A&B <\u00e4>"], ["S\"2"], ["Flow, meter"],
           ["StartTime (MM/DD/YYYY HH:MM):", "01/31/2004 23:50"], ["02/01/2004 00:05", "2", "1"]])"},
      {"v5t1.123", true, false, R"([["PagerNumber1:", "a,b"], ["SiteLocation:", "River <East> & \u00e4ngen"]])"},
      {"v5t2.123", true, true, R"([["LevelPriorities:", "1"], ["LevelPriorities:", ""]])"},
      {"v5t3.123", true, true, R"([["SiteId:", "S,3"], ["PumpCapacity:", "10.000000,20.000000,30.000000"]])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CopyFixture(c.file, dirs.Root());
    auto site = LoadSite(c.file);
    const std::string base = c.file;
    ASSERT_TRUE(site->SaveAsCsv(FilePath(base + ".csv"), kAllBlocks));
    ASSERT_TRUE(site->SaveAsXml(FilePath(base + ".xml"), kAllBlocks));
    ExpectGolden(base + ".csv", testsupport::ReadFile(base + ".csv"));
    ExpectGolden(base + ".xml", testsupport::ReadFile(base + ".xml"));
    ExpectWellFormedXml(base + ".xml");
    ExpectCsvRows(base + ".csv", c.csvRows);
    if (c.flowLink) {
      ASSERT_TRUE(site->SaveAsFlowLinkCsv(FilePath(base + ".fl.csv"), c.siteNameLine));
      ExpectGolden(base + ".fl.csv", testsupport::ReadFile(base + ".fl.csv"));
    }
  }
  // These checks read files the loop has left in the working directory, so they must come after
  // it.
  ExpectCsvRows("v5t3.123.fl.csv", R"([["Site Name", "S,3", "S,3"], ["Units", "ft", "cfs"],
      ["Resolution", "0.001000", "0.001000"], ["01/31/2004 23:50", "12.5", "1"]])");
  // 23:50 plus one 15-minute step is 00:05 the next day, so this row holds the second point of
  // three channels. The status byte that the plain CSV prints after the flow value 2 is not in it.
  ExpectCsvRows("v4.123.fl.csv", R"([["Units", "ft", "cfs", "mm"], ["02/01/2004 00:05", "0.0001", "2", "8"]])");
}

TEST(SiteFileOutput, ItemsThatMatter) {
  testsupport::TestDirs dirs;
  test::ScopedTz tz(kZone);
  test::ScopedCwd cwd(dirs.Root());
  CopyFixture("v4.123", dirs.Root());
  CopyFixture("v5t2.123", dirs.Root());
  CopyFixture("v5t3.123", dirs.Root());
  auto v4 = LoadSite("v4.123");
  ASSERT_TRUE(v4->SaveAsCsv(FilePath("v4.csv"), kAllBlocks));
  const auto csv = Lines(testsupport::ReadFile("v4.csv"));
  auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // Points cross midnight and the month; the recorded end of the first two channels fits.
  for (const char* line : {"01/31/2004 23:50,12.5", "02/01/2004 00:05,0.0001", "02/01/2004 00:20,1e-05",
                           "02/01/2004 00:35,1.23457e+08", "02/01/2004 00:05,2,1", "LoSetPt:,Disabled",
                           "Type:,Level 1",  // type 12 is named as type 4
                           "Units:,"})       // unit code 52
    EXPECT_TRUE(has(csv, line)) << line;
  // Only the third channel's recorded end (00:20) differs from its five points (00:50).
  int corrections = 0;
  // The points lie 15 minutes apart, so the fifth comes 4 * 15 minutes after 23:50, at 00:50.
  // rfind with position 0 tests only the start of the line.
  for (const auto& line : csv)
    if (line.rfind("\"CorrectEndTime", 0) == 0) {
      ++corrections;
      EXPECT_EQ(line, "\"CorrectEndTime (MM/DD/YYYY HH:MM):\",02/01/2004 00:50,");
    }
  EXPECT_EQ(corrections, 1);

  // Template fields of the later revisions.
  auto v3 = LoadSite("v5t3.123");
  ASSERT_TRUE(v3->SaveAsCsv(FilePath("v3.csv"), kAllBlocks));
  ASSERT_TRUE(v3->SaveAsXml(FilePath("v3.xml"), kAllBlocks));
  const auto v3csv = Lines(testsupport::ReadFile("v3.csv"));
  const auto v3xml = Lines(testsupport::ReadFile("v3.xml"));
  for (const char* line :
       {"ProgramState:,65535", "PrimaryDev:,-1", "SerialNumber:,4711", "PagerServicePhoneNum:,12345678901234567",
        "LevelPriorities:,1", "StormTirgger:,2", "DestructiveBlockV1:", "Non-DestructiveBlockV1:",
        "DestructiveBlockV2:", "Non-DestructiveBlockV2:", "Non-DestructiveBlockV3:"})
    EXPECT_TRUE(has(v3csv, line)) << line;
  // The CSV prints this priority as the character 1, the XML as its code 49. In the location one
  // Windows-1252 byte becomes two UTF-8 bytes, and the markup characters are escaped.
  for (const char* line :
       {"<LevelPriorities>49</LevelPriorities>", "<SiteLocation>River &lt;East&gt; &amp; \xC3\xA4ngen</SiteLocation>",
        "<StormTrigger>2</StormTrigger>"})
    EXPECT_TRUE(has(v3xml, line)) << line;
  // The sixteenth input's name lies past the 2862 bytes of the block.
  EXPECT_TRUE(has(v3csv, "Name:,Input 14"));
  EXPECT_FALSE(has(v3csv, "Name:,Input 15"));
  EXPECT_FALSE(has(v3csv, "DestructiveBlockV3:"));

  // A revision-2 block of 1666 bytes: the last six bytes of its own part read as zero.
  auto v2 = LoadSite("v5t2.123");
  ASSERT_TRUE(v2->SaveAsCsv(FilePath("v2.csv"), kAllBlocks));
  const auto v2csv = Lines(testsupport::ReadFile("v2.csv"));
  for (const char* line :
       {"UltraSonicDeadBand2:,7.000000", "UltraSonicDeadBand2:,0.000000", "UltraSonicDeadBandUnits2:,0"})
    EXPECT_TRUE(has(v2csv, line)) << line;
  EXPECT_FALSE(has(v2csv, "Non-DestructiveBlockV3:"));
}

TEST(SiteFileOutput, NoBlocksChosen) {
  testsupport::TestDirs dirs;
  test::ScopedTz tz(kZone);
  const std::string path = CopyFixture("v5t1.123", dirs.Root());
  auto site = LoadSite(path);
  const BlockFlags none{};
  ASSERT_TRUE(site->SaveAsCsv(FilePath(path + ".csv"), none));
  ASSERT_TRUE(site->SaveAsXml(FilePath(path + ".xml"), none));
  const auto csv = Lines(testsupport::ReadFile(path + ".csv"));
  // With no blocks chosen ten lines remain, the last two empty. The count is asserted because a
  // shorter vector would be indexed past its end below.
  ASSERT_EQ(csv.size(), 10u);
  EXPECT_EQ(csv[8], "");
  EXPECT_EQ(csv[9], "");
  const std::string xml = testsupport::ReadFile(path + ".xml");
  EXPECT_NE(xml.find("<TemplateBlk>\r\n</TemplateBlk>\r\n</SiteFile>\r\n"), std::string::npos) << xml;
  ExpectWellFormedXml(path + ".xml");

  // Output that cannot be opened.
  EXPECT_FALSE(site->SaveAsCsv(FilePath(dirs.Path("missing/dir/x.csv")), kAllBlocks));
  EXPECT_EQ(site->GetErrorCode(), kErrOutputNotOpened);
}

// The site file's path is written in the encoding of each output: in the CSV as its site
// texts are (Windows-1252), in the XML as it declares (UTF-8). A name that is not UTF-8
// takes nothing else of the path with it.
TEST(SiteFileOutput, PathFileInTheEncodingOfTheOutput) {
  testsupport::TestDirs dirs;
  test::ScopedTz tz(kZone);
  const std::string dir = testsupport::LongDirectory(dirs.Path("M\xC3\xA4t data"), 240);
  // In the second name E4 would start a three-byte UTF-8 sequence, but the letter s follows. That
  // one byte becomes EF BF BD, which is U+FFFD, and the s stays.
  const struct {
    const char* name;
    const char* inXml;
  } cases[] = {
      {"N\xC3\xA4s \xC3\x96 0601.123", "N\xC3\xA4s \xC3\x96 0601.123"},
      {"N\xE4s 0601.123", "N\xEF\xBF\xBDs 0601.123"},  // a Latin-1 name from elsewhere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inXml);
    const std::string path = dir + "/" + c.name;
    testsupport::WriteFile(path, testsupport::ReadFile(test::FixtureDir() + "/v4.123"));
    auto site = LoadSite(path);
    ASSERT_TRUE(site->SaveAsCsv(FilePath(path + ".csv"), kAllBlocks));
    ASSERT_TRUE(site->SaveAsXml(FilePath(path + ".xml"), kAllBlocks));
    EXPECT_EQ(Lines(testsupport::ReadFile(path + ".csv"))[0], "PathFile:,\"" + testsupport::Shown(path) + "\"");
    const auto xml = Lines(testsupport::ReadFile(path + ".xml"));
    ASSERT_GT(xml.size(), 2u);
    EXPECT_EQ(xml[2], "<PathFile>\"" + dir + "/" + c.inXml + "\"</PathFile>");
    ExpectWellFormedXml(path + ".xml");
  }
}

TEST(SiteFileOutput, DaylightSavingChange) {
  testsupport::TestDirs dirs;
  test::ScopedTz tz(kZone);
  const std::string path = CopyFixture("dst.123", dirs.Root());
  auto site = LoadSite(path);
  ASSERT_TRUE(site->SaveAsCsv(FilePath(path + ".csv"), kAllBlocks));
  ASSERT_TRUE(site->SaveAsFlowLinkCsv(FilePath(path + ".fl.csv"), false));
  const auto csv = Lines(testsupport::ReadFile(path + ".csv"));
  ASSERT_GT(csv.size(), 8u);
  // The last eight lines are the six points and two more lines. The points lie 30 minutes apart,
  // so the third, 02:00 in standard time, shows as 03:00; the last is 03:30 in standard time and
  // 04:30 in summer time.
  const std::vector<std::string> points(csv.end() - 8, csv.end() - 2);
  // Local time skips from 02:00 to 03:00.
  EXPECT_EQ(points, (std::vector<std::string>{"04/04/2004 01:00,1", "04/04/2004 01:30,2", "04/04/2004 03:00,3",
                                              "04/04/2004 03:30,4", "04/04/2004 04:00,5", "04/04/2004 04:30,6"}));
  // The end check counts in standard time and shows the end in summer time.
  EXPECT_NE(std::find(csv.begin(), csv.end(), "\"CorrectEndTime (MM/DD/YYYY HH:MM):\",04/04/2004 04:30,DST"),
            csv.end());
  const auto fl = Lines(testsupport::ReadFile(path + ".fl.csv"));
  // Five lines stand before the six points, so index 7 is the third point, the first after the
  // change.
  ASSERT_EQ(fl.size(), 11u);
  EXPECT_EQ(fl[7], "04/04/2004 03:00,3");
}

TEST(SiteFileOutput, FlowLinkRefusesChannelsThatDiffer) {
  testsupport::TestDirs dirs;
  const std::string path = CopyFixture("differ.123", dirs.Root());
  auto site = LoadSite(path);
  // FlowLink rows share one time column, so channels with different intervals do not fit in them.
  // The refusal gives an error code, a reason and an .errlog line, and leaves no output file
  // behind.
  EXPECT_FALSE(site->SaveAsFlowLinkCsv(FilePath(path + ".fl.csv"), true));
  EXPECT_EQ(site->GetErrorCode(), kErrChannelsDiffer);
  EXPECT_EQ(site->GetErrorReason(), "Channel data has different logging intervals");
  EXPECT_FALSE(platform::FileExists(platform::FilePath(path + ".fl.csv")));
  EXPECT_EQ(testsupport::ReadFile(path + ".errlog"), "Channel data has different logging intervals\r\n");
}

// Every write is checked: a device that refuses the bytes makes the output fail.
TEST(OutputText, FailedWriteIsKept) {
  FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  {
    // The inner scope ends out before fclose, so it cannot write to a closed stream.
    OutText out(full);
    // Put only collects the text, so the error shows at Flush, when the device answers with
    // ENOSPC.
    out.Put("some text\n");
    EXPECT_FALSE(out.Failed());
    out.Flush();
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.Error(), ENOSPC);
  }
  std::fclose(full);
}

// The table pins G to the %g format: six significant digits, with exponent form from 1e6 up and
// below 0.0001. So 123456789 gives 1.23457e+08, while 100000 and 0.0001 stay plain.
TEST(OutputText, NumberAndTextForms) {
  const struct {
    double v;
    const char* g;
  } gs[] = {{12.5, "12.5"}, {0.0001, "0.0001"},   {1e-5, "1e-05"}, {123456789.0, "1.23457e+08"}, {-3.25, "-3.25"},
            {0.0, "0"},     {100000.0, "100000"}, {1e6, "1e+06"},  {double(0.1f), "0.1"}};
  for (const auto& c : gs) {
    char ref[64];
    std::snprintf(ref, sizeof ref, "%g", c.v);
    EXPECT_EQ(G(c.v), ref);
    EXPECT_EQ(G(c.v), c.g);
  }
  // This text is 46 characters long (39 digits, the point and six decimals), so a short number
  // buffer would not hold it.
  EXPECT_EQ(F(3.4e38f), "339999995214436424907732413799364296704.000000");
  EXPECT_EQ(CsvQuoted("a\"b"), "a\"\"b");
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  // Octal 344 is the Windows-1252 letter that becomes C3 A4. The control byte 01 is not allowed in
  // XML 1.0 and becomes U+FFFD.
  EXPECT_EQ(XmlText("<a & \344\x01>"), "&lt;a &amp; \xC3\xA4\xEF\xBF\xBD&gt;");
  // Only well-formed UTF-8 of a path reaches the XML: an overlong form, a surrogate, a cut
  // sequence and a code point beyond U+10FFFF each become U+FFFD.
  EXPECT_EQ(XmlPath(platform::FilePath("/\xC3\xA5/\xF0\x9F\x98\x80<\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80.\xC3")),
            "/\xC3\xA5/\xF0\x9F\x98\x80&lt;\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.\xEF\xBF\xBD");
}
