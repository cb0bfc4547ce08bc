/*
 * Fills a setting with starting values through its reference and answers which chooser entries may
 * be picked. SetDeviceDefaults hands channels and tables to a helper each, then writes the table
 * points itself. Pointers are tested before use, so a reference may cover just part of a setting.
 */
#include "fluvian/flow/PrimaryDeviceRef.h"

#include "fluvian/flow/FlowEquation.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr uint32_t kAllEntries = 0x7FFFFFFu;  // bits 0..26

void Put(float* p, float v) {
  if (p) *p = v;
}
void Put(int32_t* p, int32_t v) {
  if (p) *p = v;
}

void ChannelDefaults(const PrimaryDeviceRef& ref, int shape, float slopeAndRoughness) {
  // Parameters 1 and 5 both start at 12 inches, so a trapezoid begins with equal bottom and top
  // widths.
  const float values[6] = {12.0f, slopeAndRoughness, slopeAndRoughness, float(shape), 12.0f, 24.0f};
  for (int i = 0; i < 6; ++i) {
    Put(ref.params[i], values[i]);
    Put(ref.units[i], UNIT_IN);
  }
}

void TableDefaults(const PrimaryDeviceRef& ref, int32_t secondUnit) {
  Put(ref.tableHeadUnits, UNIT_IN);
  Put(ref.tableFlowUnits, secondUnit);
  // Put has no overload for the 16-bit count, hence the direct test.
  if (ref.tablePoints) *ref.tablePoints = 4;
}

}  // namespace

void PrimaryDeviceMask::Reset(int) { bits_ = kAllEntries; }

int PrimaryDeviceMask::Bit(int entry) const {
  if (entry < 0 || entry >= kEntries) return 0;
  const int bit = entry < 10 ? entry : entry + 1;
  return (bits_ >> bit) & 1;
}

void SetDeviceDefaults(const PrimaryDeviceRef& ref, PrimaryDevice type, int shape) {
  switch (type) {
    case PrimaryDevice::Manning:
      ChannelDefaults(ref, shape, 0.1f);
      break;
    case PrimaryDevice::AreaVelocity:
      ChannelDefaults(ref, shape, 0.0f);
      break;
    case PrimaryDevice::HeadFlowTable: {
      TableDefaults(ref, UNIT_AFD);
      // The first five points; the others keep their values.
      static constexpr float kHeads[5] = {0.0f, 1.0f, 2.0f, 99.0f, 0.0f};
      // Flows equal heads. With a count of 4, the fifth pair is the zero pair after the last
      // point, as the editor's Finish leaves it.
      if (ref.table)
        for (int i = 0; i < 5; ++i) ref.table[i] = ref.table[kTablePoints + i] = kHeads[i];
      break;
    }
    case PrimaryDevice::AreaVelocityTable:
      TableDefaults(ref, UNIT_IN2);
      // All 100 points, while the count says 4: the calculator counts the points itself.
      if (ref.table)
        for (int i = 0; i < kTablePoints; ++i) ref.table[i] = ref.table[kTablePoints + i] = float(i);
      break;
    default:
      break;
  }
}
