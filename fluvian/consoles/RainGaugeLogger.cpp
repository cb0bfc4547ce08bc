#include "fluvian/consoles/RainGaugeLogger.h"

#include <algorithm>
#include <cstring>

#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "platform/system/Calendar.h"
#include "platform/system/Clock.h"

namespace {

constexpr int kAborted = -1043;  // Idle's answer when the user pressed Esc
constexpr int kFraming = -1044;  // a DLE in a frame's data that is not doubled
constexpr int kFrameByteMs = 100;
constexpr int kCountByteMs = 1000;
constexpr int kRecordByteMs = 1000;
constexpr int kAnswerMs = 3000;
constexpr int kMemoryModeAnswerMs = 5000;
constexpr int kBeaconWaitMs = 4000;
constexpr int kWakeAnswerMs = 1000;
constexpr int kAfterWakeMs = 200;
constexpr int kBeforeMemoryMs = 1000;
constexpr int kWriteMs = 1000;

// Memory sizes that decide how a memory is read.
constexpr int kSmallMemoryBytes = 10087;
constexpr int kFullMemoryBytes = 32688;

int Bcd(int b) { return (b >> 4) * 10 + (b & 0x0F); }
bool IsBcd(int b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; }

// The intervals the logger keeps: "@" + 1, 2, 3, 5 or 10 minutes.
bool IsIntervalLetter(uint8_t c) { return c == 'A' || c == 'B' || c == 'C' || c == 'E' || c == 'J'; }

// One number of the clock field: a digit, then a digit or 0x00 (below ten).
bool IsClockPair(const uint8_t* p) { return p[0] >= '0' && p[0] <= '9' && (p[1] == 0 || (p[1] >= '0' && p[1] <= '9')); }

// The status block has no checksum, but its tags, letters and clock have a fixed shape;
// a block that does not have it was damaged on the line.
bool StatusBlockFits(const uint8_t* b) {
  const uint8_t* clock = b + 81;
  bool clockFits = clock[0] == 0 && clock[1] == 0 && clock[10] == 0 && clock[11] == 0;
  for (int at : {2, 4, 6, 8, 12}) clockFits = clockFits && IsClockPair(clock + at);
  return clockFits && b[80] == '@' && b[95] == 'A' && (b[96] == 'A' || b[96] == 'B') && b[97] == 'B' &&
         IsIntervalLetter(b[98]) && b[99] == 'D' && (b[100] == 'A' || b[100] == 'B') && b[101] == 'I' &&
         (b[102] == 'A' || b[102] == 'Z');
}

// A clock number: the second byte is the tens digit, the first the units; 0x00 in place
// of the tens digit is a number below ten.
int ClockNumber(const uint8_t* p) {
  int units = (p[0] >= '0' && p[0] <= '9') ? p[0] - '0' : 0;
  int tens = (p[1] >= '0' && p[1] <= '9') ? p[1] - '0' : 0;
  return tens * 10 + units;
}

void PutClockNumber(uint8_t* p, int n) {
  n = ((n % 100) + 100) % 100;
  p[0] = uint8_t('0' + n % 10);
  p[1] = n < 10 ? 0 : uint8_t('0' + n / 10);
}

// "A" -> "0", second -> "1", anything else empty.
std::string ModeText(uint8_t letter, char second) {
  if (letter == 'A') return "0";
  if (letter == uint8_t(second)) return "1";
  return {};
}

size_t FrameDataLength(char letter) {
  switch (letter) {
    case '@':
      return 14;
    case 'A':
    case 'B':
    case 'D':
      return 1;
    case 'C':
      return 80;
    default:
      return 0;
  }
}

void Tell(int slot, int icon) { ShowMessage(LangText(slot), true, icon); }

}  // namespace

class RainGaugeLogger::Port : public SerialPort {
 public:
  Port(int index, RainGaugeUi& ui) : SerialPort(uint32_t(index), 4096, 2048), ui_(ui) {}
  int Idle() override {
    ServingWindows serving;  // the windows are served inside this exchange
    ui_.Pump();
    if (ui_.AbortRequested()) return kAborted;
    return SerialPort::Idle();
  }

 private:
  RainGaugeUi& ui_;
};

RainGaugeLogger::RainGaugeLogger(int portIndex, RainGaugeUi* ui) : ui_(ui ? ui : &defaultUi_) {
  port_ = std::make_unique<Port>(portIndex, *ui_);
  if (port_->LastError() != 0 || !port_->IsOpen()) return;
  stream_ = std::make_unique<PortStream>(port_.get());
  stream_->Settings()->Set(4800, 'O', 8, 2);
  stream_->Control()->SetHandshake(0, 0);
  data_.values.reserve(kRainMaxValues);
}

RainGaugeLogger::~RainGaugeLogger() {
  stream_.reset();  // puts the line settings and handshake back
  port_.reset();
}

std::string RainGaugeLogger::OpenFailureText() const { return stream_ ? std::string() : PortOpenFailureText(*port_); }

// A port that never opened is said so, with the device and the system's reason, rather
// than blamed on a silent logger.
bool RainGaugeLogger::TellPortFailure() const {
  if (stream_) return false;
  ShowMessage(OpenFailureText(), true, ICON_ERROR);
  return true;
}

int RainGaugeLogger::OpenError() const {
  if (stream_) return 0;
  return port_->LastError() != 0 ? port_->LastError() : COMM_ERR_HARDWARE;
}

int RainGaugeLogger::ReadByte(int timeoutMs) { return stream_ ? stream_->ReadChar(timeoutMs) : COMM_ERR_HARDWARE; }

int RainGaugeLogger::ReadDataByte(int timeoutMs) {
  int b = ReadByte(timeoutMs);
  if (b != kRainDle) return b;
  // Inside a frame the logger doubles every 0x10; a DLE before anything else (the
  // frame's end among the data, or a byte lost or damaged on the line) breaks it.
  b = ReadByte(timeoutMs);
  return b == kRainDle || b < 0 ? b : kFraming;
}

int RainGaugeLogger::Pause(int ms) { return stream_ ? SleepWithIdle(stream_.get(), ms) : -1; }

int RainGaugeLogger::WakeUp() {
  // Every command starts here: none may start while another exchange serves the windows.
  if (!stream_ || ExchangeRunning()) return -1;
  stream_->PurgeInput(0);
  int result = -1;
  int beacon = ReadByte(kBeaconWaitMs);
  if (beacon == kAborted) return -1;
  if (beacon >= 0) {
    stream_->WriteChar(kRainWakeByte);
    int answer = ReadByte(kWakeAnswerMs);
    if (answer == kAborted) return -1;
    if (answer == kRainAwakeByte) result = 0;
  }
  if (Pause(kAfterWakeMs) < 0) return -1;
  return result;
}

void RainGaugeLogger::SendCommand(char letter) { SendFrame(nullptr, letter); }

void RainGaugeLogger::SendFrame(const uint8_t* data, char letter) {
  if (!stream_) return;
  uint8_t frame[3 + 80 + 2];
  size_t n = 0;
  frame[n++] = kRainDle;
  frame[n++] = kRainStx;
  frame[n++] = uint8_t(letter);
  size_t len = data ? FrameDataLength(letter) : 0;
  if (len) std::memcpy(frame + n, data, len);
  n += len;
  frame[n++] = kRainDle;
  frame[n++] = kRainEtx;
  size_t sent = 0;
  uint32_t start = platform::CurrentClock().TickCount();
  while (sent < n) {
    int k = stream_->Write(frame + sent, int(n - sent));
    if (k > 0) sent += size_t(k);
    if (sent >= n || ElapsedSince(start) >= kWriteMs) break;
    if (stream_->Idle() < 0) break;
  }
}

int RainGaugeLogger::ReadFrame(char type, uint8_t* data, int count, int timeoutMs) {
  bool ok = true;
  for (int expected : {int(kRainDle), int(kRainStx), int(uint8_t(type))}) {
    int b = ReadByte(timeoutMs);
    if (b < 0) return -1;
    if (b != expected) ok = false;
  }
  for (int i = 0; i < count; ++i) {
    int b = ReadDataByte(timeoutMs);
    if (b < 0) return -1;
    data[i] = uint8_t(b);
  }
  for (int expected : {int(kRainDle), int(kRainEtx)}) {
    int b = ReadByte(timeoutMs);
    if (b < 0) return -1;
    if (b != expected) ok = false;
  }
  return ok ? 0 : -1;
}

int RainGaugeLogger::ExpectBytes(int count, int timeoutMs) {
  if (!stream_) return -1;
  uint8_t buf[8];
  return stream_->ReadBuffer(buf, count, timeoutMs) == count ? 0 : -1;
}

int RainGaugeLogger::ReadStatusBlock() {
  if (WakeUp() != 0) return -1;
  SendCommand('E');
  uint8_t block[kRainStatusBytes];
  if (ReadFrame('C', block, kRainStatusBytes, kFrameByteMs) != 0) return -1;
  std::memcpy(work_, block, kRainStatusBytes);
  return 0;
}

int RainGaugeLogger::ReadStatusRaw(uint8_t out[kRainRawStatusBytes]) {
  std::memset(out, 0, kRainRawStatusBytes);
  if (WakeUp() != 0) return -1;
  SendCommand('E');
  uint32_t start = platform::CurrentClock().TickCount();
  auto next = [&]() { return ReadByte(std::max(0, kBeaconWaitMs - ElapsedSince(start))); };
  int pos = 0;
  // The data bytes are put at their fixed places: a doubled DLE is taken once, so that a
  // 0x10 in the site text cannot shift the fields behind it.
  while (pos < kRainRawStatusBytes) {
    int b = next();
    if (b < 0) break;
    if (b == kRainDle && pos >= 3 && pos < 3 + kRainStatusBytes) {
      int b2 = next();
      out[pos++] = kRainDle;
      if (b2 < 0) break;
      if (b2 != kRainDle && pos < kRainRawStatusBytes) out[pos++] = uint8_t(b2);
      continue;
    }
    out[pos++] = uint8_t(b);
  }
  return pos > 0 ? 0 : -1;
}

int RainGaugeLogger::StatusField(const uint8_t raw[kRainRawStatusBytes], int selector, std::string& out) {
  const uint8_t* d = raw + 3;
  auto tagged = [&](int tagAt, char tag, auto map) {
    out = d[tagAt] == uint8_t(tag) ? map(d[tagAt + 1]) : std::string();
  };
  switch (selector) {
    case RSF_START_MODE:
      tagged(95, 'A', [](uint8_t c) { return ModeText(c, 'B'); });
      break;
    case RSF_INTERVAL:
      tagged(97, 'B', [](uint8_t c) -> std::string {
        switch (c) {
          case 'A':
            return "0";
          case 'B':
            return "1";
          case 'C':
            return "2";
          case 'E':
            return "3";
          case 'J':
            return "4";
          default:
            return {};
        }
      });
      break;
    case RSF_SITE_TEXT: {
      const char* text = reinterpret_cast<const char*>(d);
      out.assign(text, strnlen(text, 80));
      return 0;
    }
    case RSF_MEMORY_MODE:
      tagged(99, 'D', [](uint8_t c) { return ModeText(c, 'B'); });
      break;
    case RSF_FURTHER_MODE:
      tagged(101, 'I', [](uint8_t c) { return ModeText(c, 'Z'); });
      break;
    default:
      break;
  }
  return 1;
}

int RainGaugeLogger::ReadStatus() {
  if (ReadStatusBlock() != 0 || !StatusBlockFits(work_)) return -1;
  statusTick_ = platform::CurrentClock().TickCount();
  const uint8_t* c = work_ + 81;
  statusClock_ = DateTime(uint16_t(ClockNumber(c + 8)), uint16_t(ClockNumber(c + 6)), uint16_t(ClockNumber(c + 12)),
                          uint16_t(ClockNumber(c + 4)), uint16_t(ClockNumber(c + 2)));
  const char* text = reinterpret_cast<const char*>(work_);
  status_.siteText.assign(text, strnlen(text, 80));
  status_.startModeText = ModeText(work_[96], 'B');
  status_.interval = int(work_[98]) - '@';
  status_.memoryModeText = ModeText(work_[100], 'B');
  status_.furtherModeText = ModeText(work_[102], 'Z');
  return 0;
}

int RainGaugeLogger::ReadMemoryCount() {
  if (WakeUp() != 0) return -1;
  SendCommand('F');
  uint8_t count[2];
  if (ReadFrame('F', count, 2, kCountByteMs) != 0) return -1;
  memoryCount_ = count[0] + 256 * count[1];
  if (memoryCount_ == 0) data_.recordCount = 0;
  return memoryCount_;
}

int RainGaugeLogger::StartMemoryDump(int& interval) {
  if (WakeUp() != 0) return -1;
  SendCommand('G');
  uint8_t letter = 0;
  if (ReadFrame('B', &letter, 1, kFrameByteMs) != 0) return -1;
  if (ReadByte(kFrameByteMs) != 'G') return -1;
  // The interval the memory was logged with is the one the status block reported.
  if (!IsIntervalLetter(letter) || (status_.interval > 0 && int(letter) - '@' != status_.interval)) return -1;
  interval = int(letter) - '@';
  return 0;
}

int RainGaugeLogger::ReadRecord(uint32_t& value, bool& stamped, DateTime& when, int& bytes) {
  int b0 = ReadDataByte(kRecordByteMs);
  if (b0 < 0) return -1;
  ++bytes;
  stamped = false;
  if (b0 & 0x80) {
    int b[7];
    for (int i = 1; i < 7; ++i) {
      b[i] = ReadDataByte(kRecordByteMs);
      if (b[i] < 0) return -1;
      ++bytes;
    }
    // A time stamp holds BCD digits of a real time; anything else is a damaged byte read
    // as a record of the wrong length.
    for (int i = 1; i < 6; ++i)
      if (!IsBcd(i == 2 || i == 3 ? b[i] & 0x3F : i == 4 ? b[i] & 0x1F : b[i])) return -1;
    const int minute = Bcd(b[1]), hour = Bcd(b[2] & 0x3F), day = Bcd(b[3] & 0x3F), month = Bcd(b[4] & 0x1F);
    if (minute > 59 || hour > 23 || day < 1 || day > 31 || month < 1 || month > 12) return -1;
    stamped = true;
    when.minute = uint16_t(Bcd(b[1]));
    when.hour = uint16_t(Bcd(b[2] & 0x3F));
    when.day = uint16_t(Bcd(b[3] & 0x3F));
    when.month = uint16_t(Bcd(b[4] & 0x1F));
    when.year = uint16_t(Bcd(b[5]));
    value = uint32_t(b[6]) + 256u * uint32_t(b[3] & 0xC0);
  } else if (b0 & 0x40) {
    int b1 = ReadDataByte(kRecordByteMs);
    if (b1 < 0) return -1;
    ++bytes;
    value = uint32_t(b0 & 0x3F) * 256u + uint32_t(b1);
  } else {
    value = uint32_t(b0);
  }
  return 0;
}

int RainGaugeLogger::ChooseLayout() {
  if (memoryCount_ < kSmallMemoryBytes) return 1;
  if (status_.memoryModeText == "0") return 2;
  if (status_.memoryModeText != "1") return -1;
  int interval = 0;
  if (StartMemoryDump(interval) != 0) return -1;
  int bytes = 0, records = 0;
  uint32_t value;
  bool stamped;
  DateTime when;
  while (bytes < memoryCount_) {
    if (ReadRecord(value, stamped, when, bytes) != 0) return -1;
    ++records;
  }
  if (bytes != memoryCount_) return -1;  // the last record ran past the memory
  countedRecords_ = records;
  if (records <= kRainMaxValues) return 3;
  return memoryCount_ < kFullMemoryBytes ? 4 : 5;
}

int RainGaugeLogger::ReadMemory() {
  int layout = ChooseLayout();
  if (layout < 0) return -1;
  if (Pause(kBeforeMemoryMs) < 0) return -1;
  int interval = 0;
  if (StartMemoryDump(interval) != 0) return -1;

  ui_->BeginActivity();
  std::vector<float> values;
  values.reserve(kRainMaxValues);
  DateTime start;  // month 0 until a time stamp sets it
  bool haveStart = false;
  int noted = 0;
  const int total = countedRecords_;
  int bytes = 0, n = 0, shown = -1;
  bool failed = false;
  // Every time stamp must lie where its record lies: the first one met and the interval
  // place all the others. A record of the wrong length (a damaged first byte) moves the
  // records behind it, and the next stamp shows it.
  DateTime firstStamp;
  int firstStampAt = 0;
  while (bytes < memoryCount_) {
    uint32_t value = 0;
    bool stamped = false;
    DateTime when;
    if (ReadRecord(value, stamped, when, bytes) != 0) {
      failed = true;
      break;
    }
    ++n;
    if (stamped) {
      if (firstStampAt == 0) {
        firstStamp = when;
        firstStampAt = n;
      } else {
        DateTime expected = firstStamp;
        AddMinutes(expected, (n - firstStampAt) * interval);
        if (!(expected == when)) {
          failed = true;
          break;
        }
      }
    }
    float v = float(value * 0.01);
    switch (layout) {
      case 1:
      case 2:
      case 3:
        if (values.size() < size_t(kRainMaxValues)) values.push_back(v);
        if (n == 1 && stamped) start = when, haveStart = true;
        break;
      case 4:
        if (n == 1 && stamped) start = when, haveStart = true;
        if (n >= total - (kRainMaxValues - 1) && values.size() < size_t(kRainMaxValues)) values.push_back(v);
        break;
      case 5:
        if (!haveStart && stamped) start = when, haveStart = true, noted = n;
        if (n >= total - (kRainMaxValues - 1) && values.size() < size_t(kRainMaxValues)) values.push_back(v);
        break;
    }
    int percent = int(int64_t(bytes) * 100 / memoryCount_);
    if (percent % 10 == 0 && percent != shown) {
      shown = percent;
      ui_->SetActivityGauge(percent);
    }
  }
  ui_->EndActivity();
  if (failed) return -1;
  // The records fill the memory count exactly and the memory ends with DLE ETX; a
  // rolling memory holds as many records as the count before.
  if (bytes != memoryCount_) return -1;
  if (ReadByte(kFrameByteMs) != kRainDle || ReadByte(kFrameByteMs) != kRainEtx) return -1;
  if (layout >= 3 && n != total) return -1;

  if (haveStart) {
    if (layout == 4) AddMinutes(start, (n - kRainMaxValues) * interval);
    if (layout == 5) AddMinutes(start, (n - kRainMaxValues - noted + 1) * interval);
  }
  RainGaugeData d;
  d.values = std::move(values);
  d.recordCount = n;
  d.interval = interval;
  d.start = start;
  d.end = start;
  if (haveStart) {
    AddMinutes(d.end, int32_t(d.values.size()) * interval);
    // The logger cannot hold records from after its own clock (read with the status, to
    // the minute): a memory that ends later has gained records on the line.
    DateTime latest = statusClock_;
    AddMinutes(latest, 1 + (ElapsedSince(statusTick_) + 59999) / 60000);
    if (statusClock_.month != 0 && IsEarlier(latest, d.end)) return -1;
  }
  d.siteText = status_.siteText;
  d.startModeText = status_.startModeText;
  d.memoryModeText = status_.memoryModeText;
  d.furtherModeText = status_.furtherModeText;
  data_ = std::move(d);
  layout_ = layout;
  return 0;
}

int RainGaugeLogger::Download() {
  if (TellPortFailure()) return -1;
  int count = ReadMemoryCount();
  if (count < 0) {
    Tell(LANG_TRANSFER_ERROR, ICON_EXCLAMATION);
    return -1;
  }
  if (count == 0) {
    Tell(LANG_NO_LOGGED_DATA, ICON_EXCLAMATION);
    return -1;
  }
  if (ReadStatus() != 0 || ReadMemory() != 0) {
    Tell(LANG_TRANSFER_ERROR, ICON_EXCLAMATION);
    return -1;
  }
  return 0;
}

int RainGaugeLogger::SendProgram(const std::string& siteText, char memoryMode, char startMode, char intervalLetter) {
  uint8_t text[80] = {};
  // The logger takes its frames undoubled, so the text may hold no DLE.
  for (size_t i = 0; i < siteText.size() && i < 79 && siteText[i] != '\0'; ++i)
    text[i] = siteText[i] == char(kRainDle) ? uint8_t(' ') : uint8_t(siteText[i]);
  const uint8_t mem = uint8_t(memoryMode), iv = uint8_t(intervalLetter), st = uint8_t(startMode);
  struct Step {
    char letter;
    const uint8_t* data;
    int answerMs;
  } steps[] = {{'D', &mem, kMemoryModeAnswerMs}, {'B', &iv, kAnswerMs}, {'A', &st, kAnswerMs}, {'C', text, kAnswerMs}};
  for (const Step& s : steps) {
    if (WakeUp() != 0) return -1;
    SendFrame(s.data, s.letter);
    if (ExpectBytes(2, s.answerMs) != 0) return -1;
  }
  return 0;
}

int RainGaugeLogger::ClearMemory() {
  if (TellPortFailure()) return 1;
  if (WakeUp() != 0) {
    Tell(LANG_LOGGER_NOT_ANSWERING, ICON_EXCLAMATION);
    return 1;
  }
  SendCommand('H');
  return ExpectBytes(2, kAnswerMs) == 0 ? 0 : 1;
}

int RainGaugeLogger::ReadClock(DateTime& out) {
  if (ReadStatusBlock() != 0) return -1;
  const uint8_t* c = work_ + 81;
  clock_.minute = uint16_t(ClockNumber(c + 2));
  clock_.hour = uint16_t(ClockNumber(c + 4));
  clock_.day = uint16_t(ClockNumber(c + 6));
  clock_.month = uint16_t(ClockNumber(c + 8));
  clock_.year = uint16_t(ClockNumber(c + 12));
  out = clock_;
  return 0;
}

int RainGaugeLogger::SetClock(int month, int day, int year, int hour, int minute) {
  // The two digits are written modulo 100, so a year before the pivot needs no case of its own.
  const int year2 = platform::TwoDigitYear(year);
  uint8_t field[14] = {};
  PutClockNumber(field + 2, minute);
  PutClockNumber(field + 4, hour);
  PutClockNumber(field + 6, day);
  PutClockNumber(field + 8, month);
  PutClockNumber(field + 12, year2);
  if (TellPortFailure()) return -1;
  bool ok = WakeUp() == 0;
  if (ok) {
    SendFrame(field, '@');
    ok = ReadByte(kAnswerMs) >= 0 && ReadByte(kAnswerMs) >= 0;
  }
  if (ok && WakeUp() == 0) {
    SendCommand('H');  // a new clock starts a new memory; no answer is awaited
    Tell(LANG_LOGGER_SET, ICON_INFORMATION);
    return 0;
  }
  Tell(LANG_LOGGER_NOT_ANSWERING, ICON_EXCLAMATION);
  return -1;
}

char RainStartModeLetter(int item) { return item == 0 ? 'A' : item == 1 ? 'B' : 0; }
char RainMemoryModeLetter(int item) { return item == 0 ? 'A' : item == 1 ? 'B' : 0; }
char RainIntervalLetter(int item) {
  static const char letters[] = {'A', 'B', 'C', 'E', 'J'};
  return item >= 0 && item < 5 ? letters[item] : 0;
}
int RainIntervalMinutes(int index) {
  static const int minutes[] = {1, 2, 3, 5, 10};
  return index >= 1 && index < 5 ? minutes[index] : 1;
}
int RainFourDigitYear(int twoDigitYear) { return platform::FullYear(twoDigitYear, kRainClockYearPivot); }
