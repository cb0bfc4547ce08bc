#include "fluvian/flow/windows/FlowServices.h"

#include "fluvian/flow/windows/FlowSimWindow.h"
#include "fluvian/flow/windows/PrimaryDeviceSummaryWindow.h"
#include "fluvian/flow/windows/PrimaryDeviceWindow.h"

namespace {

// Windows open by being posted to the kit, so that the window that asked is recorded as
// their opener and closes them when it closes.
void Open(ZafWindow* window) {
  if (zafEventManager) zafEventManager->Put(ZafEvent(EV_ADD_OBJECT, window));
}

}  // namespace

void BindFlowServices(FlowServices& services) {
  services.openFlowSimulator = [] { Open(new FlowSimWindow()); };
  services.openDeviceChooser = [](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    Open(new PrimaryDeviceWindow(ref, mask));
  };
  services.openDeviceSummary = [](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    Open(new PrimaryDeviceSummaryWindow(ref, mask));
  };
}
