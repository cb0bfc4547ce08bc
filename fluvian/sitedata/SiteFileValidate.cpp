// What a loaded site file must satisfy before the rest of the program uses it.
#include <cstdio>

#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"

namespace {

// Zero, the value of an unset field, is refused along with every code above 51.
bool ValidUnit(uint16_t code) { return code >= 1 && code <= 51; }

// The index is the zero-based position from Validate's loop, so the first channel is reported as
// 0.
std::string ChannelMessage(const char* format, uint32_t index) {
  char text[160];
  std::snprintf(text, sizeof text, format, index);
  return text;
}

// The checks every later reader relies on beyond type and unit: real dates, a usable
// interval and a point count that fits the time range.
const char* ChannelTimeProblem(const ChannelRecord& c) {
  // A channel without points is accepted whatever its dates say. Leaving here also keeps
  // pointCount - 1 below from wrapping round to a huge unsigned number.
  if (c.pointCount == 0) return nullptr;
  if (!IsValidChannelTime(c.start) || !IsValidChannelTime(c.end)) return "Critical Error - Invalid date for chnl#: %d";
  if (c.logInterval < 1) return "Critical Error - Invalid log interval for chnl#: %d";
  int64_t span = (c.EndTicks() - c.StartTicks()) / kTicksPerMinute;
  if (span < 0) return "Critical Error - End before start for chnl#: %d";
  // N points cover N - 1 intervals: 97 points at 15 minutes need 96 * 15 = 1440 minutes and just
  // fit one day, while 98 need 1455 and are refused. The cast makes the product 64 bits wide, so
  // it can't overflow into a small number that would pass.
  if (int64_t(c.pointCount - 1) * c.logInterval > span)
    return "Critical Error - Point count does not fit the time range for chnl#: %d";
  return nullptr;
}

}  // namespace

// Stops at the first failed check and leaves its text in the message, which stays untouched on
// success. The record itself isn't changed; dropping the block is left to Validate.
bool ValidatePrimaryDevice(const PrimaryDeviceRecord& r, std::string& message) {
  if (r.type == kNoStoredDevice) return true;
  // The unsigned cast lets one comparison refuse both ends: -2 becomes 65534, so only 0 to 21
  // pass.
  if (static_cast<uint16_t>(r.type) >= 22) {
    message = "Warning - Invalid primary device type, primary device blk will be ignored";
    return false;
  }
  if (r.IsTableDevice()) {
    if (!ValidUnit(r.tableHeadUnits)) {
      message = "Warning - Invalid primary device table head units, primary device blk will be ignored";
      return false;
    }
    if (!ValidUnit(r.tableFlowUnits)) {
      message = "Warning - Invalid primary device table flow units, primary device blk will be ignored";
      return false;
    }
    // Each row is compared with the one before, hence the start at 1. Equal neighbours pass; only
    // a falling head or flow is refused.
    for (int i = 1; i < kTablePoints; ++i) {
      const auto& t = r.table;
      // A row with zero head and zero flow ends the table. Without this break the first unused row
      // after the real ones would count as a dip.
      if (t.heads[i] == 0 && t.flows[i] == 0) break;
      if (t.heads[i] < t.heads[i - 1] || t.flows[i] < t.flows[i - 1]) {
        message = "Warning - Invalid primary device table, head ht or flow dip, primary device blk will be ignored";
        return false;
      }
    }
  }
  if (!ValidUnit(r.flowUnits)) {
    message = "Warning - Invalid primary device flow units, primary device blk will be ignored";
    return false;
  }
  // The set points are compared only when both are switched on, and equal values are allowed.
  if (r.highSetPointOn && r.lowSetPointOn && r.lowSetPoint > r.highSetPoint) {
    message = "Warning - Invalid primary device hi/lo setpoints, primary device blk will be ignored";
    return false;
  }
  return true;
}

// Returns false only for a critical finding. A warning drops the block concerned and checking goes
// on, so a later finding overwrites an earlier message. When nothing is found, message and
// severity keep what the caller put in them.
bool SiteFile::Validate(std::string& message, int& severity) {
  auto warn = [&](const std::string& text) {
    message = text;
    severity = kSeverityWarning;
    validationSeverity_ = kSeverityWarning;
  };
  auto critical = [&](const std::string& text) {
    message = text;
    severity = kSeverityCritical;
    validationSeverity_ = kSeverityCritical;
    return false;
  };

  SiteFileHeader header;
  if (GetHeader(header) && (header.year < 1993 || header.year > 2079))
    return critical("Critical Error - Invalid site file year (logger time may need to be reprogrammed)");

  TraceList trace;
  if (GetTrace(trace)) {
    // One bad line discards the whole trace block, so the loop ends at the first; a serial must be
    // exactly 11 characters long.
    for (const auto& serial : trace.Lines()) {
      if (HasInvalidTextChars(serial)) {
        warn("Warning - Invalid characters found in trace blk");
        ClearTrace();
        break;
      }
      if (serial.size() != 11) {
        warn("Warning - Invalid trace/serial# found in trace blk");
        ClearTrace();
        break;
      }
    }
  }

  // Only warns and reports the result, because each block has its own clear call, made by the
  // caller when this returns false.
  auto checkText = [&](const StringList& list, const char* text) {
    for (const auto& line : list.Lines())
      if (HasInvalidTextChars(line)) {
        warn(text);
        return false;
      }
    return true;
  };
  ProgramList program;
  if (GetProgram(program) && !checkText(program, "Warning - Invalid characters found in program blk")) ClearProgram();
  EventList events;
  if (GetEvents(events) && !checkText(events, "Warning - Invalid characters found in event history")) ClearEvents();
  HistoryList history;
  if (GetHistory(history) && !checkText(history, "Warning - Invalid characters found in sample history blk"))
    ClearHistory();

  PrimaryDeviceRecord device;
  GetPrimaryDevice(device);
  std::string deviceMessage;
  if (primaryDeviceLoaded_ && device.type != kNoStoredDevice && !ValidatePrimaryDevice(device, deviceMessage)) {
    warn(deviceMessage);
    ClearPrimaryDevice();
  }

  // Channels are checked in place: copying every value array only to look at headers
  // would double the memory of a large file.
  if (channelsLoaded_) {
    uint32_t i = 0;
    for (const auto& c : channels_.Records()) {
      if (c.channelType > kLastLoggedChannelType)
        return critical(ChannelMessage("Critical Error - Invalid channel type for chnl#: %d", i));
      if (!ValidUnit(c.unitCode)) return critical(ChannelMessage("Critical Error - Invalid units for chnl#: %d", i));
      if (const char* problem = ChannelTimeProblem(c)) return critical(ChannelMessage(problem, i));
      ++i;
    }
  }

  if (templateLoaded_ && !ValidateTemplate(template_)) {
    warn("Warning - Template block is corrupt, it will be ignored");
    ClearTemplate();
  }
  return true;
}
