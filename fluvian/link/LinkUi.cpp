#include "fluvian/link/LinkUi.h"

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"

namespace {
LinkUi headless;
LinkUi* current = &headless;
}  // namespace

void SetLinkUi(LinkUi* ui) {
  current = ui ? ui : &headless;
  if (ui)
    SetTransferGaugeHook([](int percent) { CurrentLinkUi().SetActivityGauge(percent); });
  else
    SetTransferGaugeHook({});
}

LinkUi& CurrentLinkUi() { return *current; }
