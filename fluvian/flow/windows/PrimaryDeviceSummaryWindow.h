#pragma once
// "RP_PD_WIN": a program's primary device as text (its name, parameters and table
// points); its change button opens the chooser on the same setting and the text is
// rebuilt when the chooser reports DEVICE_CHANGED.
#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/shell/windows/WindowPattern.h"

class PrimaryDeviceSummaryWindow : public FormWindow {
 public:
  // ref is copied; mask null: every chooser entry may be picked.
  PrimaryDeviceSummaryWindow(const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask);
  const char* ClassName() const override { return "PrimaryDeviceSummaryWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  void FillInfo();

 private:
  PrimaryDeviceRef ref_;
  PrimaryDeviceMask mask_{7};
};
