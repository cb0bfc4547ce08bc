#pragma once
// The simulator bench that the link, console, program and window tests stand on: COM1
// (port index 0) is end 0 of a fake port pair on a virtual clock, and the simulated far
// end serves end 1 whenever the computer's end waits: an instrument on a direct cable,
// an instrument behind the simulated modem, any far end behind the modem (a calling
// instrument), the rain-gauge logger, or a test's own script. Every other COM port is
// missing. Nothing waits in real time.
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"
#include "platform/system/PrivateDirs.h"
#include "tools/instsim/HayesModemSim.h"
#include "tools/instsim/ModelInstrument.h"
#include "tools/instsim/SimLine.h"
#include "tools/instsim/raingauge/RainGaugeSim.h"

namespace simbench {

class SimBench {
 public:
  explicit SimBench(const platform::LocalTime& start = platform::LocalTime{2026, 1, 1, 0, 0, 0, 0, 4});
  virtual ~SimBench();
  SimBench(const SimBench&) = delete;
  SimBench& operator=(const SimBench&) = delete;

  // A new instrument with these options on a direct cable (DSR and CD on while it is
  // powered); any earlier far end is gone.
  instsim::InstrumentModel& Direct(const instsim::InstrumentOptions& options);
  // A new instrument behind the simulated modem, which answers the dial and hangs up when
  // the instrument drops the line.
  instsim::InstrumentModel& ThroughModem(const instsim::InstrumentOptions& options);
  // Puts a watcher between the line and the instrument (nullptr takes it away); it hands
  // what it passes on to the bench's instrument.
  void SetFront(instsim::SimInstrument* front) { front_ = front; }
  // Any far end behind the simulated modem.
  instsim::HayesModemSim& Modem(instsim::SimInstrument* far);
  // The rain-gauge logger on end 1 (a bench serves either the logger or the others).
  instsim::RainGaugeSim& RainGauge(const instsim::RainGaugeConfig& config = {});
  // A test's own far end: runs at every wait of the computer's end.
  void Serve(std::function<void()> step);
  // COM1 as a port without modem lines (a pty, many USB adapters): CTS, DSR and CD
  // always read as on, whatever the far end does.
  void WithoutModemLines() { pair.SetNoModemLines(0, true); }
  // Lets time pass with the far end served every step.
  void Run(uint32_t ms, uint32_t stepMs = 10);

  // Every byte the computer wrote to COM1 (kept in sent) since the last call.
  std::string TakeSent();

  platform::PrivateDirs dirs;
  platform::VirtualClock clock;

 private:
  platform::ScopedClock scoped_;

 public:
  platform::FakePortPair pair;
  std::unique_ptr<instsim::InstrumentModel> model;
  std::unique_ptr<instsim::ModelInstrument> instrument;
  std::unique_ptr<instsim::HayesModemSim> modem;
  std::unique_ptr<instsim::RainGaugeSim> rainGauge;
  // Everything the computer wrote to COM1, as the far end receives it.
  std::string sent;

 private:
  // Hands the far end's traffic to the front, or to the instrument when there is none.
  class Relay : public instsim::SimInstrument {
   public:
    explicit Relay(SimBench& bench) : bench_(bench) {}
    void Connected(std::string& reply) override { Far().Connected(reply); }
    void Received(const std::string& bytes, std::string& reply) override { Far().Received(bytes, reply); }
    void Poll(std::string& reply) override { Far().Poll(reply); }
    void Disconnected() override { Far().Disconnected(); }

   private:
    instsim::SimInstrument& Far() { return bench_.front_ ? *bench_.front_ : *bench_.instrument; }
    SimBench& bench_;
  };

  instsim::FakeSimLine& Line();
  void NewInstrument(const instsim::InstrumentOptions& options);
  void Step();

  std::unique_ptr<instsim::FakeSimLine> line_;
  std::unique_ptr<platform::SerialDevice> rainGaugeEnd_;
  std::unique_ptr<instsim::DirectInstrumentServer> server_;
  instsim::SimInstrument* front_ = nullptr;
  Relay relay_{*this};
  std::function<void()> step_;
};

}  // namespace simbench
