#pragma once
// The far end of a fake serial pair played by a fuzz input, in virtual time: the next
// piece of the input arrives when the near end waits after writing something, or when
// it has waited two seconds since the last piece with nothing left to read (a peer
// that speaks first). A piece is a two-byte length, low byte first, and that many
// bytes (cut to what remains).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/FakePort.h"
#include "platform/serial/SerialDevice.h"
#include "platform/system/Clock.h"

class FuzzPeer {
 public:
  FuzzPeer(platform::FakePortPair& pair, const uint8_t* data, size_t size) : pair_(pair), data_(data), size_(size) {
    pair_.SetWaitHook(0, [this] { Step(); });
  }
  ~FuzzPeer() { pair_.SetWaitHook(0, nullptr); }
  FuzzPeer(const FuzzPeer&) = delete;
  FuzzPeer& operator=(const FuzzPeer&) = delete;

  void Step() {
    const uint32_t now = platform::CurrentClock().TickCount();
    const bool wrote = !pair_.TakeWritten(0).empty();
    const bool quiet = pair_.Pending(0) == 0 && int32_t(now - lastPiece_) >= kQuietMs;
    if (!wrote && !quiet) return;
    lastPiece_ = now;
    if (pos_ + 2 > size_) return;
    size_t n = size_t(data_[pos_]) | size_t(data_[pos_ + 1]) << 8;
    pos_ += 2;
    if (n > size_ - pos_) n = size_ - pos_;
    pair_.Inject(0, std::string(reinterpret_cast<const char*>(data_ + pos_), n));
    pos_ += n;
  }

 private:
  platform::FakePortPair& pair_;
  const uint8_t* data_;
  size_t size_;
  static constexpr int32_t kQuietMs = 2000;
  size_t pos_ = 0;
  uint32_t lastPiece_ = platform::CurrentClock().TickCount() - uint32_t(kQuietMs);
};

// Virtual time and a fake serial pair for one fuzz input: while this lives every port the
// code opens is the pair's near end, for a FuzzPeer on `pair` to answer.
struct FuzzSerial {
  platform::VirtualClock clock;
  platform::ScopedClock scoped{clock};
  platform::FakePortPair pair;
  FuzzSerial() {
    platform::SetComDeviceOpener([this](int, int& err) { return pair.Take(0, err); });
  }
  ~FuzzSerial() { platform::SetComDeviceOpener({}); }
  FuzzSerial(const FuzzSerial&) = delete;
  FuzzSerial& operator=(const FuzzSerial&) = delete;
};
