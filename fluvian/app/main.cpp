// Fluvian's program entry: the kit's start-up, then Main with the steps and windows of
// the other subsystems bound in.
#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/shell/BusyWindows.h"
#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/Main.h"

#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "platform/serial/SerialDevice.h"

int main(int argc, char** argv) {
  ZafApplication app(argc, argv);
  SetUnitBeepHook(ZafBeep);
  // Every wait on a port serves the windows between its polls; a transfer moves the
  // activity window's gauge while one is shown.
  platform::SetIdlePump(PumpEvents);
  SetTransferGaugeHook([](int percent) {
    if (ActivityShown) SetActivityGauge(percent);
  });
  StartupServices services;
  services.initDataDirectories = [](const std::string& programPath) {
    SetDataDirDisplayHook(ShowDataDirStatus);
    InitDataDirectories(programPath);
  };
  services.loadUserChannelNames = LoadUserChannelNames;
  services.freeUserChannelNames = FreeUserChannelNames;
  // The windows of the subsystems that have not joined the program yet stay unbound:
  // their entries show "Funktion ej inlaggd".
  return Main(app, services);
}
