#pragma once
// The timed byte stream over a port that every protocol of the link uses, and the two
// companions that change a port's line parameters and handshake and put the old ones
// back when they go.
#include <cstdint>
#include <memory>
#include <string>

#include "fluvian/link/CPP_ALL/COMLINK/ComLink.h"

class PortStream;

class LineSettings {
 public:
  explicit LineSettings(PortStream* stream = nullptr);
  ~LineSettings();
  LineSettings(const LineSettings&) = delete;
  LineSettings& operator=(const LineSettings&) = delete;

  void Attach(PortStream* stream);
  int Apply();
  int ReadBack();
  int Set(uint32_t baud, char parity, uint32_t dataBits, uint32_t stopBits);

  uint32_t baud = 1200;
  char parity = 'N';
  uint32_t dataBits = 8;
  uint32_t stopBits = 1;
  uint32_t savedBaud = 1200;
  char savedParity = 'N';
  uint32_t savedDataBits = 8;
  uint32_t savedStopBits = 1;

 private:
  ComLink* port_ = nullptr;
};

class LineControl {
 public:
  explicit LineControl(PortStream* stream);
  ~LineControl();
  LineControl(const LineControl&) = delete;
  LineControl& operator=(const LineControl&) = delete;

  int SetHandshake(int input, int output);
  int ReadStatus();
  int SetDtr(int on);
  // The fields of the last status read (1 = on); call ReadStatus first.
  int Dsr() const { return status_.Get(LINE_DSR); }
  int CarrierDetect() const { return status_.Get(LINE_CD); }
  const LineStatus& Status() const { return status_; }

 private:
  int savedIn_ = 0, savedOut_ = 0, curIn_ = 0, curOut_ = 0;
  LineStatus status_;
  ComLink* port_ = nullptr;
};

class PortStream {
 public:
  explicit PortStream(ComLink* port);
  virtual ~PortStream();
  PortStream(const PortStream&) = delete;
  PortStream& operator=(const PortStream&) = delete;

  // The next byte within timeoutMs (0: a single try), or -802, or a negative Idle result.
  virtual int ReadChar(int timeoutMs);
  virtual int WriteChar(uint8_t byte);

  int PurgeInput(int count) { return port_->Purge(0, count); }
  int PurgeOutput() { return port_->Purge(1, 0); }
  // Reads up to max bytes, ending after the stop byte (-1: none) or when the time-out,
  // counted from the call, has passed while nothing was waiting. buffer holds max + 1
  // bytes and is NUL-terminated unless Idle ended the read.
  int ReadUntil(char* buffer, int max, int stop, int timeoutMs);
  // ending: -3 CR LF, -2 LF, -1 nothing, 0..255 that byte. Bytes taken, 0 for a bad call.
  int WriteLine(const char* text, int ending);
  int Write(const uint8_t* buffer, int count) { return buffer ? port_->Write(buffer, count) : 0; }
  // Reads count bytes or until the time-out; NUL-terminates (buffer holds count + 1).
  int ReadBuffer(uint8_t* buffer, int count, int timeoutMs);
  int InputCount();
  int OutputCount();
  int Idle() { return port_->Idle(); }

  ComLink* Port() const { return port_; }
  ::LineControl* Control() const { return control_.get(); }
  ::LineSettings* Settings() const { return settings_.get(); }

  int postWriteDelay = 0;

 private:
  ComLink* port_;
  std::unique_ptr<::LineControl> control_;
  std::unique_ptr<::LineSettings> settings_;
};

// Waits ms by the tick count, calling the stream's Idle; 0 or the first negative Idle.
int SleepWithIdle(PortStream* stream, int ms);

// Milliseconds from start to now on the process clock, wrapping like the tick count.
int32_t ElapsedSince(uint32_t startTick);
