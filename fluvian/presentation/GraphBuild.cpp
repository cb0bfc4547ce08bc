/*
 * Turns a site file and the user's choices into a GraphView that is ready to draw. BuildGraphView
 * reads the channel list once, makes the empty view, adds the sample marks, loads the rain, left
 * and right plots in turn and finally calls Prepare on the view. Each plot comes either straight
 * from a logged channel or from a flow computed point by point out of a level and perhaps a
 * velocity. Both loaders fill a GraphSeries, whose array is then handed over to the view. A plot
 * that fails is reported and left out while the others still load. The remaining functions give
 * the set-up its channel table, device and description lines, or dump a finished view as text.
 */
#include "fluvian/presentation/GraphBuild.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>

#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/PackedProgram.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Calendar.h"

namespace {

// The loaders' messages: a plain box without icon, or with a number in the text.
void Box(int textSlot, int titleSlot) { CurrentMessageUi().Message(LangText(titleSlot), LangText(textSlot), false, 0); }
// The language text is used as the format string, so it has to contain one integer conversion for
// the plot number. A text longer than 255 bytes is cut.
void BoxPlot(int textSlot, int plot, int titleSlot) {
  char text[256];
  std::snprintf(text, sizeof text, LangText(textSlot), plot);
  CurrentMessageUi().Message(LangText(titleSlot), text, false, 0);
}

// Carries the time down to the minute, which is the finest step that channel intervals use.
GraphTime TimeOf(const ChannelTime& t) { return GraphTime::FromParts(t.year, t.month, t.day, t.hour, t.minute); }

// Strips spaces and no other white space; a title of nothing but spaces becomes empty.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The primary device of the template's first non-destructive block, read as the program
// image reads it; false when the template has no such block.
bool TemplateDevice(const ProgramTemplate& tpl, PackedProgram& image) {
  // Without this block there is no device to read, and the image is left as the caller made it.
  if (!tpl.nonDestructiveV1) return false;
  // Rebuilds the packed layout in memory: two four-byte lengths, the destructive block, then the
  // non-destructive block. The zero fill matters when the template has no destructive block: its
  // space still stands there as zeros, so the block after it keeps its offset.
  std::vector<uint8_t> bytes(8 + kDestructiveSizeV1 + kNonDestructiveSizeV1, 0);
  const uint32_t lengths[2] = {kDestructiveSizeV1, kNonDestructiveSizeV1};
  // Lengths are written low byte first: a length of 0x0123 becomes the bytes 23 01 00 00.
  for (int k = 0; k < 2; ++k)
    for (int b = 0; b < 4; ++b) bytes[size_t(4 * k + b)] = uint8_t(lengths[k] >> (8 * b));
  if (tpl.destructiveV1) std::memcpy(bytes.data() + 8, tpl.destructiveV1->bytes.data(), kDestructiveSizeV1);
  std::memcpy(bytes.data() + 8 + kDestructiveSizeV1, tpl.nonDestructiveV1->bytes.data(), kNonDestructiveSizeV1);
  image.Unpack(bytes, 1, int64_t(bytes.size()));
  return true;
}

}  // namespace

// Builds the setting from the device record alone. The type goes through ClampDeviceType first, so
// a number outside the known devices cannot reach the later switches on type.
FlowDeviceSetting FlowDeviceSetting::FromDeviceRecord(const PrimaryDeviceRecord& record) {
  FlowDeviceSetting s;
  s.type = StoredNumber(ClampDeviceType(record.type));
  uint16_t units[6] = {};
  // The parameter units are worked out from the device and its record by DeviceParameterUnits,
  // while the two table units below are taken from the record and validated.
  DeviceParameterUnits(record.Device(), record.parameters, units);
  for (int i = 0; i < 6; ++i) {
    s.p[i] = record.parameters[i];
    s.units[i] = units[i];
  }
  // The count is capped at the size of the arrays. The copies below take the full arrays whatever
  // the count says, so unused rows come along too.
  s.pointCount = int16_t(std::min<int>(record.table.pointCount, kTablePoints));
  std::copy(record.table.heads, record.table.heads + kTablePoints, s.table);
  std::copy(record.table.flows, record.table.flows + kTablePoints, s.table + kTablePoints);
  s.tableHeadUnit = ValidUnitCode(record.tableHeadUnits);
  s.tableFlowUnit = ValidUnitCode(record.tableFlowUnits);
  return s;
}

// Every field is written after the block has been found, so a false return leaves the setting
// untouched. Callers can therefore try this on a setting that already holds something.
bool FlowDeviceSetting::FromTemplate(const ProgramTemplate& tpl) {
  auto image = std::make_unique<PackedProgram>();
  if (!TemplateDevice(tpl, *image)) return false;
  type = StoredNumber(ClampDeviceType(image->PrimaryDev));
  for (int i = 0; i < 6; ++i) {
    p[i] = image->Args[i];
    units[i] = ValidUnitCode(uint16_t(image->ArgUnits[i]));
  }
  tableHeadUnit = ValidUnitCode(uint16_t(image->HFTableHeadUnits));
  tableFlowUnit = ValidUnitCode(uint16_t(image->HFTableFlowUnits));
  pointCount = image->HFTablePoints;
  // Heads fill the first half of the table and flows the second, the layout that Heads() and
  // Flows() read.
  std::copy(image->HFTableHead, image->HFTableHead + kTablePoints, table);
  std::copy(image->HFTableFlow, image->HFTableFlow + kTablePoints, table + kTablePoints);
  return true;
}

// The reference gets pointers into this object and no copies. A write through it changes the
// setting, and the setting must stay at its address for as long as the reference is used.
void FlowDeviceSetting::BindRef(PrimaryDeviceRef& ref) {
  ref.type = &type;
  for (int i = 0; i < 6; ++i) {
    ref.params[i] = &p[i];
    ref.units[i] = &units[i];
  }
  ref.tableHeadUnits = &tableHeadUnit;
  ref.tableFlowUnits = &tableFlowUnit;
  ref.tablePoints = &pointCount;
  ref.table = table;
}

// Both types are clamped before the comparison, so two different out-of-range numbers are compared
// by what they clamp to. A template without a device block counts as a different device.
bool SameFlowDevice(const PrimaryDeviceRecord& record, const ProgramTemplate& tpl) {
  auto image = std::make_unique<PackedProgram>();
  if (!TemplateDevice(tpl, *image)) return false;
  return SameDevice(ClampDeviceType(record.type), record.parameters, ClampDeviceType(image->PrimaryDev), image->Args);
}

// Starts from the device record and lets the template replace it when both describe the same
// device, since the template also carries the units chosen in the program. With no readable record
// the default setting, an unknown device, is returned and the template is not consulted.
FlowDeviceSetting FlowDeviceOfSiteFile(const SiteFile& file) {
  FlowDeviceSetting setting;
  PrimaryDeviceRecord record;
  if (!file.HasPrimaryDevice() || !file.GetPrimaryDevice(record)) return setting;
  // An unknown type leaves the default setting in place, so no stray parameters are carried along
  // with it.
  if (ClampDeviceType(record.type) != PrimaryDevice::Unknown) setting = FlowDeviceSetting::FromDeviceRecord(record);
  ProgramTemplate tpl;
  if (file.HasTemplate() && file.GetTemplate(tpl) && SameFlowDevice(record, tpl)) {
    // The template is read into a second setting, so the one from the record survives unless the
    // template's device is known and of the same type.
    FlowDeviceSetting fromTemplate;
    if (fromTemplate.FromTemplate(tpl) && fromTemplate.Device() != PrimaryDevice::Unknown &&
        fromTemplate.Device() == ClampDeviceType(record.type))
      setting = fromTemplate;
  }
  return setting;
}

// The stored unit is clamped before use; the fallback applies when there is no device record or it
// cannot be read.
uint16_t ComputedFlowUnit(const SiteFile& file) {
  PrimaryDeviceRecord record;
  if (file.HasPrimaryDevice() && file.GetPrimaryDevice(record)) return ClampUnitCode(record.flowUnits);
  return UNIT_MGD;
}

// An entry's position is its index in this table, while channelIndex points into the channel list.
// A file with four channels, one of them a level, gives positions 0 to 3 for the channels and 4 to
// 6 for the computed flows.
std::vector<GraphChannelEntry> BuildGraphChannelTable(const ChannelList& channels, uint16_t flowUnit) {
  std::vector<GraphChannelEntry> table;
  bool level = false;
  for (uint32_t i = 0; i < channels.Count(); ++i) {
    const ChannelRecord& r = *channels.At(i);
    GraphChannelEntry e;
    e.position = int(table.size());
    e.channelIndex = int(i);
    e.channelType = ClampChannelType(r.channelType);
    e.typeName = GetChannelTypeName(e.channelType);
    e.unitCode = ClampUnitCode(r.unitCode);
    level = level || LevelNumber(e.channelType) != 0;
    table.push_back(std::move(e));
  }
  // A flow is computed from a level, so a file without one gets no flow entries. These entries
  // keep the default channelIndex of -1, which the loaders refuse as a logged channel.
  if (level) {
    for (int n = 1; n <= 3; ++n) {
      GraphChannelEntry e;
      e.position = int(table.size());
      e.channelType = ChannelCode(ComputedFlowType(n));
      e.typeName = GetChannelTypeNameEx(e.channelType);
      e.unitCode = flowUnit;
      table.push_back(std::move(e));
    }
  }
  return table;
}

// The description lines of a flow's device, and the table's rows for the table devices.
std::vector<std::string> DescribeFlowDevice(const FlowDeviceSetting& s) {
  std::string name, lines[5];
  const float* p = s.p;
  uint16_t u[6];
  // The setting stores units as 32-bit numbers and the describing function takes 16-bit ones, so
  // they are narrowed into a local array.
  for (int i = 0; i < 6; ++i) u[i] = uint16_t(s.units[i]);
  DescribePrimaryDevice(s.Device(), name, lines, 22, p, u, uint16_t(s.tableHeadUnit), uint16_t(s.tableFlowUnit), 1);
  std::vector<std::string> out;
  if (!name.empty()) out.push_back(name);
  for (const std::string& l : lines)
    if (!l.empty()) out.push_back(l);
  if (IsTableDeviceType(s.Device())) {
    for (int i = 0; i < kTablePoints - 1; ++i) {
      // A zero head is a valid first row, but later it marks the end of the filled part. Heads of
      // 0, 0.5, 1.0, 0 give three rows.
      if (i > 0 && s.Heads()[i] == 0) break;
      char row[64];
      std::snprintf(row, sizeof row, "%-4d%-9.2f = %-9.2f", i + 1, double(s.Heads()[i]), double(s.Flows()[i]));
      out.push_back(row);
    }
  }
  return out;
}

// Converts the whole channel into a new array in the chosen unit. The result is emptied first, so
// an early return cannot leave the values of an earlier plot in it.
bool LoadChannelPlot(const ChannelList& channels, int channelIndex, uint16_t unit, int plotIndex, GraphSeries& out) {
  out = GraphSeries();
  if (channelIndex < 0 || uint32_t(channelIndex) >= channels.Count()) {
    BoxPlot(LANG_INVALID_PLOT_CHANNEL, plotIndex, LANG_GRAPH_ERROR);
    return false;
  }
  try {
    const ChannelRecord& r = *channels.At(uint32_t(channelIndex));
    const uint16_t source = ClampUnitCode(r.unitCode);
    // A channel whose unit is unknown has nothing to convert from; it is refused without a
    // message.
    if (source == 0) return false;
    // Takes the smaller of the stated count and the values really held, so a record that claims
    // more points than it has is not read past its end.
    const uint32_t n = std::min<uint32_t>(r.pointCount, uint32_t(r.values.size()));
    out.values = std::make_unique<float[]>(n);
    float* v = out.values.get();
    // Temperatures have an offset as well as a factor, so they cannot go through the single factor
    // used below. 20 C gives 20 * 9 / 5 + 32 = 68 F, and 68 F gives 36 * 0.5555556 = 20 C.
    if (source == UNIT_C && unit == UNIT_F) {
      for (uint32_t i = 0; i < n; ++i) v[i] = r.values[i] * 9 / 5 + 32;
    } else if (source == UNIT_F && unit == UNIT_C) {
      for (uint32_t i = 0; i < n; ++i) v[i] = (r.values[i] - 32) * 0.5555556f;
    } else if (source == unit) {
      std::copy(r.values.begin(), r.values.begin() + n, v);
    } else {
      // The factor is found once by converting 1.0 and then applied to each value. This holds for
      // units that differ by a pure ratio.
      const float factor = float(ConvertUnitsChecked(1.0, source, unit));
      for (uint32_t i = 0; i < n; ++i) v[i] = r.values[i] * factor;
    }
    out.count = int32_t(n);
    out.interval = r.logInterval;
    out.start = TimeOf(r.start);
    out.stop = TimeOf(r.end);
    return true;
  } catch (const std::exception&) {
    // Drops whatever was filled in before the exception, so the caller sees an empty series.
    out = GraphSeries();
    Box(LANG_CHANNEL_BLOCK_FAILED, LANG_CHANNEL_DATA_EXCEPTION);
    return false;
  }
}

// The caller provides room for level->pointCount floats in values. All checks and the set-up of
// the calculator come before the first flow is written, so a false return leaves the array
// unwritten.
bool ComputeFlowSeries(const FlowDeviceSetting& setting, const ChannelRecord* level, const ChannelRecord* velocity,
                       uint16_t flowUnit, float* values) {
  if (!level || !values) return false;
  const int levelType = ClampChannelType(level->channelType);
  if (LevelNumber(levelType) == 0) {
    Box(LANG_INVALID_LEVEL_TYPE, LANG_FLOW_CALCULATION_ERROR);
    return false;
  }
  // The equations work in feet and feet per second. Level and velocity are brought there by one
  // factor each, and flowFactor takes the result to the wanted unit.
  const float levelFactor = float(ConvertMeasure(1.0, ValidUnitCode(level->unitCode), UNIT_FT));
  const uint32_t n = level->pointCount;
  float velocityFactor = 0;
  if (velocity) {
    const int velocityType = ClampChannelType(velocity->channelType);
    if (VelocityNumber(velocityType) == 0) {
      Box(LANG_INVALID_VELOCITY_TYPE, LANG_FLOW_CALCULATION_ERROR);
      return false;
    }
    velocityFactor = float(ConvertMeasure(1.0, ValidUnitCode(velocity->unitCode), UNIT_FPS));
    // Level and velocity are paired by index, so both need the same count. This is checked
    // whenever a velocity is given, even for a device that computes without one.
    if (velocity->pointCount != n) {
      CurrentMessageUi().Message("Empty channels", "Mismatched #pts in chnl data for flow", false, 0);
      return false;
    }
  }
  // The counts come from the record headers; this makes sure the arrays really hold that many
  // values before they are indexed.
  if (level->values.size() < n || (velocity && velocity->values.size() < n)) return false;

  uint16_t u[6];
  for (int i = 0; i < 6; ++i) u[i] = uint16_t(setting.units[i]);
  float p[6];
  ConvertDeviceParameters(setting.Device(), setting.p, u, p, uint16_t(setting.tableHeadUnit),
                          uint16_t(setting.tableFlowUnit), 1);
  // Changes the converted parameters in place, so it has to run after the conversion and before
  // Create takes them.
  ToEquationFlags(setting.Device(), p);
  FlowCalculator calculator;
  if (calculator.Create(setting.Device(), p[0], p[1], p[2], p[3], p[4], p[5], setting.table) != 0) {
    ShowErrorMessage(55, true);
    return false;
  }
  const float flowFactor = FlowUnitFactor(MapDeviceUnitCode(flowUnit));
  // NaN stands for missing data. The drawing code tests for finite values and breaks the line
  // there, where a zero would look like a real flow.
  const float gap = std::numeric_limits<float>::quiet_NaN();
  const bool areaVelocity = UsesVelocity(setting.Device());
  // Devices that need the level alone pass 0 as the velocity and are finished here, so the
  // velocity checks below apply to area-velocity devices.
  if (!areaVelocity) {
    for (uint32_t i = 0; i < n; ++i) {
      const float h = levelFactor * level->values[i];
      values[i] = std::isfinite(h) ? calculator.Flow(h, 0) * flowFactor : gap;
    }
    return true;
  }
  if (!velocity) {
    Box(LANG_DEVICE_NEEDS_LEVEL_AND_VELOCITY, LANG_INVALID_CHANNELS);
    return false;
  }
  // Pairing by index also needs equal steps: with 5 and 15 minutes, point 3 would be 15 minutes in
  // on one channel and 45 on the other.
  if (velocity->logInterval != level->logInterval) {
    Box(LANG_CHANNELS_DO_NOT_MATCH, LANG_INVALID_CHANNELS);
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const float h = levelFactor * level->values[i];
    const float v = velocityFactor * velocity->values[i];
    values[i] = std::isfinite(h) && std::isfinite(v) ? calculator.Flow(h, v) * flowFactor : gap;
  }
  return true;
}

// Checks the chosen channels against the list, copies the times from the level and lets
// ComputeFlowSeries fill the array. The velocity is optional here; whether the device needs one is
// decided there.
bool LoadFlowPlot(const ChannelList& channels, const GraphFlowChoice& flow, uint16_t unit, int plotIndex,
                  GraphSeries& out) {
  out = GraphSeries();
  // A computed flow has channelIndex -1, so choosing one as the level of another flow ends here as
  // well.
  if (!flow.level || flow.level->channelIndex < 0 || uint32_t(flow.level->channelIndex) >= channels.Count()) {
    BoxPlot(LANG_INVALID_FLOW_LEVEL_CHANNEL, plotIndex, LANG_GRAPH_ERROR);
    return false;
  }
  const ChannelRecord* velocity = nullptr;
  if (flow.velocity) {
    if (flow.velocity->channelIndex < 0 || uint32_t(flow.velocity->channelIndex) >= channels.Count()) {
      BoxPlot(LANG_INVALID_FLOW_VELOCITY_CHANNEL, plotIndex, LANG_GRAPH_ERROR);
      return false;
    }
    velocity = channels.At(uint32_t(flow.velocity->channelIndex));
  }
  try {
    const ChannelRecord& level = *channels.At(uint32_t(flow.level->channelIndex));
    out.count = int32_t(level.pointCount);
    out.interval = level.logInterval;
    out.start = TimeOf(level.start);
    out.stop = TimeOf(level.end);
    out.values = std::make_unique<float[]>(level.pointCount);
    // On failure the array is dropped although count and times stay filled in, so the series is
    // judged by its values and the return value.
    if (!ComputeFlowSeries(flow.device, &level, velocity, unit, out.values.get())) out.values.reset();
    return out.values != nullptr;
  } catch (const std::exception&) {
    out = GraphSeries();
    Box(LANG_FLOW_DATA_FAILED, LANG_FLOW_DATA_EXCEPTION);
    return false;
  }
}

namespace {

// A two-character decimal field; a field without digits reads 0.
int Field2(const std::string& line, size_t at) {
  // Reads up to two digits and skips spaces before them: " 7" and "07" both give 7, and "x5" gives
  // 0. The caller makes sure the line reaches past at + 1.
  int value = 0;
  for (size_t i = at; i < at + 2; ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9')
      value = value * 10 + (c - '0');
    else if (value != 0 || c != ' ')
      break;
  }
  return value;
}

}  // namespace

void ParseSampleMarks(const HistoryList& history, bool wantSuccess, bool wantFailure, std::vector<GraphTime>& successes,
                      std::vector<GraphTime>& failures) {
  // Both lists are emptied first, so the lists given back describe this history alone.
  successes.clear();
  failures.clear();
  for (const std::string& line : history.Lines()) {
    // The outcome word takes columns 18 to 24, so a shorter line cannot hold one. This check also
    // covers the fixed columns read below.
    if (line.size() < 25 || line[0] == 'T') continue;
    // Fields are found by column and the separators are not looked at. "14:05 03/27/98" reads as
    // hour 14, minute 5, month 3, day 27 and year 98, which the pivot then widens.
    const int hour = Field2(line, 0), minute = Field2(line, 3), month = Field2(line, 6), day = Field2(line, 9);
    const int year = platform::FullYear(Field2(line, 12), kSampleLineYearPivot);
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 60) continue;
    const GraphTime t = GraphTime::FromParts(year, month, day, hour, minute);
    // Any other word in these columns counts as a failure. The test on wantSuccess sits inside, so
    // an unwanted success is dropped and does not end up among the failures.
    if (line.compare(18, 7, "SUCCESS") == 0) {
      if (wantSuccess) successes.push_back(t);
    } else if (wantFailure) {
      failures.push_back(t);
    }
  }
}

namespace {

// Makes the view with its title, subtitle and flags but no plots. A null return means a message
// was already shown here; BuildGraphView then adds its own.
std::unique_ptr<GraphView> CreateGraphView(const SiteFile& file, const GraphChoices& choices) {
  try {
    uint32_t flags = 0;
    if (choices.scatter) {
      flags = GRAPH_SCATTER;
      // A scatter graph plots one channel against another, so both the left and the right plot
      // must be chosen.
      if (!choices.left.entry || !choices.right.entry) {
        ShowMessage(LangText(LANG_TWO_CHANNELS), true, ICON_EXCLAMATION);
        return nullptr;
      }
    }
    if (!choices.showGrid) flags |= GRAPH_NO_GRID;
    std::string filePart, idPart;
    if (choices.showFileName) {
      const std::string& path = file.FileName().Utf8();
      // Both kinds of slash are searched for, and a path without one is shown whole.
      const size_t slash = path.find_last_of("\\/");
      const platform::FilePath name(slash == std::string::npos ? path : path.substr(slash + 1));
      filePart = std::string(LangText(LANG_FILE_NAME)) + ": " + platform::ShownPath(name).Bytes();
    }
    SiteStrings site;
    if (choices.showSiteId && file.GetSiteStrings(site))
      idPart = std::string(LangText(LANG_ID_NUMBER)) + ": " + site.siteId;
    std::string subtitle;
    // The four spaces are put in when both parts exist, so a single part has no stray gap beside
    // it.
    if (!idPart.empty() && !filePart.empty())
      subtitle = idPart + "    " + filePart;
    else
      subtitle = idPart + filePart;
    const std::string title = TrimRight(choices.title);
    return std::make_unique<GraphView>(title.c_str(), subtitle.c_str(), flags);
  } catch (const std::exception&) {
    Box(LANG_GRAPH_INIT_FAILED, LANG_GRAPH_INIT_EXCEPTION);
    return nullptr;
  }
}

// Sample marks are an addition: a missing, empty or unreadable history leaves the graph without
// them and does not stop it.
void MarkSamples(const SiteFile& file, const GraphChoices& choices, GraphView& view) {
  try {
    HistoryList history;
    if (!file.GetHistory(history) || history.Count() == 0) return;
    std::vector<GraphTime> successes, failures;
    ParseSampleMarks(history, choices.showSuccess, choices.showFailure, successes, failures);
    if (choices.showSuccess && !successes.empty()) view.SetSuccessMarks(successes.data(), int(successes.size()));
    if (choices.showFailure && !failures.empty()) view.SetFailureMarks(failures.data(), int(failures.size()));
  } catch (const std::exception&) {
    Box(LANG_SAMPLE_DATA_FAILED, LANG_SAMPLE_DATA_EXCEPTION);
  }
}

// Loads one plot and places it in the view. Plots that were not chosen return silently, and
// failures are handled here so that BuildGraphView can go on with the next plot.
void LoadPlot(const GraphPlotChoice& choice, const GraphChoices& choices, const ChannelList& channels, int plotIndex,
              GraphView& view) {
  if (!choice.entry || plotIndex < 0 || plotIndex > 2 || choice.unit == 0) return;
  try {
    GraphSeries series;
    bool loaded;
    if (choice.entry->IsComputedFlow()) {
      // Flow numbers start at 1 and the choices at 0: computed flow 3 uses flows[2].
      const int flow = ComputedFlowNumber(choice.entry->channelType) - 1;
      loaded = LoadFlowPlot(channels, choices.flows[flow], choice.unit, plotIndex, series);
    } else {
      loaded = LoadChannelPlot(channels, choice.entry->channelIndex, choice.unit, plotIndex, series);
    }
    if (!loaded || !series.values) return;
    if (series.count == 0) {
      BoxPlot(LANG_NO_PLOT_DATA, plotIndex, LANG_GRAPH_ERROR);
      return;
    }
    GraphPlot plot;
    // The label array has a fixed size, so a long name is cut and may lose its unit.
    std::snprintf(plot.label, sizeof plot.label, "%s (%s)", choice.label.c_str(),
                  GetUnitAbbreviation(choice.unit).c_str());
    // These three tables are indexed by plotIndex and must stay in step. Rain, plot 0, goes to
    // slot 2; left goes to slot 0 and right to slot 1, the one plot on the right axis.
    static constexpr int kKind[3] = {PLOT_RAIN, PLOT_LINE, PLOT_LINE};
    static constexpr int kSlot[3] = {2, 0, 1};
    static constexpr uint32_t kFlags[3] = {PLOT_OWNS_VALUES, PLOT_OWNS_VALUES, PLOT_OWNS_VALUES | PLOT_RIGHT_AXIS};
    plot.kind = kKind[plotIndex];
    plot.autoScale = plotIndex == 0 ? 0 : choice.autoScale;
    plot.flags = kFlags[plotIndex];
    // The limits may have been entered in either order. A range narrower than 0.01 is widened, so
    // 5 to 5 becomes 5 to 5.01 and the axis keeps a height to divide by.
    plot.axisMin = float(std::min(choice.rangeMin, choice.rangeMax));
    plot.axisMax = float(std::max(choice.rangeMin, choice.rangeMax));
    if (plot.axisMax - plot.axisMin < 0.01f) plot.axisMax += 0.01f;
    // A scatter graph ignores the chosen ranges: scaling is switched on for both plots and the
    // limits are reset. This has to follow the lines above, which would otherwise put the range
    // back.
    if (choices.scatter) {
      plot.autoScale = 1;
      plot.axisMin = plot.axisMax = 1.0f;
    }
    plot.dataStart = series.start;
    plot.dataStop = series.stop;
    plot.pointCount = series.count;
    plot.interval = series.interval;
    // Ownership leaves the unique_ptr here and goes with the plot, which is flagged
    // PLOT_OWNS_VALUES. Releasing just before SetPlot means an exception in the steps above still
    // frees the array.
    plot.values = series.values.release();
    view.SetPlot(plot, kSlot[plotIndex]);
  } catch (const std::exception&) {
    BoxPlot(LANG_PLOT_DATA_FAILED, plotIndex, LANG_CHANNEL_DATA_EXCEPTION);
  }
}

}  // namespace

// Null comes back when there is no file, no channel list or no view, or after an exception. Failed
// plots are not among these reasons, so the view returned may hold fewer plots than were chosen,
// or none.
std::unique_ptr<GraphView> BuildGraphView(const SiteFile* file, const GraphChoices& choices) {
  try {
    if (!file) {
      Box(LANG_GRAPH_FILE_NOT_LOADED, LANG_EMPTY_SITE_FILE);
      return nullptr;
    }
    ChannelList channels;
    if (!file->GetChannels(channels)) {
      Box(LANG_CHANNEL_DATA_NOT_READ, LANG_SITE_FILE_ERROR);
      return nullptr;
    }
    std::unique_ptr<GraphView> view = CreateGraphView(*file, choices);
    if (!view) {
      Box(LANG_GRAPH_INIT_FAILED, LANG_GRAPH_ERROR);
      return nullptr;
    }
    MarkSamples(*file, choices, *view);
    LoadPlot(choices.rain, choices, channels, 0, *view);
    LoadPlot(choices.left, choices, channels, 1, *view);
    LoadPlot(choices.right, choices, channels, 2, *view);
    // Runs after the last plot and the marks have been set, so it works on the complete view.
    view->Prepare();
    return view;
  } catch (const std::exception&) {
    Box(LANG_GRAPHING_FAILED, LANG_GRAPH_EXCEPTION);
    return nullptr;
  }
}

namespace {

// The double remainder keeps the milliseconds positive for times before 1970: -250 gives 750.
void DumpTime(std::FILE* f, const char* prefix, const GraphTime& t) {
  std::fprintf(f, "%s Year: %d Month: %d Day: %d Hr: %d Min: %d Sec: %d MS: %d\n", prefix, t.Year(), t.Month(), t.Day(),
               t.Hour(), t.Minute(), t.Second(), int((t.ms % 1000 + 1000) % 1000));
}

}  // namespace

// Writes over an existing file. The plots come in slot order, so left is 0, right is 1 and rain is
// 2, which differs from the plot numbers in the messages.
bool WriteGraphDebugDump(const GraphView& view, const platform::FilePath& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fprintf(f, "Title: %s  SubTitle: %s  Span: %d Flags: %d\n", view.Title() ? view.Title()->c_str() : "(null)",
               view.Subtitle() ? view.Subtitle()->c_str() : "(null)", view.SpanCode(), int(view.Flags()));
  DumpTime(f, "Graph Start", view.StartTime());
  DumpTime(f, "Graph Stop", view.StopTime());
  DumpTime(f, "Graph Current", view.CurrentTime());
  for (int s = 0; s < 3; ++s) {
    const GraphPlot& p = view.Plot(s);
    std::fprintf(f, "\nGraph Data Plot# %d....\n", s);
    std::fprintf(f, "\tType: %d  Scale: %d  Min: %f  Max: %f  Units: %d  Flags: %d\n", p.kind, p.autoScale,
                 double(p.axisMin), double(p.axisMax), p.units, int(p.flags));
    DumpTime(f, "\tData Start", p.dataStart);
    DumpTime(f, "\tData Stop", p.dataStop);
    std::fprintf(f, "\t#Pts: %d Min: %f Max: %f Interval: %d Label: %.40s\n", p.pointCount, double(p.dataMin),
                 double(p.dataMax), p.interval, p.label);
    std::fprintf(f, "\tData...\n");
    // A slot without values prints its header lines and no data. The break follows indexes 10, 20
    // and so on, so the first line holds eleven values and later full lines ten.
    for (int i = 0; p.values && i < p.pointCount; ++i) {
      std::fprintf(f, "%f ", double(p.values[i]));
      if (i > 0 && i % 10 == 0) std::fputc('\n', f);
    }
    std::fputc('\n', f);
  }
  // The error flag must be read before fclose, after which the stream is gone. fclose can fail too
  // when it writes out the last buffer, so both results count.
  const bool ok = !std::ferror(f);
  return std::fclose(f) == 0 && ok;
}

// The result is ignored, so a dump that cannot be written does not disturb the graph.
void WriteGraphDebugDumpIfEnabled(const GraphView& view) {
  if (ProgramSettings.graphDebugEnabled != 0) WriteGraphDebugDump(view, platform::FilePath("GraphDebug.txt"));
}
