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

// What the editor posts after OK; the list rewrites the line of the alarm it opened last.
constexpr int EV_ALARM_CHANGED = 10060;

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
  int32_t* trigger_;
  uint16_t* action_;
  int32_t* kind_;
  float* tripValue_;
  float* deadBand_;
  const int32_t* logUnits_;
  int32_t levelUnits_;
  int32_t flowUnits_;
  uint8_t (*time_)[2];
  int modelCode_;
  int openedLast_ = 1;
  std::unique_ptr<ProgramImage> units_;  // the unit fields the line formatter reads
};

class ChannelAlarmWindow : public FormWindow {
 public:
  ChannelAlarmWindow(int32_t* trigger, uint16_t* action, int32_t* kind, float* tripValue, float* deadBand,
                     const int32_t* logUnits, int32_t levelUnits, uint8_t* time, int32_t flowUnits, int modelCode);
  const char* ClassName() const override { return "ChannelAlarmWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  void Apply();
  void ShowUnits(int unitCode);
  void EnableSettings(bool on);

 private:
  int32_t* trigger_;
  uint16_t* action_;
  int32_t* kind_;
  float* tripValue_;
  float* deadBand_;
  const int32_t* logUnits_;
  int32_t levelUnits_;
  uint8_t* time_;
  int32_t flowUnits_;
  std::vector<AlarmActionRow> actions_;
  std::vector<AlarmChannelRow> channels_;
  // The fields' texts as first shown: a field left so keeps its stored value exactly.
  std::string shownTime_, shownTrip_, shownDeadBand_;
};
