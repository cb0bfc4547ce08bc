#pragma once
// The one object through which reports, graphs and the flow simulator turn a level
// (and for area-velocity devices a velocity) into a flow: Create once with the device,
// then Flow per sample. Parameters arrive already converted to feet; results are cfs.
#include <array>
#include <memory>

#include "fluvian/flow/FlowEquation.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"

class MessageUi;

// Results of FlowCalculator::Create.
enum FlowCreateResult : int {
  FLOW_CREATE_OK = 0,
  FLOW_CREATE_INVALID = 1,      // parameters rejected, or an invalid table
  FLOW_CREATE_NO_EQUATION = 2,  // 14, 15, negative or above 21
  FLOW_CREATE_NO_DEVICE = 3,    // type 19, level only
};

class FlowCalculator {
 public:
  // messages: where the calculator's messages go; null means the program's current
  // message window. An unattended caller hands one that logs.
  explicit FlowCalculator(MessageUi* messages = nullptr);
  ~FlowCalculator();
  // Table equations refer to this calculator's table block, so it never moves.
  FlowCalculator(const FlowCalculator&) = delete;
  FlowCalculator& operator=(const FlowCalculator&) = delete;

  // table: a block of 100 heads then 100 flows (or areas), or null to keep the table
  // the calculator already holds. Returns a FlowCreateResult.
  int Create(PrimaryDevice type, float p1, float p2, float p3, float p4, float p5, float p6, const float* table);
  // level in ft, velocity in ft/s; cfs. Without a usable equation it shows "Error"
  // and gives 0.
  float Flow(float level, float velocity) const;

  // Sets the 100 heads and the 100 flows of a table block to 0.
  static void ClearTable(float* table);

  const FlowEquation* Equation() const { return equation_.get(); }
  const float* Heads() const { return table_.data(); }
  const float* Flows() const { return table_.data() + kTablePoints; }

  // Kept for callers that fill them; Create does not store its parameters here.
  std::array<float, 6> params{};

 private:
  void Show(int slot) const;

  MessageUi* messages_;
  std::unique_ptr<FlowEquation> equation_;
  std::array<float, kTableBlockSize> table_;
};
