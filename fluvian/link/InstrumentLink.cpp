/*
 * Owns the one link to an instrument, by cable or modem, from opening to closing. OpenLink checks
 * the request, closes the link in use, makes a new one and sets it up through Connect or
 * StartAnswerMode; a failure on the way closes it again through FinishOpen. While the port waits,
 * LinkPort::Idle serves the windows and notes a user's cancel or a lost carrier, which later
 * decide the code returned. Opening, connecting, hanging up and closing are refused while windows
 * are served from inside an exchange. Port failures are also put into words for the user here.
 */
#include "fluvian/link/InstrumentLink.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "fluvian/link/CPP_ALL/TRANSFER/TransferErrors.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/PortMap.h"
#include "platform/system/Clock.h"
#include "platform/system/GuardedSecret.h"
#include "platform/system/PathText.h"

namespace {
// The link in use: made by OpenLink, ended by ClosePort and by nothing else.
InstrumentLink* current = nullptr;
}  // namespace

InstrumentLink* CurrentLink() { return current; }

namespace {

constexpr uint32_t kMaxModemBaud = 19200;
constexpr int kConnectWaitMs = 90000;
constexpr int kAckReads = 5;
constexpr int kAckReadMs = 5000;
constexpr size_t kModemNameMax = 39;

// The link's own modem: the command strings every dial-out and answer mode use.
ModemDescription LinkModemDescription() {
  ModemDescription d;
  d.name = "Zoom";
  d.prefix = "AT";
  d.suffix = "\r";
  d.init = "&FS7=90S37=9S11=50";
  d.toneDial = "DT";
  d.pulseDial = "DP";
  d.hangUp = "~~~+++~~~ATH0";
  d.reset = "Z";
  d.setRegister = "S%d=%d?";
  d.queryRegister = "S%d?";
  d.autoAnswerOn = "S0=1";
  d.autoAnswerOff = "S0=0";
  d.answer = "A";
  d.echoOn = "E1";
  d.echoOff = "E0";
  d.online = "O";
  d.onHook = "H0";
  d.offHook = "H1";
  d.numericResults = "V0";
  d.verboseResults = "V1";
  return d;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

bool Contains(const char* text, const char* key) { return std::strstr(text, key) != nullptr; }

// While the modem hangs up, a pending cancel must not cut the hang-up string short:
// the line would stay open.
class HangUpGuard {
 public:
  // Quiet makes Idle pass over both the cancel and the carrier check. The destructor switches it
  // off without looking at what it was before, so two guards on one port must not overlap.
  explicit HangUpGuard(LinkPort& port) : port_(port) { port_.SetQuiet(true); }
  ~HangUpGuard() { port_.SetQuiet(false); }

 private:
  LinkPort& port_;
};

}  // namespace

// Clears the cancel mark when the hook fires, so that it does not carry over into the next
// exchange. Each new link installs the hook again; it looks up the link at the time of the call
// and so keeps no pointer to an old one.
void InstallLinkAbortHook() {
  SetUserAbortReportedHook([] {
    if (CurrentLink()) CurrentLink()->ClearAbort();
  });
}

LinkPort::LinkPort(uint32_t portIndex) : SerialPort(portIndex, 4096, 2048) {}

// Answers -1 to break off the port's wait and 0 to let it go on. The guard covers the whole step,
// since PumpOneEvent may run a window's handler that would start an exchange of its own.
int LinkPort::Idle() {
  ServingWindows serving;
  if (watchCarrier_ && !quiet_ && ModemStatus(0x80) == 0) {
    carrierLost_ = true;
    return -1;
  }
  if (!quiet_) {
    LinkUi& ui = CurrentLinkUi();
    // A cancel already requested is enough, and no event is pumped then. The beep sounds just for
    // the first notice; userAbort_ stays set until ClearAbort.
    if (ui.AbortRequested() || ui.PumpOneEvent()) {
      if (!userAbort_) ui.Beep();
      userAbort_ = 1;
      return -1;
    }
  }
  SerialPort::Idle();
  return 0;
}

InstrumentLink::InstrumentLink(uint32_t portIndex, uint32_t baud) : portIndex_(portIndex), baud_(baud) {
  InstallLinkAbortHook();
  // Room for the longest reply from the start: a reply is never moved, so wiping it wipes
  // its only copy.
  reply_.reserve(kReplyTextMax + 1);
  work_.reserve(kReplyTextMax + 1);
  port_ = std::make_unique<LinkPort>(portIndex);
  portStream_ = std::make_unique<PortStream>(port_.get());
  lineSettings_ = std::make_unique<LineSettings>(portStream_.get());
  lineControl_ = std::make_unique<LineControl>(portStream_.get());
  lineSettings_->Set(baud, 'N', 8, 1);
  // A DTR pulse resets the instrument's serial interface before the first command.
  lineControl_->SetDtr(0);
  platform::CurrentClock().Sleep(500);
  lineControl_->SetDtr(1);
  port_->Purge(0, 0);
  port_->Purge(1, 0);
  reply_.clear();
  online_ = 0;
  connected_ = 0;
  noResponse_ = RC_NO_RESPONSE;
  modemDescription_ = LinkModemDescription();
}

InstrumentLink::~InstrumentLink() {
  if (online_ && stream_) {
    lineControl_->ReadStatus();
    if (lineControl_->CarrierDetect()) {
      HangUpGuard quiet(*port_);
      HayesModem::HangUp();
    }
  }
  lineControl_.reset();
  lineSettings_.reset();
  portStream_.reset();
  port_.reset();
}

// Connect looks for words such as OK and CONNECT, so E1V1 (echo on, results as words) is added to
// whatever init string is given. A text that no longer fits changes nothing and gives false; a
// modem name is cut to 39 characters.
bool InstrumentLink::SetModemStrings(const std::string& init, const std::string& modemName) {
  std::string full = init + "E1V1";
  if (full.size() >= ModemDescription::kInitSize) return false;
  modemDescription_.init = full;
  modemDescription_.name = modemName.substr(0, kModemNameMax);
  return true;
}

// Gives 1 for an acknowledgement, 0 for none, and the negative code of a failed read. Only OK or 0
// as the whole line counts; other lines, such as ERROR, use up a read and the search goes on.
int InstrumentLink::AwaitModemAck(bool testPartial) {
  std::string echo = CommandBuffer();
  const std::string& suffix = modemDescription_.suffix;
  if (!suffix.empty() && echo.size() >= suffix.size() &&
      echo.compare(echo.size() - suffix.size(), suffix.size(), suffix) == 0)
    echo.resize(echo.size() - suffix.size());
  char line[41];
  int reads = 0;
  // Blank lines and the echo are not answers; the bound keeps a chattering modem from
  // holding the loop.
  for (int calls = 0; reads < kAckReads && calls < 4 * kAckReads; ++calls) {
    int left = ReadLine(line, 40, kAckReadMs);
    if (left < 0) return left;
    std::string text = line;
    // A result of 0 always uses up one of the five reads, so a modem that stays silent is given up
    // after five. The text that came with it counts only when testPartial allows it.
    if (left == 0) {
      ++reads;
      if (testPartial && (text == "OK" || text == "0")) return 1;
      continue;
    }
    if (text.empty() || text == echo) continue;
    ++reads;
    if (text == "OK" || text == "0") return 1;
  }
  return 0;
}

// Sends one setup command and shows it in the activity lines, followed by OK once it is
// acknowledged. Without an acknowledgement the setup fails only if the command is required; a
// failed send or read ends it in either case, as a cancel if the user asked for one.
int InstrumentLink::ModemSetupCommand(const char* shown, const char* command, bool withPrefix, bool required,
                                      bool testPartial) {
  LinkUi& ui = CurrentLinkUi();
  ui.AddActivityLine(shown);
  if (HayesModem::SendCommand(command, withPrefix) != 0) return UserAbort() ? RC_USER_ABORT : RC_MODEM_SETUP_FAILED;
  int ack = AwaitModemAck(testPartial);
  if (ack < 0) return UserAbort() ? RC_USER_ABORT : RC_MODEM_SETUP_FAILED;
  if (ack == 0) return required ? RC_MODEM_SETUP_FAILED : 0;
  ui.AddActivityLine(LangText(LANG_OK));
  return 0;
}

// Mode 0 sets the line and waits for the instrument's DSR. Mode 1 sets up the modem step by step,
// dials and waits for a result line; each failure in that last wait goes through giveUp, which
// hangs up before the code is returned.
int InstrumentLink::Connect(int mode, uint32_t baud, const char* phoneNumber, int waitSeconds) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (mode == 0) {
    lineSettings_->Set(baud, 'N', 8, 1);
    noResponse_ = RC_NO_RESPONSE;
    return IsConnected() ? 0 : RC_NO_RESPONSE;
  }
  if (mode != 1) return LINK_RC_UNKNOWN_MODE;

  LinkUi& ui = CurrentLinkUi();
  noResponse_ = RC_LOGGER_NOT_RESPONDING;
  uint32_t capped = std::min(baud, kMaxModemBaud);
  lineSettings_->Set(capped, 'N', 8, 1);
  SetCommandDelay(1000);

  int init = Initialize(portStream_.get(), &modemDescription_);
  portStream_->PurgeInput(0);
  if (init == COMM_ERR_MODEM_NO_RESPONSE) return RC_MODEM_NOT_RESPONDING;
  if (init == COMM_ERR_NOT_SUPPORTED) return RC_AT_COMMAND_UNSUITED;
  // A cancel makes the commands fail like any other fault, so UserAbort is asked before the
  // general code is chosen.
  if (init != 0) return UserAbort() ? RC_USER_ABORT : RC_NO_MODEM_CONTACT;

  // The first command: a failed send means no contact at all.
  ui.AddActivityLine("AT&F");
  if (HayesModem::SendCommand("&F", true) != 0) return UserAbort() ? RC_USER_ABORT : RC_NO_MODEM_CONTACT;
  int ack = AwaitModemAck(true);
  if (ack < 0) return UserAbort() ? RC_USER_ABORT : RC_MODEM_SETUP_FAILED;
  if (ack == 0) return RC_MODEM_SETUP_FAILED;
  ui.AddActivityLine(LangText(LANG_OK));

  // &F has just put back the modem's factory settings, so echo, word results and the init string
  // can only be set after it.
  if (int rc = ModemSetupCommand("ATE1V1", "E1V1", true, true, false); rc != 0) return rc;
  std::string initLine = "AT" + modemDescription_.init;
  if (int rc = ModemSetupCommand(initLine.c_str(), initLine.c_str(), false, true, false); rc != 0) return rc;
  // Up to 2400 baud S37 is set by the speed: 5 for 1200, 6 for 2400 and 11 for any other. Above
  // that N1 and S37=0 are sent. None of these is required, so a modem that gives no OK to them is
  // still dialled.
  if (capped <= 2400) {
    const char* speed = capped == 1200 ? "S37=5" : capped == 2400 ? "S37=6" : "S37=11";
    std::string shown = Format("AT%s", speed);
    if (int rc = ModemSetupCommand(shown.c_str(), speed, true, false, false); rc != 0) return rc;
  } else {
    if (int rc = ModemSetupCommand("ATN1", "N1", true, false, false); rc != 0) return rc;
    if (int rc = ModemSetupCommand("ATS37=0", "S37=0", true, false, false); rc != 0) return rc;
  }
  // S7 is the modem's own wait for a carrier. The loop below keeps its own limit of 90000 ms,
  // whatever waitSeconds is.
  std::string waitLine = Format("ATS7=%d", waitSeconds);
  if (int rc = ModemSetupCommand(waitLine.c_str(), waitLine.c_str(), false, true, false); rc != 0) return rc;

  const char* number = phoneNumber ? phoneNumber : "";
  ui.AddActivityLine(Format("ATDT%s", number));
  int dial = Dial(number);
  if (dial == COMM_ERR_NOT_SUPPORTED) return RC_AT_COMMAND_UNSUITED;
  if (dial == COMM_ERR_BAD_ARGUMENT) return RC_MODEM_SETUP_FAILED;
  if (dial != 0) return UserAbort() ? RC_USER_ABORT : RC_MODEM_NOT_RESPONDING;
  ui.AddActivityLine(LangText(LANG_OK));

  auto giveUp = [this](int code) {
    HangUpGuard quiet(*port_);
    HayesModem::HangUp();
    online_ = 0;
    return code;
  };
  uint32_t start = platform::CurrentClock().TickCount();
  for (;;) {
    // Worked out anew for each line, so messages such as RINGING cannot stretch the total: after
    // 60000 ms there are 30000 left.
    int left = kConnectWaitMs - ElapsedSince(start);
    if (left <= 0) break;
    char line[82];
    int rc = ReadLine(line, 81, left);
    if (rc < 0) {
      if (UserAbort()) return giveUp(RC_USER_ABORT);
      continue;
    }
    if (Contains(line, "CONNECT")) {
      online_ = 1;
      connected_ = 1;
      // Only from here on does a missing carrier mean a loss. Watched any earlier, it would make
      // Idle break off the dialling itself.
      port_->WatchCarrier(true);
      return 0;
    }
    if (Contains(line, "BUSY")) return giveUp(RC_LINE_BUSY);
    if (Contains(line, "NO DIAL")) return giveUp(RC_NO_DIAL_TONE);
    if (Contains(line, "NO CARRIER")) return giveUp(RC_NO_CARRIER);
    if (rc == 0) break;
  }
  return giveUp(RC_NO_CARRIER);
}

int InstrumentLink::IsConnected() {
  if (online_) {
    lineControl_->ReadStatus();
    return lineControl_->CarrierDetect() ? 1 : 0;
  }
  return WaitForLine(20) == 0 ? 1 : 0;
}

int InstrumentLink::WaitForLine(int seconds) {
  constexpr int kPollMs = 200;
  // 20 seconds make 100 pauses of 200 ms. The line is read before the count is tested, so 0
  // seconds still gives one look.
  const int polls = seconds * (1000 / kPollMs);
  for (int poll = 0;; ++poll) {
    lineControl_->ReadStatus();
    if (lineControl_->Dsr()) return 0;
    if (UserAbort() || poll >= polls) return RC_NOT_CONNECTED;
    SleepWithIdle(portStream_.get(), kPollMs);
  }
}

int InstrumentLink::HangUp() {
  if (ExchangeRunning()) return RefuseNestedExchange();
  port_->WatchCarrier(false);
  if (connected_) {
    HangUpGuard quiet(*port_);
    HayesModem::HangUp();
    connected_ = 0;
  }
  online_ = 0;
  return 0;
}

// Both marks have to go: a request left in the UI would set the port's mark again at the next idle
// step.
void InstrumentLink::ClearAbort() {
  port_->ClearUserAbort();
  CurrentLinkUi().ClearAbortRequested();
}

void EndCancelRequest() {
  if (CurrentLink())
    CurrentLink()->ClearAbort();
  else
    CurrentLinkUi().ClearAbortRequested();
}

int InstrumentLink::MapTransferResult(int code) const {
  if (code == 0) return 0;
  if (UserAbort()) return RC_USER_ABORT;
  if (code == XFER_ERR_FILE_OPEN || code == XFER_ERR_FILE_WRITE) return RC_XMODEM_FILE_ERROR;
  if (code == XFER_ERR_TIMEOUT) return RC_XMODEM_TIMEOUT;
  return BrokenTransfer(code == XFER_ERR_CARRIER_LOST || port_->CarrierLost());
}

int InstrumentLink::BrokenTransfer(bool carrierLost) const {
  // On a cable nothing but the transfer itself can have failed: the modem's general error
  // would send the user looking for a modem that is not there.
  if (!online_) return RC_TRANSFER_ERROR;
  return carrierLost ? RC_NO_CARRIER : RC_MODEM_ERROR;
}

// The current link.

namespace {

// Kept outside the link, so the reason can still be read after a failed open has deleted it.
std::string& PortFailure() {
  static std::string text;
  return text;
}

void OpenIoLogIfEnabled() {
  if (IsIoLogEnabled()) IoLogOpen();
}

// The new link's port: when it could not be opened, the user learns why at once rather
// than waiting for an instrument that cannot answer.
int CheckPortOpened() {
  if (CurrentLink()->PortOpen()) {
    PortFailure().clear();
    return 0;
  }
  PortFailure() = PortOpenFailureText(*CurrentLink()->Port());
  IoLogText(PortFailure());
  ShowMessage(PortFailure(), true, ICON_ERROR);
  return RC_COM_PORT_ERROR;
}

int FinishOpen(int rc, bool settle) {
  if (rc != 0) {
    IoLogText("Failed to open port");
    ClosePort();
    return rc;
  }
  if (settle) platform::CurrentClock().Sleep(500);
  IoLogText("Port Opened");
  return 0;
}

// Refused before any port is touched: missing arguments, the emergency number, and
// texts that the modem's command fields cannot hold.
int CheckModemArguments(const LinkOpening& o) {
  constexpr size_t kDialTextSize = 40;  // the dial command's field, terminator included
  if (o.way == LinkWay::kModemDial) {
    if (o.initString.empty() || o.phoneNumber.empty() || o.phoneNumber == "911") return RC_MODEM_SETUP_FAILED;
    // With DT and the terminator counted, 37 characters are the longest number that fits: 2 + 37 +
    // 1 = 40.
    if (std::string("DT").size() + o.phoneNumber.size() + 1 > kDialTextSize) return RC_MODEM_SETUP_FAILED;
  }
  // The 4 are the E1V1 that SetModemStrings adds. The same limit is tested here, so OpenLink need
  // not look at that call's result.
  if (o.way != LinkWay::kDirect && o.initString.size() + 4 >= ModemDescription::kInitSize) return RC_MODEM_SETUP_FAILED;
  return 0;
}

std::string OpeningLine(const LinkOpening& o) {
  switch (o.way) {
    case LinkWay::kDirect:
      return Format("Opening Port: %d - Baud: %d  TimeOut(secs): %d", o.portIndex, o.baud, o.waitSeconds);
    case LinkWay::kModemDial:
      return Format("Opening Port: %d - Baud: %d  Modem: %s  Init: %s  Phone#: %s TimeOut(secs): %d", o.portIndex,
                    o.baud, o.modemName.c_str(), o.initString.c_str(), o.phoneNumber.c_str(), o.waitSeconds);
    case LinkWay::kModemAnswer:
      return Format("Opening Port: %d - Baud: %d  Modem: %s  Init: %s  Answer TimeOut(secs): %d", o.portIndex, o.baud,
                    o.modemName.c_str(), o.initString.c_str(), o.waitSeconds);
  }
  return {};
}

}  // namespace

// The arguments are checked before ClosePort, so a refused request leaves the open link as it is.
// The failure text is cleared even before that, so a reason from an earlier try cannot pass for
// this one's.
int OpenLink(const LinkOpening& o) {
  PortFailure().clear();
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (int rc = CheckModemArguments(o); rc != 0) return rc;
  ClosePort();
  OpenIoLogIfEnabled();
  IoLogText(OpeningLine(o));
  if (o.way == LinkWay::kDirect) IoLogText("Opening port");
  // Set before anything else is done with the link, because CheckPortOpened, FinishOpen and the
  // calls below find it through CurrentLink.
  current = new InstrumentLink(uint32_t(o.portIndex), uint32_t(o.baud));
  if (int rc = CheckPortOpened(); rc != 0) return FinishOpen(rc, false);
  switch (o.way) {
    case LinkWay::kDirect:
      return FinishOpen(CurrentLink()->Connect(0, uint32_t(o.baud), nullptr, o.waitSeconds), true);
    case LinkWay::kModemDial:
      CurrentLink()->SetModemStrings(o.initString, o.modemName);
      return FinishOpen(CurrentLink()->Connect(1, uint32_t(o.baud), o.phoneNumber.c_str(), o.waitSeconds), true);
    case LinkWay::kModemAnswer:
      // The modem settles after the DTR pulse before it is set up to answer.
      platform::CurrentClock().Sleep(500);
      CurrentLink()->SetModemStrings(o.initString, o.modemName);
      return FinishOpen(CurrentLink()->StartAnswerMode(uint32_t(o.baud), o.waitSeconds), false);
  }
  return FinishOpen(LINK_RC_UNKNOWN_MODE, false);
}

int OpenDirectPort(int portIndex, int baud, int timeoutSeconds) {
  LinkOpening o;
  o.way = LinkWay::kDirect;
  o.portIndex = portIndex;
  o.baud = baud;
  o.waitSeconds = timeoutSeconds;
  return OpenLink(o);
}

int OpenModemPort(int portIndex, int baud, const std::string& modemName, const std::string& initString,
                  const std::string& phoneNumber, int waitSeconds) {
  LinkOpening o;
  o.way = LinkWay::kModemDial;
  o.portIndex = portIndex;
  o.baud = baud;
  o.waitSeconds = waitSeconds;
  o.modemName = modemName;
  o.initString = initString;
  o.phoneNumber = phoneNumber;
  return OpenLink(o);
}

int OpenAnswerPort(int portIndex, int baud, const std::string& initString, int waitSeconds) {
  LinkOpening o;
  o.way = LinkWay::kModemAnswer;
  o.portIndex = portIndex;
  o.baud = baud;
  o.waitSeconds = waitSeconds;
  o.modemName = "Generic";
  o.initString = initString;
  return OpenLink(o);
}

// True when the user has already seen why, so a caller need not show a second message. An exchange
// refused as nested gives the same code, but OpenLink clears the text before refusing, which makes
// this false.
bool OpenFailureShown(int rc) { return rc == RC_COM_PORT_ERROR && !PortFailure().empty(); }

void ClosePort() {
  if (!CurrentLink()) return;
  // The running exchange holds the link: it stays until that exchange has ended.
  if (ExchangeRunning()) {
    RefuseNestedExchange();
    return;
  }
  CurrentLink()->HangUp();
  delete current;
  current = nullptr;
  IoLogText("Port Closed");
  IoLogClose();
}

const std::string& LastPortOpenFailure() { return PortFailure(); }

namespace {

// Puts device, port name and reason into one text; the index counts from 0, so 2 is shown as COM3.
// An err of 0 means the system gave no error, and alreadyOpen then chooses the reason.
std::string PortFailureText(const std::string& device, int portIndex, int err, bool alreadyOpen) {
  // The device is a path; the message shows it as window text.
  std::string text = "Serial port " + platform::ShownPath(platform::FilePath(device)).Bytes() + " (COM" +
                     std::to_string(portIndex + 1) + ") cannot be opened: ";
  if (err == 0) {
    // Refused before the system was asked: this program holds the port already.
    text += alreadyOpen ? "it is already open in this program." : "unknown reason.";
    return text;
  }
  text += std::strerror(err);
  text += '.';
  switch (err) {
    case EACCES:
    case EPERM:
      text +=
          " Your user may not use it: add yourself to the dialout group (usermod -aG dialout <user>) and log in again.";
      break;
    case EBUSY:
      text += " Another program is using it.";
      break;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      text += " Check that the device is connected and that the port setting names it.";
      break;
    case ENOTTY:
      text += " It is not a serial port.";
      break;
    default:
      break;
  }
  return text;
}

}  // namespace

namespace {
std::string DeviceOf(const SerialPort& port) {
  return port.DevicePath().empty() ? platform::ComDevicePath(int(port.PortIndex())) : port.DevicePath();
}
}  // namespace

std::string PortOpenFailureText(const SerialPort& port) {
  return PortFailureText(DeviceOf(port), int(port.PortIndex()), port.OpenErrno(),
                         port.LastError() == COMM_ERR_ALREADY_OPEN);
}

std::string PortInUseText(const SerialPort& port) {
  return PortFailureText(DeviceOf(port), int(port.PortIndex()), 0, true);
}

bool LinkInUseShown() {
  InstrumentLink* held = CurrentLink();
  if (!held) return false;
  ShowMessage(PortInUseText(*held->Port()), true, ICON_ERROR);
  return true;
}

std::string PortProbeFailureText(int portIndex) {
  const std::string device = platform::ComDevicePath(portIndex);
  if (device.empty()) return {};
  int err = 0;
  // O_NONBLOCK keeps open from waiting for a carrier, and O_NOCTTY keeps the port from becoming
  // the program's controlling terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
  } else {
    termios tio{};
    // A path that opens but is no terminal fails here with ENOTTY. The error is copied before
    // close, which may change errno.
    if (::tcgetattr(fd, &tio) != 0) err = errno;
    ::close(fd);
  }
  return err == 0 ? std::string() : PortFailureText(device, portIndex, err, false);
}

// A negative index stands for no port and gives the message unchanged, as does a port that can be
// opened. Only a blank after a full stop or colon turns into a line break, so a colon inside a
// device path stays as it is.
std::string WithPortReason(const std::string& message, int portIndex) {
  std::string why = portIndex < 0 ? std::string() : PortProbeFailureText(portIndex);
  if (why.empty()) return message;
  // A message window does not wrap: each part of the reason stands on a line of its own.
  for (size_t at = why.find_first_of(".:"); at != std::string::npos && at + 1 < why.size();
       at = why.find_first_of(".:", at + 1))
    if (why[at + 1] == ' ') why[at + 1] = '\n';
  return message + "\n" + why;
}

// A reply's bytes can stand in three places: the reply text, the work buffer and the port's
// received data. They have to be wiped together, or a copy stays behind.
void InstrumentLink::WipeReply() {
  platform::WipeString(reply_);
  platform::WipeString(work_);
  port_->WipeReceived();
}
