// Fluvian's program entry: the kit's start-up, the services of every subsystem bound
// once, then Main.
#include "fluvian/shell/windows/Main.h"

#include "fluvian/app/BindServices.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/sitedata/Units.h"
#include "platform/serial/SerialDevice.h"

namespace {

// The instrument link's view of the busy windows. The windows are served by the port's
// idle pump (PumpEvents) between polls, which also notices Esc; the link only reads the
// flag, so nothing is pumped twice.
class ShellLinkUi : public LinkUi {
 public:
  void AddActivityLine(const std::string& text) override { ::AddActivityLine(text); }
  void SetActivityGauge(int percent) override {
    if (ActivityShown) ::SetActivityGauge(percent);
  }
  void EnableActivityGauge() override { ActivityGaugeEnabled = 1; }
  bool AbortRequested() override { return ::AbortRequested != 0; }
  void ClearAbortRequested() override { ::AbortRequested = 0; }
  void Beep() override { ZafBeep(); }
};

}  // namespace

int main(int argc, char** argv) {
  ZafApplication app(argc, argv);
  SetUnitBeepHook(ZafBeep);
  // Every wait on a port serves the windows between its polls; the link reports to the
  // busy windows (and a transfer moves the activity gauge).
  platform::SetIdlePump(PumpEvents);
  static ShellLinkUi linkUi;
  SetLinkUi(&linkUi);
  BindServices(AppServices());
  return Main(app);
}
