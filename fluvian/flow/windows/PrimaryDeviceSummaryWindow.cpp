/*
 * Shows a device setting as text lines and opens the chooser to change it. The lines are read
 * afresh through ref_ each time, so DEVICE_CHANGED needs to carry no data.
 */
#include "fluvian/flow/windows/PrimaryDeviceSummaryWindow.h"

#include "fluvian/flow/DeviceSetting.h"
#include "fluvian/flow/windows/FlowWindowCodes.h"
#include "fluvian/flow/windows/PrimaryDeviceWindow.h"

namespace {

constexpr FormText kTexts[] = {{nullptr, 458}, {"RP_PD_OK", 544}, {"RP_PD_CANCEL", 546}, {"RP_PD_EDIT", 562}};

}  // namespace

PrimaryDeviceSummaryWindow::PrimaryDeviceSummaryWindow(const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask)
    : FormWindow("RP_PD_WIN"), ref_(ref) {
  if (mask) mask_.Assign(*mask);
  SetTexts(kTexts);
  FillInfo();
  WindowManager->CenterWindow(this);
}

void PrimaryDeviceSummaryWindow::FillInfo() {
  auto* list = Get<ZafVtList>("RP_PD_INFO");
  if (!list) return;
  // Runs again after each change, so the old lines must go first.
  list->Clear();
  for (const std::string& line : DescribeDeviceSetting(ref_)) list->Add(new ZafPrompt(0, 0, 100, line));
  list->Event(ZafEvent(S_REDISPLAY));
}

ZafEventType PrimaryDeviceSummaryWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    // Both buttons just close: any change has already been written by the chooser's dialogs.
    case EV_OK:
    case EV_CANCEL:
      PostClose(this);
      return event.type;
    case EV_PD_EDIT:
      // Passing mask_ on keeps the same entries barred in the chooser.
      OpenWindow(new PrimaryDeviceWindow(ref_, &mask_));
      return event.type;
    case DEVICE_CHANGED:
      FillInfo();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
