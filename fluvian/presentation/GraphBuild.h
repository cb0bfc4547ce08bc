#pragma once
// Building a graph from a site file and the choices of the graph set-up: logged channels
// converted to the chosen unit, flows computed from a level (and a velocity) through a
// primary device, the sample marks of the history, the title and the subtitle. Nothing
// here shows a window; the loaders report through the program's message interface.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fluvian/flow/FlowEquation.h"
#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/presentation/GraphView.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

class ProgramTemplate;
class SiteFile;

// The primary device of one computed flow, in the user's units.
struct FlowDeviceSetting {
  int32_t type = StoredNumber(PrimaryDevice::Unknown);  // as a program stores it; unknown: no device
  float p[6] = {};
  int32_t units[6] = {};
  int32_t tableHeadUnit = 0;
  int32_t tableFlowUnit = 0;  // areas for the area-velocity table
  int16_t pointCount = 0;
  float table[kTableBlockSize] = {};  // 100 heads, then the 100 flows

  PrimaryDevice Device() const { return PrimaryDeviceOf(type); }
  const float* Heads() const { return table; }
  const float* Flows() const { return table + kTablePoints; }

  static FlowDeviceSetting FromDeviceRecord(const PrimaryDeviceRecord& record);
  // The device of the template's first non-destructive block with the units the
  // instrument's program chose; false (and nothing changed) when that block is absent.
  bool FromTemplate(const ProgramTemplate& tpl);
  // Points the reference's pointers at this setting's fields.
  void BindRef(PrimaryDeviceRef& ref);
};

// Whether the device record and the template describe the same device (the parameters
// that tell one installation from another compared exactly).
bool SameFlowDevice(const PrimaryDeviceRecord& record, const ProgramTemplate& tpl);
// The device a site file's computed flows start with: its device record, or the
// template's device when that describes the same device; type 22 without a device.
FlowDeviceSetting FlowDeviceOfSiteFile(const SiteFile& file);

// The description lines of a flow's device; the table devices list their table's rows
// up to the first zero head after the first (at most 99).
std::vector<std::string> DescribeFlowDevice(const FlowDeviceSetting& setting);

// One row of the set-up's channel table.
struct GraphChannelEntry {
  int position = 0;
  int channelIndex = -1;  // -1 for a computed flow
  int channelType = 0;    // 12, 50, 51 for computed flows 1, 2, 3
  std::string typeName;
  uint16_t unitCode = 0;
  bool IsComputedFlow() const { return ComputedFlowNumber(channelType) != 0; }
};

// Builds the channel table of a site file's channel list: one entry per channel, then,
// when the file has a level, the three computed flows in `flowUnit`.
std::vector<GraphChannelEntry> BuildGraphChannelTable(const ChannelList& channels, uint16_t flowUnit);
// The flow unit of the computed flows: the device record's flow unit, else "mg/d".
uint16_t ComputedFlowUnit(const SiteFile& file);

// A loaded series: values, count, interval in minutes, first and last time.
struct GraphSeries {
  std::unique_ptr<float[]> values;
  int32_t count = 0;
  int32_t interval = 0;
  GraphTime start, stop;
};

// A logged channel in the chosen unit. plotIndex (0 rain, 1 left, 2 right) names the
// plot in the messages.
bool LoadChannelPlot(const ChannelList& channels, int channelIndex, uint16_t unit, int plotIndex, GraphSeries& out);

// What the computed-flow page chose for one flow.
struct GraphFlowChoice {
  const GraphChannelEntry* level = nullptr;
  const GraphChannelEntry* velocity = nullptr;
  FlowDeviceSetting device;
};
bool LoadFlowPlot(const ChannelList& channels, const GraphFlowChoice& flow, uint16_t unit, int plotIndex,
                  GraphSeries& out);
// Writes the level record's point count flows in flowUnit. A level or velocity that is
// not finite gives a flow that is not finite: no data in the graph.
bool ComputeFlowSeries(const FlowDeviceSetting& setting, const ChannelRecord* level, const ChannelRecord* velocity,
                       uint16_t flowUnit, float* values);

// The times of the sample history's successful and failed samples.
void ParseSampleMarks(const HistoryList& history, bool wantSuccess, bool wantFailure, std::vector<GraphTime>& successes,
                      std::vector<GraphTime>& failures);

// Everything the set-up pages chose for one graph.
struct GraphPlotChoice {
  const GraphChannelEntry* entry = nullptr;  // null: "visas ej"
  uint16_t unit = 0;                         // 0: no row on the channel page
  std::string label;
  bool autoScale = false;
  double rangeMin = 0, rangeMax = 0;
};
struct GraphChoices {
  GraphPlotChoice rain, left, right;
  GraphFlowChoice flows[3];
  bool scatter = false;
  bool showGrid = true, showSiteId = true, showFileName = true, showSuccess = true, showFailure = true;
  std::string title;
};

// The view with its plots, marks and prepared window; null when no graph can be made (the
// reason has been shown). file: the file the graph reads (the original or its edit copy).
std::unique_ptr<GraphView> BuildGraphView(const SiteFile* file, const GraphChoices& choices);

// GraphDebug.txt: the view's settings, times and every plot's values. False when the file
// could not be written.
bool WriteGraphDebugDump(const GraphView& view, const platform::FilePath& path);
// The same in the current directory when "Graph Debug Enabled" is on.
void WriteGraphDebugDumpIfEnabled(const GraphView& view);
