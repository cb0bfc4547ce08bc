#include "fluvian/sitedata/windows/SiteDataServices.h"

#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "fluvian/sitedata/windows/MergeNameWindow.h"
#include "fluvian/sitedata/windows/SiteDirWindow.h"

void BindSiteDataServices(SiteDataServices& services) {
  services.initDataDirectories = [](const std::string& programPath) {
    SetDataDirDisplayHook(ShowDataDirStatus);
    InitDataDirectories(programPath);
  };
  services.loadUserChannelNames = LoadUserChannelNames;
  services.freeUserChannelNames = FreeUserChannelNames;
  services.openSiteBrowser = [](int mode) { ShowWindow(new SiteDirWindow(mode)); };
  services.importSiteToDirectory = openForImport;
  services.importSiteToDatabase = ImportSiteToDatabase;
  services.openMergeNameWindow = [](const std::string& sitePath) {
    ShowWindow(new MergeNameWindow(sitePath));
  };
  services.openDataDirWindow = [] { ShowWindow(new DataDirWindow()); };
}
