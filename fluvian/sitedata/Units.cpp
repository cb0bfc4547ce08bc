/*
 * Looks up the properties of units and channel types in constant tables and converts values with
 * them. ConvertUnits and ConvertUnitsChecked go through a base unit, with one kUnits factor into
 * it and another out of it, while ConvertMeasure has a direct factor for each pair. Texts shown to
 * the user come from the language table, the spellings matched against instrument text from
 * kUnits. For a primary device, the type and the fourth parameter pick a variant row, which
 * decides what is converted and how each description line is printed.
 */
#include "fluvian/sitedata/Units.h"

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "platform/system/Clock.h"
#include "platform/system/TextFormat.h"

namespace {

// Rows with factor 1 are the bases: cf for volume, cm for length, cm2 for area, cfs for flow and
// fps for velocity. The converters do not compare groups, so the caller must pass two units of the
// same quantity. Both factors are rounded separately, so a round trip is not exact: for cfm,
// 0.0166667 * 60 gives 1.000002.
struct UnitRow {
  const char* instrumentText;  // null: instruments never send it
  float toBase;                // 0: no conversion
  float fromBase;
};

// By unit code 0..52.
const UnitRow kUnits[53] = {
    {nullptr, 0, 0},
    {"ml", 0.000035314664f, 28316.848f},
    {"af", 43560.004f, 0.00002295684f},
    {"cf", 1, 1},
    {"gal", 0.13368054f, 7.48052f},
    {"ltr", 0.035314664f, 28.316847f},
    {"m3", 35.314663f, 0.02831685f},
    {"in.", 2.54f, 0.3937008f},
    {"cm", 1, 1},
    {"ft", 30.48f, 0.0328084f},
    {"m", 100, 0.01f},
    {"cm2", 1, 1},
    {"ft2", 929.0304f, 0.00107639f},
    {"in2", 6.452f, 0.155f},
    {"m2", 10000, 0.0001f},
    {"afd", 0.504032f, 1.984f},
    {"cfs", 1, 1},
    {"cfm", 0.0166667f, 60},
    {"cfh", 0.00027777778f, 3600},
    {"cfd", 0.000011574f, 86400},
    {"cms", 35.315723f, 0.028316f},
    {"cmm", 0.5885815f, 1.699f},
    {"cmh", 0.009809932f, 101.9375f},
    {"cmd", 0.000408747f, 2446.5f},
    {"gps", 0.1336806f, 7.4805193f},
    {"gpm", 0.002228009f, 448.83118f},
    {"gph", 0.000037133f, 26929.87f},
    {"lps", 0.03531566f, 28.31605f},
    {"lpm", 0.000588594f, 1698.963f},
    {"lph", 0.00000981f, 101937.78f},
    {"mgd", 1.5472211f, 0.64632f},
    {"pH", 0, 0},
    {"mV", 0, 0},
    {"ppm", 0, 0},
    {"ppb", 0, 0},
    {"mg/L", 0, 0},
    {"sat", 0, 0},
    {"mS", 0, 0},
    {"uS", 0, 0},
    {"g/kg", 0, 0},
    {"%/C", 0, 0},
    {"C", 0, 0},
    {"F", 0, 0},
    {"mils", 0, 0},
    {"volts", 0, 0},
    {"fps", 1, 1},
    {"m/s", 3.28084f, 0.3048f},
    {"%O2", 0, 0},
    {"%H2S", 0, 0},
    {"%LEL", 0, 0},
    {"VDC", 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0.1f, 10},
};

// A function-local static is constructed on first use, so the hook can be set even while other
// static objects are still being initialized.
std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}

void Beep() {
  if (BeepHook()) BeepHook()();
}

}  // namespace

// Replaces the earlier hook; an empty function makes Beep silent again.
void SetUnitBeepHook(std::function<void()> beep) { BeepHook() = std::move(beep); }

// The language table holds the unit texts in consecutive slots from LANG_UNITS on, so the code is
// the offset. Codes above 55 give an empty text instead of reading an unrelated slot.
std::string UnitAbbreviation(uint16_t code) { return code <= 55 ? LangText(LANG_UNITS + code) : std::string(); }
std::string GetUnitAbbreviation(uint16_t code) { return UnitAbbreviation(code); }

// Matches the exact text of the language table, and the lowest code wins if two units share a
// text. A result of 0 can mean no match or the text of code 0.
uint16_t UnitCodeFromAbbreviation(const std::string& text) {
  for (uint16_t c = 0; c <= 52; ++c)
    if (text == LangText(LANG_UNITS + c)) return c;
  return 0;
}

// Works like UnitCodeFromAbbreviation but on the fixed spellings of kUnits, whatever the language.
// Case counts: mS gives 37 and uS gives 38. Codes 51 and 52 have no such spelling, so the search
// ends at 50.
uint16_t UnitCodeFromText(const std::string& text) {
  for (uint16_t c = 1; c <= 50; ++c)
    if (kUnits[c].instrumentText && text == kUnits[c].instrumentText) return c;
  return 0;
}

uint16_t ValidUnitCode(uint16_t code) { return code > 51 ? 0 : code; }
// The limit is wider than in ValidUnitCode: 52 is kept here but becomes 0 there.
uint16_t ClampUnitCode(uint16_t code) { return code > 53 ? 0 : code; }
uint16_t MapDeviceUnitCode(uint16_t code) { return code >= 1 && code <= 51 ? code : 0; }
uint16_t MapChannelUnitCode(uint16_t code) { return code >= 1 && code <= 51 ? code : 0; }
// Only the upper end is limited here; a negative number such as the -1 of an empty record goes on
// to PrimaryDeviceOf.
PrimaryDevice ClampDeviceType(int stored) {
  return stored > StoredNumber(PrimaryDevice::Unknown) ? PrimaryDevice::Unknown : PrimaryDeviceOf(stored);
}

std::string ChannelTypeName(int type) {
  const ChannelTypeRow* row = FindLoggedChannelType(type);
  return LangText(row ? row->nameSlot : LANG_UNKNOWN);
}
// Searches with FindChannelType, as the unit and decimals functions do, where ChannelTypeName uses
// FindLoggedChannelType.
std::string ChannelTypeNameEx(int type) {
  const ChannelTypeRow* row = FindChannelType(type);
  return LangText(row ? row->nameSlot : LANG_UNKNOWN);
}
std::string GetChannelTypeName(int type) { return ChannelTypeName(type); }
std::string GetChannelTypeNameEx(int type) { return ChannelTypeNameEx(type); }
void CopyChannelTypeName(int type, std::string& out) { out = ChannelTypeName(type); }

int ClampChannelType(int type) { return type > 24 ? 24 : ShownChannelType(type); }

// The result is the number of decimals from the type's row, 2 for a type without one.
int ChannelTypeClass(int type) {
  const ChannelTypeRow* row = FindChannelType(type);
  return row ? row->decimals : 2;
}

std::vector<uint16_t> UnitsForChannelType(int type) {
  const ChannelTypeRow* row = FindChannelType(type);
  if (!row) return {};
  return std::vector<uint16_t>(row->units.begin(), row->units.end());
}

// The position counts in the same order as UnitsForChannelType returns the units. A result of 0
// stands for the first unit as well as for one that is not offered.
int UnitListPosition(int type, uint16_t currentUnit) {
  const ChannelTypeRow* row = FindChannelType(type);
  if (!row) return 0;
  for (size_t i = 0; i < row->units.size(); ++i)
    if (row->units[i] == currentUnit) return static_cast<int>(i);
  return 0;
}

// Multiplies into the base unit, then out of it: 2 ft becomes 60.96 cm, then about 24 in. A side
// whose code is outside 1..46 or has no factor is skipped while the other is still applied, so
// from 0 to ft, 10 becomes 0.328084.
double ConvertUnits(double value, uint16_t from, uint16_t to) {
  if (from >= 1 && from <= 46) {
    if (from == UNIT_C || from == UNIT_F) {
      // Temperatures need an offset as well as a factor, so they bypass the table: 100 C gives 212
      // F.
      if (from == UNIT_C && to == UNIT_F) return value * 9 / 5 + 32;
      if (from == UNIT_F && to == UNIT_C) return (value - 32) * 5 / 9;
    } else if (kUnits[from].toBase != 0) {
      value *= kUnits[from].toBase;
    }
  }
  if (to >= 1 && to <= 46 && to != UNIT_C && to != UNIT_F && kUnits[to].fromBase != 0) value *= kUnits[to].fromBase;
  return value;
}

// Differs from ConvertUnits in two ways: codes up to 52 take part, and a source without a factor
// returns the value untouched instead of scaling it for the target. From 0 to ft, 10 stays 10.
double ConvertUnitsChecked(double value, uint16_t from, uint16_t to) {
  if (from == UNIT_C || from == UNIT_F) {
    if (from == UNIT_C && to == UNIT_F) return value * 9 / 5 + 32;
    if (from == UNIT_F && to == UNIT_C) return (value - 32) * 5 / 9;
  } else {
    // The range test comes first because it guards the read of kUnits, which ends at 52.
    if (from < 1 || from > 52 || kUnits[from].toBase == 0) return value;
    value *= kUnits[from].toBase;
  }
  if (to >= 1 && to <= 52 && to != UNIT_C && to != UNIT_F && kUnits[to].fromBase != 0) value *= kUnits[to].fromBase;
  return value;
}

// Handles only the length, area and velocity pairs listed below. Equal codes return the value even
// when the unit is not listed; any other unlisted pair gives 0, which looks the same as a
// converted zero.
double ConvertMeasure(double value, uint16_t from, uint16_t to) {
  if (from == to) return value;
  struct Pair {
    uint16_t to, from;
    float factor;
    bool divide;
  };
  // The target unit comes first in each row. Rows marked true divide by a whole number instead of
  // multiplying by a rounded fraction, so 24 in gives exactly 2 ft.
  static const Pair kPairs[] = {
      {UNIT_IN, UNIT_CM, 0.3937008f, false},  {UNIT_IN, UNIT_FT, 12, false},
      {UNIT_IN, UNIT_M, 39.37008f, false},    {UNIT_CM, UNIT_IN, 2.54f, false},
      {UNIT_CM, UNIT_FT, 30.48f, false},      {UNIT_CM, UNIT_M, 100, false},
      {UNIT_FT, UNIT_CM, 0.0328084f, false},  {UNIT_FT, UNIT_IN, 12, true},
      {UNIT_FT, UNIT_M, 3.28084f, false},     {UNIT_M, UNIT_IN, 0.0254f, false},
      {UNIT_M, UNIT_FT, 0.3048f, false},      {UNIT_M, UNIT_CM, 100, true},
      {UNIT_CM2, UNIT_IN2, 6.452f, false},    {UNIT_CM2, UNIT_FT2, 929.0304f, false},
      {UNIT_CM2, UNIT_M2, 10000, false},      {UNIT_FT2, UNIT_CM2, 0.00107639f, false},
      {UNIT_FT2, UNIT_IN2, 0.006944f, false}, {UNIT_FT2, UNIT_M2, 10.76391f, false},
      {UNIT_IN2, UNIT_CM2, 0.155f, false},    {UNIT_IN2, UNIT_FT2, 144, false},
      {UNIT_IN2, UNIT_M2, 1550.0032f, false}, {UNIT_M2, UNIT_IN2, 0.000645f, false},
      {UNIT_M2, UNIT_FT2, 0.0929f, false},    {UNIT_M2, UNIT_CM2, 0.0001f, false},
      {UNIT_FPS, UNIT_MPS, 3.28084f, false},  {UNIT_MPS, UNIT_FPS, 0.3048f, false},
  };
  for (const auto& p : kPairs)
    if (p.to == to && p.from == from) return p.divide ? value / p.factor : value * p.factor;
  return 0;
}

// For a code that is not a flow unit, the caller is held for 1.5 seconds in total by the three
// sleeps.
float FlowUnitFactor(uint16_t code) {
  if (code >= UNIT_AFD && code <= UNIT_MGD) return kUnits[code].fromBase;
  auto& clock = platform::CurrentClock();
  Beep();
  clock.Sleep(250);
  Beep();
  clock.Sleep(250);
  Beep();
  clock.Sleep(1000);
  return 0;
}

// The opposite direction of FlowUnitFactor, without the beeps: mgd gives 1.5472211 cfs, any other
// kind of unit 0.
float CfsPerFlowUnit(uint16_t code) { return code >= UNIT_AFD && code <= UNIT_MGD ? kUnits[code].toBase : 0; }

// Gives how many of the unit make one inch, so the base here is the inch and not the cm of kUnits:
// a foot gives 1/12.
float LengthUnitFactor(uint16_t code) {
  switch (code) {
    case UNIT_IN:
      return 1;
    case UNIT_CM:
      return 2.54f;
    case UNIT_FT:
      return 0.083333336f;
    case UNIT_M:
      return 0.0254f;
    default:
      return 0;
  }
}

void DeviceParameterUnits(PrimaryDevice type, const float p[6], uint16_t u[6]) {
  const PrimaryDeviceVariant& device = FindPrimaryDeviceVariant(type, p[3]);
  for (int i = 0; i < 6; ++i) u[i] = device.units[i];
}

// Without convert, out is a plain copy of p. With it, parameters the variant measures in feet are
// converted from their own unit u[i]. For table devices the first two outputs are then overwritten
// with unit factors, so they no longer hold parameters.
void ConvertDeviceParameters(PrimaryDevice type, const float p[6], const uint16_t u[6], float out[6], uint16_t headUnit,
                             uint16_t flowUnit, int convert) {
  for (int i = 0; i < 6; ++i) out[i] = p[i];
  if (!convert) return;
  const PrimaryDeviceVariant& device = FindPrimaryDeviceVariant(type, p[3]);
  if (device.toFeet)
    for (int i = 0; i < 6; ++i)
      if (device.units[i] == UNIT_FT) out[i] = static_cast<float>(ConvertUnits(p[i], u[i], UNIT_FT));
  switch (device.table) {
    case DeviceTableKind::HeadFlow:
      // Head units per foot: 12 for inches, 30.48 for cm. A unit ConvertMeasure has no pair for
      // gives 0.
      out[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, headUnit));
      out[1] = CfsPerFlowUnit(flowUnit);
      break;
    case DeviceTableKind::HeadArea:
      out[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, headUnit));
      // For a head/area table, flowUnit carries an area unit, and the factor is square feet per
      // such unit: 0.006944 for in2.
      out[1] = static_cast<float>(ConvertMeasure(1.0, flowUnit, UNIT_FT2));
      break;
    case DeviceTableKind::None:
      break;
  }
}

namespace {

using platform::Format;

enum DeviceTexts : int {
  TXT_TABLE = 102,
  TXT_FLOW = 170,
  TXT_TRAP_60S = 368,
  TXT_TRAP_45_2 = 371,
  TXT_WITH_CONTRACTION = 375,
  TXT_WITHOUT_CONTRACTION = 376,
  TXT_LEVEL_UNIT = 497,
};

// The trapezoidal flume's size name: 60-degree sizes S, L, XL and 45-degree sizes by
// index; 0 when the parameters name none.
int TrapezoidSizeSlot(float angle, float index) {
  // Written as a negated range so that NaN fails too and never reaches the cast. The cast drops
  // the fraction, so 2.9 counts as 2.
  if (!(index > -1.0f && index < 3.0f)) return 0;
  const int i = static_cast<int>(index);
  // The index is added to the first slot number, so the size names must stay in consecutive slots:
  // 60 degrees with index 2 reads slot 370. At 45 degrees only indexes 0 and 1 have a name.
  if (angle == 60) return TXT_TRAP_60S + i;
  if (angle == 45 && i <= 1) return TXT_TRAP_45_2 + i;
  return 0;
}

}  // namespace

// Each of the variant's five rows names a kind, a label and the parameter it prints. Entries
// without output keep their old text, so the caller should pass cleared lines.
void DescribePrimaryDevice(PrimaryDevice type, std::string& name, std::string lines[5], int w, const float p[6],
                           const uint16_t u[6], uint16_t headUnit, uint16_t flowUnit, int storedUnits) {
  const PrimaryDeviceVariant& device = FindPrimaryDeviceVariant(type, p[3]);
  name = LangText(device.nameSlot);
  for (int n = 0; n < 5; ++n) {
    const DeviceLineRow& line = device.lines[n];
    const char* label = LangText(line.labelSlot);
    const double value = p[line.param];
    switch (line.kind) {
      case DeviceLine::None:
        break;
      case DeviceLine::Length: {
        // storedUnits changes only the unit text, not the number: when it is 0, p must already be
        // in feet.
        const std::string unit =
            storedUnits ? UnitAbbreviation(ClampUnitCode(u[line.param])) : LangText(int(LANG_UNITS) + int(UNIT_FT));
        lines[n] = Format("%-*s%.2f %s", w, label, value, unit.c_str());
        break;
      }
      case DeviceLine::Inches:
        lines[n] = Format("%-*s%.2f %s", w, label, value, LangText(int(LANG_UNITS) + int(UNIT_IN)));
        break;
      case DeviceLine::Value2:
        lines[n] = Format("%-*s%.2f", w, label, value);
        break;
      case DeviceLine::Value4:
        lines[n] = Format("%-*s%.4f", w, label, value);
        break;
      case DeviceLine::Contraction:
        lines[n] =
            Format("%s  %s", label, LangText(p[line.param] == 1.0f ? TXT_WITHOUT_CONTRACTION : TXT_WITH_CONTRACTION));
        break;
      case DeviceLine::TrapezoidSize:
        // Slot 0 means the parameters name no size, and the line is left as it was.
        if (int slot = TrapezoidSizeSlot(p[0], p[line.param])) lines[n] = Format("%s  %s", label, LangText(slot));
        break;
      // Writes four entries from n on, so this row must be the first or second of the five, and
      // the rows after it must not print over them.
      case DeviceLine::Table: {
        const std::string headLabel = Format("%s(%s)", LangText(TXT_LEVEL_UNIT), LangText(TXT_TABLE));
        const std::string secondLabel = Format("%s(%s)", label, LangText(TXT_TABLE));
        const std::string head = UnitAbbreviation(ClampUnitCode(headUnit));
        const std::string second = UnitAbbreviation(ClampUnitCode(flowUnit));
        lines[n] = Format("%-*s%s", w, headLabel.c_str(), head.c_str());
        lines[n + 1] = Format("%-*s%s", w, secondLabel.c_str(), second.c_str());
        lines[n + 2] = Format("%-6s%-9s%s", "#", head.c_str(), second.c_str());
        lines[n + 3] = "--- --------- ---------";
        break;
      }
      // Takes two entries and prints a sum of two powers of H: parameters 2, 1.5, 0.5 and 2 read
      // as 2.00 H^1.50 + 0.50 H^2.00.
      case DeviceLine::PowerEquation: {
        const std::string unit = storedUnits ? UnitAbbreviation(ClampUnitCode(u[1])) : LangText(TXT_FLOW);
        lines[n] = Format("%s =%8.2f H^%8.2f", unit.c_str(), double(p[0]), double(p[1]));
        lines[n + 1] = Format("    + %8.2f H^%8.2f", double(p[2]), double(p[3]));
        break;
      }
    }
  }
}
