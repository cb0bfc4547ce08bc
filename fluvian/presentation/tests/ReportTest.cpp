/*
 * Runs the report writers end to end on small site files and judges the bytes they produce. A test
 * typically writes a fixture into a temporary directory and builds a Report, whose constructor
 * fills in the settings from Options and calls Generate; the test then looks at the return code,
 * the settings as Generate left them, the messages and the output file. The clock and the time
 * zone are pinned for the whole process. The message window is a process-wide hook, so ScopedUi
 * has to be in place before the construction of a writer that may complain.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/presentation/tests/ReportFixtures.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Clock.h"
#include "platform/system/PathText.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::SameBytes;
using testsupport::SourcePath;
using testsupport::TestDirs;

// Pins the zone and the clock for the whole program.
class PinnedTime : public ::testing::Environment {
 public:
  void SetUp() override {
    // The zone is process-wide state; with it and the clock held still, output that depends on the
    // time is the same on each run and machine.
    setenv("TZ", "UTC", 1);
    clock_ = std::make_unique<platform::VirtualClock>(platform::LocalTime{2007, 3, 1, 12, 0, 0, 0, 4});
    platform::SetClock(clock_.get());
  }
  // The hook is cleared while clock_ is still alive; googletest deletes the environment, and the
  // clock with it, after this.
  void TearDown() override { platform::SetClock(nullptr); }

 private:
  // Owned here because SetClock is handed a raw pointer, which has to stay valid until TearDown.
  std::unique_ptr<platform::VirtualClock> clock_;
};
// The variable exists so that its initialiser runs before main and registers the environment in
// time for RUN_ALL_TESTS. Googletest takes ownership of the object, so nothing here deletes it.
const auto* const kPinned = ::testing::AddGlobalTestEnvironment(new PinnedTime);

// Keeps the text of each message and drops the other arguments. A question is answered with no and
// leaves no trace in messages, so an empty list does not prove that nothing was asked.
class RecordingUi : public MessageUi {
 public:
  void Message(const std::string&, const std::string& text, bool, int) override { messages.push_back(text); }
  int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
  std::vector<std::string> messages;
};

// The destructor body runs before ui is destroyed, so the hook does not outlive its target. It
// resets the hook to null rather than to an earlier value, so two of these must not be nested.
struct ScopedUi {
  RecordingUi ui;
  ScopedUi() { SetMessageUi(&ui); }
  ~ScopedUi() { SetMessageUi(nullptr); }
};

// The defaults describe a text report with header and flow from noon on 31 January to noon on 1
// February 2007, a span that crosses the month end in the Mixed fixture. Tests change just the
// fields they are about.
struct Options {
  bool csv = false;
  int dataFormat = 0;
  int stampAtEnd = 0;
  int averaging = 0;
  // Whole hours, which Report turns into DateTime values with an empty date part; 6 and 18 give a
  // window from 06:00 to 18:00.
  int dayStart = 0, dayEnd = 0;
  bool header = true;
  int use24Hour = 1;
  uint32_t sections = 0x7FD;  // everything
  bool automatic = false;
  bool flow = true;
  int levelUnit = 9;
  int columnWidth = 10;
  int multiplier = 1000;
  // The argument order is month, day, two-digit year, hour, minute.
  DateTime start{1, 31, 7, 12, 0};
  DateTime end{2, 1, 7, 12, 0};
};

// What the report window hands the engine: every channel included under its type's name,
// flow 1 from level 1 through the file's own device.
struct Report {
  // settings keeps raw pointers to device, header and the storage of channels, and an automatic
  // writer's sink captures this. A Report must therefore stay where it was built, and channels
  // must not be resized afterwards.
  std::unique_ptr<ReportWriter> writer;
  std::vector<ChannelSummary> channels;
  ReportDevice device;
  ReportHeaderRecord header;
  ReportSettings settings;
  std::vector<std::string> logged;
  // Stays -1 until Generate returns, so it cannot be mistaken for the success code 0.
  int rc = -1;

  Report(const std::string& site, const std::string& out, const Options& o) {
    ReportMessageSink sink;
    // Without the automatic option the sink stays empty, and the writer's messages go to the
    // installed MessageUi instead.
    if (o.automatic) sink = [this](const std::string& m) { logged.push_back(m); };
    if (o.csv)
      writer = std::make_unique<CsvReportWriter>(platform::FilePath(site), sink);
    else
      writer = std::make_unique<TextReportWriter>(platform::FilePath(site), sink);
    int count = 0;
    // The first call, with no array, just yields the count; the second fills an array of the right
    // size. The three extra entries are the flow slots that follow the file's own channels.
    writer->GetChannelSummaries(count, nullptr);
    channels.assign(size_t(count) + 3, ChannelSummary());
    writer->GetChannelSummaries(count, channels.data());
    for (int i = 0; i < count; ++i) {
      ChannelSummary& c = channels[size_t(i)];
      c.included = 1;
      c.SetName(ChannelTypeName(c.channelType));
      // Type 4 is the level channel, the same type that flowLevelType names below as the input for
      // flow 1.
      if (c.channelType == 4) c.unitCode = o.levelUnit;
    }
    for (int k = 0; k < 3; ++k) {
      ChannelSummary& f = channels[size_t(count + k)];
      // The flow slots get types 49, 50 and 51. Just the first is given a name, and it is included
      // further down if a device is found.
      f.channelType = int16_t(49 + k);
      f.unitCode = 27;  // l/s
      // An octal escape stops after three digits, whereas a hexadecimal one would swallow the
      // letters d and e that follow. The quotes in the name make the CSV writer double them.
      f.SetName(k == 0 ? "Fl\366de \"A\"" : "");
    }
    int programLoaded = 0;
    // The device is read even when flow is switched off. If the call fails, the flow slot stays
    // excluded and the report is still generated, so error codes from damaged files come from
    // Generate.
    if (writer->GetPrimaryDevice(device, programLoaded) == 0 && o.flow) {
      channels[size_t(count)].included = 1;
      settings.flowDevices[0] = &device;
      settings.flowLevelType[0] = 4;
      settings.convertDevice[0] = 1;
    }
    header.flags = HEADER_LOGGER_TYPE | HEADER_DESCRIPTION | HEADER_SITE_ID | HEADER_TITLE | HEADER_INFO1;
    header.title = "Veckorapport";
    header.description = "Dagvatten, utlopp 3";
    header.info1 = "Kontrollerad";
    settings.startTime = o.start;
    settings.endTime = o.end;
    settings.dayStart = DateTime(0, 0, 0, uint16_t(o.dayStart), 0);
    settings.dayEnd = DateTime(0, 0, 0, uint16_t(o.dayEnd), 0);
    // The section bit and the header pointer are switched together: without a header the bit is
    // masked out and the pointer is null.
    settings.sections = o.header ? o.sections : o.sections & ~uint32_t(REPORT_HEADER);
    settings.header = o.header ? &header : nullptr;
    settings.averagingInterval = o.averaging;
    settings.stampAtEnd = o.stampAtEnd;
    settings.channels = channels.data();
    settings.use24Hour = o.use24Hour;
    settings.columnWidth = o.columnWidth;
    settings.totalizerUnit = 4;
    settings.totalizerMultiplier = o.multiplier;
    settings.dataFormat = o.dataFormat;
    settings.outputPath = platform::FilePath(out);
    // Generate gets a pointer because it writes back into the settings: the aligned start time and
    // the averaging interval it settled on are read from here by later tests.
    rc = writer->Generate(&settings, o.automatic);
  }
};

// Just the exact value 1 turns updating on; an unset variable or any other text leaves the
// comparison active.
bool UpdatingGoldens() {
  const char* v = std::getenv("FLUVIAN_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

// In update mode the golden file in the source tree is overwritten and nothing is compared, so the
// check passes whatever the writer produced. The new files have to be read before they are kept.
void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = SourcePath("fluvian/presentation/tests/golden/" + name);
  if (UpdatingGoldens()) {
    testsupport::WriteFile(path, actual);
    return;
  }
  EXPECT_TRUE(SameBytes(ReadFile(path), actual)) << name;
}

struct GoldenCase {
  const char* name;
  Fixture fixture;
  Options options;
};

// Makes it possible to build Options inside the table's initialiser. The changes are applied in
// order to a default object, so a later one wins over an earlier one.
Options With(std::initializer_list<std::function<void(Options&)>> changes) {
  Options o;
  for (auto& c : changes) c(o);
  return o;
}

// The name is the golden file, the output file and the source of the test name at once, so names
// must stay different even after punctuation is replaced by underscores.
const GoldenCase kGoldenCases[] = {
    {"mixed_text_start_none.txt", Fixture::Mixed, With({[](Options& o) { o.sections = 0x7FD; }})},
    {"mixed_text_eu_end_15_window_12h.txt", Fixture::Mixed, With({[](Options& o) {
       o.dataFormat = 1, o.stampAtEnd = 1, o.averaging = 15, o.dayStart = 6, o.dayEnd = 18, o.header = false,
       o.use24Hour = 0, o.levelUnit = 8;
     }})},
    {"mixed_text_start_15_window.txt", Fixture::Mixed,
     With({[](Options& o) { o.averaging = 15, o.dayStart = 6, o.dayEnd = 18, o.multiplier = 1; }})},
    {"mixed_csv_start_15.csv", Fixture::Mixed, With({[](Options& o) { o.csv = true, o.averaging = 15; }})},
    {"mixed_csv_eu_end_none_window.csv", Fixture::Mixed, With({[](Options& o) {
       o.csv = true, o.dataFormat = 1, o.stampAtEnd = 1, o.dayStart = 6, o.dayEnd = 18, o.header = false,
       o.use24Hour = 0;
     }})},
    {"mixed_csv_automatic.csv", Fixture::Mixed, With({[](Options& o) {
       o.csv = true, o.automatic = true, o.averaging = 60, o.sections = REPORT_DATA | REPORT_HISTORY | REPORT_SPAN;
     }})},
    {"rain_text_offgrid.txt", Fixture::OffGridRain,
     With({[](Options& o) { o.start = DateTime(6, 4, 7, 0, 0), o.end = DateTime(6, 4, 7, 23, 59), o.flow = false; }})},
};

class ReportGoldenTest : public ::testing::TestWithParam<GoldenCase> {};

// A return code of 0 is not enough here: the report must also raise no message, automatic or not,
// before its bytes are compared.
TEST_P(ReportGoldenTest, WritesTheReportByteForByte) {
  TestDirs dirs;
  const GoldenCase& c = GetParam();
  const std::string site = dirs.Path("0131.SIT");
  ASSERT_TRUE(WriteFixture(c.fixture, site));
  const std::string out = dirs.Path(c.name);
  ScopedUi ui;
  Report report(site, out, c.options);
  ASSERT_EQ(report.rc, 0);
  EXPECT_TRUE(ui.ui.messages.empty());
  const std::string bytes = ReadFile(out);
  ExpectGolden(c.name, bytes);
  if (!c.options.header) {
    EXPECT_EQ(bytes.find("====="), std::string::npos);
  }
  // Every line ends with CR LF.
  for (size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
    ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
  if (c.options.csv) {
    // The separator passed to the script follows the data format: format 1 writes a decimal comma,
    // so its fields are parted by semicolons.
    const std::string command = "python3 '" + SourcePath("fluvian/presentation/tests/check_csv.py") + "' '" + out +
                                "' '" + (c.options.dataFormat == 1 ? ";" : ",") + "'";
    // Python is probed first so that a machine without it skips instead of failing. The skip comes
    // after the golden comparison, which has therefore already counted.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportGoldenTest, ::testing::ValuesIn(kGoldenCases), [](const auto& info) {
  std::string n = info.param.name;
  // Googletest accepts letters, digits and underscores in a test name, so rain_text_offgrid.txt
  // becomes rain_text_offgrid_txt. The cast matters because isalnum is undefined for negative char
  // values.
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

}  // namespace

namespace {

// The file name is the same on each call, so a second fixture in the same directory replaces the
// first. The check is an EXPECT because ASSERT macros need a function returning void.
std::string WriteSite(TestDirs& dirs, Fixture f, int angle = 90) {
  const std::string site = dirs.Path("site.SIT");
  EXPECT_TRUE(WriteFixture(f, site, angle));
  return site;
}

// With 15 minute temperature beside 5 minute rain and level, 15, 30 and 60 remain. The one-minute
// file yields eleven intervals, which is what the array holds; 4 is not among them although it
// divides 60.
TEST(ReportWriterTest, AveragingIntervalsDivideEveryChannel) {
  TestDirs dirs;
  struct Case {
    Fixture fixture;
    std::vector<int> intervals;
  } cases[] = {
      {Fixture::Mixed, {15, 30, 60}},
      {Fixture::OneMinute, {1, 2, 3, 5, 6, 10, 12, 15, 20, 30, 60}},
  };
  for (const Case& c : cases) {
    TextReportWriter writer(platform::FilePath(WriteSite(dirs, c.fixture)));
    int count = -1, intervals[11] = {};
    EXPECT_EQ(writer.AveragingIntervals(count, intervals), 0);
    EXPECT_EQ(std::vector<int>(intervals, intervals + count), c.intervals);
  }
}

// The device in the site file has 90 as its first parameter in both cases, and only the angle in
// the program changes. When the two agree, the program's unit 9 is taken over; with 45 the unit
// stays 0. The program still counts as loaded, and the totaliser settings are the same both times.
TEST(ReportWriterTest, ProgramSuppliesUnitsAndTotaliserOfTheSameDevice) {
  TestDirs dirs;
  ScopedUi ui;
  struct Case {
    int programAngle;
    int32_t firstUnit;
  } cases[] = {{90, 9}, {45, 0}};
  for (const Case& c : cases) {
    TextReportWriter writer(platform::FilePath(WriteSite(dirs, Fixture::Mixed, c.programAngle)));
    ReportDevice device;
    int programLoaded = 0;
    ASSERT_EQ(writer.GetPrimaryDevice(device, programLoaded), 0);
    EXPECT_EQ(programLoaded, 1);
    EXPECT_EQ(device.type, 1);
    EXPECT_EQ(device.params[0], 90.0f);
    EXPECT_EQ(device.units[0], c.firstUnit) << c.programAngle;
    int unit = 0, multiplier = 0;
    EXPECT_EQ(writer.GetTotalizerSettings(unit, multiplier), 0);
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(multiplier, 1000);
  }
  EXPECT_TRUE(ui.ui.messages.empty());
}

// The complaint comes from the constructor, before anything is asked of the writer. Later calls
// return their error codes, 22 and 32, and the message count stays at one.
TEST(ReportWriterTest, TableStoredWithoutUnitsIsRefusedOnce) {
  TestDirs dirs;
  ScopedUi ui;
  TextReportWriter writer(platform::FilePath(WriteSite(dirs, Fixture::TableNoUnits)));
  ASSERT_EQ(ui.ui.messages.size(), 1u);
  EXPECT_EQ(ui.ui.messages[0].rfind("FATAL ERROR:", 0), 0u);
  ReportDevice device;
  // Starts at 1 so that the check below proves the call clears it.
  int programLoaded = 1;
  EXPECT_EQ(writer.GetPrimaryDevice(device, programLoaded), 22);
  EXPECT_EQ(programLoaded, 0);
  int unit = 0, multiplier = 0;
  EXPECT_EQ(writer.GetTotalizerSettings(unit, multiplier), 32);
  EXPECT_EQ(ui.ui.messages.size(), 1u);
}

// Heads occupy entries 0 to 99 and flows entries 100 to 199, so the flow for head i is at i + 100.
// Checking the last pair, 99 and 198, shows that neither half was cut short.
TEST(ReportWriterTest, TableDeviceReachesTheWindowWhole) {
  TestDirs dirs;
  ScopedUi ui;
  TextReportWriter writer(platform::FilePath(WriteSite(dirs, Fixture::Table)));
  ReportDevice device;
  int programLoaded = 1;
  ASSERT_EQ(writer.GetPrimaryDevice(device, programLoaded), 0);
  EXPECT_EQ(programLoaded, 0);
  EXPECT_EQ(device.type, 17);
  EXPECT_EQ(device.table[99], 99.0f);    // the 100th head
  EXPECT_EQ(device.table[199], 198.0f);  // and its flow
  EXPECT_EQ(device.headUnits, 9);
  EXPECT_EQ(device.flowUnits, 16);
  EXPECT_TRUE(ui.ui.messages.empty());
}

// 123456.789 needs ten characters and the column has eight, so eight stars replace it in both
// formats. The neighbouring 1.500 fits: text pads it to eight characters, CSV writes it bare.
TEST(ReportWriterTest, ValueTooWideForItsColumnIsStars) {
  TestDirs dirs;
  const std::string site = WriteSite(dirs, Fixture::Wide);
  for (bool csv : {false, true}) {
    Options o;
    o.csv = csv, o.columnWidth = 8, o.flow = false, o.sections = REPORT_DATA;
    o.start = DateTime(6, 4, 7, 0, 0), o.end = DateTime(6, 4, 7, 1, 0);
    Report report(site, dirs.Path("wide.out"), o);
    ASSERT_EQ(report.rc, 0);
    const std::string bytes = ReadFile(dirs.Path("wide.out"));
    EXPECT_NE(bytes.find(csv ? ",********\r\n" : " ********\r\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find(csv ? ",1.500\r\n" : "   1.500\r\n"), std::string::npos) << bytes;
  }
}

// Values at 00:07 and each 15 minutes on put the grid at minutes 7, 22, 37 and 52. The start moves
// forward to the first of these at or after it: 0 becomes 7, 10 becomes 22, and 52 stays.
TEST(ReportWriterTest, OffGridRainMovesTheStartOntoItsMinutes) {
  TestDirs dirs;
  const std::string site = WriteSite(dirs, Fixture::OffGridRain);
  struct Case {
    int startMinute, alignedMinute;
  } cases[] = {{0, 7}, {10, 22}, {52, 52}};
  for (const Case& c : cases) {
    Options o;
    o.flow = false, o.sections = REPORT_DATA;
    o.start = DateTime(6, 4, 7, 0, uint16_t(c.startMinute)), o.end = DateTime(6, 4, 7, 2, 0);
    Report report(site, dirs.Path("rain.txt"), o);
    ASSERT_EQ(report.rc, 0);
    EXPECT_EQ(report.settings.startTime.minute, c.alignedMinute);
    // No interval was chosen, and for this file with its single 15 minute channel Generate writes
    // back that channel's own interval.
    EXPECT_EQ(report.settings.averagingInterval, 15);
    const std::string bytes = ReadFile(dirs.Path("rain.txt"));
    EXPECT_NE(bytes.find(FormatDateTime(report.settings.startTime, 0, 1, ',')), std::string::npos);
  }
}

// The channels here are logged at 5 and 15 minutes; with the interval left at 0, Generate writes 1
// back into the settings.
TEST(ReportWriterTest, NoIntervalChosenWritesOneMinuteBack) {
  TestDirs dirs;
  Options o;
  o.sections = REPORT_DATA;
  Report report(WriteSite(dirs, Fixture::Mixed), dirs.Path("r.txt"), o);
  ASSERT_EQ(report.rc, 0);
  EXPECT_EQ(report.settings.averagingInterval, 1);
}

// The writer is set up by hand because Report would attach the file's own device, while this needs
// one of a type without an equation. The report still succeeds: the fault is logged once and no
// message reaches the window.
TEST(ReportWriterTest, AutomaticReportLogsInsteadOfAsking) {
  TestDirs dirs;
  ScopedUi ui;
  const std::string site = WriteSite(dirs, Fixture::Mixed);
  std::vector<std::string> logged;
  CsvReportWriter automatic(platform::FilePath(site), [&](const std::string& m) { logged.push_back(m); });
  int count = 0;
  automatic.GetChannelSummaries(count, nullptr);
  std::vector<ChannelSummary> channels(size_t(count) + 3);
  automatic.GetChannelSummaries(count, channels.data());
  // The three flow slots are included as well, so the first flow is really attempted with the
  // unusable device.
  for (auto& c : channels) c.included = 1;
  ReportDevice unknown;
  unknown.type = 14;  // no equation
  ReportSettings settings;
  settings.startTime = DateTime(1, 31, 7, 12, 0);
  settings.endTime = DateTime(1, 31, 7, 13, 0);
  settings.sections = REPORT_DATA | REPORT_HISTORY;
  settings.channels = channels.data();
  settings.flowDevices[0] = &unknown;
  settings.flowLevelType[0] = 4;
  settings.outputPath = platform::FilePath(dirs.Path("auto.csv"));
  ASSERT_EQ(automatic.Generate(&settings, true), 0);
  EXPECT_TRUE(ui.ui.messages.empty());
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("FEL 0014"), std::string::npos);
  const std::string bytes = ReadFile(settings.outputPath.Utf8());
  EXPECT_EQ(bytes.find("Fluvian"), std::string::npos);  // no title line
  const size_t history = bytes.find("\"Historik\"");
  ASSERT_NE(history, std::string::npos);
  // A missing data row would make find return npos, the largest value, so this comparison also
  // fails when the data is absent.
  EXPECT_GT(history, bytes.find("\"31/JAN/07\",\"13:00\""));  // after the data
}

// Two messages are expected in order: first the one about the invalid table, then the same FEL
// 0014 that an unknown device type gives. The return code is still 0.
TEST(ReportWriterTest, AutomaticReportLogsTheFlowCalculatorsMessages) {
  TestDirs dirs;
  ScopedUi ui;  // stands for the message window: nothing may reach it
  std::vector<std::string> logged;
  CsvReportWriter automatic(platform::FilePath(WriteSite(dirs, Fixture::Mixed)),
                            [&](const std::string& m) { logged.push_back(m); });
  int count = 0;
  automatic.GetChannelSummaries(count, nullptr);
  std::vector<ChannelSummary> channels(size_t(count) + 3);
  automatic.GetChannelSummaries(count, channels.data());
  for (auto& c : channels) c.included = 1;
  ReportDevice table;  // a head/flow table without points
  // Type and units are filled in, so what this device lacks is its points.
  table.type = 17;
  table.headUnits = 9;
  table.flowUnits = 16;
  ReportSettings settings;
  settings.startTime = DateTime(1, 31, 7, 12, 0);
  settings.endTime = DateTime(1, 31, 7, 13, 0);
  settings.sections = REPORT_DATA;
  settings.channels = channels.data();
  settings.flowDevices[0] = &table;
  settings.flowLevelType[0] = 4;
  settings.outputPath = platform::FilePath(dirs.Path("auto.csv"));
  ASSERT_EQ(automatic.Generate(&settings, true), 0);
  EXPECT_TRUE(ui.ui.messages.empty());
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], "FEL 0015: Ogiltig tabell");
  EXPECT_NE(logged[1].find("FEL 0014"), std::string::npos);
}

// Each case damages a copy of one good file, so faults do not add up. The same error 31 is
// expected for all of them, first with no earlier report and then with one to preserve.
TEST(ReportWriterTest, DamagedFilesGiveAnErrorAndNoReport) {
  TestDirs dirs;
  const std::string good = ReadFile(WriteSite(dirs, Fixture::Mixed));
  auto chan = [&](const std::string& bytes) {
    uint32_t at = 0;
    // The file holds the offset of its channel list as four bytes at position 16. They are copied
    // out with memcpy because the string gives no guarantee of alignment.
    std::memcpy(&at, bytes.data() + 16, 4);
    return size_t(at);
  };
  struct Case {
    const char* name;
    std::function<std::string()> make;
  } cases[] = {
      {"garbage", [] { return std::string(300, '\x5A'); }},
      {"empty", [] { return std::string(); }},
      {"zero interval",
       [&] {
         std::string b = good;
         // Both bytes of the first channel's interval are cleared, since one left over could keep
         // it above zero.
         b[chan(b) + 2 + 14] = 0;
         b[chan(b) + 2 + 15] = 0;
         return b;
       }},
      {"bad month",
       [&] {
         std::string b = good;
         b[chan(b) + 2 + 18] = 13;
         return b;
       }},
      {"cut values", [&] { return good.substr(0, good.size() - 100); }},
      {"cut before the channel list", [&] { return good.substr(0, chan(good)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string site = dirs.Path("bad.SIT");
    testsupport::WriteFile(site, c.make());
    ScopedUi ui;
    Options o;
    o.sections = 0x7FD;
    const std::string out = dirs.Path("bad.txt");
    // The previous case left its report under this name; it has to go, or the check that no file
    // exists would fail for the wrong reason.
    std::remove(out.c_str());
    Report report(site, out, o);
    EXPECT_EQ(report.rc, 31);
    EXPECT_EQ(ReportFileExists(platform::FilePath(out)), 0);
    // The failure is told, with the file.
    ASSERT_FALSE(ui.ui.messages.empty());
    EXPECT_NE(ui.ui.messages.back().find(testsupport::Shown(site)), std::string::npos) << ui.ui.messages.back();
    // A previous report is kept byte for byte.
    testsupport::WriteFile(out, "previous\r\n");
    Report again(site, out, o);
    EXPECT_EQ(again.rc, 31);
    EXPECT_EQ(ReadFile(out), "previous\r\n");
  }
}

// A report cut short by a failing write (the file size limit here) never replaces the
// previous one, and leaves no partial file beside it.
TEST(ReportWriterTest, AReportThatFailsHalfWayKeepsThePreviousReport) {
  // The limit is set in a child process because a lowered hard limit cannot be raised again by an
  // ordinary process, and it would break the tests that follow.
  TestDirs dirs;
  const std::string site = WriteSite(dirs, Fixture::Mixed);
  const std::string out = dirs.Path("rapport å.txt");
  testsupport::WriteFile(out, "previous\r\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write past 2048
    // bytes fails with an error that the writer can handle.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      2048, 2048
    };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScopedUi ui;
    Options o;
    Report report(site, out, o);
    const bool told =
        !ui.ui.messages.empty() &&
        ui.ui.messages.back().find(platform::ShownPath(platform::FilePath(out)).Bytes()) != std::string::npos;
    // _Exit skips destructors and exit handlers, so the child neither removes the directory the
    // parent still uses nor reports test results. Its exit code is 0 if the report returned 16 and
    // the last message named the output file.
    std::_Exit(report.rc == 16 && told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(out), "previous\r\n");
  int entries = 0;
  // Unfinished output is recognised by its name prefix in the directory of the report.
  for (const auto& e : std::filesystem::directory_iterator(dirs.Root()))
    entries += e.path().filename().string().rfind(".fluvian-tmp-", 0) == 0;
  EXPECT_EQ(entries, 0);
  // Without the limit the same report replaces it.
  Options o;
  Report report(site, out, o);
  EXPECT_EQ(report.rc, 0);
  // The full report is larger than the limit, which shows that the child's write really was cut
  // short.
  EXPECT_GT(ReadFile(out).size(), 2048u);
}

// A reversed span counts as an empty one, not as an error. The whole file is searched, so the date
// may not turn up in the span section either.
TEST(ReportWriterTest, SpanEndingBeforeItStartsHasNoRows) {
  TestDirs dirs;
  Options o;
  o.sections = REPORT_DATA | REPORT_SPAN;
  o.start = DateTime(2, 1, 7, 12, 0), o.end = DateTime(1, 31, 7, 12, 0);
  Report report(WriteSite(dirs, Fixture::Mixed), dirs.Path("r.txt"), o);
  EXPECT_EQ(report.rc, 0);
  EXPECT_EQ(ReadFile(dirs.Path("r.txt")).find("31/JAN/07"), std::string::npos);
}

// The code is the same 16 as for a write that fails part way.
TEST(ReportWriterTest, UnwritableDestinationIsReported) {
  TestDirs dirs;
  Options o;
  Report report(WriteSite(dirs, Fixture::Mixed), dirs.Path("no/such/dir/r.txt"), o);
  EXPECT_EQ(report.rc, 16);
}

// DecimalComma changes just the first point, so it expects one number per string. FitToColumn
// replaces a text that is too long with stars but does not pad a short one; QuoteCsv doubles inner
// quotes and adds the outer pair.
TEST(ReportWriterTest, TextHelpers) {
  std::string a = "12.50 and 1.5";
  DecimalComma(a);
  EXPECT_EQ(a, "12,50 and 1.5");
  std::string b = "123456.789";
  FitToColumn(b, 8);
  EXPECT_EQ(b, "********");
  std::string c = "1.5";
  FitToColumn(c, 8);
  EXPECT_EQ(c, "1.5");
  EXPECT_EQ(QuoteCsv("a \"b\""), "\"a \"\"b\"\"\"");
}

// The lines of the report after the first line that starts with `from`.
std::vector<std::string> LinesAfter(const std::string& bytes, const std::string& from) {
  // The text from the match itself onwards is the first entry. An absent match gives an empty
  // list, and a last piece without CR LF is dropped.
  std::vector<std::string> lines;
  size_t at = bytes.find(from);
  while (at != std::string::npos && at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// A value closes the hour that ends at its stamp. The values 1 to 24 add up to 300, and divided by
// 24 they give the mean of 12.500; counting the 0 from 00:00 would change both minimum and mean.
TEST(ReportWriterTest, MidnightValueBelongsToTheDayBefore) {
  TestDirs dirs;
  Options o;
  o.flow = false, o.header = true, o.sections = REPORT_DAILY | REPORT_HEADER | REPORT_DATA, o.averaging = 60;
  o.start = DateTime(6, 4, 7, 0, 0), o.end = DateTime(6, 6, 7, 0, 0);
  Report report(WriteSite(dirs, Fixture::Midnight), dirs.Path("m.txt"), o);
  ASSERT_EQ(report.rc, 0);
  const std::string bytes = ReadFile(dirs.Path("m.txt"));
  // The 4th holds the values of 01:00 to 24:00 (1..24), not the one of its own 00:00.
  const auto day = LinesAfter(bytes, "                      Dag rapport - 04/JUN/07");
  // Stops here if the day section was not found, since the lookups below would then compare empty
  // strings.
  ASSERT_GT(day.size(), 20u);
  auto line = [&](const std::string& label) {
    for (const std::string& l : day)
      if (l.rfind(label, 0) == 0) return l;
    return std::string();
  };
  EXPECT_EQ(line("Minimum:"), "Minimum:                   1.000");
  EXPECT_EQ(line("Maximum:"), "Maximum:                  24.000");
  EXPECT_EQ(line("Medelv\344rde:"), "Medelv\344rde:               12.500");
  // The hour rows: the first, stamped at its start, holds the 01:00 value.
  EXPECT_NE(bytes.find("04/JUN/07  00:00           1.000\r\n"), std::string::npos);
  // The 0 logged at 00:00 closes the last hour of 3 June, so it must not appear in this row.
  EXPECT_EQ(bytes.find("04/JUN/07  00:00           0.000"), std::string::npos);
}

TEST(ReportWriterTest, RowsAverageLevelAndSumRain) {
  TestDirs dirs;
  Options o;
  o.flow = false, o.sections = REPORT_DATA, o.averaging = 15, o.columnWidth = 10;
  Report report(WriteSite(dirs, Fixture::Mixed), dirs.Path("r.txt"), o);
  ASSERT_EQ(report.rc, 0);
  const std::string bytes = ReadFile(dirs.Path("r.txt"));
  // 12:00 to 12:15: level values 0..2 and rain values 0..2 of the fixture, temperature 0.
  double level = 0;
  // Follows the fixture's level curve: about 0.500, 0.508 and 0.517 average to 0.508, while the
  // three rain values add up to 0.02. The columns run temperature, rain, level.
  for (int i = 0; i < 3; ++i) level += 0.5 + 0.25 * std::sin(i / 30.0);
  char row[128];
  std::snprintf(row, sizeof row, "31/JAN/07  12:00      %10.1f%10.2f%10.3f\r\n", 4.0, 0.02, float(level / 3));
  EXPECT_NE(bytes.find(row), std::string::npos) << row;
}

// The 24 values add up to 300; without 10, 20 and 22 that is 248 over 21 values, or 11.810.
// Dividing by 24 would show that the gaps were counted as zeros.
TEST(ReportWriterTest, ValuesThatAreNotFiniteAreNoData) {
  TestDirs dirs;
  Options o;
  o.sections = REPORT_DAILY | REPORT_HEADER | REPORT_DATA | REPORT_SPAN, o.averaging = 60;
  o.start = DateTime(6, 4, 7, 0, 0), o.end = DateTime(6, 6, 7, 0, 0);
  Report report(WriteSite(dirs, Fixture::Gaps), dirs.Path("g.txt"), o);
  ASSERT_EQ(report.rc, 0);
  const std::string bytes = ReadFile(dirs.Path("g.txt"));
  for (const char* word : {"nan", "inf", "NAN", "INF", "*****"}) EXPECT_EQ(bytes.find(word), std::string::npos) << word;
  const auto day = LinesAfter(bytes, "                      Dag rapport - 04/JUN/07");
  auto line = [&](const std::string& label) {
    for (const std::string& l : day)
      if (l.rfind(label, 0) == 0) return l.substr(0, 32);
    return std::string();
  };
  // 1..24 without 10, 20 and 22.
  EXPECT_EQ(line("Minimum:"), "Minimum:                   1.000");
  EXPECT_EQ(line("Maximum:"), "Maximum:                  24.000");
  EXPECT_EQ(line("Medelv\344rde:"), "Medelv\344rde:               11.810");
  // The hour of the NaN has neither level nor flow, so it has no row.
  EXPECT_NE(bytes.find("04/JUN/07  08:00"), std::string::npos);
  // The NaN at 10:00 closes the hour that began at 09:00, which is why the 09:00 row is the
  // missing one.
  EXPECT_EQ(bytes.find("04/JUN/07  09:00"), std::string::npos);
}

// The site file is reached under its own name, through a symbolic link, through a hard link and by
// a detour over a subdirectory. Comparing path texts would miss three of the four. Each attempt
// logs one message and leaves the site untouched.
TEST(ReportWriterTest, ReportIntoItsOwnSiteFileIsRefused) {
  TestDirs dirs;
  const std::string site = WriteSite(dirs, Fixture::Mixed);
  const std::string before = ReadFile(site);
  // The directory must exist, or the path through sub/.. would not resolve to the site file.
  ASSERT_EQ(::mkdir(dirs.Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(site.c_str(), dirs.Path("link.txt").c_str()), 0);
  ASSERT_EQ(::link(site.c_str(), dirs.Path("hard.txt").c_str()), 0);
  for (const std::string& out : {site, dirs.Path("link.txt"), dirs.Path("hard.txt"), dirs.Path("sub/../site.SIT")}) {
    Options o;
    o.automatic = true;
    Report report(site, out, o);
    EXPECT_EQ(report.rc, 16) << out;
    EXPECT_EQ(report.logged.size(), 1u) << out;
    EXPECT_TRUE(SameBytes(ReadFile(site), before)) << out;
  }
}

TEST(ReportWriterTest, LongPathsAreHeldWhole) {
  TestDirs dirs;
  std::string dir = dirs.Path("deep");
  ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  // The path is grown one level at a time past 300 characters, because a single name that long
  // would exceed the usual limit of 255.
  while (dir.size() < 300) {
    dir += "/lang-katalog-namn-" + std::to_string(dir.size());
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
  }
  const std::string site = dir + "/site.SIT";
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, site));
  Options o;
  Report report(site, dir + "/r.txt", o);
  EXPECT_EQ(report.rc, 0);
  EXPECT_NE(ReadFile(dir + "/r.txt").find("31/JAN/07"), std::string::npos);
}

}  // namespace
