// ba.dat is read from the program directory and may hold anything.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/shell/ProgramSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ProgramSettingsRecord r;
  if (ParseBaDat(text, r)) {
    if (r.lastPath.size() > kLastPathMax || r.phoneNumber.size() > kPhoneNumberMax) std::abort();
    if (r.directPort < 0 || r.directPort > 9 || r.timeoutSecs < 0 || r.timeoutSecs > 1000) std::abort();
    // What is written reads back as the same values.
    ProgramSettingsRecord again;
    if (!ParseBaDat(FormatBaDat(r), again) || FormatBaDat(again) != FormatBaDat(r)) std::abort();
  }
  return 0;
}
