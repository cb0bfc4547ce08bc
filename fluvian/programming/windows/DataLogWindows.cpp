/*
 * Two windows, one per screen layout, edit a program's data logging settings along the same path.
 * The constructor shows the choices that the model reports, and OK gathers list positions and
 * button states into a DataLogChoices for the model to store. The channel lines open further
 * windows that write the image themselves, after which EV_CHANNEL_REFRESH has the lines formed
 * again from the model. The unnamed namespace holds the common work, which finds its children
 * through a table of names for each layout.
 */
#include "fluvian/programming/windows/DataLogWindows.h"

#include <cstring>
#include <string>

#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/programming/windows/ItemWindows.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

constexpr int EV_REFRESH_LINES = 10440;

// The children that both windows have, under their own names.
struct SharedChildren {
  const char* flowUnit;
  const char* totalizerUnit;
  const char* multiplier;
  const char* interval;
  const char* slate;
  const char* wrap;
  const char* help;
};
// Filled by position, so the names must follow the order of the struct's members; as all are plain
// texts, the compiler would not notice a swap.
constexpr SharedChildren kDataLog2Children{"RP_DL_FLOW_UM", "RP_DL_TOT_UM", "RP_DL_MULT", "RP_DL_EXT_INTV",
                                           "RP_DL_SLATE",   "RP_DL_WRAP",   "RP_DL_HELP"};
constexpr SharedChildren kDataLogChildren{"RP_DL_Q4A_FLOW_UM", "RP_DL_Q4A_TOT_UM", "RP_DL_Q4A_MULT", "RP_DL_Q4A_INTV",
                                          "RP_DL_Q4A_SLATE",   "RP_DL_Q4A_WRAP",   "RP_DL_Q4A_HELP"};
// Only the RP_DL2_WIN layout uses this list, so it stands outside SharedChildren.
constexpr const char* kPowerSave = "RP_DL_EXT";

constexpr FormText kDataLog2Texts[] = {
    {"RP_DL_BOX_MEM", 405},
    {"RP_DL_TEXT_MEM_MODE", 406},
    {"RP_DL_SLATE", 404},
    {"RP_DL_WRAP", 403},
    {"RP_DL_TEXT_EXT", 411, nullptr, 0, "%s:"},
    {"RP_DL_EXT_DIS", 271},
    {"RP_DL_EXT_ENA", 272},
    {"RP_DL_TEXT_EXT_INTV", 481},
    {"RP_DL_TEXT_EXT_MIN", 407},
    {"RP_DL_BOX1", 170, nullptr, 0, "%s:"},
    {"RP_DL_TEXT_FLOW_UM", 496},
    {"RP_DL_TEXT_TOT_UM", 409},
    {"RP_DL_TEXT_TOT_MULT", 410},
    {"RP_DL_OK", 544},
    {"RP_DL_CANCEL", 546},
    {"RP_DL_HELP", 548},
};

constexpr FormText kDataLogTexts[] = {
    {"RP_DL_Q4A_BOX_MEM", 405},
    {"RP_DL_Q4A_TEXT_MEM_MODE", 406},
    {"RP_DL_Q4A_SLATE", 404},
    {"RP_DL_Q4A_WRAP", 403},
    {"RP_DL_Q4A_INTV_LBL", 481},
    {"RP_DL_Q4A_INTV_MIN", 407},
    {"RP_DL_Q4A_TEXT_FLOW_UM", 496, nullptr, 0, "%s:"},
    {"RP_DL_Q4A_UM_LBL", 409},
    {"RP_DL_Q4A_MULT_LBL", 410, nullptr, 0, "%s:"},
    {"RP_DL_Q4A_BOX_INS", 478},
    {"RP_DL_Q4A_OK", 544},
    {"RP_DL_Q4A_CANCEL", 546},
    {"RP_DL_Q4A_HELP", 548},
};

// Entry i shows the text at LANG_UNITS + units.first + i: with first = 3, entry 2 is unit 5. A
// list position is therefore relative to units.first and no unit code. Clear lets a second filling
// replace the first.
void FillUnits(ZafComboBox* list, UnitList units) {
  if (!list) return;
  list->Clear();
  for (int i = 0; i < units.count; ++i)
    list->AddItem(new ZafButton(0, 0, 12, 1, LangText(LANG_UNITS + units.first + i), BTN_PUSH, 0));
}

void Select(FormWindow& w, const char* child, int entry) {
  if (auto* list = w.Get<ZafComboBox>(child)) list->SetCurrentIndex(entry);
}
// A child that the layout lacks gives -1, which goes on to the model unchanged.
int Chosen(FormWindow& w, const char* child) {
  auto* list = w.Get<ZafComboBox>(child);
  return list ? list->CurrentIndex() : -1;
}
bool On(FormWindow& w, const char* child) {
  auto* button = w.Get<ZafButton>(child);
  return button && button->Selected();
}

// Titles, texts and the unit lists, then the stored values in the shared lists.
void BuildShared(FormWindow& w, const SharedChildren& c, std::span<const FormText> texts, const DataLogChoices& shown) {
  w.SetTitle(LangText(LANG_DATA_LOGGING));
  w.SetTexts(texts);
  if (ZafWindowObject* help = w.GetObject(c.help)) help->SetDisabled(true);
  // The unit lists need their entries before Select can pick one. The multiplier and interval
  // lists are not filled here, so their entries must already be there.
  FillUnits(w.Get<ZafComboBox>(c.flowUnit), kFlowUnitList);
  FillUnits(w.Get<ZafComboBox>(c.totalizerUnit), kTotalizerUnitList);
  Select(w, c.flowUnit, shown.flowUnit);
  Select(w, c.totalizerUnit, shown.totalizerUnit);
  if (auto* b = w.Get<ZafButton>(c.slate)) b->SetSelected(shown.slate);
  if (auto* b = w.Get<ZafButton>(c.wrap)) b->SetSelected(shown.wrap);
  Select(w, c.multiplier, shown.multiplier);
  Select(w, c.interval, shown.interval);
}

// Reads back what BuildShared has set. powerSave is not touched; DataLog2Window::Apply adds it
// afterwards.
DataLogChoices ChosenShared(FormWindow& w, const SharedChildren& c) {
  DataLogChoices choices;
  choices.flowUnit = Chosen(w, c.flowUnit);
  choices.totalizerUnit = Chosen(w, c.totalizerUnit);
  choices.multiplier = Chosen(w, c.multiplier);
  choices.interval = Chosen(w, c.interval);
  choices.slate = On(w, c.slate);
  choices.wrap = On(w, c.wrap);
  return choices;
}

// OK writes and closes, Cancel closes, Help does nothing; false for another code.
template <class Apply>
bool ButtonEvent(FormWindow& w, int code, Apply apply) {
  // The values are taken from the children before the close is posted. EV_HELP counts as handled,
  // so it does not reach FormWindow::Event.
  if (code == EV_OK) apply();
  if (code == EV_OK || code == EV_CANCEL) PostClose(&w);
  return code == EV_OK || code == EV_CANCEL || code == EV_HELP;
}

// Takes null, so that the result of GetObject can be passed on unchecked. With a negative font id
// the object keeps its font.
void SetFixedPitch(ZafWindowObject* object) {
  if (object && CourierFontId >= 0) object->SetFont(CourierFontId);
}

}  // namespace

// Compares the name by content; null or an unknown layout gives an empty span. The spans point
// into constant tables and stay valid after the call.
std::span<const FormText> DataLogWindowTexts(const char* layout) {
  if (!layout) return {};
  if (std::strcmp(layout, "RP_DL2_WIN") == 0) return kDataLog2Texts;
  if (std::strcmp(layout, "RP_DL_Q4A_WIN") == 0) return kDataLogTexts;
  return {};
}

// ---- The Q6A -------------------------------------------------------------------------

DataLog2Window::DataLog2Window(const DataLog2Fields& fields, ProgramImage& image)
    : FormWindow("RP_DL2_WIN"), model_(fields), image_(image) {
  const DataLogChoices shown = model_.Shown();
  BuildShared(*this, kDataLog2Children, kDataLog2Texts, shown);
  Select(*this, kPowerSave, shown.powerSave);
  SetFixedPitch(GetObject("RP_DL_CHANS"));
  // A channel number is the index of its entry in DataLog2Lines(), here and in the methods below.
  for (int channel = 0; channel < int(DataLog2Lines().size()); ++channel) {
    UpdateLine(channel);
    SetFixedPitch(GetObject(DataLog2Lines()[size_t(channel)].child));
  }
  if (WindowManager) WindowManager->CenterWindow(this);
}

// A channel out of range is ignored. The text is asked of the model each time and not kept here.
void DataLog2Window::UpdateLine(int channel) {
  if (channel < 0 || channel >= int(DataLog2Lines().size())) return;
  SetChildText(DataLog2Lines()[size_t(channel)].child, model_.LineText(channel));
}

void DataLog2Window::OpenChannelWindow(int channel) {
  if (channel < 0 || channel >= int(DataLog2Lines().size())) return;
  // Set before the window opens, because EV_CHANNEL_REFRESH does not say which channel has
  // changed.
  lastChannel_ = channel;
  const DataLog2Line& line = DataLog2Lines()[size_t(channel)];
  OpenChannelLogWindow(line.windowClass, image_, channel, line.levelUnits,
                       line.titled ? std::string(LangText(line.nameSlot)) : std::string());
}

void DataLog2Window::Apply() {
  DataLogChoices choices = ChosenShared(*this, kDataLog2Children);
  // Has to come before model_.Apply, which takes all choices in one call.
  choices.powerSave = Chosen(*this, kPowerSave);
  model_.Apply(choices);
}

ZafEventType DataLog2Window::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(2); }

ZafEventType DataLog2Window::Event(const ZafEventStruct& event) {
  const int code = event.type;
  if (ButtonEvent(*this, code, [this] { Apply(); })) return code;
  for (const DataLog2Line& line : DataLog2Lines())
    if (line.event == code) {
      // The distance from the first element is the channel, so the third line gives 2. This works
      // only because the loop variable is a reference into the contiguous lines and not a copy.
      OpenChannelWindow(int(&line - DataLog2Lines().data()));
      return code;
    }
  // The channel window has written the image.
  if (code == EV_CHANNEL_REFRESH) {
    UpdateLine(lastChannel_);
    return code;
  }
  return FormWindow::Event(event);
}

// ---- Models 1 to 6 -------------------------------------------------------------------

DataLogWindow::DataLogWindow(const DataLogFields& fields, ProgramImage& image)
    : FormWindow("RP_DL_Q4A_WIN"), model_(fields), image_(image) {
  BuildShared(*this, kDataLogChildren, kDataLogTexts, model_.Shown());
  // Lines are addressed by their DataLogInput entry here, not by an index as in DataLog2Window.
  for (const DataLogInput& input : DataLogInputs()) {
    UpdateLine(input);
    SetFixedPitch(GetObject(input.child));
  }
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Text and enabled state are set together, so a refresh can also switch a line on or off.
void DataLogWindow::UpdateLine(const DataLogInput& input) {
  ZafWindowObject* line = GetObject(input.child);
  if (!line) return;
  line->SetText(model_.LineText(input));
  line->SetDisabled(!model_.LineEnabled(input));
}

void DataLogWindow::RefreshLines() {
  // The chosen interval goes to the model before the lines are formed from it, at each refresh and
  // not just on OK.
  model_.WriteSharedInterval(Chosen(*this, kDataLogChildren.interval));
  for (const DataLogInput& input : DataLogInputs()) UpdateLine(input);
}

void DataLogWindow::OpenChannelWindow(const DataLogInput& input) {
  // The channel window gets the input's own number, not its position among the lines.
  OpenInputLogWindow(input.windowClass, image_, input.number);
}

void DataLogWindow::Apply() { model_.Apply(ChosenShared(*this, kDataLogChildren)); }

ZafEventType DataLogWindow::Event(const ZafEventStruct& event) {
  const int code = event.type;
  if (ButtonEvent(*this, code, [this] { Apply(); })) return code;
  // No last channel is remembered in this window, so either code rewrites all lines.
  if (code == EV_CHANNEL_REFRESH || code == EV_REFRESH_LINES) {
    RefreshLines();
    return code;
  }
  for (const DataLogInput& input : DataLogInputs())
    if (input.event == code) {
      // A line of an input the model lacks does nothing.
      if (model_.InputOfEvent(code)) {
        OpenChannelWindow(input);
        // Runs as soon as OpenInputLogWindow returns; changes stored later arrive with
        // EV_CHANNEL_REFRESH.
        RefreshLines();
      }
      // The code counts as handled even when the model lacks the input, so the base class does not
      // see it.
      return code;
    }
  return FormWindow::Event(event);
}
