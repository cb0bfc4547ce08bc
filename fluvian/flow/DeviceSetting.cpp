/*
 * Works on a primary-device setting through a PrimaryDeviceRef, a set of pointers into wherever
 * the setting is stored. One path copies the values into plain arrays and turns them into text
 * lines; the other brings them into equation units and hands them to FlowCalculator::Create.
 * Pointers in the reference may be null, and a null type ends either path at once. Building is not
 * read-only: for the table devices it writes two factors back through the reference.
 */
#include "fluvian/flow/DeviceSetting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fluvian/flow/HeadFlowTable.h"
#include "fluvian/sitedata/Units.h"

namespace {

float ToFeet(const float* p, const int32_t* u) {
  return static_cast<float>(ConvertMeasure(double(*p), uint16_t(*u), UNIT_FT));
}

}  // namespace

// The pointers lead into this object, table block included, so the reference holds only while this
// setting stays alive and in place; a copy needs a Ref of its own.
PrimaryDeviceRef DeviceSetting::Ref() {
  PrimaryDeviceRef r;
  r.type = &type;
  for (int i = 0; i < 6; ++i) {
    r.params[i] = &params[i];
    r.units[i] = &units[i];
  }
  r.tableHeadUnits = &tableHeadUnits;
  r.tableFlowUnits = &tableFlowUnits;
  r.tablePoints = &tablePoints;
  r.table = table.data();
  return r;
}

DeviceSetting SimulatorStartSetting() {
  DeviceSetting s;
  s.type = StoredNumber(PrimaryDevice::Manning);
  const float p[6] = {12.0f, 0.1f, 0.2f, float(SHAPE_CIRCULAR), 0.0f, 24.0f};
  for (int i = 0; i < 6; ++i) {
    s.params[i] = p[i];
    s.units[i] = UNIT_IN;
  }
  s.tableHeadUnits = UNIT_IN;
  s.tableFlowUnits = UNIT_MGD;
  s.tablePoints = 0;
  FlowCalculator::ClearTable(s.table.data());
  return s;
}

std::vector<std::string> DescribeDeviceSetting(const PrimaryDeviceRef& ref) {
  std::vector<std::string> out;
  if (!ref.type) return out;
  float p[6] = {};
  uint16_t u[6] = {};
  // A missing pointer leaves its value or unit at 0, so the describing call gets six of each in
  // every case.
  for (int i = 0; i < 6; ++i) {
    if (ref.params[i]) p[i] = *ref.params[i];
    if (ref.units[i]) u[i] = uint16_t(*ref.units[i]);
  }
  std::string name, lines[5];
  const PrimaryDevice type = PrimaryDeviceOf(*ref.type);
  DescribePrimaryDevice(type, name, lines, 22, p, u, uint16_t(ref.tableHeadUnits ? *ref.tableHeadUnits : 0),
                        uint16_t(ref.tableFlowUnits ? *ref.tableFlowUnits : 0), 1);
  if (!name.empty()) out.push_back(name);
  for (const std::string& l : lines)
    if (!l.empty()) out.push_back(l);
  // The stored count is held to kTablePoints, so a larger one cannot run past the heads; a count
  // of 0 or less adds no lines.
  if (IsTableDeviceType(type) && ref.tablePoints && ref.table)
    for (int i = 0; i < *ref.tablePoints && i < kTablePoints; ++i) out.push_back(TablePointLine(i, ref.table));
  return out;
}

int BuildSimulatorCalculator(FlowCalculator& calculator, const PrimaryDeviceRef& ref) {
  if (!ref.type) return FLOW_CREATE_NO_DEVICE;
  const PrimaryDevice type = PrimaryDeviceOf(*ref.type);
  // Returning before Create leaves the calculator with the equation it had; Create itself would
  // drop it.
  if (type == PrimaryDevice::LevelOnly) return FLOW_CREATE_NO_DEVICE;
  // Kept beside p because the conversion below overwrites p, while the compound weir and nozzle
  // cases must start from the raw values.
  float stored[6] = {};
  for (int i = 0; i < 6; ++i)
    if (ref.params[i]) stored[i] = *ref.params[i];
  float p[6];
  std::copy(stored, stored + 6, p);
  // Lengths that the equation takes in feet come from their stored units (the device
  // table says which, by type and shape); the rest pass as stored.
  const PrimaryDeviceVariant& device = FindPrimaryDeviceVariant(type, p[3]);
  // Only slots the device table marks as feet are converted: 24 stored with the inch code becomes
  // 2.0.
  if (device.toFeet)
    for (int i = 0; i < 6; ++i)
      if (device.units[i] == UNIT_FT && ref.params[i] && ref.units[i]) p[i] = ToFeet(ref.params[i], ref.units[i]);
  const float* table = nullptr;
  switch (type) {
    case PrimaryDevice::CompoundVNotchWeir:
      // Stored 1.0 means without end contractions; the equation takes the flag turned.
      p[3] = stored[3] == 0.0f ? 1.0f : 0.0f;
      break;
    case PrimaryDevice::Nozzle:
      // The nozzle dialog stores inches, whatever the unit code says.
      p[0] = stored[0] / 12.0f;
      break;
    case PrimaryDevice::HeadFlowTable:
    case PrimaryDevice::AreaVelocityTable: {
      const int head = ref.tableHeadUnits ? *ref.tableHeadUnits : UNIT_FT;
      const int second = ref.tableFlowUnits ? *ref.tableFlowUnits : 0;
      // Table units per foot of level, so a table in inches gives 12; the second factor runs the
      // other way, from one table unit to cfs or square feet.
      p[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, uint16_t(head)));
      p[1] = type == PrimaryDevice::HeadFlowTable ? CfsPerFlowUnit(uint16_t(second))
                                                  : static_cast<float>(ConvertMeasure(1.0, uint16_t(second), UNIT_FT2));
      // Written before Create runs, so the setting keeps the new factors even when the table is
      // then rejected.
      if (ref.params[0]) *ref.params[0] = p[0];
      if (ref.params[1]) *ref.params[1] = p[1];
      // If this is null, Create checks and uses the block the calculator already holds.
      table = ref.table;
      break;
    }
    case PrimaryDevice::PowerEquation:
      // The factors follow the units; the setting keeps its own.
      p[4] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, uint16_t(ref.units[0] ? *ref.units[0] : UNIT_FT)));
      p[5] = CfsPerFlowUnit(uint16_t(ref.units[1] ? *ref.units[1] : UNIT_CFS));
      break;
    default:
      break;
  }
  return calculator.Create(type, p[0], p[1], p[2], p[3], p[4], p[5], table);
}
