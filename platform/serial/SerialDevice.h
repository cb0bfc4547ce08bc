#pragma once
// The byte-stream seam under every port: a serial device that never blocks. Two kinds
// exist: a terminal device through termios (OpenTermiosDevice) and one end of an
// in-process fake pair (FakePort.h). Everything above sees only this interface.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Modem lines. DTR and RTS are driven by this end; CTS, DSR, RI and CD are read.
enum ModemLineBit : unsigned {
  kLineDtr = 1u << 0,
  kLineRts = 1u << 1,
  kLineCts = 1u << 2,
  kLineDsr = 1u << 3,
  kLineRi = 1u << 4,
  kLineCd = 1u << 5,
};

// Receive errors seen since they were last taken.
enum LineErrorBit : unsigned {
  kErrOverrun = 1u << 0,
  kErrParity = 1u << 1,
  kErrFraming = 1u << 2,
  kErrBreak = 1u << 3,
  kErrRxOverflow = 1u << 4,
};

struct LineParams {
  uint32_t baud = 19200;
  char parity = 'N';  // N, O, E, M (mark) or S (space)
  int dataBits = 8;   // 5..8
  int stopBits = 1;   // 1 or 2
  bool operator==(const LineParams&) const = default;
};

struct FlowParams {
  bool xonXoffIn = false;
  bool xonXoffOut = false;
  bool rtsIn = false;   // RTS raised and lowered by the receive queue
  bool dtrIn = false;   // DTR handshake (recorded; termios has no such mode)
  bool ctsOut = false;  // output held while CTS is low
  bool dsrOut = false;  // output held while DSR is low (recorded; termios has no such mode)
  bool operator==(const FlowParams&) const = default;
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;
  // Bytes read into buf (0 when none are waiting), or -errno.
  virtual long Read(uint8_t* buf, size_t n) = 0;
  // Bytes taken (0 when the send queue is full), or -errno.
  virtual long Write(const uint8_t* buf, size_t n) = 0;
  // Bytes waiting to be read / to be sent, or -errno.
  virtual long InputCount() = 0;
  virtual long OutputCount() = 0;
  // 0 or -errno (-EINVAL for a setting the device cannot take).
  virtual int SetLine(const LineParams& p) = 0;
  virtual int SetFlow(const FlowParams& f) = 0;
  // ModemLineBit set. A device without modem lines reports DSR and CD present and the
  // DTR/RTS it was last told.
  virtual unsigned ModemLines() = 0;
  // False for a device without modem lines (a pty, many USB adapters): its DSR and CD
  // then say nothing about the far end.
  virtual bool HasModemLines() { return true; }
  virtual int SetModemLine(unsigned bit, bool on) = 0;
  virtual int Purge(bool input, bool output) = 0;
  virtual int SetBreak(bool on) = 0;
  // LineErrorBit set of the errors seen since the last call.
  virtual unsigned TakeLineErrors() = 0;
  // Waits up to ms for input to arrive (and, with forOutput, for room in the send
  // queue); returns early when it does. Never spins: with input already waiting it
  // simply waits the time.
  virtual void Wait(uint32_t ms, bool forOutput) = 0;
  virtual std::string Path() const = 0;
};

// Opens a terminal device non-blocking and exclusive, in raw mode, 8N1 at 19200 baud.
// Null with err = errno on failure (EBUSY when another process holds it).
std::unique_ptr<SerialDevice> OpenTermiosDevice(const std::string& path, int& err);

// Opens "COM n" (index 0 = COM1): the device that ComDevicePath names, unless a test
// has installed its own opener.
using ComDeviceOpener = std::function<std::unique_ptr<SerialDevice>(int portIndex, int& err)>;
std::unique_ptr<SerialDevice> OpenComDevice(int portIndex, int& err);
// An empty opener restores the default.
void SetComDeviceOpener(ComDeviceOpener opener);

// The GUI pump that waits call between polls. The headless default does nothing.
void SetIdlePump(std::function<void()> pump);
void RunIdlePump();

}  // namespace platform
