#include "tools/instsim/bench/LinkBench.h"

#include "fluvian/link/IoLog.h"
#include "fluvian/shell/ProgramSettings.h"

namespace simbench {
namespace {

void DefaultLinkSettings() {
  ProgramSettings.numMsgRetry = 3;
  ProgramSettings.ioLogEnabled = 0;
}

}  // namespace

LinkBench::LinkBench(const platform::LocalTime& start) : SimBench(start) {
  SetLinkUi(&ui);
  DefaultLinkSettings();
}

LinkBench::~LinkBench() {
  // The link closes while the far end is still whole (the hang-up reaches it).
  ClosePort();
  SetLinkUi(nullptr);
  IoLogClose();
  IoLogForgetSecrets();
  IoLogResetRun();
  DefaultLinkSettings();
}

int LinkBench::OpenDirect(int baud, int timeoutSeconds) { return OpenDirectPort(0, baud, timeoutSeconds); }

int LinkBench::OpenModem(const std::string& init, const std::string& number, int waitSeconds) {
  return OpenModemPort(0, 9600, "Modem", init, number, waitSeconds);
}

}  // namespace simbench
