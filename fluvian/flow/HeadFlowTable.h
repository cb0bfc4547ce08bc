#pragma once
// The table devices' editing: the text lines that show a table, the units and factors
// that the table window stores, and the point editor that steps through the points,
// checks each and writes them into the setting on Finish.
#include <string>
#include <vector>

#include "fluvian/flow/PrimaryDeviceRef.h"
#include "fluvian/sitedata/TablePoints.h"

// "%-4d%-9.2f = %-9.2f" of point i (from 0) of a table block.
std::string TablePointLine(int index, const float* table);
// The lines of a table: the "FEL 0015: Ogiltig tabell" line below 4 points, else the
// header, the dashes and one line per point (at most 100).
std::vector<std::string> TableLines(int count, const float* table, int headUnit, int flowUnit);

// The head units of the table window (item i is unit 7 + i), the area unit that goes
// with each (in2, cm2, ft2, m2) and the flow units (item i is 15 + i).
int TableAreaUnitForHead(int headUnit);  // 0 for a code outside 7..10
// Writes the units through the reference with the factors in parameters 1 and 2: the
// head units in one foot, and the cfs in one flow unit or the square feet in one area
// unit. areaMode: the second unit is an area.
void StoreTableUnits(const PrimaryDeviceRef& ref, int headUnit, int secondUnit, bool areaMode);

// The point editor's working state over a setting's table.
class HeadFlowPointEditor {
 public:
  explicit HeadFlowPointEditor(const PrimaryDeviceRef& ref);
  int Index() const { return index_; }
  int Number() const { return index_ + 1; }
  float Head() const { return work_[size_t(index_)]; }
  float Flow() const { return work_[size_t(kTablePoints + index_)]; }
  bool Passed() const { return passed_; }

  // Puts the shown point into the working copy and checks it (messages through the
  // shell's message window); 0 passed, 1 refused. Finishing writes the points.
  int Store(double head, double flow, bool finishing);
  // Next: store, and on success step on (not past the table's last point). Previous:
  // store when the last check passed, then step back. Finish: below point 4 error 45;
  // else store finishing. Each answers true when the editor moved or finished.
  bool Next(double head, double flow);
  bool Previous(double head, double flow);
  bool Finish(double head, double flow);

 private:
  PrimaryDeviceRef ref_;
  std::vector<float> work_;
  int index_ = 0;
  bool passed_ = true;
};
