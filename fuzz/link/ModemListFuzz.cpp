// modems.dat over any text: the modem table takes only printable, non-empty names and
// init strings.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/link/ModemList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModemTable table;
  ParseModemList(table, std::string(reinterpret_cast<const char*>(data), size));
  for (const ModemEntry& e : table.Entries()) {
    if (e.name.empty() || e.init.empty()) std::abort();
    for (char c : e.name + e.init)
      if (uint8_t(c) < 32 || uint8_t(c) > 126) std::abort();
  }
  return 0;
}
