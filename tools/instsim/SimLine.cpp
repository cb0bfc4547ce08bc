/*
 * Moves the simulator's bytes over a fake port pair or a file descriptor, reporting a failed read
 * as no bytes waiting.
 */
#include "tools/instsim/SimLine.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace instsim {

FakeSimLine::FakeSimLine(platform::FakePortPair& pair, int end) : pair_(pair), end_(end), device_(pair.Take(end)) {}

size_t FakeSimLine::Read(uint8_t* buf, size_t n) {
  long r = device_ ? device_->Read(buf, n) : 0;
  return r > 0 ? size_t(r) : 0;
}

void FakeSimLine::Write(const std::string& bytes) {
  if (device_ && !bytes.empty()) device_->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

size_t FdSimLine::Read(uint8_t* buf, size_t n) {
  ssize_t r = ::read(fd_, buf, n);
  return r > 0 ? size_t(r) : 0;
}

// Works on a copy because the filter may change or resize it. A partial write continues where it
// stopped, a full output waits up to 10 ms before each retry, and an error other than EAGAIN or
// EINTR drops the rest.
void FdSimLine::Write(const std::string& original) {
  std::string bytes = original;
  if (filter) filter(bytes);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (r > 0) {
      done += size_t(r);
    } else if (r < 0 && errno == EAGAIN) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 10);
    } else if (r < 0 && errno != EINTR) {
      return;
    }
  }
}

}  // namespace instsim
