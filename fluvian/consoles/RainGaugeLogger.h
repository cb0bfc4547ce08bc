#pragma once
// The rain-gauge logger: its own binary protocol of framed one-letter commands, each
// preceded by a wake-up, and an image of the logger's settings and memory for the
// console windows. It opens its own port; it does not use the instrument link.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"
#include "fluvian/sitedata/DateTime.h"

// What an exchange needs of the windows: the GUI pump and the Esc check between polls,
// and the activity display of the memory read. The default does nothing and never
// aborts, so headless callers and tests need none.
class RainGaugeUi {
 public:
  virtual ~RainGaugeUi() = default;
  virtual void Pump() {}
  virtual bool AbortRequested() { return false; }
  virtual void BeginActivity() {}
  virtual void SetActivityGauge(int /*percent*/) {}
  virtual void EndActivity() {}
};

constexpr uint8_t kRainDle = 0x10, kRainStx = 0x02, kRainEtx = 0x03;
constexpr uint8_t kRainWakeByte = 0x00, kRainAwakeByte = 0x11;
constexpr int kRainStatusBytes = 103;
constexpr int kRainRawStatusBytes = 108;  // DLE STX 'C', the data, DLE ETX
constexpr int kRainMaxValues = 10080;     // seven days of one-minute values

// StatusField selectors.
enum RainStatusField : int {
  RSF_START_MODE = 1,
  RSF_INTERVAL = 2,
  RSF_SITE_TEXT = 3,
  RSF_MEMORY_MODE = 4,
  RSF_FURTHER_MODE = 9,
};

// The result of the last successful memory read, and the settings it was read with:
// everything the site-file writer needs.
struct RainGaugeData {
  DateTime start;             // start of data (two-digit year); month 0 when no stamp was read
  DateTime end;               // start + value count x interval
  int interval = 0;           // minutes
  std::vector<float> values;  // inches (hundredths x 0.01)
  int recordCount = 0;
  std::string siteText;         // up to 80 characters
  std::string startModeText;    // "0" at once, "1" first tip
  std::string memoryModeText;   // "0" fixed, "1" rolling
  std::string furtherModeText;  // "0" or "1"
};

// The settings of the last ReadStatus.
struct RainGaugeStatus {
  std::string siteText;
  std::string startModeText;
  std::string memoryModeText;
  std::string furtherModeText;
  int interval = 0;  // minutes
};

class RainGaugeLogger {
 public:
  // Opens COM port `portIndex` (0 = COM1) at 4800 baud, odd parity, 8 data bits, 2 stop
  // bits, no handshake. ui may be null (the headless default).
  explicit RainGaugeLogger(int portIndex, RainGaugeUi* ui = nullptr);
  // Puts the line settings and handshake back and closes the port.
  ~RainGaugeLogger();
  RainGaugeLogger(const RainGaugeLogger&) = delete;
  RainGaugeLogger& operator=(const RainGaugeLogger&) = delete;

  // 0 when the port is open, else the library's code.
  int OpenError() const;
  // Why the port could not be opened (device, system's reason); empty when it is open.
  // Download, ClearMemory and SetClock show it in place of their own messages.
  std::string OpenFailureText() const;

  // 0 awake, -1 silent or a wrong answer.
  int WakeUp();
  void SendCommand(char letter);
  // Sends a frame with the letter's fixed data length (14 for '@', 1 for 'A', 'B', 'D',
  // 80 for 'C', none for the others), undoubled, in one write.
  void SendFrame(const uint8_t* data, char letter);

  int ReadStatusBlock();
  // The whole status frame (DLE STX 'C', 103 data bytes, DLE ETX) at its fixed places,
  // a doubled DLE in the data taken once; 0 when any byte came.
  int ReadStatusRaw(uint8_t out[kRainRawStatusBytes]);
  // A field of a raw status frame as a text; 0 for the site text, else 1.
  static int StatusField(const uint8_t raw[kRainRawStatusBytes], int selector, std::string& out);
  int ReadStatus();
  // The count of bytes in the logger's memory (0 empty), or -1.
  int ReadMemoryCount();
  // Reads the memory into Data(): 0, or -1 after the transfer or no-data message.
  int Download();
  // Four exchanges (memory mode, interval, start mode, site text); 0 or -1.
  int SendProgram(const std::string& siteText, char memoryMode, char startMode, char intervalLetter);
  // 0 cleared, 1 failed.
  int ClearMemory();
  int ReadClock(DateTime& out);
  // Sets the clock and, when the logger took it, clears its memory; shows the outcome.
  // 0 or -1.
  int SetClock(int month, int day, int year, int hour, int minute);

  const RainGaugeData& Data() const { return data_; }
  const RainGaugeStatus& Status() const { return status_; }
  int MemoryCount() const { return memoryCount_; }
  int RecordCount() const { return data_.recordCount; }
  // The memory layout chosen by the last memory read (1..5), 0 before any.
  int LastLayout() const { return layout_; }
  // The logger clock of the last ReadClock (two-digit year).
  const DateTime& LoggerClock() const { return clock_; }
  const uint8_t* WorkBytes() const { return work_; }

 private:
  class Port;
  bool TellPortFailure() const;
  int ReadByte(int timeoutMs);
  // The next data byte of a frame with a doubled DLE taken once.
  int ReadDataByte(int timeoutMs);
  int ReadFrame(char type, uint8_t* data, int count, int timeoutMs);
  int ExpectBytes(int count, int timeoutMs);
  int Pause(int ms);
  int ChooseLayout();
  int StartMemoryDump(int& interval);
  // One record: its value and, when time-stamped, its time. Bytes read go to `bytes`.
  int ReadRecord(uint32_t& value, bool& stamped, DateTime& when, int& bytes);
  int ReadMemory();

  RainGaugeUi defaultUi_;
  RainGaugeUi* ui_;
  std::unique_ptr<Port> port_;
  std::unique_ptr<PortStream> stream_;
  RainGaugeData data_;
  RainGaugeStatus status_;
  int countedRecords_ = 0;
  DateTime clock_;
  uint8_t work_[kRainRawStatusBytes] = {};
  int memoryCount_ = 0;
  int layout_ = 0;
  // The logger clock of the last ReadStatus, and the tick it was read at.
  DateTime statusClock_;
  uint32_t statusTick_ = 0;
};

// The letters of the programming window's choices: start mode item 0/1, memory mode item
// 0/1, interval item 0..4 (1, 2, 3, 5, 10 minutes). 0 for an item out of range.
char RainStartModeLetter(int item);
char RainMemoryModeLetter(int item);
char RainIntervalLetter(int item);
// Two-digit years of the logger clock below this are 20yy, the others 19yy.
constexpr int kRainClockYearPivot = 96;
// The four-digit year of the logger clock's two-digit year.
int RainFourDigitYear(int twoDigitYear);
// Minutes of an interval index (index 1 -> 2, 2 -> 3, 3 -> 5, 4 -> 10, else 1).
int RainIntervalMinutes(int index);
