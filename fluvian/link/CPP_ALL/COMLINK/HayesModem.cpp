/*
 * Builds modem commands from a table of command strings and sends them over a PortStream.
 * ComposeCommand joins prefix, command and suffix in buffer_, and SendBytes writes that buffer out
 * and may then wait for an answer. The named commands pass through SendEntry, which picks one
 * string of the current description. buffer_ is shared: Initialize and QueryRegister also read the
 * modem's answers into it, so each new command overwrites the previous text. Initialize must come
 * first, since it sets the stream and the description that the other calls use.
 */
#include "fluvian/link/CPP_ALL/COMLINK/HayesModem.h"

#include <cstdio>
#include <cstring>

#include "platform/system/Clock.h"

// The hang-up string already contains its own "AT", so HangUp sends it without the prefix. Each
// '~' is a pause of kPauseMs and is not transmitted: the three on either side of "+++" give 1500
// ms of silence before and after it.
const ModemDescription HAYES_DEFAULT_DESCRIPTION = {
    "Hayes compatible",
    "AT",
    "\r",
    "X1 V1 S0=0",
    "DT",
    "DP",
    "~~~+++~~~ATH0",
    "Z",
    "S%d=%d",
    "S%d?",
    "S0=1",
    "S0=0",
    "A",
    "E1",
    "E0",
    "O",
    "H0",
    "H1",
    "V0",
    "V1",
    {"M0", "M1", "M2", "", ""},
    {"X0", "X1", "X2", "X3", "X4", "X5", "X6", "X7", "", ""},
};

namespace {
constexpr int kPauseMs = 500;

// The register formats come from the modem list, which users edit: one is used as a
// format only when it holds exactly the expected number of "%d" and nothing else.
bool RegisterFormatOk(const std::string& format, int numbers) {
  int found = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    if (i + 1 < format.size() && format[i + 1] == '%') {
      ++i;
    } else if (i + 1 < format.size() && format[i + 1] == 'd') {
      ++found;
      ++i;
    } else {
      return false;
    }
  }
  return found == numbers;
}
}  // namespace

HayesModem::HayesModem() = default;

int HayesModem::Pause(int ms) { return SleepWithIdle(stream_, ms); }

// Leaves the finished command in buffer_, or leaves buffer_ untouched on failure. The text may
// have at most 255 characters, because the terminator needs the last of the 256 bytes.
int HayesModem::ComposeCommand(const char* command, bool withPrefix) {
  if (!command || !*command) return COMM_ERR_NOT_SUPPORTED;
  std::string text;
  if (withPrefix) text += description_->prefix;
  text += command;
  text += description_->suffix;
  if (text.size() >= sizeof buffer_) return COMM_ERR_NOT_SUPPORTED;
  std::memcpy(buffer_, text.c_str(), text.size() + 1);
  return 0;
}

// Sends buffer_, then waits according to commandDelay_ if wait is set. Zero returns at once, and a
// positive value is a plain pause. A negative value is the time allowed for a line equal to
// expected_: -2000 allows 2000 ms. Without an expected answer a negative delay does not wait.
int HayesModem::SendBytes(bool wait) {
  // The per-byte delay is off while a command goes out. Failures end the loop through rc instead
  // of returning, so the saved delay is put back on those paths too.
  int savedDelay = stream_->postWriteDelay;
  stream_->postWriteDelay = 0;
  int rc = 0;
  for (const char* p = buffer_; *p && rc >= 0; ++p) {
    if (uint8_t(*p) == pauseChar_) {
      int idle = Pause(kPauseMs);
      if (idle < 0) rc = idle;
      continue;
    }
    int w = stream_->WriteChar(uint8_t(*p));
    if (w != 0) rc = w;
  }
  stream_->postWriteDelay = savedDelay;
  if (rc != 0 || !wait) return rc;

  if (commandDelay_ == 0) return 0;
  if (commandDelay_ > 0) return Pause(commandDelay_);
  if (!expected_) return 0;
  char line[256];
  // The remaining time carries over from line to line, so unrelated lines do not restart the
  // limit. A negative ReadLine result is also reported as no response.
  int left = -commandDelay_;
  for (;;) {
    left = ReadLine(line, sizeof line, left);
    if (left <= 0) return COMM_ERR_MODEM_NO_RESPONSE;
    // The whole line must match, with case. For "\r\nOK\r\n" the first ReadLine gives an empty
    // line and the second gives "OK".
    if (std::strcmp(line, expected_) == 0) {
      int idle = Pause(100);
      return idle < 0 ? idle : 0;
    }
  }
}

int HayesModem::SendCommand(const char* command, bool withPrefix) {
  if (!command || !*command) return COMM_ERR_NOT_SUPPORTED;
  if (!stream_) return COMM_ERR_MODEM_NOT_READY;
  if (ComposeCommand(command, withPrefix) != 0) return COMM_ERR_NOT_SUPPORTED;
  return SendBytes(true);
}

int HayesModem::SendCommandNoWait(const char* command, bool withPrefix) {
  if (!command || !*command) return COMM_ERR_NOT_SUPPORTED;
  if (!stream_) return COMM_ERR_MODEM_NOT_READY;
  if (ComposeCommand(command, withPrefix) != 0) return COMM_ERR_NOT_SUPPORTED;
  return SendBytes(false);
}

// Collects bytes up to a CR, dropping LF. A line that fills the buffer is returned after size - 1
// characters, and its remainder stays for the next call. BeforeRead runs ahead of each read and
// can end the call with a negative result, while OnReceive sees the received bytes, CR and LF
// included.
int HayesModem::ReadLine(char* buffer, int size, int timeoutMs) {
  if (!stream_) return COMM_ERR_MODEM_NOT_READY;
  if (size < 2) return COMM_ERR_BAD_ARGUMENT;
  if (int rc = BeforeRead(); rc < 0) return rc;
  int left = timeoutMs;
  int n = 0;
  uint32_t start = platform::CurrentClock().TickCount();
  for (;;) {
    int c = stream_->ReadChar(0);
    if (c >= 0) {
      OnReceive(uint8_t(c));
      if (c == '\r') break;
      if (c != '\n') {
        buffer[n++] = char(c);
        if (n >= size - 1) break;
      }
    } else {
      // Waits on the port until the next byte or the end of the time.
      left = timeoutMs - ElapsedSince(start);
      if (left <= 0) {
        left = 0;
        break;
      }
      stream_->Port()->LimitNextWait(left);
      if (int idle = stream_->Idle(); idle < 0) return idle;
    }
    if (int rc = BeforeRead(); rc < 0) return rc;
  }
  buffer[n] = '\0';
  return left;
}

void HayesModem::OnReceive(uint8_t) {}
int HayesModem::BeforeRead() { return 0; }

// Keeps the pointers to the stream and the description, so both must outlive their use here. A
// null description selects the default one.
int HayesModem::Initialize(PortStream* stream, const ModemDescription* description) {
  echo_ = 0;
  if (!stream) return COMM_ERR_BAD_ARGUMENT;
  stream_ = stream;
  description_ = description ? description : &HAYES_DEFAULT_DESCRIPTION;
  Reset();
  // With a positive delay SendBytes has already paused after the reset command.
  if (commandDelay_ <= 0) {
    if (int idle = Pause(250); idle < 0) return idle;
  }
  stream_->PurgeInput(0);
  if (int rc = SendInitString(); rc != 0) return rc;
  const std::string& init = description_->init;
  // Reads as many bytes as an echo of prefix and init string would take: "AT" and "X1 V1 S0=0"
  // make 12. The cap leaves room for the NUL that ReadBuffer adds.
  int want = int(std::min<size_t>(description_->prefix.size() + init.size(), sizeof buffer_ - 1));
  int got = stream_->ReadBuffer(reinterpret_cast<uint8_t*>(buffer_), want, 150);
  if (got < 0) return got;
  for (int i = 0; i < got; ++i) OnReceive(uint8_t(buffer_[i]));
  // Finding the init string in the input means that the modem echoes commands. QueryRegister
  // relies on this flag.
  if (!init.empty() && std::string(buffer_, size_t(got)).find(init) != std::string::npos) echo_ = 1;
  return 0;
}

// Mode 9 makes Dial use the pulse prefix and 10 the tone prefix. Before the first call the mode is
// 0, which Dial treats as tone.
int HayesModem::SetDialMode(int mode) {
  if (mode != 9 && mode != 10) return COMM_ERR_BAD_ARGUMENT;
  dialMode_ = uint32_t(mode);
  return mode;
}

int HayesModem::Dial(const char* number) {
  if (!number) return COMM_ERR_BAD_ARGUMENT;
  if (!stream_) return COMM_ERR_MODEM_NOT_READY;
  const std::string& prefix = dialMode_ == 9 ? description_->pulseDial : description_->toneDial;
  if (prefix.empty()) return COMM_ERR_NOT_SUPPORTED;
  // The dial text holds 40 bytes with its terminator.
  size_t len = std::strlen(number);
  // With the two characters of "DT" a number may have 37 characters: 2 + 37 + 1 = 40.
  if (prefix.size() + len + 1 > sizeof lastNumber_) return COMM_ERR_BAD_ARGUMENT;
  std::string text = prefix + number;
  // Redial passes lastNumber_ itself, and memcpy must not copy a buffer onto itself. The number is
  // stored without its prefix, so a redial follows the current dial mode.
  if (number != lastNumber_) std::memcpy(lastNumber_, number, len + 1);
  return SendCommandNoWait(text.c_str(), true);
}

int HayesModem::Redial() { return Dial(lastNumber_); }

// Succeeds when carrier is off 100 ms after the command. The status has to be read first, because
// CarrierDetect reports the last one stored.
int HayesModem::HangUp() {
  if (!stream_) return COMM_ERR_MODEM_NOT_READY;
  if (SendCommand(description_->hangUp.c_str(), false) != 0) return COMM_ERR_NOT_SUPPORTED;
  if (int idle = Pause(100); idle < 0) return idle;
  ::LineControl* control = stream_->Control();
  if (!control) return COMM_ERR_GENERAL;
  control->ReadStatus();
  return control->CarrierDetect() ? COMM_ERR_GENERAL : 0;
}

// The pointer to member selects the string. An empty entry means that the modem lacks the command,
// and the send call then returns COMM_ERR_NOT_SUPPORTED.
int HayesModem::SendEntry(const std::string ModemDescription::*entry, bool wait) {
  if (!stream_ || !description_) return COMM_ERR_MODEM_NOT_READY;
  const char* text = (description_->*entry).c_str();
  return wait ? SendCommand(text, true) : SendCommandNoWait(text, true);
}

int HayesModem::Reset() { return SendEntry(&ModemDescription::reset, true); }
int HayesModem::AutoAnswerOn() { return SendEntry(&ModemDescription::autoAnswerOn, true); }
int HayesModem::AutoAnswerOff() { return SendEntry(&ModemDescription::autoAnswerOff, true); }
int HayesModem::SendInitString() { return SendEntry(&ModemDescription::init, true); }
int HayesModem::EchoOn() { return SendEntry(&ModemDescription::echoOn, true); }
int HayesModem::EchoOff() { return SendEntry(&ModemDescription::echoOff, true); }
int HayesModem::Answer() { return SendEntry(&ModemDescription::answer, false); }
int HayesModem::Online() { return SendEntry(&ModemDescription::online, false); }
int HayesModem::OnHook() { return SendEntry(&ModemDescription::onHook, true); }
int HayesModem::OffHook() { return SendEntry(&ModemDescription::offHook, true); }
int HayesModem::NumericResults() { return SendEntry(&ModemDescription::numericResults, true); }
int HayesModem::VerboseResults() { return SendEntry(&ModemDescription::verboseResults, true); }

// The level is an index into the description's table, where an empty string marks a missing level.
// The default table has levels 0 to 2.
int HayesModem::SetSpeaker(int level) {
  if (!stream_ || !description_) return COMM_ERR_MODEM_NOT_READY;
  if (level < 0 || level >= int(description_->speaker.size()) || description_->speaker[size_t(level)].empty())
    return COMM_ERR_BAD_ARGUMENT;
  return SendCommand(description_->speaker[size_t(level)].c_str(), true);
}

int HayesModem::SetResultSet(int set) {
  if (!stream_ || !description_) return COMM_ERR_MODEM_NOT_READY;
  if (set < 0 || set >= int(description_->resultSet.size()) || description_->resultSet[size_t(set)].empty())
    return COMM_ERR_BAD_ARGUMENT;
  return SendCommand(description_->resultSet[size_t(set)].c_str(), true);
}

int HayesModem::SetRegister(int reg, int value) {
  if (!stream_ || !description_) return COMM_ERR_MODEM_NOT_READY;
  if (!RegisterFormatOk(description_->setRegister, 2)) return COMM_ERR_BAD_ARGUMENT;
  // Larger than buffer_, so an overlong result stays too long even if cut here, and ComposeCommand
  // refuses it rather than sending part of it.
  char text[512];
  std::snprintf(text, sizeof text, description_->setRegister.c_str(), reg, value);
  return SendCommand(text, true);
}

// Returns a pointer into buffer_, valid until the next command or query overwrites it. Leading CR
// and LF are removed, but later line ends and result text remain: "\r\n000\r\n" gives "000\r\n".
const char* HayesModem::QueryRegister(int reg) {
  if (!stream_) return nullptr;
  stream_->PurgeInput(0);
  if (!RegisterFormatOk(description_->queryRegister, 1)) return nullptr;
  // With a negative delay SendBytes would read lines in search of expected_ and consume the
  // register's answer. Clearing it prevents that, and each later exit must put it back.
  const char* savedExpected = expected_;
  expected_ = nullptr;
  char text[64];
  std::snprintf(text, sizeof text, description_->queryRegister.c_str(), reg);
  if (SendCommand(text, true) != 0) {
    expected_ = savedExpected;
    return nullptr;
  }
  if (commandDelay_ <= 0 && Pause(200) < 0) {
    expected_ = savedExpected;
    return nullptr;
  }
  if (echo_) {
    // The echo repeats the full command, so for "ATS0?\r" it is 2 + 3 + 1 = 6 bytes ahead of the
    // answer.
    int echoLen = int(description_->prefix.size() + std::strlen(text) + description_->suffix.size());
    stream_->PurgeInput(echoLen);
  }
  uint8_t raw[41];
  int got = stream_->ReadBuffer(raw, 40, 150);
  expected_ = savedExpected;
  if (got < 0) return nullptr;
  int start = 0;
  while (start < got && (raw[start] == '\r' || raw[start] == '\n')) ++start;
  std::memcpy(buffer_, raw + start, size_t(got - start));
  buffer_[got - start] = '\0';
  return buffer_;
}
