/*
 * Turns a site id into a directory name, converting into a local first so that a refusal leaves
 * `name` alone.
 */
#include "fluvian/sitedata/SiteDirName.h"

#include "platform/system/Paths.h"

bool SiteDirectoryName(std::string_view siteId, std::string& name) {
  std::string id;
  if (!platform::TextToFileName(siteId, id)) return false;
  name = "Site-" + id;
  return true;
}
