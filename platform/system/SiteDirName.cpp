/*
 * Leaves the refusal of unusable ids to FileNameOfText and only adds the prefix.
 */
#include "platform/system/SiteDirName.h"

bool SiteDirectoryName(const platform::WinText& siteId, platform::FilePath& name) {
  platform::FilePath id;
  if (!platform::FileNameOfText(siteId, id)) return false;
  name = platform::FilePath("Site-" + id.Utf8());
  return true;
}
