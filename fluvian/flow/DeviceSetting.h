#pragma once
// A primary-device setting kept by a window of its own (the flow simulator), its
// description lines, and the flow calculator built from it with its stored units
// brought into equation units.
#include <array>
#include <string>
#include <vector>

#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/flow/PrimaryDeviceRef.h"

struct DeviceSetting {
  int32_t type = StoredNumber(PrimaryDevice::Manning);  // as stored
  float params[6] = {};
  int32_t units[6] = {};
  int32_t tableHeadUnits = 0;
  int32_t tableFlowUnits = 0;
  int16_t tablePoints = 0;
  std::array<float, kTableBlockSize> table{};

  PrimaryDevice Device() const { return PrimaryDeviceOf(type); }
  // The reference whose 17 pointers point at this setting's fields.
  PrimaryDeviceRef Ref();
};

// The flow simulator's first device: a Manning circular pipe of 12 in., slope 0.1 and
// roughness 0.2, all units in., table units in. and mg/d, an empty table.
DeviceSetting SimulatorStartSetting();

// The device's name, its parameter lines with each value in its own unit (label width
// 22) and, for the table devices, one line per counted point.
std::vector<std::string> DescribeDeviceSetting(const PrimaryDeviceRef& ref);

// Builds the calculator for the setting, converting each parameter from its stored unit
// into equation units (feet); the table devices also write their level and flow (or
// area) factors into parameters 1 and 2 of the setting. Answers Create's result, or
// FLOW_CREATE_NO_DEVICE for a device of type 19 (level only) without calling it.
int BuildSimulatorCalculator(FlowCalculator& calculator, const PrimaryDeviceRef& ref);
