#pragma once
// instsim's command line: what the simulator serves and with which faults. Every value is
// checked; a command line with an unknown option, a missing or bad value or options that
// do not go together is refused with a message that names the option.
#include <string>
#include <vector>

#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/ModelInstrument.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/raingauge/RainGaugeSim.h"

namespace instsim {

struct CommandLine {
  bool help = false;  // only the usage was asked for
  bool modem = false, echo = false, withModel = false, rainGauge = false, rainSilent = false;
  InstrumentOptions options;
  FaultSwitches faults;
  TransferFault transferFault = TransferFault::kNone;
  RainMemoryPlan rainPlan = [] {
    RainMemoryPlan plan;
    plan.records = 2000;
    return plan;
  }();
  long rainStallAfter = -1;
  std::string link;
  DialOutcome outcome = DialOutcome::kConnect;
  long callAfter = -1;  // seconds; -1: the instrument never calls
  double damagePercent = 0;
  long damageSeed = 1;
};

// The arguments without the program's name. False with the reason in `error`.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& out, std::string& error);
std::string UsageText();

}  // namespace instsim
