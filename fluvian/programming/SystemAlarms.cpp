/*
 * Decides which cells of the system-alarm grid can be edited and turns the window's check boxes
 * back into stored 0/1 values. The model code is looked up first, and whether its entry has relays
 * sets both the column count and which cells get a box. ApplySystemAlarms walks the same columns
 * and asks the same box test, so what is shown and what is written stay in step.
 */
#include "fluvian/programming/SystemAlarms.h"

#include <cstddef>

#include "fluvian/shell/InstrumentModels.h"

namespace {

constexpr int kModemRow = 8;

struct RowText {
  const char* label;
  int slot;
};
constexpr RowText kRows[kSystemAlarmRows] = {
    {"RP_FIXEDALM_BATT", 132},       {"RP_FIXEDALM_MEM_BATT", 133},  {"RP_FIXEDALM_SLATE_LOW", 134},
    {"RP_FIXEDALM_SLATE_FULL", 135}, {"RP_FIXEDALM_ECHO_LOSS", 136}, {"RP_FIXEDALM_RING", 137},
    {"RP_FIXEDALM_SON_FAIL", 138},   {"RP_FIXEDALM_485_TIME", 139},  {"RP_FIXEDALM_MODEM", 140},
    {"RP_FIXEDALM_LOW_BUB", 141},    {"RP_FIXEDALM_BUB_CLOG", 143},
};

bool HasRelays(int modelCode) {
  const InstrumentModel* model = FindInstrumentModel(modelCode);
  // An unknown model code counts as one without relays, so it gets a single column.
  return model && model->rs232AndBubbler;
}

}  // namespace

int SystemAlarmColumnCount(int modelCode) { return HasRelays(modelCode) ? kSystemAlarmColumns : 1; }

bool SystemAlarmHasBox(int modelCode, int row, int column) {
  if (row < 0 || row >= kSystemAlarmRows || column < 0 || column >= SystemAlarmColumnCount(modelCode)) return false;
  if (HasRelays(modelCode)) return !(row == kModemRow && column == 0);
  return row < kModemRow;
}

const char* SystemAlarmRowLabel(int row) { return row >= 0 && row < kSystemAlarmRows ? kRows[row].label : ""; }

int SystemAlarmRowSlot(int modelCode, int row) {
  if (row == 9 && modelCode == LOGGER_Q5A) return 142;  // the Q5A's modem battery
  return row >= 0 && row < kSystemAlarmRows ? kRows[row].slot : 0;
}

void ApplySystemAlarms(int32_t* values, const SystemAlarmValues& original, const SystemAlarmChecks& checked,
                       int modelCode) {
  const int columns = SystemAlarmColumnCount(modelCode);
  for (int r = 0; r < kSystemAlarmRows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (r == kModemRow && c == 0) continue;
      // The arrays keep five places per row even when one column is used: row 9, column 0 is index
      // 45.
      const int i = r * kSystemAlarmColumns + c;
      if (SystemAlarmHasBox(modelCode, r, c))
        values[i] = checked[size_t(i)] ? 1 : 0;
      else
        values[i] = original[size_t(i)] == 1 ? 1 : 0;
    }
}
