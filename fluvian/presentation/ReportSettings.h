#pragma once
// The records that pass between the report window and the report engine: what one
// report holds (ReportSettings), its header texts, the channel selection and the
// primary device of each computed flow.
#include <cstdint>
#include <string>

#include "fluvian/sitedata/DateTime.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "platform/system/PathText.h"

// Section bits of ReportSettings::sections.
enum ReportSection : uint32_t {
  REPORT_MONTHLY = 0x1,
  REPORT_DAILY = 0x4,
  REPORT_PROGRAM = 0x8,
  REPORT_EVENTS = 0x10,
  REPORT_HISTORY = 0x20,
  REPORT_DATA = 0x40,
  REPORT_STATUS = 0x80,
  REPORT_HEADER = 0x100,
  REPORT_SPAN = 0x200,
  REPORT_DEVICE = 0x400,
};

// Flags of ReportHeaderRecord::flags.
enum ReportHeaderFlag : int32_t {
  HEADER_LOGGER_TYPE = 0x1,
  HEADER_DESCRIPTION = 0x4,
  HEADER_SITE_ID = 0x8,
  HEADER_TITLE = 0x10,
  HEADER_INFO1 = 0x20,
  HEADER_INFO2 = 0x40,
};

struct ReportHeaderRecord {
  int32_t flags = 0;
  int16_t loggerType = 0;   // written by the report
  std::string description;  // at most 49 bytes are used
  std::string siteId;       // written by the report
  std::string title;
  std::string info1;
  std::string info2;
};

// The channel type of computed flow k's record (k = 0..2) in the settings: 49 + k.
constexpr int kReportFlowChannelType = 49;

// One report column (or one channel as the writer describes it to the window).
struct ChannelSummary {
  int32_t included = 0;
  char name[20] = {};
  int16_t channelType = 0;
  int32_t unitCode = 0;
  DateTime start;
  DateTime end;
  uint16_t logInterval = 0;

  void SetName(const std::string& text);
  std::string Name() const { return std::string(name, strnlen(name, sizeof name)); }

 private:
  static size_t strnlen(const char* s, size_t n) {
    size_t i = 0;
    while (i < n && s[i]) ++i;
    return i;
  }
};

// A primary device as the report keeps it: the parameters in their own units (or in
// base units), the table of a table device as 100 heads then 100 flows.
struct ReportDevice {
  int32_t type = kNoStoredDevice;  // as stored
  float params[6] = {};
  int32_t units[6] = {};
  int32_t headUnits = 0;
  int32_t flowUnits = 0;
  int32_t pointCount = 0;
  float table[200] = {};

  PrimaryDevice Device() const { return PrimaryDeviceOf(type); }
};

struct ReportSettings {
  DateTime startTime;
  DateTime endTime;
  DateTime dayStart;  // hour and minute used
  DateTime dayEnd;    // 00:00 means the end of the day
  uint32_t sections = 0;
  int32_t averagingInterval = 0;  // 0: none chosen; the report writes back what it used
  int32_t stampAtEnd = 0;
  ReportHeaderRecord* header = nullptr;  // required with REPORT_HEADER
  ChannelSummary* channels = nullptr;    // channel count + 3 records
  int32_t dataSource = 0;
  ReportDevice* flowDevices[3] = {nullptr, nullptr, nullptr};
  int32_t use24Hour = 1;
  int32_t columnWidth = 9;
  int32_t totalizerUnit = 4;
  int32_t totalizerMultiplier = 1;
  platform::FilePath outputPath;
  int32_t flowLevelType[3] = {0, 0, 0};
  int32_t flowVelocityType[3] = {0, 0, 0};
  int32_t convertDevice[3] = {0, 0, 0};
  int32_t dataFormat = 0;  // 1: European
};

// The multipliers the totaliser offers, in list order.
inline constexpr int32_t kTotalizerMultipliers[7] = {1, 10, 100, 1000, 10000, 100000, 1000000};
