// Answer mode: the PC plays a reporting base unit for instruments that call in.
#include <cstdio>
#include <cstring>

#include "fluvian/link/CallInReport.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

constexpr int kCallLineMs = 30000;

bool Contains(const char* text, const char* key) { return std::strstr(text, key) != nullptr; }

}  // namespace

int InstrumentLink::StartAnswerMode(uint32_t baud, int seconds) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  online_ = 1;
  callText_.clear();
  connectSeen_ = false;
  lineSettings_->Set(baud <= 9600 ? baud : 19200, 'N', 8, 1);
  SetCommandDelay(1000);
  int init = Initialize(portStream_.get(), &modemDescription_);
  if (init == COMM_ERR_MODEM_NO_RESPONSE) return RC_MODEM_NOT_RESPONDING;
  if (init == COMM_ERR_NOT_SUPPORTED) return RC_AT_COMMAND_UNSUITED;
  if (init != 0) return UserAbort() ? RC_USER_ABORT : RC_NO_MODEM_CONTACT;

  std::string initLine = "AT" + modemDescription_.init;
  char waitLine[32];
  std::snprintf(waitLine, sizeof waitLine, "ATS7=%d", seconds);
  struct Step {
    const char* shown;
    const char* sent;
    bool prefix;
  };
  const Step steps[] = {
      {"AT&F", "&F", true},        {"ATE1V1", "E1V1", true}, {initLine.c_str(), initLine.c_str(), false},
      {waitLine, waitLine, false}, {"ATS0=1", "S0=1", true},
  };
  for (const Step& s : steps)
    if (int rc = ModemSetupCommand(s.shown, s.sent, s.prefix, true, false); rc != 0) return rc;
  return 0;
}

int InstrumentLink::CarrierPresent() {
  lineControl_->ReadStatus();
  return lineControl_->CarrierDetect() ? 1 : 0;
}

int InstrumentLink::CallComing() {
  if (port_->HasModemLines()) return CarrierPresent();
  if (ExchangeRunning()) return 0;
  // Without modem lines the carrier always reads present: the modem's own result text
  // tells that a call rings or has been answered. Bytes are taken one at a time up to the
  // end of such a line, so what the caller sends after "CONNECT" stays for the read.
  for (;;) {
    int c = portStream_->ReadChar(0);
    if (c < 0) return 0;
    if (c == '\n') continue;
    if (c != '\r') {
      if (callText_.size() < 80) callText_ += char(c);
      continue;
    }
    std::string line;
    line.swap(callText_);
    if (Contains(line.c_str(), "CONNECT")) {
      connectSeen_ = true;
      return 1;
    }
    if (Contains(line.c_str(), "RING")) return 1;
  }
}

int InstrumentLink::ReadCallInReport(CallInReport& report, int& eventCount) {
  // Every call starts from an empty record: nothing of an earlier caller may show.
  report = CallInReport{};
  eventCount = 0;
  if (ExchangeRunning()) return RefuseNestedExchange();
  char line[82];
  // The next modem line that is not blank; false when none came in time.
  auto nextLine = [&]() {
    for (;;) {
      int left = ReadLine(line, 81, kCallLineMs);
      if (left < 0) return false;
      if (line[0] != '\0') {
        reply_ = line;
        return true;
      }
      if (left == 0) return false;
    }
  };
  auto finish = [&](int result) {
    eventCount = report.eventCount;
    port_->WatchCarrier(false);
    {
      port_->SetQuiet(true);
      HayesModem::HangUp();
      port_->SetQuiet(false);
    }
    return result;
  };

  // The modem's "CONNECT" may have been taken already by the call check.
  const bool connected = connectSeen_;
  connectSeen_ = false;
  while (!connected) {
    if (!nextLine()) return finish(1);
    if (Contains(line, "CONNECT")) break;
  }
  // A caller that drops the line ends the call at once.
  port_->WatchCarrier(true);
  if (!nextLine()) return finish(1);
  if (!Contains(line, "?WHO")) return finish(0);
  for (const char* answer : {"BROOKLETII", "DONE"}) {
    portStream_->WriteLine(answer, -3);
    IoLogSent(std::string(answer) + "\r\n");
  }
  for (;;) {
    if (!nextLine()) return finish(1);
    IoLogResponse(line);
    if (report.AddLine(line)) break;
  }
  return finish(0);
}

int InstrumentLink::StopAnswerMode() {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (HayesModem::SendCommand("S0=0", true) != 0) return 1;
  int ack = AwaitModemAck(false);
  if (ack != 1) return RC_MODEM_SETUP_FAILED;
  CurrentLinkUi().AddActivityLine(LangText(LANG_OK));
  return 0;
}
