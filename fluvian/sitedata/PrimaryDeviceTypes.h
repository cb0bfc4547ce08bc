#pragma once
// Primary-device types: the codes that site files, programs and the flow calculator
// share, and one row per device (per shape for the two channel types) with its name,
// the units its parameters have in the flow computation and the lines that describe
// it. The unit code functions walk these rows; nothing else switches on the type.
#include <cstdint>
#include <span>

// Primary-device types. Site files and instrument programs keep the type as a number
// (16-bit in site files, where -1 means no device); everything that compares or looks up
// a type takes a PrimaryDevice, made from the stored number by PrimaryDeviceOf and turned
// back by StoredNumber. 14 and 15 are not assigned.
enum class PrimaryDevice : int {
  Manning = 0,
  VNotchWeir = 1,
  ContRectWeir = 2,
  NonContRectWeir = 3,
  CipollettiWeir = 4,
  CompoundVNotchWeir = 5,
  ThelmarWeir = 6,
  HFlume = 7,
  HLFlume = 8,
  HSFlume = 9,
  LeopoldLagcoFlume = 10,
  PalmerBowlusFlume = 11,
  ParshallFlume = 12,
  TrapezoidalFlume = 13,
  Nozzle = 16,
  HeadFlowTable = 17,
  PowerEquation = 18,
  LevelOnly = 19,
  AreaVelocity = 20,
  AreaVelocityTable = 21,
  Unknown = 22,  // no or an unknown device
};
// The type of a stored number. A number that names no type keeps its value: every query
// treats it as an unknown device, and two different such numbers stay different devices.
constexpr PrimaryDevice PrimaryDeviceOf(int stored) { return static_cast<PrimaryDevice>(stored); }
// The number a type is stored as.
constexpr int StoredNumber(PrimaryDevice type) { return static_cast<int>(type); }
// The type stored for a site without a device.
constexpr int kNoStoredDevice = -1;

// Shape codes of the Manning and area-velocity channels (parameter 4).
enum ChannelShape : int {
  SHAPE_U = -1,
  SHAPE_CIRCULAR = 0,
  SHAPE_RECTANGULAR = 1,
  SHAPE_TRAPEZOIDAL = 2,
};
// Rows of the device types that have no shape.
constexpr int kAnyShape = -100;
// A parameter 4 that names none of the four shapes (also NaN or out of range).
constexpr int kNoShape = -101;

// Parameter 4 of a channel as a shape code: truncated toward zero, kNoShape when it names
// none of the four shapes.
int ShapeOfParameter(float p4);

// What one description line of a device shows.
enum class DeviceLine : uint8_t {
  None,
  Length,         // "%-*s%.2f %s": the parameter's own unit when stored units are shown, else ft
  Inches,         // "%-*s%.2f %s" with "in."
  Value2,         // "%-*s%.2f"
  Value4,         // "%-*s%.4f"
  Contraction,    // "%s  %s": with or without contraction, by the parameter being 1.0
  TrapezoidSize,  // "%s  %s": the trapezoidal flume's size name, when it has one
  Table,          // four lines: head unit, second unit (label slot), heading, rule
  PowerEquation,  // two lines: the formula with its coefficients
};

struct DeviceLineRow {
  DeviceLine kind = DeviceLine::None;
  int labelSlot = 0;
  int param = 0;  // 0..5
};

// How a table device's first two parameters come from its table units.
enum class DeviceTableKind : uint8_t { None, HeadFlow, HeadArea };

struct PrimaryDeviceVariant {
  PrimaryDevice type;
  int shape;          // kAnyShape, a ChannelShape or kNoShape
  int nameSlot;       // language slot of the device's name
  uint16_t units[6];  // each parameter's unit in the flow computation; 0: none
  bool toFeet;        // parameters whose unit is ft are converted from their stored unit
  DeviceTableKind table;
  bool velocity;  // the flow comes from the level and a velocity
  // Bit i: parameter i tells two installations of the type apart, so two devices of the
  // type are the same only when these parameters are equal. Alike on every row of a type.
  uint8_t identifyingParams;
  // The parameter whose stored 0/1 flag is the reverse of the flow equation's; -1: none.
  int8_t reversedFlag;
  DeviceLineRow lines[5];  // description line i from row i
};

// Every row: types 0..21 (0 and 20 once per shape and once for any other shape value).
std::span<const PrimaryDeviceVariant> PrimaryDeviceVariants();
// The row of a device; a type without a row (14, 15, negative, above 21) gives the row
// of an unknown device, named "FEL 0014: Okänd mätanordning".
const PrimaryDeviceVariant& FindPrimaryDeviceVariant(PrimaryDevice type, float p4);
// Types whose setting carries a head/flow (or head/area) table.
bool IsTableDeviceType(PrimaryDevice type);
// Types whose flow needs a velocity besides the level.
bool UsesVelocity(PrimaryDevice type);
// The row of a type and shape code (kAnyShape for types without one); null when none.
const PrimaryDeviceVariant* FindPrimaryDeviceVariantByShape(PrimaryDevice type, int shape);
// Whether two devices are the same: equal types and equal identifying parameters
// (compared exactly, so NaN matches nothing).
bool SameDevice(PrimaryDevice typeA, const float a[6], PrimaryDevice typeB, const float b[6]);
// Turns stored parameters into the flow equation's: a reversed flag becomes 1 when it is
// stored as 0, else 0.
void ToEquationFlags(PrimaryDevice type, float p[6]);
