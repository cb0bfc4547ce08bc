#pragma once
// The flow simulator "FLOW_SIM_WIN": a device setting of its own, its description, and
// the flow for a level (and a velocity) typed in the units the user picks.
#include <memory>

#include "fluvian/flow/DeviceSetting.h"
#include "fluvian/shell/windows/WindowPattern.h"

class FlowSimWindow : public FormWindow {
 public:
  FlowSimWindow();
  ~FlowSimWindow() override;
  const char* ClassName() const override { return "FlowSimWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  void RebuildDevice();
  void Calculate();

  DeviceSetting& Setting() { return setting_; }
  bool Ready() const { return ready_ == 1; }

 private:
  int32_t ready_ = 0;
  std::unique_ptr<FlowCalculator> calculator_;
  DeviceSetting setting_;
  PrimaryDeviceRef ref_;
};
