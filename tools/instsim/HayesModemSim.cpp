/*
 * Plays a Hayes-style modem on a simulated line, with an optional instrument at the far end of the
 * call. Poll drives it: bytes go to CommandByte or OnlineBytes according to state_, and Timers
 * then finishes whatever has fallen due. Dialling and answering do not block; Execute notes a due
 * time in eventAt_ and a later Poll completes the call, so Poll must be called repeatedly.
 * connected_ and state_ are separate, because after the escape sequence the call stays up while
 * the modem takes commands.
 */
#include "tools/instsim/HayesModemSim.h"

#include <cctype>
#include <cstdio>

#include "platform/system/Clock.h"

namespace instsim {

namespace {

constexpr uint32_t kDialMs = 3000;  // dial tone, dialling and the far end answering
constexpr uint32_t kNoDialToneMs = 2000;
constexpr uint32_t kAnswerMs = 1500;  // carrier negotiation after ATA
constexpr uint32_t kRingEveryMs = 6000;
constexpr uint32_t kRingOnMs = 2000;
// Rings come 6 s apart, so an unanswered caller is gone 60 s after the first, when the eleventh
// would be due.
constexpr int kCallerGivesUpRings = 10;

// Order of two tick counts that survives wrap-around while they are less than 2^31 ms apart:
// 0xFFFFFFF0 is before 0x10, as the difference is -32.
bool Before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

const char* ResultText(int code) {
  switch (code) {
    case HayesModemSim::kOk:
      return "OK";
    case HayesModemSim::kConnect:
      return "CONNECT";
    case HayesModemSim::kRing:
      return "RING";
    case HayesModemSim::kNoCarrier:
      return "NO CARRIER";
    case HayesModemSim::kError:
      return "ERROR";
    case HayesModemSim::kNoDialTone:
      return "NO DIAL TONE";
    case HayesModemSim::kBusy:
      return "BUSY";
    case HayesModemSim::kNoAnswer:
      return "NO ANSWER";
    default:
      return "ERROR";
  }
}

}  // namespace

HayesModemSim::HayesModemSim(SimLine& line) : line_(line) {
  Reset();
  line_.SetCarrier(false);
  line_.SetRing(false);
  line_.SetDsr(true);
  lastDataAt_ = platform::CurrentClock().TickCount();
}

// Restores settings and registers but leaves the call alone, so ATZ has to drop it separately.
// Register 0 becomes 0, which turns automatic answering off.
void HayesModemSim::Reset() {
  echo_ = true;
  verbose_ = true;
  quiet_ = false;
  for (int& r : regs_) r = 0;
  regs_[2] = '+';
  regs_[3] = '\r';
  regs_[4] = '\n';
  regs_[5] = 8;
  regs_[7] = 50;   // seconds to wait for carrier
  regs_[12] = 50;  // escape guard time in fiftieths of a second
}

static uint32_t GuardMs(const int* regs) { return uint32_t(regs[12]) * 20; }

void HayesModemSim::SendResult(int code) {
  // Quiet mode silences result codes; echo, ATI text and register values are written straight to
  // the line and still appear.
  if (quiet_) return;
  if (verbose_) {
    line_.Write(std::string("\r\n") + ResultText(code) + "\r\n");
  } else {
    line_.Write(std::to_string(code) + "\r");
  }
}

void HayesModemSim::IncomingCall() {
  if (connected_) return;
  ringing_ = true;
  regs_[1] = 0;
  nextRingAt_ = platform::CurrentClock().TickCount();
}

void HayesModemSim::RemoteHangUp() {
  if (connected_) DropCall(true);
}

void HayesModemSim::Connect() {
  connected_ = true;
  ringing_ = false;
  line_.SetRing(false);
  state_ = State::kOnline;
  line_.SetCarrier(true);
  // The result goes out before the instrument's greeting, so the caller reads CONNECT first.
  SendResult(kConnect);
  lastDataAt_ = platform::CurrentClock().TickCount();
  plusCount_ = 0;
  if (instrument_) {
    std::string reply;
    instrument_->Connected(reply);
    line_.Write(reply);
  }
}

void HayesModemSim::DropCall(bool report) {
  // Remembered so that the instrument hears of the end of a call only if there was one. report is
  // false where the command itself answers OK, as for ATH and ATZ.
  bool was = connected_;
  connected_ = false;
  state_ = State::kCommand;
  line_.SetCarrier(false);
  plusCount_ = 0;
  if (was && instrument_) instrument_->Disconnected();
  if (report) SendResult(kNoCarrier);
}

void HayesModemSim::Poll() {
  uint32_t now = platform::CurrentClock().TickCount();
  bool dtr = line_.Dtr();
  if (dtrSeen_ && !dtr && connected_) DropCall(true);  // DTR dropped: hang up
  dtrSeen_ = dtr;

  uint8_t buf[512];
  size_t n;
  while ((n = line_.Read(buf, sizeof buf)) > 0) {
    if (state_ == State::kOnline) {
      OnlineBytes(std::string(reinterpret_cast<char*>(buf), n), now);
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      // ATO can switch to online in the middle of a buffer; the bytes behind its carriage return
      // then belong to the call.
      if (state_ == State::kOnline) {
        OnlineBytes(std::string(reinterpret_cast<char*>(buf + i), n - i), now);
        break;
      }
      CommandByte(buf[i], now);
    }
  }
  Timers(now);
}

// Passes data to the instrument but holds back characters that may form the escape sequence. With
// the default registers, "+++" after a second of silence is held whole; in "+++a" the a breaks the
// sequence and the instrument gets all four characters.
void HayesModemSim::OnlineBytes(const std::string& bytes, uint32_t now) {
  std::string data;
  for (char c : bytes) {
    bool plus = uint8_t(c) == uint8_t(regs_[2]);
    if (plus && plusCount_ == 0 && !Before(now, lastDataAt_ + GuardMs(regs_))) {
      plusCount_ = 1;
      lastPlusAt_ = now;
      continue;
    }
    // Each further one must follow within the guard time. A fourth fails the count test, so "++++"
    // is passed on as data.
    if (plus && plusCount_ > 0 && plusCount_ < 3 && Before(now, lastPlusAt_ + GuardMs(regs_) + 1)) {
      ++plusCount_;
      lastPlusAt_ = now;
      continue;
    }
    // Not an escape after all: the held characters were data.
    if (plusCount_ > 0) data.append(size_t(plusCount_), char(regs_[2]));
    plusCount_ = 0;
    data += c;
  }
  if (!data.empty()) {
    lastDataAt_ = now;
    std::string reply;
    if (instrument_) instrument_->Received(data, reply);
    line_.Write(reply);
  }
}

void HayesModemSim::CommandByte(uint8_t c, uint32_t now) {
  if (state_ == State::kDialling || state_ == State::kAnswering) {
    // Any character aborts a call in progress, as on a real modem; a dead line does not
    // listen.
    if (state_ == State::kDialling && pendingOutcome_ == DialOutcome::kSilence) return;
    // The character is used up here, neither echoed nor stored. Leaving the state is enough to
    // cancel eventAt_, which Timers heeds just while dialling or answering.
    state_ = State::kCommand;
    SendResult(kNoCarrier);
    return;
  }
  if (echo_) line_.Write(std::string(1, char(c)));
  if (c == uint8_t(regs_[3])) {
    std::string cmd;
    cmd.swap(command_);
    Execute(cmd, now);
    return;
  }
  if (c == uint8_t(regs_[5])) {
    if (!command_.empty()) command_.pop_back();
    return;
  }
  if (c == '\n') return;
  if (command_.size() < 255) command_ += char(c);
}

void HayesModemSim::Execute(const std::string& raw, uint32_t now) {
  size_t at = raw.find_first_not_of(" ");
  if (at == std::string::npos) return;
  std::string text = raw.substr(at);
  if (text.size() < 2 || std::toupper(uint8_t(text[0])) != 'A' || std::toupper(uint8_t(text[1])) != 'T') return;
  std::string s;
  for (size_t i = 2; i < text.size(); ++i)
    if (text[i] != ' ') s += char(std::toupper(uint8_t(text[i])));

  size_t i = 0;
  // Reads the digits at i and moves past them. Without digits it gives the fallback: ATE counts as
  // ATE0, while -1 lets S detect a missing register number.
  auto number = [&](int fallback) {
    if (i >= s.size() || !std::isdigit(uint8_t(s[i]))) return fallback;
    int v = 0;
    while (i < s.size() && std::isdigit(uint8_t(s[i]))) v = v * 10 + (s[i++] - '0');
    return v;
  };
  // Commands run left to right and share one final OK. An error ends the line but keeps what ran
  // before: ATE0Y turns echo off and then answers ERROR.
  while (i < s.size()) {
    char c = s[i++];
    switch (c) {
      case 'E':
        echo_ = number(0) != 0;
        break;
      case 'V':
        verbose_ = number(0) != 0;
        break;
      case 'Q':
        quiet_ = number(0) != 0;
        break;
      case 'Z':
        number(0);
        Reset();
        if (connected_) DropCall(false);
        break;
      case 'X':
      case 'M':
      case 'L':
      case 'B':
        number(0);
        break;
      case '&':
        if (i >= s.size()) {
          SendResult(kError);
          return;
        }
        ++i;
        number(0);
        break;
      case 'I': {
        int n = number(0);
        line_.Write(std::string("\r\n") + (n == 0 ? "14400" : "SIMULATED HAYES MODEM") + "\r\n");
        break;
      }
      case 'S': {
        int reg = number(-1);
        if (reg < 0 || reg >= 100 || i >= s.size()) {
          SendResult(kError);
          return;
        }
        if (s[i] == '?') {
          ++i;
          char value[16];
          std::snprintf(value, sizeof value, "%03d", regs_[reg]);
          line_.Write(std::string("\r\n") + value + "\r\n");
        } else if (s[i] == '=') {
          ++i;
          // Kept to one byte: 300 is stored as 44, and a missing number as 0.
          regs_[reg] = number(0) & 0xFF;
        } else {
          SendResult(kError);
          return;
        }
        break;
      }
      case 'H':
        if (number(0) == 0 && connected_) DropCall(false);
        break;
      case 'O':
        number(0);
        if (!connected_) {
          SendResult(kNoCarrier);
          return;
        }
        state_ = State::kOnline;
        lastDataAt_ = now;
        SendResult(kConnect);
        return;
      case 'A':
        if (!ringing_) {
          SendResult(kNoCarrier);
          return;
        }
        state_ = State::kAnswering;
        eventAt_ = now + kAnswerMs;
        return;
      case 'D': {
        // Dialling takes the rest of the line. Letters such as T are dropped, so ATDT9,555 looks
        // up "9,555" in outcomes_ and otherwise uses defaultOutcome_.
        std::string dialString = s.substr(i);
        i = s.size();
        std::string digits;
        for (char d : dialString)
          if (std::isdigit(uint8_t(d)) || d == '*' || d == '#' || d == ',') digits += d;
        lastDialled_ = digits;
        auto found = outcomes_.find(digits);
        pendingOutcome_ = found != outcomes_.end() ? found->second : defaultOutcome_;
        state_ = State::kDialling;
        eventAt_ = now + (pendingOutcome_ == DialOutcome::kNoDialTone ? kNoDialToneMs : kDialMs);
        return;
      }
      default:
        SendResult(kError);
        return;
    }
  }
  SendResult(kOk);
}

void HayesModemSim::Timers(uint32_t now) {
  if (state_ == State::kDialling && !Before(now, eventAt_)) {
    switch (pendingOutcome_) {
      case DialOutcome::kConnect:
        Connect();
        break;
      case DialOutcome::kBusy:
        state_ = State::kCommand;
        SendResult(kBusy);
        break;
      case DialOutcome::kNoDialTone:
        state_ = State::kCommand;
        SendResult(kNoDialTone);
        break;
      case DialOutcome::kNoCarrier:
        state_ = State::kCommand;
        SendResult(kNoCarrier);
        break;
      case DialOutcome::kNoAnswer:
        state_ = State::kCommand;
        SendResult(kNoAnswer);
        break;
      // The state stays dialling without a result, and CommandByte ignores what is typed.
      case DialOutcome::kSilence:
        break;
    }
  }
  if (state_ == State::kAnswering && !Before(now, eventAt_)) Connect();

  if (plusCount_ == 3 && !Before(now, lastPlusAt_ + GuardMs(regs_))) {
    // Three escape characters framed by silence: back to command mode, still connected.
    plusCount_ = 0;
    state_ = State::kCommand;
    SendResult(kOk);
  }

  if (ringing_ && !connected_) {
    if (!Before(now, nextRingAt_)) {
      if (regs_[1] >= kCallerGivesUpRings) {
        ringing_ = false;
        line_.SetRing(false);
      } else {
        ++regs_[1];
        line_.SetRing(true);
        ringOffAt_ = now + kRingOnMs;
        nextRingAt_ = now + kRingEveryMs;
        SendResult(kRing);
        // Register 0 sets the ring to answer on: with 2, the second RING starts answering. 0 turns
        // this off.
        if (regs_[0] > 0 && regs_[1] >= regs_[0] && state_ == State::kCommand) {
          state_ = State::kAnswering;
          eventAt_ = now + kAnswerMs;
        }
      }
    }
    if (!Before(now, ringOffAt_)) line_.SetRing(false);
  }

  // Lets the instrument speak unasked. After an escape it is not polled until ATO, so its output
  // does not mix with command replies.
  if (state_ == State::kOnline && instrument_) {
    std::string reply;
    instrument_->Poll(reply);
    if (!reply.empty()) {
      line_.Write(reply);
    }
  }
}

}  // namespace instsim
