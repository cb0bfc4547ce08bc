/*
 * Builds the display lines of a call-in report from raw "name=value" lines. ValueOf cuts out the
 * values, Row lays them out in columns, and FormatCallInReport joins the rows into one block per
 * event. Reports and error entries both advance entryNumber, so a caller that passes the same
 * counter each time gets continuous numbering.
 */
#include "fluvian/consoles/CallInReportText.h"

#include <cstdio>
#include <cstdlib>

#include "fluvian/shell/LanguageTable.h"

namespace {

// The text after the line's '=' up to `stop` (or the end of the line).
std::string ValueOf(const std::string& line, char stop = '\0') {
  // A line without '=' gives an empty value; "X=a,b\r\n" gives "a" with stop ',' and "a,b"
  // without.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return {};
  std::string v = line.substr(eq + 1);
  size_t end = v.find_first_of(stop ? std::string(1, stop) + "\r\n" : std::string("\r\n"));
  return end == std::string::npos ? v : v.substr(0, end);
}

// Five blanks, then the label padded to 20 and the value to 25. Longer texts widen their column,
// and the whole row is cut at 511 characters.
std::string Row(int labelSlot, const std::string& value) {
  std::string label = std::string(LangText(labelSlot)) + ":";
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*s%-*s%-*s", 5, " ", 20, label.c_str(), 25, value.c_str());
  return buf;
}

std::string EntryHeader(int entryNumber) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s #%d:", LangText(LANG_EVENT_LOG), entryNumber);
  return buf;
}

// The INT line's value split at ','; missing fields are 0.
int IntField(const std::string& line, int n) {
  // For "X=2,15,1" fields 0, 1 and 2 are 2, 15 and 1, as atoi stops at the comma.
  std::string v = ValueOf(line);
  size_t from = 0;
  for (int i = 0; i < n; ++i) {
    from = v.find(',', from);
    if (from == std::string::npos) return 0;
    ++from;
  }
  return std::atoi(v.c_str() + from);
}

}  // namespace

std::string TwelveHourTime(int hour, const std::string& rest) {
  const bool pm = hour >= 12;
  // Hours 0 and 12 both leave 0 and show as 12, A.M. and P.M.; 14 becomes 2 P.M.
  int h = hour % 12;
  if (h == 0) h = 12;
  char buf[256];
  std::snprintf(buf, sizeof buf, "%d:%s %s", h, rest.c_str(), pm ? "P.M." : "A.M.");
  return buf;
}

std::vector<std::string> FormatCallInReport(const CallInReport& report, int eventCount, int& entryNumber) {
  std::vector<std::string> lines;
  const std::string site = ValueOf(report.siteId), logger = ValueOf(report.loggerId);
  const std::string date = ValueOf(report.eventTime, ',');
  std::string time;
  {
    std::string all = ValueOf(report.eventTime);
    size_t comma = all.find(',');
    std::string clock = comma == std::string::npos ? std::string() : all.substr(comma + 1);
    size_t colon = clock.find(':');
    int hour = std::atoi(clock.c_str());
    time = TwelveHourTime(hour, colon == std::string::npos ? std::string() : clock.substr(colon + 1));
  }
  // The count bounds the index into events, so it is capped first; zero or less yields no lines.
  if (eventCount > CallInReport::kMaxEvents) eventCount = CallInReport::kMaxEvents;
  for (int e = 0; e < eventCount; ++e) {
    const CallInEvent& ev = report.events[size_t(e)];
    lines.push_back(EntryHeader(++entryNumber));
    lines.push_back(Row(LANG_ID_NUMBER, site));
    lines.push_back(Row(LANG_LOGGER_TYPE, logger));
    lines.push_back(Row(LANG_DATE, date));
    lines.push_back(Row(LANG_TIME, time));
    lines.push_back(Row(LANG_CHANNEL, ValueOf(ev.strings[0])));
    if (std::atoi(ValueOf(ev.eventId).c_str()) != 1) continue;
    lines.push_back(Row(LANG_SET_POINT, ValueOf(ev.floatValue, ',') + " " + ValueOf(ev.strings[1], ',')));
    const int kind = IntField(ev.intValue, 0);
    // Kind 2 gets the rate row alone, kind 12 the rate and alarm rows, others the alarm row alone.
    if (kind == 2 || kind == 12)
      lines.push_back(Row(kind == 2 ? LANG_RAIN_RATE_OF_CHANGE : LANG_FLOW_RATE_OF_CHANGE,
                          std::to_string(IntField(ev.intValue, 1)) + " " + LangText(LANG_MINUTES)));
    if (kind != 2)
      lines.push_back(Row(LANG_ALARM_STATUS, LangText(IntField(ev.intValue, 2) == 0 ? LANG_LOW : LANG_HIGH)));
  }
  return lines;
}

std::vector<std::string> CallInErrorEntry(int& entryNumber) {
  return {"----------------", EntryHeader(++entryNumber), LangText(LANG_DOWNLOAD_ERROR), "----------------"};
}
