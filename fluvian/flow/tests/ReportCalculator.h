#pragma once
// A flow calculator built from a stored device setting the way the report engine builds
// one (the device parameters converted by the site data's unit code), for tests that
// hold the device windows and the simulator to what reports compute.
#include "fluvian/flow/DeviceSetting.h"
#include "fluvian/sitedata/Units.h"

inline int BuildReportCalculator(FlowCalculator& calculator, const DeviceSetting& s) {
  float p[6], out[6];
  uint16_t u[6];
  for (int i = 0; i < 6; ++i) p[i] = s.params[i], u[i] = uint16_t(s.units[i]);
  ConvertDeviceParameters(s.Device(), p, u, out, uint16_t(s.tableHeadUnits), uint16_t(s.tableFlowUnits), 1);
  // Settings keep 1.0 for "without end contractions"; the equation takes it turned.
  if (s.Device() == PrimaryDevice::CompoundVNotchWeir) out[3] = p[3] == 0.0f ? 1.0f : 0.0f;
  return calculator.Create(s.Device(), out[0], out[1], out[2], out[3], out[4], out[5], s.table.data());
}
