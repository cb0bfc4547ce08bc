#pragma once
// The whole-instrument download of a flow meter or sampler: identity, program listing,
// events, samples, primary device, status, program template and every logged channel go
// straight from the current link into one new site data file.
#include <string>

#include "platform/system/PathText.h"

// Reads everything the connected instrument holds into a new file in the site data
// directory. allData non-zero reads all logged data, 0 only what was logged since the
// last download. 0 with the new file's full path in `path`; any other result is a code of
// the program's error list and no new file remains.
//
// The caller has begun the activity display and ends it; CurrentLink() must be connected.
int DownloadQxAG(platform::FilePath& path, int allData);

// Names a finished download, written under the temporary name `temp` in `dir`:
// "<base8>.<serial>", or when that is taken "<base8>.#01" to "<base8>.#99". No existing
// file is ever overwritten. 0 with the path; 1 when a name is not a safe file name, 2 when
// every name is taken, 3 when the directory cannot take the file.
int PublishDownloadFile(const platform::FilePath& temp, const platform::FilePath& dir, const std::string& base8,
                        const std::string& serial, platform::FilePath& path);
