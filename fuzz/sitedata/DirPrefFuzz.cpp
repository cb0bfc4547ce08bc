// dirpref.dat is written by two programs and may be edited by hand: whatever it holds,
// Fluvian's reader keeps at most 100 directories, none with a comma, and what it would
// write reads back the same. A directory too long to be used stays listed as it stands
// (choosing it says why it cannot be used).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fluvian/sitedata/DataDirectories.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  platform::FilePath current;
  std::vector<platform::FilePath> known;
  if (!ParseDirPrefs(text, current, known)) return 0;
  if (known.size() > size_t(kMaxKnownDataDirs) || current.Utf8().find(',') != std::string::npos) std::abort();
  for (const auto& k : known)
    if (k.Utf8().find(',') != std::string::npos) std::abort();
  if (known.empty()) return 0;  // a count of 0 is not written back as usable
  platform::FilePath again;
  std::vector<platform::FilePath> knownAgain;
  if (!ParseDirPrefs(FormatDirPrefs('A', current, known), again, knownAgain) || again != current || knownAgain != known)
    std::abort();
  return 0;
}
