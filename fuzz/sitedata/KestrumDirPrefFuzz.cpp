// Kestrum's own reader of dirpref.dat, fed any content: it reports one of its states and
// lists at most 100 directories of at most 259 characters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/ScratchDir.h"
#include "kestrum/ReorgUtil.h"

namespace {

// The reader wants the file's own name.
const std::string& ScratchFile() {
  static const std::string path = ScratchPath("dirpref.dat");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchFile();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  std::vector<platform::FilePath> list;
  int status = kestrum::ReadDirPrefFile(platform::FilePath(path), list);
  if (status < 0 || status > 3 || list.size() > 100) std::abort();
  for (const auto& d : list)
    if (d.Utf8().find(',') != std::string::npos) std::abort();
  return 0;
}
