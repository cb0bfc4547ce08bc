/*
 * Answers questions about a primary device from one constant table: its name slot, parameter
 * units, description lines, and whether it carries a table or needs a velocity. The two channel
 * types have one row per shape plus one for other shape values; the other types have a single row.
 * Lookups scan the table in order and hand out references or pointers into it, with a separate
 * unknown-device row as the fallback. Comparing devices and converting flags use a type's first
 * row, so the columns they read must be alike on all its rows.
 */
#include "fluvian/sitedata/PrimaryDeviceTypes.h"

#include "fluvian/sitedata/Units.h"

namespace {

// Language slots for the labels of the description lines. One slot can serve several devices, as
// L_DEPTH does for the notch depth in inches and for channel depths.
enum LabelSlots : int {
  L_AREA_UNIT = 341,
  L_CONTRACTION = 366,
  L_SIZE = 367,
  L_ANGLE = 374,
  L_DIAMETER = 377,
  L_WIDTH = 378,
  L_TOP_WIDTH = 379,
  L_BOTTOM_WIDTH = 380,
  L_DEPTH = 381,
  L_SLOPE = 382,
  L_ROUGHNESS = 383,
  L_FLOW_UNIT = 496,
};
// Names a channel whose shape value is none of the four; its row still carries the type's velocity
// and identifying parameters.
constexpr int kUnknownShapeName = 395;   // "Okännt fel"
constexpr int kUnknownDeviceName = 298;  // "FEL 0014: Okänd mätanordning"

using K = DeviceLine;
// A unit's place in a row is its parameter's index from 0, so {FT, 0, 0, 0, FT, FT} gives feet to
// parameters 0, 4 and 5 and no unit to 1, 2 and 3.
constexpr uint16_t FT = UNIT_FT, IN = UNIT_IN;
constexpr DeviceLineRow Line(DeviceLine kind, int label = 0, int param = 0) { return {kind, label, param}; }
// Holds a place among a row's lines: for a Manning channel of unknown shape the first line stays
// empty, while slope and roughness keep the second and third.
constexpr DeviceLineRow kNoLine{};
constexpr DeviceLineRow kSlope = Line(K::Value4, L_SLOPE, 1), kRoughness = Line(K::Value4, L_ROUGHNESS, 2);

// clang-format off
constexpr PrimaryDeviceVariant kVariants[] = {
  // Manning channels, by shape; a shape value that names none still lists slope and roughness.
  {PrimaryDevice::Manning, SHAPE_U,           128, {FT},                true, DeviceTableKind::None, false, 0b001110, -1,
   {Line(K::Length, L_WIDTH, 0), kSlope, kRoughness}},
  {PrimaryDevice::Manning, SHAPE_CIRCULAR,    126, {FT},                true, DeviceTableKind::None, false, 0b001110, -1,
   {Line(K::Length, L_DIAMETER, 0), kSlope, kRoughness}},
  {PrimaryDevice::Manning, SHAPE_RECTANGULAR, 127, {FT},                true, DeviceTableKind::None, false, 0b001110, -1,
   {Line(K::Length, L_WIDTH, 0), kSlope, kRoughness}},
  {PrimaryDevice::Manning, SHAPE_TRAPEZOIDAL, 129, {FT, 0, 0, 0, FT, FT}, true, DeviceTableKind::None, false, 0b001110, -1,
   {Line(K::Length, L_BOTTOM_WIDTH, 0), kSlope, kRoughness, Line(K::Length, L_TOP_WIDTH, 4),
    Line(K::Length, L_DEPTH, 5)}},
  {PrimaryDevice::Manning, kNoShape, kUnknownShapeName, {}, true, DeviceTableKind::None, false, 0b001110, -1, {kNoLine, kSlope, kRoughness}},

  {PrimaryDevice::VNotchWeir,          kAnyShape, 120, {},           true, DeviceTableKind::None, false, 0b000001, -1, {Line(K::Value2, L_ANGLE, 0)}},
  {PrimaryDevice::ContRectWeir,       kAnyShape, 117, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  {PrimaryDevice::NonContRectWeir,    kAnyShape, 118, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  {PrimaryDevice::CipollettiWeir,      kAnyShape, 116, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  // Angle in degrees, notch depth in inches, width, contraction flag.
  {PrimaryDevice::CompoundVNotchWeir, kAnyShape, 121, {0, IN, FT},  true, DeviceTableKind::None, false, 0b001001, 3,
   {Line(K::Value2, L_ANGLE, 0), Line(K::Inches, L_DEPTH, 1), Line(K::Length, L_WIDTH, 2),
    Line(K::Contraction, L_CONTRACTION, 3)}},
  {PrimaryDevice::ThelmarWeir,         kAnyShape, 119, {IN},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Inches, L_SIZE, 0)}},
  {PrimaryDevice::HFlume,              kAnyShape, 105, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  {PrimaryDevice::HLFlume,             kAnyShape, 106, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  {PrimaryDevice::HSFlume,             kAnyShape, 107, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_SIZE, 0)}},
  {PrimaryDevice::LeopoldLagcoFlume,  kAnyShape, 108, {IN},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Inches, L_SIZE, 0)}},
  {PrimaryDevice::PalmerBowlusFlume,  kAnyShape, 109, {IN},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Inches, L_SIZE, 0)}},
  {PrimaryDevice::ParshallFlume,       kAnyShape, 110, {IN},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Inches, L_SIZE, 0)}},
  {PrimaryDevice::TrapezoidalFlume,    kAnyShape, 111, {},           true, DeviceTableKind::None, false, 0b000001, -1,
   {Line(K::TrapezoidSize, L_SIZE, 1)}},
  {PrimaryDevice::Nozzle,               kAnyShape, 114, {FT},         true, DeviceTableKind::None, false, 0, -1, {Line(K::Length, L_DIAMETER, 0)}},
  {PrimaryDevice::HeadFlowTable,      kAnyShape, 112, {},           true, DeviceTableKind::HeadFlow, false, 0, -1,
   {Line(K::Table, L_FLOW_UNIT)}},
  // The coefficients stay as they are: the formula works in the stored units.
  {PrimaryDevice::PowerEquation,       kAnyShape, 115, {FT, UNIT_CFS}, false, DeviceTableKind::None, false, 0, -1,
   {Line(K::PowerEquation)}},
  {PrimaryDevice::LevelOnly,                 kAnyShape, 104, {},           true, DeviceTableKind::None, false, 0, -1, {}},

  // Area-velocity channels, by shape.
  {PrimaryDevice::AreaVelocity, SHAPE_U,           124, {FT, 0, 0, 0, 0, FT},  true, DeviceTableKind::None, true, 0b001000, -1,
   {Line(K::Length, L_WIDTH, 0), Line(K::Length, L_DEPTH, 5)}},
  {PrimaryDevice::AreaVelocity, SHAPE_CIRCULAR,    122, {FT},                  true, DeviceTableKind::None, true, 0b001000, -1,
   {Line(K::Length, L_DIAMETER, 0)}},
  {PrimaryDevice::AreaVelocity, SHAPE_RECTANGULAR, 123, {FT, 0, 0, 0, 0, FT},  true, DeviceTableKind::None, true, 0b001000, -1,
   {Line(K::Length, L_WIDTH, 0), Line(K::Length, L_DEPTH, 5)}},
  {PrimaryDevice::AreaVelocity, SHAPE_TRAPEZOIDAL, 125, {FT, 0, 0, 0, FT, FT}, true, DeviceTableKind::None, true, 0b001000, -1,
   {Line(K::Length, L_BOTTOM_WIDTH, 0), Line(K::Length, L_TOP_WIDTH, 4), Line(K::Length, L_DEPTH, 5)}},
  {PrimaryDevice::AreaVelocity, kNoShape, kUnknownShapeName, {}, true, DeviceTableKind::None, true, 0b001000, -1, {}},

  {PrimaryDevice::AreaVelocityTable,  kAnyShape, 113, {},           true, DeviceTableKind::HeadArea, true, 0, -1,
   {Line(K::Table, L_AREA_UNIT)}},
};
// clang-format on

constexpr PrimaryDeviceVariant kUnknownDevice{
    PrimaryDevice::Unknown, kAnyShape, kUnknownDeviceName, {}, false, DeviceTableKind::None, false, 0, -1, {}};

// These are the types that kVariants lists by shape, without a kAnyShape row. A type listed that
// way but missing here would be searched under kAnyShape and come out as the unknown device.
bool HasShape(PrimaryDevice type) { return type == PrimaryDevice::Manning || type == PrimaryDevice::AreaVelocity; }

}  // namespace

int ShapeOfParameter(float p4) {
  // Compared first so that NaN and values far outside never reach the conversion.
  if (!(p4 > -2.0f && p4 < 3.0f)) return kNoShape;
  // Truncation maps the open range to the codes -1 to 2: -1.7 gives SHAPE_U, -0.5 gives
  // SHAPE_CIRCULAR and 2.9 gives SHAPE_TRAPEZOIDAL.
  return static_cast<int>(p4);
}

std::span<const PrimaryDeviceVariant> PrimaryDeviceVariants() { return kVariants; }

bool IsTableDeviceType(PrimaryDevice type) {
  // The table kind decides, which makes this true for HeadFlowTable and AreaVelocityTable.
  for (const PrimaryDeviceVariant& v : kVariants)
    if (v.type == type && v.table != DeviceTableKind::None) return true;
  return false;
}

bool UsesVelocity(PrimaryDevice type) {
  for (const PrimaryDeviceVariant& v : kVariants)
    if (v.type == type && v.velocity) return true;
  return false;
}

// A channel type needs one of its shape codes or kNoShape here; kAnyShape gives null for it. The
// result points into the constant table and stays valid for the whole run.
const PrimaryDeviceVariant* FindPrimaryDeviceVariantByShape(PrimaryDevice type, int shape) {
  for (const PrimaryDeviceVariant& v : kVariants)
    if (v.type == type && v.shape == shape) return &v;
  return nullptr;
}

namespace {

// The columns that hold for a whole type: its first row, the unknown device's without one.
const PrimaryDeviceVariant& TypeRow(PrimaryDevice type) {
  for (const PrimaryDeviceVariant& v : kVariants)
    if (v.type == type) return v;
  // Its empty mask and its flag of -1 make unknown types compare by number alone and leave their
  // parameters untouched.
  return kUnknownDevice;
}

}  // namespace

bool SameDevice(PrimaryDevice typeA, const float a[6], PrimaryDevice typeB, const float b[6]) {
  if (typeA != typeB) return false;
  // With an empty mask equal types are enough, as for the Parshall flume; the compound V-notch
  // weir's 0b001001 compares parameters 0 and 3.
  const uint8_t identifying = TypeRow(typeA).identifyingParams;
  for (int i = 0; i < 6; ++i)
    if ((identifying & (1u << i)) && !(a[i] == b[i])) return false;
  return true;
}

void ToEquationFlags(PrimaryDevice type, float p[6]) {
  const int flag = TypeRow(type).reversedFlag;
  // Must be applied once, to stored parameters: a second call turns a stored 0, by then 1, back
  // into 0. Only the compound V-notch weir has such a flag, its parameter 3.
  if (flag >= 0) p[flag] = p[flag] == 0.0f ? 1.0f : 0.0f;
}

const PrimaryDeviceVariant& FindPrimaryDeviceVariant(PrimaryDevice type, float p4) {
  // p4 matters for the channel types only. For a Manning channel 1.5 finds the rectangular row and
  // 7 the kNoShape row, so the fallback below is left to types without a row.
  const PrimaryDeviceVariant* v =
      FindPrimaryDeviceVariantByShape(type, HasShape(type) ? ShapeOfParameter(p4) : kAnyShape);
  return v ? *v : kUnknownDevice;
}
