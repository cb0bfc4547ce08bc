/*
 * Lets the user choose what a site report holds, then has a writer create it as CSV or text. The
 * constructor asks a writer on the site file which channels, devices and dates exist and builds
 * the rows and lists from the answers. On the create event CreateReport makes a new writer on the
 * chosen source, gathers the controls through Choices, turns them into settings and runs the
 * writer. An automatic CSV run takes the same path without questions and closes the window
 * afterwards. Rows are found again by numbered IDs, so building and reading must use the same
 * numbering.
 */
#include "fluvian/presentation/windows/ReportWindow.h"

#include <cstdio>

#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/presentation/windows/ReportViewerWindow.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Help.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/KitUnitList.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "platform/kit/ZafChooser.h"
#include "platform/kit/ZafTimeFormat.h"
#include "platform/system/Calendar.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

using W = ReportWindow;
// The entry without a name holds the window's own title. Where a format is given, the slot's text
// is put into it, which lets slot 52 serve both info lines as "%s #1:" and "%s #2:".
const FormText kReportTexts[] = {
    {nullptr, 24},  // "Rapport generering"
    {"REP_MISC_GROUP_TOT", 31},
    {"REP_MISC_GROUP_SITE", 533},
    {"REP_MISC_GROUP_CLOCK", 601},
    {"REP_BUTT_HELP", 64, "F1", W::EV_REPORT_HELP},
    {"REP_BUTT_DONE", 550, "ESC", W::EV_REPORT_DONE},
    {"REP_BUTT_CREATE", 639, "F2", W::EV_REPORT_CREATE},
    {"REP_BUTT_MODIFY", 560, "F4", W::EV_REPORT_BROWSE},
    {"REP_MISC_CHKBOX_PGM", 361},
    {"REP_INCLUDE_HEADER", 42},
    {"REP_MISC_CHKBOX_EVENTS", 362},
    {"REP_MISC_CHKBOX_CURR", 336},
    {"REP_MISC_CHKBOX_SAMP", 338},
    {"REP_MISC_CHKBOX_DATA", 536},
    {"REP_CHKBOX_DAY", 535},
    {"REP_CHKBOX_MONTH", 43},
    {"REP_CHKBOX_SPAN", 25},
    {"REP_HEADER_CHKBOX_LOGGER", 85},
    {"REP_HEADER_CHKBOX_TITLE", 538},
    {"REP_HEADER_CHKBOX_ID", 428},
    {"REP_HEADER_CHKBOX_INFO1", 52, nullptr, 0, "%s #1:"},
    {"REP_HEADER_CHKBOX_INFO2", 52, nullptr, 0, "%s #2:"},
    {"REP_HEADER_CHKBOX_DESC", 521},
    {"REP_MISC_LBL_DATA_SRC", 95},
    {"REP_MISC_LBL_COLWID", 44},
    {"REP_MISC_LBL_TOT_UM", 480},
    {"REP_MISC_LBL_TOT_EXP", 410, nullptr, 0, "%s:"},
    {"REP_MISC_DFORMAT_LBL", 6, nullptr, 0, "%s:"},
    {"REP_LBL_DEST_FILE", 364, nullptr, 0, "%s:"},
    {"REP_LBL_INTV_AVG", 47},
    {"REP_LBL_DAY_START", 26, nullptr, 0, "%s:"},
    {"REP_LBL_DAY_END", 27, nullptr, 0, "%s:"},
    {"REP_FORWARD", 19},
    {"REP_BACKWARD", 20},
    {"REP_LBL_DATA_SPAN", 28, nullptr, 0, "%s:"},
    {"REP_LBL_DATA_START", 29, nullptr, 0, "%s:"},
    {"REP_MISC_CHKBOX_PD", 458},
};

// The check boxes of the sections, with their bits.
struct SectionBox {
  const char* name;
  uint32_t bit;
};
// Choices ORs in the bit of each box that is checked. The header has no entry here, because
// Choices adds REPORT_HEADER from REP_INCLUDE_HEADER itself.
const SectionBox kSections[] = {
    {"REP_CHKBOX_MONTH", REPORT_MONTHLY},     {"REP_CHKBOX_DAY", REPORT_DAILY},
    {"REP_MISC_CHKBOX_PGM", REPORT_PROGRAM},  {"REP_MISC_CHKBOX_EVENTS", REPORT_EVENTS},
    {"REP_MISC_CHKBOX_SAMP", REPORT_HISTORY}, {"REP_MISC_CHKBOX_DATA", REPORT_DATA},
    {"REP_MISC_CHKBOX_CURR", REPORT_STATUS},  {"REP_CHKBOX_SPAN", REPORT_SPAN},
    {"REP_MISC_CHKBOX_PD", REPORT_DEVICE},
};

// The header check boxes, their flags and texts.
struct HeaderBox {
  const char* box;
  int flag;
  // Null for a box that only sets a flag. CollectHeaderOptions uses `field` whenever this is set,
  // so the two must be given together or both be null.
  const char* text;
  std::string ReportHeaderRecord::*field;
};
const HeaderBox kHeaderBoxes[] = {
    {"REP_HEADER_CHKBOX_LOGGER", HEADER_LOGGER_TYPE, nullptr, nullptr},
    {"REP_HEADER_CHKBOX_DESC", HEADER_DESCRIPTION, "REP_HEADER_DESC", &ReportHeaderRecord::description},
    {"REP_HEADER_CHKBOX_ID", HEADER_SITE_ID, nullptr, nullptr},
    {"REP_HEADER_CHKBOX_TITLE", HEADER_TITLE, "REP_HEADER_TITLE", &ReportHeaderRecord::title},
    {"REP_HEADER_CHKBOX_INFO1", HEADER_INFO1, "REP_HEADER_INFO1", &ReportHeaderRecord::info1},
    {"REP_HEADER_CHKBOX_INFO2", HEADER_INFO2, "REP_HEADER_INFO2", &ReportHeaderRecord::info2},
};

// A channel row's check-box text: a language slot, with " n" for the numbered levels and
// velocities; and the type whose user name and unit list the row takes.
struct RowKind {
  int slot;
  int number;  // 0: the text alone
  int nameType;
};
// A type missing from the table gets slot 185 and stands for itself. A known one takes its user
// name and units from the type it is shown as, which may be another type.
RowKind RowKindOf(int type) {
  const ChannelTypeRow* row = FindLoggedChannelType(type);
  if (!row) return {185, 0, type};
  return {row->listSlot, row->listNumber, ChannelCode(row->shownAs)};
}

std::string Numbered(int slot, int n) { return std::string(LangText(slot)) + " " + std::to_string(n); }

ZafComboBox* Combo(ZafWindow* window, const char* name) { return window->Get<ZafComboBox>(name); }

// The value travels with the item, so a list may leave out entries and still tell which channel
// was chosen, whatever the index.
void AddItem(ZafComboBox* box, const std::string& text, int value = 0) {
  auto* item = new ZafPrompt(0, 0, 20, text);
  item->SetValue(value);
  box->AddItem(item);
}

std::unique_ptr<ReportWriter> MakeWriter(int format, const platform::FilePath& path, ReportMessageSink sink) {
  if (format == 0) return std::make_unique<CsvReportWriter>(path, std::move(sink));
  return std::make_unique<TextReportWriter>(path, std::move(sink));
}

int WidenYear(int y) { return platform::FullYear(y, kDateTimeYearPivot); }

// Padding the label to a common width lines up the times of the two lines. With labels of 4 and 2
// characters the constructor passes 6, so the shorter one is followed by 4 spaces.
std::string SpanLine(int width, int slot, const DateTime& t) {
  ZafTimeParts parts;
  parts.year = WidenYear(t.year), parts.month = t.month, parts.day = t.day, parts.hour = t.hour,
  parts.minute = t.minute;
  char line[160];
  std::snprintf(line, sizeof line, "%-*s%s %d", width, LangText(slot), ZafFormatTime("%H:%M  %b %d,", parts).c_str(),
                parts.year);
  return line;
}

}  // namespace

std::span<const FormText> ReportWindow::Texts() { return kReportTexts; }

// The order of the steps matters: the writer must exist before FillLists asks it for settings, and
// the channels must be known before the rows and flow groups are built. The create event comes
// last.
ReportWindow::ReportWindow(const platform::FilePath& sitePath, int format, bool editedAvailable,
                           const platform::FilePath& editPath, bool automatic, ReportMessageSink log)
    : FormWindow("REP3_WIN"),
      sitePath_(sitePath),
      editPath_(editPath),
      format_(format),
      editedAvailable_(editedAvailable),
      automatic_(automatic),
      log_(std::move(log)) {
  ++ReportWindowOpen;
  SetTexts(kReportTexts);
  // The automatic flag counts only together with format 0. Any other format opens as an ordinary
  // window, although its writer still gets the log.
  const bool automaticCsv = format_ == 0 && automatic_;
  const int kind = ProgramSettings.reportKind;
  const int flags = ProgramSettings.reportHeaderFlags;
  if (ZafButton* b = Check("REP_MISC_CHKBOX_SAMP")) b->SetSelected(automaticCsv);
  if (ZafButton* b = Check("REP_MISC_CHKBOX_DATA")) b->SetSelected(true);
  if (ZafButton* b = Check("REP_CHKBOX_DAY")) b->SetSelected(kind & 4);
  if (ZafButton* b = Check("REP_CHKBOX_MONTH")) b->SetSelected(kind & 1);
  for (const HeaderBox& h : kHeaderBoxes)
    if (ZafButton* b = Check(h.box)) b->SetSelected(flags & h.flag);

  if (ZafComboBox* src = Combo(this, "REP_MISC_COMBO_SRC")) {
    AddItem(src, LangText(LANG_ORIGINAL_DATA));                      // "Ursprungsdata"
    if (editedAvailable_) AddItem(src, LangText(LANG_EDITED_DATA));  // "Redigerad data"
    src->SetCurrentIndex(0);
  }
  // This writer reads the original site file and only answers questions for the form. CreateReport
  // replaces it with one on the source chosen by then.
  writer_ = MakeWriter(format_, sitePath_, automatic_ ? log_ : nullptr);
  platform::FilePath textName;
  GetTextFileName(sitePath_, textName);
  SetChildText("REP_DEST_FILE", destination_.Show(textName));
  FillLists();

  int count = 0;
  // The first call, without a buffer, only learns the count; the second fills the entries. The 3
  // spare entries keep the buffer from being empty when there are no channels.
  writer_->GetChannelSummaries(count, nullptr);
  std::vector<ChannelSummary> summaries(size_t(count) + 3);
  writer_->GetChannelSummaries(count, summaries.data());
  for (int i = 0; i < count; ++i) {
    const ChannelTypeRow* row = FindLoggedChannelType(summaries[size_t(i)].channelType);
    // The table numbers levels and velocities from 1, with 0 for neither, while the arrays here
    // start at 0.
    if (row && row->reportFlowLevel) levelPresent_[row->reportFlowLevel - 1] = 1;
    if (row && row->velocity) velocityPresent_[row->velocity - 1] = 1;
  }
  BuildChannelRows();
  // All flow controls hang on the first level: a site that has only level 2 gets no flow rows and
  // no device groups. BuildChannelRows, Choices and CreateReport test the same entry.
  if (levelPresent_[0]) {
    for (int k = 0; k < 3; ++k) {
      int loaded = 0;
      writer_->GetPrimaryDevice(devices_[k], loaded);
      programLoaded_ = loaded;
      unitsKnown_[k] = loaded;
    }
    // State 0 means the device came with a loaded program, 1 that there was none, and 2 that the
    // user has since chosen a device in place of the missing one. Choices clears convertDevice for
    // state 1 alone.
    for (int& state : deviceState_) state = programLoaded_ ? 0 : 1;
    BuildFlowGroups();
    RefreshDeviceTexts();
  }
  if (ZafButton* pd = Check("REP_MISC_CHKBOX_PD")) pd->SetDisabled(programLoaded_ == 0);

  // The span covers all channels, from the earliest start to the latest end: one channel from day
  // 1 to 5 and another from day 3 to 9 give day 1 to 9.
  if (count > 0) {
    dataStart_ = summaries[0].start;
    dataEnd_ = summaries[0].end;
    for (int i = 1; i < count; ++i) {
      if (IsEarlier(summaries[size_t(i)].start, dataStart_)) dataStart_ = summaries[size_t(i)].start;
      if (IsEarlier(dataEnd_, summaries[size_t(i)].end)) dataEnd_ = summaries[size_t(i)].end;
    }
  }
  UpdateHeaderFields();
  if (auto* t = Get<ZafTime>("REP_DATA_START_TIME")) t->SetTimeValue({dataStart_.hour, dataStart_.minute, 0});
  // A month or day of 0 is shown as 1, so that the field is given a date that exists in the
  // calendar.
  if (auto* d = Get<ZafDate>("REP_DATA_START_DATE"))
    d->SetDateValue(
        {WidenYear(dataStart_.year), dataStart_.month ? dataStart_.month : 1, dataStart_.day ? dataStart_.day : 1});
  const int width = int(std::max(std::string(LangText(LANG_FROM)).size(), std::string(LangText(LANG_TO)).size())) + 2;
  if (count > 0) {
    SetChildText("REP_DATA_INFO_FROM", SpanLine(width, 359, dataStart_));
    SetChildText("REP_DATA_INFO_TO", SpanLine(width, 360, dataEnd_));
  } else {
    char line[80];
    std::snprintf(line, sizeof line, "%-*s", width, LangText(LANG_FROM));
    SetChildText("REP_DATA_INFO_FROM", line);
    std::snprintf(line, sizeof line, "%-*s", width, LangText(LANG_TO));
    SetChildText("REP_DATA_INFO_TO", line);
  }
  if (WindowManager) WindowManager->CenterWindow(this);
  // Posted rather than called, so that the constructor finishes before the report is made. Event
  // closes the window after that report.
  if (automaticCsv) PostToSelf(EV_REPORT_CREATE);
}

ReportWindow::~ReportWindow() {
  // However the window goes, the schedule may run again.
  if (ReportWindowOpen > 0) --ReportWindowOpen;
  Post(EV_REPORT_CLOSED);
}

void ReportWindow::FillLists() {
  if (ZafComboBox* units = Combo(this, "REP_MISC_TOT_UM")) {
    // The codes go in from 2 upwards, so an item's index is its code less 2. A stored unit of 5
    // selects index 3, a stored 0 counts as 3 and selects index 1, and anything beyond the list
    // falls back to index 0.
    for (int code = 2; code <= 6; ++code) AddItem(units, UnitAbbreviation(uint16_t(code)));
    int unit = 0, multiplier = 0;
    int current = 0, multiplierIndex = 0;
    if (writer_->GetTotalizerSettings(unit, multiplier) == 0) {
      current = (unit == 0 ? 3 : unit) - 2;
      for (int i = 0; i < 7; ++i)
        if (kTotalizerMultipliers[i] == multiplier) multiplierIndex = i;
    }
    units->SetCurrentIndex(current >= 0 && current < 5 ? current : 0);
    if (ZafComboBox* exp = Combo(this, "REP_MISC_TOT_EXP")) exp->SetCurrentIndex(multiplierIndex);
  }
  for (const char* name : {"REP_DAY_START", "REP_DAY_END"})
    if (ZafComboBox* day = Combo(this, name)) {
      // Item h is the hour h, and Choices passes the index on as the hour, so nothing may be put
      // before 0:00.
      for (int h = 0; h < 24; ++h) AddItem(day, std::to_string(h) + ":00");
      day->SetCurrentIndex(0);
    }
  if (ZafButton* b = Check("REP_HEADER_CHKBOX_DESC")) {
    std::string location;
    writer_->GetSiteLocation(location);
    SetChildText("REP_HEADER_DESC", location);
    (void)b;
  }
  if (ZafButton* h24 = Check("REP_MISC_CHKBOX_24H")) h24->SetSelected(true);
  // Choices hands on only the index of the chosen item, so the order of this table is part of its
  // meaning. An entry with count 0 shows its text alone; {6, 33} shows 6 followed by the text of
  // slot 33.
  if (ZafComboBox* span = Combo(this, "REP_DATA_SPAN")) {
    struct SpanText {
      int count, slot;
    } const kSpan[kReportSpanItems] = {{0, 358}, {6, 33},  {8, 33},  {12, 33}, {1, 35},  {2, 23}, {3, 23},
                                       {5, 23},  {6, 23},  {1, 36},  {2, 22},  {3, 22},  {4, 22}, {6, 22},
                                       {8, 22},  {12, 22}, {16, 22}, {20, 22}, {24, 22}, {1, 37}, {1, 39}};
    for (const SpanText& s : kSpan)
      AddItem(span, s.count == 0 ? std::string(LangText(s.slot)) : std::to_string(s.count) + " " + LangText(s.slot));
    span->SetCurrentIndex(0);
  }
  int count = 0;
  // The writer must give no more than 11 intervals. They are kept in intervals_ in list order, one
  // place behind the list, whose first item is "not selected".
  int intervals[11] = {};
  writer_->AveragingIntervals(count, intervals);
  intervals_.assign(intervals, intervals + count);
  if (ZafComboBox* avg = Combo(this, "REP_INTVAVG")) {
    AddItem(avg, LangText(LANG_NOT_SELECTED));  // "ej vald"
    for (int minutes : intervals_) AddItem(avg, std::to_string(minutes) + " " + LangText(LANG_MINUTES), minutes);
    avg->SetCurrentIndex(0);
  }
  // Lists that still have no current item get their first one, provided they have items.
  for (const char* name : {"REP_MISC_COLWID", "REP_MISC_DFORMAT", "REP_MISC_TOT_EXP", "REP_MISC_TOT_UM"})
    if (ZafComboBox* box = Combo(this, name); box && box->CurrentIndex() < 0 && box->Count() > 0)
      box->SetCurrentIndex(0);
}

void ReportWindow::BuildChannelRows() {
  // Without this window no row is built and rowTypes_ stays empty, so Choices returns no channel
  // rows.
  auto* list = Get<ZafWindow>("REP_CHAN_WIN");
  if (!list) return;
  list->Add(new ZafPrompt(4, 1, 19, LangText(LANG_CHANNEL)));       // "Kanal"
  list->Add(new ZafPrompt(26, 1, 19, LangText(LANG_UNITS_TITLE)));  // "Enheter"
  list->Add(new ZafPrompt(39, 1, 19, LangText(LANG_MODE)));         // "läge"
  const bool automaticCsv = format_ == 0 && automatic_;
  auto addRow = [&](int n, const std::string& text, int unitType, uint16_t unit, int nameType, bool checked) {
    char name[24];
    auto* box = new ZafButton(1, n + 1, 22, 1, text, BTN_CHECK);
    std::snprintf(name, sizeof name, "REP_CH%d", n);
    box->SetStringID(name);
    box->SetSelected(checked);
    list->Add(box);
    auto* units = new ZafComboBox(24, n + 1, 10, 1);
    std::snprintf(name, sizeof name, "REP_CH%d_UM", n);
    units->SetStringID(name);
    KitUnitList control(units);
    FillUnitList(unitType, control, unit);
    list->Add(units);
    std::string user;
    GetUserChannelName(nameType, user);
    auto* field = new ZafString(36, n + 1, 12, user, 9);
    std::snprintf(name, sizeof name, "REP_STR%d", n);
    field->SetStringID(name);
    list->Add(field);
  };
  int count = 0;
  writer_->GetChannelSummaries(count, nullptr);
  std::vector<ChannelSummary> summaries(size_t(count) + 3);
  writer_->GetChannelSummaries(count, summaries.data());
  int n = 0;
  // Rows follow the order of the types, not that of the file, and a type listed twice gets one row
  // from its first summary. The number and rowTypes_ grow together, so row n has its type at
  // rowTypes_[n - 1].
  for (int type = kFirstLoggedChannelType; type <= kLastLoggedChannelType; ++type) {
    const ChannelSummary* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
      if (summaries[size_t(i)].channelType == type) found = &summaries[size_t(i)];
    if (!found) continue;
    const RowKind kind = RowKindOf(type);
    const std::string text = kind.number ? Numbered(kind.slot, kind.number) : std::string(LangText(kind.slot));
    addRow(++n, text, kind.nameType, uint16_t(found->unitCode), kind.nameType, automaticCsv);
    rowTypes_.push_back(type);
  }
  if (levelPresent_[0]) {
    uint16_t flowUnit = 0;
    {
      // The stream lives only in this block and is gone before the rows are built. If the file
      // cannot be opened the unit stays 0, the same value that replaces a unit above 51.
      SiteFileStream stream(sitePath_, SiteFileStream::READ);
      if (stream.OpenError() == 0) flowUnit = stream.ReadFlowUnits();
    }
    if (flowUnit > 51) flowUnit = 0;
    // Flow rows continue the numbering: after 4 channels they are REP_CH5 to REP_CH7, which
    // Choices works out from the size of rowTypes_. They share one unit list, but each has its own
    // user name.
    for (int k = 0; k < 3; ++k)
      addRow(n + 1 + k, Numbered(LANG_FLOW, k + 1), ChannelCode(ChannelType::Flow1), flowUnit,
             ChannelCode(ComputedFlowType(k + 1)), automaticCsv && k == 0);
    n += 3;
  }
  // The rows end at line n + 1 when counted from 0, so n + 2 lines hold them: 9 rows need 11
  // lines. Up to 8 rows fit in the fixed 10.
  if (auto* scrolled = dynamic_cast<ZafScrolledWindow*>(list)) scrolled->SetScrollRange(n > 8 ? n + 2 : 10);
}

void ReportWindow::BuildFlowGroups() {
  auto* page = Get<ZafWindow>("REP_FLOW_WIN");
  if (!page) return;
  for (int k = 0; k < 3; ++k) {
    // The kit counts a group's rows from its top edge, where the title is drawn: the
    // group's own rows start one lower.
    auto* group = new ZafGroup(1, k * 6, 54, 6, Numbered(LANG_FLOW, k + 1));
    deviceList_[k] = new ZafVtList(1, 1, 52, 3);
    deviceList_[k]->SetStringID("REP_FLOW_DEVICE" + std::to_string(k + 1));
    group->Add(deviceList_[k]);
    levelSource_[k] = new ZafComboBox(18, 4, 17, 1);
    levelSource_[k]->SetStringID("REP_FLOW_LEVEL" + std::to_string(k + 1));
    velocitySource_[k] = new ZafComboBox(36, 4, 17, 1);
    velocitySource_[k]->SetStringID("REP_FLOW_VELOCITY" + std::to_string(k + 1));
    // Only channels that exist are offered. With levels 1 and 3 present the list has two items,
    // and their values, not their positions, tell Choices which level is meant.
    for (int i = 0; i < 3; ++i) {
      if (levelPresent_[i])
        AddItem(levelSource_[k], Numbered(LANG_LEVEL, i + 1), ChannelCode(ReportFlowLevelType(i + 1)));
      if (velocityPresent_[i])
        AddItem(velocitySource_[k], Numbered(LANG_VELOCITY, i + 1), ChannelCode(VelocityType(i + 1)));
    }
    // The level list has at least one item here, because the groups are built only when level 1
    // exists. The velocity list can be empty, hence the test below.
    levelSource_[k]->SetCurrentIndex(0);
    if (velocitySource_[k]->Count() > 0) velocitySource_[k]->SetCurrentIndex(0);
    group->Add(levelSource_[k]);
    group->Add(velocitySource_[k]);
    auto* change = new ZafButton(1, 4, 16, 1, LangText(LANG_CHANGE), BTN_PUSH, EV_REPORT_DEVICE_1 + k);
    change->SetStringID("REP_FLOW_CHANGE" + std::to_string(k + 1));
    group->Add(change);
    page->Add(group);
  }
}

// Rebuilds the lists of all three flows from devices_, so it must run again whenever a device has
// changed.
void ReportWindow::RefreshDeviceTexts() {
  for (int k = 0; k < 3; ++k) {
    ZafVtList* list = deviceList_[k];
    if (!list) continue;
    const ReportDevice& d = devices_[k];
    std::string name, lines[5];
    uint16_t units[6];
    for (int i = 0; i < 6; ++i) units[i] = uint16_t(d.units[i]);
    DescribePrimaryDevice(d.Device(), name, lines, 22, d.params, units, uint16_t(d.headUnits), uint16_t(d.flowUnits),
                          unitsKnown_[k]);
    list->Clear();
    if (CourierFontId >= 0) list->SetFont(CourierFontId);
    auto add = [&](const std::string& text, int width) {
      if (!text.empty()) list->Add(new ZafPrompt(0, 0, width, text));
    };
    add(name, 50);
    for (const std::string& line : lines) add(line, 50);
    // Heads are stored from index 0 and their flows from index 100. The first point is shown even
    // when its head is 0; after it a head of 0 ends the table, so heads 0, 0.5, 1.2, 0 give three
    // rows.
    if (IsTableDeviceType(d.Device()))
      for (int p = 0; p < 99 && (p == 0 || d.table[p] != 0); ++p) {
        char row[64];
        std::snprintf(row, sizeof row, "%-4d%-9.2f = %-9.2f", p + 1, double(d.table[p]), double(d.table[100 + p]));
        add(row, 100);
      }
  }
}

ZafButton* ReportWindow::Check(const char* name) const { return const_cast<ReportWindow*>(this)->Get<ZafButton>(name); }

bool ReportWindow::Checked(const char* name) const {
  ZafButton* b = Check(name);
  return b && b->Selected();
}

// Gives -1 both for a missing list and for one without a choice. Choices raises that to 0 where
// the receiver expects a valid index.
int ReportWindow::Index(const char* name) const {
  ZafComboBox* box = const_cast<ReportWindow*>(this)->Get<ZafComboBox>(name);
  return box ? box->CurrentIndex() : -1;
}

void ReportWindow::UpdateHeaderFields() {
  const bool on = Checked("REP_INCLUDE_HEADER");
  for (const char* name :
       {"REP_HEADER_CHKBOX_LOGGER", "REP_HEADER_CHKBOX_DESC", "REP_HEADER_DESC", "REP_HEADER_CHKBOX_ID",
        "REP_HEADER_CHKBOX_TITLE", "REP_HEADER_TITLE", "REP_HEADER_CHKBOX_INFO1", "REP_HEADER_INFO1",
        "REP_HEADER_CHKBOX_INFO2", "REP_HEADER_INFO2"})
    if (ZafWindowObject* o = GetObject(name)) o->SetDisabled(!on);
}

// Texts are cut to 49 bytes. The text of an unchecked box is not copied, and its flag stays out of
// the record.
void ReportWindow::CollectHeaderOptions() {
  int flags = 0;
  for (const HeaderBox& h : kHeaderBoxes) {
    if (!Checked(h.box)) continue;
    flags |= h.flag;
    if (h.text)
      if (ZafWindowObject* o = GetObject(h.text)) headerRecord_.*(h.field) = o->Text().substr(0, 49);
  }
  headerRecord_.flags = flags;
  SetReportHeaderFlags(flags);
}

// Copies the state of the controls into a plain structure, so that the settings can be worked out
// without the window. The const_cast is there because the lookups are not const.
ReportChoices ReportWindow::Choices() const {
  ReportChoices c;
  c.dayStart = Index("REP_DAY_START");
  c.dayEnd = Index("REP_DAY_END");
  auto* self = const_cast<ReportWindow*>(this);
  if (auto* d = self->Get<ZafDate>("REP_DATA_START_DATE")) {
    ZafDateValue v = d->DateValue();
    // The date field works with full years, while the report's times keep two digits; WidenYear
    // goes the other way.
    c.typedStart.year = uint16_t(platform::TwoDigitYear(v.year));
    c.typedStart.month = uint16_t(v.month);
    c.typedStart.day = uint16_t(v.day);
  }
  if (auto* t = self->Get<ZafTime>("REP_DATA_START_TIME")) {
    ZafTimeValue v = t->TimeValue();
    c.typedStart.hour = uint16_t(v.hour);
    c.typedStart.minute = uint16_t(v.minute);
  }
  c.spanItem = std::max(0, Index("REP_DATA_SPAN"));
  auto row = [&](int n, int type) {
    ReportRowChoice r;
    char name[24];
    std::snprintf(name, sizeof name, "REP_CH%d", n);
    r.checked = Checked(name);
    r.channelType = type;
    std::snprintf(name, sizeof name, "REP_CH%d_UM", n);
    r.unitIndex = Index(name);
    std::snprintf(name, sizeof name, "REP_STR%d", n);
    if (ZafWindowObject* o = self->GetObject(name)) r.name = o->Text();
    return r;
  };
  for (size_t n = 0; n < rowTypes_.size(); ++n) c.rows.push_back(row(int(n) + 1, rowTypes_[n]));
  c.flowsPresent = levelPresent_[0] != 0;
  if (c.flowsPresent)
    for (int k = 0; k < 3; ++k) {
      c.flows[k] = row(int(rowTypes_.size()) + 1 + k, kReportFlowChannelType + k);
      if (ZafWindowObject* level = levelSource_[k] ? levelSource_[k]->Current() : nullptr)
        c.flowLevelType[k] = level->Value();
      if (ZafWindowObject* velocity = velocitySource_[k] ? velocitySource_[k]->Current() : nullptr)
        c.flowVelocityType[k] = velocity->Value();
      c.convertDevice[k] = deviceState_[k] == 1 ? 0 : 1;
    }
  c.dataSource = std::max(0, Index("REP_MISC_COMBO_SRC"));
  const int avg = Index("REP_INTVAVG");
  // Index 0 is "not selected" and -1 a missing list; both give 0. Index 2 gives intervals_[1], the
  // second interval.
  c.averagingInterval = avg >= 1 && size_t(avg) <= intervals_.size() ? intervals_[size_t(avg - 1)] : 0;
  c.stampAtEnd = Checked("REP_BACKWARD") ? 1 : 0;
  for (const SectionBox& s : kSections)
    if (Checked(s.name)) c.sections |= s.bit;
  if (Checked("REP_INCLUDE_HEADER")) c.sections |= REPORT_HEADER;
  c.use24Hour = Checked("REP_MISC_CHKBOX_12H") ? 0 : 1;
  c.columnWidthIndex = std::max(0, Index("REP_MISC_COLWID"));
  c.dataFormat = std::max(0, Index("REP_MISC_DFORMAT"));
  c.totalizerUnitIndex = std::max(0, Index("REP_MISC_TOT_UM"));
  c.totalizerMultiplierIndex = std::max(0, Index("REP_MISC_TOT_EXP"));
  c.destination = Destination();
  c.automatic = format_ == 0 && automatic_;
  return c;
}

// An automatic CSV run writes to the log, or to stderr without one, so that no message box waits
// for an answer.
void ReportWindow::Say(const std::string& text) {
  if (automatic_ && format_ == 0) {
    if (log_)
      log_(text);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
  } else {
    ShowMessage(text, true, ICON_EXCLAMATION);
  }
}

// Checks and settings come first, then the names and header are stored, then the user is asked,
// and only then is anything generated. A return before Generate leaves no new report.
void ReportWindow::CreateReport() {
  const bool automaticCsv = format_ == 0 && automatic_;
  // Index 1 means the edited data only when that item was added to the list.
  const platform::FilePath& source = editedAvailable_ && Index("REP_MISC_COMBO_SRC") == 1 ? editPath_ : sitePath_;
  writer_ = MakeWriter(format_, source, automatic_ ? log_ : nullptr);
  if (levelPresent_[0])
    for (const ReportDevice& d : devices_)
      if (d.type < 0 || d.type > StoredNumber(PrimaryDevice::AreaVelocityTable)) {
        Say(LangText(LANG_UNKNOWN_DEVICE));  // "FEL 0014: Okänd mätanordning"
        break;
      }
  ReportChoices choices = Choices();
  ReportSettings settings;
  std::vector<ChannelSummary> channels;
  if (FillReportSettings(choices, dataStart_, dataEnd_, settings, channels) != REPORT_FILLED) {
    Say(LangText(LANG_DAY_START_AFTER_END));  // "The start of day must be before the end of day."
    return;
  }
  if (levelPresent_[0])
    for (int k = 0; k < 3; ++k) settings.flowDevices[k] = &devices_[k];
  // The names typed into the included rows are kept for later windows.
  for (size_t n = 0; n < choices.rows.size(); ++n)
    if (choices.rows[n].checked)
      SetUserChannelName(ShownChannelType(choices.rows[n].channelType), choices.rows[n].name);
  // Flow names are stored under the computed flow's type, as BuildChannelRows looks them up. This
  // happens before the question below, so the names are kept even if the answer is no.
  if (choices.flowsPresent) {
    for (int k = 0; k < 3; ++k)
      if (choices.flows[k].checked) SetUserChannelName(ChannelCode(ComputedFlowType(k + 1)), choices.flows[k].name);
  }
  SaveUserChannelNames();
  if (Checked("REP_INCLUDE_HEADER")) {
    CollectHeaderOptions();
    settings.header = &headerRecord_;
  }

  const std::string shown = platform::ShownPath(settings.outputPath).Bytes();
  std::string question = std::string(LangText(LANG_DESTINATION_FILE));  // "Destinationsfil"
  if (ReportFileExists(settings.outputPath))
    question += ": " + shown + "\r\n" + LangText(LANG_FILE_EXISTS);  // "Fil finns redan"
  else
    question += ":\r\n   " + shown;
  // An automatic run skips the question and goes on even when the file exists.
  if (!automaticCsv && AskYesNo(question) != ANSWER_YES) return;

  BeginProgress(LangText(LANG_CREATING_REPORT));  // "Skapar Rapport"
  SetProgressText(LangText(LANG_WAIT));           // "Vänta"
  ProgressGaugeEnabled = 1;
  int result = 0;
  {
    BusyCursor busy(this);
    writer_->SetProgressSink([](int percent) { SetProgressGauge(percent); });
    result = writer_->Generate(&settings, automaticCsv);
  }
  EndProgress();
  // A failed report has been told (the file and the reason); the viewer shows only a
  // report that was written whole.
  if (result == 0 && !automaticCsv) ShowReport();
}

platform::FilePath ReportWindow::Destination() const {
  ZafWindowObject* dest = const_cast<ReportWindow*>(this)->GetObject("REP_DEST_FILE");
  return dest ? destination_.Read(platform::WinText(dest->Text())) : platform::FilePath();
}

void ReportWindow::BrowseDestination() {
  // The files named with the destination's extension; the filter's text shows it as
  // windows show file names.
  const std::string name = platform::FileNameOfPath(Destination()).Utf8();
  // The last dot counts: "a.b.csv" gives the pattern "*.csv", and a name without a dot gives "*".
  const size_t dot = name.rfind('.');
  const platform::FilePath pattern("*" + (dot == std::string::npos ? std::string() : name.substr(dot)));
  ZafFileRequest request;
  request.title = platform::WinText(LangText(LANG_DESTINATION_FILE));
  GetTextDir(request.directory);
  request.filters.push_back(
      {platform::WinText("Report files (" + platform::ShownPath(pattern).Bytes() + ")"), pattern.Utf8()});
  request.confirmOverwrite = true;
  platform::FilePath chosen;
  if (ZafChoosers().SaveFile(this, request, chosen)) SetChildText("REP_DEST_FILE", destination_.Show(chosen));
}

void ReportWindow::ShowReport() {
  platform::FilePath path = Destination();
  if (format_ == 0 && automatic_) path = AutomaticCsvName(path);
  if (!ReportFileExists(path)) {
    ShowMessage(LangText(LANG_CANNOT_OPEN_FILE), true, ICON_EXCLAMATION);  // "FEL 0002: Kan ej öppna fil "
    return;
  }
  // The line width comes from the writer that has just made the report, so writer_ must not be
  // replaced before this.
  ShowWindow(new ReportViewerWindow(path, writer_->LineWidth()));
}

ZafEventType ReportWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_REPORT_HELP:
      ShowHelp();
      return event.type;
    case EV_REPORT_DONE:
      PostClose(this);
      return event.type;
    case EV_REPORT_CREATE:
      CreateReport();
      // The window closes whether or not the report succeeded, since nobody is there to close it.
      if (format_ == 0 && automatic_) PostToSelf(EV_REPORT_DONE);
      return event.type;
    case EV_REPORT_BROWSE:
      BrowseDestination();
      return event.type;
    case EV_REPORT_DEVICE_1:
    case EV_REPORT_DEVICE_1 + 1:
    case EV_REPORT_DEVICE_1 + 2:
      // Kept from 1 to 3 for the DEVICE_CHANGED case, which reads the flow from here and not from
      // the event.
      editingFlow_ = event.type - EV_REPORT_DEVICE_1 + 1;
      CallService(AppServices().flow.openDeviceChooser, DeviceRef(editingFlow_ - 1), nullptr);
      return event.type;
    case EV_REPORT_HEADER:
      UpdateHeaderFields();
      return event.type;
    case DEVICE_CHANGED:
      // The chooser works on the 16-bit copy made by DeviceRef, so the point count has to be
      // brought back before the texts are rebuilt.
      devices_[editingFlow_ - 1].pointCount = tablePoints_[editingFlow_ - 1];
      unitsKnown_[editingFlow_ - 1] = 1;
      if (programLoaded_ == 0) deviceState_[editingFlow_ - 1] = 2;
      RefreshDeviceTexts();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// The reference points straight into devices_[k], so changes made through it land in this window's
// data, and the window must exist as long as the reference is used. The point count alone goes
// through tablePoints_, because the reference needs a 16-bit number.
PrimaryDeviceRef ReportWindow::DeviceRef(int k) {
  ReportDevice& d = devices_[k];
  tablePoints_[k] = int16_t(d.pointCount);
  PrimaryDeviceRef ref;
  ref.type = &d.type;
  for (int i = 0; i < 6; ++i) {
    ref.params[i] = &d.params[i];
    ref.units[i] = &d.units[i];
  }
  ref.tableHeadUnits = &d.headUnits;
  ref.tableFlowUnits = &d.flowUnits;
  ref.tablePoints = &tablePoints_[k];
  ref.table = d.table;
  return ref;
}

void OpenReportWindow(const platform::FilePath& sitePath, int format, bool editedAvailable,
                      const platform::FilePath& editPath, bool automatic, ReportMessageSink log) {
  ShowWindow(new ReportWindow(sitePath, format, editedAvailable, editPath, automatic, std::move(log)));
}
