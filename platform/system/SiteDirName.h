#pragma once
// The name of a site's own directory in a data directory, shared by the main program and
// the reorganizer so that both file a site's data in the same place.
#include "platform/system/PathText.h"

// "Site-<id>" from a site id as instruments and site files hold it; the name keeps letters
// such as Å, Ä, Ö and punctuation. False, with `name` unchanged, for an id that cannot name
// a directory: empty, "." or "..", or holding '/', NUL or a control character.
bool SiteDirectoryName(const platform::WinText& siteId, platform::FilePath& name);
