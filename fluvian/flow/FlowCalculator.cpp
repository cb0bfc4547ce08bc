/*
 * Selects and holds the equation for one primary device and passes levels and velocities to it.
 * Create copies in the table, looks the device type up in a list of factories, builds the equation
 * and lets it judge its table and parameters; Flow then only delegates. Both rest on equation_ and
 * table_, so a Create that fails leaves no usable equation behind, not the previous one.
 */
#include "fluvian/flow/FlowCalculator.h"

#include <algorithm>

#include "fluvian/flow/ChannelEquations.h"
#include "fluvian/flow/FlumeEquations.h"
#include "fluvian/flow/WeirEquations.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"

namespace {

// Gives each equation class a plain function of one signature, so the constexpr rows below can
// hold it as a pointer.
template <class T>
std::unique_ptr<FlowEquation> Make() {
  return std::make_unique<T>();
}

// One row per device type that has an equation.
struct EquationRow {
  PrimaryDevice type;
  std::unique_ptr<FlowEquation> (*make)();
};
// A type without a row here, other than LevelOnly, makes Create answer FLOW_CREATE_NO_EQUATION.
constexpr EquationRow kEquations[] = {
    {PrimaryDevice::Manning, Make<ManningChannel>},
    {PrimaryDevice::VNotchWeir, Make<VNotchWeir>},
    {PrimaryDevice::ContRectWeir, Make<ContRectWeir>},
    {PrimaryDevice::NonContRectWeir, Make<NonContRectWeir>},
    {PrimaryDevice::CipollettiWeir, Make<CipollettiWeir>},
    {PrimaryDevice::CompoundVNotchWeir, Make<CompoundVNotchWeir>},
    {PrimaryDevice::ThelmarWeir, Make<ThelmarWeir>},
    {PrimaryDevice::HFlume, Make<HFlume>},
    {PrimaryDevice::HLFlume, Make<HLFlume>},
    {PrimaryDevice::HSFlume, Make<HSFlume>},
    {PrimaryDevice::LeopoldLagcoFlume, Make<LeopoldLagcoFlume>},
    {PrimaryDevice::PalmerBowlusFlume, Make<PalmerBowlusFlume>},
    {PrimaryDevice::ParshallFlume, Make<ParshallFlume>},
    {PrimaryDevice::TrapezoidalFlume, Make<TrapezoidalFlume>},
    {PrimaryDevice::Nozzle, Make<NozzleDevice>},
    {PrimaryDevice::HeadFlowTable, Make<HeadFlowTableDevice>},
    {PrimaryDevice::PowerEquation, Make<PowerEquationDevice>},
    {PrimaryDevice::AreaVelocity, Make<AreaVelocityChannel>},
    {PrimaryDevice::AreaVelocityTable, Make<AreaVelocityTable>},
};

}  // namespace

// std::array starts with indeterminate floats, so without this a first Create with a null table
// would check garbage.
FlowCalculator::FlowCalculator(MessageUi* messages) : messages_(messages) { ClearTable(table_.data()); }

FlowCalculator::~FlowCalculator() = default;

void FlowCalculator::ClearTable(float* table) { std::fill(table, table + kTableBlockSize, 0.0f); }

int FlowCalculator::Create(PrimaryDevice type, float p1, float p2, float p3, float p4, float p5, float p6,
                           const float* table) {
  // The copy happens before the type is looked at, so a given table replaces the held one even
  // when Create then fails.
  if (table) std::copy(table, table + kTableBlockSize, table_.data());
  equation_.reset();
  if (type == PrimaryDevice::LevelOnly) return FLOW_CREATE_NO_DEVICE;
  const EquationRow* row = nullptr;
  for (const EquationRow& r : kEquations)
    if (r.type == type) row = &r;
  if (!row) return FLOW_CREATE_NO_EQUATION;
  equation_ = row->make();
  // The table is checked before Init, and a bad one is the only failure here that shows a message;
  // the others are told by the result alone.
  if (auto* tableEquation = dynamic_cast<TableEquation*>(equation_.get())) {
    if (!tableEquation->CheckTable(table_.data())) {
      Show(LANG_INVALID_TABLE);
      // The equation stays, unusable, until the next Create.
      return FLOW_CREATE_INVALID;
    }
  }
  equation_->Init(p1, p2, p3, p4, p5, p6);
  // Rejected parameters drop the equation, so Equation() gives null here but not after an invalid
  // table.
  if (!equation_->IsValid()) {
    equation_.reset();
    return FLOW_CREATE_INVALID;
  }
  return FLOW_CREATE_OK;
}

// The message appears on every call, so a loop over samples should check Create's result first;
// the 0 returned looks the same as a true zero flow.
float FlowCalculator::Flow(float level, float velocity) const {
  if (!equation_ || !equation_->IsValid()) {
    Show(LANG_ERROR);
    return 0.0f;
  }
  return equation_->Flow(level, velocity);
}

// With no window given, the current one is looked up at each message, so a later change of window
// is followed.
void FlowCalculator::Show(int slot) const {
  MessageUi& ui = messages_ ? *messages_ : CurrentMessageUi();
  ui.Message(LangText(LANG_NOTE), LangText(slot), true, ICON_EXCLAMATION);
}
