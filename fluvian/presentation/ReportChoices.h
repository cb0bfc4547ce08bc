#pragma once
// What the report window's create step makes of the user's choices, apart from the
// window: the settings record, the report span, the units of the unit lists, the name of
// the unattended CSV report, and the busy flag that the schedule respects.
#include <cstdint>
#include <string>
#include <vector>

#include "fluvian/presentation/ReportSettings.h"
#include "fluvian/sitedata/DateTime.h"
#include "platform/system/PathText.h"

// Report windows open now; the schedule's tick runs no step while it is not 0. Every way
// a report window goes (its return button, the kit closing it, the program ending) takes
// it off.
extern int ReportWindowOpen;
bool IsReportBusy();

// The unit code of entry `index` of a channel type's unit list.
int ReportUnitCode(int channelType, int index);

// The data-span list: 21 entries; the minutes each adds, 0 for "all logged data" (item 0),
// -1 for one calendar month (19) and -2 for one year (20).
constexpr int kReportSpanItems = 21;
int ReportSpanMinutes(int item);

// The report's start and end from the typed start and the chosen span, kept within the
// data: a start before the data starts at the data, an end past the data ends with it.
void ReportSpan(const DateTime& typedStart, int spanItem, const DateTime& dataStart, const DateTime& dataEnd,
                DateTime& start, DateTime& end);

// The unattended report's name: the destination's last three characters become "csv"
// (a name of three characters or less stays).
platform::FilePath AutomaticCsvName(const platform::FilePath& destination);

// One row of the channel list as the user left it.
struct ReportRowChoice {
  bool checked = false;
  int channelType = 0;
  int unitIndex = 0;
  std::string name;
};

// Everything the create step reads from the window.
struct ReportChoices {
  int dayStart = 0, dayEnd = 0;  // hours
  DateTime typedStart;           // two-digit year
  int spanItem = 0;
  std::vector<ReportRowChoice> rows;  // channel rows in row order
  bool flowsPresent = false;          // the site file has level 1 (computed flow 1)
  ReportRowChoice flows[3];
  int flowLevelType[3] = {0, 0, 0};
  int flowVelocityType[3] = {0, 0, 0};
  int convertDevice[3] = {0, 0, 0};
  int dataSource = 0;
  int averagingInterval = 0;  // minutes; 0 none chosen
  int stampAtEnd = 0;
  uint32_t sections = 0;
  int use24Hour = 1;
  int columnWidthIndex = 0;
  int dataFormat = 0;
  int totalizerUnitIndex = 0;
  int totalizerMultiplierIndex = 0;
  platform::FilePath destination;
  bool automatic = false;
};

enum ReportFillResult { REPORT_FILLED = 0, REPORT_BAD_DAY = 1 };

// Fills the settings record and its channel records (rows + 3, computed flows last) from
// the choices. REPORT_BAD_DAY when the day's end is not after its start (0:00 to 0:00 is
// the whole day); nothing is filled then. The caller sets header and flowDevices.
int FillReportSettings(const ReportChoices& choices, const DateTime& dataStart, const DateTime& dataEnd,
                       ReportSettings& settings, std::vector<ChannelSummary>& channels);
