// instsim: serves simulated equipment on a pseudo-terminal, for demonstrations and
// manual tests of the link. Prints the device path to open (and links it to --link).
// See UsageText() for the options. Without --modem the instrument is on a direct cable; with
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

#include "tools/instsim/CommandLine.h"
#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/ModelInstrument.h"
#include "tools/instsim/PtyMasterDevice.h"
#include "tools/instsim/raingauge/RainGaugeSim.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
  instsim::CommandLine c;
  std::string error;
  if (!instsim::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), c, error)) {
    std::fprintf(stderr, "instsim: %s\n%s", error.c_str(), instsim::UsageText().c_str());
    return 2;
  }
  if (c.help) {
    std::printf("%s", instsim::UsageText().c_str());
    return 0;
  }

  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("instsim: pseudo-terminal");
    return 1;
  }
  std::string slave = ::ptsname(master);
  // Holding the slave open keeps the master readable while clients come and go.
  int keep = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  if (!c.link.empty()) {
    ::unlink(c.link.c_str());
    if (::symlink(slave.c_str(), c.link.c_str()) != 0) {
      std::perror("instsim: --link");
      return 1;
    }
  }
  std::printf("%s\n", slave.c_str());
  std::fflush(stdout);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  instsim::RandomByteDamage damage(c.damagePercent / 100, uint64_t(c.damageSeed));
  auto damaged = [&damage](std::string& bytes) { damage.Apply(bytes); };
  if (c.rainGauge) {
    instsim::PtyMasterDevice port(master);
    if (c.damagePercent > 0) port.filter = damaged;
    instsim::RainGaugeConfig config;
    if (c.rainPlan.rolling) config.memoryMode = 'B';
    instsim::RainGaugeSim logger(port, config);
    platform::LocalTime now = platform::CurrentClock().Now();
    c.rainPlan.start = now;
    c.rainPlan.start.day = 1;  // logging began at the start of the month
    logger.LoadMemory(c.rainPlan);
    logger.SetSilent(c.rainSilent);
    if (c.rainStallAfter >= 0) logger.SetStallAfter(c.rainStallAfter);
    while (!stopRequested) {
      logger.Service();
      port.Wait(10, false);
    }
  }
  instsim::FdSimLine line(master);
  if (c.damagePercent > 0) line.filter = damaged;
  instsim::HayesModemSim sim(line);
  instsim::EchoInstrument echoInstrument;
  instsim::InstrumentModel model(c.options);
  model.SetFaults(c.faults);
  instsim::ModelInstrument modelInstrument(model);
  modelInstrument.SetTransferFault(c.transferFault);
  std::unique_ptr<instsim::CallingInstrumentSim> caller;
  if (c.withModel)
    sim.SetInstrument(&modelInstrument);
  else if (c.echo)
    sim.SetInstrument(&echoInstrument);
  sim.SetDialOutcome(c.outcome);
  std::unique_ptr<instsim::DirectInstrumentServer> direct;
  if (!c.modem) direct = std::make_unique<instsim::DirectInstrumentServer>(line, modelInstrument);
  long waited = 0;
  while (!stopRequested) {
    pollfd p{master, POLLIN, 0};
    ::poll(&p, 1, 10);
    waited += 10;
    if (direct) {
      direct->Pump();
      continue;
    }
    if (c.callAfter >= 0 && waited >= c.callAfter * 1000) {
      c.callAfter = -1;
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
  if (!c.link.empty()) ::unlink(c.link.c_str());
  if (keep >= 0) ::close(keep);
  ::close(master);
  return 0;
}
