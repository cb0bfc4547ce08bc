#pragma once
// The checks a site file passes before it is merged into the site databases, and the
// copy of a chosen site file into the site data directory. Both report through the
// message interface; the file dialogs around them belong to the main window.
#include <string>

#include "platform/system/PathText.h"

struct ImportCheck {
  bool ok = false;
  std::string siteId;
};

// Checks the chosen file for a merge into the databases; every refused check shows its
// message. When ok, the site's sub-directory has been set.
ImportCheck CheckSiteFileForImport(const platform::FilePath& path);

enum class ImportCopyResult {
  AskAgain,    // a check failed or the user declined to overwrite: show the dialog again
  InPlace,     // the file already lies in the site data directory: nothing to do
  Copied,      // copied into the site data directory
  CopyFailed,  // the destination could not be written (reported)
};

// One pass of the import copy for a chosen path.
ImportCopyResult ImportSiteFileCopy(const platform::FilePath& path, platform::FilePath* destination = nullptr);
