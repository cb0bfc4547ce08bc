// Call-in reports over any lines from a calling instrument: straight into the report
// record, and through a call on a link (the modem's CONNECT, the identity question, the
// report). The record keeps at most 50 events and texts of at most 99 characters.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/link/CallInReport.h"
#include "fluvian/link/InstrumentLink.h"
#include "fuzz/link/FuzzLink.h"
#include "platform/system/Clock.h"

namespace {

void CheckReport(const CallInReport& r) {
  auto fits = [](const std::string& t) { return t.size() <= CallInReport::kMaxText; };
  bool ok = r.eventCount >= 0 && r.eventCount <= CallInReport::kMaxEvents && fits(r.siteId) && fits(r.loggerId) &&
            fits(r.eventTime);
  for (const CallInEvent& e : r.events) {
    ok = ok && fits(e.eventId) && fits(e.intValue) && fits(e.floatValue);
    for (const std::string& s : e.strings) ok = ok && fits(s);
  }
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The lines straight into a record.
  CallInReport direct;
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\r', pos);
    if (end == std::string::npos) end = text.size();
    if (direct.AddLine(text.substr(pos, end - pos + 1))) break;
    pos = end + 1;
  }
  CheckReport(direct);

  // The same bytes as a whole call through the link.
  FuzzLink fuzzLink(data, size);
  // The modem part takes the link's stream as answer mode would; the input's first
  // pieces answer its reset and init string.
  if (OpenDirectPort(0, 9600, 90) == 0 &&
      CurrentLink()->Initialize(CurrentLink()->LinkStream(), &CurrentLink()->LinkDescription()) == 0) {
    CallInReport report;
    int events = 0;
    CurrentLink()->ReadCallInReport(report, events);
    CheckReport(report);
    if (events != report.eventCount) std::abort();
  }
  return 0;
}
