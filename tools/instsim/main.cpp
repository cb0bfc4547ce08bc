// instsim: serves simulated equipment on a pseudo-terminal, for demonstrations and
// manual tests of the link. Prints the device path to open (and links it to --link).
// See Usage() for the options. Without --modem the instrument is on a direct cable; with
// --modem and --call-after the instrument calls the computer and reports its alarms.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/ModelInstrument.h"
#include "tools/instsim/PtyMasterDevice.h"
#include "tools/instsim/raingauge/RainGaugeSim.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

bool ParseOutcome(const std::string& text, instsim::DialOutcome& out) {
  struct {
    const char* name;
    instsim::DialOutcome outcome;
  } const table[] = {
      {"connect", instsim::DialOutcome::kConnect},         {"busy", instsim::DialOutcome::kBusy},
      {"no-dial-tone", instsim::DialOutcome::kNoDialTone}, {"no-carrier", instsim::DialOutcome::kNoCarrier},
      {"no-answer", instsim::DialOutcome::kNoAnswer},      {"silence", instsim::DialOutcome::kSilence}};
  for (const auto& row : table)
    if (text == row.name) {
      out = row.outcome;
      return true;
    }
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: instsim [--modem] [--instrument MODEL] [--link PATH]\n"
               "               [--dial connect|busy|no-dial-tone|no-carrier|no-answer|silence]\n"
               "               [--call-after SECONDS] [--echo-instrument] [--cells N,N,...]\n"
               "               [--fault silent|garbage|endless] [--drop dsr|carrier] [--after COMMANDS]\n"
               "               [--noise EVERY] [--xmodem short|cancel|damage]\n"
               "               [--damage PERCENT [--seed N]]\n"
               "       instsim --rain-gauge [--link PATH] [--rain-records N] [--rain-rolling]\n"
               "               [--rain-silent] [--rain-stall-after BYTES] [--damage PERCENT [--seed N]]\n"
               "MODEL: Q1A Q1D Q2A Q2B Q3A Q4A Q5A Q6A Q9A PDX-I (9 cells) PDX-II (20 cells)\n"
               "--call-after: with --modem, the instrument rings after SECONDS and, once\n"
               "  answered, reports its alarms as a calling instrument does.\n"
               "Faults: --fault the replies (none, noise that never ends, one line endlessly);\n"
               "  --drop the line after a reply (behind --modem: the call hangs up);\n"
               "  --after the commands answered normally first; --noise every Nth reply byte\n"
               "  damaged; --xmodem the instrument's transfers end early with EOT, are\n"
               "  cancelled, or arrive damaged; --damage each byte sent (replies, transfers,\n"
               "  the modem's answers) arrives damaged with this chance in percent, at random\n"
               "  from --seed (default 1).\n");
  return 2;
}

template <class T>
bool ParseChoice(const std::string& text, std::initializer_list<std::pair<const char*, T>> table, T& out) {
  for (const auto& [name, value] : table)
    if (text == name) {
      out = value;
      return true;
    }
  return false;
}

bool ParseCells(const std::string& text, std::vector<int>& cells) {
  cells.clear();
  size_t from = 0;
  while (from <= text.size()) {
    size_t comma = text.find(',', from);
    std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    char* end = nullptr;
    long n = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || n < 1 || n > 20) return false;
    cells.push_back(int(n));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return !cells.empty();
}

bool ParseCount(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && out >= 0;
}


bool ParsePercent(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return *text != '\0' && *end == '\0' && out >= 0 && out <= 100;
}

bool ParseModel(const std::string& text, instsim::Model& out) {
  for (instsim::Model m : instsim::AllModels())
    if (text == instsim::ModelName(m)) {
      out = m;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool modem = false, echo = false, withModel = false, rainGauge = false, rainSilent = false;
  instsim::InstrumentOptions options;
  instsim::FaultSwitches faults;
  instsim::TransferFault transferFault = instsim::TransferFault::kNone;
  instsim::RainMemoryPlan rainPlan;
  rainPlan.records = 2000;
  long rainStallAfter = -1;
  std::string link;
  instsim::DialOutcome outcome = instsim::DialOutcome::kConnect;
  int callAfter = -1;
  double damagePercent = 0;
  long damageSeed = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--modem") {
      modem = true;
    } else if (a == "--instrument" && i + 1 < argc) {
      if (!ParseModel(argv[++i], options.model)) return Usage();
      withModel = true;
    } else if (a == "--echo-instrument") {
      echo = true;
    } else if (a == "--link" && i + 1 < argc) {
      link = argv[++i];
    } else if (a == "--dial" && i + 1 < argc) {
      if (!ParseOutcome(argv[++i], outcome)) return Usage();
    } else if (a == "--call-after" && i + 1 < argc) {
      callAfter = std::atoi(argv[++i]);
    } else if (a == "--cells" && i + 1 < argc) {
      if (!ParseCells(argv[++i], options.cells)) return Usage();
    } else if (a == "--fault" && i + 1 < argc) {
      using F = instsim::ReplyFault;
      if (!ParseChoice<F>(argv[++i], {{"silent", F::kSilent}, {"garbage", F::kGarbage}, {"endless", F::kEndless}},
                          faults.reply))
        return Usage();
    } else if (a == "--drop" && i + 1 < argc) {
      using D = instsim::LineDrop;
      if (!ParseChoice<D>(argv[++i], {{"dsr", D::kDsr}, {"carrier", D::kCarrier}}, faults.drop)) return Usage();
    } else if (a == "--after" && i + 1 < argc) {
      long n;
      if (!ParseCount(argv[++i], n)) return Usage();
      faults.afterCommands = int(n);
    } else if (a == "--noise" && i + 1 < argc) {
      long n;
      if (!ParseCount(argv[++i], n)) return Usage();
      faults.corruptEvery = int(n);
    } else if (a == "--xmodem" && i + 1 < argc) {
      using T = instsim::TransferFault;
      if (!ParseChoice<T>(argv[++i], {{"short", T::kShort}, {"cancel", T::kCancel}, {"damage", T::kDamage}},
                          transferFault))
        return Usage();
    } else if (a == "--damage" && i + 1 < argc) {
      if (!ParsePercent(argv[++i], damagePercent)) return Usage();
    } else if (a == "--seed" && i + 1 < argc) {
      if (!ParseCount(argv[++i], damageSeed)) return Usage();
    } else if (a == "--rain-gauge") {
      rainGauge = true;
    } else if (a == "--rain-records" && i + 1 < argc) {
      long n;
      if (!ParseCount(argv[++i], n)) return Usage();
      rainPlan.records = size_t(n);
    } else if (a == "--rain-rolling") {
      rainPlan.rolling = true;
    } else if (a == "--rain-silent") {
      rainSilent = true;
    } else if (a == "--rain-stall-after" && i + 1 < argc) {
      if (!ParseCount(argv[++i], rainStallAfter)) return Usage();
    } else {
      return Usage();
    }
  }
  if (rainGauge ? (modem || withModel) : (!modem && !withModel)) return Usage();
  if (!options.cells.empty() && !instsim::IsTransferUnit(options.model)) return Usage();

  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("instsim: pseudo-terminal");
    return 1;
  }
  std::string slave = ::ptsname(master);
  // Holding the slave open keeps the master readable while clients come and go.
  int keep = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  if (!link.empty()) {
    ::unlink(link.c_str());
    if (::symlink(slave.c_str(), link.c_str()) != 0) {
      std::perror("instsim: --link");
      return 1;
    }
  }
  std::printf("%s\n", slave.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  instsim::RandomByteDamage damage(damagePercent / 100, uint64_t(damageSeed));
  auto damaged = [&damage](std::string& bytes) { damage.Apply(bytes); };
  if (rainGauge) {
    instsim::PtyMasterDevice port(master);
    if (damagePercent > 0) port.filter = damaged;
    instsim::RainGaugeConfig config;
    if (rainPlan.rolling) config.memoryMode = 'B';
    instsim::RainGaugeSim logger(port, config);
    platform::LocalTime now = platform::CurrentClock().Now();
    rainPlan.start = now;
    rainPlan.start.day = 1;  // logging began at the start of the month
    logger.LoadMemory(rainPlan);
    logger.SetSilent(rainSilent);
    if (rainStallAfter >= 0) logger.SetStallAfter(rainStallAfter);
    while (!stopRequested) {
      logger.Service();
      port.Wait(10, false);
    }
  }
  instsim::FdSimLine line(master);
  if (damagePercent > 0) line.filter = damaged;
  instsim::HayesModemSim sim(line);
  instsim::EchoInstrument echoInstrument;
  instsim::InstrumentModel model(options);
  model.SetFaults(faults);
  instsim::ModelInstrument modelInstrument(model);
  modelInstrument.SetTransferFault(transferFault);
  std::unique_ptr<instsim::CallingInstrumentSim> caller;
  if (withModel) sim.SetInstrument(&modelInstrument);
  else if (echo) sim.SetInstrument(&echoInstrument);
  sim.SetDialOutcome(outcome);
  std::unique_ptr<instsim::DirectInstrumentServer> direct;
  if (!modem) direct = std::make_unique<instsim::DirectInstrumentServer>(line, modelInstrument);
  int waited = 0;
  while (!stopRequested) {
    pollfd p{master, POLLIN, 0};
    ::poll(&p, 1, 10);
    waited += 10;
    if (direct) {
      direct->Pump();
      continue;
    }
    if (callAfter >= 0 && waited >= callAfter * 1000) {
      callAfter = -1;
      // The instrument calls: once the computer answers it reports its alarms.
      caller = std::make_unique<instsim::CallingInstrumentSim>(instsim::CallSteps(instsim::CallInScriptFor(model)));
      sim.SetInstrument(caller.get());
      sim.IncomingCall();
    }
    if (caller) {
      sim.Poll();
      if (caller->TakeHangUp()) sim.RemoteHangUp();
      continue;
    }
    instsim::PollBehindModem(sim, modelInstrument);
  }
  if (!link.empty()) ::unlink(link.c_str());
  if (keep >= 0) ::close(keep);
  ::close(master);
  return 0;
}
