#pragma once
// What the shell and the other subsystems' windows use of the primary-device and flow
// windows. The entries are bound by BindFlowServices; one left empty shows "Funktion ej
// inlaggd" where a user reaches it.
#include <functional>

struct PrimaryDeviceRef;
class PrimaryDeviceMask;

struct FlowServices {
  // The flow simulator "FLOW_SIM_WIN", with device settings of its own; no result.
  std::function<void()> openFlowSimulator;
  // The primary-device chooser on a setting the caller keeps (it must outlive the
  // chooser); DEVICE_CHANGED reaches the caller when a device dialog stored values.
  // mask null: every entry may be picked.
  std::function<void(const PrimaryDeviceRef&, const PrimaryDeviceMask*)> openDeviceChooser;
  // The summary window "RP_PD_WIN" of a program's primary device, edited in place.
  std::function<void(const PrimaryDeviceRef&, const PrimaryDeviceMask*)> openDeviceSummary;
};
