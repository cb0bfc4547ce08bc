#pragma once
// One fuzz input on the program's instrument link: no messages shown, one try for each
// command, no I/O log, and the input's pieces played by the far end of the port that the
// link opens (FuzzPeer.h). The link is closed when the input ends.
#include <cstddef>
#include <cstdint>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fuzz/SilentMessages.h"
#include "fuzz/link/FuzzPeer.h"

class FuzzLink {
 public:
  FuzzLink(const uint8_t* data, size_t size) : peer_(Quiet(serial_), data, size) {}
  ~FuzzLink() { ClosePort(); }
  FuzzLink(const FuzzLink&) = delete;
  FuzzLink& operator=(const FuzzLink&) = delete;

 private:
  static platform::FakePortPair& Quiet(FuzzSerial& serial) {
    SilenceMessages();
    ProgramSettings.numMsgRetry = 1;
    ProgramSettings.ioLogEnabled = 0;
    return serial.pair;
  }

  FuzzSerial serial_;
  FuzzPeer peer_;
};
