#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/SiteImport.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/SiteBuilder.h"

using testsupport::ReadFile;

namespace {

void AppendValues(const std::string& path, const std::vector<float>& values, const std::vector<uint8_t>& status = {}) {
  FILE* f = std::fopen(path.c_str(), "ab");
  std::fwrite(values.data(), 4, values.size(), f);
  if (!status.empty()) std::fwrite(status.data(), 1, status.size(), f);
  std::fclose(f);
}

ChannelHeader Header(int16_t type, uint32_t count, uint16_t minute0, uint16_t minute1) {
  ChannelHeader h;
  h.channelType = type;
  h.pointCount = count;
  h.logInterval = 15;
  h.unitCode = 7;
  h.startMonth = 1, h.startDay = 2, h.startYear = 3, h.startHour = 10, h.startMinute = minute0;
  h.endMonth = 1, h.endDay = 2, h.endYear = 3, h.endHour = 10, h.endMinute = minute1;
  return h;
}

// A Swedish site, in Windows-1252 as the file holds it: "Åsen Ö12" at "Bäck öst".
const std::string kSiteId =
                      "\xC5sen \xD6"
                      "12",
                  kLocation =
                      "B\xE4"
                      "ck \xF6st";

// A file written in the order a download writes it.
std::string WriteDownload(const std::string& path, int templateVersion, const std::string& history) {
  bool withTemplate = templateVersion != 0;
  SiteFileStream s(platform::FilePath(path), SiteFileStream::CREATE);
  EXPECT_EQ(s.OpenError(), 0);
  s.WriteField(SF_SIGNATURE, "       ");
  s.WriteField(SF_VERSION, 5);
  s.WriteField(SF_YEAR, 3);
  s.WriteField(SF_SITE_ID, kSiteId);
  s.WriteField(SF_LOCATION, kLocation);
  s.WriteField(SF_SERIAL, "ABC12345678");
  s.WriteField(SF_PROGRAM, "PGM:\r\nRP001=1\r\nDONE\r\n");
  s.WriteField(SF_EVENTS, "");
  s.WriteField(SF_HISTORY, history);
  s.BeginPrimaryDevice(1);
  float p[6] = {90, 0, 0, 0, 0, 0};
  s.WriteDeviceParams(p);
  s.WriteU16FromText("25 gpm");
  s.WriteField(SF_HIGH_ON, 0);
  s.WriteField(SF_HIGH, 0);
  s.WriteField(SF_LOW_ON, 0);
  s.WriteField(SF_LOW, 0);
  s.WriteField(SF_LEVEL_CONVERSION, 1);
  s.WriteField(SF_VELOCITY_CONVERSION, 1);
  s.WriteField(SF_STATUS, "CURR:\r\nOK\r\n");
  s.WriteField(SF_SUPPORT, 4);
  s.WriteField(SF_FILE_VERSION, 5.8);
  s.WriteField(SF_DOWNLOAD_TYPE, 1);
  s.WriteField(SF_TEMPLATE_VERSION, withTemplate ? templateVersion : -1);
  s.WriteField(SF_LOGGER_TYPE, 3);
  std::string area;
  if (withTemplate) {
    uint32_t sizes[2] = {114, templateVersion == 3 ? 2862u : 1666u};
    area.assign(reinterpret_cast<const char*>(sizes), 8);
    area.resize(8 + sizes[0] + sizes[1], '\0');
    area[8 + 114 + 10] = 7;
  }
  s.WriteField(SF_TEMPLATE, area);
  s.BeginChannels(2);
  s.WriteChannelHeader(Header(4, 3, 0, 30));
  s.Close();
  AppendValues(path, {1, 2, 3});
  s.PatchNextChannelOffset(platform::FilePath(path));
  s.WriteChannelHeader(Header(4, 0x80000000u | 2, 0, 15));
  s.Close();
  AppendValues(path, {8, 9}, {0, 1});
  s.PatchNextChannelOffset(platform::FilePath(path));
  EXPECT_EQ(s.CheckSignature(), 1);  // the placeholder until the end
  s.WriteField(SF_SIGNATURE, "*Tavro*");
  s.Close();
  EXPECT_FALSE(s.WriteFailed());
  return path;
}

class Stream : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
};

TEST_F(Stream, DownloadOrderGivesAFileTheModelLoads) {
  std::string path = WriteDownload(dirs_.Path("0102.ABC"), 2, "SAMP:");
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(path)));
  ProgramTemplate t;
  ASSERT_TRUE(f.GetTemplate(t));
  EXPECT_EQ(t.nonDestructiveV1->bytes[10], 7);
  PrimaryDeviceRecord d;
  ASSERT_TRUE(f.GetPrimaryDevice(d));
  EXPECT_EQ(d.flowUnits, 25);
  ChannelList ch;
  f.GetChannels(ch);
  ASSERT_EQ(ch.Count(), 2u);
  EXPECT_EQ(ch.At(1)->status, (std::vector<uint8_t>{0, 1}));
  ProgramList program;
  f.GetProgram(program);
  EXPECT_EQ(program.Lines(), (std::vector<std::string>{"PGM:", "RP001=1", "DONE"}));
}

TEST_F(Stream, LongTemplateIsKeptWhole) {
  std::string path = WriteDownload(dirs_.Path("v3"), 3, "");
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(path)));
  ProgramTemplate t;
  ASSERT_TRUE(f.GetTemplate(t));
  EXPECT_EQ(t.version, 3);
  EXPECT_EQ(t.nonDestructiveV1->bytes[10], 7);
}

TEST_F(Stream, ReadersTakeSingleBlocks) {
  std::string path = WriteDownload(dirs_.Path("0102.ABC"), 2, "SAMP:");
  SiteFileStream s(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(s.CheckSignature(), 0);
  EXPECT_EQ(s.ReadVersion(), 5);
  EXPECT_EQ(s.ReadSiteId(), kSiteId);
  EXPECT_EQ(s.ReadLocation(), kLocation);
  EXPECT_EQ(s.ReadChannelCount(), 2);
  EXPECT_EQ(s.ReadChannelTypes(), (std::vector<int16_t>{4, 4}));
  ChannelHeader h;
  ASSERT_EQ(s.FindChannel(4, h), 0);
  EXPECT_EQ(h.pointCount, 3u);  // the first of the two
  EXPECT_EQ(h.startMonth, 1);
  EXPECT_EQ(h.startDay, 2);
  EXPECT_EQ(s.FindChannel(12, h), 1);
  std::vector<float> v;
  EXPECT_EQ(s.ReadChannelValues(4, 2, v), 0);
  EXPECT_EQ(v, (std::vector<float>{1, 2}));
  EXPECT_EQ(s.ReadChannelValues(4, 4, v), 1);
  EXPECT_EQ(s.ReadDeviceType(), 1);
  EXPECT_EQ(s.ReadFlowUnits(), 25);
  EXPECT_FLOAT_EQ(s.ReadLevelConversion(), 1);
  EXPECT_EQ(s.ReadProgramText(), "PGM:\r\nRP001=1\r\nDONE\r\n");
  EXPECT_EQ(s.ReadTemplateVersion(), 2);
  EXPECT_EQ(s.TemplateSize(), 114u + 1666u);
  std::vector<uint8_t> tpl;
  ASSERT_TRUE(s.ReadTemplate(tpl));
  EXPECT_EQ(tpl.size(), 8u + 1780u);
}

TEST_F(Stream, EmptyTemplateAreaLeavesTheEntryZero) {
  std::string path = WriteDownload(dirs_.Path("0102.ABC"), 0, "");
  std::string bytes = ReadFile(path);
  int32_t entry;
  std::memcpy(&entry, bytes.data() + 52, 4);
  EXPECT_EQ(entry, 0);
  SiteFileStream s(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(s.TemplateSize(), 0u);
  SiteFile f;
  EXPECT_TRUE(f.Load(platform::FilePath(path)));
  EXPECT_FALSE(f.HasTemplate());
}

TEST_F(Stream, SampleHistoryCounts) {
  std::string samp = "SAMP:" + std::string(31, ' ') +
                     "\r\nTIME  DATE      RESULT\r\n"
                     "10:15 03/04/03    SUCCESS  bottle 1\r\n"
                     "11:15 03/04/03    FAILED   no liquid\r\n"
                     "12:15 03/04/03    SUCCESS  bottle 2\r\nDONE\r\n";
  std::string path = WriteDownload(dirs_.Path("a"), 0, samp);
  SiteFileStream s(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(s.CountSamples(1), 2);
  EXPECT_EQ(s.CountSamples(0), 1);
  std::string old = WriteDownload(dirs_.Path("b"), 0, "SAMP\r\n");
  EXPECT_EQ(SiteFileStream(platform::FilePath(old), SiteFileStream::READ).CountSamples(0), -1);
  std::string none = WriteDownload(dirs_.Path("c"), 0, "");
  EXPECT_EQ(SiteFileStream(platform::FilePath(none), SiteFileStream::READ).CountSamples(0), 0);

  DateTime t;
  EXPECT_EQ(ParseSampleLine("10:15 03/04/89    SUCCESS", t), 1);
  EXPECT_EQ(t.year, 2089);
  EXPECT_EQ(ParseSampleLine("10:15 03/04/90    FAILED   x", t), 0);
  EXPECT_EQ(t.year, 1990);
  EXPECT_EQ(ParseSampleLine("TIME  DATE      RESULT x", t), -1);
}

TEST_F(Stream, ForeignAndMissingFiles) {
  testsupport::WriteFile(dirs_.Path("x"), std::string(16, ' '));
  SiteFileStream s(platform::FilePath(dirs_.Path("x")), SiteFileStream::READ);
  EXPECT_EQ(s.CheckSignature(), 1);
  EXPECT_EQ(s.ReadChannelCount(), 0);
  EXPECT_TRUE(s.ReadChannelTypes().empty());
  SiteFileStream missing(platform::FilePath(dirs_.Path("none")), SiteFileStream::READ);
  EXPECT_EQ(missing.OpenError(), 16);
  EXPECT_EQ(missing.CheckSignature(), 1);
}

TEST_F(Stream, ChannelEntryAtTheTopOfItsRangeFindsNothing) {
  std::string bytes = ReadFile(WriteDownload(dirs_.Path("a.SIT"), 0, "SAMP:\r\nDONE\r\n"));
  const int32_t top = INT32_MAX;
  std::memcpy(bytes.data() + 16, &top, 4);  // the channel block's index entry
  testsupport::WriteFile(dirs_.Path("a.SIT"), bytes);
  SiteFileStream s(platform::FilePath(dirs_.Path("a.SIT")), SiteFileStream::READ);
  EXPECT_TRUE(s.ReadChannelTypes().empty());
  ChannelHeader h;
  EXPECT_EQ(s.FindChannel(4, h), 1);
}

class FlowLink : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
};

TEST_F(FlowLink, ExportBytes) {
  SiteContent content;
  ChannelRecord level = Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 3, [](uint32_t i) { return i == 1 ? -1.5f : 2.0f; });
  ChannelRecord temp = Channel(
      1, 42, 15, At(2003, 1, 2, 10, 0), 3, [](uint32_t) { return 20.25f; }, true);
  temp.status[2] = 1;
  ChannelRecord late = Channel(4, 7, 15, At(2003, 1, 2, 10, 15), 3);
  content.channels = {level, temp, late};
  std::string path = dirs_.Path("X.001");
  ASSERT_TRUE(WriteSite(path, content));
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(path)));
  ASSERT_TRUE(f.ExportFlowLinkCsv());
  EXPECT_TRUE(
      testsupport::SameBytes("Isco Quantity,Niv\345 1,Temperatur\r\n"
                             "Label,Niv\345 1,Temperatur\r\n"
                             "Units,in,\260F\r\n"
                             "Resolution,0.001000,0.001000\r\n"
                             "Significant Digits,8,8\r\n"
                             "01/02/2003 10:00:00,2.000,20.250\r\n"
                             "01/02/2003 10:15:00,-1.500,20.250\r\n"
                             "01/02/2003 10:30:00,2.000,\r\n",
                             ReadFile(path + ".fl.csv")));

  SiteFile unloaded;
  EXPECT_TRUE(unloaded.ExportFlowLinkCsv());  // nothing to write, nothing written
}

// An export that cannot be written fails with the system's reason and leaves nothing
// behind; through the callers' helper the user is told the path and the reason.
TEST_F(FlowLink, ExportThatCannotBeWrittenIsReported) {
  struct Case {
    const char* name;
    std::function<void(const std::string& dir)> spoil;
    const char* reason;
  } cases[] = {
      {"a directory in the export's place",
       [](const std::string& dir) { testsupport::MakeDirs(dir + "/X.001.fl.csv"); }, "Is a directory"},
      {"the site file's directory gone",
       [](const std::string& dir) {
         ASSERT_EQ(std::remove((dir + "/X.001").c_str()), 0);
         ASSERT_EQ(std::remove(dir.c_str()), 0);
       },
       "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = dirs_.Path(c.name);
    testsupport::MakeDirs(dir);
    SiteContent content;
    content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 3)};
    ASSERT_TRUE(WriteSite(dir + "/X.001", content));
    SiteFile f;
    ASSERT_TRUE(f.Load(platform::FilePath(dir + "/X.001")));
    c.spoil(dir);
    std::string reason;
    EXPECT_FALSE(f.ExportFlowLinkCsv(&reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_FALSE(std::filesystem::is_regular_file(dir + "/X.001.fl.csv"));
  }

  const std::string dir = dirs_.Path("shown");
  testsupport::MakeDirs(dir + "/X.001.fl.csv");
  SiteContent content;
  content.channels = {Channel(4, 7, 15, At(2003, 1, 2, 10, 0), 3)};
  ASSERT_TRUE(WriteSite(dir + "/X.001", content));
  ui_.messages.clear();
  EXPECT_FALSE(ExportFlowLinkCsvOf(platform::FilePath(dir + "/X.001")));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text,
            "ERROR: Cannot create " + testsupport::Shown(dir + "/X.001.fl.csv") + "\nIs a directory");
  // Nothing is left in the directory but the site file and the obstacle.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"X.001", "X.001.fl.csv"}));
}

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramSettings.useSiteSubDir = 0;
    ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")), 0);
    // Swedish letters and a blank, 200+ characters, as our users' data directories can be.
    ASSERT_EQ(SetDataDir(platform::FilePath(testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 230))), 0);
    platform::FilePath dataDir;
    GetDataDir(dataDir);
    dataDir_ = dataDir.Utf8();
  }
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
  std::string dataDir_;
};

TEST_F(Import, ChecksReportEachProblem) {
  std::string good = WriteDownload(dirs_.Path("good"), 0, "");
  EXPECT_TRUE(CheckSiteFileForImport(platform::FilePath(good)).ok);
  EXPECT_TRUE(ui_.messages.empty());

  // A version-4 file answered with no, and an old sample history: two messages.
  std::string bytes = ReadFile(good);
  bytes[8] = 4;
  testsupport::WriteFile(dirs_.Path("v4"), bytes);
  std::string old = WriteDownload(dirs_.Path("old"), 0, "SAMP\r\n");
  std::string oldBytes = ReadFile(old);
  oldBytes[8] = 4;
  testsupport::WriteFile(old, oldBytes);
  EXPECT_FALSE(CheckSiteFileForImport(platform::FilePath(old)).ok);
  EXPECT_EQ(ui_.questions.size(), 1u);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text.substr(0, 20), "This file was downlo");
  ui_.answers = {ANSWER_YES};
  EXPECT_TRUE(CheckSiteFileForImport(platform::FilePath(dirs_.Path("v4"))).ok);

  testsupport::WriteFile(dirs_.Path("foreign"), "hello world, not a site file");
  ui_.messages.clear();
  EXPECT_FALSE(CheckSiteFileForImport(platform::FilePath(dirs_.Path("foreign"))).ok);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(Import, CopyIntoTheSiteDataDirectory) {
  std::string src = WriteDownload(dirs_.Path("0102.ABC"), 0, "");
  platform::FilePath dest;
  EXPECT_EQ(ImportSiteFileCopy(platform::FilePath(src), &dest), ImportCopyResult::Copied);
  EXPECT_EQ(dest.Utf8(), dataDir_ + "/0102.ABC");
  EXPECT_EQ(ReadFile(dest.Utf8()), ReadFile(src));
  // Already in place: nothing to copy.
  EXPECT_EQ(ImportSiteFileCopy(dest), ImportCopyResult::InPlace);
  EXPECT_EQ(ImportSiteFileCopy(platform::FilePath(dataDir_ + "/./0102.ABC")), ImportCopyResult::InPlace);
  // A file of that name exists: no keeps it, yes overwrites.
  testsupport::WriteFile(dest.Utf8(), "older");
  EXPECT_EQ(ImportSiteFileCopy(platform::FilePath(src)), ImportCopyResult::AskAgain);
  EXPECT_EQ(ReadFile(dest.Utf8()), "older");
  ui_.answers = {ANSWER_YES};
  EXPECT_EQ(ImportSiteFileCopy(platform::FilePath(src)), ImportCopyResult::Copied);
  EXPECT_EQ(ReadFile(dest.Utf8()), ReadFile(src));
}

TEST_F(Import, ADestinationThatCannotBeWrittenIsNamedAsTheWindowShowsIt) {
  // "Mät data å" in UTF-8 on disk, and long: 240 bytes.
  std::string data = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data \xC3\xA5"), 240);
  ASSERT_EQ(SetDataDir(platform::FilePath(data)), 0);
  std::string src = WriteDownload(dirs_.Path("0102.ABC"), 0, "");
  testsupport::MakeDirs(data + "/0102.ABC/taken");  // a directory holds the name
  ui_.answers = {ANSWER_YES};
  EXPECT_EQ(ImportSiteFileCopy(platform::FilePath(src)), ImportCopyResult::CopyFailed);
  ASSERT_EQ(ui_.messages.size(), 1u);
  std::string shown = platform::ShownPath(platform::FilePath(data + "/0102.ABC")).Bytes();
  EXPECT_EQ(ui_.messages[0].text, "ERROR: Cannot create " + shown + "\nIs a directory");
}

}  // namespace
