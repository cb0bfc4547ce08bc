/*
 * Turns list rows and typed text into serial settings and meter commands, and meter replies into
 * text for the AddressUi. Choosing a port or rate only closes the port and records the setting;
 * the next get or set opens it again with the new values. Both requests mark the tool busy, open
 * the port if needed and share Exchange, which purges, sends, reads and sorts the reply into one
 * of three outcomes. Each path clears the busy state before it returns.
 */
#include "moravi/AddressTool.h"

#include <algorithm>
#include <cstring>

#include "moravi/ntlcc/Ntlcc.h"
#include "platform/serial/PortMap.h"
#include "platform/system/PathText.h"

namespace moravi {

namespace {

std::vector<std::string> Sorted(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  return items;
}

constexpr const char* kCheckAdvice =
    "Check all cables, baud rate and port settings and try\n"
    "again. If problem persists, try establishing communi-\n"
    "cations with TAVRO's Fluvian software.";

}  // namespace

const std::vector<std::string>& PortItems() {
  // The empty item sorts first, which puts "COM n" at row n; PortOfIndex relies on that.
  static const std::vector<std::string> items = Sorted({"COM 1", "COM 2", "COM 3", "COM 4", ""});
  return items;
}

const std::vector<std::string>& BaudItems() {
  // The leading spaces make text order match numeric order. Without them "19,200" would sort
  // between "1,200" and "2,400", and the rows would no longer fit kRates.
  static const std::vector<std::string> items = Sorted({"19,200", "  9,600", "  4,800", "  2,400", "  1,200"});
  return items;
}

int PortOfIndex(int index) { return index < 0 ? 0 : index; }

// Row 4 and any row outside the table, including -1 for no selection, give 19200.
int BaudOfIndex(int index) {
  static constexpr int kRates[] = {1200, 2400, 4800, 9600};
  return index >= 0 && index < 4 ? kRates[index] : 19200;
}

std::optional<std::string> PadAddress(std::string_view text) {
  if (text.empty()) return std::string("001");
  if (text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // With equal lengths, text comparison orders like numbers: "7" becomes "007" and passes, while
  // "248" sorts after "247" and is refused.
  std::string digits = std::string(3 - text.size(), '0') + std::string(text);
  if (digits < "000" || digits > "247") return std::nullopt;
  return digits;
}

std::string SetCommand(const std::string& digits) { return kSetCommandPrefix + digits + kLineEnd; }

// Takes "MADDR=012", LF CR, "DONE", LF CR as address "012": the end marker is at offset 9 and the
// digits at 6 to 8. Without the end marker the reply counts as no response, even if some bytes
// arrived.
Reply ParseReply(std::string_view reply) {
  Reply r;
  if (reply.size() < 2 || reply.find(kReplyEnd, 2) == std::string_view::npos) return r;
  // The end marker at offset 2 or later leaves at least ten characters. A noisy line can
  // damage the address itself: anything but three digits there is not an answer.
  const std::string_view address = reply.substr(6, 3);
  if (reply.find("ADDR=") == std::string_view::npos ||
      !std::all_of(address.begin(), address.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    r.kind = ReplyKind::kWrongResponse;
    return r;
  }
  r.kind = ReplyKind::kAddress;
  r.address = std::string(address);
  return r;
}

std::string NoResponseText() {
  return std::string("Flow Meter did not respond to MODBUS address request!\n") + kCheckAdvice;
}

std::string WrongResponseText() {
  return std::string("Flow Meter did not respond correctly to MODBUS address request!\n") + kCheckAdvice;
}

// Only stores the reference, so the dialog can pass itself while still being built. The ui must
// outlive the tool.
AddressTool::AddressTool(AddressUi& ui) : ui_(ui) {}

AddressTool::~AddressTool() { CloseIfOpen(); }

// Calls back into the ui, so its controls must exist by now. The port stays closed until the first
// get or set.
void AddressTool::Start() {
  SetBusy(false);
  portIndex_ = kDefaultPortIndex;
  settings_.port = PortOfIndex(portIndex_);
  baudIndex_ = kDefaultBaudIndex;
  settings_.baud = BaudOfIndex(baudIndex_);
  ShowCurrent(kUnknownText);
}

// The close must come before the new number is stored, because CloseIfOpen works on
// settings_.port; the other way round, the old port would stay open.
void AddressTool::ChoosePort(int index) {
  CloseIfOpen();
  portIndex_ = index;
  settings_.port = PortOfIndex(index);
}

// The rate is applied only when a port is opened, so an open port is closed to make the next
// exchange use the new one.
void AddressTool::ChooseBaud(int index) {
  CloseIfOpen();
  baudIndex_ = index;
  settings_.baud = BaudOfIndex(index);
  ShowCurrent(current_);
}

void AddressTool::Close() { CloseIfOpen(); }

void AddressTool::SetBusy(bool busy) {
  busy_ = busy;
  ui_.SetBusy(busy);
}

void AddressTool::ShowCurrent(const std::string& text) {
  current_ = text;
  ui_.ShowCurrentAddress(text);
}

void AddressTool::CloseIfOpen() {
  if (settings_.port > 0 && ntlcc::IsPortOpen(settings_.port)) ntlcc::ClosePort(settings_.port);
}

// An open port is reused as it is; the line setup below runs only after a fresh open.
int AddressTool::OpenIfClosed() {
  if (settings_.port > 0 && ntlcc::IsPortOpen(settings_.port)) return settings_.port;
  int r = ntlcc::OpenPort("com", settings_.port, settings_.baud, 8, settings_.parity, settings_.stopBits,
                          settings_.inputSize, settings_.outputSize);
  if (r <= 0) return r;
  ntlcc::SetHandshake(settings_.port, ntlcc::kHandshakeNone);
  ntlcc::RaiseControlLines(settings_.port);
  ntlcc::SetBreakState(settings_.port, 0);
  return r;
}

std::string AddressTool::OpenFailureText(const char* text, int code, bool withCode) const {
  std::string out = text;
  if (withCode) out += std::to_string(code);
  // A port that is missing, busy or not permitted is named, so that the user can see
  // which device to fix (or which group to join).
  const std::string path = settings_.port > 0 ? platform::ComDevicePath(settings_.port - 1) : std::string();
  // Open failures are negative errno values, so the sign is turned for strerror.
  if (!path.empty() && code < 0)
    out += "\n" + platform::ShownPath(platform::FilePath(path)).Bytes() + ": " + std::strerror(-code);
  return out;
}

void AddressTool::GetAddress() {
  SetBusy(true);
  ShowCurrent(kCheckingText);
  if (int r = OpenIfClosed(); r <= 0) {
    ui_.ShowMessage(MessageKind::kError, kCommsCaption, OpenFailureText(kOpenFailedGet, r, true));
    // Nothing is being checked any more.
    ShowCurrent(kUnknownText);
    SetBusy(false);
    return;
  }
  Exchange(kGetCommand);
}

// The text is checked before the port is opened, so an invalid entry sends nothing and leaves the
// shown address alone.
void AddressTool::SetAddress(const std::string& newText) {
  SetBusy(true);
  const std::optional<std::string> digits = PadAddress(newText);
  if (!digits) {
    ui_.ShowMessage(MessageKind::kWarning, kInvalidCaption, kInvalidText);
    SetBusy(false);
    return;
  }
  const std::string command = SetCommand(*digits);
  if (int r = OpenIfClosed(); r <= 0) {
    ui_.ShowMessage(MessageKind::kError, kCommsCaption, OpenFailureText(kOpenFailedSet, r, false));
    SetBusy(false);
    return;
  }
  Exchange(command);
}

void AddressTool::Exchange(const std::string& command) {
  // Drops bytes left from an earlier exchange, such as a late reply, which would otherwise be read
  // as the answer to this command.
  ntlcc::PurgePort(settings_.port);
  ntlcc::SendText(settings_.port, command.c_str());

  settings_.replyTime = 10;
  std::array<char, 64> buffer{};
  // ReceiveText leaves the buffer untouched when nothing arrives or the read fails. ParseReply
  // then sees this text, finds no end marker and reports no response.
  std::strcpy(buffer.data(), "ERROR");
  // Terminator 0 means none: the read ends at 17 bytes, a whole address reply, or after 10 tenths,
  // one second.
  ntlcc::ReceiveText(settings_.port, buffer.data(), buffer.size(), 0, kReplyBytes, settings_.replyTime);
  const Reply reply = ParseReply(buffer.data());

  switch (reply.kind) {
    case ReplyKind::kNoResponse:
      // Busy ends before the box opens, so the box appears with the normal cursor already
      // restored.
      SetBusy(false);
      ui_.ShowMessage(MessageKind::kWarning, kReplyCaption, NoResponseText());
      ShowCurrent(kUnknownText);
      break;
    case ReplyKind::kAddress:
      ShowCurrent(reply.address);
      SetBusy(false);
      break;
    case ReplyKind::kWrongResponse:
      SetBusy(false);
      ui_.ShowMessage(MessageKind::kWarning, kReplyCaption, WrongResponseText());
      ShowCurrent(kUnknownText);
      break;
  }
}

}  // namespace moravi
