/*
 * Fills three service entries with lambdas that capture nothing and open a new window on each
 * call, so callers can reach these windows without including their headers.
 */
#include "fluvian/flow/windows/FlowServices.h"

#include "fluvian/flow/windows/FlowSimWindow.h"
#include "fluvian/flow/windows/PrimaryDeviceSummaryWindow.h"
#include "fluvian/flow/windows/PrimaryDeviceWindow.h"

void BindFlowServices(FlowServices& services) {
  services.openFlowSimulator = [] { OpenWindow(new FlowSimWindow()); };
  services.openDeviceChooser = [](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    OpenWindow(new PrimaryDeviceWindow(ref, mask));
  };
  services.openDeviceSummary = [](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    OpenWindow(new PrimaryDeviceSummaryWindow(ref, mask));
  };
}
