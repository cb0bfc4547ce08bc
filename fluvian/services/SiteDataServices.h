#pragma once
// What the shell and the other subsystems' windows use of the site data's windows and
// start-up steps. The entries are bound by BindSiteDataServices; one left empty shows
// "Funktion ej inlaggd" where a user reaches it.
#include <functional>
#include <string>

namespace platform {
class FilePath;
}

struct SiteDataServices {
  // Start-up and shutdown: the data directories (they show the current one in the main
  // window's status, so the main window exists first) and the user channel names.
  std::function<void(const platform::FilePath& programPath)> initDataDirectories;
  std::function<void()> loadUserChannelNames;
  std::function<void()> freeUserChannelNames;

  // The site browser: 0 open, 1 delete, 2 export to text.
  std::function<void(int mode)> openSiteBrowser;
  // A site file into its data directory, or into its site database.
  std::function<void()> importSiteToDirectory;
  std::function<void()> importSiteToDatabase;
  // "MERGE_NAME_WIN" on a site file just written (the download window's merge).
  std::function<void(const platform::FilePath& sitePath)> openMergeNameWindow;
  // "DATA_DIR_WIN".
  std::function<void()> openDataDirWindow;
};
