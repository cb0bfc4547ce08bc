#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::SameBytes;

namespace {

// Files built by the independent fixture writer from the format tables.
class Fixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Where our users keep site files: å and a blank in a path of 230 characters.
    dir_ = testsupport::LongDirectory(
        std::string(std::getenv("FLUVIAN_TEST_TMP") ? std::getenv("FLUVIAN_TEST_TMP") : "/tmp") + "/sitefixtures", 230);
    std::string cmd =
        "python3 '" + testsupport::SourcePath("fluvian/sitedata/tests/sitefixture.py") + "' '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  static std::string F(const std::string& name) { return dir_ + "/" + name + ".site"; }
  static std::string dir_;
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
};
std::string Fixtures::dir_;

TEST_F(Fixtures, FullVersion5FileLoadsEveryBlock) {
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(F("v5_full"))));
  EXPECT_TRUE(f.IsLoaded());
  SiteFileHeader h;
  ASSERT_TRUE(f.GetHeader(h));
  EXPECT_EQ(h.version, 5);
  EXPECT_EQ(h.year, 2003);
  SiteStrings s;
  ASSERT_TRUE(f.GetSiteStrings(s));
  EXPECT_EQ(s.siteId, "\xC5sen 12");  // "Åsen 12" at "Norra ån", as the file holds them
  EXPECT_EQ(s.location, "Norra \xE5n");
  TraceList trace;
  ASSERT_TRUE(f.GetTrace(trace));
  ASSERT_EQ(trace.Count(), 1u);
  EXPECT_STREQ(trace.At(0), "ABC12345678");
  ProgramList program;
  ASSERT_TRUE(f.GetProgram(program));
  ASSERT_EQ(program.Count(), 2u);
  EXPECT_STREQ(program.At(0), "PGM: line1");
  PrimaryDeviceRecord d;
  ASSERT_TRUE(f.GetPrimaryDevice(d));
  EXPECT_EQ(d.type, 17);
  EXPECT_EQ(d.table.pointCount, 100);
  EXPECT_FLOAT_EQ(d.table.flows[2], 5.0f);
  EXPECT_EQ(d.tableHeadUnits, 9);
  ProgramTemplate t;
  ASSERT_TRUE(f.GetTemplate(t));
  EXPECT_EQ(t.version, 2);
  EXPECT_EQ(t.nonDestructiveV1->U16(1404), 0x1234);
  EXPECT_EQ(t.nonDestructiveV2->bytes[27], 24);
  ChannelList ch;
  ASSERT_TRUE(f.GetChannels(ch));
  ASSERT_EQ(ch.Count(), 2u);
  const ChannelRecord& c = *ch.At(1);
  EXPECT_EQ(c.channelType, 12);
  EXPECT_TRUE(c.hasStatus);
  EXPECT_EQ(c.pointCount, 3u);
  EXPECT_FLOAT_EQ(c.values[1], -1.25f);
  EXPECT_EQ(c.status, (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(c.start, (ChannelTime{1, 2, 2003, 10, 0}));
  EXPECT_TRUE(ui_.messages.empty());
}

// A whole-file save gives exactly the bytes the format tables prescribe: version 5,
// the template with the container's sizes, offsets recomputed.
TEST_F(Fixtures, SaveGivesTheFormatsBytes) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"v5_full", "v5_full_saved"}, {"v4", "v4_saved"}, {"zero_channels", "zero_channels"}, {"no_device", "no_device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    SiteFile f;
    ASSERT_TRUE(f.Load(platform::FilePath(F(c.input))));
    std::string out = dirs_.Path(std::string(c.input) + ".out");
    ASSERT_TRUE(f.Save(platform::FilePath(out)));
    EXPECT_TRUE(SameBytes(ReadFile(F(c.expected)), ReadFile(out)));
    SiteFile again;
    EXPECT_TRUE(again.Load(platform::FilePath(out)));
  }
}

TEST_F(Fixtures, Version4AndEmptyFiles) {
  SiteFile v4;
  ASSERT_TRUE(v4.Load(platform::FilePath(F("v4"))));
  EXPECT_FALSE(v4.HasTemplate());
  EXPECT_TRUE(v4.HasPrimaryDevice());

  SiteFile zero;
  ASSERT_TRUE(zero.Load(platform::FilePath(F("zero_channels"))));
  ChannelList ch;
  EXPECT_TRUE(zero.GetChannels(ch));
  EXPECT_EQ(ch.Count(), 0u);

  SiteFile none;
  ASSERT_TRUE(none.Load(platform::FilePath(F("no_device"))));
  PrimaryDeviceRecord d;
  d.type = 5;
  EXPECT_FALSE(none.GetPrimaryDevice(d));
  EXPECT_EQ(d.type, -1);
  EXPECT_FALSE(none.HasPrimaryDevice());
  SiteStrings s;
  none.GetSiteStrings(s);
  EXPECT_EQ(s.location, "");
}

// One field changed in a good file: the load's result, the recorded code, the severity
// and the message the user sees.
TEST_F(Fixtures, CorruptionsGiveTheirErrors) {
  struct Case {
    const char* name;
    bool loads;
    int code;
    int severity;
    const char* shown;  // title of the box shown, "" for none
  } cases[] = {
      {"signature_case", false, SFE_TOKEN, 0, ""},
      {"signature_no_nul", false, SFE_TOKEN, 0, ""},
      {"version_6", false, SFE_VERSION, 0, ""},
      {"version_4_count_10", false, SFE_INDEX_COUNT, 0, ""},
      {"index_count_9", false, SFE_INDEX_COUNT, 0, ""},
      {"index_negative", false, SFE_INDEX_VALUE, 0, ""},
      {"index_order", false, SFE_INDEX_VALUE, 0, "Tavro File Error"},
      {"site_loc_len", false, SFE_SITE_LOC_LEN, 0, ""},
      {"chan_beyond_eof", false, SFE_READ_PAST_END, 0, ""},
      {"channel_count_100", false, 0, 0, ""},
      {"data_offset", false, SFE_CHNL_DATA_LOC, 0, ""},
      {"next_offset", false, SFE_CHNL_LOC, 0, ""},
      {"point_count_huge", false, SFE_READ_PAST_END, 0, ""},
      {"truncated_in_channel", false, SFE_READ_PAST_END, 0, ""},
      {"text_length_huge", true, SFE_READ_PAST_END, 0, ""},
      {"year_92", false, 0, kSeverityCritical, "Site File Error"},
      {"channel_type_24", false, 0, kSeverityCritical, "Site File Error"},
      {"unit_52", false, 0, kSeverityCritical, "Site File Error"},
      {"month_13", false, 0, kSeverityCritical, "Site File Error"},
      {"interval_0", false, 0, kSeverityCritical, "Site File Error"},
      {"end_before_start", false, 0, kSeverityCritical, "Site File Error"},
      {"count_over_span", false, 0, kSeverityCritical, "Site File Error"},
      {"serial_short", true, 0, kSeverityWarning, ""},
      {"program_control_char", true, 0, kSeverityWarning, ""},
      {"device_type_30", true, 0, kSeverityWarning, ""},
      {"device_flow_units_0", true, 0, kSeverityWarning, ""},
      {"template_dsize", true, SFE_TPL_DESTRUCTIVE_SIZE, 0, ""},
      {"template_ndsize", true, SFE_TPL_NON_DESTRUCTIVE_SIZE, 0, ""},
      {"template_enabled_2", true, 0, kSeverityWarning, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.messages.clear();
    SiteFile f;
    EXPECT_EQ(f.Load(platform::FilePath(F(std::string("corrupt_") + c.name))), c.loads);
    EXPECT_EQ(f.IsLoaded(), c.loads);
    EXPECT_EQ(f.LastErrorCode(), c.code);
    EXPECT_EQ(f.LastValidationSeverity(), c.severity);
    if (*c.shown) {
      ASSERT_EQ(ui_.messages.size(), 1u);
      EXPECT_EQ(ui_.messages[0].title, c.shown);
    } else {
      EXPECT_TRUE(ui_.messages.empty());
    }
  }
}

// The index message names the file as windows show it, whole: Swedish letters, a blank and
// a deep data directory.
TEST_F(Fixtures, IndexMessageShowsThePathAsWindowText) {
  const std::string path =
      testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 1100) + "/\xC3\x84rt\xC3\xB6\xC3\xA5 12.site";
  testsupport::WriteFile(path, ReadFile(F("corrupt_index_order")));
  SiteFile f;
  EXPECT_FALSE(f.Load(platform::FilePath(path)));
  ASSERT_EQ(ui_.messages.size(), 1u);
  const std::string& text = ui_.messages[0].text;
  EXPECT_EQ(text.rfind("File: " + testsupport::Shown(path) + "\nInvalid index value: Chan: ", 0), 0u) << text;
  EXPECT_NE(text.find(", Template: "), std::string::npos) << text;
}

TEST_F(Fixtures, WarningsDropOnlyTheirBlock) {
  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(F("corrupt_program_control_char"))));
  ProgramList p;
  EXPECT_FALSE(f.GetProgram(p));
  EventList e;
  EXPECT_TRUE(f.GetEvents(e));

  SiteFile t;
  ASSERT_TRUE(t.Load(platform::FilePath(F("corrupt_template_enabled_2"))));
  EXPECT_FALSE(t.HasTemplate());

  SiteFile s;
  ASSERT_TRUE(s.Load(platform::FilePath(F("corrupt_serial_short"))));
  TraceList tr;
  EXPECT_FALSE(s.GetTrace(tr));
  EXPECT_FALSE(s.Save(platform::FilePath(dirs_.Path("x"))));
}

TEST_F(Fixtures, ChannelMessageNamesTheChannel) {
  SiteFile f;
  EXPECT_FALSE(f.Load(platform::FilePath(F("corrupt_channel_type_24"))));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "Critical Error - Invalid channel type for chnl#: 1");
}

TEST_F(Fixtures, ProbeReadsOnlyTheHeader) {
  int version = -1;
  EXPECT_TRUE(ProbeSiteFileVersion(platform::FilePath(F("v4")), version));
  EXPECT_EQ(version, 4);
  EXPECT_FALSE(ProbeSiteFileVersion(platform::FilePath(F("corrupt_version_6")), version));
  EXPECT_EQ(version, 0);
  EXPECT_TRUE(IsSiteFile(platform::FilePath(F("corrupt_channel_type_24"))));
  EXPECT_FALSE(IsSiteFile(platform::FilePath(F("corrupt_signature_case"))));
}

class SiteFileModel : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
};

TEST_F(SiteFileModel, MissingAndUnreadableFiles) {
  SiteFile f;
  EXPECT_FALSE(f.Load(platform::FilePath(dirs_.Path("nothing"))));
  EXPECT_EQ(f.LastErrorCode(), SFE_NO_FILE);
  EXPECT_EQ(SiteFileErrorText(SFE_NO_FILE), "File Does Not Exist");
  EXPECT_EQ(SiteFileErrorText(99), "");
}

TEST_F(SiteFileModel, SetterBuiltFileSavesWithDefaults) {
  SiteFile f;
  ChannelList ch;
  ChannelRecord c;
  c.channelType = 4;
  c.unitCode = 7;
  c.logInterval = 5;
  c.pointCount = 2;
  c.values = {1, 2};
  c.start = {3, 4, 2010, 0, 0};
  c.end = {3, 4, 2010, 0, 5};
  ch.Add(c);
  f.SetChannels(ch);
  EXPECT_FALSE(f.Save(platform::FilePath(dirs_.Path("a"))));  // no site, no trace
  f.SetSiteStrings(SiteStrings{"S1", "", true, true});
  f.SetTrace(TraceList());
  ASSERT_TRUE(f.Save(platform::FilePath(dirs_.Path("a"))));

  SiteFile g;
  ASSERT_TRUE(g.Load(platform::FilePath(dirs_.Path("a"))));
  SiteFileHeader h;
  g.GetHeader(h);
  EXPECT_EQ(h.year, 2003);
  SoftwareRecord s;
  ASSERT_TRUE(g.GetSoftware(s));
  EXPECT_EQ(s.supportIndicator, 4);
  EXPECT_FLOAT_EQ(s.fileVersion, 5.01f);
  EXPECT_EQ(s.downloadType, 1);
  EXPECT_EQ(s.templateVersion, -1);
  ChannelList back;
  g.GetChannels(back);
  EXPECT_EQ(back.At(0)->values, (std::vector<float>{1, 2}));
}

// A save that fails part-way through the file leaves the old file and nothing else.
TEST_F(SiteFileModel, FailedSavesKeepTheOldFile) {
  std::string dir = dirs_.Path("saves");
  testsupport::MakeDirs(dir);
  std::string path = dir + "/old";
  testsupport::WriteFile(path, "previous");
  for (int fault = 0; fault < 2; ++fault) {
    SCOPED_TRACE(fault);
    SiteFile f;
    f.SetSiteStrings(SiteStrings{"S1", "", true, true});
    f.SetTrace(TraceList());
    if (fault == 0) {
      f.SetTemplate(ProgramTemplate());  // a template without a version
    } else {
      ChannelList channels;
      ChannelRecord c;
      c.channelType = 4;
      c.unitCode = 7;
      c.logInterval = 15;
      c.pointCount = 3;  // but only two values held
      c.values = {1, 2};
      channels.Add(c);
      f.SetChannels(channels);
    }
    EXPECT_FALSE(f.Save(platform::FilePath(path)));
    EXPECT_EQ(ReadFile(path), "previous");
    DIR* d = ::opendir(dir.c_str());
    int entries = 0;
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      entries += name[0] != '.' || name.rfind(platform::kTempFilePrefix, 0) == 0;
    }
    ::closedir(d);
    EXPECT_EQ(entries, 1);
  }
}

}  // namespace

namespace {

TEST(TextHelpers, ListsAndLines) {
  PtrArray a(10);
  EXPECT_EQ(a.At(0), nullptr);
  int items[11];
  for (int i = 0; i < 11; ++i) EXPECT_EQ(a.Add(&items[i]), uint32_t(i));
  EXPECT_EQ(a.Capacity(), 20u);
  EXPECT_EQ(a.At(9), &items[9]);
  EXPECT_EQ(a.At(11), nullptr);
  EXPECT_EQ(a.At(uint32_t(-1)), nullptr);

  StringList empty, two;
  EXPECT_EQ(empty.Join(), "");
  two.Add("A");
  two.Add("B");
  EXPECT_EQ(two.Join(), "A\r\nB\r\n");

  const char block[] = "L1\r\n\r\nL2";
  StringList lines;
  TextBlockToLines(block, sizeof block, lines);
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"L1", "L2"}));
  std::string controls = "\r\n\t\x01";
  TrimToPrintable(controls);
  EXPECT_EQ(controls, "");

  EXPECT_EQ(ToFourDigitYear(79), 2079);
  EXPECT_EQ(ToFourDigitYear(80), 1980);
  EXPECT_EQ(ToFourDigitYear(2003), 2003);
  EXPECT_EQ(ToTwoDigitYear(1999), 99);
  EXPECT_EQ(ToTwoDigitYear(2003), 3);
  EXPECT_EQ(ToTwoDigitYear(99), 99);
  EXPECT_FALSE(HasInvalidTextChars("ab\tc"));
  EXPECT_TRUE(HasInvalidTextChars("ab\r"));
  EXPECT_TRUE(HasInvalidTextChars("90\260"));
}

TEST(Template, CopiesKeepEveryByte) {
  ProgramTemplate t;
  t.CreateForVersion(3);
  t.nonDestructiveV1->bytes[1404] = 9;  // an alarm time
  t.nonDestructiveV3->bytes[1189] = 5;
  ProgramTemplate c(t);
  EXPECT_EQ(c.nonDestructiveV1->bytes, t.nonDestructiveV1->bytes);
  EXPECT_EQ(c.nonDestructiveV3->bytes[1189], 5);
  EXPECT_NE(c.nonDestructiveV1.get(), t.nonDestructiveV1.get());
  ProgramTemplate v1;
  v1.CreateForVersion(1);
  v1 = t;
  EXPECT_EQ(v1.version, 3);
  EXPECT_TRUE(ValidateTemplate(v1));
  v1.nonDestructiveV3->bytes[694] = 2;  // an input enable of 2
  EXPECT_FALSE(ValidateTemplate(v1));
  ProgramTemplate none;
  none.nonDestructiveV1 = std::make_unique<TemplateNonDestructiveBlkV1>();
  none.nonDestructiveV1->bytes[6] = 0xFF;  // PrimaryDev -1: no device
  none.nonDestructiveV1->bytes[7] = 0xFF;
  EXPECT_TRUE(ValidateTemplate(none));
  uint8_t bytes[32] = {};
  TemplateDestructiveBlkV2 b;
  EXPECT_FALSE(b.SetFromBytes(bytes, 31));
  EXPECT_TRUE(b.SetFromBytes(bytes, 32));
  EXPECT_EQ(ProgramTemplate::NonDestructiveSize(3), 2862u);
  EXPECT_EQ(ProgramTemplate::DestructiveSize(2), 114u);
}

TEST(Template, InstrumentSizeWordIsAcceptedAndRewritten) {
  testsupport::TestDirs dirs;
  RecordingUi ui;
  SiteFile f;
  f.SetSiteStrings(SiteStrings{"S1", "", true, true});
  f.SetTrace(TraceList());
  ProgramTemplate t;
  t.CreateForVersion(1);
  f.SetTemplate(t);
  std::string path = dirs.Path("t");
  ASSERT_TRUE(f.Save(platform::FilePath(path)));
  std::string bytes = ReadFile(path);
  int32_t at;
  std::memcpy(&at, bytes.data() + 52, 4);
  uint32_t words[2];
  std::memcpy(words, bytes.data() + at, 8);
  EXPECT_EQ(words[0], 82u);
  EXPECT_EQ(words[1], 1640u);
  words[1] = 1666;
  std::memcpy(bytes.data() + at + 4, &words[1], 4);
  testsupport::WriteFile(path, bytes);
  SiteFile g;
  ASSERT_TRUE(g.Load(platform::FilePath(path)));
  ASSERT_TRUE(g.HasTemplate());
  ASSERT_TRUE(g.Save(platform::FilePath(path)));
  std::memcpy(words, ReadFile(path).data() + at, 8);
  EXPECT_EQ(words[1], 1640u);
}

}  // namespace
