#pragma once
// The master end of a pty as a serial device, read and written as it stands: the
// simulator serves an instrument on it, and tests play the instrument's side through it.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/serial/SerialDevice.h"

namespace instsim {

class PtyMasterDevice : public platform::SerialDevice {
 public:
  explicit PtyMasterDevice(int fd) : fd_(fd) {}
  long Read(uint8_t* buf, size_t n) override {
    long k = ::read(fd_, buf, n);
    // EIO: the other end is closed for now; the port stays usable.
    return k < 0 ? (errno == EAGAIN || errno == EIO ? 0 : -errno) : k;
  }
  long Write(const uint8_t* buf, size_t n) override {
    if (filter) {
      std::string bytes(reinterpret_cast<const char*>(buf), n);
      filter(bytes);
      long k = ::write(fd_, bytes.data(), bytes.size());
      return k < 0 ? (errno == EAGAIN ? 0 : -errno) : k;
    }
    long k = ::write(fd_, buf, n);
    return k < 0 ? (errno == EAGAIN ? 0 : -errno) : k;
  }
  long InputCount() override { return 0; }
  long OutputCount() override { return 0; }
  int SetLine(const platform::LineParams&) override { return 0; }
  int SetFlow(const platform::FlowParams&) override { return 0; }
  unsigned ModemLines() override { return platform::kLineDsr | platform::kLineCd; }
  int SetModemLine(unsigned, bool) override { return 0; }
  int Purge(bool, bool) override { return 0; }
  int SetBreak(bool) override { return 0; }
  unsigned TakeLineErrors() override { return 0; }
  void Wait(uint32_t ms, bool) override {
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, int(ms));
  }
  std::string Path() const override { return "pty-master"; }
  // Passes every write on its way out (line noise).
  std::function<void(std::string&)> filter;

 private:
  int fd_;
};

}  // namespace instsim
