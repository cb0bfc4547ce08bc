#pragma once
// The data-logging settings of a program as its two data-logging windows edit them: the
// Q6A's (twelve channels, power-save mode) and that of models 1 to 6 (one interval shared
// by every input). Each model keeps pointers into the host's image, shows the stored
// values as list entries, writes the user's choices on OK and raises the host's
// reset-needed flag when a value of the destructive block changed since it was built; the
// windows only move entries between these and their lists.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fluvian/programming/ProgramItems.h"

// The logging intervals offered wherever an interval is chosen, in minutes, in list order.
inline constexpr int32_t LoggingIntervalTable[11] = {1, 2, 3, 5, 6, 10, 12, 15, 20, 30, 60};
// The totaliser multipliers, in list order.
inline constexpr int32_t TotalizerMultiplierTable[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// A list of consecutive unit codes from `first`.
struct UnitList {
  int first;
  int count;
};
inline constexpr UnitList kFlowUnitList{15, 16};     // "afd" .. "mg/d"
inline constexpr UnitList kTotalizerUnitList{2, 5};  // "af" .. "m3"

// The entry that shows a stored value: the first entry equal to it; entry 0 when none is.
int TableEntryOf(std::span<const int32_t> table, int32_t value);
// The value of a chosen entry; entry 0's for no entry (-1) or one past the list.
int32_t TableValueAt(std::span<const int32_t> table, int entry);
// The same for a unit list: a code outside the list shows entry 0.
int UnitEntryOf(UnitList list, int32_t code);
int32_t UnitAt(UnitList list, int entry);

// What the user chose in a data-logging window's lists (entries; -1 none chosen) and
// which of the two memory buttons is on.
struct DataLogChoices {
  int flowUnit = 0;
  int totalizerUnit = 0;
  int multiplier = 0;
  int interval = 0;   // the power-save interval (Q6A) or the shared logging interval
  int powerSave = 0;  // Q6A: 0 off, 1 on
  bool slate = false;
  bool wrap = false;
};

// The values that decide whether the destructive block changed; the second-generation
// inputs stay zero on the Q6A.
struct DataLogSnapshot {
  std::array<int32_t, 12> enabled{};
  std::array<int16_t, 12> interval{};
  int32_t memoryMode = 0;
  int32_t extendedPowerModeEnable = 0;
  int16_t powerModeIntervalEnable = 0;
  int32_t flowUnits = 0;
  std::array<int16_t, 4> interval2{};
  std::array<int32_t, 4> enable2{};
  std::array<int32_t, 4> units2{};
  bool operator==(const DataLogSnapshot&) const = default;
};

// ---- The Q6A -------------------------------------------------------------------------

// The fields of a Q6A program that its data-logging window edits, in the order the item
// table hands them.
struct DataLog2Fields {
  int32_t* memoryMode;
  int16_t* logInterval;  // 12
  int32_t* enabled;      // 12
  int32_t* logUnits;     // 12
  int32_t* extendedPowerModeEnable;
  int16_t* powerModeIntervalEnable;
  int32_t* flowUnits;
  int32_t* levelUnits;
  int32_t* totalizerFlowUnits;
  int32_t* totalizerFlowMultiplier;
  int16_t* resetNeeded;
};
// The fields from the item table's resolved arguments; none when they do not fit.
std::optional<DataLog2Fields> DataLog2FieldsFrom(std::span<const ItemArgument> args);

// A channel line of the Q6A window; its index is the channel's.
struct DataLog2Line {
  const char* child;
  int nameSlot;
  int event;
  const char* windowClass;  // the channel's logging window
  bool levelUnits;          // the line shows and edits LevelUnits
  bool titled;              // the window takes the line's name as its title
};
std::span<const DataLog2Line> DataLog2Lines();

class DataLog2Model {
 public:
  explicit DataLog2Model(const DataLog2Fields& fields);
  const DataLog2Fields& Fields() const { return f_; }

  // The entries that show the stored values.
  DataLogChoices Shown() const;
  // The text of a channel's line (0..11).
  std::string LineText(int channel) const;
  // Writes the choices; raises the reset-needed flag when a compared value differs from
  // the one at construction, channel windows' writes included. Never clears it.
  void Apply(const DataLogChoices& choices);

 private:
  DataLogSnapshot Take() const;
  DataLog2Fields f_;
  DataLogSnapshot snapshot_;
};

// ---- Models 1 to 6 -------------------------------------------------------------------

struct DataLogFields {
  int32_t* memoryMode;
  int16_t* logInterval;       // 12
  int16_t* dataLogInterval2;  // 4: level 2, velocity 2, level 3, velocity 3
  int32_t* enabled;           // 12
  int32_t* dataLogEnable2;    // 4
  int32_t* logUnits;          // 12
  int32_t* dataLogUnits2;     // 4
  int32_t* extendedPowerModeEnable;
  int16_t* powerModeIntervalEnable;  // the shared logging interval
  int32_t* flowUnits;
  int32_t* levelUnits;
  int32_t* totalizerFlowUnits;
  int32_t* totalizerFlowMultiplier;
  int modelCode;
  int16_t* resetNeeded;
};
std::optional<DataLogFields> DataLogFieldsFrom(std::span<const ItemArgument> args);

// An input line: numbered by the image's channel (1 rain, 3 level 1, 4 velocity 1, 9
// battery) or 12 to 15 for levels and velocities 2 and 3.
struct DataLogInput {
  int number;
  const char* child;
  int nameSlot;
  int suffix;  // the number after the name (0: none); 1 only on the models with more inputs
  int event;
  const char* windowClass;
  ModelSet installed;
};
std::span<const DataLogInput> DataLogInputs();

class DataLogModel {
 public:
  explicit DataLogModel(const DataLogFields& fields);
  const DataLogFields& Fields() const { return f_; }

  DataLogChoices Shown() const;
  // The input a line's event opens on this model; nullptr for another code or an input
  // the model lacks.
  const DataLogInput* InputOfEvent(int event) const;
  bool Installed(const DataLogInput& input) const;
  // Whether the line can be chosen, and its text (empty for the battery of the Q1D).
  bool LineEnabled(const DataLogInput& input) const;
  std::string LineText(const DataLogInput& input) const;
  // The interval of an entry into every input's interval at once (not the shared one).
  void WriteSharedInterval(int entry);
  // Writes the choices, the shared interval into every input's; raises the reset-needed
  // flag as DataLog2Model does.
  void Apply(const DataLogChoices& choices);

 private:
  DataLogSnapshot Take() const;
  DataLogFields f_;
  DataLogSnapshot snapshot_;
};
