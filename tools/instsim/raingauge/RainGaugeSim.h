#pragma once
// A simulated rain-gauge logger on one end of a serial device. Asleep it sends a beacon
// byte now and then; a 0x00 answered within its wake window wakes it (it answers 0x11),
// and it then takes one framed command (DLE STX letter data DLE ETX), answers it and
// falls asleep again. Frames it sends double every 0x10 data byte. Its memory holds
// generated, deterministic rain records; its clock runs on the process clock.
//
// The simulator never blocks: Service() takes what has arrived, advances the state and
// sends what is due. On a fake pair it runs from the PC end's wait hook; on a pty it runs
// in a loop (Serve).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/serial/SerialDevice.h"
#include "platform/system/Clock.h"

namespace instsim {

constexpr uint8_t kRgDle = 0x10, kRgStx = 0x02, kRgEtx = 0x03;
constexpr uint8_t kRgWake = 0x00, kRgAwake = 0x11, kRgBeacon = 0x13;
// Bytes of logger memory; a rolling memory drops its oldest records to stay within it.
constexpr size_t kRgMemoryCapacity = 32768;

// One logging interval as the logger stores it.
struct RainRecord {
  platform::LocalTime time;  // start of the interval
  uint32_t value = 0;        // hundredths (tips)
  bool stamped = false;      // stored with its time
};

struct RainMemoryPlan {
  platform::LocalTime start{2026, 5, 1, 0, 0, 0, 0, 5};
  int intervalMinutes = 1;
  size_t records = 0;    // records logged since the memory was cleared
  bool rolling = false;  // rolling memory (else it stops when full)
  uint32_t seed = 1;
  int stampEveryMinutes = 60;  // a time stamp on every record that starts such a boundary
  double wetness = 0.3;        // share of time in storms, 0..1
};

// The records logged under a plan (before the memory's capacity applies). Values never
// exceed 255 hundredths per interval.
std::vector<RainRecord> GenerateRain(const RainMemoryPlan& plan);
// The bytes of one record: 1 byte below 64, 2 bytes below 16384, 7 when stamped.
void EncodeRainRecord(const RainRecord& r, std::vector<uint8_t>& out);

struct RainGaugeConfig {
  std::string siteText = "Regnm\344tare Norra";
  char startMode = 'A';  // 'A' at once, 'B' at the first tip
  char intervalLetter = 'A';
  char memoryMode = 'A';  // 'A' fixed, 'B' rolling
  char furtherMode = 'A';
  uint32_t beaconPeriodMs = 1000;
  uint32_t awakeWindowMs = 3000;  // how long an awake logger waits for its command
  uint32_t bytesPerSecond = 400;  // 4800 baud, 12 bits a character; 0 sends at once
};

class RainGaugeSim {
 public:
  RainGaugeSim(platform::SerialDevice& port, const RainGaugeConfig& config = {});

  // Replaces the memory with the records of a plan (the interval and memory mode
  // follow the plan), applying the capacity as the logger would.
  void LoadMemory(const RainMemoryPlan& plan);
  // Replaces the memory with these records as they stand (no capacity applied).
  void LoadRecords(const std::vector<RainRecord>& records);
  void ClearMemory();
  const std::vector<uint8_t>& MemoryBytes() const { return memory_; }
  // The records the memory holds, oldest first.
  const std::vector<RainRecord>& Records() const { return records_; }

  // Takes input, advances the state and sends what is due. Call it often.
  void Service();
  // Runs Service until stop is set, waiting on the port between rounds (for a pty).
  void Serve(const std::atomic<bool>& stop);

  // The logger's clock, minute precision as it keeps it.
  platform::LocalTime LoggerTime();
  void SetLoggerTime(const platform::LocalTime& t);

  const RainGaugeConfig& Config() const { return config_; }
  // Commands taken, in order (their letters).
  const std::string& CommandLog() const { return commands_; }

  // Fault switches. Silent: no beacon and no answer. Stall after: the memory dump stops
  // after that many memory bytes (the rest never comes). Wrong wake answer: answers the
  // wake byte with this byte instead of 0x11.
  void SetSilent(bool on) { silent_ = on; }
  void SetStallAfter(long memoryBytes) { stallAfter_ = memoryBytes; }
  void SetWakeAnswer(uint8_t b) { wakeAnswer_ = b; }

 private:
  enum class State { Asleep, Awake };
  void Take(uint8_t b);
  void Execute(char letter, const std::vector<uint8_t>& data);
  void Queue(const std::vector<uint8_t>& bytes);
  void QueueFrame(char letter, const std::vector<uint8_t>& data, bool close = true);
  void Flush(uint32_t now);
  void Sleep(uint32_t now);
  std::vector<uint8_t> StatusBlock();
  static size_t FrameDataLength(char letter);

  platform::SerialDevice& port_;
  RainGaugeConfig config_;
  std::vector<RainRecord> records_;
  std::vector<uint8_t> memory_;
  State state_ = State::Asleep;
  uint32_t stateSince_ = 0;
  uint32_t lastBeacon_ = 0;
  std::vector<uint8_t> frame_;  // command bytes received while awake
  std::vector<uint8_t> out_;    // bytes waiting to go out
  size_t outSent_ = 0;
  uint32_t sendStart_ = 0;
  std::string commands_;
  // Logger clock = clockBase_ + (now - clockBaseMs_).
  int64_t clockBase_ = 0;
  int64_t clockBaseMs_ = 0;
  bool silent_ = false;
  long stallAfter_ = -1;
  uint8_t wakeAnswer_ = kRgAwake;
};

}  // namespace instsim
