#pragma once
// The eleven system alarms of a program: five on/off values per alarm, one per action
// column (column 0 for every model, relays 1 to 4 for the models with relays). Which
// cells the system-alarm window shows a box for, and what its OK writes back.
#include <array>
#include <cstdint>

constexpr int kSystemAlarmRows = 11;
constexpr int kSystemAlarmColumns = 5;
using SystemAlarmValues = std::array<int32_t, kSystemAlarmRows * kSystemAlarmColumns>;
using SystemAlarmChecks = std::array<bool, kSystemAlarmRows * kSystemAlarmColumns>;

// The columns the window works on: 5 for the models with relays, else column 0 alone.
int SystemAlarmColumnCount(int modelCode);
// Whether the cell shows a check box (the modem-fault row never has one in column 0).
bool SystemAlarmHasBox(int modelCode, int row, int column);
// The label child of a row, and the language text set into it.
const char* SystemAlarmRowLabel(int row);
int SystemAlarmRowSlot(int modelCode, int row);
// Writes the window's cells into values (row after row): a cell with a box becomes 1 when
// checked, else 0; rows 9 and 10 of column 0 without a box keep 1 only when they held 1
// (original); the modem-fault cell of column 0 and the columns beyond the count stay.
void ApplySystemAlarms(int32_t* values, const SystemAlarmValues& original, const SystemAlarmChecks& checked,
                       int modelCode);
