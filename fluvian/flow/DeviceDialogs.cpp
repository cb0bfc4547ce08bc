/*
 * Describes the device dialogs as constant tables and serves them all with one routine to open and
 * one to store. A spec names the window, the kinds it can edit, its value fields with ranges and
 * units, and an optional size list; the kind number picks the device and masks out fields.
 * OpenDeviceDialog reads the settings through a PrimaryDeviceRef into DeviceDialogValues, and
 * StoreDeviceDialog checks the edited values before it writes any of them back. Opening can write
 * too: a field with FIELD_CM_ON_OPEN has its stored length converted to centimetres at that point.
 */
#include "fluvian/flow/DeviceDialogs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "fluvian/flow/FlowEquation.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr unsigned ALL = ~0u;
// Bit n stands for kind number n, the form FieldUsed tests: K3 | K4 keeps a field for kinds 3 and
// 4.
constexpr unsigned K0 = 1u << 0, K1 = 1u << 1, K2 = 1u << 2, K3 = 1u << 3, K4 = 1u << 4;
constexpr int ANY = kAnyShape;
constexpr int kErrorSameWidths = 61;  // the trapezoid's top and bottom widths are equal

// The positions are the unit indexes used elsewhere: RangeOf and OpenDeviceDialog take index 1 as
// centimetres and DeviceUnitIndex returns 0 for inches, so the order must not change on its own.
constexpr int kInCm[] = {UNIT_IN, UNIT_CM};
constexpr int kLevel[] = {UNIT_IN, UNIT_CM, UNIT_FT, UNIT_M};
constexpr int kFlow[] = {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// clang-format off
using R = DeviceRange;
// Fills the second range of fields without an inch/centimetre list. RangeOf does not reach it
// there, as it takes the second range just for InCm fields.
constexpr R kNoRange{};
constexpr R kAngle{22.5f, 120.0f};
constexpr R kSlope{0.00001f, 1.0f, 6, 5};
constexpr R kRoughness{0.001f, 0.75f, 6, 4};
constexpr R kLengthIn{4.0f, 999.99f}, kLengthCm{10.16f, 2540.0f};

// ---- weirs
constexpr DeviceKind kCrestKinds[] = {
    {1, 116, PrimaryDevice::CipollettiWeir, ANY, {}},
    {2, 117, PrimaryDevice::ContRectWeir, ANY, {}},
    {3, 118, PrimaryDevice::NonContRectWeir, ANY, {}},
};
// The two ranges are the same limits in either unit: 960 in times 2.54 is 2438.4 cm.
constexpr DeviceField kCrestFields[] = {
    {"RP_WEIR_CIPO_SIZE", 0, "RP_WEIR_CIPO_UNITS", DeviceUnits::InCm, 0, 0,
     {R{1.0f, 960.0f}, R{2.54f, 2438.4f}}, ALL, 0},
};

// Kind -1 marks a dialog with a single device; FindDeviceKind lets it match whatever number is
// asked for.
constexpr DeviceKind kVNotchKinds[] = {{-1, 120, PrimaryDevice::VNotchWeir, ANY, {}}};
constexpr DeviceField kVNotchFields[] = {
    {"RP_WEIR_VNOTCH_ANGLE", 0, nullptr, DeviceUnits::None, -1, 0, {kAngle, kNoRange}, ALL, 0},
};

// The flag in parameter 4 as every stored setting keeps it: 1.0 without end contractions.
constexpr DeviceSizeChoice kContraction[] = {
    {nullptr, 375, 0.0f, 0.0f},  // "RP_WEIR_CVNOTCH_CONTRACTED"
    {nullptr, 376, 1.0f, 0.0f},  // "RP_WEIR_CVNOTCH_NON_CONTRACTED"
};
constexpr DeviceKind kCompoundKinds[] = {{-1, 121, PrimaryDevice::CompoundVNotchWeir, ANY, kContraction}};
// The width and the depth must be above 0, as the equation requires.
constexpr DeviceField kCompoundFields[] = {
    {"RP_WEIR_CVNOTCH_ANGLE", 0, nullptr, DeviceUnits::None, -1, 0, {kAngle, kNoRange}, ALL, 0},
    {"RP_WEIR_CVNOTCH_WIDTH", 2, nullptr, DeviceUnits::None, 2, UNIT_IN, {R{0.0f, 120.0f, 6, 2, true}, kNoRange},
     ALL, 0},
    {"RP_WEIR_CVNOTCH_DEPTH", 1, nullptr, DeviceUnits::None, -1, 0, {R{0.0f, 120.0f, 6, 2, true}, kNoRange}, ALL, 0},
};

// ---- flumes and the Thelmar weir
constexpr DeviceSizeChoice kHSizes[] = {{"0.5", 0, 0.5f, 0}, {"0.75", 0, 0.75f, 0}, {"1.0", 0, 1.0f, 0},
                                        {"1.5", 0, 1.5f, 0}, {"2.0", 0, 2.0f, 0},   {"2.5", 0, 2.5f, 0},
                                        {"3.0", 0, 3.0f, 0}, {"4.5", 0, 4.5f, 0}};
constexpr DeviceSizeChoice kHLSizes[] = {{"3.5", 0, 3.5f, 0}, {"4.0", 0, 4.0f, 0}};
constexpr DeviceSizeChoice kHSSizes[] = {{"0.4", 0, 0.4f, 0}, {"0.6", 0, 0.6f, 0}, {"0.8", 0, 0.8f, 0},
                                         {"1.0", 0, 1.0f, 0}};
constexpr DeviceKind kHFlumeKinds[] = {
    {1, 105, PrimaryDevice::HFlume, ANY, kHSizes},
    {2, 106, PrimaryDevice::HLFlume, ANY, kHLSizes},
    {3, 107, PrimaryDevice::HSFlume, ANY, kHSSizes},
};

// Text and value come from the same literal, so the list cannot show one size and store another:
// S(10.0) yields "10.0" and 10.0f.
#define S(v) {#v, 0, float(v), 0}
constexpr DeviceSizeChoice kLeopoldLagco[] = {S(4.0),  S(6.0),  S(8.0),  S(10.0), S(15.0), S(18.0),
                                              S(20.0), S(21.0), S(24.0), S(27.0), S(30.0), S(36.0),
                                              S(42.0), S(48.0), S(54.0), S(60.0), S(66.0), S(72.0)};
constexpr DeviceSizeChoice kPalmerBowlus[] = {S(4.0),  S(6.0),  S(8.0),  S(10.0), S(12.0), S(15.0),
                                              S(18.0), S(21.0), S(24.0), S(27.0), S(30.0), S(36.0),
                                              S(42.0), S(48.0), S(60.0), S(72.0)};
constexpr DeviceSizeChoice kParshall[] = {S(1.0),  S(2.0),  S(3.0),  S(6.0),  S(9.0),   S(12.0),
                                          S(18.0), S(24.0), S(36.0), S(48.0), S(60.0),  S(72.0),
                                          S(84.0), S(96.0), S(108.0), S(120.0), S(144.0)};
constexpr DeviceSizeChoice kThelmar[] = {S(6.0), S(8.0), S(10.0), S(12.0), S(15.0)};
#undef S
constexpr DeviceKind kFlumeSizeKinds[] = {
    {1, 108, PrimaryDevice::LeopoldLagcoFlume, ANY, kLeopoldLagco},
    {2, 109, PrimaryDevice::PalmerBowlusFlume, ANY, kPalmerBowlus},
    {3, 110, PrimaryDevice::ParshallFlume, ANY, kParshall},
    {4, 119, PrimaryDevice::ThelmarWeir, ANY, kThelmar},
};

// Side angle and size index of each trapezoidal flume model.
constexpr DeviceSizeChoice kTrapFlume[] = {
    {nullptr, 368, 60.0f, 0.0f}, {nullptr, 369, 60.0f, 1.0f}, {nullptr, 370, 60.0f, 2.0f},
    {nullptr, 371, 45.0f, 0.0f}, {nullptr, 372, 45.0f, 1.0f},
};
constexpr DeviceKind kTrapFlumeKinds[] = {{-1, 111, PrimaryDevice::TrapezoidalFlume, ANY, kTrapFlume}};

// ---- formulas
constexpr DeviceKind kNozzleKinds[] = {{-1, 114, PrimaryDevice::Nozzle, ANY, {}}};
// There is no unit list, so the diameter is typed in inches and UnitCodeOf supplies the fixed unit
// for slot 0.
constexpr DeviceField kNozzleFields[] = {
    {"RP_NOZZLE_DIAMETER", 0, nullptr, DeviceUnits::None, 0, UNIT_IN, {R{2.0f, 36.0f, 6, 3}, kNoRange}, ALL, 0},
};

// The coefficients are held to what the power equation accepts.
constexpr R kCoefficient{-999.999f, 999.999f, 7, 2};
constexpr R kExponent{1.0f, 9.99f, 4, 2};
constexpr DeviceKind kPowerKinds[] = {{-1, 115, PrimaryDevice::PowerEquation, ANY, {}}};
// The last two rows are unit lists without a value. They pass no range check, and their flags make
// the store derive the conversion factors in parameters 5 and 6.
constexpr DeviceField kPowerFields[] = {
    {"RP_PE_ITEM1", 0, nullptr, DeviceUnits::None, -1, 0, {kCoefficient, kNoRange}, ALL, 0},
    {"RP_PE_POWER1", 1, nullptr, DeviceUnits::None, -1, 0, {kExponent, kNoRange}, ALL, 0},
    {"RP_PE_ITEM2", 2, nullptr, DeviceUnits::None, -1, 0, {kCoefficient, kNoRange}, ALL, 0},
    {"RP_PE_POWER2", 3, nullptr, DeviceUnits::None, -1, 0, {kExponent, kNoRange}, ALL, 0},
    {nullptr, -1, "RP_PE_LEVEL_UNITS", DeviceUnits::Level, 0, 0, {}, ALL, FIELD_LEVEL_FACTOR},
    {nullptr, -1, "RP_PR_FLOW_UNITS", DeviceUnits::Flow, 1, 0, {}, ALL, FIELD_FLOW_FACTOR},
};

// ---- channels
constexpr DeviceKind kCircularKinds[] = {
    {0, 126, PrimaryDevice::Manning, SHAPE_CIRCULAR, {}},
    {1, 122, PrimaryDevice::AreaVelocity, SHAPE_CIRCULAR, {}},
};
// A pipe is as deep as its diameter, so the diameter is also copied to parameter 6, the depth
// slot. Slope and roughness belong to Manning's equation and are limited to kind 0.
constexpr DeviceField kCircularFields[] = {
    {"RP_CIRC_DIAMETER", 0, "RP_CIRC_PIPE_UNITS", DeviceUnits::InCm, 0, 0, {R{4.0f, 240.0f}, R{10.16f, 609.6f}},
     ALL, FIELD_CM_ON_OPEN | FIELD_COPY_TO_P6},
    {"RP_CIRC_SLOPE", 1, nullptr, DeviceUnits::None, -1, 0, {kSlope, kNoRange}, K0, 0},
    {"RP_CIRC_ROUGH", 2, nullptr, DeviceUnits::None, -1, 0, {kRoughness, kNoRange}, K0, 0},
};

constexpr DeviceKind kRectKinds[] = {
    {1, 127, PrimaryDevice::Manning, SHAPE_RECTANGULAR, {}},
    {2, 128, PrimaryDevice::Manning, SHAPE_U, {}},
    {3, 123, PrimaryDevice::AreaVelocity, SHAPE_RECTANGULAR, {}},
    {4, 124, PrimaryDevice::AreaVelocity, SHAPE_U, {}},
};
// The masks split the kinds by equation: Manning (1 and 2) asks for slope and roughness,
// area-velocity (3 and 4) for the depth. The width stays first because the FirstGates order ends
// the check when the first field in use fails.
constexpr DeviceField kRectFields[] = {
    {"RP_RECT_WIDTH", 0, "RP_RECT_WIDTH_UNITS", DeviceUnits::InCm, 0, 0, {kLengthIn, kLengthCm}, ALL,
     FIELD_CM_ON_OPEN},
    {"RP_RECT_DEPTH", 5, "RP_RECT_DEPTH_UNITS", DeviceUnits::InCm, 5, 0, {kLengthIn, kLengthCm}, K3 | K4,
     FIELD_FT_M_AS_CM},
    {"RP_RECT_SLOPE", 1, nullptr, DeviceUnits::None, -1, 0, {kSlope, kNoRange}, K1 | K2, 0},
    {"RP_RECT_ROUGH", 2, nullptr, DeviceUnits::None, -1, 0, {kRoughness, kNoRange}, K1 | K2, 0},
};

constexpr DeviceKind kTrapKinds[] = {
    {0, 129, PrimaryDevice::Manning, SHAPE_TRAPEZOIDAL, {}},
    {1, 125, PrimaryDevice::AreaVelocity, SHAPE_TRAPEZOIDAL, {}},
};
// The bottom width must stand directly before the top width, since FIELD_DIFFERS_FROM_PREV
// compares a field with the value field checked before it.
constexpr DeviceField kTrapFields[] = {
    {"RP_TRAP_BOTTOM", 0, "RP_TRAP_BOTTOM_UNITS", DeviceUnits::InCm, 0, 0, {kLengthIn, kLengthCm}, ALL,
     FIELD_CM_ON_OPEN},
    {"RP_TRAP_TOP", 4, "RP_TRAP_TOP_UNITS", DeviceUnits::InCm, 4, 0, {kLengthIn, kLengthCm}, ALL,
     FIELD_DIFFERS_FROM_PREV | FIELD_FT_M_AS_CM},
    {"RP_TRAP_DEPTH", 5, "RP_TRAP_DEPTH_UNITS", DeviceUnits::InCm, 5, 0, {kLengthIn, kLengthCm}, ALL,
     FIELD_FT_M_AS_CM},
    {"RP_TRAP_SLOPE", 1, nullptr, DeviceUnits::None, -1, 0, {kSlope, kNoRange}, K0, 0},
    {"RP_TRAP_ROUGH", 2, nullptr, DeviceUnits::None, -1, 0, {kRoughness, kNoRange}, K0, 0},
};

using O = DeviceCheckOrder;
using M = DeviceSizeMatch;
// The first column is compared as text and must match the dialog classes in the chooser's rows.
// Where the size parameter is -1 there is no size list, and the match mode is not read because
// MatchSize returns before its switch.
constexpr DeviceDialogSpec kSpecs[] = {
  {"WeirCrestWindow", "RP_WEIR_CIPO_WIN", kCrestKinds, kCrestFields, O::All, "RP_WEIR_CIPO_STATUS",
   nullptr, -1, -1, 0, M::Exact, false},
  {"VNotchWindow", "RP_WEIR_VNOTCH_WIN", kVNotchKinds, kVNotchFields, O::All, "RP_WEIR_VNOTCH_STATUS",
   nullptr, -1, -1, 0, M::Exact, false},
  {"CompoundVNotchWindow", "RP_WEIR_CVNOTCH_WIN", kCompoundKinds, kCompoundFields, O::All, nullptr,
   "RP_WEIR_CVNOTCH_MODE", 3, -1, 0, M::ExactFlag, true},
  {"HFlumeWindow", "RP_FLUME_H_WIN", kHFlumeKinds, {}, O::All, nullptr,
   "RP_FLUME_H_SIZE", 0, -1, UNIT_FT, M::Exact, false},
  {"FlumeSizeWindow", "RP_FLUME_LL_WIN", kFlumeSizeKinds, {}, O::All, nullptr,
   "RP_FLUME_LL_SIZE", 0, -1, UNIT_IN, M::Exact, false},
  {"TrapFlumeWindow", "RP_FLUME_TRAP_WIN", kTrapFlumeKinds, {}, O::All, nullptr,
   "RP_FLUME_TRAP_SIZE", 0, 1, 0, M::Trapezoid, true},
  {"NozzleWindow", "RP_NOZZLE_WIN", kNozzleKinds, kNozzleFields, O::All, "RP_NOZZLE_STAT",
   nullptr, -1, -1, 0, M::Exact, false},
  {"PowerEquationWindow", "RP_POWER_EQUATION_WIN", kPowerKinds, kPowerFields, O::StopAtFirst, nullptr,
   nullptr, -1, -1, 0, M::Exact, false},
  {"CircularPipeWindow", "RP_CIRCULAR_PIPE_WIN", kCircularKinds, kCircularFields, O::All, nullptr,
   nullptr, -1, -1, 0, M::Exact, false},
  {"RectChannelWindow", "RP_RECT_CHANNEL_WIN", kRectKinds, kRectFields, O::FirstGates, nullptr,
   nullptr, -1, -1, 0, M::Exact, false},
  {"TrapChannelWindow", "RP_TRAP_CHANNEL_WIN", kTrapKinds, kTrapFields, O::StopAtFirst, nullptr,
   nullptr, -1, -1, 0, M::Exact, false},
};
// clang-format on

bool InRange(float v, const DeviceRange& r) {
  // Refuses NaN and both infinities, so the comparisons below see ordinary numbers.
  if (!std::isfinite(v)) return false;
  // An exclusive minimum refuses the limit itself: a notch width of 0 fails and 0.01 passes, while
  // a slope of exactly 0.00001 is accepted. Value and limits are both floats, so a typed limit
  // compares equal to its constant.
  if (r.minimumExclusive ? !(v > r.minimum) : !(v >= r.minimum)) return false;
  return v <= r.maximum;
}

const DeviceRange& RangeOf(const DeviceField& f, int unitIndex) {
  // The index alone is not enough: index 1 also occurs in the level and flow lists, whose fields
  // have no second range. An index of -1 takes the first range.
  return f.units == DeviceUnits::InCm && unitIndex == 1 ? f.ranges[1] : f.ranges[0];
}

int UnitCodeOf(const DeviceField& f, int unitIndex) {
  std::span<const int> codes = DeviceUnitCodes(f.units);
  // A field without a list uses its fixed unit, where 0 means none. With a list, an index out of
  // bounds falls back to the first code.
  if (codes.empty()) return f.fixedUnit;
  return codes[unitIndex >= 0 && unitIndex < int(codes.size()) ? size_t(unitIndex) : 0];
}

// Equal in inches, or equal in feet as the 32-bit values the trapezoid's equation
// compares (converted as the report engine and as the simulator convert them), so that
// no pair the dialog accepts is refused by the equation.
bool SameWidth(float a, int ua, float b, int ub) {
  const auto from = [](int u) { return uint16_t(u); };
  // Both widths are converted to one unit first, so 10 in and 25.4 cm can be recognised as equal.
  // This test compares doubles; the two below round to float, where widths that differ only in the
  // last digits become equal too.
  if (ConvertMeasure(double(a), from(ua), UNIT_IN) == ConvertMeasure(double(b), from(ub), UNIT_IN)) return true;
  if (static_cast<float>(ConvertMeasure(double(a), from(ua), UNIT_FT)) ==
      static_cast<float>(ConvertMeasure(double(b), from(ub), UNIT_FT)))
    return true;
  return static_cast<float>(ConvertUnits(double(a), from(ua), UNIT_FT)) ==
         static_cast<float>(ConvertUnits(double(b), from(ub), UNIT_FT));
}

// Lengths that the inch/centimetre list cannot show. Any other code, 0 included, is left out, so
// OpenDeviceDialog does not convert a value of unknown unit.
bool IsLengthUnit(int code) { return code == UNIT_FT || code == UNIT_M || code == UNIT_MM; }

// Finds the list row that stands for the stored size. -1 means no row fits, and StoreDeviceDialog
// then leaves the stored size alone.
int MatchSize(const DeviceDialogSpec& spec, const DeviceKind& kind, const PrimaryDeviceRef& ref) {
  const float* p = spec.sizeParam >= 0 ? ref.params[spec.sizeParam] : nullptr;
  if (!p) return -1;
  const int n = int(kind.sizes.size());
  switch (spec.sizeMatch) {
    case DeviceSizeMatch::Exact:
      // Exact float comparison works because the store writes these same constants: 0.4f reads
      // back as 0.4f, while a stored 0.45 matches no row.
      for (int i = 0; i < n; ++i)
        if (kind.sizes[size_t(i)].first == *p) return i;
      return -1;
    case DeviceSizeMatch::ExactFlag:
      for (int i = 0; i < n; ++i)
        if (kind.sizes[size_t(i)].first == *p) return i;
      return 0;  // any other flag reads as with end contractions
    case DeviceSizeMatch::Trapezoid: {
      const float* size = spec.sizeSecond >= 0 ? ref.params[spec.sizeSecond] : nullptr;
      // NaN would pass both bounds tests on the index below, since comparisons with it are false,
      // and would then be cast to an array index.
      if (!size || !std::isfinite(*size)) return -1;
      double index;
      if (*p == 60.0f) {
        index = std::trunc(double(*size));
      } else if (*p == 45.0f) {
        // The 45 degree models start at row 3 of kTrapFlume, so size index 1 gives row 4. Moving
        // or adding rows there changes this offset. The check of the row's angle below also
        // catches 60 with size index 3, which would land on a 45 degree row.
        index = std::trunc(double(*size) + 3.0);
      } else {
        return -1;
      }
      // A pair the list does not hold (45 with size index 2) is no model of it.
      if (index < 0 || index >= n || kind.sizes[size_t(index)].first != *p) return -1;
      return int(index);
    }
  }
  return -1;
}

}  // namespace

std::span<const DeviceDialogSpec> DeviceDialogSpecs() { return kSpecs; }

const DeviceDialogSpec* FindDeviceDialogSpec(const char* dialogClass) {
  if (!dialogClass) return nullptr;
  for (const DeviceDialogSpec& s : kSpecs)
    if (std::strcmp(s.dialogClass, dialogClass) == 0) return &s;
  return nullptr;
}

const DeviceKind* FindDeviceKind(const DeviceDialogSpec& spec, int kind) {
  // Null means that the dialog does not edit this kind; StoreDeviceDialog then refuses the store.
  for (const DeviceKind& k : spec.kinds)
    if (k.kind == kind || k.kind < 0) return &k;
  return nullptr;
}

bool FieldUsed(const DeviceField& field, int kind) {
  // Kinds without a bit of their own, such as -1, use every field; testing them first also avoids
  // shifting by a negative or too large count. For the mask K3 | K4, which is 24, kind 3 leaves 3
  // with its low bit set, and kind 1 leaves 12 with it clear.
  return kind < 0 || kind >= 32 || ((field.kinds >> kind) & 1u) != 0;
}

std::span<const int> DeviceUnitCodes(DeviceUnits units) {
  switch (units) {
    case DeviceUnits::InCm:
      return kInCm;
    case DeviceUnits::Level:
      return kLevel;
    case DeviceUnits::Flow:
      return kFlow;
    default:
      return {};
  }
}

int DeviceUnitIndex(DeviceUnits units, int code) {
  // Everything but inches counts as centimetres here, feet and an unset code included, which is
  // why OpenDeviceDialog converts such lengths to centimetres for display.
  if (units == DeviceUnits::InCm) return code == UNIT_IN ? 0 : 1;
  std::span<const int> codes = DeviceUnitCodes(units);
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return int(i);
  // An unknown code selects the first entry of a list; -1 is kept for fields that have no list.
  return codes.empty() ? -1 : 0;
}

std::string DeviceSizeText(const DeviceSizeChoice& choice) { return choice.text ? choice.text : LangText(choice.slot); }

// Copies just the pointers that the dialog is built with, so that it cannot reach other settings.
PrimaryDeviceRef RestrictDeviceRef(const PrimaryDeviceRef& ref, std::span<const DeviceArg> args) {
  PrimaryDeviceRef out;
  for (DeviceArg a : args) {
    switch (a) {
      case DeviceArg::Type:
        out.type = ref.type;
        break;
      case DeviceArg::Reference:
        // The whole reference was asked for, so the rest of the list no longer matters.
        return ref;
      case DeviceArg::Kind:
        break;
      default: {
        const int i = int(a) - int(DeviceArg::P1);
        if (i < 6) {
          out.params[i] = ref.params[i];
        } else {
          out.units[i - 6] = ref.units[i - 6];
        }
      }
    }
  }
  return out;
}

DeviceDialogValues OpenDeviceDialog(const DeviceDialogSpec& spec, int kind, const PrimaryDeviceRef& ref) {
  DeviceDialogValues v;
  const DeviceKind* k = FindDeviceKind(spec, kind);
  // Fields are read whatever the kind, and values and unit indexes share the field's position in
  // the spec; the store relies on that same numbering. A missing parameter reads as 0.
  for (size_t i = 0; i < spec.fields.size() && i < kMaxDeviceFields; ++i) {
    const DeviceField& f = spec.fields[i];
    float* p = f.param >= 0 ? ref.params[f.param] : nullptr;
    int32_t* u = f.unitSlot >= 0 ? ref.units[f.unitSlot] : nullptr;
    double value = p ? double(*p) : 0.0;
    int index = -1;
    if (f.unitChild) {
      const int code = u ? *u : 0;
      index = DeviceUnitIndex(f.units, code);
      if (f.flags & FIELD_CM_ON_OPEN) {
        // The first length is held in centimetres from here on, OK or not.
        if (p && u && code != UNIT_CM) {
          *p = static_cast<float>(ConvertUnits(value, uint16_t(code), UNIT_CM));
          *u = UNIT_CM;
          // Read back after the rounding to float, so that the dialog shows what is now stored.
          value = double(*p);
        }
        // The centimetre entry of kInCm, matching the unit just stored.
        index = 1;
      } else if ((f.flags & FIELD_FT_M_AS_CM) && IsLengthUnit(code)) {
        // A length kept in another unit is shown in centimetres, the item then current,
        // so that OK stores what the user sees.
        value = ConvertUnits(value, uint16_t(code), UNIT_CM);
      }
    }
    v.values[i] = value;
    v.unitIndex[i] = index;
  }
  if (k && spec.sizeParam >= 0) v.sizeIndex = MatchSize(spec, *k, ref);
  return v;
}

std::string DeviceRangeText(const DeviceDialogSpec& spec, int kind, int unitIndex) {
  if (!spec.rangeText || spec.fields.empty()) return "";
  (void)kind;
  // The hint describes the first field in the unit now selected: for a weir crest in centimetres
  // it ends in "2.54 - 2438.40". It has to be built again when the unit changes.
  const DeviceRange& r = RangeOf(spec.fields[0], unitIndex);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s:   %.2f - %.2f", LangText(LANG_ENTER), double(r.minimum), double(r.maximum));
  return buf;
}

// Works in two passes: the first checks the fields in use and reports errors, the second writes.
// Returns 0 when the settings were stored and 1 when they were refused.
int StoreDeviceDialog(const DeviceDialogSpec& spec, int kind, const PrimaryDeviceRef& ref,
                      const DeviceDialogValues& values) {
  const DeviceKind* k = FindDeviceKind(spec, kind);
  // An unknown kind is refused without a message.
  if (!k) return 1;
  // Keeps the floats that were checked, so the second pass writes exactly these and does not round
  // again.
  float stored[kMaxDeviceFields] = {};
  bool failed = false;
  bool first = true;
  int previous = -1;
  for (size_t i = 0; i < spec.fields.size() && i < kMaxDeviceFields; ++i) {
    const DeviceField& f = spec.fields[i];
    if (!FieldUsed(f, kind)) continue;
    // The gate is the first field in use for this kind, not simply the first row of the table.
    const bool gate = first;
    first = false;
    if (f.param < 0) continue;  // a unit list alone is never refused
    const float v = static_cast<float>(values.values[i]);
    stored[i] = v;
    const DeviceRange& r = RangeOf(f, values.unitIndex[i]);
    // Text that could not be read as a number gets the same range message as a value outside the
    // limits.
    bool ok = values.readable[i] && InRange(v, r);
    if (!ok) ShowRangeError(r.minimum, r.maximum, r.width, r.precision);
    // Runs only on a value that passed its own range. In the trapezoid dialog StopAtFirst means
    // the previous width has passed as well, so two valid widths are compared.
    if (ok && (f.flags & FIELD_DIFFERS_FROM_PREV) && previous >= 0) {
      const DeviceField& pf = spec.fields[size_t(previous)];
      if (SameWidth(stored[previous], UnitCodeOf(pf, values.unitIndex[previous]), v,
                    UnitCodeOf(f, values.unitIndex[i]))) {
        ShowErrorMessage(kErrorSameWidths, true);
        ok = false;
      }
    }
    // Fields of other kinds and bare unit lists were skipped above, so this is the last field with
    // a checked value.
    previous = int(i);
    if (!ok) {
      failed = true;
      // The order decides how many messages one OK can show: StopAtFirst ends at any failure,
      // FirstGates just at a failure of the first field, and All goes on to report each bad field.
      if (spec.order == DeviceCheckOrder::StopAtFirst) break;
      if (spec.order == DeviceCheckOrder::FirstGates && gate) break;
    }
  }
  // Nothing has been written up to here, so a refused OK leaves the settings as they were when it
  // was pressed.
  if (failed) return 1;

  // The reference may hold fewer pointers than the spec has targets, so a null one is skipped.
  auto put = [](float* p, float v) {
    if (p) *p = v;
  };
  auto putUnit = [](int32_t* p, int v) {
    if (p) *p = v;
  };
  for (size_t i = 0; i < spec.fields.size() && i < kMaxDeviceFields; ++i) {
    const DeviceField& f = spec.fields[i];
    if (!FieldUsed(f, kind)) continue;
    const int code = UnitCodeOf(f, values.unitIndex[i]);
    if (f.param >= 0) put(ref.params[f.param], stored[i]);
    if (f.flags & FIELD_COPY_TO_P6) put(ref.params[5], stored[i]);
    // A code of 0 means that the field has no unit, and the slot keeps what it held.
    if (f.unitSlot >= 0 && code) putUnit(ref.units[f.unitSlot], code);
    // Parameter 5 becomes the level units per foot, as the power equation expects: 12 for inches,
    // 30.48 for centimetres.
    if (f.flags & FIELD_LEVEL_FACTOR)
      put(ref.params[4], static_cast<float>(ConvertMeasure(1.0, UNIT_FT, uint16_t(code))));
    // The opposite direction to the level factor: parameter 6 is the cfs in one chosen flow unit,
    // so a flow in cfs gets 1.
    if (f.flags & FIELD_FLOW_FACTOR)
      put(ref.params[5], static_cast<float>(ConvertUnits(1.0, uint16_t(code), UNIT_CFS)));
  }
  // A size list keeps a stored size it does not hold until the user picks one.
  if (spec.sizeParam >= 0 && values.sizeIndex >= 0 && values.sizeIndex < int(k->sizes.size())) {
    // A trapezoidal model fills two parameters: the fifth row writes 45 to parameter 1 and size
    // index 1 to parameter 2. Other lists write just the first value, and a size unit, where
    // given, goes to unit slot 0.
    const DeviceSizeChoice& c = k->sizes[size_t(values.sizeIndex)];
    put(ref.params[spec.sizeParam], c.first);
    if (spec.sizeSecond >= 0) put(ref.params[spec.sizeSecond], c.second);
    if (spec.sizeUnit) putUnit(ref.units[0], spec.sizeUnit);
  }
  // Kinds without a shape must leave parameter 4 alone; in the compound V-notch dialog it holds
  // the contraction flag written just above.
  if (k->shape != kAnyShape) put(ref.params[3], float(k->shape));
  if (ref.type) *ref.type = StoredNumber(k->type);
  return 0;
}
