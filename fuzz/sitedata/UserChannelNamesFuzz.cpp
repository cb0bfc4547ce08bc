// userch.dat lies beside the program and may hold anything: whatever it holds, the names
// read are 25 of at most 10 characters without line ends, and they read back as written.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fluvian/sitedata/UserChannelNames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  if (!ParseUserChannelNames(text, names)) return 0;
  if (names.size() != size_t(kUserChannelSlots)) std::abort();
  for (const auto& n : names)
    if (n.size() > kUserChannelNameMax || n.find_first_of("\r\n") != std::string::npos) std::abort();
  std::vector<std::string> again;
  if (!ParseUserChannelNames(FormatUserChannelNames(names), again) || again != names) std::abort();
  return 0;
}
