#pragma once
// What the rain-gauge console does with the logger's answers, apart from its windows:
// the information lines, and the download into a new one-channel site data file.
#include <string>
#include <vector>

#include "fluvian/consoles/RainGaugeLogger.h"
#include "platform/system/PathText.h"

// The console's information lines from a raw status frame.
std::vector<std::string> RainGaugeInfoLines(const uint8_t raw[kRainRawStatusBytes]);

// Gives a finished download, written under the temporary name `temp` in `dir`, its name
// for data ending at `end`: "MMDDhhmm.000", or when that name is taken ".#01" to ".#99" in
// its place. No existing file is ever overwritten. 0 with the path, or -1 (none free, or
// the directory cannot take it).
int PublishRainGaugeFile(const platform::FilePath& temp, const platform::FilePath& dir, const DateTime& end,
                         platform::FilePath& path);

// Writes the site data file of a download at `path` (a temporary file): one rain channel
// in inches. 0, or -1 with the file removed.
int WriteRainGaugeSiteFile(const platform::FilePath& path, const std::string& siteId, const RainGaugeData& data);

// The console's download once the site id is known: reads the memory, writes the file
// under a temporary name in the site data directory, names it when it is whole and then
// tells the user where it went. 0 with the path of the new file; -1 when anything failed (no file remains).
int RunRainGaugeDownload(RainGaugeLogger& logger, const std::string& siteId, platform::FilePath& path);
