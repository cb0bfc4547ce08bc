/*
 * Fills the site data entries of the service table, so that code holding the table can open these
 * windows and start the imports without knowing their classes. The entries that open a window
 * build a new one at each call and hand it to ShowWindow.
 */
#include "fluvian/sitedata/windows/SiteDataServices.h"

#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "fluvian/sitedata/windows/MergeNameWindow.h"
#include "fluvian/sitedata/windows/SiteDirWindow.h"

void BindSiteDataServices(SiteDataServices& services) {
  services.initDataDirectories = [](const platform::FilePath& programPath) { InitDataDirectories(programPath); };
  services.loadUserChannelNames = LoadUserChannelNames;
  services.freeUserChannelNames = FreeUserChannelNames;
  // The mode is passed on unchecked; SiteDirWindow's constructor turns an unknown one into OPEN.
  services.openSiteBrowser = [](int mode) { ShowWindow(new SiteDirWindow(mode)); };
  services.importSiteToDirectory = openForImport;
  services.importSiteToDatabase = ImportSiteToDatabase;
  services.openMergeNameWindow = [](const platform::FilePath& sitePath) { ShowWindow(new MergeNameWindow(sitePath)); };
  services.openDataDirWindow = [] { ShowWindow(new DataDirWindow()); };
}
