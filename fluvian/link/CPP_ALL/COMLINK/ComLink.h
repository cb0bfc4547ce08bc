#pragma once
// The abstract serial port of the instrument link and its implementation over the
// platform's serial device (a terminal device, or a fake end in tests). Reads never
// block; every wait above this layer calls Idle, which waits on the port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fluvian/link/CPP_ALL/COMLINK/CommErrors.h"
#include "platform/serial/SerialDevice.h"

// Four 2-bit fields per byte, lowest bits first; each holds LineControl(line, -1).
struct LineStatus {
  uint8_t bytes[4] = {0, 0, 0, 0};
  // The field of a line selector; 0 for a line the record does not hold.
  int Get(int line) const;
  void Set(int line, int value);
};

struct BufferStatus {
  int32_t rxOne = 1;
  int32_t rxWaiting = 0;
  int32_t rxSize = 0;
  int32_t txOne = 1;
  int32_t txWaiting = 0;
  int32_t txSize = 0;
  uint16_t holdFlags = 0;  // 2: output held by CTS, DSR or XOFF; 1: XOFF sent
};

class ComLink {
 public:
  explicit ComLink(uint32_t portIndex = 0) : portIndex_(portIndex) {}
  virtual ~ComLink() = default;
  ComLink(const ComLink&) = delete;
  ComLink& operator=(const ComLink&) = delete;

  // Called between polls of every wait; a negative result ends the wait with it.
  virtual int Idle() = 0;
  virtual uint32_t ReadModemStatus() = 0;
  virtual int Setup(uint32_t portIndex) = 0;
  virtual int OpenHandle() = 0;
  virtual int CloseHandle() = 0;
  virtual int GetBufferStatus(BufferStatus& out, int which) = 0;
  virtual int SetBufferSizes(uint32_t rxSize, uint32_t xoffLimit, uint32_t txSize) = 0;
  virtual int SetHandshake(int input, int output) = 0;
  virtual int GetHandshake(int& input, int& output) = 0;
  virtual int Break(int state) = 0;
  virtual int LineControl(int line, int value) = 0;
  virtual int SetLine(uint32_t baud, char parity, uint32_t dataBits, uint32_t stopBits) = 0;
  virtual int GetLine(uint32_t& baud, char& parity, uint32_t& dataBits, uint32_t& stopBits) = 0;
  virtual int GetLineStatus(LineStatus& out) = 0;
  virtual int WriteChar(uint8_t byte) = 0;
  virtual int WriteString(const std::string& text) = 0;
  virtual int Write(const uint8_t* buffer, int count) = 0;
  virtual int SendImmediate(uint8_t byte) = 0;
  virtual int ReadChar() = 0;
  virtual int Read(uint8_t* buffer, int count) = 0;
  virtual int Purge(int direction, int count) = 0;
  virtual int DumpSettings(const std::function<void(const std::string&)>& line) = 0;

  uint32_t PortIndex() const { return portIndex_; }
  int LastError() const { return lastError_; }
  // A wait with a deadline tells the port how long is left, so that the next Idle waits
  // on the port for that long (up to a second) instead of polling, and no longer.
  void LimitNextWait(int ms) { waitLimitMs_ = ms < 1 ? 1 : ms; }

 protected:
  // The poll step of the next Idle, at most; 0 when no limit was given.
  int TakeWaitLimit() {
    int limit = waitLimitMs_;
    waitLimitMs_ = 0;
    return limit;
  }
  int Fail(int code) {
    lastError_ = code;
    return code;
  }
  uint32_t portIndex_;
  int lastError_ = 0;
  int waitLimitMs_ = 0;
};

// The serial port: one per port index at a time in the process.
class SerialPort : public ComLink {
 public:
  // Opens the port (through platform::OpenComDevice) unless noOpen is set; callers test
  // LastError() afterwards.
  SerialPort(uint32_t portIndex, uint32_t rxSize, uint32_t txSize, bool noOpen = false);
  ~SerialPort() override;

  int Idle() override;
  uint32_t ReadModemStatus() override;
  int Setup(uint32_t portIndex) override;
  int OpenHandle() override;
  int CloseHandle() override;
  int GetBufferStatus(BufferStatus& out, int which) override;
  int SetBufferSizes(uint32_t rxSize, uint32_t xoffLimit, uint32_t txSize) override;
  int SetHandshake(int input, int output) override;
  int GetHandshake(int& input, int& output) override;
  int Break(int state) override;
  int LineControl(int line, int value) override;
  int SetLine(uint32_t baud, char parity, uint32_t dataBits, uint32_t stopBits) override;
  int GetLine(uint32_t& baud, char& parity, uint32_t& dataBits, uint32_t& stopBits) override;
  int GetLineStatus(LineStatus& out) override;
  int WriteChar(uint8_t byte) override;
  int WriteString(const std::string& text) override;
  int Write(const uint8_t* buffer, int count) override;
  int SendImmediate(uint8_t byte) override;
  int ReadChar() override;
  int Read(uint8_t* buffer, int count) override;
  int Purge(int direction, int count) override;
  int DumpSettings(const std::function<void(const std::string&)>& line) override;

  // The device event operations have no user in the program; the event character and
  // mask are kept, and waiting for an event is not supported.
  int SetEventChar(uint8_t byte) {
    eventChar_ = byte;
    return 0;
  }
  int GetEventMask(uint32_t& mask) {
    mask = eventMask_;
    return 0;
  }
  int SetEventMask(uint32_t mask) {
    eventMask_ = mask;
    return 0;
  }
  int WaitEvent(uint32_t& mask) {
    mask = 0;
    return Fail(COMM_ERR_NOT_SUPPORTED);
  }

  // mask 1: stored DTR; 2: stored RTS; else 1 when any bit of the mask is in the modem
  // status (0x10 CTS, 0x20 DSR, 0x40 RI, 0x80 CD).
  int ModemStatus(uint32_t mask);
  // The library code of an errno from the device.
  static int MapErrno(int err);

  // The device path and the errno of the last failed open, for the caller's message.
  std::string DevicePath() const { return devicePath_; }
  int OpenErrno() const { return openErrno_; }
  bool IsOpen() const { return device_ != nullptr; }
  // Zeros what has been read out of the receive buffer (a reply that held a secret).
  void WipeReceived();
  // False when the device has no modem lines: DSR and CD then always read as on.
  bool HasModemLines() const { return device_ && device_->HasModemLines(); }

 private:
  void AccumulateErrors();
  int ApplyFlow();
  void FillReadBuffer();
  size_t Buffered() const { return rxEnd_ - rxPos_; }

  std::unique_ptr<platform::SerialDevice> device_;
  bool holdsCount_ = false;
  platform::LineParams line_;
  platform::FlowParams flow_;
  int inHandshake_ = 0;
  int outHandshake_ = 0;
  uint32_t rts_ = 1;
  uint32_t dtr_ = 1;
  uint16_t break_ = 0;
  uint32_t lineErrors_ = 0;
  uint32_t modemStatus_ = 0;
  uint32_t txSize_;
  uint32_t rxSize_;
  uint32_t xoffLimit_ = 128;
  uint8_t eventChar_ = 0;
  uint32_t eventMask_ = 0;
  bool writeBlocked_ = false;  // the last write took less than asked
  bool deviceFull_ = false;    // ... because the device refused bytes
  long txQueuedAtMost_ = -1;   // bytes in the device's send queue at most; -1 unknown
  std::string devicePath_;
  int openErrno_ = 0;
  // Reads pull what the device holds into this buffer, so that a byte-by-byte reader
  // costs no system call per byte.
  uint8_t rxBuf_[4096];
  size_t rxPos_ = 0;
  size_t rxEnd_ = 0;
};
