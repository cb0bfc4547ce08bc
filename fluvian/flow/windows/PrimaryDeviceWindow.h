#pragma once
// The primary-device chooser "RP_PRIMARY_DEV_WIN": one button per chooser row
// (DeviceChooser.h). Picking one writes the row's defaults and opens its dialog on the
// same setting; the dialog's OK closes the chooser and tells its opener DEVICE_CHANGED.
#include "fluvian/flow/DeviceChooser.h"
#include "fluvian/shell/windows/WindowPattern.h"

class PrimaryDeviceWindow : public FormWindow {
 public:
  // ref is copied; mask null: every entry may be picked.
  PrimaryDeviceWindow(const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask);
  const char* ClassName() const override { return "PrimaryDeviceWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  void SelectDevice(int code);

 private:
  PrimaryDeviceRef ref_;
  PrimaryDeviceMask mask_{7};
};
