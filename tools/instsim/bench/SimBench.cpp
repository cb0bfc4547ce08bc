/*
 * Joins a virtual clock, a fake port pair and one simulated far end. Bytes written on end 0 are
 * copied to sent, and each wait there runs step_, which serves end 1. Choosing a far end swaps
 * step_, and Run drives it by hand while moving the clock.
 */
#include "tools/instsim/bench/SimBench.h"

#include <cerrno>

namespace simbench {

SimBench::SimBench(const platform::LocalTime& start) : clock(start), scoped_(clock) {
  platform::SetComDeviceOpener([this](int index, int& err) -> std::unique_ptr<platform::SerialDevice> {
    if (index != 0) {
      err = ENOENT;
      return nullptr;
    }
    return pair.Take(0, err);
  });
  pair.SetWriteFilter(0, [this](std::string& bytes) { sent += bytes; });
  pair.SetWaitHook(0, [this] { Step(); });
}

SimBench::~SimBench() {
  // The hooks and the opener capture this bench, so they are taken away before its members go.
  pair.SetWaitHook(0, nullptr);
  pair.SetWriteFilter(0, nullptr);
  platform::SetComDeviceOpener({});
}

instsim::FakeSimLine& SimBench::Line() {
  if (!line_) line_ = std::make_unique<instsim::FakeSimLine>(pair, 1);
  return *line_;
}

void SimBench::NewInstrument(const instsim::InstrumentOptions& options) {
  // The teardown order matters: step_ uses the server and modem, and the instrument refers to the
  // model, which is replaced last.
  step_ = nullptr;
  server_.reset();
  modem.reset();
  instrument.reset();
  model = std::make_unique<instsim::InstrumentModel>(options);
  instrument = std::make_unique<instsim::ModelInstrument>(*model);
}

instsim::InstrumentModel& SimBench::Direct(const instsim::InstrumentOptions& options) {
  NewInstrument(options);
  server_ = std::make_unique<instsim::DirectInstrumentServer>(Line(), relay_, *instrument);
  step_ = [this] { server_->Pump(); };
  return *model;
}

instsim::InstrumentModel& SimBench::ThroughModem(const instsim::InstrumentOptions& options) {
  NewInstrument(options);
  modem = std::make_unique<instsim::HayesModemSim>(Line());
  modem->SetInstrument(&relay_);
  step_ = [this] { instsim::PollBehindModem(*modem, *instrument); };
  return *model;
}

instsim::HayesModemSim& SimBench::Modem(instsim::SimInstrument* far) {
  step_ = nullptr;
  server_.reset();
  modem = std::make_unique<instsim::HayesModemSim>(Line());
  modem->SetInstrument(far);
  step_ = [this] { modem->Poll(); };
  return *modem;
}

instsim::RainGaugeSim& SimBench::RainGauge(const instsim::RainGaugeConfig& config) {
  step_ = nullptr;
  rainGauge.reset();
  if (!rainGaugeEnd_) rainGaugeEnd_ = pair.Take(1);
  rainGauge = std::make_unique<instsim::RainGaugeSim>(*rainGaugeEnd_, config);
  step_ = [this] { rainGauge->Service(); };
  return *rainGauge;
}

void SimBench::Serve(std::function<void()> step) { step_ = std::move(step); }

void SimBench::Step() {
  if (step_) step_();
}

// Serves before each advance and once more at the final time. The time is rounded up to whole
// steps: 25 ms in steps of 10 moves the clock 30 ms. stepMs must be above zero.
void SimBench::Run(uint32_t ms, uint32_t stepMs) {
  for (uint32_t t = 0; t < ms; t += stepMs) {
    Step();
    clock.Advance(stepMs);
  }
  Step();
}

std::string SimBench::TakeSent() {
  std::string s;
  s.swap(sent);
  return s;
}

}  // namespace simbench
