#pragma once
// Channel types: the codes of logged channels that site files, programs and the report
// and graph windows share, and one row per type with everything the program derives from
// the type: its name, the decimals shown, the units offered, what it measures, how the
// report lists it and where an instrument program keeps its unit. The functions here and
// in Units walk these rows; nothing else switches on the type.
#include <cstdint>
#include <span>

// Channel type codes as stored (16-bit in site files). 1..23 are logged channels; 50 and
// 51 are the second and third computed flows, whose first is 12.
enum class ChannelType : int {
  Unknown = 0,
  Temperature = 1,
  Rain = 2,
  Ph = 3,
  Level1 = 4,
  Channel1 = 5,
  Channel2 = 6,
  Channel3 = 7,
  Channel4 = 8,
  Channel5 = 9,
  Channel6 = 10,
  Channel7 = 11,
  Flow1 = 12,
  Redox = 13,
  CoolerTemperature = 14,
  Oxygen = 15,
  OxygenTemperature = 16,
  Conductivity = 17,
  ConductivityTemperature = 18,
  Velocity1 = 19,
  Level2 = 20,
  Velocity2 = 21,
  Level3 = 22,
  Velocity3 = 23,
  Flow2 = 50,
  Flow3 = 51,
};
constexpr int kFirstLoggedChannelType = 1, kLastLoggedChannelType = 23;

// The stored code of a type, and the type of a stored code (any number: a code without a
// row finds none below).
constexpr int ChannelCode(ChannelType type) { return static_cast<int>(type); }
constexpr ChannelType AsChannelType(int code) { return static_cast<ChannelType>(code); }

// Where an instrument program keeps the unit of a channel's values: one of its logged
// units (by index), its level unit or its flow unit.
enum class ProgramUnit : uint8_t { Log, Level, Flow };

struct ChannelTypeRow {
  ChannelType type;
  bool logged;                      // a logged channel (1..23), not a computed flow
  int nameSlot;                     // language slot of the type's name
  int decimals;                     // decimals a report or export shows of a value
  std::span<const uint16_t> units;  // the units a unit list offers, in list order
  bool temperature;                 // values in C or F
  int level;                        // 1..3: the level it logs; 0: none
  int velocity;                     // 1..3: the velocity it logs; 0: none
  int computedFlow;                 // 1..3: the computed flow the type names in a graph; 0: none
  int reportFlowLevel;              // 1..3: the computed flow whose level a report takes from it
  ChannelType shownAs;              // the type whose user name and units reports and graphs show
  int listSlot, listNumber;         // the report's channel row: slot, with " n" when the number is set
  ProgramUnit programUnit;
  int logUnit;  // the program's logged unit that holds it (ProgramUnit::Log)
};

std::span<const ChannelTypeRow> ChannelTypeRows();
// The row of a type; null for a type without one (0, 24..49, above 51, negative).
const ChannelTypeRow* FindChannelType(int code);
// The row of a logged type (1..23); null for any other.
const ChannelTypeRow* FindLoggedChannelType(int code);

// The facts most callers ask for; a code without a row has none of them.
bool IsTemperatureChannel(int code);
int LevelNumber(int code);         // 1..3, else 0
int VelocityNumber(int code);      // 1..3, else 0
int ComputedFlowNumber(int code);  // 1..3 for 12, 50, 51, else 0
// The logged type of computed flow n's level in a report (12, 20, 22) and of its velocity
// (19, 21, 23); n is 1..3.
ChannelType ReportFlowLevelType(int n);
ChannelType VelocityType(int n);
// The type of computed flow n (12, 50, 51); n is 1..3.
ChannelType ComputedFlowType(int n);
// The type whose user name and units a logged channel is shown with (4 for 12).
int ShownChannelType(int code);

// The unit code of the program's unit that holds a channel type's values (a type without
// a row: `fallback`), from the program's logged, level and flow units.
int ProgramUnitCode(int code, const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits, int fallback);
