/*
 * Turns a script of alarms into the lines and steps of one call. ReportLineList builds the lines
 * for both public forms: ReportLines joins them, and CallSteps puts the greeting before them and
 * the hang-up after them.
 */
#include "tools/instsim/instrument/CallingInstrument.h"

#include <cstdio>

#include "tools/instsim/instrument/InstrumentModel.h"

namespace instsim {
namespace {

std::vector<std::string> ReportLineList(const CallInScript& script) {
  std::vector<std::string> lines = {"SITEID=" + script.siteId, "LOGGERID=" + script.loggerId,
                                    "EVENTTIME=" + FormatDate(script.eventTime) + "," + FormatTime(script.eventTime)};
  for (const CallInEvent& e : script.events) {
    lines.push_back("EVENTID=" + std::to_string(e.eventId));
    if (!e.ints.empty()) lines.push_back("INT=" + e.ints);
    if (!e.floats.empty()) lines.push_back("FLOAT=" + e.floats);
    // The number comes from the slot, so an empty slot leaves a gap: values in slots 0 and 2 go
    // out as STRING1 and STRING3.
    for (size_t i = 0; i < e.strings.size(); ++i)
      if (!e.strings[i].empty()) lines.push_back("STRING" + std::to_string(i + 1) + "=" + e.strings[i]);
  }
  lines.push_back("DONE");
  return lines;
}

}  // namespace

CallInScript DefaultCallInScript() {
  CallInScript script;
  CallInEvent level;
  level.eventId = 1;
  level.ints = "4,0,1";
  level.floats = "18.000,0";
  level.strings[0] = "LEVEL";
  level.strings[1] = "in.,";
  CallInEvent rain;
  rain.eventId = 1;
  rain.ints = "2,15,1";
  rain.floats = "0.500,0";
  rain.strings[0] = "RAIN";
  rain.strings[1] = "in.,";
  script.events = {level, rain};
  return script;
}

CallInScript CallInScriptFor(const InstrumentModel& model) {
  CallInScript script = DefaultCallInScript();
  char id[16];
  // Pads to eight digits, so site 42 becomes 00000042.
  std::snprintf(id, sizeof id, "%08u", model.Program().SiteId());
  script.siteId = id;
  script.loggerId = ModelName(model.GetModel());
  script.eventTime = model.Clock();
  return script;
}

std::string ReportLines(const CallInScript& script) {
  std::string out;
  for (const std::string& l : ReportLineList(script)) out += l + "\n\r";
  return out;
}

std::vector<CallStep> CallSteps(const CallInScript& script) {
  std::vector<CallStep> steps;
  // This caller expects nothing back and sends no report.
  if (!script.asksWho) {
    steps.push_back({CallStep::Kind::kSend, "HELLO\n\r"});
    steps.push_back({CallStep::Kind::kHangUp, {}});
    return steps;
  }
  steps.push_back({CallStep::Kind::kSend, "?WHO\n\r"});
  steps.push_back({CallStep::Kind::kExpect, "BROOKLETII"});
  steps.push_back({CallStep::Kind::kExpect, "DONE"});
  int sent = 0;
  for (const std::string& l : ReportLineList(script)) {
    // The count starts at 0, so -1 never matches and the whole report goes out. With 3, the caller
    // drops the line after SITEID, LOGGERID and EVENTTIME; with 0, before the first of them.
    if (sent == script.hangUpAfterLines) break;
    steps.push_back({CallStep::Kind::kSend, l + "\n\r"});
    ++sent;
  }
  steps.push_back({CallStep::Kind::kHangUp, {}});
  return steps;
}

}  // namespace instsim
