#pragma once
// The parameter dialogs of the primary devices (weirs, flumes, the nozzle, the power
// equation and the channel shapes), described as rows: each dialog names its kinds (the
// device each kind makes), its number fields (the parameter, the unit list, the accepted
// range per unit) and its size lists. One engine opens and stores every dialog over
// those rows; the dialog windows only move values between the rows and their children.
#include <span>
#include <string>

#include "fluvian/flow/DeviceChooser.h"
#include "fluvian/flow/PrimaryDeviceRef.h"

// The units a field's list offers, item i standing for a unit code.
enum class DeviceUnits : unsigned char {
  None,   // no list; the field's fixed unit is written (or none)
  InCm,   // "in." (7), "cm" (8)
  Level,  // "in.", "cm", "ft", "m" (7..10)
  Flow,   // "afd" .. "mg/d" (15..30)
};

// Accepted values of a field in one unit; both bounds included unless the minimum is
// marked exclusive. Compared on the 32-bit values the field stores.
struct DeviceRange {
  float minimum = 0.0f;
  float maximum = 0.0f;
  int width = 6;
  int precision = 2;
  bool minimumExclusive = false;
};

// Field flags.
enum : unsigned {
  FIELD_CM_ON_OPEN = 1u << 0,         // converted to cm on opening and written back at once
  FIELD_DIFFERS_FROM_PREV = 1u << 2,  // refused (error 61) when it equals the field before
  FIELD_LEVEL_FACTOR = 1u << 3,       // its unit list also writes the level factor (param 5)
  FIELD_FLOW_FACTOR = 1u << 4,        // its unit list also writes the flow factor (param 6)
  FIELD_COPY_TO_P6 = 1u << 5,         // the value is written to parameter 6 as well
  FIELD_FT_M_AS_CM = 1u << 6,         // a length stored in ft, m or mm is shown in cm
};

struct DeviceField {
  const char* child;      // the number field
  int param;              // 0..5; -1: a unit list alone (no number)
  const char* unitChild;  // the unit list; null for none
  DeviceUnits units;
  int unitSlot;           // 0..5: the unit code written for the list; -1 none
  int fixedUnit;          // the unit written without a list; 0 none
  DeviceRange ranges[2];  // by unit item for InCm, else ranges[0]
  unsigned kinds;         // bit k: the field is used by kind k (disabled otherwise)
  unsigned flags;
};

// One choice of a size list: its text (or language slot) and the values it stores.
struct DeviceSizeChoice {
  const char* text;  // null: the language slot's text
  int slot;
  float first;   // parameter 1
  float second;  // parameter 2 (trapezoidal flume's size index)
};

enum class DeviceSizeMatch : unsigned char {
  Exact,      // the item whose size equals parameter 1 as a 32-bit float
  ExactFlag,  // the item whose value equals parameter 4 (the contraction flag)
  Trapezoid,  // 60: parameter 2, 45: parameter 2 + 3, truncated
};

struct DeviceKind {
  int kind;
  int titleSlot;
  PrimaryDevice type;
  int shape;                                // written into parameter 4; kAnyShape: not written
  std::span<const DeviceSizeChoice> sizes;  // the size list of a list dialog
};

enum class DeviceCheckOrder : unsigned char {
  All,          // every used field is checked, each refusal shows its message
  StopAtFirst,  // the first refusal ends the checks
  FirstGates,   // a refused first field ends the checks; the others are all checked
};

struct DeviceDialogSpec {
  const char* dialogClass;
  const char* layout;
  std::span<const DeviceKind> kinds;
  std::span<const DeviceField> fields;
  DeviceCheckOrder order;
  const char* rangeText;  // the child showing "Ange: min - max" of the first field; null none
  // A size list: the combo box, the parameter its value goes to, the unit written.
  const char* sizeChild;
  int sizeParam;   // -1: no list; 0..5
  int sizeSecond;  // the parameter of a choice's second value; -1 none
  int sizeUnit;    // the unit code of parameter 1 written with a choice; 0 none
  DeviceSizeMatch sizeMatch;
  bool sizesInLayout;  // the layout holds the list's items
};

constexpr int kMaxDeviceFields = 6;

// What the window shows on opening, and what it reads back on OK.
struct DeviceDialogValues {
  double values[kMaxDeviceFields] = {};
  bool readable[kMaxDeviceFields] = {true, true, true, true, true, true};
  int unitIndex[kMaxDeviceFields] = {};  // -1: no current item
  int sizeIndex = -1;                    // -1: no current item (a stored size the list lacks)
};

// Every device dialog, and the one of a class name; null for a name that is none.
std::span<const DeviceDialogSpec> DeviceDialogSpecs();
const DeviceDialogSpec* FindDeviceDialogSpec(const char* dialogClass);
const DeviceKind* FindDeviceKind(const DeviceDialogSpec& spec, int kind);
bool FieldUsed(const DeviceField& field, int kind);

// The unit codes a list offers, in item order.
std::span<const int> DeviceUnitCodes(DeviceUnits units);
// The item of a unit code in a list; the Part's fallback: InCm "in." for 7 and "cm" for
// any other code, Level and Flow their first item for a code they lack.
int DeviceUnitIndex(DeviceUnits units, int code);
// The text of a size choice.
std::string DeviceSizeText(const DeviceSizeChoice& choice);

// The reference a dialog is given: only the pointers the chooser's row hands over.
PrimaryDeviceRef RestrictDeviceRef(const PrimaryDeviceRef& ref, std::span<const DeviceArg> args);

// Opening: the values and current items to show. Fields marked FIELD_CM_ON_OPEN are
// converted to centimetres and written back through the reference at once.
DeviceDialogValues OpenDeviceDialog(const DeviceDialogSpec& spec, int kind, const PrimaryDeviceRef& ref);

// "Ange:   1.00 - 960.00" of the first field in the unit of that item; "" without one.
std::string DeviceRangeText(const DeviceDialogSpec& spec, int kind, int unitIndex);

// OK: checks the values read back (messages through the shell's message window) and,
// when none is refused, writes type, shape, values and units through the reference.
// 0 when stored, 1 when refused (nothing written).
int StoreDeviceDialog(const DeviceDialogSpec& spec, int kind, const PrimaryDeviceRef& ref,
                      const DeviceDialogValues& values);
