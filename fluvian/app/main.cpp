// Fluvian's program entry: the kit's start-up, then Main with the steps and windows of
// the other subsystems bound in.
#include "fluvian/shell/Main.h"

#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"

int main(int argc, char** argv) {
  ZafApplication app(argc, argv);
  SetUnitBeepHook(ZafBeep);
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
