#pragma once
// A far end that holds the instrument's answers back for a while, so that an exchange
// lasts (what a slow line or a busy instrument does).
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/system/Clock.h"
#include "tools/instsim/HayesModemSim.h"

namespace simbench {

class SlowFront : public instsim::SimInstrument {
 public:
  SlowFront(instsim::SimInstrument& inner, platform::Clock& clock, uint32_t delayMs)
      : inner_(inner), clock_(clock), delayMs_(delayMs) {}
  void Received(const std::string& bytes, std::string&) override {
    std::string out;
    inner_.Received(bytes, out);
    Hold(out);
  }
  void Poll(std::string& reply) override {
    std::string out;
    inner_.Poll(out);
    Hold(out);
    while (!held_.empty() && int32_t(clock_.TickCount() - held_.front().first) >= 0) {
      reply += held_.front().second;
      held_.pop_front();
    }
  }

 private:
  void Hold(const std::string& out) {
    if (!out.empty()) held_.push_back({clock_.TickCount() + delayMs_, out});
  }
  instsim::SimInstrument& inner_;
  platform::Clock& clock_;
  uint32_t delayMs_;
  std::deque<std::pair<uint32_t, std::string>> held_;
};

}  // namespace simbench
