#pragma once
// What the shell and the other subsystems' windows use of the primary-device and flow
// windows. The entries are bound by BindFlowServices; one left empty shows "Funktion ej
// inlaggd" where a user reaches it.
#include <functional>

struct FlowServices {
  // The flow simulator "FLOW_SIM_WIN", with device settings of its own; no result.
  std::function<void()> openFlowSimulator;
};

// Binds the entries that the flow windows serve.
void BindFlowServices(FlowServices& services);
