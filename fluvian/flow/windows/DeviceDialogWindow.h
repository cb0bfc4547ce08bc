#pragma once
// The parameter dialogs of the primary devices, one class over the dialog rows
// (DeviceDialogs.h): "RP_WEIR_CIPO_WIN", "RP_WEIR_CVNOTCH_WIN", "RP_WEIR_VNOTCH_WIN",
// "RP_FLUME_H_WIN", "RP_FLUME_LL_WIN", "RP_FLUME_TRAP_WIN", "RP_POWER_EQUATION_WIN",
// "RP_NOZZLE_WIN", "RP_CIRCULAR_PIPE_WIN", "RP_RECT_CHANNEL_WIN" and
// "RP_TRAP_CHANNEL_WIN". OK stores through the reference and reports DEVICE_DIALOG_OK
// to the chooser; Cancel reports DEVICE_DIALOG_CANCEL.
#include <span>

#include "fluvian/flow/DeviceDialogs.h"
#include "fluvian/shell/windows/WindowPattern.h"

class DeviceDialogWindow : public FormWindow {
 public:
  // ref: the pointers the chooser hands over (RestrictDeviceRef); kind: the chooser
  // row's kind, -1 for a dialog of one device.
  DeviceDialogWindow(const DeviceDialogSpec& spec, const PrimaryDeviceRef& ref, int kind);
  const char* ClassName() const override { return spec_.dialogClass; }

  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  // Reads and checks the fields; 0 when the values were stored, 1 when refused.
  int Store();
  void ShowRange();

  const DeviceDialogSpec& Spec() const { return spec_; }

 private:
  void Show(const DeviceDialogValues& values);
  DeviceDialogValues Read() const;

  const DeviceDialogSpec& spec_;
  PrimaryDeviceRef ref_;
  int kind_;
};

// The texts of each dialog's children, by layout; empty for another name.
std::span<const FormText> DeviceDialogTexts(const char* layout);

// The window a chooser row opens on the chooser's reference (the dialog gets only the
// pointers the row hands over); null for a row without a dialog.
ZafWindow* CreateDeviceDialog(const DeviceChooserEntry& entry, const PrimaryDeviceRef& ref);
