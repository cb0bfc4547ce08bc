#pragma once
// What the consoles' tests share: the files a download leaves behind, and a data
// directory of the test's own for the windows to download into.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/testsupport/TestSupport.h"

// The names of the plain files in the directory, sorted.
inline std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_type == DT_REG) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The program's data directories under the test's program directory, with a data directory
// as our users can have it (Swedish letters, a blank, 200+ characters) made and chosen (its
// path in `data`) and site files kept straight in it.
inline ::testing::AssertionResult UseDataDir(const testsupport::TestDirs& dirs, std::string& data) {
  ProgramSettings.useSiteSubDir = 0;
  if (InitDataDirectories(platform::FilePath(dirs.Home() + "/fluvian")) != 0)
    return ::testing::AssertionFailure() << "the data directories under " << dirs.Home() << " failed";
  data = testsupport::LongDirectory(dirs.Path("M\xC3\xA4t data"), 230);
  if (SetDataDir(platform::FilePath(data)) != 0)
    return ::testing::AssertionFailure() << data << " was refused as the data directory";
  return ::testing::AssertionSuccess();
}
