// A modem's answers while the link sets it up and dials, over any bytes: the input's
// pieces answer the reset, the init strings and the dial in turn. Nothing may crash or
// hang, and a dial is taken as connected only on the modem's "CONNECT".
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/link/InstrumentLink.h"
#include "fuzz/link/FuzzLink.h"

namespace {

// Every byte that the input's pieces can deliver, in order, without the line feeds (the
// modem's lines end with CR; a line feed is no part of any answer).
std::string Delivered(const uint8_t* data, size_t size) {
  std::string bytes;
  for (size_t pos = 0; pos + 2 <= size;) {
    size_t n = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
    pos += 2;
    n = std::min(n, size - pos);
    for (size_t i = pos; i < pos + n; ++i)
      if (data[i] != '\n') bytes += char(data[i]);
    pos += n;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLink fuzzLink(data, size);
  const int rc = OpenModemPort(0, 9600, "Office modem", "&F", "5551234", 60);
  if (rc == 0 && (!CurrentLink() || Delivered(data, size).find("CONNECT") == std::string::npos)) std::abort();
  if (rc != 0 && CurrentLink()) std::abort();
  return 0;
}
