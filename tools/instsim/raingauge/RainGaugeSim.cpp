/*
 * Plays a rain logger on a serial port and makes up the rain it holds. LoadMemory turns a plan
 * into records_ and packs them into memory_, and the two must change together. Service does the
 * work on each call: bytes read go to Take, which gathers a frame and hands it to Execute, while
 * replies collect in out_ until Flush writes them at the configured rate. The logger ignores
 * commands until a wake byte arrives, and goes back to sleep after each complete one.
 */
#include "tools/instsim/raingauge/RainGaugeSim.h"

#include <algorithm>
#include <cmath>

#include "platform/system/Calendar.h"

namespace instsim {

namespace {

// Two-digit clock years below this are 20yy, the others 19yy.
constexpr int kClockYearPivot = 96;

// A small, fixed generator so that a seed always gives the same rain on every machine.
struct SplitMix {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
  // is at least 0 and below 1.
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Multiplies uniform draws until the product is down to e^-lambda and returns the number of draws
// before that one. A mean of 0 returns 0 after one draw, as the limit is then 1.
uint32_t Poisson(SplitMix& rng, double lambda) {
  // Inversion is exact enough for the small means of one logging interval.
  double l = std::exp(-lambda), p = 1.0;
  uint32_t k = 0;
  do {
    ++k;
    p *= rng.Unit();
  } while (p > l && k < 1000);
  return k - 1;
}

// Tens go in the high half of the byte: 59 becomes 0x59.
uint8_t Bcd(int v) { return uint8_t(((v / 10) % 10) << 4 | (v % 10)); }

int64_t MinuteMs(const platform::LocalTime& t) {
  platform::LocalTime m = t;
  m.second = 0;
  m.millisecond = 0;
  return platform::MsFromLocalTime(m);
}

// The two bytes of a number in the clock field: low digit first; a number below 10 has
// 0x00 in place of its tens digit.
void PutClockNumber(std::vector<uint8_t>& out, int n) {
  n %= 100;
  out.push_back(uint8_t('0' + n % 10));
  out.push_back(n < 10 ? uint8_t(0) : uint8_t('0' + n / 10));
}

// Reverses PutClockNumber. A byte that is no digit counts as 0, so '7' followed by 0x00 reads as
// 7, and '5' followed by '4' as 45.
int GetClockNumber(const uint8_t* p) {
  int units = (p[0] >= '0' && p[0] <= '9') ? p[0] - '0' : 0;
  int tens = (p[1] >= '0' && p[1] <= '9') ? p[1] - '0' : 0;
  return tens * 10 + units;
}

}  // namespace

// Alternates storms and dry spells, one record per interval. The order of the rng draws is part of
// the result: one draw more or less changes all the rain after it for the same seed.
std::vector<RainRecord> GenerateRain(const RainMemoryPlan& plan) {
  std::vector<RainRecord> out;
  out.reserve(plan.records);
  SplitMix rng{plan.seed * 0x2545F4914F6CDD1Dull + 7};
  const int interval = std::max(1, plan.intervalMinutes);
  // Kept away from 0 because the dry spell below divides by it, and from 1 because dry spells
  // would then have no length.
  const double wet = std::clamp(plan.wetness, 0.01, 0.99);
  int64_t ms = MinuteMs(plan.start);
  bool storm = false;
  double remaining = 0;  // minutes left in the current storm or dry spell
  double rate = 0;       // tips per minute in this storm
  double phase = 0, length = 1;
  for (size_t i = 0; i < plan.records; ++i) {
    if (remaining <= 0) {
      // Starts false with no minutes remaining, so the first pass flips it and the memory opens
      // with a storm.
      storm = !storm;
      if (storm) {
        length = 20 + rng.Unit() * 220;
        rate = 0.05 + rng.Unit() * rng.Unit() * 2.5;
        remaining = length;
      } else {
        // The mean of the 20 to 240 minutes drawn above. Dry spells are scaled from it to give the
        // wet share: at 0.25 they average 130 * 0.75 / 0.25 = 390 minutes, ranging from 117 to
        // 663.
        double stormMean = 130;
        remaining = stormMean * (1 - wet) / wet * (0.3 + 1.4 * rng.Unit());
      }
    }
    RainRecord r;
    r.time = platform::LocalTimeFromMs(ms);
    if (storm) {
      // Storms build up and die away: the intensity follows a sine over the storm.
      phase = (length - remaining) / length;
      // The added 0.1 leaves a little rain possible at the start of a storm, where the sine is 0.
      double shape = std::sin(3.14159265358979 * std::clamp(phase, 0.0, 1.0)) + 0.1;
      r.value = std::min<uint32_t>(255, Poisson(rng, rate * shape * interval));
    }
    int minuteOfDay = r.time.hour * 60 + r.time.minute;
    // Unstamped records carry no time, so the first needs a stamp for the others to be counted
    // from.
    r.stamped = i == 0 || (plan.stampEveryMinutes > 0 && minuteOfDay % plan.stampEveryMinutes == 0);
    out.push_back(r);
    remaining -= interval;
    ms += int64_t(interval) * 60000;
  }
  return out;
}

// The first byte tells the forms apart: 0x80 opens a seven-byte stamped record, 0x00 to 0x3F is
// the count itself, and 0x40 to 0x7F holds the upper six bits of a 14-bit count. So 300 (0x12C)
// becomes 0x41 0x2C. Larger counts are capped, at 255 when stamped and 16383 otherwise.
void EncodeRainRecord(const RainRecord& r, std::vector<uint8_t>& out) {
  if (r.stamped) {
    uint32_t v = std::min<uint32_t>(r.value, 255);
    out.push_back(0x80);
    out.push_back(Bcd(r.time.minute));
    out.push_back(Bcd(r.time.hour));
    out.push_back(Bcd(r.time.day));
    out.push_back(Bcd(r.time.month));
    out.push_back(Bcd(r.time.year % 100));
    out.push_back(uint8_t(v));
  } else if (r.value < 64) {
    out.push_back(uint8_t(r.value));
  } else {
    uint32_t v = std::min<uint32_t>(r.value, 16383);
    out.push_back(uint8_t(0x40 | (v >> 8)));
    out.push_back(uint8_t(v & 0xFF));
  }
}

RainGaugeSim::RainGaugeSim(platform::SerialDevice& port, const RainGaugeConfig& config) : port_(port), config_(config) {
  uint32_t now = platform::CurrentClock().TickCount();
  stateSince_ = lastBeacon_ = sendStart_ = now;
  SetLoggerTime(platform::CurrentClock().Now());
}

void RainGaugeSim::LoadMemory(const RainMemoryPlan& plan) {
  std::vector<RainRecord> all = GenerateRain(plan);
  config_.intervalLetter = char('@' + std::clamp(plan.intervalMinutes, 1, 63));
  config_.memoryMode = plan.rolling ? 'B' : 'A';
  // Records take 1, 2 or 7 bytes, so each is measured first and the cut falls between whole
  // records. Rolling memory keeps the newest that fit, counted back from the end; the other mode
  // stops at the first that does not fit.
  std::vector<size_t> sizes;
  sizes.reserve(all.size());
  std::vector<uint8_t> scratch;
  for (const RainRecord& r : all) {
    scratch.clear();
    EncodeRainRecord(r, scratch);
    sizes.push_back(scratch.size());
  }
  size_t first = 0, last = all.size();
  if (plan.rolling) {
    size_t total = 0;
    first = all.size();
    while (first > 0 && total + sizes[first - 1] <= kRgMemoryCapacity) total += sizes[--first];
  } else {
    size_t total = 0;
    last = 0;
    while (last < all.size() && total + sizes[last] <= kRgMemoryCapacity) total += sizes[last++];
  }
  records_.assign(all.begin() + long(first), all.begin() + long(last));
  memory_.clear();
  for (const RainRecord& r : records_) EncodeRainRecord(r, memory_);
}

// Takes the records as given, without LoadMemory's cut to the capacity.
void RainGaugeSim::LoadRecords(const std::vector<RainRecord>& records) {
  records_ = records;
  memory_.clear();
  for (const RainRecord& r : records_) EncodeRainRecord(r, memory_);
}

void RainGaugeSim::ClearMemory() {
  records_.clear();
  memory_.clear();
}

// Adds the time passed on the computer's clock since the last setting: set to 10:00 at 12:30, it
// reads 10:05 at 12:35.
platform::LocalTime RainGaugeSim::LoggerTime() {
  int64_t now = platform::MsFromLocalTime(platform::CurrentClock().Now());
  return platform::LocalTimeFromMs(clockBase_ + (now - clockBaseMs_));
}

void RainGaugeSim::SetLoggerTime(const platform::LocalTime& t) {
  clockBase_ = MinuteMs(t);
  clockBaseMs_ = platform::MsFromLocalTime(platform::CurrentClock().Now());
}

// Take finds the end of a frame by this length, and Execute indexes the data without checking it.
// The clock command reads up to data[13], so '@' needs all 14 bytes.
size_t RainGaugeSim::FrameDataLength(char letter) {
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

void RainGaugeSim::Service() {
  uint32_t now = platform::CurrentClock().TickCount();
  uint8_t buf[256];
  for (;;) {
    long n = port_.Read(buf, sizeof buf);
    if (n <= 0) break;
    if (silent_) continue;
    for (long i = 0; i < n; ++i) Take(buf[i]);
  }
  if (silent_) return;
  // The window runs from the last wake byte; bytes of an unfinished frame do not extend it.
  if (state_ == State::Awake && outSent_ >= out_.size() && now - stateSince_ > config_.awakeWindowMs) Sleep(now);
  Flush(now);
  if (state_ == State::Asleep && outSent_ >= out_.size() && config_.beaconPeriodMs > 0 &&
      now - lastBeacon_ >= config_.beaconPeriodMs) {
    lastBeacon_ = now;
    Queue({kRgBeacon});
    Flush(now);
  }
}

void RainGaugeSim::Serve(const std::atomic<bool>& stop) {
  while (!stop.load()) {
    port_.Wait(5, outSent_ < out_.size());
    Service();
  }
}

void RainGaugeSim::Sleep(uint32_t now) {
  state_ = State::Asleep;
  stateSince_ = now;
  lastBeacon_ = now;
  frame_.clear();
}

void RainGaugeSim::Take(uint8_t b) {
  uint32_t now = platform::CurrentClock().TickCount();
  if (state_ == State::Asleep) {
    if (b != kRgWake) return;
    Queue({wakeAnswer_});
    state_ = State::Awake;
    stateSince_ = now;
    frame_.clear();
    return;
  }
  // Tested only between frames, since inside one the same value is part of the command.
  if (frame_.empty() && b == kRgWake) {  // woken twice: answer again
    Queue({wakeAnswer_});
    stateSince_ = now;
    return;
  }
  frame_.push_back(b);
  // Anything but DLE STX at the start is dropped at once, so stray bytes cannot hold up the next
  // frame.
  if ((frame_.size() == 1 && frame_[0] != kRgDle) || (frame_.size() == 2 && frame_[1] != kRgStx)) {
    frame_.clear();
    return;
  }
  if (frame_.size() < 3) return;
  char letter = char(frame_[2]);
  // DLE STX and the letter, the data, then DLE ETX: 5 bytes for 'E', 85 for 'C'.
  size_t need = 3 + FrameDataLength(letter) + 2;
  if (frame_.size() < need) return;
  std::vector<uint8_t> data(frame_.begin() + 3, frame_.end() - 2);
  bool closed = frame_[need - 2] == kRgDle && frame_[need - 1] == kRgEtx;
  frame_.clear();
  if (!closed) return;  // a broken frame gets no answer
  commands_ += letter;
  Execute(letter, data);
  // Each command needs its own wake byte. The reply is still sent, as Flush does not look at the
  // state.
  Sleep(now);
}

void RainGaugeSim::Execute(char letter, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> ack = {uint8_t(letter), 0x06};
  switch (letter) {
    case 'E':
      QueueFrame('C', StatusBlock());
      break;
    case 'F': {
      // Low byte first, and counted before doubling: 'G' sends an extra byte for each DLE in the
      // memory.
      size_t n = memory_.size();
      QueueFrame('F', {uint8_t(n & 0xFF), uint8_t((n >> 8) & 0xFF)});
      break;
    }
    case 'G': {
      QueueFrame('B', {uint8_t(config_.intervalLetter)});
      Queue({'G'});
      size_t n = memory_.size();
      bool stall = stallAfter_ >= 0 && size_t(stallAfter_) < n;
      if (stall) n = size_t(stallAfter_);
      std::vector<uint8_t> body;
      body.reserve(n + n / 16);
      for (size_t i = 0; i < n; ++i) {
        body.push_back(memory_[i]);
        // Doubled so that a DLE in the data cannot be taken for the one that closes the block.
        if (memory_[i] == kRgDle) body.push_back(kRgDle);
      }
      if (!stall) {
        body.push_back(kRgDle);
        body.push_back(kRgEtx);
      }
      Queue(body);
      if (stall) silent_ = true;  // the logger hangs in the middle of its memory
      break;
    }
    case 'H':
      ClearMemory();
      Queue(ack);
      break;
    case '@': {
      platform::LocalTime t = LoggerTime();
      // Same layout as the clock in StatusBlock; bytes 0, 1, 10 and 11 are skipped.
      t.minute = GetClockNumber(&data[2]);
      t.hour = GetClockNumber(&data[4]);
      t.day = GetClockNumber(&data[6]);
      t.month = GetClockNumber(&data[8]);
      int y = GetClockNumber(&data[12]);
      t.year = platform::FullYear(y, kClockYearPivot);
      t.second = 0;
      SetLoggerTime(t);
      Queue({'@'});
      Queue({0x06});
      break;
    }
    case 'A':
      config_.startMode = char(data[0]);
      Queue(ack);
      break;
    case 'B':
      config_.intervalLetter = char(data[0]);
      Queue(ack);
      break;
    case 'C': {
      auto end = std::find(data.begin(), data.end(), uint8_t(0));
      config_.siteText.assign(data.begin(), end);
      Queue(ack);
      break;
    }
    case 'D':
      config_.memoryMode = char(data[0]);
      Queue(ack);
      break;
    default:
      break;  // unknown letters are ignored
  }
}

std::vector<uint8_t> RainGaugeSim::StatusBlock() {
  std::vector<uint8_t> b(80, 0);
  // Copies at most 79 characters so that the last of the 80 bytes stays 0 and ends the text.
  std::copy_n(config_.siteText.begin(), std::min<size_t>(79, config_.siteText.size()), b.begin());
  b.push_back('@');
  platform::LocalTime t = LoggerTime();
  b.push_back(0);
  b.push_back(0);
  PutClockNumber(b, t.minute);
  PutClockNumber(b, t.hour);
  PutClockNumber(b, t.day);
  PutClockNumber(b, t.month);
  b.push_back(0);
  b.push_back(0);
  PutClockNumber(b, platform::TwoDigitYear(t.year));
  for (char c :
       {'A', config_.startMode, 'B', config_.intervalLetter, 'D', config_.memoryMode, 'I', config_.furtherMode})
    b.push_back(uint8_t(c));
  return b;  // 103 bytes
}

void RainGaugeSim::Queue(const std::vector<uint8_t>& bytes) {
  // Restarts the send clock only when all earlier bytes are out. Flush measures its allowance from
  // the start of out_, so both must be reset together.
  if (outSent_ >= out_.size()) {
    out_.clear();
    outSent_ = 0;
    sendStart_ = platform::CurrentClock().TickCount();
  }
  out_.insert(out_.end(), bytes.begin(), bytes.end());
}

void RainGaugeSim::QueueFrame(char letter, const std::vector<uint8_t>& data, bool close) {
  std::vector<uint8_t> f = {kRgDle, kRgStx, uint8_t(letter)};
  for (uint8_t b : data) {
    f.push_back(b);
    if (b == kRgDle) f.push_back(kRgDle);
  }
  if (close) {
    f.push_back(kRgDle);
    f.push_back(kRgEtx);
  }
  Queue(f);
}

void RainGaugeSim::Flush(uint32_t now) {
  if (outSent_ >= out_.size()) return;
  size_t due = out_.size();
  if (config_.bytesPerSecond > 0) {
    // Total allowed since sendStart_, not per call: at 960 bytes per second, 100 ms allows 96
    // bytes, less those already sent.
    uint64_t allowed = uint64_t(now - sendStart_) * config_.bytesPerSecond / 1000;
    due = size_t(std::min<uint64_t>(allowed, out_.size()));
  }
  if (due <= outSent_) return;
  long n = port_.Write(out_.data() + outSent_, due - outSent_);
  // The port may take fewer bytes than offered; the rest, or everything after a failed write, is
  // tried again on a later call.
  if (n > 0) outSent_ += size_t(n);
  if (outSent_ >= out_.size()) lastBeacon_ = now;
}

}  // namespace instsim
