#pragma once
// The rows that the item windows are built from: for each window, which child shows which
// of its arguments (ProgramItems.h), as what kind of control, with its entries, range,
// format and unit. The windows show what LoadItemValues gives, hand back what the user
// left, and store through StoreItemValues only when CheckItemValues passes.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fluvian/programming/ProgramItems.h"

enum class ItemControl : uint8_t {
  Integer,    // a whole-number field
  Real,       // a real-number field
  Text,       // a text field; the field's width less its NUL
  List,       // a drop-down list; the value is the chosen entry
  UnitLabel,  // a label with the abbreviation of the unit the argument holds
  Priority,   // a drop-down list over one byte of a priority text (below)
  Period,     // a time field over two bytes: hours, then minutes
  Label,      // a label that only follows the enabling (no argument)
};

// An entry that the window adds to a list: a language text in a form ("%s A"; nullptr: as
// it is).
struct ItemEntryText {
  int slot;
  const char* format = nullptr;
};

// A range that a number must lie in (inclusive) when the unit is `unit` (-1: any unit).
struct ItemRange {
  int unit;
  double low, high;
};

struct ItemFieldRow {
  const char* child;
  int arg;  // the window's argument that the row shows (ProgramItems.h)
  ItemControl control;
  // List: the stored value of entry i is values[i], or base + i without values. A value
  // with no entry shows entry `below` (under the first) or `above` (-1: the last entry).
  int base = 0;
  std::span<const int32_t> values = {};
  int below = 0;
  int above = -1;
  std::span<const ItemEntryText> entryTexts = {};  // entries the window adds
  int entries = 0;                                 // without entryTexts: the count of the layout's entries
  // Priority: byte `element` of a text of digits. Entry i of the first priority stands
  // for the digit base + i (a NUL shows entry 0); entry 0 of the later ones is
  // "unassigned" (NUL) and entry i the digit base - 1 + i. On OK the bytes are written
  // together: a free second priority frees the third, and the byte after the last is NUL.
  int element = 0;
  // List: entry 0 switches the argument switchArg off (1 on) and leaves the row's own
  // argument as it is; the other entries switch it on. A value shows entry 0 unless the
  // switch is 1.
  int switchArg = -1;
  // Integer and Real: the ranges checked on OK, by unit; none: any value. The unit is the
  // stored value of row unitRow, or the value of argument unitArg.
  std::span<const ItemRange> ranges = {};
  int unitRow = -1;
  int unitArg = -1;
  int width = 8;  // of the bounds in the range message
  int precision = 2;
  int decimals = 4;  // Real: shown with this many decimals
  // Enabled only while row enableRow shows entry enableEntry (-1: always).
  int enableRow = -1;
  int enableEntry = 1;
  uint32_t enableEntries = 0;  // or while it shows one of these entries (bit n: entry n)
  // Enabled only while some priority row holds this digit (0: always); a row disabled so
  // is neither checked nor written.
  int enableDigit = 0;
  // Enabled, and written, only while argument enableArg is not 0 (-1: always).
  int enableArg = -1;
  // Offered only for these models (0: all): elsewhere disabled, and a priority shows
  // entry 0.
  ModelSet models = 0;
};

struct ItemWindowSpec {
  const char* windowClass;  // as the item table names it
  const char* layout;
  int titleSlot;  // -1: the opener gives the title
  std::span<const ItemFieldRow> rows;
  // The codes of the window's OK and Cancel buttons; after a successful OK the window
  // also posts refreshCode (0: none) to its opener.
  int okCode = 10000;
  int cancelCode = 10001;
  int refreshCode = 0;
};

std::span<const ItemWindowSpec> ItemWindowSpecs();
const ItemWindowSpec* FindItemWindowSpec(const char* windowClass);

// The per-channel logging windows, opened from the data-logging windows' channel lines
// rather than from the item table: the row set of a member, and its arguments over a
// channel of the image (the logged flag, the unit and the interval; the level channel of
// the Q6A takes LevelUnits as its unit).
const ItemWindowSpec* FindChannelLogSpec(const char* windowClass);
std::span<const ItemWindowSpec> ChannelLogSpecs();
std::vector<ItemArgument> ChannelLogArguments(ProgramImage& image, int channel, bool levelUnits);

// The logging windows of one input of models 1 to 6 (RainfallLogWindow, LevelLogWindow,
// VelocityLogWindow, BatteryLogWindow), opened from the lines of their data-logging window:
// the rows of a member, and its arguments over an input (1 rain, 3 level 1, 4 velocity 1,
// 9 battery, 12 to 15 levels and velocities 2 and 3): the logged flag, the unit, the
// interval (kept, neither shown nor written) and whether the input owns its unit (level 1
// and velocity 1; the others show the unit of level 1 or velocity 1 and leave it). The
// battery's unit is fixed: its arguments set LogUnits of the battery to 44 (volt).
// Empty for another input.
const ItemWindowSpec* FindInputLogSpec(const char* windowClass);
std::span<const ItemWindowSpec> InputLogSpecs();
std::vector<ItemArgument> InputLogArguments(ProgramImage& image, int input);

// The text of one input line of the data-logging windows: the name in a column of 21
// characters, then "ej inläst" when the input is not logged, or the interval in a column of
// 3, "min" in a column of 6 and the unit's abbreviation when it is; "Ej installerad" when the
// model has no such input. The texts are the language table's, one byte a character.
std::string FormatLogLine(const std::string& name, int logged, int interval, int unitCode, bool installed = true);

// What a row shows: a number (for a list, the entry), or a text.
struct ItemValue {
  double number = 0;
  std::string text;
  bool chosen = false;  // a list: the user chose the entry, even the one it showed
};

// The entry count of a list row.
int ItemListCount(const ItemFieldRow& row);
// The values the window shows, one per row.
std::vector<ItemValue> LoadItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args);
// The stored value of a row's value (for a list, of its entry).
double StoredItemValue(const ItemFieldRow& row, const ItemValue& value);
bool ItemRowEnabled(const ItemWindowSpec& spec, std::span<const ItemArgument> args, std::span<const ItemValue> values,
                    size_t row);
// The digit a priority row's entry stands for (0: unassigned).
int PriorityDigit(const ItemFieldRow& row, int entry);

// The first row out of its range, with the range; row -1 when every value passes.
struct ItemRangeFault {
  int row = -1;
  ItemRange range{};
};
ItemRangeFault CheckItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args,
                               std::span<const ItemValue> values);
// Writes every row through its argument; sets the reset-needed flag (when the window has
// one) when a value of the destructive block changed. Answers false for a text longer
// than its field, which is then not written.
bool StoreItemValues(const ItemWindowSpec& spec, std::span<const ItemArgument> args, std::span<const ItemValue> values);
