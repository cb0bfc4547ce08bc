// The command layer: "?" commands out, reply lines in, with retries and one result code.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Files.h"
#include "platform/system/GuardedSecret.h"

namespace {

// The limit counts the text before "\n\r" is added, so a command of 97 characters goes out as 99.
// SendCommandTwoDone and SendAndReadBytes apply it; SendCommand does not.
constexpr size_t kMaxRawCommand = 97;

// The count includes the first send: 3 gives one send and up to two retries, logged as "Retry
// Attempt: 1" and "Retry Attempt: 2". A setting of 0 or less still gives one send.
int Attempts() { return std::max(1, GetMessageRetryCount()); }

// A text shorter than the prefix compares unequal, so "DON" does not pass for "DONE", and an empty
// text is accepted as input.
bool BeginsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Callers add the "\n\r" themselves, and the log gets the text with it.
void InstrumentLink::SendLine(const std::string& text) {
  portStream_->WriteLine(text.c_str(), -1);
  IoLogSent(text);
}

// Reads up to a '\r' or max characters into the shared buffer work_, then copies the n characters
// received into line. A negative n is passed on with line emptied, so callers can tell a failed
// read from a short one and never see the previous line again.
int InstrumentLink::ReadLineInto(std::string& line, int max, int timeoutMs) {
  work_.resize(size_t(max) + 1);
  int n = portStream_->ReadUntil(work_.data(), max, '\r', timeoutMs);
  if (n < 0) {
    line.clear();
    return n;
  }
  line.assign(work_.data(), size_t(n));
  return n;
}

// Line ends are trimmed before the comparison: "\nNO CARRIER\r" gives begin 1 and end 10, the ten
// characters compared. The rest must match exactly, so a data line that merely contains the words
// does not end the call.
bool InstrumentLink::CallDroppedText(const std::string& line) const {
  // Where the port has modem lines the carrier tells; without them the modem's own
  // result line is all there is.
  if (!connected_ || port_->HasModemLines()) return false;
  size_t begin = line.find_first_not_of("\r\n");
  size_t end = line.find_last_not_of("\r\n");
  return begin != std::string::npos && line.compare(begin, end - begin + 1, "NO CARRIER") == 0;
}

// Appends line after line to reply_ until one contains endMarker. It does not clear reply_ itself;
// SendCommand does that before each attempt, and without it a retry would add to the text of the
// failed try.
int InstrumentLink::ReadReplyLines(int timeoutMs, const char* endMarker, bool checkLine) {
  // Each line is wiped when the reply is read: the reply text is its one kept copy.
  struct WipedLine {
    std::string text;
    // Room for the longest line is reserved at once. If the string had to grow later, it would
    // move to a new buffer and leave its old text in memory where the destructor cannot wipe it.
    WipedLine() { text.reserve(kReplyTextMax + 1); }
    ~WipedLine() { platform::WipeString(text); }
  } wiped;
  std::string& line = wiped.text;
  for (;;) {
    if (UserAbort()) {
      IoLogText("Aborted by user.");
      return RC_USER_ABORT;
    }
    if (checkLine && !IsConnected()) {
      IoLogText("Connection dropped");
      return RC_NOT_CONNECTED;
    }
    int n = ReadLineInto(line, int(kReplyTextMax), timeoutMs);
    // The abort flag is asked again after a failed read, and before the carrier, because the user
    // may have stopped the wait itself. Otherwise that would be reported as a missing reply and
    // retried.
    if (n < 0 && UserAbort()) {
      IoLogText("Aborted by user.");
      return RC_USER_ABORT;
    }
    if (n < 0 && port_->CarrierLost()) {
      IoLogText("Connection dropped");
      return RC_NOT_CONNECTED;
    }
    // Logging comes before the carrier check so that the modem's own line also appears in the
    // trace.
    if (n > 0) IoLogResponse(line);
    if (n > 0 && CallDroppedText(line)) {
      IoLogText("Connection dropped");
      return RC_NOT_CONNECTED;
    }
    if (n <= 0) {
      IoLogText("Error - No Response");
      return noResponse_;
    }
    // Tested before appending, so reply_ never grows past kReplyTextMax. SendCommand treats the
    // overflow like a missing answer and tries again.
    if (reply_.size() + line.size() > kReplyTextMax) {
      char text[128];
      std::snprintf(text, sizeof text, "Buffer overflow! Buffered %d bytes so far. Just read %d bytes.",
                    int(reply_.size()), int(line.size()));
      IoLogText(text);
      return RC_REPLY_OVERFLOW;
    }
    reply_ += line;
    // The marker may stand anywhere in the line, but it is looked for in the newest line alone,
    // not across two reads.
    if (line.find(endMarker) != std::string::npos) {
      IoLogText("End of Message");
      return 0;
    }
  }
}

// Sends the command and collects its reply in reply_, repeating the whole exchange on failure.
// After a failed last attempt reply_ may hold a partial text, so callers must test the result
// first.
int InstrumentLink::SendCommand(const char* command, int timeoutMs, const char* endMarker, bool checkLine) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (!command || !*command) {
    IoLogText("Invalid input arguments");
    return RC_BAD_ARGUMENT;
  }
  // ReadReplyLines hands the marker to find(), which must not get a null pointer.
  const char* marker = endMarker ? endMarker : "";
  IoLogBeginCommand();
  const int attempts = Attempts();
  int result = 0;
  for (int made = 0; made < attempts; ++made) {
    if (made > 0) {
      char text[64];
      std::snprintf(text, sizeof text, "Retry Attempt: %d", made);
      IoLogText(text);
    }
    if (UserAbort()) {
      IoLogText("Aborted by user.");
      result = RC_USER_ABORT;
      break;
    }
    if (checkLine && !IsConnected()) {
      IoLogText("Not connected and aborted by user.");
      result = RC_NOT_CONNECTED;
      break;
    }
    // Late bytes of an earlier attempt would otherwise be read as the start of this reply.
    portStream_->PurgeInput(0);
    reply_.clear();
    SendLine(std::string(command) + "\n\r");
    result = ReadReplyLines(timeoutMs, marker, checkLine);
    // A lost connection or an abort would not be cured by sending again; a missing answer or an
    // overflow might be.
    if (result == 0 || result == RC_NOT_CONNECTED || result == RC_USER_ABORT) break;
  }
  IoLogCommandComplete(result);
  return result;
}

// For commands answered in two parts, each closed by a line starting with "DONE". There is one
// send and no retry. An "INVALID" line also ends the reply with result 0, so the caller has to
// look into reply_ for a refusal, as DownloadMemory does.
int InstrumentLink::SendCommandTwoDone(const char* command, int timeoutMs, bool checkLine) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (checkLine && !IsConnected()) return UserAbort() ? RC_USER_ABORT : RC_NOT_CONNECTED;
  const std::string text = command ? command : "";
  if (text.size() > kMaxRawCommand) return RC_BAD_ARGUMENT;
  reply_.clear();
  portStream_->PurgeInput(0);
  IoLogBeginCommand();
  // With an empty or null command nothing is sent and the method just collects what arrives.
  if (!text.empty()) SendLine(text + "\n\r");
  int result = 0;
  int dones = 0;
  std::string line;
  for (;;) {
    if (UserAbort()) {
      result = RC_USER_ABORT;
      break;
    }
    int n = ReadLineInto(line, int(kReplyTextMax), timeoutMs);
    if (n < 0 && UserAbort()) {
      result = RC_USER_ABORT;
      break;
    }
    if (n < 0 && port_->CarrierLost()) {
      IoLogText("Connection dropped");
      result = RC_NOT_CONNECTED;
      break;
    }
    if (n <= 0) {
      result = noResponse_;
      // A timeout drops the part collected so far, so a half reply is not left behind.
      reply_.clear();
      IoLogText("Timeout");
      break;
    }
    IoLogResponse(line);
    if (CallDroppedText(line)) {
      IoLogText("Connection dropped");
      result = RC_NOT_CONNECTED;
      break;
    }
    // Like a single-marker reply, the collected text never passes the reply text.
    if (reply_.size() + line.size() > kReplyTextMax) {
      result = RC_REPLY_OVERFLOW;
      break;
    }
    reply_ += line;
    if (BeginsWith(line, "INVALID")) break;
    // The counter moves only on lines that begin with "DONE": for data, DONE, data, DONE it
    // reaches 1, then 2, and the loop ends there.
    if (BeginsWith(line, "DONE") && ++dones == 2) break;
  }
  IoLogCommandComplete(result);
  return result;
}

// Reads one line without sending or purging, so it picks up what the unit says next. On failure
// reply_ stays empty.
int InstrumentLink::ReadReplyLine(int timeoutMs) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  reply_.clear();
  std::string line;
  int n = ReadLineInto(line, int(kReplyTextMax), timeoutMs);
  if (n < 0 && UserAbort()) return RC_USER_ABORT;
  if (n < 0 && port_->CarrierLost()) return RC_NOT_CONNECTED;
  if (n <= 0) return noResponse_;
  IoLogResponse(line);
  reply_ = line;
  return 0;
}

// For replies of a known length without an end marker. The bytes are collected in reply_ one by
// one, whatever their value, and success means exactly count of them; a count of 0 sends the
// command and reads nothing. A lost line is reported here as RC_NO_CARRIER.
int InstrumentLink::SendAndReadBytes(const char* command, int byteTimeoutMs, int count) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (!IsConnected()) return UserAbort() ? RC_USER_ABORT : RC_NO_CARRIER;
  const std::string text = command ? command : "";
  // The negative test must stand before the cast to size_t, which would turn -1 into a huge
  // number.
  if (text.empty() || text.size() > kMaxRawCommand || count < 0 || size_t(count) > kReplyTextMax)
    return RC_BAD_ARGUMENT;
  IoLogBeginCommand();
  const int attempts = Attempts();
  int result = 0;
  for (int made = 0; made < attempts; ++made) {
    reply_.clear();
    portStream_->PurgeInput(0);
    SendLine(text + "\n\r");
    result = 0;
    while (int(reply_.size()) < count) {
      if (UserAbort()) {
        result = RC_USER_ABORT;
        break;
      }
      if (!IsConnected()) {
        result = RC_NO_CARRIER;
        break;
      }
      // The timeout applies to each byte, so a long reply may take many times byteTimeoutMs in
      // all.
      int c = portStream_->ReadChar(byteTimeoutMs);
      if (c < 0 && UserAbort()) {
        result = RC_USER_ABORT;
        break;
      }
      if (c < 0 && port_->CarrierLost()) {
        result = RC_NO_CARRIER;
        break;
      }
      if (c < 0) {
        result = noResponse_;
        reply_.clear();
        IoLogText("Error - No Response");
        break;
      }
      IoLogChar(uint8_t(c));
      reply_ += char(c);
    }
    if (result == 0 || result == RC_NOT_CONNECTED || result == RC_NO_CARRIER || result == RC_USER_ABORT) break;
  }
  IoLogCommandComplete(result);
  return result;
}

// One word is 4 bytes. The limit keeps words * 4 within 32 bits: 1073741823 words give 4294967292
// bytes, while one word more would wrap to 0.
int InstrumentLink::ReceiveFile(const platform::FilePath& path, uint32_t words, bool checkLine) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (checkLine && !IsConnected()) return RC_NOT_CONNECTED;
  if (path.empty() || words > UINT32_MAX / 4) return RC_BAD_ARGUMENT;
  portStream_->PurgeInput(0);
  TransferMonitor monitor;
  int code;
  IoLogBeginCommand();
  {
    DownloadTransfer transfer(portStream_.get(), &monitor);
    code = transfer.ReceiveKnownSize(path.c_str(), words * 4);
  }
  int result = MapTransferResult(code);
  IoLogCommandComplete(result);
  return result;
}

int InstrumentLink::QueryProgramVersion() { return SendCommand("?RPVER", 13000, "DONE", true); }

// Asks for the program with "?RPALL", takes its length from the reply, then receives the program
// by XMODEM and leaves it in reply_. On an early failure reply_ still holds the text of the
// command's reply.
int InstrumentLink::ReadWholeProgram(uint32_t& length) {
  length = 0;
  if (ExchangeRunning()) return RefuseNestedExchange();
  int rc = SendCommand("?RPALL", 30000, "DONE", true);
  if (rc == noResponse_) return RC_RPALL_UNANSWERED;
  if (rc != 0) return rc;
  ReplyBuffer value;
  ParseVersionOrLength(value, reply_, 1);
  long parsed = std::strtol(value.Text().c_str(), nullptr, 10);
  // Text that is no number, or a negative one, gives 0. The cap is 2147483647, which fits even
  // where long has 32 bits.
  length = parsed > 0 ? uint32_t(std::min<long>(parsed, long(UINT32_MAX / 2))) : 0;
  if (WaitForLine(20) != 0) return RC_NOT_CONNECTED;

  // The program arrives in a private file that is removed whatever the outcome.
  platform::PrivateTempFile temp(platform::FilePath(), "program");
  if (!temp.Ok()) return RC_XMODEM_FILE_ERROR;
  portStream_->PurgeInput(0);
  int code;
  {
    // The program's length is announced: a transfer that ends before it is a failure,
    // never a shorter program.
    TransferMonitor monitor;
    DownloadTransfer transfer(portStream_.get(), &monitor);
    code = length > 0 ? transfer.ReceiveKnownSize(temp.Path().c_str(), length) : transfer.Receive(temp.Path().c_str());
  }
  int result = MapTransferResult(code);
  if (result != 0) return result;

  std::string line;
  // The unit's closing line is read off and logged, but its absence does not fail a program
  // already received.
  if (ReadLineInto(line, 100, 10000) > 0) IoLogResponse(line);
  std::string data;
  if (!platform::ReadWholeFile(temp.Path(), data)) return RC_XMODEM_FILE_ERROR;
  if (data.size() < length) return BrokenTransfer(false);
  // Bytes past the announced length are cut off. A program longer than kReplyTextMax is kept up to
  // that limit while length still gives the announced figure, so use the size of reply_ when
  // reading it.
  reply_ = data.substr(0, std::min<size_t>(length, kReplyTextMax));
  return 0;
}

// The id is cut to two characters, so "123" sends "?FADATC=12"; null sends nothing after the
// equals sign.
int InstrumentLink::SendFadatcCommand(const char* channelId) {
  std::string id = channelId ? std::string(channelId).substr(0, 2) : std::string();
  return SendCommand(("?FADATC=" + id).c_str(), 30000, "DONE", true);
}

int InstrumentLink::SendLstdatcCommand(const char* channelId) {
  std::string id = channelId ? std::string(channelId).substr(0, 2) : std::string();
  return SendCommand(("?LSTDATC=" + id).c_str(), 30000, "DONE", true);
}

// Reads off the lines that follow a channel's data. reply_ is replaced by each line, so a caller
// that still needs its old text must copy it first.
int InstrumentLink::ReadLinesUntilDone() {
  std::string line;
  size_t seen = 0;
  for (;;) {
    if (UserAbort()) return RC_USER_ABORT;
    int n = ReadLineInto(line, int(kReplyTextMax), 30000);
    if (n < 0 && UserAbort()) return RC_USER_ABORT;
    if (n < 0 && port_->CarrierLost()) return RC_NOT_CONNECTED;
    if (n <= 0) return noResponse_;
    IoLogResponse(line);
    if (CallDroppedText(line)) return RC_NOT_CONNECTED;
    reply_ = line;
    // Tested before the size count, so a closing "DONE" succeeds even when its own length would
    // pass the limit.
    if (BeginsWith(line, "DONE")) return 0;
    // A unit that never ends its lines must not hold the download for ever.
    seen += line.size();
    if (seen > kReplyTextMax) return RC_REPLY_OVERFLOW;
  }
}

// Receives 2048 bytes into a temporary file that goes with its object. DownloadMemory calls this
// after the last channel of a "?CHALL" transfer and ignores the result, as nothing of the block is
// stored.
int InstrumentLink::ReceiveDiscardedBlock() {
  platform::PrivateTempFile temp(platform::FilePath(), "block");
  if (!temp.Ok()) return RC_XMODEM_FILE_ERROR;
  TransferMonitor monitor;
  DownloadTransfer transfer(portStream_.get(), &monitor);
  return transfer.ReceiveKnownSize(temp.Path().c_str(), 2048);
}
