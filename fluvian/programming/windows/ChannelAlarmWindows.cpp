/*
 * Lists a program's channel alarms line by line and edits one at a time, directly in the caller's
 * arrays, which must therefore outlive both windows. Picking a line opens an editor that holds
 * pointers to that alarm's entries. Its OK writes them, posts its own close and then
 * EV_ALARM_CHANGED, at which the list rewrites the line it opened last. The list stores nothing
 * itself, so its OK and Cancel do the same.
 */
#include "fluvian/programming/windows/ChannelAlarmWindows.h"

#include <algorithm>
#include <cstdio>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/programming/ProgramListing.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/EventCodes.h"

namespace {

constexpr int EV_CHANGE_ALARM = 10003;
// First of a run of consecutive codes, one per alarm line: 10021 to 10050 for 30 alarms.
constexpr int EV_FIRST_ALARM_ROW = 10021;
// Both numbers also lie among the list's row codes; the window that gets the event decides. The
// list would open alarm 4 for 10024, the editor enables the time span.
constexpr int kFlowRateEvent = 10024, kRainRateEvent = 10031;

constexpr FormText kListTexts[] = {
    {"RP_ALARM_LBL_CHAN", 482}, {"RP_ALARM_LBL_SETPT", 464}, {"RP_ALARM_LBL_DB", 465}, {"RP_ALARM_LBL_ACTION", 483},
    {"RP_ALARM_OK", 544},       {"RP_ALARM_HELP", 548},      {"RP_ALARM_MOD", 563},
};

constexpr FormText kEditorTexts[] = {
    {"CHALM_LBL_ENA", 485},
    {"CHALM_LBL_MAP", 486},
    {"RP_ALARM_RATE_LBL", 601, nullptr, 0, "%s:"},
    {"RP_ALARM_RATE_UNITS", 408},
    {"CHALM_LBL_SETPT", 464, nullptr, 0, "%s:"},
    {"CHALM_LBL_DB", 465, nullptr, 0, "%s:"},
    {"CHALM_OK", 544},
    {"CHALM_CANCEL", 546},
};

// The format must take exactly one text argument. Results longer than 255 characters are cut off.
std::string Format(const char* format, const char* text) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, text);
  return buffer;
}

}  // namespace

// alarms_ and time_ keep the caller's pointers, while the level and flow units are copied. units_
// has to be filled before the RefreshRow loop, because each line is formatted from it.
ChannelAlarmListWindow::ChannelAlarmListWindow(int32_t* trigger, uint16_t* action, int32_t* kind, float* tripValue,
                                               float* deadBand, const int32_t* logUnits, int32_t levelUnits,
                                               int32_t flowUnits, uint8_t (*time)[2], int modelCode)
    : FormWindow("RP_ALARM_WIN"),
      alarms_{trigger, action, kind, tripValue, deadBand, logUnits, levelUnits, flowUnits},
      time_(time),
      modelCode_(modelCode),
      units_(std::make_unique<ProgramImage>()) {
  // Reads exactly 12 codes. units_ is a default image that serves only to carry units to
  // AlarmLineText; it keeps these codes, whereas the editor gets the caller's own logUnits
  // pointer.
  std::copy(logUnits, logUnits + 12, units_->LogUnits);
  units_->LevelUnits = levelUnits;
  units_->FlowUnits = flowUnits;
  SetTitle(std::string(LangText(LANG_CHANNEL_ALARMS)));
  SetTexts(kListTexts);
  if (ZafWindowObject* help = GetObject("RP_ALARM_HELP")) help->SetDisabled(true);
  if (auto* list = Get<ZafVtList>("RP_ALARM_VT_LIST")) {
    if (CourierFontId >= 0) list->SetFont(CourierFontId);
    // Each heading stands over its field of the lines.
    const struct {
      const char* heading;
      AlarmLineField field;
    } kHeadings[] = {{"RP_ALARM_LBL_ACTION", ALARM_ACTION},
                     {"RP_ALARM_LBL_CHAN", ALARM_CHANNEL},
                     {"RP_ALARM_LBL_SETPT", ALARM_TRIP},
                     {"RP_ALARM_LBL_DB", ALARM_DEAD_BAND}};
    for (const auto& h : kHeadings) list->PlaceOverColumn(GetObject(h.heading), AlarmLineColumn(h.field));
  }
  for (int n = 1; n <= kChannelAlarmCount; ++n) RefreshRow(n);
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Defined here because the header only declares ProgramImage, and unique_ptr needs the complete
// type to delete it.
ChannelAlarmListWindow::~ChannelAlarmListWindow() = default;

// Counts from 1 like the child names: number 4 reads the entries at index 3 and sets RP_ALARM_A4.
// The text is formed anew from the arrays, so it shows what the editor has just written.
void ChannelAlarmListWindow::RefreshRow(int number) {
  if (number < 1 || number > kChannelAlarmCount) return;
  const int i = number - 1;
  if (ZafWindowObject* row = GetObject("RP_ALARM_A" + std::to_string(number)))
    row->SetText(AlarmLineText(*units_, number, alarms_.kind[i], alarms_.action[i], alarms_.tripValue[i],
                               alarms_.deadBand[i], alarms_.trigger[i]));
}

void ChannelAlarmListWindow::OpenAlarm(int index) {
  if (index < 0 || index >= kChannelAlarmCount) return;
  // EV_ALARM_CHANGED carries no alarm number, so this is how the list knows which line to rewrite.
  openedLast_ = index + 1;
  auto* editor = new ChannelAlarmWindow(alarms_.Alarm(index), time_[index], modelCode_);
  OpenWindow(editor);
}

ZafEventType ChannelAlarmListWindow::Event(const ZafEventStruct& event) {
  const int code = event.type;
  // Cancel takes nothing back here, since each editor has already stored its alarm on its own OK.
  if (code == EV_OK || code == EV_CANCEL) {
    PostClose(this);
    return code;
  }
  if (code == EV_CHANGE_ALARM) {
    // Without a current row there is no alarm to change.
    if (auto* list = Get<ZafVtList>("RP_ALARM_VT_LIST")) OpenAlarm(list->CurrentIndex());
    return code;
  }
  if (code >= EV_FIRST_ALARM_ROW && code < EV_FIRST_ALARM_ROW + kChannelAlarmCount) {
    OpenAlarm(code - EV_FIRST_ALARM_ROW);
    return code;
  }
  if (code == EV_ALARM_CHANGED) {
    RefreshRow(openedLast_);
    return code;
  }
  return FormWindow::Event(event);
}

// Fills the children from the alarm and notes the shown texts for Apply. The order matters:
// EnableSettings acts on the time span too, so that field is disabled after it and enabled again
// only for a channel with a rate.
ChannelAlarmWindow::ChannelAlarmWindow(const ChannelAlarmFields& alarm, uint8_t* time, int modelCode)
    : FormWindow("CHALM_WIN"),
      alarm_(alarm),
      time_(time),
      actions_(AlarmActionRows(modelCode)),
      channels_(AlarmChannelRows(modelCode)) {
  SetTitle(std::string(LangText(LANG_CHANGE_ALARM)));
  SetTexts(kEditorTexts);

  auto* actionList = Get<ZafComboBox>("CHALM_ENA");
  if (actionList) {
    // The entries follow the order of actions_, so a list position is also an index into it; Apply
    // relies on this, and likewise for channels_.
    for (const AlarmActionRow& a : actions_) {
      const std::string text = a.format ? Format(a.format, LangText(a.slot)) : std::string(LangText(a.slot));
      actionList->AddItem(new ZafButton(0, 0, 80, 1, text, BTN_PUSH, a.event));
    }
  }
  const int actionRow = AlarmActionRowOf(actions_, *alarm_.action);
  if (actionList) actionList->SetCurrentIndex(actionRow);
  // Only row 0 leaves the settings disabled, the counterpart of ALARM_ACTION_NONE in Event.
  EnableSettings(actionRow != 0);

  auto* channelList = Get<ZafComboBox>("CHALM_CHAN");
  if (channelList)
    for (const AlarmChannelRow& c : channels_)
      channelList->AddItem(new ZafButton(0, 0, 80, 1, c.text, BTN_PUSH, c.event));

  auto* rate = Get<ZafTime>("RP_ALARM_RATE");
  if (rate) {
    rate->SetFormat("%R");  // a span of hours and minutes
    rate->SetTimeValue({time_[0], time_[1], 0});
    rate->SetDisabled(true);
    shownTime_ = rate->Text();
  }

  const AlarmChannelChoice choice =
      AlarmChannelRowOf(channels_, *alarm_.kind, *alarm_.trigger, alarm_.logUnits, alarm_.levelUnits, alarm_.flowUnits);
  if (channelList) channelList->SetCurrentIndex(choice.row);
  if (choice.rate && rate) rate->SetDisabled(false);

  if (auto* f = Get<ZafReal>("CHALM_SETPT")) {
    f->SetRealValue(*alarm_.tripValue);
    shownTrip_ = f->Text();
  }
  if (auto* f = Get<ZafReal>("CHALM_DB")) {
    f->SetRealValue(*alarm_.deadBand);
    shownDeadBand_ = f->Text();
  }
  ShowUnits(choice.unitCode);
  if (WindowManager) WindowManager->CenterWindow(this);
}

// The unit code is an offset from LANG_UNITS. Trip value and dead band share one unit, hence the
// two labels.
void ChannelAlarmWindow::ShowUnits(int unitCode) {
  const std::string unit = LangText(LANG_UNITS + unitCode);
  SetChildText("CHALM_LBL_UM1", unit);
  SetChildText("CHALM_LBL_UM2", unit);
}

// The action list is left out, so that an alarm switched off can be switched on again.
void ChannelAlarmWindow::EnableSettings(bool on) {
  for (const char* child : {"RP_ALARM_RATE", "CHALM_CHAN", "CHALM_SETPT", "CHALM_DB"})
    if (ZafWindowObject* o = GetObject(child)) o->SetDisabled(!on);
}

// Channel and action are stored whenever an entry is selected, the other fields only when their
// text has changed. A number that RealValue does not accept leaves the stored one in place.
void ChannelAlarmWindow::Apply() {
  if (auto* rate = Get<ZafTime>("RP_ALARM_RATE"); rate && rate->Text() != shownTime_) {
    const ZafTimeValue t = rate->TimeValue();
    time_[0] = uint8_t(t.hour);
    time_[1] = uint8_t(t.minute);
  }
  if (auto* list = Get<ZafComboBox>("CHALM_CHAN"); list && list->CurrentIndex() >= 0) {
    const AlarmChannelRow& row = channels_[size_t(list->CurrentIndex())];
    *alarm_.kind = row.kind;
    *alarm_.trigger = row.trigger;
  }
  // The image holds the row's code, not its position in the list.
  if (auto* list = Get<ZafComboBox>("CHALM_ENA"); list && list->CurrentIndex() >= 0)
    *alarm_.action = actions_[size_t(list->CurrentIndex())].code;
  double v = 0;
  if (auto* f = Get<ZafReal>("CHALM_SETPT"); f && f->Text() != shownTrip_ && f->RealValue(v))
    *alarm_.tripValue = float(v);
  if (auto* f = Get<ZafReal>("CHALM_DB"); f && f->Text() != shownDeadBand_ && f->RealValue(v))
    *alarm_.deadBand = float(v);
}

ZafEventType ChannelAlarmWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType ChannelAlarmWindow::Event(const ZafEventStruct& event) {
  const int code = event.type;
  if (code == EV_OK) {
    Apply();
    // The close goes first, so that the list is in front again when the news arrives.
    PostClose(this);
    Post(EV_ALARM_CHANGED);
    return code;
  }
  if (code == EV_CANCEL) {
    PostClose(this);
    return code;
  }
  if (code == ALARM_ACTION_NONE) {
    EnableSettings(false);
    return code;
  }
  // The action entries send their events here as codes; RELAY to RELAY + 3 are four consecutive
  // ones.
  if ((code >= ALARM_ACTION_REPORT && code <= ALARM_ACTION_RELAY + 3) || code == ALARM_ACTION_SAMPLE) {
    EnableSettings(true);
    return code;
  }
  // A newly picked channel changes only the display: the time span opens for the two rate
  // channels, and the unit labels follow the row's kind. The alarm itself waits for Apply.
  for (const AlarmChannelRow& row : channels_)
    if (row.event == code) {
      if (ZafWindowObject* rate = GetObject("RP_ALARM_RATE"))
        rate->SetDisabled(code != kFlowRateEvent && code != kRainRateEvent);
      ShowUnits(AlarmUnitCode(row.kind, alarm_.logUnits, alarm_.levelUnits, alarm_.flowUnits));
      return code;
    }
  return FormWindow::Event(event);
}
