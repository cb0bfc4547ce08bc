/*
 * Checks the path from a stored site to a finished graph: flow computed for each point, channels
 * loaded in a chosen unit, sample history turned into marks, and the view and its text dump.
 * Expected flows come from EngineFlow, which asks the flow calculator directly, so the series code
 * is compared with a second route. RecordingMessageUi is never handed to the calls under test, yet
 * their messages land in its list, so it must exist before the call whose messages a test reads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/presentation/GraphBuild.h"
#include "fluvian/presentation/tests/ReportFixtures.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/SiteBuilder.h"

namespace {

const float kNan = std::nanf("");

const ChannelTime kStart = At(2007, 6, 4, 0, 0);

// A V-notch weir of the given angle, as a site file's device record keeps it.
PrimaryDeviceRecord VNotch(float angle) {
  PrimaryDeviceRecord d;
  d.type = 1;
  d.parameters[0] = angle;
  d.flowUnits = UNIT_GPM;
  return d;
}

// A revision-1 program whose device is a V-notch weir, its angle with unit code 9.
ProgramTemplate VNotchTemplate(float angle) {
  ProgramImage image;
  image.revision = 1;
  image.PrimaryDev = 1;
  image.Args[0] = angle;
  image.ArgUnits[0] = 9;
  return PackedTemplate(image);
}

// An area-velocity channel with the chooser's starting sizes.
FlowDeviceSetting AreaVelocity() {
  FlowDeviceSetting av;
  av.type = 20;
  PrimaryDeviceRef ref;
  // Binding comes first: the defaults are written through ref and so end up in av, which is what
  // gets returned.
  av.BindRef(ref);
  SetDeviceDefaults(ref, PrimaryDevice::AreaVelocity, 0);
  return av;
}

// What the flow engine gives for one level of a device setting, in flowUnit.
float EngineFlow(const FlowDeviceSetting& s, float levelFeet, float velocityFps, uint16_t flowUnit) {
  // The setting keeps its values in their own units, so they are converted before the calculator
  // is created. Flow takes feet and feet per second, and its result is scaled to flowUnit at the
  // end.
  uint16_t u[6];
  for (int i = 0; i < 6; ++i) u[i] = uint16_t(s.units[i]);
  float p[6];
  ConvertDeviceParameters(s.Device(), s.p, u, p, uint16_t(s.tableHeadUnit), uint16_t(s.tableFlowUnit), 1);
  FlowCalculator calculator;
  // Create answers 0 on success. This has to be an EXPECT, since ASSERT works only in functions
  // that return void.
  EXPECT_EQ(calculator.Create(s.Device(), p[0], p[1], p[2], p[3], p[4], p[5], s.table), 0);
  return calculator.Flow(levelFeet, velocityFps) * FlowUnitFactor(MapDeviceUnitCode(flowUnit));
}

TEST(GraphFlowTest, ComputedFlowMatchesTheFlowEngineAndKeepsGaps) {
  RecordingMessageUi ui;
  const FlowDeviceSetting weir = FlowDeviceSetting::FromDeviceRecord(VNotch(90));
  const ChannelRecord level = Channel(4, UNIT_CM, 15, kStart, {10, 20, kNan, 30.5f, INFINITY});
  std::vector<float> flows(level.pointCount);
  ASSERT_TRUE(ComputeFlowSeries(weir, &level, nullptr, UNIT_GPM, flows.data()));
  const float toFeet = float(ConvertMeasure(1.0, UNIT_CM, UNIT_FT));
  for (int i : {0, 1, 3}) {
    EXPECT_FLOAT_EQ(flows[size_t(i)], EngineFlow(weir, toFeet * level.values[size_t(i)], 0, UNIT_GPM)) << i;
    EXPECT_GT(flows[size_t(i)], 0) << i;
  }
  EXPECT_TRUE(std::isnan(flows[2]));
  // An infinite level may come out as infinity or NaN, as long as it is no ordinary number.
  EXPECT_FALSE(std::isfinite(flows[4]));
  EXPECT_TRUE(ui.shown.empty());

  // The area-velocity channel takes both channels, each converted to feet.
  const FlowDeviceSetting av = AreaVelocity();
  const ChannelRecord depth = Channel(20, UNIT_FT, 5, kStart, {0.5f, 1.0f, 1.5f});
  const ChannelRecord speed = Channel(19, UNIT_MPS, 5, kStart, {0.3f, kNan, 0.9f});
  std::vector<float> avFlows(3);
  ASSERT_TRUE(ComputeFlowSeries(av, &depth, &speed, UNIT_CFS, avFlows.data())) << ui.shown.size();
  EXPECT_FLOAT_EQ(avFlows[0], EngineFlow(av, 0.5f, 0.3f * float(ConvertMeasure(1.0, UNIT_MPS, UNIT_FPS)), UNIT_CFS));
  EXPECT_TRUE(std::isnan(avFlows[1]));
}

TEST(GraphFlowTest, FlowFailuresAreReportedAndGiveNoSeries) {
  const FlowDeviceSetting weir = FlowDeviceSetting::FromDeviceRecord(VNotch(90));
  FlowDeviceSetting table;
  table.type = 17;
  const FlowDeviceSetting av = AreaVelocity();
  FlowDeviceSetting none;  // type 22
  const ChannelRecord level = Channel(4, UNIT_FT, 5, kStart, {1, 2, 3});
  const ChannelRecord shortVelocity = Channel(19, UNIT_FPS, 5, kStart, {1, 2});
  const ChannelRecord slowVelocity = Channel(19, UNIT_FPS, 15, kStart, {1, 2, 3});
  const ChannelRecord rain = Channel(2, UNIT_IN, 5, kStart, {1, 2, 3});
  // Each case spoils one thing: rain stands in for level, rain stands in for velocity even though
  // a weir needs none, two velocities face three levels, no device is chosen, velocity is absent
  // for an area-velocity channel, and 15-minute velocity is paired with 5-minute level.
  struct Case {
    const FlowDeviceSetting* device;
    const ChannelRecord* level;
    const ChannelRecord* velocity;
    std::string title, text;
  } cases[] = {
      {&weir, &rain, nullptr, LangText(698), LangText(697)},
      {&weir, &level, &rain, LangText(698), LangText(699)},
      {&table, &level, &shortVelocity, "Empty channels", "Mismatched #pts in chnl data for flow"},
      {&none, &level, nullptr, LangText(393), LangText(298)},
      {&av, &level, nullptr, LangText(701), LangText(700)},
      {&av, &level, &slowVelocity, LangText(701), LangText(702)},
  };
  for (const Case& c : cases) {
    RecordingMessageUi ui;
    std::vector<float> values(3);
    EXPECT_FALSE(ComputeFlowSeries(*c.device, c.level, c.velocity, UNIT_CFS, values.data())) << c.text;
    // back() on an empty vector is undefined, so the test stops here when nothing was reported.
    // Only the last message is compared; earlier ones are allowed.
    ASSERT_FALSE(ui.shown.empty()) << c.text;
    EXPECT_EQ(ui.shown.back().text, c.text);
    EXPECT_EQ(ui.shown.back().title, c.title);
  }
}

TEST(GraphLoadTest, ChannelsAreConvertedToTheChosenUnit) {
  RecordingMessageUi ui;
  ChannelList channels;
  channels.Add(Channel(9, UNIT_C, 15, kStart, {0, 100, kNan}));
  channels.Add(Channel(9, UNIT_F, 15, kStart, {212, 32}));
  channels.Add(Channel(4, UNIT_FT, 15, kStart, {1, 2.5f}));
  // The figures follow from known points: 0 and 100 degrees C are 32 and 212 degrees F, and 2.5 ft
  // is 30 in. The last case asks for the channel's own unit and must leave the values alone.
  struct Case {
    int channel;
    uint16_t unit;
    std::vector<float> expected;
  } cases[] = {{0, UNIT_F, {32, 212}}, {1, UNIT_C, {100, 0}}, {2, UNIT_IN, {12, 30}}, {2, UNIT_FT, {1, 2.5f}}};
  for (const Case& c : cases) {
    GraphSeries s;
    ASSERT_TRUE(LoadChannelPlot(channels, c.channel, c.unit, 1, s));
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(s.values[i], c.expected[i], 1e-4) << c.channel;
    EXPECT_EQ(s.interval, 15);
    EXPECT_EQ(s.start, GraphTime::FromParts(2007, 6, 4, 0, 0));
  }
  GraphSeries s;
  ASSERT_TRUE(LoadChannelPlot(channels, 0, UNIT_F, 1, s));
  EXPECT_TRUE(std::isnan(s.values[2]));  // no data stays no data
  // The stop is the time of the last point, not the end of its interval: three points 15 minutes
  // apart end at 00:30.
  EXPECT_EQ(s.stop, GraphTime::FromParts(2007, 6, 4, 0, 30));
  EXPECT_TRUE(ui.shown.empty());
  // Indexes 0 to 2 exist, so 3 is just past the end; the 2 is the plot number quoted in the
  // message. s still holds the earlier series, and the failed call must leave its values null.
  EXPECT_FALSE(LoadChannelPlot(channels, 3, UNIT_FT, 2, s));
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "Invalid channel number for Plot#: 2");
  EXPECT_EQ(s.values, nullptr);
}

TEST(GraphLoadTest, SampleHistoryMarks) {
  HistoryList history;
  // Dates read month/day/year. Two-digit years split at 90: 89 becomes 2089 and 90 becomes 1990.
  history.Add("10:30 05/17/03    SUCCESS   bottle 1");
  history.Add("10:30 05/17/03    NO LIQUID bottle 2");
  history.Add("08:00 01/02/89    SUCCESS   bottle 3");
  history.Add("24:60 12/31/90    SUCCESS   bottle 4");
  history.Add("TIME  DATE        RESULT    BOTTLE  ");
  history.Add("10:30 05/17/03 SUCCESS");                // too short
  history.Add("10:30 13/17/03    SUCCESS   bottle 5");  // month 13
  std::vector<GraphTime> ok, failed;
  ParseSampleMarks(history, true, true, ok, failed);
  ASSERT_EQ(ok.size(), 3u);
  EXPECT_EQ(ok[0], GraphTime::FromParts(2003, 5, 17, 10, 30));
  EXPECT_EQ(ok[1], GraphTime::FromParts(2089, 1, 2, 8, 0));
  EXPECT_EQ(ok[2], GraphTime::FromParts(1990, 12, 31, 24, 60));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], GraphTime::FromParts(2003, 5, 17, 10, 30));
  // Both lists are replaced, not extended: with successes switched off the three old marks go, and
  // failed holds one entry again instead of two.
  ParseSampleMarks(history, false, true, ok, failed);
  EXPECT_TRUE(ok.empty());
  EXPECT_EQ(failed.size(), 1u);
}

TEST(GraphLoadTest, TableDevicesListTheirRowsUpToTheFirstZeroHead) {
  struct Case {
    // The first head stays zero and still counts as a row, so six heads after it give seven rows
    // and none gives one. With 99 after it the listing ends at 99 rows, not 100.
    int nonZeroHeadsAfterTheFirst;
    size_t rows;
  } cases[] = {{6, 7}, {0, 1}, {99, 99}};
  for (const Case& c : cases) {
    FlowDeviceSetting table;
    table.type = 17;
    table.tableHeadUnit = UNIT_FT;
    table.tableFlowUnit = UNIT_CFS;
    for (int i = 1; i <= c.nonZeroHeadsAfterTheFirst; ++i) {
      table.table[i] = float(i);
      // Flows follow the heads in the same array, kTablePoints further on; head i is paired with a
      // flow of 10 * i.
      table.table[kTablePoints + i] = float(10 * i);
    }
    const auto lines = DescribeFlowDevice(table);
    size_t rows = 0;
    for (const std::string& l : lines) rows += l.find(" = ") != std::string::npos;
    EXPECT_EQ(rows, c.rows) << c.nonZeroHeadsAfterTheFirst;
    if (c.rows == 7) {
      // Rows are numbered from 1, so row 2 shows index 1: head 1.00 with flow 10.00.
      EXPECT_NE(std::find(lines.begin(), lines.end(), "2   1.00      = 10.00    "), lines.end());
    }
  }
}

TEST(GraphLoadTest, DeviceOfTheSiteFilePrefersTheSameDeviceFromTheProgram) {
  // At 90 degrees the program agrees with the record and its version is used; at 60 it differs and
  // the record wins. p[0] is 90 either way, so units[0] is what reveals the source.
  for (float programAngle : {90.0f, 60.0f}) {
    SiteFile file;
    file.SetPrimaryDevice(VNotch(90));
    file.SetTemplate(VNotchTemplate(programAngle));
    const FlowDeviceSetting s = FlowDeviceOfSiteFile(file);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.p[0], 90.0f);
    uint16_t units[6];
    const float p[6] = {90};
    DeviceParameterUnits(PrimaryDevice::VNotchWeir, p, units);
    // The program keeps its own unit for the angle; the record keeps none.
    EXPECT_EQ(s.units[0], programAngle == 90.0f ? 9 : int(units[0])) << programAngle;
  }
  SiteFile empty;
  EXPECT_EQ(FlowDeviceOfSiteFile(empty).type, 22);
}

// A site file with level 1 (cm), velocity 1 and rain every 15 minutes for a day, a V-notch
// weir and a sample history.
struct Site {
  // Declared before path, since members are initialised in this order and path is made by dirs.
  testsupport::TestDirs dirs;
  std::string path;
  SiteFile file;
  explicit Site(const std::string& name = "0604.SIT") : path(dirs.Path(name)) {
    // The data is written by one SiteFile and read back by another, so tests see what survives the
    // file format, and the loaded file has a name for the subtitle.
    SiteFile out;
    SetSiteIdentity(out, "RIVER01", "Bron vid kvarnen   ");
    std::vector<float> level, velocity, rain;
    // 96 points of 15 minutes make one day. Level repeats 10 to 33 cm, so index 1 is 11 cm and
    // index 5 is 15 cm; rain falls at indexes 0, 5, 10 and so on.
    for (int i = 0; i < 96; ++i) {
      level.push_back(10.0f + float(i % 24));
      velocity.push_back(1.0f);
      rain.push_back(i % 5 == 0 ? 0.01f : 0);
    }
    ChannelList channels;
    channels.Add(Channel(4, UNIT_CM, 15, kStart, level));
    channels.Add(Channel(19, UNIT_FPS, 15, kStart, velocity));
    channels.Add(Channel(2, UNIT_IN, 15, kStart, rain));
    out.SetChannels(channels);
    out.SetPrimaryDevice(VNotch(90));
    HistoryList history;
    history.Add("08:00 06/04/07    SUCCESS   bottle 1");
    history.Add("09:00 06/04/07    NO LIQUID bottle 2");
    out.SetHistory(history);
    EXPECT_TRUE(out.Save(platform::FilePath(path)));
    EXPECT_TRUE(file.Load(platform::FilePath(path)));
  }
};

TEST(GraphBuildTest, TwoChannelsAndAComputedFlow) {
  RecordingMessageUi ui;
  Site site;
  ChannelList channels;
  ASSERT_TRUE(site.file.GetChannels(channels));
  const auto table = BuildGraphChannelTable(channels, ComputedFlowUnit(site.file));
  ASSERT_EQ(table.size(), 6u);
  EXPECT_EQ(table[3].channelType, 12);
  EXPECT_EQ(table[3].unitCode, UNIT_GPM);
  EXPECT_EQ(table[5].channelType, 51);

  // The choices hold pointers into table, so table must stay unchanged while c is in use.
  GraphChoices c;
  c.title = "Bron vid kvarnen   ";
  c.left = {&table[0], UNIT_IN, "Niv\345 1", false, 40, 5};
  c.right = {&table[3], UNIT_GPM, "Fl\366de 1", true, 0, 0};
  c.rain = {&table[2], UNIT_MM, "Regn", false, 0, 0.1};
  c.flows[0] = {&table[0], &table[1], FlowDeviceOfSiteFile(site.file)};
  auto view = BuildGraphView(&site.file, c);
  ASSERT_NE(view, nullptr);
  // The streamed text is evaluated only when the check fails, so shown[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text;
  EXPECT_EQ(*view->Title(), "Bron vid kvarnen");
  EXPECT_EQ(*view->Subtitle(), "Id  no.: RIVER01    Filnamn: 0604.SIT");
  // A file name with Swedish letters and a blank is shown as window text.
  Site swedish("\xC3\x84rt\xC3\xB6\xC3\xA5 0604.SIT");
  auto swedishView = BuildGraphView(&swedish.file, c);
  ASSERT_NE(swedishView, nullptr);
  // Each Swedish letter is two bytes in the UTF-8 path and one byte here: C3 84 becomes C4.
  EXPECT_EQ(*swedishView->Subtitle(), "Id  no.: RIVER01    Filnamn: \xC4rt\xF6\xE5 0604.SIT");
  EXPECT_EQ(view->SpanCode(), 3);
  const GraphPlot& left = view->Plot(0);
  EXPECT_EQ(left.kind, PLOT_LINE);
  EXPECT_STREQ(left.label, "Niv\345 1 (in.)");
  EXPECT_EQ(left.axisMin, 5);
  EXPECT_EQ(left.axisMax, 40);
  EXPECT_NEAR(left.values[1], 11 / 2.54, 1e-4);
  const GraphPlot& right = view->Plot(1);
  EXPECT_EQ(right.flags, uint32_t(PLOT_OWNS_VALUES | PLOT_RIGHT_AXIS));
  EXPECT_EQ(right.pointCount, 96);
  // 15 cm at 30.48 cm to the foot is about 0.492 ft.
  EXPECT_FLOAT_EQ(right.values[5], EngineFlow(c.flows[0].device, 15 / 30.48f, 0, UNIT_GPM));
  EXPECT_GT(right.axisMax, right.dataMax);  // auto-scaled
  const GraphPlot& rain = view->Plot(2);
  EXPECT_EQ(rain.kind, PLOT_RAIN);
  EXPECT_NEAR(rain.values[0], 0.254, 1e-5);
  EXPECT_EQ(view->SuccessMarks().size(), 1u);
  EXPECT_EQ(view->FailureMarks().size(), 1u);

  // Equal range fields still give an axis; a flow without device leaves its plot empty.
  c.left.rangeMin = c.left.rangeMax = 3;
  c.flows[0].device = FlowDeviceSetting();
  view = BuildGraphView(&site.file, c);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Plot(0).axisMin, 3.0f);
  // The upper end is raised by 0.01, so the axis still has a height to scale by.
  EXPECT_EQ(view->Plot(0).axisMax, 3.0f + 0.01f);
  EXPECT_EQ(view->Plot(1).kind, PLOT_EMPTY);
  // The failed flow is reported once and does not stop the rest of the graph; the two earlier
  // builds added no message.
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, LangText(298));
}

TEST(GraphBuildTest, ScatterNeedsTwoChannelsAndAFileNeedsLoading) {
  RecordingMessageUi ui;
  Site site;
  ChannelList channels;
  site.file.GetChannels(channels);
  const auto table = BuildGraphChannelTable(channels, UNIT_CFS);
  GraphChoices c;
  c.scatter = true;
  // No right channel is chosen, so the scatter graph has nothing to pair with. Two messages are
  // expected, in this order.
  c.left = {&table[0], UNIT_FT, "Niv\345", true, 0, 1};
  EXPECT_EQ(BuildGraphView(&site.file, c), nullptr);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[0].text, LangText(313));
  EXPECT_EQ(ui.shown[1].text, LangText(677));
  ui.shown.clear();
  EXPECT_EQ(BuildGraphView(nullptr, c), nullptr);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, LangText(673));
}

TEST(GraphBuildTest, DebugDumpListsElevenThenTenValuesALine) {
  std::vector<float> values(25, 1.5f);
  GraphView view("T", nullptr, 0);
  GraphPlot p;
  p.kind = PLOT_LINE;
  p.dataStart = GraphTime::FromParts(2007, 6, 4, 0, 0);
  p.dataStop = p.dataStart + 24 * kMsPerMinute;
  p.interval = 1;
  p.pointCount = 25;
  // The plot points at the test's own vector, which must outlive the view.
  p.values = values.data();
  view.SetPlot(p, 0);
  view.Prepare();
  testsupport::TestDirs dirs;
  const std::string path = dirs.Path("GraphDebug.txt");
  ASSERT_TRUE(WriteGraphDebugDump(view, platform::FilePath(path)));
  std::ifstream in(path);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "Title: T  SubTitle: (null)  Span: 0 Flags: 0");
  EXPECT_EQ(lines[1], "Graph Start Year: 2007 Month: 6 Day: 4 Hr: 0 Min: 0 Sec: 0 MS: 0");
  auto count = [](const std::string& l) {
    std::istringstream s(l);
    std::string w;
    int n = 0;
    while (s >> w) ++n;
    return n;
  };
  size_t data = 0;
  while (data < lines.size() && lines[data] != "\tData...") ++data;
  // Guards the three lines read next. The 25 values fall into lines of 11, 10 and 4.
  ASSERT_LT(data + 3, lines.size());
  EXPECT_EQ(count(lines[data + 1]), 11);
  EXPECT_EQ(count(lines[data + 2]), 10);
  EXPECT_EQ(count(lines[data + 3]), 4);
  EXPECT_FALSE(WriteGraphDebugDump(view, platform::FilePath(dirs.Path("no/such/dir/GraphDebug.txt"))));
}

}  // namespace
