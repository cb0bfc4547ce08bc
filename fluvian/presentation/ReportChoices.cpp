/*
 * Turns the user's choices into the settings record and channel records of one report.
 * FillReportSettings checks the day limits first, lets ReportSpan fit the time span to the logged
 * data, then fills one record per channel row and three for the computed flows. List positions
 * become unit codes through ReportUnitCode, and an automatic run gets its output name from
 * AutomaticCsvName. The settings point into the caller's channel vector, so that vector must
 * outlive them and must not be resized meanwhile.
 */
#include "fluvian/presentation/ReportChoices.h"

#include "fluvian/sitedata/ChannelTypes.h"

int ReportWindowOpen = 0;

bool IsReportBusy() { return ReportWindowOpen != 0; }

int ReportUnitCode(int channelType, int index) {
  // An index past either end of the list takes its last unit.
  const ChannelTypeRow* row = FindLoggedChannelType(channelType);
  if (!row) return 0;
  const std::span<const uint16_t> units = row->units;
  return index >= 0 && size_t(index) < units.size() ? units[size_t(index)] : units.back();
}

int ReportSpanMinutes(int item) {
  static const int kMinutes[kReportSpanItems] = {0,     360,    480,    720,    1440,   2880,  4320,
                                                 7200,  8640,   10080,  20160,  30240,  40320, 60480,
                                                 80640, 120960, 161280, 201600, 241920, -1,    -2};
  return item >= 0 && item < kReportSpanItems ? kMinutes[item] : 0;
}

void ReportSpan(const DateTime& typedStart, int spanItem, const DateTime& dataStart, const DateTime& dataEnd,
                DateTime& start, DateTime& end) {
  start = typedStart;
  if (IsEarlier(start, dataStart)) start = dataStart;
  end = start;
  const int minutes = ReportSpanMinutes(spanItem);
  // Tests the item, not the minutes, because an item outside the list also yields 0 minutes; that
  // one leaves the end equal to the start.
  if (spanItem == 0) {
    end = dataEnd;
  } else if (minutes == -1) {
    // The start's own month sets the length: from 10 January it adds 31 * 1440 = 44640 minutes.
    AddMinutes(end, MonthLength(start.month, start.year) * 1440);
  } else if (minutes == -2) {
    end.year = uint16_t(end.year >= 99 ? 0 : end.year + 1);
    // A year from 29 February ends on 28 February.
    if (end.month == 2 && end.day == 29 && MonthLength(2, end.year) == 28) end.day = 28;
  } else {
    AddMinutes(end, minutes);
  }
  if (IsEarlier(dataEnd, end)) end = dataEnd;
  // A typed start after the data's end gives an end before the start once the end is limited, so
  // both become dataEnd and the span is empty.
  if (IsEarlier(end, start)) start = end;
}

platform::FilePath AutomaticCsvName(const platform::FilePath& destination) {
  const std::string& path = destination.Utf8();
  if (path.size() <= 3) return destination;
  return platform::FilePath(path.substr(0, path.size() - 3) + "csv");
}

int FillReportSettings(const ReportChoices& c, const DateTime& dataStart, const DateTime& dataEnd, ReportSettings& s,
                       std::vector<ChannelSummary>& channels) {
  // Hours 8 to 0 are refused too, since an end of 0 counts as midnight only with a start of 0.
  if (c.dayEnd <= c.dayStart && !(c.dayStart == 0 && c.dayEnd == 0)) return REPORT_BAD_DAY;
  // This also clears the header and flowDevices pointers, so they have to be set after this call.
  s = ReportSettings();
  s.dayStart = DateTime(0, 0, 0, uint16_t(c.dayStart), 0);
  s.dayEnd = DateTime(0, 0, 0, uint16_t(c.dayEnd), 0);
  ReportSpan(c.typedStart, c.spanItem, dataStart, dataEnd, s.startTime, s.endTime);

  const size_t rows = c.rows.size();
  channels.assign(rows + 3, ChannelSummary());
  for (size_t n = 0; n < rows; ++n) {
    const ReportRowChoice& r = c.rows[n];
    ChannelSummary& ch = channels[n];
    ch.channelType = int16_t(r.channelType);
    // An unchecked row keeps its record with included at 0, so record n still belongs to row n.
    if (!r.checked) continue;
    ch.unitCode = ReportUnitCode(ShownChannelType(r.channelType), r.unitIndex);
    ch.SetName(r.name);
    ch.included = 1;
  }
  for (int k = 0; k < 3; ++k) {
    ChannelSummary& ch = channels[rows + size_t(k)];
    ch.channelType = int16_t(kReportFlowChannelType + k);
    if (!c.flowsPresent || !c.flows[k].checked) continue;
    ch.unitCode = ReportUnitCode(ChannelCode(ChannelType::Flow1), c.flows[k].unitIndex);
    ch.SetName(c.flows[k].name);
    ch.included = 1;
  }
  s.channels = channels.data();
  s.dataSource = c.dataSource;
  for (int k = 0; k < 3; ++k) {
    s.flowLevelType[k] = c.flowsPresent ? c.flowLevelType[k] : 0;
    s.flowVelocityType[k] = c.flowsPresent ? c.flowVelocityType[k] : 0;
    s.convertDevice[k] = c.flowsPresent ? c.convertDevice[k] : 0;
  }
  s.averagingInterval = c.averagingInterval;
  s.stampAtEnd = c.stampAtEnd;
  s.sections = c.sections;
  s.use24Hour = c.use24Hour;
  s.columnWidth = c.columnWidthIndex + 9;
  s.dataFormat = c.dataFormat;
  s.totalizerUnit = c.totalizerUnitIndex + 2;
  s.totalizerMultiplier = kTotalizerMultipliers[c.totalizerMultiplierIndex >= 0 && c.totalizerMultiplierIndex < 7
                                                    ? c.totalizerMultiplierIndex
                                                    : 0];
  s.outputPath = c.automatic ? AutomaticCsvName(c.destination) : c.destination;
  return REPORT_FILLED;
}
