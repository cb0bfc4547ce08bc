#pragma once
// A port and stream on end 0 of a fake pair, in virtual time, for the link's tests.
#include <memory>

#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"
#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"

struct FakeLink {
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  platform::FakePortPair pair;
  std::unique_ptr<SerialPort> port;
  std::unique_ptr<PortStream> stream;

  FakeLink() {
    platform::SetComDeviceOpener([this](int index, int& err) -> std::unique_ptr<platform::SerialDevice> {
      if (index != 0) {
        err = ENOENT;
        return nullptr;
      }
      return pair.Take(0, err);
    });
    port = std::make_unique<SerialPort>(0, 4096, 2048);
    stream = std::make_unique<PortStream>(port.get());
    pair.TakeWritten(0);
  }
  ~FakeLink() {
    stream.reset();
    port.reset();
    platform::SetComDeviceOpener({});
  }
  uint32_t Now() { return clock.TickCount(); }
};
