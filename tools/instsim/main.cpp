// instsim: serves simulated equipment on a pseudo-terminal, for demonstrations and
// manual tests of the link. Prints the device path to open (and links it to --link).
//
//   instsim [--modem] [--instrument MODEL] [--link PATH] [--dial connect|busy|
//            no-dial-tone|no-carrier|no-answer|silence] [--call-after SECONDS]
//            [--echo-instrument]
// MODEL is one of Q1A Q1D Q2A Q2B Q3A Q4A Q5A Q6A Q9A PDX-I PDX-II; without --modem the
// instrument is on a direct cable.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/ModelInstrument.h"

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
               "               [--call-after SECONDS] [--echo-instrument]\n"
               "MODEL: Q1A Q1D Q2A Q2B Q3A Q4A Q5A Q6A Q9A PDX-I PDX-II\n");
  return 2;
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
  bool modem = false, echo = false, withModel = false;
  instsim::InstrumentOptions options;
  std::string link;
  instsim::DialOutcome outcome = instsim::DialOutcome::kConnect;
  int callAfter = -1;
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
    } else {
      return Usage();
    }
  }
  if (!modem && !withModel) return Usage();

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
  instsim::FdSimLine line(master);
  instsim::HayesModemSim sim(line);
  instsim::EchoInstrument echoInstrument;
  instsim::InstrumentModel model(options);
  instsim::ModelInstrument modelInstrument(model);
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
      sim.IncomingCall();
    }
    instsim::PollBehindModem(sim, modelInstrument);
  }
  if (!link.empty()) ::unlink(link.c_str());
  if (keep >= 0) ::close(keep);
  ::close(master);
  return 0;
}
