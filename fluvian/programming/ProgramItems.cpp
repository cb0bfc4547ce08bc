/*
 * Ties each program item to the models that offer it, the window that edits it and the program
 * data that window works on. A settings list comes from SettingItemsForModel; an event then goes
 * through FindItemEditor, whose row ResolveItemArguments turns into live pointers and values for
 * one program image. The tables are constant and hold field names rather than addresses, so the
 * same rows serve whatever image is passed in. Resolved arguments point into that image, which
 * must outlive them.
 */
#include "fluvian/programming/ProgramItems.h"

namespace {

// Row order is the order in which SettingItemsForModel hands the items out. The model sets decide
// what is offered: a Q1D gets four items (data logging, primary device, site, velocity sensor), a
// Q3A all ten, and a Q5A all but the rain-controlled start. Events found only in kItemEditors,
// such as the clock and the level adjustment, do not appear here.
constexpr SettingItem kSettingItems[] = {
    {455, ITEM_CHANNEL_ALARMS, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // channel alarms
    {456, ITEM_SYSTEM_ALARMS, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},   // system alarms
    {457, ITEM_COMMUNICATION,
     Models({LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // communication setup
    {443, ITEM_DATA_LOGGING,
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // data logging
    {461, ITEM_LEVEL_SENSOR, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},              // level sensor
    {458, ITEM_PRIMARY_DEVICE,
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},    // primary device
    {462, ITEM_SAMPLER_OUTPUT, Models({LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // sampler output
    {459, ITEM_SITE,
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // site description
    {463, ITEM_RAIN_START, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q6A})},  // rain-controlled start
    {460, ITEM_VELOCITY_SENSOR,
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A})},  // velocity sensor
};

// An argument the window can write: it resolves to the address of element `index` inside the
// image, element 0 when no index is given.
constexpr ItemArg F(const char* field, int index = 0) { return {ItemArgKind::Field, field, index}; }
// An argument the window can only read: the number is taken once, when the arguments are resolved,
// and its field pointer is null. A later change of the field in the image does not reach it.
constexpr ItemArg V(const char* field, int index = 0) { return {ItemArgKind::Value, field, index}; }
constexpr ItemArg kModel{ItemArgKind::ModelCode};
constexpr ItemArg kReset{ItemArgKind::ResetFlag};
constexpr ItemArg C(int n) { return {ItemArgKind::Constant, nullptr, 0, n}; }

// Windows refer to arguments by position (ItemFieldRow::arg), so a new entry in the middle of a
// list shifts the numbers of those behind it. Here three sensors take four places each (direction,
// default, cut-off, unit): 0 to 3, 4 to 7 and 8 to 11. Priorities, model and reset flag follow at
// 12, 13 and 14.
constexpr ItemArg kVelocitySensors[] = {
    F("VelocityDir"),    F("VelDefault"),       F("VelCutOff"),          V("LogUnits", 4), F("VelDir2", 0),
    F("VelDefault2", 0), F("VelCutoff2", 0),    V("DataLogUnits2", 1),   F("VelDir2", 1),  F("VelDefault2", 1),
    F("VelCutoff2", 1),  V("DataLogUnits2", 3), F("VelocityPriorities"), kModel,           kReset};
// Same order as the first four entries of kVelocitySensors, so positions 0 to 3 mean the same in
// both windows.
constexpr ItemArg kVelocityProbe[] = {F("VelocityDir"), F("VelDefault"), F("VelCutOff"), V("LogUnits", 4)};
// The two units are passed by value: this window can show them but has no pointer through which to
// change them.
constexpr ItemArg kStorm[] = {F("StormMode"),   F("StormTrigger"), F("StormRain"),  F("StormLevel"),
                              F("StormPeriod"), V("LevelUnits"),   V("LogUnits", 1)};
constexpr ItemArg kSite[] = {F("SiteId"), F("SiteLocation")};
constexpr ItemArg kChannelAlarms[] = {
    F("AlarmTriggerType"), F("AlarmActionType"), F("AlarmChnlType"), F("AlarmTripVal"), F("AlarmDeadBand"),
    F("LogUnits"),         V("LevelUnits"),      V("FlowUnits"),     F("AlarmTime"),    kModel};
constexpr ItemArg kBaud[] = {F("BaudRate")};
constexpr ItemArg kComm[] = {
    F("BaudRate"),    F("ModemNumber"),          F("ModemBoardPower"), F("ModemMethod"),  F("ModemBaud"),
    F("PagerOption"), F("PagerServicePhoneNum"), F("PagerNumber1"),    F("PagerNumber2"), F("PagerNumber3"),
    F("NumPagers")};
// Positions differ from kDataLog2, which lacks the three second-set fields and the model code:
// "Enabled" is argument 3 here but 2 there, and the reset flag 14 here but 10 there. Row numbers
// of one window cannot be reused for the other.
constexpr ItemArg kDataLog[] = {F("MemoryMode"),
                                F("LogInterval"),
                                F("DataLogInterval2"),
                                F("Enabled"),
                                F("DataLogEnable2"),
                                F("LogUnits"),
                                F("DataLogUnits2"),
                                F("ExtendedPowerModeEnable"),
                                F("PowerModeIntervalEnable"),
                                F("FlowUnits"),
                                F("LevelUnits"),
                                F("TotalizerFlowUnits"),
                                F("TotalizerFlowMultiplier"),
                                kModel,
                                kReset};
constexpr ItemArg kDataLog2[] = {F("MemoryMode"),
                                 F("LogInterval"),
                                 F("Enabled"),
                                 F("LogUnits"),
                                 F("ExtendedPowerModeEnable"),
                                 F("PowerModeIntervalEnable"),
                                 F("FlowUnits"),
                                 F("LevelUnits"),
                                 F("TotalizerFlowUnits"),
                                 F("TotalizerFlowMultiplier"),
                                 kReset};
constexpr ItemArg kLevelSensor2[] = {F("UltraSonicDeadBand"),
                                     F("UltraSonicDeadBandUnits"),
                                     F("UltraSonicDeadBand2"),
                                     F("UltraSonicDeadBandUnits2"),
                                     F("LevelPriorities"),
                                     kModel,
                                     kReset};
constexpr ItemArg kLevelSensor[] = {
    F("BubbleRate"), F("AutoPurge"), F("AutoPurgeInterval"), F("UltraSonicDeadBand"), F("UltraSonicDeadBandUnits"),
    F("Orientation")};
constexpr ItemArg kPrimaryDevice[] = {{ItemArgKind::PrimaryDevice}, {ItemArgKind::DeviceMask}};
constexpr ItemArg kPacing[] = {F("PaceEnabled"), F("SamplePaceTrigger"), F("SamplePaceTriggerUnits")};
// The third argument tells the window whether the model has the full alarm set.
constexpr ItemArg kSystemAlarms[] = {
    F("FixedAlarmVals"),
    C(0),
    {ItemArgKind::ModelIn, nullptr, 0, 0, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A})},
    kModel};
// The three lists differ only in the constant, 0 to 2, which is how the one shared window class
// learns which of the three events opened it.
constexpr ItemArg kLevelAdjust1[] = {F("LevelUnits"), C(0)};
constexpr ItemArg kLevelAdjust2[] = {F("LevelUnits"), C(1)};
constexpr ItemArg kLevelAdjust3[] = {F("LevelUnits"), C(2)};

// The model sets here choose between windows for one event; they do not say whether an item is
// offered. The rain-start row accepts every model although kSettingItems lists it for three. The
// third column, when true, limits a row to a remote host. FindItemEditor takes the first matching
// row, so order matters wherever model sets overlap.
constexpr ItemEditor kItemEditors[] = {
    {ITEM_SET_CLOCK, kAllModels, true, "SetClockWindow", "RP_SET_TIME_WIN", {}},
    {ITEM_TOGGLE_SAMPLER, kAllModels, true, "ToggleSamplerWindow", "RP_TOGGLE_SAMP_WIN", {}},
    {ITEM_VELOCITY_SENSOR, kNumberedInputModels, false, "VelocitySensorsWindow", "RP_VEL_MULT_WIN", kVelocitySensors},
    {ITEM_VELOCITY_SENSOR, Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q6A}), false, "VelocityProbeWindow",
     "RP_VEL_PROBE_WIN", kVelocityProbe},
    {ITEM_RAIN_START, kAllModels, false, "StormWindow", "RP_STORM_WIN", kStorm},
    {ITEM_SITE, kAllModels, false, "SiteIdWindow", "RP_SITE_WIN", kSite},
    {ITEM_CHANNEL_ALARMS, kAllModels, false, "ChannelAlarmListWindow", "RP_ALARM_WIN", kChannelAlarms},
    {ITEM_COMMUNICATION, Models({LOGGER_Q2A, LOGGER_Q2B}), false, "BaudRateWindow", "RP_BAUD_WIN", kBaud},
    {ITEM_COMMUNICATION, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A}), false, "CommSettingsWindow",
     "RP_COMM_WIN", kComm},
    {ITEM_DATA_LOGGING, Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A}), false,
     "DataLogWindow", "RP_DL_Q4A_WIN", kDataLog},
    {ITEM_DATA_LOGGING, Models({LOGGER_Q6A}), false, "DataLog2Window", "RP_DL2_WIN", kDataLog2},
    {ITEM_LEVEL_SENSOR, kNumberedInputModels, false, "LevelSensor2Window", "RP_LEVSENS2_WIN", kLevelSensor2},
    {ITEM_LEVEL_SENSOR, Models({LOGGER_Q6A}), false, "LevelSensorWindow", "RP_LEVSENS_WIN", kLevelSensor},
    {ITEM_PRIMARY_DEVICE, kAllModels, false, "PrimaryDeviceSummaryWindow", "RP_PD_WIN", kPrimaryDevice},
    {ITEM_SAMPLER_OUTPUT, kAllModels, false, "SamplerPacingWindow", "RP_SAMPLER_PACING_WIN", kPacing},
    {ITEM_SYSTEM_ALARMS, kAllModels, false, "SystemAlarmWindow", "RP_FIXEDALM_WIN", kSystemAlarms},
    {ITEM_LEVEL_ADJUST, kAllModels, true, "LevelAdjustWindow", "RP_LA_WIN", kLevelAdjust1},
    {ITEM_LEVEL_ADJUST + 1, kAllModels, true, "LevelAdjustWindow", "RP_LA_WIN", kLevelAdjust2},
    {ITEM_LEVEL_ADJUST + 2, kAllModels, true, "LevelAdjustWindow", "RP_LA_WIN", kLevelAdjust3},
};

}  // namespace

std::span<const SettingItem> SettingItemTable() { return kSettingItems; }

// A model that is in no row's set gets an empty list.
std::vector<SettingItem> SettingItemsForModel(int modelCode) {
  std::vector<SettingItem> out;
  for (const SettingItem& item : kSettingItems)
    if (InModels(item.models, modelCode)) out.push_back(item);
  return out;
}

std::span<const ItemEditor> ItemEditorTable() { return kItemEditors; }

// Returns null when no row fits the event, the model and the host together. The pointer leads into
// the constant table, so it stays valid and must not be freed.
const ItemEditor* FindItemEditor(int event, int modelCode, bool remoteHost) {
  for (const ItemEditor& e : kItemEditors)
    if (e.event == event && InModels(e.models, modelCode) && (remoteHost || !e.remoteOnly)) return &e;
  return nullptr;
}

// Ignores the model, so true does not promise an editor: ITEM_COMMUNICATION is an item event, yet
// FindItemEditor returns null for it on a Q1D, which neither of its rows includes.
bool IsItemEvent(int event, bool remoteHost) {
  for (const ItemEditor& e : kItemEditors)
    if (e.event == event && (remoteHost || !e.remoteOnly)) return true;
  return false;
}

// Collects addresses, not copies, so a write through the result changes the image at once.
PrimaryDeviceRef PrimaryDeviceRefOf(ProgramImage& image) {
  PrimaryDeviceRef p;
  p.type = &image.PrimaryDev;
  // Parameter k and its unit share an index, which keeps each pair together.
  for (int k = 0; k < 6; ++k) {
    p.params[k] = &image.Args[k];
    p.units[k] = &image.ArgUnits[k];
  }
  p.tableHeadUnits = &image.HFTableHeadUnits;
  p.tableFlowUnits = &image.HFTableFlowUnits;
  p.tablePoints = &image.HFTablePoints;
  p.table = image.HFTable();
  return p;
}

// Gives exactly one result per table entry, in table order, because the windows find their
// arguments by position.
std::vector<ItemArgument> ResolveItemArguments(const ItemEditor& editor, ProgramImage& image, int modelCode,
                                               int16_t* resetNeeded) {
  std::vector<ItemArgument> out;
  out.reserve(editor.args.size());
  for (const ItemArg& a : editor.args) {
    ItemArgument r;
    r.kind = a.kind;
    switch (a.kind) {
      case ItemArgKind::Field:
      case ItemArgKind::Value:
        // An unknown name leaves the descriptor null, and the argument is still added with its
        // defaults so that later positions do not move.
        r.descriptor = FindProgramField(a.field);
        if (r.descriptor) {
          r.field = FieldAddress(image, *r.descriptor, a.index);
          if (a.kind == ItemArgKind::Value) {
            r.value = static_cast<int32_t>(ReadHeldInteger(image, *r.descriptor, a.index));
            // Clearing the address is what makes a Value read-only; the descriptor stays set, so
            // the field's description is still at hand.
            r.field = nullptr;
          }
        }
        break;
      case ItemArgKind::ModelCode:
        r.value = modelCode;
        break;
      case ItemArgKind::ResetFlag:
        // The caller's pointer is passed on unchanged, so the flag a window sets is the caller's
        // own.
        r.resetNeeded = resetNeeded;
        break;
      case ItemArgKind::Constant:
        r.value = a.constant;
        break;
      case ItemArgKind::ModelIn:
        r.value = InModels(a.models, modelCode) ? 1 : 0;
        break;
      case ItemArgKind::PrimaryDevice:
        r.device = PrimaryDeviceRefOf(image);
        break;
      // Nothing is filled in here: only the kind is set, and the entry keeps its place as argument
      // 1 of the primary device window.
      case ItemArgKind::DeviceMask:
        break;
    }
    out.push_back(r);
  }
  return out;
}
