/*
 * Checks which alarm boxes a model shows, how its rows are labelled, and how ticked boxes are
 * written back to stored values. The layout tests count and probe boxes; the last one runs
 * ApplySystemAlarms on a filled grid and looks at one cell per case.
 */
#include <gtest/gtest.h>

#include "fluvian/programming/SystemAlarms.h"

namespace {

int Boxes(int modelCode) {
  int n = 0;
  // The whole grid is scanned, not just the model's own columns, so a box outside them would
  // change the count.
  for (int r = 0; r < kSystemAlarmRows; ++r)
    for (int c = 0; c < kSystemAlarmColumns; ++c) n += SystemAlarmHasBox(modelCode, r, c);
  return n;
}

TEST(SystemAlarms, BoxesByModel) {
  struct Case {
    int model, columns, boxes;
  } cases[] = {{4, 1, 8}, {5, 1, 8}, {6, 1, 8}, {7, 5, 54}, {8, 5, 54}};
  for (const Case& c : cases) {
    EXPECT_EQ(SystemAlarmColumnCount(c.model), c.columns) << c.model;
    EXPECT_EQ(Boxes(c.model), c.boxes) << c.model;
  }
  EXPECT_FALSE(SystemAlarmHasBox(7, 8, 0));
  EXPECT_TRUE(SystemAlarmHasBox(7, 8, 1));
  EXPECT_FALSE(SystemAlarmHasBox(4, 9, 0));
}

TEST(SystemAlarms, RowNineNamesTheModemBatteryOnTheQ5A) {
  // Row 9 takes slot 142 on model 6 but 141 on model 5.
  EXPECT_EQ(SystemAlarmRowSlot(6, 9), 142);
  EXPECT_EQ(SystemAlarmRowSlot(5, 9), 141);
  EXPECT_EQ(SystemAlarmRowSlot(6, 10), 143);
  EXPECT_STREQ(SystemAlarmRowLabel(9), "RP_FIXEDALM_LOW_BUB");
}

// The cell (row, column) of the values.
constexpr size_t Cell(int row, int column) { return size_t(row * kSystemAlarmColumns + column); }

TEST(SystemAlarms, ApplyWritesOnlyTheCellsItOwns) {
  struct Case {
    const char* name;
    int model;
    size_t cell;
    // Stored values other than 0 and 1 tell the rules apart: 2 in hidden row 9 becomes 0, yet 2 in
    // row 8 of column 0 stays 2.
    int32_t stored;
    bool checked;
    int32_t expected;
  } cases[] = {
      {"unchecked box clears", 4, Cell(0, 0), 1, false, 0},
      {"checked box sets", 4, Cell(3, 0), 0, true, 1},
      {"value 2 in a box left clear", 7, Cell(2, 3), 2, false, 0},
      {"hidden row 9 keeps 1", 4, Cell(9, 0), 1, false, 1},
      {"hidden row 9 turns 2 into 0", 4, Cell(9, 0), 2, false, 0},
      {"hidden row 10 keeps 1", 5, Cell(10, 0), 1, false, 1},
      {"modem row of column 0 kept", 7, Cell(8, 0), 1, false, 1},
      {"modem row of column 0 kept, one column", 4, Cell(8, 0), 2, false, 2},
      {"relay columns kept on a one-column model", 4, Cell(5, 3), 7, false, 7},
  };
  for (const Case& c : cases) {
    SystemAlarmValues values{};
    // The filler 3 is neither 0 nor 1, so it differs from what a box writes.
    values.fill(3);
    values[c.cell] = c.stored;
    // The copy keeps the state before the call, because `values` is overwritten in place.
    const SystemAlarmValues original = values;
    SystemAlarmChecks checked{};
    checked[c.cell] = c.checked;
    ApplySystemAlarms(values.data(), original, checked, c.model);
    EXPECT_EQ(values[c.cell], c.expected) << c.name;
  }
}

}  // namespace
