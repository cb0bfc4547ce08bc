// The whole download over any replies from the instrument: the input's pieces answer the
// identification, every command and every transfer in turn (an odd-sized input asks for
// all data, an even-sized one for the data since the last download). Nothing may crash or hang; a
// download that succeeds leaves one site file that reads back, and one that fails leaves
// no file at all in the data directory.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fluvian/consoles/WholeDownload.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fuzz/ScratchDir.h"
#include "fuzz/link/FuzzLink.h"

namespace {

namespace fs = std::filesystem;

// The program and data directories are the run's own; the data directory is emptied
// before each input.
const std::string& DataDir() {
  static const std::string dir = [] {
    PrivateUserDirs();
    const std::string home = ScratchPath("prog"), data = ScratchPath("data");
    fs::create_directories(home);
    fs::create_directories(data);
    ::setenv("FLUVIAN_HOME", home.c_str(), 1);
    if (InitDataDirectories(platform::FilePath(home)) != 0 || SetDataDir(platform::FilePath(data)) != 0) std::abort();
    return data;
  }();
  return dir;
}

// The files under a directory, directories aside.
std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (!entry.is_directory()) files.push_back(entry.path().string());
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = DataDir();
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());

  FuzzLink fuzzLink(data, size);
  if (OpenDirectPort(0, 19200, 90) == 0) {
    platform::FilePath path;
    const int rc = DownloadQxAG(path, int(size & 1));
    const std::vector<std::string> files = FilesUnder(dir);
    if (rc != 0 && !files.empty()) std::abort();
    if (rc == 0) {
      SiteFile site;
      if (files.size() != 1 || !fs::equivalent(files[0], path.Utf8()) || !site.Load(path)) std::abort();
    }
  }
  return 0;
}
