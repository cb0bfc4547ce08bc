#include "fluvian/sitedata/windows/SiteDataServices.h"

#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/UserChannelNames.h"

void BindSiteDataServices(SiteDataServices& services) {
  services.initDataDirectories = [](const std::string& programPath) {
    SetDataDirDisplayHook(ShowDataDirStatus);
    InitDataDirectories(programPath);
  };
  services.loadUserChannelNames = LoadUserChannelNames;
  services.freeUserChannelNames = FreeUserChannelNames;
}
