#pragma once
// An instrument that calls the PC to report alarms. After the modem reports CONNECT the
// caller asks "?WHO", waits for the base unit's model name and "DONE", then sends its
// report lines and ends them with "DONE". The call is a script of steps for the modem
// glue to carry out in order.
#include <array>
#include <string>
#include <vector>

#include "tools/instsim/instrument/SimTime.h"

namespace instsim {

struct CallInEvent {
  int eventId = 1;
  std::string ints;                    // "INT=" value: alarm kind, variation minutes, side (0 low)
  std::string floats;                  // "FLOAT=" value: the limit that tripped, then more
  std::array<std::string, 6> strings;  // "STRING1=" .. "STRING6=" values; empty ones are not sent
};

struct CallInScript {
  std::string siteId = "00000042";
  std::string loggerId = "Q6A";
  SimMinutes eventTime = MinutesFromCivil(2026, 5, 20, 14, 5);
  std::vector<CallInEvent> events;
  bool asksWho = true;        // false: the caller greets with something else and gets no answer
  int hangUpAfterLines = -1;  // the caller drops the line after this many report lines (-1: never)
};

struct CallStep {
  enum class Kind {
    kSend,    // write the bytes
    kExpect,  // read lines until one contains the bytes
    kHangUp,  // drop carrier
  };
  Kind kind = Kind::kSend;
  std::string bytes;
};

class InstrumentModel;

// A level alarm and a rain-variation alarm from site 00000042, a Q6A.
CallInScript DefaultCallInScript();
// The same alarms, reported by the given instrument at its clock, with its site id and model.
CallInScript CallInScriptFor(const InstrumentModel& model);

// The steps of one call, from just after CONNECT.
std::vector<CallStep> CallSteps(const CallInScript& script);

// The report lines alone (each ending LF CR), as the caller sends them.
std::string ReportLines(const CallInScript& script);

}  // namespace instsim
