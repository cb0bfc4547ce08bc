/*
 * Fills the pages of the graph set-up from a site file and turns the user's choices into graph
 * windows. Init loads the file and an optional edited copy, then fills the pages in a fixed order:
 * the plot page builds table_, and the channel and flow pages read it. The lists of plots, levels
 * and velocities, the rain entry and the channel rows all point into table_, so it must stay
 * unchanged afterwards. Event routes the buttons; MakeGraph collects the widgets' state through
 * Choices and passes it on to build a view. A device edit starts in EditFlowDevice and ends with
 * DEVICE_CHANGED.
 */
#include "fluvian/presentation/windows/GraphSetupWindow.h"

#include <cstdio>

#include "fluvian/presentation/windows/GraphWindow.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/Help.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/KitUnitList.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "platform/system/Files.h"

namespace {

// Rows give a widget name and its language slot; the button rows add a key and the event that
// Event() switches on. A format wraps the caption, so slot 353 serves two prompts, one ending in
// "#1:" and the other in "#2:".
constexpr FormText kTexts[] = {
    {nullptr, 352},
    {"GPH_BUTT_GPH", 557, "F2", EV_OK},
    {"GPH_BUTT_HELP", 64, "F1", EV_GRAPH_HELP},
    {"GPH_BUTT_DONE", 550, "ESC", EV_CANCEL},
    {"GPH_LEFT_PLOT_TEXT", 353, nullptr, 0, "%s #1:"},
    {"GPH_RIGHT_PLOT_TEXT", 353, nullptr, 0, "%s #2:"},
    {"GPH_RAIN_PLOT_TEXT", 149, nullptr, 0, "%s:"},
    {"GPH_LBL_MIN", 90},
    {"GPH_LBL_MAX", 100},
    {"GPH_SETUP_TYPE_TEXT", 388},
    {"GPH_PLOT1_AUTO", 98},
    {"GPH_PLOT2_AUTO", 98},
    {"GPH_SETUP_LINE", 401},
    {"GPH_SETUP_SCATTER", 400},
    {"GPH_TITLE_TEXT", 538},
    {"GPH_SETUP_LBL_SOURCE", 95},
    {"GPH_SHOW_GRID", 354},
    {"GPH_SHOW_ID", 428},
    {"GPH_SHOW_FILE", 539},
    {"GPH_SHOW_SUCCESS", 7},
    {"GPH_SHOW_FAIL", 8},
};

// The range fields and auto-scale box of plots 1 and 2, and the rain fields.
struct RangeFields {
  const char *min, *max, *autoBox;
};
// Plots 1 and 2 are at index 0 and 1, rain at 2. Rain has no auto-scale box, so its name is null
// and must be tested before use, as Choices does.
constexpr RangeFields kRanges[3] = {{"GPH_PLOT1_MIN", "GPH_PLOT1_MAX", "GPH_PLOT1_AUTO"},
                                    {"GPH_PLOT2_MIN", "GPH_PLOT2_MAX", "GPH_PLOT2_AUTO"},
                                    {"GPH_RAIN_MIN", "GPH_RAIN_MAX", nullptr}};

// Gives 0 when the window has no such field. The const_cast is there because Get is called on a
// non-const window, though nothing is changed; the next two helpers do the same.
double RealOf(const ZafWindow* w, const char* name) {
  double v = 0;
  if (auto* f = const_cast<ZafWindow*>(w)->Get<ZafReal>(name)) f->RealValue(v);
  return v;
}

// A missing box counts as not checked.
bool Checked(const ZafWindow* w, const char* name) {
  ZafWindowObject* box = const_cast<ZafWindow*>(w)->GetObject(name);
  return box && box->Selected();
}

// Gives -1 for a missing list, which callers treat like "nothing chosen".
int CurrentOf(const ZafWindow* w, const char* name) {
  auto* list = const_cast<ZafWindow*>(w)->Get<ZafComboBox>(name);
  return list ? list->CurrentIndex() : -1;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

GraphSetupWindow::GraphSetupWindow() : FormWindow("GPH3_WIN") {}

GraphSetupWindow::~GraphSetupWindow() = default;

// Just the primary file decides the result. A path that is empty or missing fails without a
// message, a file that does not load fails with one. An edited copy that does not load is
// reported, and the set-up goes on without it.
bool GraphSetupWindow::Init(const platform::FilePath& path, const platform::FilePath& alternatePath) {
  if (path.empty() || !platform::FileExists(path)) return false;
  primaryPath_ = path;
  auto file = std::make_unique<SiteFile>();
  if (!file->Load(path)) {
    CurrentMessageUi().Message(LangText(LANG_SITE_FILE_LOAD_ERROR),
                               FileErrorText(LangText(LANG_SITE_FILE_NOT_LOADED), path, file->LastErrorReason()), false,
                               ICON_ERROR);
    return false;
  }
  // Taken over after a successful load, so primary_ does not hold a half-read file.
  primary_ = std::move(file);
  if (!alternatePath.empty() && platform::FileExists(alternatePath)) {
    auto edited = std::make_unique<SiteFile>();
    if (edited->Load(alternatePath)) {
      alternate_ = std::move(edited);
      alternatePath_ = alternatePath;
    } else {
      CurrentMessageUi().Message(
          LangText(LANG_SITE_FILE_LOAD_ERROR),
          FileErrorText(LangText(LANG_SITE_FILE_NOT_LOADED), alternatePath, edited->LastErrorReason()), false,
          ICON_ERROR);
    }
  }
  // FillPlotPage must come before the channel and flow pages, which read the table_ it builds.
  // FillMiscPage needs alternate_ settled, as it decides whether edited data is offered.
  SetTexts(kTexts);
  FillPlotPage();
  FillChannelPage();
  FillFlowPage();
  FillMiscPage();
  if (WindowManager) WindowManager->CenterWindow(this);
  return true;
}

// Builds the channel table and fills the three plot lists. Item 0 of each list is "not shown", so
// channel items start at 1; ListEntry undoes that shift.
void GraphSetupWindow::FillPlotPage() {
  for (const char* list : {"GPH_LEFT_PLOT", "GPH_RIGHT_PLOT", "GPH_RAIN_PLOT"})
    if (auto* box = Get<ZafComboBox>(list)) {
      box->AddItem(new ZafString(0, 0, 20, LangText(LANG_NOT_SHOWN)));
      box->SetCurrentIndex(0);
    }
  for (const RangeFields& r : kRanges)
    for (const char* name : {r.min, r.max})
      if (auto* f = Get<ZafReal>(name)) f->SetRealValue(0);
  SetAutoScale(1, true);
  SetAutoScale(2, true);
  if (auto* f = Get<ZafReal>("GPH_RAIN_MAX")) f->SetRealValue(0.1);

  ChannelList channels;
  primary_->GetChannels(channels);
  // The loop below stores pointers to these entries, so the table must be complete before it
  // starts and must not grow or be replaced later.
  table_ = BuildGraphChannelTable(channels, ComputedFlowUnit(*primary_));
  bool level1 = false, velocity1 = false;
  for (const GraphChannelEntry& e : table_) {
    if (AsChannelType(e.channelType) == ChannelType::Rain) {
      // The first rain channel is taken and further ones are skipped. It goes to the rain list as
      // item 1 and not to the line plots.
      if (rain_) continue;
      rain_ = &e;
      if (auto* box = Get<ZafComboBox>("GPH_RAIN_PLOT")) {
        box->AddItem(new ZafString(0, 0, 20, e.typeName));
        box->SetCurrentIndex(1);
      }
      continue;
    }
    AddPlotChannel(&e);
    // With item 0 taken by "not shown", the size after an add is the new channel's item number:
    // the third channel makes the size 3 and is item 3.
    const int item = int(linePlots_.size());
    // The first level 1 entry with a non-negative channel index becomes the left plot, and the
    // first velocity 1 entry becomes the right one. Without them both lists stay on the first
    // channel, which AddPlotChannel selected.
    if (AsChannelType(e.channelType) == ChannelType::Level1 && !level1 && e.channelIndex >= 0) {
      level1 = true;
      if (auto* box = Get<ZafComboBox>("GPH_LEFT_PLOT")) box->SetCurrentIndex(item);
    }
    if (AsChannelType(e.channelType) == ChannelType::Velocity1 && !velocity1) {
      velocity1 = true;
      if (auto* box = Get<ZafComboBox>("GPH_RIGHT_PLOT")) box->SetCurrentIndex(item);
    }
  }
}

// Ignores null, anything after 100 entries, and an entry whose type and index are already listed.
// Both lists get the same items in the order of linePlots_, which lets one vector serve both.
void GraphSetupWindow::AddPlotChannel(const GraphChannelEntry* entry) {
  if (!entry || linePlots_.size() >= 100) return;
  for (const GraphChannelEntry* e : linePlots_)
    if (e->channelType == entry->channelType && e->channelIndex == entry->channelIndex) return;
  linePlots_.push_back(entry);
  for (const char* list : {"GPH_LEFT_PLOT", "GPH_RIGHT_PLOT"})
    if (auto* box = Get<ZafComboBox>(list)) {
      box->AddItem(new ZafString(0, 0, 20, entry->typeName));
      // The first channel becomes the choice in both lists until FillPlotPage finds a better one.
      if (linePlots_.size() == 1) box->SetCurrentIndex(1);
    }
}

// The plot number is 1 or 2. Three things are kept in step: the stored flag, the box, and the
// range fields, which are disabled while scaling is automatic.
void GraphSetupWindow::SetAutoScale(int plot, bool on) {
  autoScale_[plot - 1] = on;
  const RangeFields& r = kRanges[plot - 1];
  if (ZafWindowObject* box = GetObject(r.autoBox)) box->SetSelected(on);
  for (const char* name : {r.min, r.max})
    if (ZafWindowObject* f = GetObject(name)) f->SetDisabled(on);
}

void GraphSetupWindow::FillChannelPage() {
  auto* page = Get<ZafWindow>("GPH_CHAN_WIN");
  if (!page) return;
  // Pairs of language slot and column; the columns 1, 16 and 40 are those of the prompts, unit
  // lists and labels below.
  const int headings[3][2] = {{605, 1}, {21, 16}, {18, 40}};
  for (const auto& h : headings) page->Add(new ZafPrompt(h[1], 0, 14, LangText(h[0])));
  rows_.reserve(table_.size());
  for (size_t k = 0; k < table_.size(); ++k) {
    const GraphChannelEntry& e = table_[k];
    const int top = 1 + int(k);
    char name[32];
    auto* prompt = new ZafPrompt(1, top, 14, e.typeName);
    // Names follow the table index: the third entry has "GPH_CH2", "GPH_CH2_UM" and "GPH_STR2".
    std::snprintf(name, sizeof name, "GPH_CH%zu", k);
    prompt->SetStringID(name);
    page->Add(prompt);
    auto* units = new ZafComboBox(16, top, 22, 1);
    std::snprintf(name, sizeof name, "GPH_CH%zu_UM", k);
    units->SetStringID(name);
    page->Add(units);
    KitUnitList adapter(units);
    FillUnitList(e.channelType, adapter, e.unitCode);
    std::string userName;
    GetUserChannelName(e.channelType, userName);
    auto* label = new ZafString(40, top, 12, userName, 9);
    std::snprintf(name, sizeof name, "GPH_STR%zu", k);
    label->SetStringID(name);
    page->Add(label);
    // The row keeps the entry's address, and Choices finds a plot's unit and label by comparing
    // it.
    rows_.push_back({&e, units, label});
  }
  if (table_.size() > 8) page->Add(new ZafScrollBar(70, 0, 1, 16));
}

// Builds the groups of the three computed flows when some entry with a non-negative index has a
// level number. Otherwise the widget pointers in flows_ stay null, which SetFlowDevice and Choices
// test for.
void GraphSetupWindow::FillFlowPage() {
  bool anyLevel = false;
  for (const GraphChannelEntry& e : table_)
    anyLevel = anyLevel || (e.channelIndex >= 0 && LevelNumber(e.channelType) != 0);
  auto* page = Get<ZafWindow>("GPH_FLOW_WIN");
  if (!anyLevel || !page) return;
  for (int n = 0; n < 3; ++n) {
    // Inside a group the first line belongs to its title.
    auto* group = new ZafGroup(1, 7 * n, 70, 7, ChannelTypeNameEx(ChannelCode(ComputedFlowType(n + 1))));
    FlowGroup& f = flows_[n];
    f.description = new ZafVtList(1, 1, 44, 5);
    f.description->SetFont(CourierFontId);
    group->Add(f.description);
    f.level = new ZafComboBox(46, 1, 20, 1);
    group->Add(f.level);
    f.velocity = new ZafComboBox(46, 2, 20, 1);
    group->Add(f.velocity);
    // The button sends the first flow's code plus n: 10006, 10007 or 10008. Event() gets the flow
    // number back from it.
    auto* change = new ZafButton(46, 4, 12, 1, "", BTN_PUSH, EV_FLOW1_DEVICE + n);
    SetButtonCaption(change, LangText(LANG_CHANGE));
    group->Add(change);
    page->Add(group);
  }
  // The site file yields one device setting, which all three flows start with.
  const FlowDeviceSetting device = FlowDeviceOfSiteFile(*primary_);
  if (device.Device() != PrimaryDevice::Unknown)
    for (int n = 1; n <= 3; ++n) SetFlowDevice(n, device);
  // Up to three levels and three velocities are offered in every group. These lists have no "not
  // shown" item, so an item number is directly an index into levels_ or velocities_.
  for (const GraphChannelEntry& e : table_) {
    if (e.channelIndex < 0) continue;
    const bool level = LevelNumber(e.channelType) != 0, velocity = VelocityNumber(e.channelType) != 0;
    if (level && levels_.size() < 3) {
      levels_.push_back(&e);
      for (FlowGroup& f : flows_) f.level->AddItem(new ZafString(0, 0, 19, ChannelTypeName(e.channelType)));
    } else if (velocity && velocities_.size() < 3) {
      velocities_.push_back(&e);
      for (FlowGroup& f : flows_) f.velocity->AddItem(new ZafString(0, 0, 19, ChannelTypeName(e.channelType)));
    }
  }
  for (FlowGroup& f : flows_) {
    f.level->SetDisabled(levels_.empty());
    f.velocity->SetDisabled(velocities_.empty());
    if (!levels_.empty()) f.level->SetCurrentIndex(0);
    if (!velocities_.empty()) f.velocity->SetCurrentIndex(0);
  }
}

// The setting is stored before the description is tested, so it reaches the graph even when the
// flow page was not built. A flow number outside 1 to 3 is ignored.
void GraphSetupWindow::SetFlowDevice(int flow, const FlowDeviceSetting& setting) {
  if (flow < 1 || flow > 3) return;
  FlowGroup& f = flows_[flow - 1];
  f.device = setting;
  if (!f.description) return;
  // The old lines go first, as the new description may have a different number of them.
  f.description->Clear();
  for (const std::string& line : DescribeFlowDevice(setting)) {
    auto* row = new ZafPrompt(0, 0, 100, line);
    row->SetFont(CourierFontId);
    f.description->Add(row);
  }
  f.description->Event(ZafEvent(S_REDISPLAY));
}

void GraphSetupWindow::FillMiscPage() {
  SiteStrings site;
  // The title starts as the site's location without its trailing spaces, or blank when the site
  // strings cannot be read.
  const std::string title = primary_->GetSiteStrings(site) ? TrimRight(site.location) : std::string();
  if (ZafWindowObject* f = GetObject("GPH_TITLE")) f->SetText(title);
  if (auto* source = Get<ZafComboBox>("GPH_SETUP_SOURCE")) {
    source->AddItem(new ZafString(0, 0, 20, LangText(LANG_ORIGINAL_DATA)));
    // Item 1 exists only with a loaded edited copy, which MakeGraph relies on when it takes
    // alternate_ for that item.
    if (alternate_) source->AddItem(new ZafString(0, 0, 20, LangText(LANG_EDITED_DATA)));
    source->SetCurrentIndex(0);
  }
  for (const char* box : {"GPH_SHOW_GRID", "GPH_SHOW_ID", "GPH_SHOW_FILE", "GPH_SHOW_SUCCESS", "GPH_SHOW_FAIL"})
    if (ZafWindowObject* b = GetObject(box)) b->SetSelected(true);
}

const GraphChannelEntry* GraphSetupWindow::ListEntry(const char* list,
                                                     const std::vector<const GraphChannelEntry*>& entries) const {
  const int item = CurrentOf(this, list);
  // Item 3 gives entries[2]; "not shown" (0), a missing list (-1) and a number past the end give
  // null.
  return item >= 1 && size_t(item) <= entries.size() ? entries[size_t(item - 1)] : nullptr;
}

// Reads the widgets afresh at each call and changes nothing. The result points into table_, so it
// is usable as long as this window is.
GraphChoices GraphSetupWindow::Choices() const {
  GraphChoices c;
  auto plot = [&](const GraphChannelEntry* entry, int range) {
    GraphPlotChoice p;
    p.entry = entry;
    const RangeFields& r = kRanges[range];
    p.autoScale = r.autoBox && Checked(this, r.autoBox);
    p.rangeMin = RealOf(this, r.min);
    p.rangeMax = RealOf(this, r.max);
    // A plot that is not shown has a null entry, which matches no row, so its unit and label keep
    // their defaults.
    for (const ChannelRow& row : rows_)
      if (row.entry == entry) {
        KitUnitList units(row.units);
        p.unit = UnitCodeOfListItem(&units);
        p.label = row.label->Text();
      }
    return p;
  };
  c.left = plot(ListEntry("GPH_LEFT_PLOT", linePlots_), 0);
  c.right = plot(ListEntry("GPH_RIGHT_PLOT", linePlots_), 1);
  c.rain = plot(CurrentOf(this, "GPH_RAIN_PLOT") >= 1 ? rain_ : nullptr, 2);
  c.scatter = CurrentOf(this, "GPH_SETUP_TYPE") == 1;
  for (int n = 0; n < 3; ++n) {
    const FlowGroup& f = flows_[n];
    c.flows[n].device = f.device;
    // Without the flow page the device is still passed on, but no level or velocity.
    if (!f.level) continue;
    // A list with nothing selected gives -1, which is raised to 0 and so means the first channel.
    // With an empty list the size test below yields null instead.
    const int level = std::max(0, f.level->CurrentIndex()), velocity = std::max(0, f.velocity->CurrentIndex());
    c.flows[n].level = size_t(level) < levels_.size() ? levels_[size_t(level)] : nullptr;
    c.flows[n].velocity = size_t(velocity) < velocities_.size() ? velocities_[size_t(velocity)] : nullptr;
  }
  if (ZafWindowObject* t = const_cast<GraphSetupWindow*>(this)->GetObject("GPH_TITLE")) c.title = t->Text();
  c.showGrid = Checked(this, "GPH_SHOW_GRID");
  c.showSiteId = Checked(this, "GPH_SHOW_ID");
  c.showFileName = Checked(this, "GPH_SHOW_FILE");
  c.showSuccess = Checked(this, "GPH_SHOW_SUCCESS");
  c.showFailure = Checked(this, "GPH_SHOW_FAIL");
  return c;
}

// Opens a new graph window for the current choices; when no view can be built, nothing is opened.
void GraphSetupWindow::MakeGraph() {
  const GraphChoices choices = Choices();
  const SiteFile* file = CurrentOf(this, "GPH_SETUP_SOURCE") == 1 ? alternate_.get() : primary_.get();
  std::unique_ptr<GraphView> view = BuildGraphView(file, choices);
  if (!view) return;
  auto* window = new GraphWindow();
  window->SetTitle(LangText(choices.scatter ? LANG_SCATTER_GRAPH : LANG_LINE_GRAPH));
  // The bar and the debug dump use the view before it is moved; after SetView the local pointer is
  // empty. The object itself stays at the same address, so the pointer given to the bar remains
  // right.
  window->Add(BuildNavigationBar(view.get()));
  WriteGraphDebugDumpIfEnabled(*view);
  window->SetView(std::move(view));
  // The graph holds copies of its data and stays open when the set-up closes.
  window->SetOutlivesOpener(true);
  OpenWindow(window);
}

// Editing works on editing_, a copy, so the flow's own device stays as it is until DEVICE_CHANGED
// arrives. The flow number is remembered because that event is handled without reading one from
// it.
void GraphSetupWindow::EditFlowDevice(int flow) {
  editing_ = flows_[flow - 1].device;
  PrimaryDeviceRef ref;
  editing_.BindRef(ref);
  editingFlow_ = flow;
  CallService(AppServices().flow.openDeviceChooser, ref, nullptr);
}

ZafEventType GraphSetupWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_OK:
      MakeGraph();
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      return event.type;
    case EV_GRAPH_HELP:
      ShowHelp();
      return event.type;
    case EV_FLOW1_DEVICE:
    case EV_FLOW1_DEVICE + 1:
    case EV_FLOW1_DEVICE + 2:
      // Code 10007 gives 10007 - 10006 + 1, which is flow 2.
      EditFlowDevice(event.type - EV_FLOW1_DEVICE + 1);
      return event.type;
    case DEVICE_CHANGED:
      // The number starts at 0, so a change reported before any edit was begun has no effect.
      if (editingFlow_ >= 1 && editingFlow_ <= 3) SetFlowDevice(editingFlow_, editing_);
      return event.type;
    case EV_PLOT1_AUTO:
      // Toggles from the stored flag, and SetAutoScale then sets the box to match.
      SetAutoScale(1, !autoScale_[0]);
      return event.type;
    case EV_PLOT2_AUTO:
      SetAutoScale(2, !autoScale_[1]);
      return event.type;
    case EV_GRAPH_SETUP_DONE:
      PostClose(this);
      Post(EV_GRAPH_CLOSED);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
