// The instrument on the current link as the program image sees it: the default source of
// ProgramImage::Load(3) and Save(3).
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ErrorCodes.h"

namespace {

// Looks the link up on every call: the link can be closed and reopened between the
// console's exchanges, and the image never keeps a link of its own.
class LinkProgramExchange : public ProgramExchange {
 public:
  bool IsConnected() override { return CurrentLink() && CurrentLink()->IsConnected() != 0; }

  int SendCommand(const std::string& command, int lineTimeoutMs, const std::string& endMarker,
                  bool checkConnection) override {
    if (!CurrentLink()) return RC_NOT_CONNECTED;
    return CurrentLink()->SendCommand(command.c_str(), lineTimeoutMs, endMarker.c_str(), checkConnection);
  }

  std::string_view Reply() override {
    return CurrentLink() ? std::string_view(CurrentLink()->ReplyText()) : std::string_view();
  }

  int ReadWholeProgram(int64_t& length) override {
    length = 0;
    if (!CurrentLink()) return RC_NOT_CONNECTED;
    uint32_t announced = 0;
    const int rc = CurrentLink()->ReadWholeProgram(announced);
    length = announced;
    return rc;
  }

  int SendProgram(std::span<const uint8_t> bytes, int length, int version) override {
    if (!CurrentLink()) return RC_NOT_CONNECTED;
    if (length < 0 || size_t(length) > bytes.size()) return RC_BAD_ARGUMENT;
    return CurrentLink()->SendProgram(bytes.data(), uint32_t(length), version);
  }

  // Waits on the link's port, so the user interface keeps being served meanwhile.
  void Pause(int ms) override {
    if (CurrentLink() && CurrentLink()->LinkStream()) SleepWithIdle(CurrentLink()->LinkStream(), ms);
  }
};

}  // namespace

ProgramExchange* CurrentLinkExchange() {
  static LinkProgramExchange exchange;
  return CurrentLink() ? &exchange : nullptr;
}
