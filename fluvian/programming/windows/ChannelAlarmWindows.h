#pragma once
// The channel alarms of a program: a list of the 30 alarms, one line each, and an editor
// for one alarm that writes it back into the image on OK and tells the list to rewrite
// that alarm's line.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fluvian/programming/ChannelAlarms.h"
#include "fluvian/shell/windows/WindowPattern.h"

class ProgramImage;

// Where the channel alarms lie in a program image, with the units their values are in:
// the arrays of all 30 alarms, or one alarm's entries of them.
struct ChannelAlarmFields {
  int32_t* trigger;
  uint16_t* action;
  int32_t* kind;
  float* tripValue;
  float* deadBand;
  const int32_t* logUnits;  // the logged channels' unit codes
  int32_t levelUnits;
  int32_t flowUnits;

  // The entries of alarm `index` (0..29).
  ChannelAlarmFields Alarm(int index) const {
    return {trigger + index,  action + index, kind + index, tripValue + index,
            deadBand + index, logUnits,       levelUnits,   flowUnits};
  }
};

class ChannelAlarmListWindow : public FormWindow {
 public:
  // The 30 entries of each alarm array, the logged channels' unit codes, the level and
  // flow unit codes, the 30 time spans (hours, minutes) and the model code.
  ChannelAlarmListWindow(int32_t* trigger, uint16_t* action, int32_t* kind, float* tripValue, float* deadBand,
                         const int32_t* logUnits, int32_t levelUnits, int32_t flowUnits, uint8_t (*time)[2],
                         int modelCode);
  ~ChannelAlarmListWindow() override;
  const char* ClassName() const override { return "ChannelAlarmListWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;

  void RefreshRow(int number);  // 1..30
  void OpenAlarm(int index);    // 0..29
  int OpenedLast() const { return openedLast_; }

 private:
  ChannelAlarmFields alarms_;
  uint8_t (*time_)[2];
  int modelCode_;
  int openedLast_ = 1;
  std::unique_ptr<ProgramImage> units_;  // the unit fields the line formatter reads
};

class ChannelAlarmWindow : public FormWindow {
 public:
  // The fields of one alarm, its time span (hours, minutes) and the model code.
  ChannelAlarmWindow(const ChannelAlarmFields& alarm, uint8_t* time, int modelCode);
  const char* ClassName() const override { return "ChannelAlarmWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  void Apply();
  void ShowUnits(int unitCode);
  void EnableSettings(bool on);

 private:
  ChannelAlarmFields alarm_;
  uint8_t* time_;
  std::vector<AlarmActionRow> actions_;
  std::vector<AlarmChannelRow> channels_;
  // The fields' texts as first shown: a field left so keeps its stored value exactly.
  std::string shownTime_, shownTrip_, shownDeadBand_;
};
