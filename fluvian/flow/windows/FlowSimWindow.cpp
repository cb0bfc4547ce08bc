/*
 * Lets the user enter a level and, for some devices, a velocity, and shows the resulting flow for
 * a trial device. The window owns the setting and hands ref_, taken from it, to the device
 * chooser; a DEVICE_CHANGED event then makes RebuildDevice describe the device anew and build a
 * new calculator. ready_ records whether that succeeded, and Calculate gives no flow without it.
 * Inputs are converted to feet and feet per second before the calculation, and the result to the
 * chosen flow unit after it.
 */
#include "fluvian/flow/windows/FlowSimWindow.h"

#include <cstdio>

#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/flow/windows/PrimaryDeviceWindow.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr int kErrorNoDevice = 22;  // "FEL 0019: Fodrar en mätanordning"

// The language slot that names a unit.
constexpr int UnitSlot(UnitCodes unit) { return int{LANG_UNITS} + unit; }

// Calculate turns a list position into a unit code by adding the first code of the group, so the
// items must keep the order and completeness of the unit codes.
constexpr FormText kTexts[] = {
    {nullptr, 506},
    {"FLOW_SIM_CALC", 545},
    {"FLOW_SIM_RETURN", 549},
    {"FLOW_SIM_MOD", 562},
    {"FLOW_SIM_LBL_FLOW", 170, nullptr, 0, "%s:"},
    {"FLOW_SIM_LBL_VEL", 144, nullptr, 0, "%s:"},
    {"FLOW_SIM_LBL_LEVEL", 176, nullptr, 0, "%s:"},
    // The unit lists' items, in unit-code order.
    {"FLOW_SIM_IN", UnitSlot(UNIT_IN)},
    {"FLOW_SIM_CM", UnitSlot(UNIT_CM)},
    {"FLOW_SIM_FT", UnitSlot(UNIT_FT)},
    {"FLOW_SIM_M", UnitSlot(UNIT_M)},
    {"FLOW_SIM_FPS", UnitSlot(UNIT_FPS)},
    {"FLOW_SIM_MPS", UnitSlot(UNIT_MPS)},
    {"FLOW_SIM_AFD", UnitSlot(UNIT_AFD)},
    {"FLOW_SIM_CFS", UnitSlot(UNIT_CFS)},
    {"FLOW_SIM_CFM", UnitSlot(UNIT_CFM)},
    {"FLOW_SIM_CFH", UnitSlot(UNIT_CFH)},
    {"FLOW_SIM_CFD", UnitSlot(UNIT_CFD)},
    {"FLOW_SIM_CMS", UnitSlot(UNIT_CMS)},
    {"FLOW_SIM_CMM", UnitSlot(UNIT_CMM)},
    {"FLOW_SIM_CMH", UnitSlot(UNIT_CMH)},
    {"FLOW_SIM_CMD", UnitSlot(UNIT_CMD)},
    {"FLOW_SIM_GPS", UnitSlot(UNIT_GPS)},
    {"FLOW_SIM_GPM", UnitSlot(UNIT_GPM)},
    {"FLOW_SIM_GPH", UnitSlot(UNIT_GPH)},
    {"FLOW_SIM_LPS", UnitSlot(UNIT_LPS)},
    {"FLOW_SIM_LPM", UnitSlot(UNIT_LPM)},
    {"FLOW_SIM_LPH", UnitSlot(UNIT_LPH)},
    {"FLOW_SIM_MGD", UnitSlot(UNIT_MGD)},
};

// A missing list or one with nothing selected counts as position 0, which keeps the computed unit
// code from falling below the first of its group.
int Index(ZafWindow* w, const char* name) {
  auto* c = w->Get<ZafComboBox>(name);
  const int i = c ? c->CurrentIndex() : 0;
  return i < 0 ? 0 : i;
}

// A field that the layout lacks reads as 0.0.
double RealOf(ZafWindow* w, const char* name) {
  double v = 0.0;
  if (auto* f = w->Get<ZafReal>(name)) f->RealValue(v);
  return v;
}

}  // namespace

// The reference is taken from the member, not from a temporary, so it stays usable while the
// window lives. It has to be set before RebuildDevice, which reads the device through it.
FlowSimWindow::FlowSimWindow() : FormWindow("FLOW_SIM_WIN"), setting_(SimulatorStartSetting()) {
  ref_ = setting_.Ref();
  SetTexts(kTexts);
  // The device change button has no hot-key letter.
  if (ZafWindowObject* b = GetObject("FLOW_SIM_MOD")) b->SetText(LangText(LANG_CHANGE_DEVICE));
  RebuildDevice();
  WindowManager->CenterWindow(this);
}

FlowSimWindow::~FlowSimWindow() = default;

// Runs at start and after each device change. The description is refreshed first, so it shows the
// current device even when the calculator then refuses it.
void FlowSimWindow::RebuildDevice() {
  if (auto* list = Get<ZafVtList>("FLOW_SIM_INFO")) {
    list->Clear();
    for (const std::string& line : DescribeDeviceSetting(ref_)) list->Add(new ZafPrompt(0, 0, 100, line));
    list->Event(ZafEvent(S_REDISPLAY));
  }
  // A new calculator replaces the old one before the result is known, so a refused device cannot
  // go on computing with the previous one.
  calculator_ = std::make_unique<FlowCalculator>();
  const int result = BuildSimulatorCalculator(*calculator_, ref_);
  switch (result) {
    case FLOW_CREATE_OK:
      ready_ = 1;
      break;
    case FLOW_CREATE_NO_DEVICE:
      ShowErrorMessage(kErrorNoDevice, true);
      ready_ = 0;
      return;
    case FLOW_CREATE_INVALID:
      ShowMessage(LangText(LANG_INVALID_CHOICE), true, ICON_EXCLAMATION);
      ready_ = 0;
      break;
    case FLOW_CREATE_NO_EQUATION:
      ShowMessage(LangText(LANG_UNKNOWN_ERROR), true, ICON_EXCLAMATION);
      ready_ = 0;
      break;
    default:
      ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
      ready_ = 0;
      break;
  }
  // The velocity field and its unit list follow the device only after a successful build; after a
  // failure they keep their earlier state.
  if (ready_ == 1) {
    const bool velocity = UsesVelocity(setting_.Device());
    for (const char* name : {"FLOW_SIM_VEL", "FLOW_SIM_VEL_UM"})
      if (ZafWindowObject* o = GetObject(name)) o->SetDisabled(!velocity);
  }
}

void FlowSimWindow::Calculate() {
  const double level = RealOf(this, "FLOW_SIM_LEVEL");
  const double velocity = RealOf(this, "FLOW_SIM_VEL");
  // List positions become unit codes: position 0 of the level list is UNIT_IN, and position 1 of
  // the flow list is UNIT_CFS, one after UNIT_AFD.
  const int levelUnit = Index(this, "FLOW_SIM_LEV_UM") + UNIT_IN;
  const int velocityUnit = Index(this, "FLOW_SIM_VEL_UM") + UNIT_FPS;
  const int flowUnit = Index(this, "FLOW_SIM_FLOW_UM") + UNIT_AFD;
  const float factor = FlowUnitFactor(uint16_t(flowUnit));
  const float feet = static_cast<float>(ConvertMeasure(level, uint16_t(levelUnit), UNIT_FT));
  const float fps = static_cast<float>(ConvertMeasure(velocity, uint16_t(velocityUnit), UNIT_FPS));
  // Tested before ready_ so that a device measuring level only gets its specific message and not
  // the general error.
  if (setting_.Device() == PrimaryDevice::LevelOnly) {
    ShowErrorMessage(kErrorNoDevice, true);
    ready_ = 0;
    return;
  }
  if (!calculator_ || ready_ == 0) {
    ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
    return;
  }
  // The velocity field may still hold a number from an earlier device, so 0 is passed when the
  // current one does not use it. On the early returns above, the flow field keeps its last value.
  const float flow = calculator_->Flow(feet, UsesVelocity(setting_.Device()) ? fps : 0.0f);
  if (auto* out = Get<ZafReal>("FLOW_SIM_FLOW")) out->SetRealValue(double(flow * factor));
}

ZafEventType FlowSimWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType FlowSimWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_SIM_CALCULATE:
      Calculate();
      return event.type;
    case EV_SIM_RETURN:
      PostClose(this);
      return event.type;
    case EV_SIM_CHANGE_DEVICE:
      // The chooser works on this window's own setting through ref_, and the null mask passes no
      // restriction. The window does not wait for a choice here; it rebuilds when DEVICE_CHANGED
      // arrives.
      OpenWindow(new PrimaryDeviceWindow(ref_, nullptr));
      return event.type;
    case DEVICE_CHANGED:
      RebuildDevice();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
