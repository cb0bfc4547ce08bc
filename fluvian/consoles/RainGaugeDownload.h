#pragma once
// What the rain-gauge console does with the logger's answers, apart from its windows:
// the information lines, and the download into a new one-channel site data file.
#include <string>
#include <vector>

#include "fluvian/consoles/RainGaugeLogger.h"

// The console's information lines from a raw status frame.
std::vector<std::string> RainGaugeInfoLines(const uint8_t raw[kRainRawStatusBytes]);

// Claims a new file for data ending at `end` in `dir`: "MMDDhhmm.000", or when that name
// is taken ".#01" to ".#99" in its place. The file is created empty, exclusively, so no
// existing file is ever overwritten. 0 with the path, or -1 (none free, or the directory
// cannot take it).
int ClaimRainGaugeFile(const std::string& dir, const DateTime& end, std::string& path);

// Writes the site data file of a download into the claimed file at `path`: one rain
// channel in inches. 0, or -1 with the file removed.
int WriteRainGaugeSiteFile(const std::string& path, const std::string& siteId, const RainGaugeData& data);

// The console's download once the site id is known: reads the memory, names the file in
// the site data directory, tells the user where it goes, writes it and reports the
// outcome. 0 with the path of the new file; -1 when anything failed (no file remains).
int RunRainGaugeDownload(RainGaugeLogger& logger, const std::string& siteId, std::string& path);
