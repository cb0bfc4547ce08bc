#pragma once
// The program's one connection to a field instrument: a serial port cabled straight to
// the instrument or to a Hayes modem that dials it, the command layer that sends "?"
// commands and collects their replies, the bulk transfers, and answer mode for
// instruments that call in. At most one link exists; CurrentLink() gives it.
#include <cstdint>
#include <memory>
#include <string>

#include "fluvian/link/CPP_ALL/COMLINK/HayesModem.h"
#include "fluvian/link/CPP_ALL/COMLINK/PortStream.h"
#include "platform/system/PathText.h"

struct CallInReport;

// Results of the link that the shell's code list does not name.
constexpr int LINK_RC_UNKNOWN_MODE = 1;
constexpr int LINK_RC_NO_UPLOAD_ACK = 37;

// The reply text holds at most this many characters.
constexpr size_t kReplyTextMax = 34999;

// The link's serial port: its idle step serves the GUI and notices the user's cancel.
class LinkPort : public SerialPort {
 public:
  explicit LinkPort(uint32_t portIndex);
  // 0, or -1 once the user cancelled (Esc or the busy window's cancel).
  int Idle() override;

  bool UserAbort() const { return userAbort_ != 0; }
  void SetUserAbort() { userAbort_ = 1; }
  void ClearUserAbort() { userAbort_ = 0; }
  // While quiet, the idle step neither pumps the GUI nor notices a cancel (the hang-up
  // must go out whole).
  void SetQuiet(bool quiet) { quiet_ = quiet; }
  // While a call is up, every wait watches the carrier: its loss ends the wait at once
  // rather than after the wait's full time-out.
  void WatchCarrier(bool on) {
    watchCarrier_ = on;
    carrierLost_ = false;
  }
  bool CarrierLost() const { return carrierLost_; }

 private:
  uint32_t userAbort_ = 0;
  bool quiet_ = false;
  bool watchCarrier_ = false;
  bool carrierLost_ = false;
};

class InstrumentLink final : public HayesModem {
 public:
  InstrumentLink(uint32_t portIndex, uint32_t baud);
  ~InstrumentLink();
  InstrumentLink(const InstrumentLink&) = delete;
  InstrumentLink& operator=(const InstrumentLink&) = delete;

  // The init string gets "E1V1" appended; the name is cut to 39 characters. False (and
  // nothing changed) when the init string with "E1V1" does not fit its field.
  bool SetModemStrings(const std::string& init, const std::string& modemName);

  // mode 0 direct, 1 modem. Result codes of the shell's code list.
  int Connect(int mode, uint32_t baud, const char* phoneNumber, int waitSeconds);
  int IsConnected();
  int WaitForLine(int seconds);
  int HangUp() override;

  // The command layer.
  int SendCommand(const char* command, int timeoutMs, const char* endMarker, bool checkLine);
  int SendCommandTwoDone(const char* command, int timeoutMs, bool checkLine);
  int ReadReplyLine(int timeoutMs);
  int SendAndReadBytes(const char* command, int byteTimeoutMs, int count);
  int ReceiveFile(const platform::FilePath& path, uint32_t words, bool checkLine);
  int QueryProgramVersion();
  int ReadWholeProgram(uint32_t& length);
  int SendFadatcCommand(const char* channelId);
  int SendLstdatcCommand(const char* channelId);

  // Program upload, cells and memory download of the data transfer units.
  int SendProgram(const uint8_t* program, uint32_t length, int version);
  int SendCellCommand(int cellIndex);
  int DownloadMemory(const platform::FilePath& directory, int cellNumber, int family);
  void ClearAbort();

  // Answer mode.
  int StartAnswerMode(uint32_t baud, int seconds);
  int CarrierPresent();
  // 1 when a caller is on the line: the carrier on a port with modem lines; on a port
  // without them (carrier always reads present) a "RING" or "CONNECT" line from the
  // modem, taken without waiting. 0 otherwise; never starts a wait.
  int CallComing();
  int ReadCallInReport(CallInReport& report, int& eventCount);
  int StopAnswerMode();

  const std::string& ReplyText() const { return reply_; }
  // Zeros the reply and the line buffers it was read through (it held a secret).
  void WipeReply();
  bool UserAbort() const { return port_->UserAbort(); }
  // False when the port could not be opened (the port tells why).
  bool PortOpen() const { return port_->IsOpen(); }
  int NoResponseCode() const { return noResponse_; }
  bool IsOnline() const { return online_ != 0; }
  bool ConnectedFlag() const { return connected_ != 0; }
  uint32_t PortIndex() const { return portIndex_; }
  uint32_t Baud() const { return baud_; }
  const ModemDescription& LinkDescription() const { return modemDescription_; }
  PortStream* LinkStream() const { return portStream_.get(); }
  LinkPort* Port() const { return port_.get(); }

  // A failed transfer's code as a result code; the user's cancel gives 43.
  int MapTransferResult(int transferCode) const;
  // A transfer that was cut short or came damaged, as the line in use tells it: a
  // transfer error on a cable; on a modem line the lost carrier, else the modem's error.
  int BrokenTransfer(bool carrierLost) const;

 private:
  // The modem's own command sender stays out of the link's interface: a command to the
  // instrument goes through the command layer above.
  using HayesModem::SendCommand;

  // Reads modem answers for the acknowledgement of the command just sent ("OK" or "0"
  // as a whole line; the echo and blank lines do not count). 1 acknowledged, 0 not, or
  // a negative code when the read failed.
  int AwaitModemAck(bool testPartial);
  int ModemSetupCommand(const char* shown, const char* command, bool withPrefix, bool required, bool testPartial);
  int ReadReplyLines(int timeoutMs, const char* endMarker, bool checkLine);
  // True for the modem's "NO CARRIER" line on a dialled call over a port without modem
  // lines, where the carrier cannot be seen.
  bool CallDroppedText(const std::string& line) const;
  int ReadLineInto(std::string& line, int max, int timeoutMs);
  void SendLine(const std::string& text);
  int ReadLinesUntilDone();
  int ReceiveDiscardedBlock();

  std::unique_ptr<LinkPort> port_;
  ModemDescription modemDescription_;
  uint32_t online_ = 0;
  uint32_t connected_ = 0;
  uint32_t portIndex_;
  uint32_t baud_;
  int noResponse_ = 42;
  std::string reply_;
  std::unique_ptr<PortStream> portStream_;
  std::unique_ptr<LineSettings> lineSettings_;
  std::unique_ptr<LineControl> lineControl_;
  std::string work_;          // one line being read
  std::string callText_;      // a modem line of answer mode not yet whole
  bool connectSeen_ = false;  // the call check took the modem's "CONNECT"
};

// The three ways of opening the current link.
enum class LinkWay {
  kDirect,       // a cable straight to the instrument
  kModemDial,    // a modem that dials the instrument
  kModemAnswer,  // a modem that answers instruments calling in (answer mode)
};
struct LinkOpening {
  LinkWay way = LinkWay::kDirect;
  int portIndex = 0;
  int baud = 0;
  // Direct: the time-out; dial: the modem's wait for carrier; answer: the same register.
  int waitSeconds = 0;
  std::string modemName;
  std::string initString;  // without the leading "AT"
  std::string phoneNumber;
};

// The one way to open the current link: it closes any older link, opens the I/O log
// when it is enabled and writes the opening there, builds the link, connects it the
// chosen way and ends with the current link connected (0) or none (the failure's code, logged).
// A port that cannot be opened ends it at once with RC_COM_PORT_ERROR: the message,
// which names the device and the system's reason, is shown (ShowMessage), written to the
// I/O log and kept for the caller. While an exchange serves the windows (ExchangeGuard.h)
// it gives RC_EXCHANGE_RUNNING and ClosePort leaves the link to the running exchange.
int OpenLink(const LinkOpening& opening);
int OpenDirectPort(int portIndex, int baud, int timeoutSeconds);
int OpenModemPort(int portIndex, int baud, const std::string& modemName, const std::string& initString,
                  const std::string& phoneNumber, int waitSeconds);
// Answer mode for instruments that call in, with the modem name "Generic".
int OpenAnswerPort(int portIndex, int baud, const std::string& initString, int waitSeconds);
// True when the open that gave rc has told the user why already (a port the system
// refused); the caller shows the code's message otherwise.
bool OpenFailureShown(int rc);
void ClosePort();
// The link in use, or nullptr: only OpenLink makes it and only ClosePort ends it.
InstrumentLink* CurrentLink();

// The message of the last open whose port could not be opened; empty after an open
// that got its port.
const std::string& LastPortOpenFailure();
// Why a port could not be opened, for the user: the device path, the system's reason
// and what to do about it (the dialout group for a permission refused).
std::string PortOpenFailureText(const SerialPort& port);
// The same for the port of a link that is open already (another window holds it).
std::string PortInUseText(const SerialPort& port);
// True when a link is open (a console, a scheduled call or the call-in report holds it):
// the user is told so with the link's port text. A new connection would close that link
// under its window.
bool LinkInUseShown();
// The same for a port that the check before a connection cannot open (the port index's
// device as the settings name it); empty when the device opens.
std::string PortProbeFailureText(int portIndex);
// The message of a port the check refused, followed on its own line by that reason.
std::string WithPortReason(const std::string& message, int portIndex);

// Ends a cancel request (Esc) with the operation it was made in: the current link's
// abort state and the busy windows' flag are cleared.
void EndCancelRequest();

// Installs the hook through which looking up the text of result 43 clears the current
// link's abort state. Every link construction installs it too.
void InstallLinkAbortHook();
