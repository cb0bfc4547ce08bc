/*
 * Holds the properties of the channel types in one constant table and answers questions about them
 * by searching it. Lookups by code go through FindChannelType, and lookups by number go through
 * TypeWhere, which searches one column. In the number columns 0 means that the type has no such
 * number. An unknown code is not an error: it gives null, 0, false, the code itself or the
 * caller's fallback, depending on the function.
 */
#include "fluvian/sitedata/ChannelTypes.h"

#include <array>

#include "fluvian/sitedata/Units.h"

namespace {

constexpr uint16_t kTemperatureUnits[] = {UNIT_C, UNIT_F};
constexpr uint16_t kRainUnits[] = {UNIT_IN, UNIT_CM, UNIT_MM};
constexpr uint16_t kPhUnits[] = {UNIT_PH, UNIT_MV};
constexpr uint16_t kLevelUnits[] = {UNIT_IN, UNIT_CM, UNIT_FT, UNIT_M};
constexpr uint16_t kVelocityUnits[] = {UNIT_FPS, UNIT_MPS};

// Every code from `first` to `last` in code order.
template <uint16_t first, uint16_t last>
constexpr std::array<uint16_t, last - first + 1> Codes() {
  // Both ends are included, so the size is last - first + 1. `last` must stay below 65535, or the
  // 16-bit counter would wrap round and the loop would not end.
  std::array<uint16_t, last - first + 1> codes{};
  for (uint16_t c = first; c <= last; ++c) codes[c - first] = c;
  return codes;
}
// The general channels offer every unit 1..51, then mm.
constexpr auto kAnyUnits = Codes<1, UNIT_MM>();
constexpr auto kFlowUnits = Codes<UNIT_AFD, UNIT_MGD>();

using T = ChannelType;
using P = ProgramUnit;

// Rows of a general channel: its own name as its report row.
constexpr ChannelTypeRow General(T type, int nameSlot, int listSlot, int logUnit) {
  return {type, true, nameSlot, 2, kAnyUnits, false, 0, 0, 0, 0, type, listSlot, 0, P::Log, logUnit};
}
// Differs from a general channel in having one decimal, C and F as its units, and the temperature
// mark set. The name slot serves as the list slot too.
constexpr ChannelTypeRow Temperature(T type, int nameSlot, int logUnit) {
  return {type, true, nameSlot, 1, kTemperatureUnits, true, 0, 0, 0, 0, type, nameSlot, 0, P::Log, logUnit};
}

// clang-format off
constexpr ChannelTypeRow kRows[] = {
  //type  logged name dec units  temp level vel flow rflow shown as  list slot, n  program unit
  Temperature(T::Temperature, 148, 0),
  {T::Rain,      true, 149, 2, kRainUnits,  false, 0, 0, 0, 0, T::Rain,    149, 0, P::Log, 1},
  {T::Ph,        true, 174, 2, kPhUnits,    false, 0, 0, 0, 0, T::Ph,      150, 0, P::Log, 2},
  {T::Level1,    true, 177, 3, kLevelUnits, false, 1, 0, 0, 0, T::Level1,  176, 0, P::Level, 0},
  General(T::Channel1, 151, 151, 5),
  General(T::Channel2, 152, 152, 6),
  General(T::Channel3, 153, 153, 7),
  General(T::Channel4, 154, 165, 8),
  General(T::Channel5, 155, 166, 9),
  General(T::Channel6, 156, 167, 10),
  General(T::Channel7, 157, 168, 11),
  // The logged flow channel is listed as level 1 and feeds computed flow 1 in a report.
  {T::Flow1,     true, 171, 3, kFlowUnits,  false, 0, 0, 1, 1, T::Level1,  176, 0, P::Flow, 0},
  {T::Redox,     true, 175, 0, kPhUnits,    false, 0, 0, 0, 0, T::Redox,   150, 0, P::Log, 2},
  Temperature(T::CoolerTemperature, 184, 0),
  General(T::Oxygen, 180, 180, 8),
  Temperature(T::OxygenTemperature, 181, 9),
  General(T::Conductivity, 182, 182, 10),
  Temperature(T::ConductivityTemperature, 183, 11),
  {T::Velocity1, true, 145, 2, kVelocityUnits, false, 0, 1, 0, 0, T::Velocity1, 144, 1, P::Log, 4},
  {T::Level2,    true, 178, 2, kLevelUnits,    false, 2, 0, 0, 2, T::Level2,    176, 2, P::Level, 0},
  {T::Velocity2, true, 146, 2, kVelocityUnits, false, 0, 2, 0, 0, T::Velocity2, 144, 2, P::Log, 4},
  {T::Level3,    true, 179, 2, kLevelUnits,    false, 3, 0, 0, 3, T::Level3,    176, 3, P::Level, 0},
  {T::Velocity3, true, 147, 2, kVelocityUnits, false, 0, 3, 0, 0, T::Velocity3, 144, 3, P::Log, 4},
  {T::Flow2,     false, 172, 2, kFlowUnits,    false, 0, 0, 2, 0, T::Flow2,     0, 0, P::Flow, 0},
  {T::Flow3,     false, 173, 2, kFlowUnits,    false, 0, 0, 3, 0, T::Flow3,     0, 0, P::Flow, 0},
};
// clang-format on

}  // namespace

std::span<const ChannelTypeRow> ChannelTypeRows() { return kRows; }

// The rows are constants, so the pointer stays valid for the whole run. Callers must allow for
// null.
const ChannelTypeRow* FindChannelType(int code) {
  for (const ChannelTypeRow& row : kRows)
    if (ChannelCode(row.type) == code) return &row;
  return nullptr;
}

// Flow2 and Flow3 have rows but are not logged, so they give null here just as an unknown code
// does.
const ChannelTypeRow* FindLoggedChannelType(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row && row->logged ? row : nullptr;
}

bool IsTemperatureChannel(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row && row->temperature;
}

int LevelNumber(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row ? row->level : 0;
}

int VelocityNumber(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row ? row->velocity : 0;
}

int ComputedFlowNumber(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row ? row->computedFlow : 0;
}

namespace {

template <typename Column>
ChannelType TypeWhere(Column column, int n) {
  // Without this guard n = 0 would match the first row that has no number in the column, and
  // Temperature would be returned.
  if (n < 1) return ChannelType::Unknown;
  for (const ChannelTypeRow& row : kRows)
    if (row.*column == n) return row.type;
  return ChannelType::Unknown;
}

}  // namespace

// The numbers run across two kinds of channel: 1 gives Flow1, while 2 and 3 give Level2 and
// Level3. Level1 has 0 in this column and is not found.
ChannelType ReportFlowLevelType(int n) { return TypeWhere(&ChannelTypeRow::reportFlowLevel, n); }
ChannelType VelocityType(int n) { return TypeWhere(&ChannelTypeRow::velocity, n); }
ChannelType ComputedFlowType(int n) { return TypeWhere(&ChannelTypeRow::computedFlow, n); }

// Flow1 comes back as Level1. A code without a row is returned unchanged.
int ShownChannelType(int code) {
  const ChannelTypeRow* row = FindChannelType(code);
  return row ? ChannelCode(row->shownAs) : code;
}

// The row decides which argument holds the unit: Rain reads logUnits[1], Level2 takes levelUnits
// and Flow1 takes flowUnits. The highest index in the table is 11, so logUnits needs 12 entries.
// Flow2 and Flow3 are not logged and give the fallback, although their rows name the flow unit.
int ProgramUnitCode(int code, const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits, int fallback) {
  const ChannelTypeRow* row = FindLoggedChannelType(code);
  if (!row) return fallback;
  switch (row->programUnit) {
    case ProgramUnit::Log:
      return logUnits[row->logUnit];
    case ProgramUnit::Level:
      return levelUnits;
    case ProgramUnit::Flow:
      return flowUnits;
  }
  return fallback;
}
