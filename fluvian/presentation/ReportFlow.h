#pragma once
// The report's hold on a flow calculator, apart from the site data headers (both
// libraries name their table size).
#include <memory>

#include "fluvian/sitedata/PrimaryDeviceTypes.h"

class FlowCalculator;
class MessageUi;

class ReportFlow {
 public:
  // messages: where the calculator's messages go (null: the message window).
  explicit ReportFlow(MessageUi* messages = nullptr);
  ~ReportFlow();
  // 0 when the device's equation was built (the calculator's own result otherwise).
  int Create(PrimaryDevice type, const float p[6], const float* table);
  // level in ft, velocity in ft/s; cfs.
  float Flow(float level, float velocity) const;
  static void ClearTable(float* table);

 private:
  std::unique_ptr<FlowCalculator> calculator_;
};
