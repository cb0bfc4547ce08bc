#include "fluvian/sitedata/Units.h"

#include "fluvian/shell/LanguageTable.h"
#include "platform/system/Clock.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The whole part of a stored parameter that names a shape or a size; a value no int holds
// (NaN included, from a damaged file) gives a code that names none.
int WholeCode(float v) { return v > -2147483648.0f && v < 2147483648.0f ? static_cast<int>(v) : -9999; }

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

// Name slots of channel types 0..23 (0: unknown), and of the computed flows 50, 51.
const int kChannelNameSlots[24] = {185, 148, 149, 174, 177, 151, 152, 153, 154, 155, 156, 157,
                                   171, 175, 184, 180, 181, 182, 183, 145, 178, 146, 179, 147};
constexpr int kUnknownChannelSlot = 185;

std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}

void Beep() {
  if (BeepHook()) BeepHook()();
}

}  // namespace

void SetUnitBeepHook(std::function<void()> beep) { BeepHook() = std::move(beep); }

std::string UnitAbbreviation(uint16_t code) { return code <= 55 ? LangText(LANG_UNITS + code) : std::string(); }
std::string GetUnitAbbreviation(uint16_t code) { return UnitAbbreviation(code); }

uint16_t UnitCodeFromAbbreviation(const std::string& text) {
  for (uint16_t c = 0; c <= 52; ++c)
    if (text == LangText(LANG_UNITS + c)) return c;
  return 0;
}

uint16_t UnitCodeFromText(const std::string& text) {
  for (uint16_t c = 1; c <= 50; ++c)
    if (kUnits[c].instrumentText && text == kUnits[c].instrumentText) return c;
  return 0;
}

uint16_t ValidUnitCode(uint16_t code) { return code > 51 ? 0 : code; }
uint16_t ClampUnitCode(uint16_t code) { return code > 53 ? 0 : code; }
uint16_t MapDeviceUnitCode(uint16_t code) { return code >= 1 && code <= 51 ? code : 0; }
uint16_t MapChannelUnitCode(uint16_t code) { return code >= 1 && code <= 51 ? code : 0; }
int ClampDeviceType(int type) { return type > 22 ? 22 : type; }

std::string ChannelTypeName(int type) {
  return LangText(type >= 1 && type <= 23 ? kChannelNameSlots[type] : kUnknownChannelSlot);
}
std::string ChannelTypeNameEx(int type) {
  if (type == 50) return LangText(172);
  if (type == 51) return LangText(173);
  return ChannelTypeName(type);
}
std::string GetChannelTypeName(int type) { return ChannelTypeName(type); }
std::string GetChannelTypeNameEx(int type) { return ChannelTypeNameEx(type); }
void CopyChannelTypeName(int type, std::string& out) { out = ChannelTypeName(type); }

int ClampChannelType(int type) {
  if (type > 24) return 24;
  if (type == 12) return 4;
  return type;
}

int ChannelTypeClass(int type) {
  switch (type) {
    case 1: case 14: case 16: case 18: return 1;
    case 4: case 12: return 3;
    case 13: return 0;
    default: return 2;
  }
}

std::vector<uint16_t> UnitsForChannelType(int type) {
  switch (type) {
    case 1: case 14: case 16: case 18: return {UNIT_C, UNIT_F};
    case 2: return {UNIT_IN, UNIT_CM, UNIT_MM};
    case 3: case 13: return {UNIT_PH, UNIT_MV};
    case 4: case 20: case 22: return {UNIT_IN, UNIT_CM, UNIT_FT, UNIT_M};
    case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 15: case 17: {
      std::vector<uint16_t> all;
      for (uint16_t c = 1; c <= 52; ++c) all.push_back(c);
      return all;
    }
    case 12: case 50: case 51: {
      std::vector<uint16_t> flows;
      for (uint16_t c = UNIT_AFD; c <= UNIT_MGD; ++c) flows.push_back(c);
      return flows;
    }
    case 19: case 21: case 23: return {UNIT_FPS, UNIT_MPS};
    default: return {};
  }
}

int UnitListPosition(int type, uint16_t currentUnit) {
  auto units = UnitsForChannelType(type);
  for (size_t i = 0; i < units.size(); ++i)
    if (units[i] == currentUnit) return static_cast<int>(i);
  return 0;
}

double ConvertUnits(double value, uint16_t from, uint16_t to) {
  if (from >= 1 && from <= 46) {
    if (from == UNIT_C || from == UNIT_F) {
      if (from == UNIT_C && to == UNIT_F) return value * 9 / 5 + 32;
      if (from == UNIT_F && to == UNIT_C) return (value - 32) * 5 / 9;
    } else if (kUnits[from].toBase != 0) {
      value *= kUnits[from].toBase;
    }
  }
  if (to >= 1 && to <= 46 && to != UNIT_C && to != UNIT_F && kUnits[to].fromBase != 0) value *= kUnits[to].fromBase;
  return value;
}

double ConvertUnitsChecked(double value, uint16_t from, uint16_t to) {
  if (from == UNIT_C || from == UNIT_F) {
    if (from == UNIT_C && to == UNIT_F) return value * 9 / 5 + 32;
    if (from == UNIT_F && to == UNIT_C) return (value - 32) * 5 / 9;
  } else {
    if (from < 1 || from > 52 || kUnits[from].toBase == 0) return value;
    value *= kUnits[from].toBase;
  }
  if (to >= 1 && to <= 52 && to != UNIT_C && to != UNIT_F && kUnits[to].fromBase != 0) value *= kUnits[to].fromBase;
  return value;
}

double ConvertMeasure(double value, uint16_t from, uint16_t to) {
  if (from == to) return value;
  struct Pair {
    uint16_t to, from;
    float factor;
    bool divide;
  };
  static const Pair kPairs[] = {
      {UNIT_IN, UNIT_CM, 0.3937008f, false},   {UNIT_IN, UNIT_FT, 12, false},        {UNIT_IN, UNIT_M, 39.37008f, false},
      {UNIT_CM, UNIT_IN, 2.54f, false},        {UNIT_CM, UNIT_FT, 30.48f, false},    {UNIT_CM, UNIT_M, 100, false},
      {UNIT_FT, UNIT_CM, 0.0328084f, false},   {UNIT_FT, UNIT_IN, 12, true},         {UNIT_FT, UNIT_M, 3.28084f, false},
      {UNIT_M, UNIT_IN, 0.0254f, false},       {UNIT_M, UNIT_FT, 0.3048f, false},    {UNIT_M, UNIT_CM, 100, true},
      {UNIT_CM2, UNIT_IN2, 6.452f, false},     {UNIT_CM2, UNIT_FT2, 929.0304f, false}, {UNIT_CM2, UNIT_M2, 10000, false},
      {UNIT_FT2, UNIT_CM2, 0.00107639f, false}, {UNIT_FT2, UNIT_IN2, 0.006944f, false}, {UNIT_FT2, UNIT_M2, 10.76391f, false},
      {UNIT_IN2, UNIT_CM2, 0.155f, false},     {UNIT_IN2, UNIT_FT2, 144, false},     {UNIT_IN2, UNIT_M2, 1550.0032f, false},
      {UNIT_M2, UNIT_IN2, 0.000645f, false},   {UNIT_M2, UNIT_FT2, 0.0929f, false},  {UNIT_M2, UNIT_CM2, 0.0001f, false},
      {UNIT_FPS, UNIT_MPS, 3.28084f, false},   {UNIT_MPS, UNIT_FPS, 0.3048f, false},
  };
  for (const auto& p : kPairs)
    if (p.to == to && p.from == from) return p.divide ? value / p.factor : value * p.factor;
  return 0;
}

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

float CfsPerFlowUnit(uint16_t code) { return code >= UNIT_AFD && code <= UNIT_MGD ? kUnits[code].toBase : 0; }

float LengthUnitFactor(uint16_t code) {
  switch (code) {
    case UNIT_IN: return 1;
    case UNIT_CM: return 2.54f;
    case UNIT_FT: return 0.083333336f;
    case UNIT_M: return 0.0254f;
    default: return 0;
  }
}

void DeviceParameterUnits(int type, const float p[6], uint16_t u[6]) {
  for (int i = 0; i < 6; ++i) u[i] = 0;
  if (type >= 21) return;
  int s = WholeCode(p[3]);
  switch (type) {
    case 0:
      if (s >= -1 && s <= 1) u[0] = UNIT_FT;
      if (s == 2) u[0] = u[4] = u[5] = UNIT_FT;
      break;
    case 2: case 3: case 4: case 7: case 8: case 9: case 16: u[0] = UNIT_FT; break;
    case 5: u[1] = UNIT_IN; u[2] = UNIT_FT; break;
    case 6: case 10: case 11: case 12: u[0] = UNIT_IN; break;
    case 18: u[0] = UNIT_FT; u[1] = UNIT_CFS; break;
    case 20:
      if (s == -1 || s == 1) u[0] = u[5] = UNIT_FT;
      if (s == 0) u[0] = UNIT_FT;
      if (s == 2) u[0] = u[4] = u[5] = UNIT_FT;
      break;
    default: break;
  }
}

void ConvertDeviceParameters(int type, const float p[6], const uint16_t u[6], float out[6], uint16_t headUnit,
                             uint16_t flowUnit, int convert) {
  for (int i = 0; i < 6; ++i) out[i] = p[i];
  if (!convert || type > 21) return;
  auto toFeet = [&](int i) { out[i] = static_cast<float>(ConvertUnits(p[i], u[i], UNIT_FT)); };
  int s = WholeCode(p[3]);
  switch (type) {
    case 2: case 3: case 4: case 7: case 8: case 9: case 16: toFeet(0); break;
    case 5: toFeet(2); break;
    case 0:
      if (s >= -1 && s <= 1) toFeet(0);
      if (s == 2) toFeet(0), toFeet(4), toFeet(5);
      break;
    case 20:
      if (s == -1 || s == 1) toFeet(0), toFeet(5);
      if (s == 0) toFeet(0);
      if (s == 2) toFeet(0), toFeet(4), toFeet(5);
      break;
    case 17:
      out[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, headUnit));
      out[1] = CfsPerFlowUnit(flowUnit);
      break;
    case 21:
      out[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, headUnit));
      out[1] = static_cast<float>(ConvertMeasure(1.0, flowUnit, UNIT_FT2));
      break;
    default: break;
  }
}

namespace {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

enum DeviceTexts : int {
  TXT_TABLE = 102, TXT_FLOW = 170, TXT_UNKNOWN_ERROR = 395, TXT_UNKNOWN_DEVICE = 298, TXT_AREA_UNIT = 341,
  TXT_CONTRACTION = 366, TXT_SIZE = 367, TXT_TRAP_60S = 368, TXT_TRAP_45_2 = 371, TXT_ANGLE = 374,
  TXT_WITH_CONTRACTION = 375, TXT_WITHOUT_CONTRACTION = 376, TXT_DIAMETER = 377, TXT_WIDTH = 378,
  TXT_TOP_WIDTH = 379, TXT_BOTTOM_WIDTH = 380, TXT_DEPTH = 381, TXT_SLOPE = 382, TXT_ROUGHNESS = 383,
  TXT_FLOW_UNIT = 496, TXT_LEVEL_UNIT = 497,
};

// Names of the device types without a shape (0 and 20 are named by shape).
const int kDeviceNameSlots[22] = {0, 120, 117, 118, 116, 121, 119, 105, 106, 107, 108,
                                  109, 110, 111, 298, 298, 114, 112, 115, 104, 0, 113};

}  // namespace

void DescribePrimaryDevice(int type, std::string& name, std::string lines[5], int w, const float p[6],
                           const uint16_t u[6], uint16_t headUnit, uint16_t flowUnit, int storedUnits) {
  auto length = [&](int slot, int i) {
    std::string unit = storedUnits ? UnitAbbreviation(ClampUnitCode(u[i])) : LangText(int(LANG_UNITS) + int(UNIT_FT));
    return Format("%-*s%.2f %s", w, LangText(slot), double(p[i]), unit.c_str());
  };
  auto inches = [&](int slot, int i) {
    return Format("%-*s%.2f %s", w, LangText(slot), double(p[i]), LangText(int(LANG_UNITS) + int(UNIT_IN)));
  };
  auto table = [&](int secondUnitLabel) {
    std::string headLabel = Format("%s(%s)", LangText(TXT_LEVEL_UNIT), LangText(TXT_TABLE));
    std::string flowLabel = Format("%s(%s)", LangText(secondUnitLabel), LangText(TXT_TABLE));
    std::string head = UnitAbbreviation(ClampUnitCode(headUnit)), flow = UnitAbbreviation(ClampUnitCode(flowUnit));
    lines[0] = Format("%-*s%s", w, headLabel.c_str(), head.c_str());
    lines[1] = Format("%-*s%s", w, flowLabel.c_str(), flow.c_str());
    lines[2] = Format("%-6s%-9s%s", "#", head.c_str(), flow.c_str());
    lines[3] = "--- --------- ---------";
  };
  int shape = WholeCode(p[3]);
  if (type < 0 || type > 21 || type == 14 || type == 15) {
    name = LangText(TXT_UNKNOWN_DEVICE);
    return;
  }
  switch (type) {
    case 0: {
      static const int kNames[4] = {128, 126, 127, 129};
      name = LangText(shape >= -1 && shape <= 2 ? kNames[shape + 1] : TXT_UNKNOWN_ERROR);
      lines[1] = Format("%-*s%.4f", w, LangText(TXT_SLOPE), double(p[1]));
      lines[2] = Format("%-*s%.4f", w, LangText(TXT_ROUGHNESS), double(p[2]));
      if (shape == -1 || shape == 1) lines[0] = length(TXT_WIDTH, 0);
      if (shape == 0) lines[0] = length(TXT_DIAMETER, 0);
      if (shape == 2) {
        lines[0] = length(TXT_BOTTOM_WIDTH, 0);
        lines[3] = length(TXT_TOP_WIDTH, 4);
        lines[4] = length(TXT_DEPTH, 5);
      }
      return;
    }
    case 20: {
      static const int kNames[4] = {124, 122, 123, 125};
      name = LangText(shape >= -1 && shape <= 2 ? kNames[shape + 1] : TXT_UNKNOWN_ERROR);
      if (shape == -1 || shape == 1) {
        lines[0] = length(TXT_WIDTH, 0);
        lines[1] = length(TXT_DEPTH, 5);
      } else if (shape == 0) {
        lines[0] = length(TXT_DIAMETER, 0);
      } else if (shape == 2) {
        lines[0] = length(TXT_BOTTOM_WIDTH, 0);
        lines[1] = length(TXT_TOP_WIDTH, 4);
        lines[2] = length(TXT_DEPTH, 5);
      }
      return;
    }
    default:
      break;
  }
  name = LangText(kDeviceNameSlots[type]);
  switch (type) {
    case 1:
      lines[0] = Format("%-*s%.2f", w, LangText(TXT_ANGLE), double(p[0]));
      break;
    case 2: case 3: case 4: case 7: case 8: case 9:
      lines[0] = length(TXT_SIZE, 0);
      break;
    case 5:
      lines[0] = Format("%-*s%.2f", w, LangText(TXT_ANGLE), double(p[0]));
      lines[1] = inches(TXT_DEPTH, 1);
      lines[2] = length(TXT_WIDTH, 2);
      lines[3] = Format("%s  %s", LangText(TXT_CONTRACTION),
                        LangText(p[3] == 1.0f ? TXT_WITHOUT_CONTRACTION : TXT_WITH_CONTRACTION));
      break;
    case 6: case 10: case 11: case 12:
      lines[0] = inches(TXT_SIZE, 0);
      break;
    case 13: {
      int index = WholeCode(p[1]);
      int slot = 0;
      if (p[0] == 60 && index >= 0 && index <= 2) slot = TXT_TRAP_60S + index;
      if (p[0] == 45 && index >= 0 && index <= 1) slot = TXT_TRAP_45_2 + index;
      if (slot) lines[0] = Format("%s  %s", LangText(TXT_SIZE), LangText(slot));
      break;
    }
    case 16:
      lines[0] = length(TXT_DIAMETER, 0);
      break;
    case 17:
      table(TXT_FLOW_UNIT);
      break;
    case 21:
      table(TXT_AREA_UNIT);
      break;
    case 18: {
      std::string unit = storedUnits ? UnitAbbreviation(ClampUnitCode(u[1])) : LangText(TXT_FLOW);
      lines[0] = Format("%s =%8.2f H^%8.2f", unit.c_str(), double(p[0]), double(p[1]));
      lines[1] = Format("    + %8.2f H^%8.2f", double(p[2]), double(p[3]));
      break;
    }
    default:
      break;
  }
}
