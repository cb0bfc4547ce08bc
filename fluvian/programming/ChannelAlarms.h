#pragma once
// The channel-alarm editor's choices: its action rows and channel rows by model, which row
// shows a stored alarm, and the unit its values are typed in. Nothing here converts a
// value: trip value and dead band are stored in the unit the editor names.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kChannelAlarmCount = 30;
constexpr int kAlarmKinds = 23;  // AlarmChnlType 0..22
constexpr int kAlarmLevel1Kind = 3;

// A row of the action list: its text (a language text, through format when not null),
// the code its choice posts and the action bit it writes (0: not selected).
// The codes of the alarm editor's action entries; relay n (1..4) posts
// ALARM_ACTION_RELAY + n - 1.
enum AlarmActionEvent : int {
  ALARM_ACTION_NONE = 10060,
  ALARM_ACTION_REPORT = 10061,
  ALARM_ACTION_RELAY = 10062,
  ALARM_ACTION_SAMPLE = 10070,
};
struct AlarmActionRow {
  int slot;
  const char* format;
  int event;
  uint16_t code;
};
// A row of the channel list: its text, the code its choice posts, and the kind and
// trigger (0 low, 1 high, 2 rate of change) it writes.
struct AlarmChannelRow {
  std::string text;
  int event;
  int kind;
  int trigger;
};

std::vector<AlarmActionRow> AlarmActionRows(int modelCode);
std::vector<AlarmChannelRow> AlarmChannelRows(int modelCode);

// The row an alarm's action bits show: the last row whose bit is set, else row 0.
int AlarmActionRowOf(const std::vector<AlarmActionRow>& rows, uint16_t actionBits);

// The channel type an alarm kind watches: kind k is type k + 1; 0 outside 0..22.
constexpr int AlarmChannelType(int kind) { return kind >= 0 && kind < kAlarmKinds ? kind + 1 : 0; }

// The unit code of a kind's values (a kind outside 0..22 takes the level's).
int AlarmUnitCode(int kind, const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits);

// The channel row a stored alarm shows, the unit of its values and whether the row is a
// rate of change (which enables the time span). A kind the model has no row for shows
// row 0.
struct AlarmChannelChoice {
  int row = 0;
  int unitCode = 0;
  bool rate = false;
};
AlarmChannelChoice AlarmChannelRowOf(const std::vector<AlarmChannelRow>& rows, int kind, int trigger,
                                     const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits);
