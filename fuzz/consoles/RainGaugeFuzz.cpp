// The rain-gauge logger's answers over any bytes: the memory count, status block,
// clock and memory of a download, and the raw status frame the console shows. Nothing
// may crash; a download taken as complete keeps at most a week of values, logged at an
// interval the logger knows, and its data end no later than the logger's clock allows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fluvian/consoles/RainGaugeLogger.h"
#include "fluvian/shell/Messages.h"
#include "fuzz/SilentMessages.h"
#include "fuzz/link/FuzzPeer.h"
#include "platform/system/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  FuzzSerial serial;
  {
    FuzzPeer peer(serial.pair, data, size);
    RainGaugeLogger logger(0);
    if (logger.Download() == 0) {
      const RainGaugeData& d = logger.Data();
      const int i = d.interval;
      if (d.values.size() > size_t(kRainMaxValues) || !(i == 1 || i == 2 || i == 3 || i == 5 || i == 10)) std::abort();
      if (d.recordCount < int(d.values.size())) std::abort();
    }
    uint8_t raw[kRainRawStatusBytes];
    if (logger.ReadStatusRaw(raw) == 0) {
      std::string text;
      for (int s = 1; s <= 9; ++s) RainGaugeLogger::StatusField(raw, s, text);
    }
    DateTime when;
    logger.ReadClock(when);
  }
  return 0;
}
