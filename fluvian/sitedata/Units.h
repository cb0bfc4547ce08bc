#pragma once
// Unit codes and channel types: their texts, the units offered per channel type, the
// decimals shown, conversions between units and the conversion of a primary device's
// parameters. Free functions over constant tables.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/sitedata/PrimaryDeviceTypes.h"

enum UnitCodes : uint16_t {
  UNIT_NONE = 0,
  UNIT_ML = 1,
  UNIT_AF,
  UNIT_CF,
  UNIT_GAL,
  UNIT_LTR,
  UNIT_M3,
  UNIT_IN = 7,
  UNIT_CM,
  UNIT_FT,
  UNIT_M,
  UNIT_CM2 = 11,
  UNIT_FT2,
  UNIT_IN2,
  UNIT_M2,
  UNIT_AFD = 15,
  UNIT_CFS,
  UNIT_CFM,
  UNIT_CFH,
  UNIT_CFD,
  UNIT_CMS,
  UNIT_CMM,
  UNIT_CMH,
  UNIT_CMD,
  UNIT_GPS = 24,
  UNIT_GPM,
  UNIT_GPH,
  UNIT_LPS,
  UNIT_LPM,
  UNIT_LPH,
  UNIT_MGD,
  UNIT_PH = 31,
  UNIT_MV,
  UNIT_PPM,
  UNIT_PPB,
  UNIT_MGL,
  UNIT_SAT,
  UNIT_MS,
  UNIT_US,
  UNIT_GKG,
  UNIT_PCT_C,
  UNIT_C = 41,
  UNIT_F,
  UNIT_MILS,
  UNIT_VOLT,
  UNIT_FPS = 45,
  UNIT_MPS,
  UNIT_O2 = 47,
  UNIT_H2S,
  UNIT_LEL,
  UNIT_VDC,
  UNIT_MA,
  UNIT_MM = 52,
};

std::string UnitAbbreviation(uint16_t code);
std::string GetUnitAbbreviation(uint16_t code);
uint16_t UnitCodeFromAbbreviation(const std::string& text);
uint16_t UnitCodeFromText(const std::string& instrumentText);
uint16_t ValidUnitCode(uint16_t code);
uint16_t ClampUnitCode(uint16_t code);
uint16_t MapDeviceUnitCode(uint16_t code);
uint16_t MapChannelUnitCode(uint16_t code);
// The type of a stored number, numbers above the unknown device's taken as it.
PrimaryDevice ClampDeviceType(int stored);

std::string ChannelTypeName(int type);
std::string ChannelTypeNameEx(int type);
std::string GetChannelTypeName(int type);
std::string GetChannelTypeNameEx(int type);
void CopyChannelTypeName(int type, std::string& out);
int ClampChannelType(int type);
int ChannelTypeClass(int type);

// The units a unit list offers for a channel type, in list order (none outside 1..51),
// and the position of the current unit in that order (0 when it is not offered).
std::vector<uint16_t> UnitsForChannelType(int type);
int UnitListPosition(int type, uint16_t currentUnit);

double ConvertUnits(double value, uint16_t from, uint16_t to);
double ConvertUnitsChecked(double value, uint16_t from, uint16_t to);
double ConvertMeasure(double value, uint16_t from, uint16_t to);
// cfs to a flow unit; any other code signals three beeps and gives 0.
float FlowUnitFactor(uint16_t code);
float CfsPerFlowUnit(uint16_t code);
float LengthUnitFactor(uint16_t code);
// What a beep does here (the shell installs the real one; none: nothing sounds).
void SetUnitBeepHook(std::function<void()> beep);

void DeviceParameterUnits(PrimaryDevice type, const float p[6], uint16_t units[6]);
void ConvertDeviceParameters(PrimaryDevice type, const float p[6], const uint16_t u[6], float out[6], uint16_t headUnit,
                             uint16_t flowUnit, int convert);

// The device's name and up to five parameter lines; lines a type does not use are left
// untouched. Lengths show the parameter's own unit when `storedUnits` is set, else feet.
void DescribePrimaryDevice(PrimaryDevice type, std::string& name, std::string lines[5], int labelWidth,
                           const float p[6], const uint16_t u[6], uint16_t headUnit, uint16_t flowUnit,
                           int storedUnits);
