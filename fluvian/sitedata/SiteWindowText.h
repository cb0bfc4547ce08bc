#pragma once
// The texts the site window shows of a file's blocks.
#include <string>

#include "fluvian/sitedata/SiteTypes.h"

// The lines joined with CR LF, without the block's heading line ("PGM:", "EVENTS:") and
// its closing "DONE" (either case); false for an empty block.
bool BlockText(const StringList& lines, const char* heading, std::string& out);
// The status lines without "CURR:", "DONE" and lines of 2 characters or fewer, each
// without its first 2 characters and followed by CR LF.
std::string StatusText(const StatusList& lines);
// Template version, logger type and file version with their labels.
std::string InfoText(const SoftwareRecord& software);
