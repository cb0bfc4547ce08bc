#include "fluvian/flow/FlowCalculator.h"

#include <algorithm>

#include "fluvian/flow/ChannelEquations.h"
#include "fluvian/flow/FlumeEquations.h"
#include "fluvian/flow/WeirEquations.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"

namespace {


template <class T>
std::unique_ptr<FlowEquation> Make() {
  return std::make_unique<T>();
}

// One row per device type that has an equation.
struct EquationRow {
  int type;
  std::unique_ptr<FlowEquation> (*make)();
};
constexpr EquationRow kEquations[] = {
    {PD_MANNING, Make<ManningChannel>},
    {PD_VNOTCH_WEIR, Make<VNotchWeir>},
    {PD_CONT_RECT_WEIR, Make<ContRectWeir>},
    {PD_NONCONT_RECT_WEIR, Make<NonContRectWeir>},
    {PD_CIPOLLETTI_WEIR, Make<CipollettiWeir>},
    {PD_COMPOUND_VNOTCH_WEIR, Make<CompoundVNotchWeir>},
    {PD_THELMAR_WEIR, Make<ThelmarWeir>},
    {PD_H_FLUME, Make<HFlume>},
    {PD_HL_FLUME, Make<HLFlume>},
    {PD_HS_FLUME, Make<HSFlume>},
    {PD_LEOPOLD_LAGCO_FLUME, Make<LeopoldLagcoFlume>},
    {PD_PALMER_BOWLUS_FLUME, Make<PalmerBowlusFlume>},
    {PD_PARSHALL_FLUME, Make<ParshallFlume>},
    {PD_TRAPEZOIDAL_FLUME, Make<TrapezoidalFlume>},
    {PD_NOZZLE, Make<NozzleDevice>},
    {PD_HEAD_FLOW_TABLE, Make<HeadFlowTableDevice>},
    {PD_POWER_EQUATION, Make<PowerEquationDevice>},
    {PD_AREA_VELOCITY, Make<AreaVelocityChannel>},
    {PD_AREA_VELOCITY_TABLE, Make<AreaVelocityTable>},
};

}  // namespace

FlowCalculator::FlowCalculator(MessageUi* messages) : messages_(messages) { ClearTable(table_.data()); }

FlowCalculator::~FlowCalculator() = default;

void FlowCalculator::ClearTable(float* table) { std::fill(table, table + kTableBlockSize, 0.0f); }

int FlowCalculator::Create(int type, float p1, float p2, float p3, float p4, float p5, float p6, const float* table) {
  if (table) std::copy(table, table + kTableBlockSize, table_.data());
  equation_.reset();
  if (type == PD_NONE) return FLOW_CREATE_NO_DEVICE;
  const EquationRow* row = nullptr;
  for (const EquationRow& r : kEquations)
    if (r.type == type) row = &r;
  if (!row) return FLOW_CREATE_NO_EQUATION;
  equation_ = row->make();
  if (auto* tableEquation = dynamic_cast<TableEquation*>(equation_.get())) {
    if (!tableEquation->CheckTable(table_.data())) {
      Show(LANG_INVALID_TABLE);
      // The equation stays, unusable, until the next Create.
      return FLOW_CREATE_INVALID;
    }
  }
  equation_->Init(p1, p2, p3, p4, p5, p6);
  if (!equation_->IsValid()) {
    equation_.reset();
    return FLOW_CREATE_INVALID;
  }
  return FLOW_CREATE_OK;
}

float FlowCalculator::Flow(float level, float velocity) const {
  if (!equation_ || !equation_->IsValid()) {
    Show(LANG_ERROR);
    return 0.0f;
  }
  return equation_->Flow(level, velocity);
}

void FlowCalculator::Show(int slot) const {
  MessageUi& ui = messages_ ? *messages_ : CurrentMessageUi();
  ui.Message(LangText(LANG_NOTE), LangText(slot), true, ICON_EXCLAMATION);
}
