/*
 * Builds the channel-alarm editor's action and channel lists for one logger model by filtering two
 * constant tables, then finds which entry of those lists a stored alarm corresponds to. The
 * lookups return plain indexes into the vector they are given, so they must receive the same rows
 * the editor displays, built for the same model. They use 0 for "not found" too, which makes the
 * first row of each list its fallback. Nothing is kept between calls.
 */
#include "fluvian/programming/ChannelAlarms.h"

#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/ChannelTypes.h"

namespace {

// These are the trigger numbers stored with an alarm, not just local tags, so their values have to
// stay as they are.
constexpr int kHigh = 1, kLow = 0, kRate = 2;

struct ActionSpec {
  AlarmActionRow row;
  ModelSet models;
};

// A channel's rows: a high and a low row (events highEvent, highEvent + 1), or one rate row.
struct ChannelSpec {
  int slot;
  bool rate;
  ModelSet models;
  int event;
  int kind;
};

// "channel (high)" or "channel (low)".
std::string WithLimit(const std::string& channel, int slot) { return channel + " (" + LangText(slot) + ")"; }

}  // namespace

std::vector<AlarmActionRow> AlarmActionRows(int modelCode) {
  // Row order decides what a stored alarm shows, because AlarmActionRowOf keeps the last match. On
  // a Q1A, bits 0x03 match the rows at 1 and 2, so the alarm shows relay #1 rather than the
  // report.
  const ActionSpec specs[] = {
      {{271, nullptr, ALARM_ACTION_NONE, 0},
       Models({LOGGER_Q1A, LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A,
               LOGGER_Q7A})},
      {{130, nullptr, ALARM_ACTION_REPORT, 0x01},
       Models({LOGGER_Q1A, LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A, LOGGER_Q7A})},
      {{131, "%s #1", ALARM_ACTION_RELAY, 0x02}, Models({LOGGER_Q1A, LOGGER_Q6A, LOGGER_Q7A})},
      {{131, "%s #2", ALARM_ACTION_RELAY + 1, 0x04}, Models({LOGGER_Q1A, LOGGER_Q6A, LOGGER_Q7A})},
      {{131, "%s #3", ALARM_ACTION_RELAY + 2, 0x08}, Models({LOGGER_Q1A, LOGGER_Q6A, LOGGER_Q7A})},
      {{131, "%s #4", ALARM_ACTION_RELAY + 3, 0x10}, Models({LOGGER_Q1A, LOGGER_Q6A, LOGGER_Q7A})},
      {{94, nullptr, ALARM_ACTION_SAMPLE, 0x20}, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A, LOGGER_Q7A})},
  };
  std::vector<AlarmActionRow> rows;
  // The row with code 0 passes for every model, even one its set leaves out, so the list is never
  // empty and index 0 is always the "none" entry.
  for (const ActionSpec& s : specs)
    if (s.row.code == 0 || InModels(s.models, modelCode)) rows.push_back(s.row);
  return rows;
}

std::vector<AlarmChannelRow> AlarmChannelRows(int modelCode) {
  constexpr ModelSet kAll = Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A, LOGGER_Q7A});
  constexpr ModelSet kRelays = Models({LOGGER_Q6A, LOGGER_Q7A});
  // A limit entry uses up two event codes and a rate entry one, so a new entry must leave room:
  // kind 11 takes 10022 and 10023 for its limits, then 10024 for its rate row.
  const ChannelSpec specs[] = {
      {177, false, kAll, 10020, 3},
      {178, false, kNumberedInputModels, 10071, 19},
      {179, false, Models({LOGGER_Q4A}), 10073, 21},
      {170, false, kAll, 10022, 11},
      {186, true, kAll, 10024, 11},
      {145, false, kAll, 10025, 18},
      {146, false, kNumberedInputModels, 10075, 20},
      {147, false, Models({LOGGER_Q4A}), 10077, 22},
      {148, false, kRelays, 10027, 0},
      {174, false, kRelays, 10029, 2},
      {187, true, Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q6A, LOGGER_Q7A}), 10031, 1},
      {151, false, kRelays, 10032, 4},
      {152, false, kRelays, 10034, 5},
      {153, false, kRelays, 10036, 6},
      {154, false, kRelays, 10038, 7},
      {155, false, kRelays, 10040, 8},
      {156, false, kRelays, 10042, 9},
      {157, false, kRelays, 10044, 10},
      {175, false, kRelays, 10046, 12},
      {184, false, kRelays, 10048, 13},
      {180, false, kRelays, 10050, 14},
      {181, false, kRelays, 10052, 15},
      {182, false, kRelays, 10054, 16},
      {183, false, kRelays, 10056, 17},
  };
  std::vector<AlarmChannelRow> rows;
  for (const ChannelSpec& s : specs) {
    if (!InModels(s.models, modelCode)) continue;
    const std::string channel = LangText(s.slot);
    if (s.rate) {
      rows.push_back({channel, s.event, s.kind, kRate});
      continue;
    }
    rows.push_back({WithLimit(channel, 513), s.event, s.kind, kHigh});
    rows.push_back({WithLimit(channel, 514), s.event + 1, s.kind, kLow});
  }
  return rows;
}

// The "none" row has code 0 and can't match. Bits whose row the model lacks are ignored, so 0x20
// alone on a Q1A gives row 0.
int AlarmActionRowOf(const std::vector<AlarmActionRow>& rows, uint16_t actionBits) {
  int found = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].code & actionBits) found = int(i);
  return found;
}

int AlarmUnitCode(int kind, const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits) {
  // Kind k alarms on channel type k + 1; a kind outside the scheme takes the level's unit.
  return ProgramUnitCode(AlarmChannelType(kind), logUnits, levelUnits, flowUnits, levelUnits);
}

AlarmChannelChoice AlarmChannelRowOf(const std::vector<AlarmChannelRow>& rows, int kind, int trigger,
                                     const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits) {
  // The row of a kind and trigger; 0 when the model has none.
  auto rowOf = [&](int k, int t) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].kind == k && rows[i].trigger == t) return int(i);
    return 0;
  };
  AlarmChannelChoice choice;
  // The kind is replaced before the unit and the row are looked up, so both describe the same
  // channel: a stored -1 is treated as kind 3 in each.
  if (kind < 0 || kind >= kAlarmKinds) kind = kAlarmLevel1Kind;
  choice.unitCode = AlarmUnitCode(kind, logUnits, levelUnits, flowUnits);
  // Kind 1 has just a rate row, so its trigger is ignored. Kind 11 has limit rows as well, so only
  // a trigger other than 0 or 1 selects its rate row. For the remaining kinds, whatever is not
  // high counts as low.
  if (kind == 1 || (kind == 11 && trigger != kHigh && trigger != kLow)) {
    choice.row = rowOf(kind, kRate);
    choice.rate = true;
  } else {
    choice.row = rowOf(kind, trigger == kHigh ? kHigh : kLow);
  }
  return choice;
}
