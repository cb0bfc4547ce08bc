#pragma once
// The name of a site's own directory in a data directory, shared by the main program and
// the reorganizer so that both file a site's data in the same place.
#include <string>
#include <string_view>

// "Site-<id>" from a site id as instruments and site files hold it (Windows-1252); the
// name is in UTF-8, so that letters such as Å, Ä, Ö and punctuation are kept. False, with
// `name` unchanged, for an id that cannot name a directory: empty, "." or "..", or holding
// '/', NUL or a control character.
bool SiteDirectoryName(std::string_view siteId, std::string& name);
