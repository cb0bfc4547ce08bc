#include "fluvian/link/LinkUi.h"

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/ExchangeGuard.h"

namespace {

LinkUi headless;
LinkUi* current = &headless;

// Every update of the busy display serves the windows (the shell's display pumps the
// event queue): what they do then runs inside the exchange that is being shown.
class ServingLinkUi : public LinkUi {
 public:
  void AddActivityLine(const std::string& text) override {
    ServingWindows serving;
    current->AddActivityLine(text);
  }
  void SetActivityGauge(int percent) override {
    ServingWindows serving;
    current->SetActivityGauge(percent);
  }
  void EnableActivityGauge() override { current->EnableActivityGauge(); }
  bool AbortRequested() override { return current->AbortRequested(); }
  void ClearAbortRequested() override { current->ClearAbortRequested(); }
  bool PumpOneEvent() override {
    ServingWindows serving;
    return current->PumpOneEvent();
  }
  void Beep() override { current->Beep(); }
};
ServingLinkUi serving;

}  // namespace

void SetLinkUi(LinkUi* ui) {
  current = ui ? ui : &headless;
  if (ui)
    SetTransferGaugeHook([](int percent) { CurrentLinkUi().SetActivityGauge(percent); });
  else
    SetTransferGaugeHook({});
}

LinkUi& CurrentLinkUi() { return serving; }
