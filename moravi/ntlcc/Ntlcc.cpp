/*
 * Keeps open serial devices in a table keyed by port number; being in the table is what makes a
 * port open. OpenPort adds an entry once the line is configured, the other calls look it up, and
 * ClosePort removes it. Failures come back as negative errno values. Sending and receiving poll
 * the device and run the idle pump between tries, so they look the port up again after each pump
 * run.
 */
#include "moravi/ntlcc/Ntlcc.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/serial/SerialDevice.h"
#include "platform/system/Clock.h"

namespace ntlcc {

namespace {

constexpr uint32_t kPollMs = 20;
constexpr uint32_t kSendLimitMs = 2000;

// The table owns the devices, so erasing an entry destroys its device.
std::map<int, std::unique_ptr<platform::SerialDevice>>& Ports() {
  static std::map<int, std::unique_ptr<platform::SerialDevice>> ports;
  return ports;
}

// The pointer is borrowed and is valid only until ClosePort erases the entry.
platform::SerialDevice* Find(int port) {
  auto it = Ports().find(port);
  return it == Ports().end() ? nullptr : it->second.get();
}

// An unknown code leaves out unchanged and returns false, which OpenPort reports as -EINVAL.
bool ParityChar(int code, char& out) {
  switch (code) {
    case kParityNone:
      out = 'N';
      return true;
    case kParityOdd:
      out = 'O';
      return true;
    case kParityEven:
      out = 'E';
      return true;
    case kParityMark:
      out = 'M';
      return true;
    case kParitySpace:
      out = 'S';
      return true;
    default:
      return false;
  }
}

// Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
uint32_t Elapsed(uint32_t start) { return platform::CurrentClock().TickCount() - start; }

}  // namespace

int IsPortOpen(int port) { return Find(port) != nullptr ? 1 : 0; }

// Returns the port number on success, which is at least 1, so callers can test for a result above
// zero.
int OpenPort(const char* kind, int port, long baud, int dataBits, int parity, int stopBits, int inputSize,
             int outputSize) {
  if (!kind || ::strcasecmp(kind, "com") != 0) return -EINVAL;
  if (port < 1 || port > kMaxPort) return -ENODEV;
  if (Find(port)) return -EBUSY;
  platform::LineParams line;
  // The parity test also fills line.parity, so it must run before the line is used.
  if (baud <= 0 || dataBits < 5 || dataBits > 8 || (stopBits != 1 && stopBits != 2) ||
      !ParityChar(parity, line.parity) || inputSize <= 0 || outputSize <= 0)
    return -EINVAL;
  line.baud = static_cast<uint32_t>(baud);
  line.dataBits = dataBits;
  line.stopBits = stopBits;

  int err = 0;
  std::unique_ptr<platform::SerialDevice> device = platform::OpenComDevice(port - 1, err);
  if (!device) return -(err != 0 ? err : ENODEV);
  // On failure the device is destroyed on return and the table is unchanged, so the port can be
  // tried again.
  if (int r = device->SetLine(line); r != 0) return r;
  device->Purge(true, true);
  Ports()[port] = std::move(device);
  return port;
}

int SetHandshake(int port, int mode) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  platform::FlowParams flow;
  switch (mode) {
    case kHandshakeXonXoff:
      flow.xonXoffIn = flow.xonXoffOut = true;
      break;
    case kHandshakeRtsCts:
      flow.rtsIn = flow.ctsOut = true;
      break;
    case kHandshakeNone:
      break;
    default:
      return -EINVAL;
  }
  return device->SetFlow(flow);
}

// RTS is raised only once DTR has been; the first failure is returned.
int RaiseControlLines(int port) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  if (int r = device->SetModemLine(platform::kLineDtr, true); r != 0) return r;
  return device->SetModemLine(platform::kLineRts, true);
}

int SetBreakState(int port, int on) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  int r = device->SetBreak(on != 0);
  // A pty has no break to end; only starting one must work.
  return (r == -ENOTTY || r == -EINVAL) && on == 0 ? 0 : r;
}

int PurgePort(int port) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  return device->Purge(true, true);
}

int SendText(int port, const char* text) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  if (!text) return -EINVAL;
  const size_t length = std::strlen(text);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  size_t sent = 0;
  const uint32_t start = platform::CurrentClock().TickCount();
  while (sent < length) {
    // A write may take only part of the text. If 5 of 8 bytes go out, the next round starts at
    // offset 5 with 3 left; zero just means wait and retry.
    long n = device->Write(bytes + sent, length - sent);
    if (n < 0) return static_cast<int>(n);
    sent += static_cast<size_t>(n);
    if (sent == length) break;
    if (Elapsed(start) >= kSendLimitMs) return -ETIMEDOUT;
    device->Wait(kPollMs, true);
    // The pump may run code that closes the port.
    platform::RunIdlePump();
    if (!(device = Find(port))) return -EBADF;
  }
  return static_cast<int>(sent);
}

// Returns the number of bytes stored, which may be fewer than asked for when time runs out, or 0
// with the buffer untouched.
int ReceiveText(int port, char* buffer, size_t size, int terminator, int count, int tenths) {
  platform::SerialDevice* device = Find(port);
  if (!device) return -EBADF;
  if (!buffer || size == 0) return -EINVAL;
  // One byte is kept for the closing NUL. A 64-byte buffer allows 63, and a count of 17 lowers
  // that to 17.
  size_t wanted = size - 1;
  if (count > 0) wanted = std::min(wanted, static_cast<size_t>(count));
  // With no time allowed, the loop still takes what is already waiting and then stops.
  const uint32_t limit = tenths > 0 ? static_cast<uint32_t>(tenths) * 100 : 0;

  // Bytes go to a scratch copy so that a read that gets nothing leaves the caller's
  // buffer untouched.
  std::string got;
  const uint32_t start = platform::CurrentClock().TickCount();
  for (;;) {
    bool ended = false;
    while (got.size() < wanted) {
      uint8_t byte = 0;
      // Reading one byte at a time leaves whatever follows the terminator or the wanted count in
      // the device for a later read.
      long n = device->Read(&byte, 1);
      if (n < 0) return static_cast<int>(n);
      if (n == 0) break;
      // The terminator is stored too and counts towards the result.
      got.push_back(static_cast<char>(byte));
      if (terminator != 0 && byte == static_cast<uint8_t>(terminator)) {
        ended = true;
        break;
      }
    }
    if (ended || got.size() >= wanted) break;
    const uint32_t elapsed = Elapsed(start);
    if (elapsed >= limit) break;
    // The last wait is cut to the time left: at 990 of 1000 ms it is 10, not 20. The check above
    // keeps the subtraction from going below zero.
    device->Wait(std::min(kPollMs, limit - elapsed), false);
    platform::RunIdlePump();
    // The pump may have closed the port, which would leave the old pointer dangling.
    if (!(device = Find(port))) return -EBADF;
  }
  if (got.empty()) return 0;
  std::memcpy(buffer, got.data(), got.size());
  buffer[got.size()] = '\0';
  return static_cast<int>(got.size());
}

int ClosePort(int port) {
  auto it = Ports().find(port);
  if (it == Ports().end()) return -EBADF;
  it->second->Purge(true, true);
  Ports().erase(it);
  return 0;
}

}  // namespace ntlcc
