/*
 * Sorts the lines of one report into its fields, with each event's lines going to the event opened
 * last by an EVENTID line.
 */
#include "fluvian/link/CallInReport.h"

namespace {
bool Has(const std::string& line, const char* key) { return line.find(key) != std::string::npos; }
}  // namespace

bool CallInReport::AddLine(const std::string& raw) {
  // Keys are looked for in the raw line, so one that stands beyond character 99 still counts.
  std::string line = raw.substr(0, kMaxText);
  if (Has(raw, "SITEID")) siteId = line;
  if (Has(raw, "LOGGERID")) loggerId = line;
  if (Has(raw, "EVENTTIME")) eventTime = line;
  if (Has(raw, "EVENTID")) {
    if (eventCount < kMaxEvents) {
      events[size_t(eventCount++)].eventId = line;
      dropping_ = false;
    } else {
      // The flag keeps the lines of event 51 and later out of event 50.
      dropping_ = true;
    }
  }
  if (eventCount > 0 && !dropping_) {
    CallInEvent& e = events[size_t(eventCount - 1)];
    if (Has(raw, "INT")) e.intValue = line;
    if (Has(raw, "FLOAT")) e.floatValue = line;
    static const char* const kStrings[6] = {"STRING1", "STRING2", "STRING3", "STRING4", "STRING5", "STRING6"};
    for (size_t i = 0; i < 6; ++i)
      if (Has(raw, kStrings[i])) e.strings[i] = line;
  }
  return Has(raw, "DONE");
}
