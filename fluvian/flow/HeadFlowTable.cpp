/*
 * Shows and edits tables in which the heads come first and their flows or areas follow
 * kTablePoints places further on. The editor works on its own copy: Next and Previous pass the
 * shown point to Store, which checks it, and Finish makes Store write the copy back together with
 * its count. The result of the last check decides whether Previous stores at all. Unit codes and
 * conversion factors take a separate path, straight through the pointers of the reference.
 */
#include "fluvian/flow/HeadFlowTable.h"

#include <cmath>
#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr int kErrorTooFewPoints = 45;  // "FEL 0005: Minst 4 punkter !"
constexpr int kErrorNotRising = 46;     // "FEL 0006: Värde ska vara större än föregående !"
constexpr float kHeadLimitFeet = 99.99f;
constexpr float kFlowLimit = 99999.99f;

}  // namespace

std::string TablePointLine(int index, const float* table) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-4d%-9.2f = %-9.2f", index + 1, double(table[index]),
                double(table[kTablePoints + index]));
  return buf;
}

std::vector<std::string> TableLines(int count, const float* table, int headUnit, int flowUnit) {
  std::vector<std::string> lines;
  if (count < 4 || !table) {
    lines.emplace_back(LangText(LANG_INVALID_TABLE));
    return lines;
  }
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-6s%-9s%s", "#", UnitAbbreviation(uint16_t(headUnit)).c_str(),
                UnitAbbreviation(uint16_t(flowUnit)).c_str());
  lines.emplace_back(buf);
  lines.emplace_back("--- --------- ---------");
  for (int i = 0; i < count && i < kTablePoints; ++i) lines.push_back(TablePointLine(i, table));
  return lines;
}

int TableAreaUnitForHead(int headUnit) {
  switch (headUnit) {
    case UNIT_IN:
      return UNIT_IN2;
    case UNIT_CM:
      return UNIT_CM2;
    case UNIT_FT:
      return UNIT_FT2;
    case UNIT_M:
      return UNIT_M2;
    default:
      return 0;
  }
}

void StoreTableUnits(const PrimaryDeviceRef& ref, int headUnit, int secondUnit, bool areaMode) {
  if (ref.tableHeadUnits) *ref.tableHeadUnits = headUnit;
  // For inches this stores 12, the factor that turns a level in feet into the table's heads.
  if (ref.params[0]) *ref.params[0] = static_cast<float>(ConvertMeasure(1.0, UNIT_FT, uint16_t(headUnit)));
  if (!secondUnit) return;  // an area unit the window does not know stays as it was
  if (ref.tableFlowUnits) *ref.tableFlowUnits = secondUnit;
  if (ref.params[1])
    *ref.params[1] = areaMode ? static_cast<float>(ConvertMeasure(1.0, uint16_t(secondUnit), UNIT_FT2))
                              : CfsPerFlowUnit(uint16_t(secondUnit));
}

HeadFlowPointEditor::HeadFlowPointEditor(const PrimaryDeviceRef& ref)
    : ref_(ref), work_(size_t(2 * kTablePoints), 0.0f) {
  // Working on a copy keeps the setting's table as it was until Finish passes. Without a table the
  // editor starts from zeros.
  if (ref.table) work_.assign(ref.table, ref.table + 2 * kTablePoints);
}

int HeadFlowPointEditor::Store(double head, double flow, bool finishing) {
  const int headUnit = ref_.tableHeadUnits ? *ref_.tableHeadUnits : UNIT_FT;
  const float limit = static_cast<float>(ConvertMeasure(kHeadLimitFeet, UNIT_FT, uint16_t(headUnit)));
  const float h = static_cast<float>(head), q = static_cast<float>(flow);
  // Stored ahead of the checks, so Head and Flow return even a refused entry.
  work_[size_t(index_)] = h;
  work_[size_t(kTablePoints + index_)] = q;
  passed_ = false;
  // The negated range also refuses a NaN. With inches as the head unit the limit is about 1199.88.
  if (!(h >= 0.0f && h <= limit)) {
    ShowRangeError(0.0f, limit, 5, 2);
    return 1;
  }
  if (!(q >= 0.0f && q <= kFlowLimit)) {
    ShowRangeError(0.0f, kFlowLimit, 9, 2);
    return 1;
  }
  if (index_ > 0) {
    const float previous = work_[size_t(index_ - 1)];
    // Finishing accepts a last head equal to the one before; a lower one is refused
    // with the same message Next gives.
    if (finishing ? h < previous : h <= previous) {
      ShowErrorMessage(kErrorNotRising, true);
      return 1;
    }
  }
  passed_ = true;
  if (finishing) {
    // The shown point becomes the last one: finishing on point 6 of a 10-point table saves 6
    // points.
    const int count = Number();
    if (ref_.tablePoints) *ref_.tablePoints = int16_t(count);
    if (ref_.table) {
      for (int i = 0; i < count; ++i) {
        ref_.table[i] = work_[size_t(i)];
        ref_.table[kTablePoints + i] = work_[size_t(kTablePoints + i)];
      }
      // A zero pair follows the last point, over whatever a longer table held there; a full table
      // has no room for it.
      if (count < kTablePoints) ref_.table[count] = ref_.table[kTablePoints + count] = 0.0f;
    }
  }
  return 0;
}

bool HeadFlowPointEditor::Next(double head, double flow) {
  if (Store(head, flow, false) != 0) return false;
  // The table holds 100 points: Next on the last one stores it and stays.
  if (index_ + 1 >= kTablePoints) return false;
  ++index_;
  return true;
}

bool HeadFlowPointEditor::Previous(double head, double flow) {
  if (Number() <= 1) return false;
  // The step back happens even when this store is refused. passed_ is then false, and further
  // calls step back without storing until a check passes again.
  if (passed_) (void)Store(head, flow, false);
  --index_;
  return true;
}

bool HeadFlowPointEditor::Finish(double head, double flow) {
  if (Number() < 4) {
    ShowErrorMessage(kErrorTooFewPoints, true);
    return false;
  }
  return Store(head, flow, true) == 0;
}
