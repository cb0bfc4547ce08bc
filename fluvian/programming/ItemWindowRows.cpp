/*
 * Describes the settings windows as constant tables of rows and moves their values to and from the
 * program's fields. A window class name finds its spec, and the rows of that spec refer to
 * arguments and to one another by index, so tables and argument lists must keep the same order.
 * LoadItemValues makes one value per row, ItemRowEnabled judges from those values which rows are
 * usable, CheckItemValues tests ranges and StoreItemValues writes back and may raise the reset
 * flag. Storing does no range test, so the check has to come first. The logging windows share this
 * path, with arguments built here by field name.
 */
#include "fluvian/programming/ItemWindowRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fluvian/programming/DataLogModel.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/WindowEvents.h"

namespace {

// Arguments of the windows, as the item table lists them (ProgramItems.cpp).
namespace pacing {
// The enumerators are positions in the argument list that ArgOf indexes. Changing their order
// without the item table's would bind rows to other fields with no compile error.
enum { Enabled, Trigger, Units };
}
namespace baud {
enum { Rate };
}
namespace levsens {
enum { BubbleRate, AutoPurge, PurgeInterval, DeadBand, DeadBandUnits, Orientation };
}
namespace velprobe {
enum { Direction, Default, CutOff, Unit };
}

namespace levsens2 {
// ModelCode and Reset only document the positions: ModelOf and StoreItemValues find those two
// arguments by their kind, not by index.
enum { DeadBandA, UnitsA, DeadBandB, UnitsB, Priorities, ModelCode, Reset };
}
namespace velmult {
enum { DirA, DefaultA, CutOffA, UnitA, DirB, DefaultB, CutOffB, UnitB, DirC, DefaultC, CutOffC, UnitC, Priorities };
}

// A text slot is 216 plus the unit code, so code 4 (gal) has slot 220. The position in the list
// gives the stored code, so the entries must stay consecutive and in code order.
constexpr ItemEntryText kVolumeUnits[] = {{218}, {219}, {220}, {221}, {222}};  // af, cf, gal, l, m3: codes 2..6
constexpr ItemEntryText kLengthUnits[] = {{223}, {224}};                       // in., cm: codes 7, 8
// The order is the stored meaning, not a display choice: entry 0 is vertical although its slot
// number is the higher one.
constexpr ItemEntryText kOrientations[] = {{446}, {445}};                      // vertical, horizontal
constexpr ItemEntryText kDirections[] = {{424}, {425}, {426}};                 // upstream, downstream, always positive
constexpr ItemEntryText kVelocityInputs[] = {{144, "%s A"}, {144, "%s B"}, {144, "%s C"}};
// The extra first entry is the unassigned choice. PriorityDigit gives 0 for entry 0 of a second or
// third priority, and with base 3 entry 1 gives digit 3, the first input.
constexpr ItemEntryText kFreeOrVelocityInput[] = {{484}, {144, "%s A"}, {144, "%s B"}, {144, "%s C"}};
// Models with a third level and velocity input.
constexpr ModelSet kThreeInputs = Models({LOGGER_Q4A});
constexpr int32_t kSerialBauds[] = {1200, 2400, 4800, 9600, 19200};

// Unit -1 makes the range apply whatever unit UnitOf returns.
constexpr ItemRange kPurgeInterval[] = {{-1, 5, 30}};
// Both ranges span the same lengths: 6.0 in. is 15.24 cm and 99.0 in. is 251.46 cm. A changed
// limit has to be converted for the other unit as well.
constexpr ItemRange kDeadBand[] = {{7, 6.0, 99.0}, {8, 15.24, 251.46}};
constexpr ItemRange kVelocityDefault[] = {{45, -99.99, 99.9}, {46, -99.9, 99.9}};
constexpr ItemRange kVelocityCutOff[] = {{45, -99.9, 99.99}, {46, -99.99, 99.99}};

// The kinds of row that the windows share, each built from what sets its rows apart.
// An off/on list.
constexpr ItemFieldRow OnOff(const char* child, int arg, int enableRow = -1) {
  return {.child = child, .arg = arg, .control = ItemControl::List, .entries = 2, .enableRow = enableRow};
}
// A list of the entries the window adds; entry i stands for base + i.
constexpr ItemFieldRow Choice(const char* child, int arg, std::span<const ItemEntryText> texts, int base = 0,
                              int enableRow = -1) {
  // The number of entries comes from the texts, through ItemListCount. With base 2, entry 3 is
  // stored as 5, and a stored 5 shows entry 3 again.
  return {.child = child,
          .arg = arg,
          .control = ItemControl::List,
          .base = base,
          .entryTexts = texts,
          .enableRow = enableRow};
}
constexpr ItemFieldRow SerialBaud(const char* child, int arg) {
  // A stored rate below 1200, such as 0, shows entry 4, which is 19200.
  return {.child = child, .arg = arg, .control = ItemControl::List, .values = kSerialBauds, .below = 4};
}
// A dead band, checked in the unit that row unitRow holds, and its unit list (in., cm);
// with a digit, in use only while a priority holds it.
constexpr ItemFieldRow DeadBand(const char* child, int arg, int unitRow, int digit = 0) {
  // The limits follow the unit chosen in the window at the moment, not the stored one: when the
  // unit row shows entry 1, its code is 7 + 1 = 8 and the centimetre range applies.
  return {.child = child,
          .arg = arg,
          .control = ItemControl::Real,
          .ranges = kDeadBand,
          .unitRow = unitRow,
          .enableDigit = digit};
}
constexpr ItemFieldRow DeadBandUnit(const char* child, int arg, int digit = 0) {
  return {.child = child,
          .arg = arg,
          .control = ItemControl::List,
          .base = 7,
          .entryTexts = kLengthUnits,
          .enableDigit = digit};
}
// Priority `element` of a text of digits from `base`: a list of `entries` layout entries,
// or of the entries the window adds. The third is offered only where there is a third input.
constexpr ItemFieldRow Priority(const char* child, int arg, int element, int base, int entries,
                                std::span<const ItemEntryText> texts = {}) {
  // An empty model set means no restriction, so only element 2 is tied to the models with three
  // inputs. On other models StorePriorities takes the third digit as 0.
  return {.child = child,
          .arg = arg,
          .control = ItemControl::Priority,
          .base = base,
          .entryTexts = texts,
          .entries = entries,
          .element = element,
          .models = element == 2 ? kThreeInputs : ModelSet(0)};
}
constexpr ItemFieldRow VelocityDirection(const char* child, int arg, ModelSet models = 0) {
  // A stored direction past the list shows entry 1, downstream, instead of the last entry.
  return {.child = child,
          .arg = arg,
          .control = ItemControl::List,
          .above = 1,
          .entryTexts = kDirections,
          .models = models};
}
// A velocity default or cut-off, checked in the unit that argument unitArg holds.
constexpr ItemFieldRow Velocity(const char* child, int arg, std::span<const ItemRange> ranges, int unitArg,
                                ModelSet models = 0) {
  // The unit comes from an argument because these windows show it only as a label; no row of
  // theirs can change it.
  return {.child = child,
          .arg = arg,
          .control = ItemControl::Real,
          .ranges = ranges,
          .unitArg = unitArg,
          .width = 7,
          .models = models};
}
constexpr ItemFieldRow UnitLabel(const char* child, int arg) {
  // A label shows the text for the argument's value. StoreItemValues skips such rows, so a label
  // never writes its unit.
  return {.child = child, .arg = arg, .control = ItemControl::UnitLabel};
}

// Row 0 is the switch that the other two rows name as their enableRow, so it must stay first.
constexpr ItemFieldRow kPacingRows[] = {
    OnOff("RP_PACE_PWR", pacing::Enabled),
    {.child = "RP_PACE_PACE", .arg = pacing::Trigger, .control = ItemControl::Integer, .enableRow = 0},
    Choice("RP_PACE_UM", pacing::Units, kVolumeUnits, 2, 0),
};

constexpr ItemFieldRow kBaudRows[] = {SerialBaud("RP_BAUD_BAUD", baud::Rate)};

// Two rows refer to others by index here: the purge interval depends on row 1, the purge switch,
// and the dead band takes its unit from row 4. Inserting a row above them means adjusting both
// numbers.
constexpr ItemFieldRow kLevelSensorRows[] = {
    {.child = "RP_LEVSENS_BUB_RATE", .arg = levsens::BubbleRate, .control = ItemControl::List, .base = 1, .entries = 5},
    OnOff("RP_LEVSENS_PURGE", levsens::AutoPurge),
    {.child = "RP_LEVSENS_PURGE_INTV",
     .arg = levsens::PurgeInterval,
     .control = ItemControl::Integer,
     .ranges = kPurgeInterval,
     .width = 2,
     .precision = 0,
     .enableRow = 1},
    DeadBand("RP_LEVSENS_DB", levsens::DeadBand, 4),
    DeadBandUnit("RP_LEVSENS_DB_UM", levsens::DeadBandUnits),
    Choice("RP_LEVSENS_SUB_ORIENT", levsens::Orientation, kOrientations),
};

// Any stored direction outside the three entries shows entry 1. This list uses the layout's own
// entries, hence the explicit count.
constexpr ItemFieldRow kVelocityProbeRows[] = {
    {.child = "RP_VEL_PROBE_DIR_COMBO",
     .arg = velprobe::Direction,
     .control = ItemControl::List,
     .below = 1,
     .above = 1,
     .entries = 3},
    Velocity("RP_VEL_PROBE_DEF", velprobe::Default, kVelocityDefault, velprobe::Unit),
    Velocity("RP_VEL_PROBE_CUT", velprobe::CutOff, kVelocityCutOff, velprobe::Unit),
    UnitLabel("RP_VEL_PROBE_DEF_UM", velprobe::Unit),
    UnitLabel("RP_VEL_PROBE_CUT_UM", velprobe::Unit),
};

// Dead band 1 takes its unit from row 4 and dead band 2 from row 6. Their rows are in use only
// while one of the three priorities holds digit 1 or 2. The first priority has five entries for
// digits 1 to 5; the others have six, because their entry 0 means unassigned.
constexpr ItemFieldRow kLevelSensor2Rows[] = {
    Priority("RP_LEVSENS2_PRI1", levsens2::Priorities, 0, 1, 5),
    Priority("RP_LEVSENS2_PRI2", levsens2::Priorities, 1, 1, 6),
    Priority("RP_LEVSENS2_PRI3", levsens2::Priorities, 2, 1, 6),
    DeadBand("RP_LEVSENS2_DB1", levsens2::DeadBandA, 4, 1),
    DeadBandUnit("RP_LEVSENS2_DB_UM1", levsens2::UnitsA, 1),
    DeadBand("RP_LEVSENS2_DB2", levsens2::DeadBandB, 6, 2),
    DeadBandUnit("RP_LEVSENS2_DB_UM2", levsens2::UnitsB, 2),
};

// The defaults are checked before the cut-offs, each in input order.
constexpr ItemFieldRow kVelocitySensorsRows[] = {
    VelocityDirection("RP_VEL_MULT_DIR_COMBO1", velmult::DirA),
    VelocityDirection("RP_VEL_MULT_DIR_COMBO2", velmult::DirB),
    VelocityDirection("RP_VEL_MULT_DIR_COMBO3", velmult::DirC, kThreeInputs),
    Velocity("RP_VEL_MULT_DEF1", velmult::DefaultA, kVelocityDefault, velmult::UnitA),
    Velocity("RP_VEL_MULT_DEF2", velmult::DefaultB, kVelocityDefault, velmult::UnitB),
    Velocity("RP_VEL_MULT_DEF3", velmult::DefaultC, kVelocityDefault, velmult::UnitC, kThreeInputs),
    Velocity("RP_VEL_MULT_CUT1", velmult::CutOffA, kVelocityCutOff, velmult::UnitA),
    Velocity("RP_VEL_MULT_CUT2", velmult::CutOffB, kVelocityCutOff, velmult::UnitB),
    Velocity("RP_VEL_MULT_CUT3", velmult::CutOffC, kVelocityCutOff, velmult::UnitC, kThreeInputs),
    UnitLabel("RP_VEL_MULT_DEF_UM1", velmult::UnitA),
    UnitLabel("RP_VEL_MULT_CUT_UM1", velmult::UnitA),
    UnitLabel("RP_VEL_MULT_DEF_UM2", velmult::UnitB),
    UnitLabel("RP_VEL_MULT_CUT_UM2", velmult::UnitB),
    UnitLabel("RP_VEL_MULT_DEF_UM3", velmult::UnitC),
    UnitLabel("RP_VEL_MULT_CUT_UM3", velmult::UnitC),
    Priority("RP_VEL_MULT_PRI1", velmult::Priorities, 0, 3, 0, kVelocityInputs),
    Priority("RP_VEL_MULT_PRI2", velmult::Priorities, 1, 3, 0, kFreeOrVelocityInput),
    Priority("RP_VEL_MULT_PRI3", velmult::Priorities, 2, 3, 0, kFreeOrVelocityInput),
};

namespace storm {
enum { Mode, Trigger, Rain, Level, Period, LevelUnit, RainUnit };
}
// Entries of the storm list: off, rain only, level only, rain or level, rain and level.
constexpr uint32_t kStormRainEntries = 1u << 1 | 1u << 3 | 1u << 4;
// Bit n stands for entry n of the storm list. The mask is 28, so entry 3 (28 >> 3 is 3, low bit
// set) enables the level rows and entry 1 (28 >> 1 is 14, low bit clear) does not.
constexpr uint32_t kStormLevelEntries = 1u << 2 | 1u << 3 | 1u << 4;
constexpr ItemFieldRow StormFollower(const char* child, ItemControl control, int arg, uint32_t entries) {
  // The storm list must remain row 0, since each follower reads its entry from there.
  return {.child = child, .arg = arg, .control = control, .enableRow = 0, .enableEntries = entries};
}
// The list covers two fields. Entry 0 means Mode is off, and entries 1 to 4 stand for Trigger
// values 0 to 3 because of base -1. Choosing entry 3 writes 1 to Mode and 2 to Trigger; choosing
// entry 0 writes 0 to Mode and leaves Trigger as it was.
constexpr ItemFieldRow kStormRows[] = {
    {.child = "RP_STORM_MODE",
     .arg = storm::Trigger,
     .control = ItemControl::List,
     .base = -1,
     .entries = 5,
     .switchArg = storm::Mode},
    StormFollower("RP_STORM_TEXT_RAIN", ItemControl::Label, -1, kStormRainEntries),
    StormFollower("RP_STORM_RAIN", ItemControl::Real, storm::Rain, kStormRainEntries),
    StormFollower("RP_STORM_RAIN_UM", ItemControl::UnitLabel, storm::RainUnit, kStormRainEntries),
    StormFollower("RP_STORM_TEXT_PERIOD", ItemControl::Label, -1, kStormRainEntries),
    StormFollower("RP_STORM_PERIOD", ItemControl::Period, storm::Period, kStormRainEntries),
    StormFollower("RP_STORM_HHMM", ItemControl::Label, -1, kStormRainEntries),
    StormFollower("RP_STORM_TEXT_LEV", ItemControl::Label, -1, kStormLevelEntries),
    StormFollower("RP_STORM_LEV", ItemControl::Real, storm::Level, kStormLevelEntries),
    StormFollower("RP_STORM_LEV_UM", ItemControl::UnitLabel, storm::LevelUnit, kStormLevelEntries),
};

namespace comm {
enum { Baud, ModemNumber, ModemPower, ModemMethod, ModemBaud, Pagers, PagerService, Pager1, Pager2, Pager3, NumPagers };
}
constexpr int32_t kModemBauds[] = {1200, 2400, 9600, 14400, 19200};
constexpr ItemEntryText kDialMethods[] = {{273}, {274}};  // pulse, tone
// By default a follower is enabled by entry 1, the "on" of a switch row. The third pager number
// instead needs entry 2 of row 6, which stands for 3 pagers since that list has base 1; row 6 in
// turn follows row 5, and row 5 follows row 1.
constexpr ItemFieldRow CommFollower(const char* child, ItemControl control, int arg, int enableRow,
                                    uint32_t entries = 1u << 1) {
  return {.child = child, .arg = arg, .control = control, .enableRow = enableRow, .enableEntries = entries};
}
// The modem enables its settings and the pager switch; the pager switch the pager
// settings; the number of pagers the second and third numbers.
constexpr ItemFieldRow kCommRows[] = {
    SerialBaud("RP_COMM_RS232_BAUD", comm::Baud),
    OnOff("RP_COMM_MODEM", comm::ModemPower),
    Choice("RP_COMM_MODEM_METHOD", comm::ModemMethod, kDialMethods, 0, 1),
    {.child = "RP_COMM_MODEM_BAUD",
     .arg = comm::ModemBaud,
     .control = ItemControl::List,
     .values = kModemBauds,
     .below = 1,
     .above = 1,
     .enableRow = 1},
    CommFollower("RP_COMM_MODEM_NUM", ItemControl::Text, comm::ModemNumber, 1),
    OnOff("RP_COMM_PAGER", comm::Pagers, 1),
    {.child = "RP_COMM_NUM_PAGERS",
     .arg = comm::NumPagers,
     .control = ItemControl::List,
     .base = 1,
     .above = 0,
     .entries = 3,
     .enableRow = 5},
    CommFollower("RP_COMM_SERV_PAGER", ItemControl::Text, comm::PagerService, 5),
    CommFollower("RP_COMM_PAGER1", ItemControl::Text, comm::Pager1, 5),
    CommFollower("RP_COMM_PAGER2", ItemControl::Text, comm::Pager2, 6, 1u << 1 | 1u << 2),
    CommFollower("RP_COMM_PAGER3", ItemControl::Text, comm::Pager3, 6, 1u << 2),
};

constexpr ItemWindowSpec kSpecs[] = {
    {"SamplerPacingWindow", "RP_SAMPLER_PACING_WIN", 462, kPacingRows},
    {"BaudRateWindow", "RP_BAUD_WIN", 457, kBaudRows},
    {"LevelSensorWindow", "RP_LEVSENS_WIN", 461, kLevelSensorRows},
    {"VelocityProbeWindow", "RP_VEL_PROBE_WIN", 460, kVelocityProbeRows},
    {"LevelSensor2Window", "RP_LEVSENS2_WIN", 461, kLevelSensor2Rows},
    {"VelocitySensorsWindow", "RP_VEL_MULT_WIN", 460, kVelocitySensorsRows},
    {"StormWindow", "RP_STORM_WIN", 463, kStormRows},
    {"CommSettingsWindow", "RP_COMM_WIN", 457, kCommRows},
};

// The per-channel logging windows: logged flag, unit and interval of one channel.
namespace chlog {
// This is the order in which ChannelLogArguments returns its three arguments.
enum { Logged, Unit, Interval };
}
// Unit codes in display order. The code is what gets stored, the entry is only its position: code
// 9 is entry 3, and choosing entry 3 stores 9.
constexpr int32_t kChannelUnits[] = {33, 34, 31, 9,  41, 42, 32, 4,  6,  3,  5,  7,  10, 8,  47, 48, 49, 50,
                                     15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 37, 38};
// Runs parallel to kChannelUnits, with the same length and order. The count is taken from this
// array while the stored code is taken from the other, so an entry added to one alone would pair
// texts with the wrong codes.
constexpr ItemEntryText kChannelUnitTexts[] = {
    {216 + 33}, {216 + 34}, {216 + 31}, {216 + 9},  {216 + 41}, {216 + 42}, {216 + 32}, {216 + 4},  {216 + 6},
    {216 + 3},  {216 + 5},  {216 + 7},  {216 + 10}, {216 + 8},  {216 + 47}, {216 + 48}, {216 + 49}, {216 + 50},
    {216 + 15}, {216 + 16}, {216 + 17}, {216 + 18}, {216 + 19}, {216 + 20}, {216 + 21}, {216 + 22}, {216 + 23},
    {216 + 24}, {216 + 25}, {216 + 26}, {216 + 27}, {216 + 28}, {216 + 29}, {216 + 30}, {216 + 37}, {216 + 38}};
// In these four lists, too, a slot is 216 plus the code. The first code given to UNITS_FROM must
// fit the first slot: 31 goes with 247, 7 with 223, 41 with 257 and 45 with 261.
constexpr ItemEntryText kPhUnits[] = {{247}, {248}};
constexpr ItemEntryText kLevelUnits[] = {{223}, {224}, {225}, {226}};
constexpr ItemEntryText kTemperatureUnits[] = {{257}, {258}};
constexpr ItemEntryText kVelocityUnits[] = {{261}, {262}};

// One member's rows: its child prefix, the unit list as codes from `first` or as a table.
#define CHANNEL_LOG_ROWS(NAME, PREFIX, UNIT_ROW) \
  constexpr ItemFieldRow NAME[] = {              \
      OnOff(PREFIX "LOG", chlog::Logged),        \
      UNIT_ROW,                                  \
      {.child = PREFIX "INTV",                   \
       .arg = chlog::Interval,                   \
       .control = ItemControl::List,             \
       .values = LoggingIntervalTable,           \
       .above = 0},                              \
  }
#define UNITS_FROM(PREFIX, FIRST, TEXTS) Choice(PREFIX "UM", chlog::Unit, TEXTS, FIRST)
// A macro is used because child names are joined from string literals: "DL_PH_" with "LOG" gives
// "DL_PH_LOG". In the interval row, a stored interval that is not in the table, such as 7, shows
// entry 0, so OK then stores 1 minute.
CHANNEL_LOG_ROWS(kPhLogRows, "DL_PH_", UNITS_FROM("DL_PH_", 31, kPhUnits));
CHANNEL_LOG_ROWS(kRainLogRows, "DL_RAIN_", UNITS_FROM("DL_RAIN_", 7, kLengthUnits));
CHANNEL_LOG_ROWS(kLevelLogRows, "DL_LEV_", UNITS_FROM("DL_LEV_", 7, kLevelUnits));
CHANNEL_LOG_ROWS(kTemperatureLogRows, "DL_TEMP_", UNITS_FROM("DL_TEMP_", 41, kTemperatureUnits));
CHANNEL_LOG_ROWS(kVelocityLogRows, "DL_VEL_", UNITS_FROM("DL_VEL_", 45, kVelocityUnits));
// The parentheses keep the commas of the braced row from splitting it into several macro
// arguments. An unlisted code above 33, such as 44, shows entry 0, and OK then stores 33.
CHANNEL_LOG_ROWS(kChannelLogRows, "DL_CH_",
                 (ItemFieldRow{.child = "DL_CH_UM",
                               .arg = chlog::Unit,
                               .control = ItemControl::List,
                               .values = kChannelUnits,
                               .above = 0,
                               .entryTexts = kChannelUnitTexts}));
#undef UNITS_FROM
#undef CHANNEL_LOG_ROWS

constexpr ItemWindowSpec kChannelLogSpecs[] = {
    {"PhLog2Window", "DL_PH2_WIN", 150, kPhLogRows, 10010, 10011, EV_CHANNEL_REFRESH},
    {"RainfallLog2Window", "DL_RAIN2_WIN", 149, kRainLogRows, 10020, 10021, EV_CHANNEL_REFRESH},
    {"LevelLog2Window", "DL_LEV2_WIN", 176, kLevelLogRows, 10030, 10031, EV_CHANNEL_REFRESH},
    {"TemperatureLog2Window", "DL_TEMP2_WIN", 148, kTemperatureLogRows, 10040, 10041, EV_CHANNEL_REFRESH},
    {"VelocityLog2Window", "DL_VEL2_WIN", 144, kVelocityLogRows, 10050, 10051, EV_CHANNEL_REFRESH},
    {"ChannelLog2Window", "DL_CH2_WIN", -1, kChannelLogRows, 10060, 10061, EV_CHANNEL_REFRESH},
};

// The older logging windows of models 1 to 6: logged flag and unit of one input; the
// interval is the data-logging window's.
namespace inlog {
// The order of InputLogArguments. Primary is a constant 1 or 0 that says whether the input owns
// its unit.
enum { Logged, Unit, Interval, Primary };
}
// The unit list of an input that shows, and writes, its unit only where it owns it.
constexpr ItemFieldRow OwnedUnit(const char* child, int base, std::span<const ItemEntryText> texts) {
  // Levels 2 and 3 show the LevelUnits field of level 1, and velocities 2 and 3 show the LogUnits
  // element of velocity 1. Tying the row to Primary keeps their windows from changing a unit that
  // belongs to another input.
  return {.child = child,
          .arg = inlog::Unit,
          .control = ItemControl::List,
          .base = base,
          .entryTexts = texts,
          .enableArg = inlog::Primary};
}
constexpr ItemFieldRow kRainInputRows[] = {
    OnOff("DL_RAIN_LOG", inlog::Logged),
    // A code with no entry (below 7 or above 8) shows "in.".
    {.child = "DL_RAIN_UM",
     .arg = inlog::Unit,
     .control = ItemControl::List,
     .base = 7,
     .above = 0,
     .entryTexts = kLengthUnits},
};
constexpr ItemFieldRow kLevelInputRows[] = {
    OnOff("DL_LEV_LOG", inlog::Logged),
    OwnedUnit("DL_LEV_UM", 7, kLevelUnits),
};
constexpr ItemFieldRow kVelocityInputRows[] = {
    OnOff("DL_VEL_LOG", inlog::Logged),
    OwnedUnit("DL_VEL_UM", 45, kVelocityUnits),
};
// The unit is a label, since the battery's unit is the constant that InputLogArguments supplies.
constexpr ItemFieldRow kBatteryInputRows[] = {
    OnOff("DL_BATT_LOG", inlog::Logged),
    UnitLabel("DL_BATT_UM", inlog::Unit),
};
constexpr ItemWindowSpec kInputLogSpecs[] = {
    {"RainfallLogWindow", "DL_RAIN_WIN", 149, kRainInputRows, 10020, 10021, EV_CHANNEL_REFRESH},
    {"LevelLogWindow", "DL_LEV_WIN", 176, kLevelInputRows, 10030, 10031, EV_CHANNEL_REFRESH},
    {"VelocityLogWindow", "DL_VEL_WIN", 144, kVelocityInputRows, 10050, 10051, EV_CHANNEL_REFRESH},
    {"BatteryLogWindow", "DL_BATT_WIN", 10, kBatteryInputRows, 10070, 10071, EV_CHANNEL_REFRESH},
};
constexpr int kBatteryUnit = 44;  // volt

// Returns nullptr for an index of -1 or past the end. Callers rely on this to pass over rows
// without an argument, such as the storm window's texts. The pointer is into the caller's list and
// lives no longer than that list.
const ItemArgument* ArgOf(std::span<const ItemArgument> args, int index) {
  return index >= 0 && size_t(index) < args.size() ? &args[size_t(index)] : nullptr;
}

// Calls f with a value of the type that `held` names.
template <class F>
void WithHeldType(HeldType held, F&& f) {
  // The value passed to f matters only for its type; f is instantiated once for each case. A new
  // HeldType needs a case here, or f is not called at all and ReadHeld returns 0.
  switch (held) {
    case HeldType::I16:
      return f(int16_t{});
    case HeldType::I32:
      return f(int32_t{});
    case HeldType::U16:
      return f(uint16_t{});
    case HeldType::U32:
      return f(uint32_t{});
    case HeldType::F32:
      return f(float{});
    case HeldType::Char:
      return f(char{});
    case HeldType::U8:
      return f(uint8_t{});
  }
}

// Copies the bytes instead of casting the pointer, so the field may have any alignment. A double
// holds every value of these types exactly, so reading and writing back loses nothing.
double ReadHeld(const void* p, HeldType held) {
  double out = 0;
  WithHeldType(held, [&]<class T>(T v) {
    std::memcpy(&v, p, sizeof v);
    out = v;
  });
  return out;
}

// Fractions are cut toward zero for integer fields, so 7.9 becomes 7 and -7.9 becomes -7. The
// caller must pass a value that fits the field's type, because converting an out-of-range double
// to an integer is undefined.
void WriteHeld(void* p, HeldType held, double v) {
  if (held != HeldType::F32) v = std::trunc(v);
  WithHeldType(held, [&]<class T>(T) {
    const T t = static_cast<T>(v);
    std::memcpy(p, &t, sizeof t);
  });
}

// Bytes a row writes: one element, or the whole text.
size_t RowWidth(const ItemFieldRow& row, const FieldDescriptor& d) {
  return row.control == ItemControl::Text ? d.count : size_t(HeldWidth(d.held));
}

// Maps a stored value to the entry that shows it. With a value table only an exact match counts;
// otherwise the distance from base is the entry. With base 7 and two entries, a stored 8 is entry
// 1 and a stored 9 is past the list and shows `above`; a negative `above` means the last entry.
int ListEntry(const ItemFieldRow& row, double stored) {
  const int count = ItemListCount(row);
  const int above = row.above >= 0 ? row.above : count - 1;
  if (!row.values.empty()) {
    for (size_t i = 0; i < row.values.size(); ++i)
      if (row.values[i] == stored) return int(i);
    // Only the first value is compared, so an unlisted value between two entries counts as above.
    // kChannelUnits is not sorted: its first code is 33, so an unlisted 11 counts as below.
    return stored < row.values.front() ? row.below : above;
  }
  const double index = stored - row.base;
  if (index < 0) return row.below;
  if (index >= count) return above;
  return int(index);
}

// A unit row wins over a unit argument, as the user may have just changed it. The result -1 means
// no unit is known, and then only ranges with unit -1 apply.
int UnitOf(const ItemWindowSpec& spec, std::span<const ItemArgument> args, std::span<const ItemValue> values,
           const ItemFieldRow& row) {
  if (row.unitRow >= 0 && size_t(row.unitRow) < spec.rows.size() && size_t(row.unitRow) < values.size())
    return int(StoredItemValue(spec.rows[size_t(row.unitRow)], values[size_t(row.unitRow)]));
  if (const ItemArgument* a = ArgOf(args, row.unitArg)) return a->value;
  return -1;
}

// Gives 0 when the list has no model code argument.
int ModelOf(std::span<const ItemArgument> args) {
  for (const ItemArgument& a : args)
    if (a.kind == ItemArgKind::ModelCode) return a.value;
  return 0;
}

bool OfferedFor(const ItemFieldRow& row, std::span<const ItemArgument> args) {
  return row.models == 0 || InModels(row.models, ModelOf(args));
}

// A row tied to an argument is enabled and written only while the argument is not 0.
bool ArgSwitchedOn(const ItemFieldRow& row, std::span<const ItemArgument> args) {
  if (row.enableArg < 0) return true;
  const ItemArgument* a = ArgOf(args, row.enableArg);
  // An argument that is absent from the list counts as switched off, so the row is neither enabled
  // nor written.
  return a && a->value != 0;
}

// A row tied to a digit is in use only while a priority holds it.
bool RowInUse(const ItemWindowSpec& spec, std::span<const ItemValue> values, const ItemFieldRow& row) {
  if (row.enableDigit == 0) return true;
  // Reads the priorities as chosen now, not the stored text. In the level sensor window, entry 2
  // of the second priority gives digit 1 - 1 + 2 = 2, which at once brings the rows of dead band 2
  // into use.
  for (size_t i = 0; i < spec.rows.size() && i < values.size(); ++i)
    if (spec.rows[i].control == ItemControl::Priority &&
        PriorityDigit(spec.rows[i], int(values[i].number)) == row.enableDigit)
      return true;
  return false;
}

// The inverse of PriorityDigit, limited to the list. With base 3 the byte '4' is entry 1 of the
// first priority but entry 2 of the others, whose entry 0 is the unassigned one. A zero byte shows
// entry 0 in either case.
int PriorityEntry(const ItemFieldRow& row, char byte) {
  if (byte == 0) return 0;
  const int digit = byte - '0';
  const int entry = row.element == 0 ? digit - row.base : digit - (row.base - 1);
  const int count = ItemListCount(row);
  if (entry < 0) return 0;
  return entry >= count ? count - 1 : entry;
}

// Writes the priority rows of one text together; true when a byte changed.
bool StorePriorities(const ItemWindowSpec& spec, std::span<const ItemArgument> args, std::span<const ItemValue> values,
                     int arg) {
  // The priorities share one text, so their digits are gathered from all rows with this argument
  // before anything is written. The field must have room for four bytes: three digits and a
  // closing zero.
  const ItemArgument* a = ArgOf(args, arg);
  if (!a || !a->field) return false;
  int digits[3] = {0, 0, 0};
  bool firstLeftUnassigned = false;
  const char* old = static_cast<const char*>(a->field);
  for (size_t i = 0; i < spec.rows.size() && i < values.size(); ++i) {
    const ItemFieldRow& row = spec.rows[i];
    if (row.control != ItemControl::Priority || row.arg != arg || row.element < 0 || row.element > 2) continue;
    digits[row.element] = OfferedFor(row, args) ? PriorityDigit(row, int(values[i].number)) : 0;
    // The old first byte has to be read here, before the copy below overwrites it.
    if (row.element == 0) firstLeftUnassigned = old[0] == 0 && int(values[i].number) == 0 && !values[i].chosen;
  }
  // An unassigned first priority shows the first entry; left there untouched with nothing
  // after it, it stays unassigned, so that OK without a change leaves the destructive block
  // (and the logger) alone. The user's choice of that entry is stored.
  const bool unassigned = firstLeftUnassigned && digits[1] == 0;
  char bytes[4] = {unassigned ? char(0) : char('0' + digits[0]), 0, 0, 0};
  // The third digit is kept only behind a second, so the text never has a gap. With base 3,
  // entries 0, 2 and 3 give "345", while entries 0, 0 and 3 give just "3".
  if (digits[1] != 0) {
    bytes[1] = char('0' + digits[1]);
    if (digits[2] != 0) bytes[2] = char('0' + digits[2]);
  }
  // All four bytes are compared, including those after the end of the text.
  const bool changed = std::memcmp(a->field, bytes, sizeof bytes) != 0;
  std::memcpy(a->field, bytes, sizeof bytes);
  return changed;
}

// An argument over element `index` of the program field `name`.
ItemArgument FieldArgument(ProgramImage& image, const char* name, int index) {
  // An unknown name leaves both descriptor and field null, and loading and storing then pass over
  // the argument.
  ItemArgument a;
  a.kind = ItemArgKind::Field;
  a.descriptor = FindProgramField(name);
  a.field = a.descriptor ? FieldAddress(image, *a.descriptor, index) : nullptr;
  return a;
}

}  // namespace

// The first priority has no unassigned entry, so its entry 0 is already the base digit and -1 is
// treated as 0. For the others entry 0 gives digit 0: with base 3, entry 2 is digit 5 for the
// first priority and 4 for the second.
int PriorityDigit(const ItemFieldRow& row, int entry) {
  if (row.element == 0) return row.base + std::max(entry, 0);
  return entry <= 0 ? 0 : row.base - 1 + entry;
}

std::span<const ItemWindowSpec> ItemWindowSpecs() { return kSpecs; }

// The name must match exactly; a null or unknown name gives nullptr. Only kSpecs is searched, as
// the logging windows have finders of their own. The result points into a constant table and stays
// valid.
const ItemWindowSpec* FindItemWindowSpec(const char* windowClass) {
  for (const ItemWindowSpec& s : kSpecs)
    if (windowClass && std::strcmp(s.windowClass, windowClass) == 0) return &s;
  return nullptr;
}

std::span<const ItemWindowSpec> ChannelLogSpecs() { return kChannelLogSpecs; }

const ItemWindowSpec* FindChannelLogSpec(const char* windowClass) {
  for (const ItemWindowSpec& s : kChannelLogSpecs)
    if (windowClass && std::strcmp(s.windowClass, windowClass) == 0) return &s;
  return nullptr;
}

// Builds the arguments in the order of chlog, for channels 0 to 11; any other channel gives an
// empty list, with which nothing is loaded or stored. LevelUnits is a single field shared by the
// lines that use it. There is no reset flag among the arguments, so storing cannot raise it;
// DataLog2Model::Apply finds these changes by comparing with its snapshot.
std::vector<ItemArgument> ChannelLogArguments(ProgramImage& image, int channel, bool levelUnits) {
  auto field = [&](const char* name, int index) { return FieldArgument(image, name, index); };
  if (channel < 0 || channel >= 12) return {};
  return {field("Enabled", channel), levelUnits ? field("LevelUnits", 0) : field("LogUnits", channel),
          field("LogInterval", channel)};
}

std::span<const ItemWindowSpec> InputLogSpecs() { return kInputLogSpecs; }

const ItemWindowSpec* FindInputLogSpec(const char* windowClass) {
  for (const ItemWindowSpec& s : kInputLogSpecs)
    if (windowClass && std::strcmp(s.windowClass, windowClass) == 0) return &s;
  return nullptr;
}

// Builds the arguments in the order of inlog. Inputs 1, 3, 4 and 9 use their number as the index
// into the twelve-channel fields; 12 to 15 use their number less 12 as the index into the
// four-element fields. As with the channel windows, no reset flag is passed.
std::vector<ItemArgument> InputLogArguments(ProgramImage& image, int input) {
  auto field = [&](const char* name, int index) { return FieldArgument(image, name, index); };
  auto constant = [](int value) {
    ItemArgument a;
    // Carries only a number, which is what a UnitLabel row and an enableArg read.
    a.value = value;
    return a;
  };
  switch (input) {
    case 1:
      return {field("Enabled", 1), field("LogUnits", 1), field("LogInterval", 1), constant(1)};
    case 3:
      return {field("Enabled", 3), field("LevelUnits", 0), field("LogInterval", 3), constant(1)};
    case 4:
      return {field("Enabled", 4), field("LogUnits", 4), field("LogInterval", 4), constant(1)};
    case 9: {
      ItemArgument unit = field("LogUnits", 9);
      // Writes the unit as soon as the arguments are built, not on OK. The battery row is a label,
      // so storing the window would not write it.
      if (unit.field) WriteHeld(unit.field, unit.descriptor->held, kBatteryUnit);
      return {field("Enabled", 9), constant(kBatteryUnit), field("LogInterval", 9), constant(1)};
    }
    case 12:
    case 14:
      // Level 2 is input 12, element 0, and level 3 is input 14, element 2. Both show the one
      // LevelUnits field, and the final 0 keeps them from writing it.
      return {field("DataLogEnable2", input - 12), field("LevelUnits", 0), field("DataLogInterval2", input - 12),
              constant(0)};
    case 13:
    case 15:
      // Velocity 2 is element 1 and velocity 3 is element 3. Their unit is that of velocity 1,
      // LogUnits element 4.
      return {field("DataLogEnable2", input - 12), field("LogUnits", 4), field("DataLogInterval2", input - 12),
              constant(0)};
    default:
      return {};
  }
}

namespace {

// The text padded with blanks to `width` characters.
std::string Column(const std::string& text, size_t width) {
  // Longer text is kept whole, so it pushes the later columns to the right.
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}
}  // namespace

// Builds a line of fixed columns: the name takes 21 characters, the interval 3 and the word for
// minutes 6, so the unit starts after 30. "Not installed" takes precedence over the logged flag,
// and a flag of 0 leaves out interval and unit.
std::string FormatLogLine(const std::string& name, int logged, int interval, int unitCode, bool installed) {
  if (!installed) return Column(name, 21) + LangText(LANG_NOT_INSTALLED);
  if (logged == 0) return Column(name, 21) + LangText(LANG_READ_STATE);
  return Column(name, 21) + Column(std::to_string(interval), 3) + Column(LangText(LANG_MINUTES), 6) +
         LangText(LANG_UNITS + unitCode);
}

// Added texts decide first, then the value table, then the number of layout entries. ListEntry and
// the priority functions limit their entries with this count.
int ItemListCount(const ItemFieldRow& row) {
  if (!row.entryTexts.empty()) return int(row.entryTexts.size());
  if (!row.values.empty()) return int(row.values.size());
  return row.entries;
}

// The result has one value per row at the same index, which the other functions depend on. A row
// whose argument or field is absent keeps a default value.
std::vector<ItemValue> LoadItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args) {
  std::vector<ItemValue> out(spec.rows.size());
  for (size_t i = 0; i < spec.rows.size(); ++i) {
    const ItemFieldRow& row = spec.rows[i];
    const ItemArgument* a = ArgOf(args, row.arg);
    if (!a) continue;
    if (row.control == ItemControl::UnitLabel) {
      out[i].number = a->value;
      continue;
    }
    if (!a->field || !a->descriptor) continue;
    if (row.control == ItemControl::Period) {
      const uint8_t* hm = static_cast<const uint8_t*>(a->field);
      // A period is stored as two bytes, hours and then minutes: 1 and 30 load as 90 minutes.
      out[i].number = hm[0] * 60 + hm[1];
      continue;
    }
    if (const ItemArgument* sw = ArgOf(args, row.switchArg); row.control == ItemControl::List && sw) {
      const double stored = ReadHeld(a->field, a->descriptor->held);
      const bool on = sw->field && sw->descriptor && ReadHeld(sw->field, sw->descriptor->held) == 1;
      const double entry = stored - row.base;
      // Entry 0 is shown unless the switch is exactly 1 and the stored value has an entry. In the
      // storm list a Trigger of 2 shows entry 3, while a Trigger of 4 would be entry 5 of 5 and
      // shows entry 0.
      out[i].number = on && entry >= 1 && entry < ItemListCount(row) ? entry : 0;
      continue;
    }
    if (row.control == ItemControl::Priority) {
      const char* text = static_cast<const char*>(a->field);
      // The element is tested against the field's size before it is read, and a priority not
      // offered on this model shows entry 0.
      out[i].number =
          OfferedFor(row, args) && row.element < int(a->descriptor->count) ? PriorityEntry(row, text[row.element]) : 0;
      continue;
    }
    if (row.control == ItemControl::Text) {
      const char* text = static_cast<const char*>(a->field);
      // The length is bounded by the field, so a text that fills it without a closing zero is
      // still read within it.
      out[i].text.assign(text, strnlen(text, a->descriptor->count));
      continue;
    }
    const double stored = ReadHeld(a->field, a->descriptor->held);
    out[i].number = row.control == ItemControl::List ? ListEntry(row, stored) : stored;
  }
  return out;
}

// Turns an entry back into the value to store, the inverse of ListEntry for values that have an
// entry. Entry 6 of the logging intervals gives 12; entry 1 of a list with base 7 gives 8. In a
// value table, entries off either end take the first or last value.
double StoredItemValue(const ItemFieldRow& row, const ItemValue& value) {
  if (row.control != ItemControl::List) return value.number;
  const int index = int(value.number);
  if (!row.values.empty()) {
    if (index < 0) return row.values.front();
    return row.values[std::min(size_t(index), row.values.size() - 1)];
  }
  return row.base + index;
}

bool ItemRowEnabled(const ItemWindowSpec& spec, std::span<const ItemArgument> args, std::span<const ItemValue> values,
                    size_t row) {
  if (row >= spec.rows.size()) return false;
  const ItemFieldRow& r = spec.rows[row];
  if (!OfferedFor(r, args) || !RowInUse(spec, values, r) || !ArgSwitchedOn(r, args)) return false;
  // A row without a dependency ends the recursion, and so does one that names itself. Longer loops
  // between rows are not caught, so the tables must not contain any.
  if (r.enableRow < 0 || size_t(r.enableRow) >= values.size() || size_t(r.enableRow) == row) return true;
  // A row follows the row it depends on: disabled with it.
  if (!ItemRowEnabled(spec, args, values, size_t(r.enableRow))) return false;
  const int entry = int(values[size_t(r.enableRow)].number);
  // The bound of 32 keeps the shift defined for a 32-bit mask. When a mask is given, it replaces
  // the single enableEntry.
  if (r.enableEntries) return entry >= 0 && entry < 32 && (r.enableEntries >> entry & 1u);
  return entry == r.enableEntry;
}

// Reports the first row out of range, in row order, together with the range it broke, so the table
// order decides which fault the user sees first. Rows tied to a digit that no priority holds are
// not tested.
ItemRangeFault CheckItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args,
                               std::span<const ItemValue> values) {
  for (size_t i = 0; i < spec.rows.size() && i < values.size(); ++i) {
    const ItemFieldRow& row = spec.rows[i];
    if (row.ranges.empty() || !RowInUse(spec, values, row)) continue;
    const int unit = UnitOf(spec, args, values, row);
    for (const ItemRange& r : row.ranges) {
      // Only the first range for the unit counts. A value whose unit matches none of the ranges
      // passes.
      if (r.unit != -1 && r.unit != unit) continue;
      // A float field holds what it stores: test the value as it will be kept.
      const double v = row.control == ItemControl::Real ? double(float(values[i].number)) : values[i].number;
      // The slack absorbs float rounding at the limits. 251.46 kept as a float is about
      // 251.460007, which a strict test would refuse; the slack there is about 0.00025.
      const double slack = 1e-6 * std::max(1.0, std::fabs(r.high));
      if (v < r.low - slack || v > r.high + slack) return {int(i), r};
      break;
    }
  }
  return {};
}

// Writes the values and returns false only when a text is too long for its field. Rows greyed
// through enableRow are still written; only an unused digit or a switched-off argument holds a row
// back.
bool StoreItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args,
                     std::span<const ItemValue> values) {
  int16_t* reset = nullptr;
  for (const ItemArgument& a : args)
    if (a.kind == ItemArgKind::ResetFlag) reset = a.resetNeeded;
  // The texts are measured in a pass of their own, before the first write, so a refusal leaves all
  // fields as they were. A text as long as its field is refused too, because the closing zero
  // needs a byte.
  for (size_t i = 0; i < spec.rows.size() && i < values.size(); ++i) {
    const ItemFieldRow& row = spec.rows[i];
    if (row.control == ItemControl::Text) {
      const ItemArgument* a = ArgOf(args, row.arg);
      if (a && a->field && a->descriptor && values[i].text.size() >= a->descriptor->count) return false;
    }
  }
  bool destructiveChanged = false;
  for (size_t i = 0; i < spec.rows.size() && i < values.size(); ++i) {
    const ItemFieldRow& row = spec.rows[i];
    const ItemArgument* a = ArgOf(args, row.arg);
    if (!a || !a->field || !a->descriptor || row.control == ItemControl::UnitLabel) continue;
    // A dead band that no priority uses keeps its stored value and unit.
    if (!RowInUse(spec, values, row) || !ArgSwitchedOn(row, args)) continue;
    if (row.control == ItemControl::Priority) {
      // The first row of a text writes all of its bytes.
      bool first = true;
      for (size_t k = 0; k < i; ++k)
        if (spec.rows[k].control == ItemControl::Priority && spec.rows[k].arg == row.arg) first = false;
      // StorePriorities must stand before the block test: it does the writing, and && would skip
      // it for a field outside the destructive block.
      if (first && StorePriorities(spec, args, values, row.arg) && a->descriptor->block == ProgramBlock::Destructive)
        destructiveChanged = true;
      continue;
    }
    const FieldDescriptor& d = *a->descriptor;
    if (row.control == ItemControl::Period) {
      // Splits the minutes again, so 90 becomes 1 and 30. A negative number is stored as 0.
      const int minutes = std::max(0, int(values[i].number));
      uint8_t* hm = static_cast<uint8_t*>(a->field);
      hm[0] = uint8_t(minutes / 60);
      hm[1] = uint8_t(minutes % 60);
      continue;
    }
    if (const ItemArgument* sw = ArgOf(args, row.switchArg); row.control == ItemControl::List && sw) {
      if (sw->field && sw->descriptor) WriteHeld(sw->field, sw->descriptor->held, values[i].number > 0 ? 1 : 0);
      if (values[i].number <= 0) continue;  // off: the row's own value stays
    }
    const size_t width = RowWidth(row, d);
    // Keeps the old bytes so that only a real difference counts as a change; storing the same
    // value again does not call for a reset.
    std::vector<uint8_t> before(static_cast<const uint8_t*>(a->field), static_cast<const uint8_t*>(a->field) + width);
    if (row.control == ItemControl::Text) {
      char* text = static_cast<char*>(a->field);
      // Leaves an unchanged text alone, with whatever bytes follow its closing zero; clearing
      // those would count as a change below.
      if (values[i].text == std::string(text, strnlen(text, d.count))) continue;  // kept whole
      // Clears the whole field first, so nothing of a longer old text remains and the new one is
      // closed by a zero.
      std::memset(text, 0, d.count);
      std::memcpy(text, values[i].text.data(), values[i].text.size());
    } else {
      WriteHeld(a->field, d.held, StoredItemValue(row, values[i]));
    }
    if (d.block == ProgramBlock::Destructive && std::memcmp(before.data(), a->field, width) != 0)
      destructiveChanged = true;
  }
  // The flag is only ever set here. An unchanged store leaves an earlier request for a reset
  // standing.
  if (destructiveChanged && reset) *reset = 1;
  return true;
}
