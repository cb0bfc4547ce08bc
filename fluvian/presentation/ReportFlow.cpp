/*
 * Passes device setup, flow calculation and table clearing on to a FlowCalculator that each object
 * owns.
 */
#include "fluvian/presentation/ReportFlow.h"

#include "fluvian/flow/FlowCalculator.h"

ReportFlow::ReportFlow(MessageUi* messages) : calculator_(std::make_unique<FlowCalculator>(messages)) {}
// Defined here because unique_ptr needs the complete FlowCalculator to delete it.
ReportFlow::~ReportFlow() = default;

int ReportFlow::Create(PrimaryDevice type, const float p[6], const float* table) {
  return calculator_->Create(type, p[0], p[1], p[2], p[3], p[4], p[5], table);
}

float ReportFlow::Flow(float level, float velocity) const { return calculator_->Flow(level, velocity); }

void ReportFlow::ClearTable(float* table) { FlowCalculator::ClearTable(table); }
