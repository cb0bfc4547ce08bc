#pragma once
// The graph set-up "GPH3_WIN": which channels and computed flows go on the left and right
// axes and into the rain bars, axis ranges, each channel's unit and label, the primary
// device of each computed flow, the title, the data source and the decorations. "Graf
// data" builds a graph from the choices and opens it in a graph window; the set-up stays
// open for further graphs.
#include <memory>
#include <string>
#include <vector>

#include "fluvian/presentation/GraphBuild.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/system/PathText.h"

class SiteFile;

// Private codes of the set-up window.
constexpr int EV_GRAPH_HELP = 10004;
constexpr int EV_FLOW1_DEVICE = 10006;  // 10007, 10008: flows 2 and 3
constexpr int EV_PLOT1_AUTO = 10597;
constexpr int EV_PLOT2_AUTO = 10598;
constexpr int EV_GRAPH_SETUP_DONE = 10907;

class GraphSetupWindow : public FormWindow {
 public:
  GraphSetupWindow();
  ~GraphSetupWindow() override;
  // Loads the site file and, when given and present, its edit copy; false when the first
  // cannot be loaded (the opener then deletes the window).
  bool Init(const platform::FilePath& path, const platform::FilePath& alternatePath);
  ZafEventType Event(const ZafEventStruct& event) override;

  // What the pages hold now, as the graph build reads it.
  GraphChoices Choices() const;
  const std::vector<GraphChannelEntry>& ChannelTable() const { return table_; }
  void SetFlowDevice(int flow, const FlowDeviceSetting& setting);
  const FlowDeviceSetting& FlowDevice(int flow) const { return flows_[flow - 1].device; }
  bool HasEditedData() const { return alternate_ != nullptr; }

 private:
  struct ChannelRow {
    const GraphChannelEntry* entry;
    ZafComboBox* units;
    ZafString* label;
  };
  struct FlowGroup {
    FlowDeviceSetting device;
    ZafVtList* description = nullptr;
    ZafComboBox* level = nullptr;
    ZafComboBox* velocity = nullptr;
  };

  void FillPlotPage();
  void FillChannelPage();
  void FillFlowPage();
  void FillMiscPage();
  void AddPlotChannel(const GraphChannelEntry* entry);
  void SetAutoScale(int plot, bool on);
  void EditFlowDevice(int flow);
  void MakeGraph();
  const GraphChannelEntry* ListEntry(const char* list, const std::vector<const GraphChannelEntry*>& entries) const;

  std::unique_ptr<SiteFile> primary_, alternate_;
  platform::FilePath primaryPath_, alternatePath_;
  std::vector<GraphChannelEntry> table_;
  std::vector<const GraphChannelEntry*> linePlots_;
  const GraphChannelEntry* rain_ = nullptr;
  std::vector<ChannelRow> rows_;
  FlowGroup flows_[3];
  std::vector<const GraphChannelEntry*> levels_, velocities_;
  bool autoScale_[2] = {true, true};
  FlowDeviceSetting editing_;
  int editingFlow_ = 0;
};
