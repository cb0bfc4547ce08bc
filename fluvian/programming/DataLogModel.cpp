/*
 * Backs two data-log windows, one for the Q6A's program and one for the earlier models' program,
 * by editing the program's own fields through pointers. An item's argument list is first checked
 * and turned into a set of pointers, from which a model is built that takes a snapshot of the
 * values that matter for a reset. Shown turns stored values into list entries and LineText
 * describes a channel from the live fields. Apply writes the choices back and compares with the
 * snapshot, so the model has to be built before anything is edited, and the fields must outlive
 * it.
 */
#include "fluvian/programming/DataLogModel.h"

#include <algorithm>

#include "fluvian/programming/ItemWindowRows.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

constexpr int32_t kBatteryUnit = 44;  // volt
// These index the twelve-entry arrays, and they also equal the input numbers 3 and 4 in
// kDataLogInputs.
constexpr int kLevelChannel = 3, kVelocityChannel = 4;

// A field argument's pointer when it is one, else null.
template <class T>
T* FieldOf(std::span<const ItemArgument> args, size_t i) {
  // Only the argument's kind is checked, not the width of the field behind it. The type named for
  // each position must therefore match what was passed there, or reads and writes go through the
  // wrong size.
  return i < args.size() && args[i].kind == ItemArgKind::Field ? static_cast<T*>(args[i].field) : nullptr;
}
int16_t* ResetOf(std::span<const ItemArgument> args, size_t i) {
  return i < args.size() && args[i].kind == ItemArgKind::ResetFlag ? args[i].resetNeeded : nullptr;
}

// The compared values that both kinds of program have.
template <class Fields>
DataLogSnapshot TakeShared(const Fields& f) {
  // Only values copied into the snapshot can call for a reset. The totalizer's unit and multiplier
  // are left out, so changing those alone does not raise the flag.
  DataLogSnapshot s;
  std::copy_n(f.enabled, 12, s.enabled.begin());
  std::copy_n(f.logInterval, 12, s.interval.begin());
  s.memoryMode = *f.memoryMode;
  s.extendedPowerModeEnable = *f.extendedPowerModeEnable;
  s.powerModeIntervalEnable = *f.powerModeIntervalEnable;
  s.flowUnits = *f.flowUnits;
  return s;
}

template <class... P>
bool AllSet(P*... pointers) {
  return (... && (pointers != nullptr));
}

// What both windows show alike: the unit lists, the multiplier and the memory mode.
void ShowCommon(DataLogChoices& c, int32_t flowUnits, int32_t totalizerUnits, int32_t multiplier, int32_t memoryMode) {
  c.flowUnit = UnitEntryOf(kFlowUnitList, flowUnits);
  c.totalizerUnit = UnitEntryOf(kTotalizerUnitList, totalizerUnits);
  c.multiplier = TableEntryOf(TotalizerMultiplierTable, multiplier);
  // Any mode other than 0 shows as wrap, so exactly one of the two buttons is on.
  c.slate = memoryMode == 0;
  c.wrap = !c.slate;
}

// The memory mode the buttons give; with neither on it stays.
void ApplyMemoryMode(const DataLogChoices& c, int32_t& memoryMode) {
  // Slate is tested last and wins if both are on.
  if (c.wrap) memoryMode = 1;
  if (c.slate) memoryMode = 0;
}

// The position in this table is the channel number, used by LineText for the program's arrays as
// well. Reordering rows would pair names with other channels' values; the level row must stay at 3
// and the velocity row at 4.
constexpr DataLog2Line kDataLog2Lines[] = {
    {"RP_DL_TEMP", 148, 10010, "TemperatureLog2Window", false, false},
    {"RP_DL_RAIN", 149, 10011, "RainfallLog2Window", false, false},
    {"RP_DL_PHORP", 150, 10012, "PhLog2Window", false, false},
    {"RP_DL_LEV", 169, 10013, "LevelLog2Window", true, false},
    {"RP_DL_VEL", 144, 10014, "VelocityLog2Window", false, false},
    {"RP_DL_CH1", 151, 10015, "ChannelLog2Window", false, true},
    {"RP_DL_CH2", 152, 10016, "ChannelLog2Window", false, true},
    {"RP_DL_CH3", 153, 10017, "ChannelLog2Window", false, true},
    {"RP_DL_CH4", 165, 10018, "ChannelLog2Window", false, true},
    {"RP_DL_CH5", 166, 10019, "ChannelLog2Window", false, true},
    {"RP_DL_CH6", 167, 10020, "ChannelLog2Window", false, true},
    {"RP_DL_CH7", 168, 10021, "ChannelLog2Window", false, true},
};

// The leading number selects the storage: 1, 3, 4 and 9 index the twelve-entry arrays, while 12 to
// 15 go to the four-entry arrays at number - 12. From 12 up, LineText also relies on levels being
// even and velocities odd.
constexpr DataLogInput kDataLogInputs[] = {
    {1, "RP_DL_Q4A_RAIN", 149, 0, 10010, "RainfallLogWindow", Models({LOGGER_Q3A, LOGGER_Q4A})},
    {3, "RP_DL_Q4A_LEV1", LANG_LEVEL, 1, 10011, "LevelLogWindow",
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A})},
    {4, "RP_DL_Q4A_VEL1", LANG_VELOCITY, 1, 10014, "VelocityLogWindow",
     Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A})},
    {9, "RP_DL_Q4A_BATT", 10, 0, 10017, "BatteryLogWindow",
     Models({LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A})},
    {12, "RP_DL_Q4A_LEV2", LANG_LEVEL, 2, 10012, "LevelLogWindow", kNumberedInputModels},
    {13, "RP_DL_Q4A_VEL2", LANG_VELOCITY, 2, 10015, "VelocityLogWindow", kNumberedInputModels},
    {14, "RP_DL_Q4A_LEV3", LANG_LEVEL, 3, 10013, "LevelLogWindow", Models({LOGGER_Q4A})},
    {15, "RP_DL_Q4A_VEL3", LANG_VELOCITY, 3, 10016, "VelocityLogWindow", Models({LOGGER_Q4A})},
};

}  // namespace

// A value the table lacks gives 0, the same as its first entry, so the caller can't tell the two
// apart.
int TableEntryOf(std::span<const int32_t> table, int32_t value) {
  const auto found = std::find(table.begin(), table.end(), value);
  return found == table.end() ? 0 : int(found - table.begin());
}

// An entry out of range, such as -1 for no selection, gives the first value. The table must not be
// empty.
int32_t TableValueAt(std::span<const int32_t> table, int entry) {
  return entry >= 0 && size_t(entry) < table.size() ? table[size_t(entry)] : table[0];
}

// Unit codes in a list are consecutive. With first 20 and count 5, code 22 is entry 2, while 19
// and 25 fall outside and give entry 0.
int UnitEntryOf(UnitList list, int32_t code) {
  const int32_t entry = code - list.first;
  return entry >= 0 && entry < list.count ? int(entry) : 0;
}

// Undoes UnitEntryOf for listed codes. A code outside the list comes back as the list's first
// code, which is what Apply then stores.
int32_t UnitAt(UnitList list, int entry) { return list.first + (entry >= 0 && entry < list.count ? entry : 0); }

// ---- The Q6A -------------------------------------------------------------------------

std::optional<DataLog2Fields> DataLog2FieldsFrom(std::span<const ItemArgument> a) {
  // The positions are the contract with whoever builds the argument list. A short list is harmless
  // here, since an index past its end yields null and the check below rejects it.
  DataLog2Fields f{FieldOf<int32_t>(a, 0), FieldOf<int16_t>(a, 1), FieldOf<int32_t>(a, 2), FieldOf<int32_t>(a, 3),
                   FieldOf<int32_t>(a, 4), FieldOf<int16_t>(a, 5), FieldOf<int32_t>(a, 6), FieldOf<int32_t>(a, 7),
                   FieldOf<int32_t>(a, 8), FieldOf<int32_t>(a, 9), ResetOf(a, 10)};
  const bool set =
      AllSet(f.memoryMode, f.logInterval, f.enabled, f.logUnits, f.extendedPowerModeEnable, f.powerModeIntervalEnable,
             f.flowUnits, f.levelUnits, f.totalizerFlowUnits, f.totalizerFlowMultiplier, f.resetNeeded);
  return a.size() == 11 && set ? std::optional(f) : std::nullopt;
}

std::span<const DataLog2Line> DataLog2Lines() { return kDataLog2Lines; }

// Take reads f_, so f_ has to be declared ahead of snapshot_ in the class: members are initialised
// in declaration order, whatever the order here.
DataLog2Model::DataLog2Model(const DataLog2Fields& fields) : f_(fields), snapshot_(Take()) {}

DataLogSnapshot DataLog2Model::Take() const { return TakeShared(f_); }

DataLogChoices DataLog2Model::Shown() const {
  DataLogChoices c;
  ShowCommon(c, *f_.flowUnits, *f_.totalizerFlowUnits, *f_.totalizerFlowMultiplier, *f_.memoryMode);
  const int32_t powerSave = *f_.extendedPowerModeEnable;
  // Only a stored 1 counts as power save; other values show as off and are stored as 0 by Apply.
  c.powerSave = powerSave == 1 ? 1 : 0;
  c.interval = TableEntryOf(LoggingIntervalTable, *f_.powerModeIntervalEnable);
  return c;
}

std::string DataLog2Model::LineText(int channel) const {
  if (channel < 0 || channel >= 12) return {};
  const DataLog2Line& line = kDataLog2Lines[channel];
  // The level has its own unit field, so its slot in logUnits is not used for the text.
  const int32_t unit = line.levelUnits ? *f_.levelUnits : f_.logUnits[channel];
  return FormatLogLine(LangText(line.nameSlot), f_.enabled[channel], f_.logInterval[channel], unit);
}

// The order matters: the power-save mode and interval are stored first because the fill below
// reads them back, velocity copies the level's interval after that fill, and the comparison comes
// last so that it sees every change.
void DataLog2Model::Apply(const DataLogChoices& c) {
  *f_.totalizerFlowUnits = UnitAt(kTotalizerUnitList, c.totalizerUnit);
  *f_.totalizerFlowMultiplier = TableValueAt(TotalizerMultiplierTable, c.multiplier);
  *f_.flowUnits = UnitAt(kFlowUnitList, c.flowUnit);
  *f_.extendedPowerModeEnable = c.powerSave == 1 ? 1 : 0;
  *f_.powerModeIntervalEnable = int16_t(TableValueAt(LoggingIntervalTable, c.interval));
  // In power-save mode every channel logs at the power-save interval.
  if (*f_.extendedPowerModeEnable == 1) std::fill_n(f_.logInterval, 12, *f_.powerModeIntervalEnable);
  // Velocity is logged with the level it belongs to.
  if (f_.enabled[kLevelChannel] != 0) f_.logInterval[kVelocityChannel] = f_.logInterval[kLevelChannel];
  ApplyMemoryMode(c, *f_.memoryMode);
  // The flag is raised but never cleared here, so a request made earlier survives. Values changed
  // and then set back to what they were at construction do not raise it.
  if (Take() != snapshot_) *f_.resetNeeded = 1;
}

// ---- Models 1 to 6 -------------------------------------------------------------------

std::optional<DataLogFields> DataLogFieldsFrom(std::span<const ItemArgument> a) {
  DataLogFields f{FieldOf<int32_t>(a, 0),  FieldOf<int16_t>(a, 1),
                  FieldOf<int16_t>(a, 2),  FieldOf<int32_t>(a, 3),
                  FieldOf<int32_t>(a, 4),  FieldOf<int32_t>(a, 5),
                  FieldOf<int32_t>(a, 6),  FieldOf<int32_t>(a, 7),
                  FieldOf<int16_t>(a, 8),  FieldOf<int32_t>(a, 9),
                  FieldOf<int32_t>(a, 10), FieldOf<int32_t>(a, 11),
                  FieldOf<int32_t>(a, 12), 0,
                  ResetOf(a, 14)};
  // The size is tested first, which keeps a[13] in range. The model code is a plain value rather
  // than a field pointer, so it is filled in separately and AllSet does not cover it.
  if (a.size() != 15 || a[13].kind != ItemArgKind::ModelCode) return std::nullopt;
  f.modelCode = a[13].value;
  const bool set = AllSet(f.memoryMode, f.logInterval, f.dataLogInterval2, f.enabled, f.dataLogEnable2, f.logUnits,
                          f.dataLogUnits2, f.extendedPowerModeEnable, f.powerModeIntervalEnable, f.flowUnits,
                          f.levelUnits, f.totalizerFlowUnits, f.totalizerFlowMultiplier, f.resetNeeded);
  return set ? std::optional(f) : std::nullopt;
}

std::span<const DataLogInput> DataLogInputs() { return kDataLogInputs; }

DataLogModel::DataLogModel(const DataLogFields& fields) : f_(fields), snapshot_(Take()) {}

// Adds the four extra inputs to the shared values. Their own units count for a reset even though
// LineText shows the units of the first level and velocity instead.
DataLogSnapshot DataLogModel::Take() const {
  DataLogSnapshot s = TakeShared(f_);
  std::copy_n(f_.dataLogInterval2, 4, s.interval2.begin());
  std::copy_n(f_.dataLogEnable2, 4, s.enable2.begin());
  std::copy_n(f_.dataLogUnits2, 4, s.units2.begin());
  return s;
}

DataLogChoices DataLogModel::Shown() const {
  DataLogChoices c;
  ShowCommon(c, *f_.flowUnits, *f_.totalizerFlowUnits, *f_.totalizerFlowMultiplier, *f_.memoryMode);
  c.interval = TableEntryOf(LoggingIntervalTable, *f_.powerModeIntervalEnable);
  return c;
}

// An event whose input the model lacks gives null, just like an unknown event. The pointer refers
// to the constant table, so it stays valid after the model is gone.
const DataLogInput* DataLogModel::InputOfEvent(int event) const {
  for (const DataLogInput& input : kDataLogInputs)
    if (input.event == event) return Installed(input) ? &input : nullptr;
  return nullptr;
}

bool DataLogModel::Installed(const DataLogInput& input) const { return InModels(input.installed, f_.modelCode); }

bool DataLogModel::LineEnabled(const DataLogInput& input) const { return Installed(input); }

std::string DataLogModel::LineText(const DataLogInput& input) const {
  // The Q1D has no battery line at all.
  if (input.number == 9 && f_.modelCode == LOGGER_Q1D) return {};
  // The first level or velocity gets its number only on models that have a second one to tell it
  // from. Suffixes 2 and 3 are always shown, and suffix 0 never is.
  const bool numbered = input.suffix > 1 || (input.suffix == 1 && InModels(kNumberedInputModels, f_.modelCode));
  std::string name = LangText(input.nameSlot);
  if (numbered) name += " " + std::to_string(input.suffix);
  int32_t logged = 0, unit = 0;
  int16_t interval = 0;
  switch (input.number) {
    case 1:
    case 3:
    case 4:
    case 9:
      logged = f_.enabled[input.number];
      interval = f_.logInterval[input.number];
      unit = input.number == 3 ? *f_.levelUnits : input.number == 9 ? kBatteryUnit : f_.logUnits[input.number];
      break;
    default:  // 12 to 15: levels and velocities 2 and 3 share the unit of the first
      // Input 14, for instance, reads slot 2 and, being even, takes the level unit.
      logged = f_.dataLogEnable2[input.number - 12];
      interval = f_.dataLogInterval2[input.number - 12];
      unit = input.number % 2 == 0 ? *f_.levelUnits : f_.logUnits[kVelocityChannel];
      break;
  }
  return FormatLogLine(name, logged, interval, unit, Installed(input));
}

// Sets one interval for the battery, channels 1, 3 and 4 and all four extra inputs, whether or not
// they are installed or enabled. The other entries of logInterval keep their values.
void DataLogModel::WriteSharedInterval(int entry) {
  const auto interval = int16_t(TableValueAt(LoggingIntervalTable, entry));
  for (int channel : {9, 1, kLevelChannel, kVelocityChannel}) f_.logInterval[channel] = interval;
  std::fill_n(f_.dataLogInterval2, 4, interval);
}

void DataLogModel::Apply(const DataLogChoices& c) {
  *f_.totalizerFlowUnits = UnitAt(kTotalizerUnitList, c.totalizerUnit);
  *f_.flowUnits = UnitAt(kFlowUnitList, c.flowUnit);
  *f_.totalizerFlowMultiplier = TableValueAt(TotalizerMultiplierTable, c.multiplier);
  *f_.powerModeIntervalEnable = int16_t(TableValueAt(LoggingIntervalTable, c.interval));
  // Unlike on the Q6A, this does not depend on a power-save mode. Channels that had differing
  // intervals are made equal here, which by itself is enough to raise the reset flag below.
  WriteSharedInterval(c.interval);
  ApplyMemoryMode(c, *f_.memoryMode);
  if (Take() != snapshot_) *f_.resetNeeded = 1;
}
