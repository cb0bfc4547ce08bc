// Any text as the list file of a batch run. The site files it names are looked for in
// the run's own directory, which holds a version 4 and a version 5 file: every line's
// path gets that directory put before it, and a text with a '/' is not run, so no path
// reaches outside. Nothing may crash; the run counts as many failures as it reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/ScratchDir.h"
#include "pellix/Converter.h"

namespace {

namespace fs = std::filesystem;

struct CountingSink : pellix::MessageSink {
  void Error(const std::string&) override { ++errors; }
  void Info(const std::string&) override {}
  int errors = 0;
};

// The run's directory with the two site files and nothing else.
const std::string& SiteDir() {
  static const std::string dir = [] {
    PrivateUserDirs();
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    const std::string sites = ScratchPath("sites");
    fs::create_directories(sites);
    for (const char* name : {"v4.123", "v5t1.123"})
      fs::copy_file(fs::path(FLUVIAN_FUZZ_CORPUS) / "pellix_sitefile_fuzz" / name, fs::path(sites) / name);
    return sites;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find('/') != std::string_view::npos) return 0;
  const std::string& dir = SiteDir();
  // A line that starts with its format, or is empty, keeps its empty path.
  std::string list;
  bool lineStart = true;
  for (char c : text) {
    if (lineStart && c != ',' && c != '\r' && c != '\n') list += dir + "/";
    list += c;
    lineStart = c == '\n';
  }
  const std::string listPath = ScratchPath("list.txt");
  FILE* f = std::fopen(listPath.c_str(), "wb");
  if (!f) std::abort();
  if (!list.empty() && std::fwrite(list.data(), 1, list.size(), f) != list.size()) std::abort();
  if (std::fclose(f) != 0) std::abort();

  CountingSink sink;
  const int failures = pellix::RunBatchFile(listPath, "pellix", (size & 1) != 0, sink);
  if (failures != sink.errors) std::abort();
  // The converted files go; the site files stay as they were.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "v4.123" && name != "v5t1.123") fs::remove_all(entry.path());
  }
  return 0;
}
