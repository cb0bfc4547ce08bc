#pragma once
// The bench with the program's instrument link on it: the link reports to a recording
// activity display that can press Esc, messages go to a recording message interface,
// and the link's settings start at their defaults. The link is closed at the end.
#include <functional>
#include <string>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "tools/instsim/bench/SimBench.h"

namespace simbench {

// Records what the link shows and lets a test press Esc.
class RecordingLinkUi : public LinkUi {
 public:
  void AddActivityLine(const std::string& text) override { lines.push_back(text); }
  void SetActivityGauge(int percent) override {
    gauges.push_back(percent);
    if (onGauge) onGauge();
  }
  void EnableActivityGauge() override { ++gaugeEnables; }
  bool AbortRequested() override { return abortRequested; }
  void ClearAbortRequested() override { abortRequested = false; }
  bool PumpOneEvent() override {
    if (onPump) onPump();
    if (escWhen && escWhen()) {
      escWhen = nullptr;
      abortRequested = true;
      return true;
    }
    return false;
  }
  void Beep() override { ++beeps; }

  std::vector<std::string> lines;
  std::vector<int> gauges;
  int gaugeEnables = 0;
  bool abortRequested = false;
  int beeps = 0;
  std::function<bool()> escWhen;  // Esc is pressed at the first pump where this holds
  std::function<void()> onGauge;  // runs at every gauge update
  std::function<void()> onPump;   // runs at every pump (what the windows would do then)
};

class LinkBench : public SimBench {
 public:
  explicit LinkBench(const platform::LocalTime& start = platform::LocalTime{2026, 1, 1, 0, 0, 0, 0, 4});
  ~LinkBench() override;

  // The direct link on COM1 at 19200 baud, as the direct port window opens it.
  int OpenDirect(int baud = 19200, int timeoutSeconds = 90);
  // The modem link on COM1 at 9600 baud.
  int OpenModem(const std::string& init = "&F", const std::string& number = "5551234", int waitSeconds = 60);

  RecordingLinkUi ui;
  RecordingMessageUi messages;
};

}  // namespace simbench
