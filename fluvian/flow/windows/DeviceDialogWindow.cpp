/*
 * Runs the parameter dialogs from table rows: a DeviceDialogSpec names the layout, fields and unit
 * lists, and one window class fills, reads and stores them. The constructor sets the texts, fills
 * the empty lists, disables what the kind does not use and then shows the values that
 * OpenDeviceDialog gets from the reference. On OK, Read collects the fields and StoreDeviceDialog
 * checks and writes them; the window closes only if that succeeds. CreateDeviceDialog picks the
 * window for a chooser row, with the head-flow table as a separate class.
 */
#include "fluvian/flow/windows/DeviceDialogWindow.h"

#include <cstring>
#include <string>

#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/flow/windows/HeadFlowTableWindow.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/Units.h"

namespace {

// Gives one button's row, OK for 0 and Cancel for another value, so that both language slots are
// written in one place.
constexpr FormText kOkCancel(const char* ok, const char* cancel, int which) {
  return which == 0 ? FormText{ok, 544} : FormText{cancel, 546};
}

// Expands to two array elements, OK and then Cancel. P must be a string literal because the
// suffixes are joined to it at compile time.
#define OK_CANCEL(P) kOkCancel(P "_OK", P "_CANCEL", 0), kOkCancel(P "_OK", P "_CANCEL", 1)

constexpr FormText kCrestTexts[] = {
    OK_CANCEL("RP_WEIR_CIPO"), {"RP_WEIR_CIPO_UNITS_TEXT", 480}, {"RP_WEIR_CIPO_SIZE_TEXT", 373}};
// The last member of a row is a format that wraps the translated text, here adding the unit, so
// the translations themselves stay free of it.
constexpr FormText kCompoundTexts[] = {OK_CANCEL("RP_WEIR_CVNOTCH"),
                                       {"RP_WEIR_CVNOTCH_ANGLE_TEXT", 374},
                                       {"RP_WEIR_CVNOTCH_WIDTH_TEXT", 378, nullptr, 0, "%s (in.)"},
                                       {"RP_WEIR_CVNOTCH_DEPTH_TEXT", 381, nullptr, 0, "%s (in.)"},
                                       {"RP_WEIR_CVNOTCH_CONTRACTED", 375},
                                       {"RP_WEIR_CVNOTCH_NON_CONTRACTED", 376},
                                       {"RP_WEIR_CVNOTCH_LBL_CONT", 366}};
constexpr FormText kVNotchTexts[] = {OK_CANCEL("RP_WEIR_VNOTCH"), {"RP_WEIR_VNOTCH_ANGLE_TEXT", 374}};
constexpr FormText kHFlumeTexts[] = {OK_CANCEL("RP_FLUME_H"), {"RP_FLUME_H_TEXT", 367, nullptr, 0, "%s(ft)"}};
constexpr FormText kFlumeSizeTexts[] = {OK_CANCEL("RP_FLUME_LL"), {"RP_FLUME_LL_TEXT", 367, nullptr, 0, "%s (in.)"}};
constexpr FormText kTrapFlumeTexts[] = {
    OK_CANCEL("RP_FLUME_TRAP"),  {"RP_FLUME_TRAP_TEXT", 367}, {"RP_FLUME_TRAP_60S", 368}, {"RP_FLUME_TRAP_60L", 369},
    {"RP_FLUME_TRAP_60XL", 370}, {"RP_FLUME_TRAP_45S", 371},  {"RP_FLUME_TRAP_45L", 372}};
// The help button gets its text here like the rest, though the constructor disables it.
constexpr FormText kPowerTexts[] = {OK_CANCEL("RP_POWER_EQUATION"),
                                    {"RP_POWER_EQUATION_HELP", 548},
                                    {"RP_PE_FLOW_UNITS_TEXT", 496, nullptr, 0, "%s:"},
                                    {"RP_PE_LEVEL_UNITS_TEXT", 497, nullptr, 0, "%s:"}};
constexpr FormText kNozzleTexts[] = {OK_CANCEL("RP_NOZZLE"), {"RP_NOZZLE_DIAMETER_TEXT", 377}, {"RP_NOZZLE_UM", 223}};
constexpr FormText kCircularTexts[] = {OK_CANCEL("RP_CIRC"),        {"RP_CIRC_DIAMETER_TEXT", 377},
                                       {"RP_CIRC_SLOPE_TEXT", 382}, {"RP_CIRC_ROUGH_TEXT", 383},
                                       {"RP_CIRC_UNITS_INC", 223},  {"RP_CIRC_UNITS_CM", 224}};
constexpr FormText kRectTexts[] = {OK_CANCEL("RP_RECT"),
                                   {"RP_RECT_WIDTH_TEXT", 378},
                                   {"RP_RECT_SLOPE_TEXT", 382},
                                   {"RP_RECT_ROUGH_TEXT", 383},
                                   {"RP_RECT_DEPTH_TEXT", 381}};
constexpr FormText kTrapTexts[] = {OK_CANCEL("RP_TRAP"),         {"RP_TRAP_TOP_TEXT", 379},
                                   {"RP_TRAP_BOTTOM_TEXT", 380}, {"RP_TRAP_DEPTH_TEXT", 381},
                                   {"RP_TRAP_SLOPE_TEXT", 382},  {"RP_TRAP_ROUGH_TEXT", 383}};
#undef OK_CANCEL

// Ties a layout name to its rows. The span does not own them; it points into the constant arrays
// above, which live as long as the program, so a returned span stays valid.
struct DialogTexts {
  const char* layout;
  std::span<const FormText> rows;
};
// A layout without an entry here gets no texts from DeviceDialogTexts, so a new dialog needs its
// row in this table as well as its array.
const DialogTexts kTexts[] = {
    {"RP_WEIR_CIPO_WIN", kCrestTexts},        {"RP_WEIR_CVNOTCH_WIN", kCompoundTexts},
    {"RP_WEIR_VNOTCH_WIN", kVNotchTexts},     {"RP_FLUME_H_WIN", kHFlumeTexts},
    {"RP_FLUME_LL_WIN", kFlumeSizeTexts},     {"RP_FLUME_TRAP_WIN", kTrapFlumeTexts},
    {"RP_POWER_EQUATION_WIN", kPowerTexts},   {"RP_NOZZLE_WIN", kNozzleTexts},
    {"RP_CIRCULAR_PIPE_WIN", kCircularTexts}, {"RP_RECT_CHANNEL_WIN", kRectTexts},
    {"RP_TRAP_CHANNEL_WIN", kTrapTexts},
};

// Unit and size items made in code: kit items of the given width.
ZafWindowObject* MakeItem(const std::string& text, int width, int value) {
  // value is the event code the item carries; 0 is used for items that need no reaction from the
  // dialog.
  return new ZafButton(0, 0, width, 1, text, BTN_PUSH, value);
}

}  // namespace

std::span<const FormText> DeviceDialogTexts(const char* layout) {
  // Names are compared by content, so the caller's string need not be the same pointer. A null
  // layout matches nothing and ends in the empty span.
  for (const DialogTexts& t : kTexts)
    if (layout && std::strcmp(t.layout, layout) == 0) return t.rows;
  return {};
}

// The window keeps a reference to spec, not a copy, so the spec must outlive it. The steps below
// depend on their order: the lists need their items before Show can select one, and ShowRange
// reads the unit that Show selected.
DeviceDialogWindow::DeviceDialogWindow(const DeviceDialogSpec& spec, const PrimaryDeviceRef& ref, int kind)
    : FormWindow(spec.layout), spec_(spec), ref_(ref), kind_(kind) {
  SetTexts(DeviceDialogTexts(spec.layout));
  if (const DeviceKind* k = FindDeviceKind(spec, kind)) SetTitle(LangText(k->titleSlot));
  if (ZafWindowObject* help = GetObject("RP_POWER_EQUATION_HELP")) help->SetDisabled(true);

  for (size_t i = 0; i < spec.fields.size(); ++i) {
    const DeviceField& f = spec.fields[i];
    auto* units = f.unitChild ? Get<ZafComboBox>(f.unitChild) : nullptr;
    // Items are added only to an empty list, so a layout that brings its own items does not get
    // them twice.
    if (units && units->Count() == 0) {
      // The crest dialog's unit items tell it to show the range of the new unit.
      const int value = spec.rangeText && i == 0 ? EV_WEIR_UNITS_CHANGED : 0;
      for (int code : DeviceUnitCodes(f.units)) units->AddItem(MakeItem(UnitAbbreviation(uint16_t(code)), 19, value));
    }
    // A field that this kind uses stays enabled; the rest of the loop only greys out unused ones,
    // which remain visible.
    if (FieldUsed(f, kind)) continue;
    if (ZafWindowObject* field = f.child ? GetObject(f.child) : nullptr) field->SetDisabled(true);
    if (units) {
      units->SetDisabled(true);
      // A length's label goes with its field and unit list; the other labels stay.
      if (ZafWindowObject* label = GetObject(std::string(f.child) + "_TEXT")) label->SetDisabled(true);
    }
  }
  // Size items depend on the kind, so they are made here unless the layout already holds them.
  // Without a matching kind the list stays as it is.
  if (spec.sizeChild && !spec.sizesInLayout)
    if (auto* sizes = Get<ZafComboBox>(spec.sizeChild))
      if (const DeviceKind* k = FindDeviceKind(spec, kind))
        for (const DeviceSizeChoice& c : k->sizes) sizes->AddItem(MakeItem(DeviceSizeText(c), 15, 0));

  // Selects by index, so this must come after the unit and size lists are filled.
  Show(OpenDeviceDialog(spec, kind, ref_));
  ShowRange();
  WindowManager->CenterWindow(this);
}

// Puts values into the controls by field position. A negative param marks a field without a number
// of its own, but its unit list is still set. The second bound keeps the index within the fixed
// number of fields a DeviceDialogValues is used for.
void DeviceDialogWindow::Show(const DeviceDialogValues& values) {
  for (size_t i = 0; i < spec_.fields.size() && i < kMaxDeviceFields; ++i) {
    const DeviceField& f = spec_.fields[i];
    if (f.param >= 0 && f.child)
      if (auto* field = Get<ZafReal>(f.child)) field->SetRealValue(values.values[i]);
    if (f.unitChild)
      if (auto* units = Get<ZafComboBox>(f.unitChild)) units->SetCurrentIndex(values.unitIndex[i]);
  }
  if (spec_.sizeChild)
    if (auto* sizes = Get<ZafComboBox>(spec_.sizeChild)) sizes->SetCurrentIndex(values.sizeIndex);
}

// Mirrors Show and must keep the same field positions. A control that the layout lacks leaves its
// default in the result.
DeviceDialogValues DeviceDialogWindow::Read() const {
  // The lookups are not const, so the cast is needed; nothing in the window is changed through it.
  auto* self = const_cast<DeviceDialogWindow*>(this);
  DeviceDialogValues v;
  for (size_t i = 0; i < spec_.fields.size() && i < kMaxDeviceFields; ++i) {
    const DeviceField& f = spec_.fields[i];
    // The return value of RealValue is kept beside the number, so that StoreDeviceDialog can tell
    // an unreadable entry from a real value.
    if (f.param >= 0 && f.child)
      if (auto* field = self->Get<ZafReal>(f.child)) v.readable[i] = field->RealValue(v.values[i]);
    if (f.unitChild)
      if (auto* units = self->Get<ZafComboBox>(f.unitChild)) v.unitIndex[i] = units->CurrentIndex();
  }
  if (spec_.sizeChild)
    if (auto* sizes = self->Get<ZafComboBox>(spec_.sizeChild)) v.sizeIndex = sizes->CurrentIndex();
  return v;
}

// Hands the raw entries on without checking them here; the result decides in Event whether the
// dialog may close.
int DeviceDialogWindow::Store() { return StoreDeviceDialog(spec_, kind_, ref_, Read()); }

// Does nothing for dialogs without a range text. The range follows the unit list of the first
// field, by position in the list and not by unit code; without such a list, position 0 is used.
void DeviceDialogWindow::ShowRange() {
  if (!spec_.rangeText || spec_.fields.empty()) return;
  int unit = 0;
  if (spec_.fields[0].unitChild)
    if (auto* units = Get<ZafComboBox>(spec_.fields[0].unitChild)) unit = units->CurrentIndex();
  SetChildText(spec_.rangeText, DeviceRangeText(spec_, kind_, unit));
}

ZafEventType DeviceDialogWindow::Draw(const ZafEventStruct& event, ZafEventType ccode) {
  // The presence of this child marks a layout with group frames; other layouts draw as plain
  // forms.
  if (GetObject("UL1_BTN")) return DrawGroupFrames(1);
  return FormWindow::Draw(event, ccode);
}

ZafEventType DeviceDialogWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_OK:
      // A refused store leaves the window open with the entries in place and reports nothing to
      // the chooser. Post still runs on this window after PostClose, so the close must not destroy
      // it at once.
      if (Store() == 0) {
        PostClose(this);
        Post(DEVICE_DIALOG_OK);
      }
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      Post(DEVICE_DIALOG_CANCEL);
      return event.type;
    // The range text is updated first, and the event still goes to the base class for its normal
    // handling.
    case EV_WEIR_UNITS_CHANGED:
      ShowRange();
      return FormWindow::Event(event);
    default:
      return FormWindow::Event(event);
  }
}

// Returns a new window that the caller has to open, or null if the row names no dialog or an
// unknown one.
ZafWindow* CreateDeviceDialog(const DeviceChooserEntry& entry, const PrimaryDeviceRef& ref) {
  if (!entry.dialogClass) return nullptr;
  // The table window takes the chooser's full reference, while the dialogs below get one reduced
  // to the pointers in entry.args.
  if (std::strcmp(entry.dialogClass, "HeadFlowTableWindow") == 0)
    return new HeadFlowTableWindow(ref.type, ref, entry.kind);
  const DeviceDialogSpec* spec = FindDeviceDialogSpec(entry.dialogClass);
  if (!spec) return nullptr;
  return new DeviceDialogWindow(*spec, RestrictDeviceRef(ref, entry.args), entry.kind);
}
