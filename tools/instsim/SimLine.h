#pragma once
// The simulator's end of a serial line: bytes both ways, and the lines a modem or an
// instrument drives (CD, DSR, RI) where the line has them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/FakePort.h"
#include "platform/serial/SerialDevice.h"

namespace instsim {

class SimLine {
 public:
  virtual ~SimLine() = default;
  // Bytes waiting from the computer (0 when none).
  virtual size_t Read(uint8_t* buf, size_t n) = 0;
  virtual void Write(const std::string& bytes) = 0;
  virtual void SetCarrier(bool on) = 0;
  virtual void SetDsr(bool on) = 0;
  virtual void SetRing(bool on) = 0;
  // The computer's DTR (true where the line cannot tell).
  virtual bool Dtr() = 0;
};

// End 1 of a fake pair, whose lines the simulator drives for end 0.
class FakeSimLine : public SimLine {
 public:
  explicit FakeSimLine(platform::FakePortPair& pair, int end = 1);
  size_t Read(uint8_t* buf, size_t n) override;
  void Write(const std::string& bytes) override;
  void SetCarrier(bool on) override { pair_.SetDrivenLine(end_, platform::kLineCd, on); }
  void SetDsr(bool on) override { pair_.SetDrivenLine(end_, platform::kLineDsr, on); }
  void SetRing(bool on) override { pair_.SetDrivenLine(end_, platform::kLineRi, on); }
  bool Dtr() override { return (pair_.ModemLines(1 - end_) & platform::kLineDtr) != 0; }

 private:
  platform::FakePortPair& pair_;
  int end_;
  std::unique_ptr<platform::SerialDevice> device_;
};

// A terminal device or pty master: bytes only.
class FdSimLine : public SimLine {
 public:
  explicit FdSimLine(int fd) : fd_(fd) {}
  size_t Read(uint8_t* buf, size_t n) override;
  void Write(const std::string& bytes) override;
  void SetCarrier(bool) override {}
  void SetDsr(bool) override {}
  void SetRing(bool) override {}
  bool Dtr() override { return true; }
  // Passes every write on its way out (line noise).
  std::function<void(std::string&)> filter;

 private:
  int fd_;
};

}  // namespace instsim
