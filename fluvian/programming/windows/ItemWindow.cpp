/*
 * Runs the setting windows that are described by a row table, and holds the language slots for the
 * children of each layout. The constructor loads the arguments into values_, one entry per row,
 * and shows them; from then on values_ is the working copy between the controls and the program.
 * Choosing a list entry copies the list positions into values_ and works out the enabling anew. OK
 * reads the controls back into values_ and checks the ranges before it writes through the
 * arguments, so nothing is written while a number is unreadable or out of range.
 */
#include "fluvian/programming/windows/ItemWindow.h"

#include <cstring>
#include <string>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/Help.h"

namespace {

// The list entries of the item windows post codes between EV_CANCEL and this one.
constexpr int kEntryCodesEnd = 10100;

// A row names a child, a language slot and, where the slot's text is not enough, a format that
// receives it: slot 462 with "%s:" shows that text followed by a colon.
constexpr FormText kPacingTexts[] = {
    {"RP_PACE_OK", 544},      {"RP_PACE_CANCEL", 546}, {"RP_PACE_LBL_PWR", 462, nullptr, 0, "%s:"},
    {"RP_PACE_DISABLE", 271}, {"RP_PACE_ENABLE", 272}, {"RP_PACE_LBL_PACE", 469},
};
constexpr FormText kBaudTexts[] = {{"RP_BAUD_OK_BUTT", 544}, {"RP_BAUD_CANCEL_BUTT", 546}, {"RP_BAUD_LBL", 470}};
constexpr FormText kLevelSensorTexts[] = {
    {"RP_LEVSENS_OK", 544},
    {"RP_LEVSENS_CANCEL", 546},
    {"RP_LEVSENS_BUB_BOX", 466, nullptr, 0, "%s:"},
    {"RP_LEVSENS_LBL_BUB_RATE", 487},
    {"RP_LEVSENS_LBL_PURGE", 488},
    {"RP_LEVSENS_DISABLED", 271},
    {"RP_LEVSENS_ENABLED", 272},
    {"RP_LEVSENS_LBL_PURGE_INTV", 489},
    {"RP_LEVSENS_LBL_MIN", 407},
    {"RP_LEVSENS_ULT_BOX", 490, nullptr, 0, "%s:"},
    {"RP_LEVSENS_LBL_DB", 465, nullptr, 0, "%s:"},
    {"RP_LEVSENS_SUB_BOX", 467, nullptr, 0, "%s:"},
    {"RP_LEVSENS_LBL_SUB_ORIENT", 491},
};
constexpr FormText kVelocityProbeTexts[] = {
    {"RP_VEL_PROBE_OK", 544},       {"RP_VEL_PROBE_CANCEL", 546},   {"RP_VEL_PROBE_TEXT_DIR", 421},
    {"RP_VEL_PROBE_TEXT_DEF", 422}, {"RP_VEL_PROBE_TEXT_CUT", 423}, {"RP_VEL_PROBE_UP", 424},
    {"RP_VEL_PROBE_DOWN", 425},     {"RP_VEL_PROBE_POS", 426},
};

// One priority's entries after its first. The first stays outside because its child is named
// P1_ULTA for priority 1 but P2_ULT_A and P3_ULT_A for the others. P must be a string literal,
// since the names are built by joining literals. The last entry has no comma, so the place of use
// supplies it.
#define PRIORITY_ENTRIES(P)                                                                                   \
  {"RP_LEVSENS2_" P "_ULT_B", 490, nullptr, 0, "%s B"}, {"RP_LEVSENS2_" P "_SUB_A", 467, nullptr, 0, "%s A"}, \
      {"RP_LEVSENS2_" P "_SUB_B", 467, nullptr, 0, "%s B"}, {                                                 \
    "RP_LEVSENS2_" P "_SUB_C", 467, nullptr, 0, "%s C"                                                        \
  }
constexpr FormText kLevelSensor2Texts[] = {
    {"RP_LEVSENS2_OK", 544},
    {"RP_LEVSENS2_CANCEL", 546},
    {"RP_LEVSENS2_HELP", 548},
    {"RP_LEVSENS2_PRI_BOX", 351, nullptr, 0, "%s:"},
    {"RP_LEVSENS2_LBL_PRI1", 176, nullptr, 0, "%s 1:"},
    {"RP_LEVSENS2_LBL_PRI2", 176, nullptr, 0, "%s 2:"},
    {"RP_LEVSENS2_LBL_PRI3", 176, nullptr, 0, "%s 3:"},
    {"RP_LEVSENS2_P1_ULTA", 490, nullptr, 0, "%s A"},
    PRIORITY_ENTRIES("P1"),
    {"RP_LEVSENS2_P2_NOT_ASS", 484},
    {"RP_LEVSENS2_P2_ULT_A", 490, nullptr, 0, "%s A"},
    PRIORITY_ENTRIES("P2"),
    {"RP_LEVSENS2_P3_NOT_ASS", 484},
    {"RP_LEVSENS2_P3_ULT_A", 490, nullptr, 0, "%s A"},
    PRIORITY_ENTRIES("P3"),
    {"RP_LEVSENS2_ULT_BOX1", 490, nullptr, 0, "%s A:"},
    {"RP_LEVSENS2_ULT_BOX2", 490, nullptr, 0, "%s B:"},
    {"RP_LEVSENS2_LBL_DB1", 465, nullptr, 0, "%s:"},
    {"RP_LEVSENS2_LBL_DB2", 465, nullptr, 0, "%s:"},
};
#undef PRIORITY_ENTRIES

// The four labels of one velocity input. N is joined into the child names and into the last
// format: "2" gives RP_VEL_MULT_TEXT_DIR2 and "%s 2:".
#define VELOCITY_INPUT(N)                                                                              \
  {"RP_VEL_MULT_TEXT_DIR" N, 421}, {"RP_VEL_MULT_TEXT_DEF" N, 422}, {"RP_VEL_MULT_TEXT_CUT" N, 423}, { \
    "RP_VEL_MULT_TEXT_PRI" N, 144, nullptr, 0, "%s " N ":"                                             \
  }
constexpr FormText kVelocitySensorsTexts[] = {
    {"RP_VEL_MULT_OK", 544},
    {"RP_VEL_MULT_CANCEL", 546},
    {"RP_VEL_MULT_LBL_P", 351},
    {"RP_VEL_MULT_LBL_A", 144, nullptr, 0, "%s A"},
    {"RP_VEL_MULT_LBL_B", 144, nullptr, 0, "%s B"},
    {"RP_VEL_MULT_LBL_C", 144, nullptr, 0, "%s C"},
    VELOCITY_INPUT("1"),
    VELOCITY_INPUT("2"),
    VELOCITY_INPUT("3"),
};
#undef VELOCITY_INPUT

#define CHANNEL_LOG_TEXTS(NAME, P)                                                                               \
  constexpr FormText NAME[] = {{P "OK", 544},     {P "CANCEL", 546}, {P "LBL_LOG", 479},  {P "NOT_LOGGED", 269}, \
                               {P "LOGGED", 270}, {P "LBL_UM", 480}, {P "LBL_INTV", 481}, {P "INTV_UM", 407}}
CHANNEL_LOG_TEXTS(kPhLogTexts, "DL_PH_");
CHANNEL_LOG_TEXTS(kRainLogTexts, "DL_RAIN_");
CHANNEL_LOG_TEXTS(kLevelLogTexts, "DL_LEV_");
CHANNEL_LOG_TEXTS(kTemperatureLogTexts, "DL_TEMP_");
CHANNEL_LOG_TEXTS(kVelocityLogTexts, "DL_VEL_");
CHANNEL_LOG_TEXTS(kChannelLogTexts, "DL_CH_");
#undef CHANNEL_LOG_TEXTS
// The same children without the two for the interval. Prefixes such as DL_RAIN_ occur in both sets
// without a clash, because rows are looked up by layout: DL_RAIN2_WIN finds the set with the
// interval, DL_RAIN_WIN this one.
#define INPUT_LOG_TEXTS(NAME, P)                                                             \
  constexpr FormText NAME[] = {{P "OK", 544},         {P "CANCEL", 546}, {P "LBL_LOG", 479}, \
                               {P "NOT_LOGGED", 269}, {P "LOGGED", 270}, {P "LBL_UM", 480}}
INPUT_LOG_TEXTS(kRainInputTexts, "DL_RAIN_");
INPUT_LOG_TEXTS(kLevelInputTexts, "DL_LEV_");
INPUT_LOG_TEXTS(kVelocityInputTexts, "DL_VEL_");
INPUT_LOG_TEXTS(kBatteryInputTexts, "DL_BATT_");
#undef INPUT_LOG_TEXTS

constexpr FormText kStormTexts[] = {
    {"RP_STORM_OK", 544},          {"RP_STORM_CANCEL", 546},    {"RP_STORM_TEXT_TRIGGER", 412},
    {"RP_STORM_TRIG_DIS", 271},    {"RP_STORM_TRIG_RAIN", 416}, {"RP_STORM_TRIG_LEV", 417},
    {"RP_STORM_TRIG_OR", 418},     {"RP_STORM_TRIG_AND", 419},  {"RP_STORM_TEXT_RAIN", 414},
    {"RP_STORM_TEXT_PERIOD", 415}, {"RP_STORM_HHMM", 408},      {"RP_STORM_TEXT_LEV", 413},
};

constexpr FormText kCommTexts[] = {
    {"RP_COMM_OK", 544},
    {"RP_COMM_CANCEL", 546},
    {"RP_COMM_BOX_RS232", 476, nullptr, 0, "%s:"},
    {"RP_COMM_TEXT_RS232_BAUD", 470},
    {"RP_COMM_BOX_MODEM", 442, nullptr, 0, "%s:"},
    {"RP_COMM_TEXT_MODEM", 442, nullptr, 0, "%s:"},
    {"RP_COMM_MODEM_DISABLE", 271},
    {"RP_COMM_MODEM_ENABLE", 272},
    {"RP_COMM_TEXT_DIAL_METHOD", 472},
    {"RP_COMM_TEXT_MODEM_BAUD", 470},
    {"RP_COMM_TEXT_MODEM_NUM", 473},
    {"RP_COMM_TEXT_PAGER", 444, nullptr, 0, "%s:"},
    {"RP_COMM_PAGER_DISABLE", 271},
    {"RP_COMM_PAGER_ENABLE", 272},
    {"RP_COMM_NUM_PAGES_TEXT", 475},
    {"RP_COMM_TEXT_PAGER_SERV", 474},
    {"RP_COMM_TEXT_PAGER_PAG1", 444, nullptr, 0, "%s #1"},
    {"RP_COMM_TEXT_PAGER_PAG2", 444, nullptr, 0, "%s #2"},
    {"RP_COMM_TEXT_PAGER_PAG3", 444, nullptr, 0, "%s #3"},
};

// The span only points at one of the tables above, so such a table needs static storage.
struct WindowTexts {
  const char* layout;
  std::span<const FormText> rows;
};
// A layout without an entry here gets no texts from ItemWindowTexts.
const WindowTexts kTexts[] = {
    {"RP_SAMPLER_PACING_WIN", kPacingTexts},
    {"RP_BAUD_WIN", kBaudTexts},
    {"RP_LEVSENS_WIN", kLevelSensorTexts},
    {"RP_VEL_PROBE_WIN", kVelocityProbeTexts},
    {"RP_LEVSENS2_WIN", kLevelSensor2Texts},
    {"RP_VEL_MULT_WIN", kVelocitySensorsTexts},
    {"RP_STORM_WIN", kStormTexts},
    {"RP_COMM_WIN", kCommTexts},
    {"DL_PH2_WIN", kPhLogTexts},
    {"DL_RAIN2_WIN", kRainLogTexts},
    {"DL_LEV2_WIN", kLevelLogTexts},
    {"DL_TEMP2_WIN", kTemperatureLogTexts},
    {"DL_VEL2_WIN", kVelocityLogTexts},
    {"DL_CH2_WIN", kChannelLogTexts},
    {"DL_RAIN_WIN", kRainInputTexts},
    {"DL_LEV_WIN", kLevelInputTexts},
    {"DL_VEL_WIN", kVelocityInputTexts},
    {"DL_BATT_WIN", kBatteryInputTexts},
};

}  // namespace

// Compares whole names in table order. A null layout matches nothing and gives the empty span.
std::span<const FormText> ItemWindowTexts(const char* layout) {
  for (const WindowTexts& t : kTexts)
    if (layout && std::strcmp(t.layout, layout) == 0) return t.rows;
  return {};
}

// spec is kept by reference and must outlive the window; the pointers in args must stay valid
// until it closes. The order of the steps matters: a list needs its entries before Show can select
// one, and Show and ApplyEnabling both work from values_, so the values are loaded before either.
ItemWindow::ItemWindow(const ItemWindowSpec& spec, std::vector<ItemArgument> args, const std::string& title)
    : FormWindow(spec.layout), spec_(spec), args_(std::move(args)) {
  // A slot of 0 or more takes the title from the language table and ignores the argument; a
  // negative slot uses the argument.
  SetTitle(spec.titleSlot >= 0 ? std::string(LangText(spec.titleSlot)) : title);
  SetTexts(ItemWindowTexts(spec.layout));
  // Only an empty list is filled, so entries that came with the layout are not doubled. The order
  // of entryTexts fixes the list positions, and the position is the number that Show selects and
  // Read takes back.
  for (const ItemFieldRow& row : spec.rows)
    if (!row.entryTexts.empty())
      if (auto* list = Get<ZafComboBox>(row.child); list && list->Count() == 0)
        for (const ItemEntryText& t : row.entryTexts)
          list->AddItem(new ZafButton(0, 0, 19, 1, FormTextOf({nullptr, t.slot, nullptr, 0, t.format}), BTN_PUSH, 0));
  while (GetObject("UL" + std::to_string(frames_ + 1) + "_BTN")) ++frames_;
  values_ = LoadItemValues(spec_, args_);
  Show();
  ApplyEnabling();
  if (WindowManager) WindowManager->CenterWindow(this);
}

void ItemWindow::Show() {
  shown_.assign(spec_.rows.size(), std::string());
  for (size_t i = 0; i < spec_.rows.size(); ++i) {
    const ItemFieldRow& row = spec_.rows[i];
    ZafWindowObject* child = GetObject(row.child);
    if (!child) continue;
    // The kind comes from the row, the child's type from the layout. Where the two disagree the
    // cast gives null and the child is left as it is.
    switch (row.control) {
      case ItemControl::Integer:
        if (auto* f = dynamic_cast<ZafInteger*>(child)) f->SetIntValue(long(values_[i].number));
        break;
      case ItemControl::Real:
        if (auto* f = dynamic_cast<ZafReal*>(child)) f->SetRealValue(values_[i].number);
        break;
      case ItemControl::Text:
        child->SetText(values_[i].text);
        break;
      case ItemControl::List:
      case ItemControl::Priority:
        if (auto* list = dynamic_cast<ZafComboBox*>(child)) list->SetCurrentIndex(int(values_[i].number));
        break;
      case ItemControl::UnitLabel:
        // The number is a unit code used as an offset from LANG_UNITS, so the unit texts must lie
        // in the language table in code order.
        child->SetText(LangText(LANG_UNITS + int(values_[i].number)));
        break;
      case ItemControl::Period:
        if (auto* f = dynamic_cast<ZafTime*>(child)) {
          f->SetFormat("%R");  // a span of hours and minutes
          // The value is in minutes: 135 becomes 135 / 60 = 2 hours and 135 % 60 = 15 minutes.
          f->SetTimeValue({int(values_[i].number) / 60, int(values_[i].number) % 60, 0});
        }
        break;
      case ItemControl::Label:
        break;
    }
    // Taken back from the child, not built from the value, because the control may round or format
    // it. Read compares against exactly this text.
    shown_[i] = child->Text();
  }
}

// Works row by row and stops at the first unreadable number, so rows before it may already have
// changed values_. The arguments themselves are written only through StoreItemValues.
bool ItemWindow::Read() {
  for (size_t i = 0; i < spec_.rows.size(); ++i) {
    const ItemFieldRow& row = spec_.rows[i];
    ZafWindowObject* child = GetObject(row.child);
    if (!child) continue;
    // A field the user left as shown keeps its exact value.
    const bool untouched = child->Text() == shown_[i];
    switch (row.control) {
      case ItemControl::Integer: {
        long v = 0;
        auto* f = dynamic_cast<ZafInteger*>(child);
        if (untouched || !f) break;
        if (!f->IntValue(v)) {
          ShowMessage(LangText(LANG_INVALID_CHOICE), true, ICON_EXCLAMATION);
          return false;
        }
        values_[i].number = double(v);
        break;
      }
      case ItemControl::Real: {
        double v = 0;
        auto* f = dynamic_cast<ZafReal*>(child);
        if (untouched || !f) break;
        if (!f->RealValue(v)) {
          ShowMessage(LangText(LANG_INVALID_CHOICE), true, ICON_EXCLAMATION);
          return false;
        }
        values_[i].number = v;
        break;
      }
      case ItemControl::Text:
        // No test for untouched here: a text goes through no number conversion that could round
        // it.
        values_[i].text = child->Text();
        break;
      case ItemControl::List:
      case ItemControl::Priority:
        // An index below 0 means that nothing is selected, and the number loaded earlier then
        // stays.
        if (auto* list = dynamic_cast<ZafComboBox*>(child); list && list->CurrentIndex() >= 0) {
          values_[i].number = list->CurrentIndex();
          values_[i].chosen = list->UserChose();
        }
        break;
      case ItemControl::Period:
        if (auto* f = dynamic_cast<ZafTime*>(child); f && !untouched) {
          const ZafTimeValue t = f->TimeValue();
          // The reverse of Show: 2 hours 15 minutes gives 2 * 60 + 15 = 135. Seconds are dropped.
          values_[i].number = t.hour * 60 + t.minute;
        }
        break;
      case ItemControl::UnitLabel:
      case ItemControl::Label:
        break;
    }
  }
  return true;
}

void ItemWindow::ApplyEnabling() {
  for (size_t i = 0; i < spec_.rows.size(); ++i) {
    const ItemFieldRow& row = spec_.rows[i];
    // A row with none of the four conditions is left alone and keeps the state its layout gave it.
    // The marks for "no condition" differ: below 0 for enableRow and enableArg, 0 for enableDigit
    // and models.
    if (row.enableRow < 0 && row.enableDigit == 0 && row.models == 0 && row.enableArg < 0) continue;
    // The decision rests on values_, not on the controls, so values_ must be brought up to date
    // before this method is called.
    if (ZafWindowObject* child = GetObject(row.child)) child->SetDisabled(!ItemRowEnabled(spec_, args_, values_, i));
  }
}

bool ItemWindow::Store() {
  if (!Read()) return false;
  const ItemRangeFault fault = CheckItemValues(spec_, args_, values_);
  // A negative row means no fault. Otherwise it is the index of the offending row, whose width and
  // precision also serve to print the limits.
  if (fault.row >= 0) {
    const ItemFieldRow& row = spec_.rows[size_t(fault.row)];
    ShowRangeError(float(fault.range.low), float(fault.range.high), row.width, row.precision);
    return false;
  }
  if (!StoreItemValues(spec_, args_, values_)) {
    ShowMessage(LangText(LANG_INVALID_CHOICE), true, ICON_EXCLAMATION);
    return false;
  }
  return true;
}

ZafEventType ItemWindow::Draw(const ZafEventStruct& event, ZafEventType ccode) {
  // frames_ is the length of the unbroken run UL1_BTN, UL2_BTN and so on, counted in the
  // constructor: with UL1_BTN, UL2_BTN and UL4_BTN it is 2.
  if (frames_ > 0) return DrawGroupFrames(frames_);
  return FormWindow::Draw(event, ccode);
}

ZafEventType ItemWindow::Event(const ZafEventStruct& event) {
  // The OK and Cancel codes come from the spec and are tested before the range of entry codes, so
  // that neither can be taken for a list entry.
  if (event.type == spec_.okCode) {
    if (Store()) {
      // The close goes first, so that the refresh reaches the opener.
      PostClose(this);
      if (spec_.refreshCode && zafEventManager) Post(spec_.refreshCode);
    }
    return event.type;
  }
  if (event.type == spec_.cancelCode) {
    PostClose(this);
    return event.type;
  }
  // A list entry chosen: the rows that follow it change their enabling.
  if (event.type > EV_CANCEL && event.type < kEntryCodesEnd) {
    // The code is not used to find out which list changed; the position of each list is copied
    // instead. Typed fields wait for OK.
    for (size_t i = 0; i < spec_.rows.size(); ++i)
      if (spec_.rows[i].control == ItemControl::List || spec_.rows[i].control == ItemControl::Priority)
        if (auto* list = Get<ZafComboBox>(spec_.rows[i].child); list && list->CurrentIndex() >= 0)
          values_[i].number = list->CurrentIndex();
    // The event is not used up here: it goes on to the help test and then to the base class.
    ApplyEnabling();
  }
  // Code 10002 is a list entry's in the windows without a help button.
  if (event.type == EV_HELP &&
      GetObject(std::string(spec_.layout).substr(0, std::strlen(spec_.layout) - 4) + "_HELP")) {
    // The button's name is the layout's with its last four characters replaced: RP_LEVSENS2_WIN
    // gives RP_LEVSENS2_HELP. A new layout must keep the _WIN ending for its help button to be
    // found.
    ShowHelp();
    return event.type;
  }
  return FormWindow::Event(event);
}
