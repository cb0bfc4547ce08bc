// The flow meter's answers to the address questions, over any bytes: straight into the
// reply reader, and through a get and a set on the port. An address is three characters
// from a reply that holds the end marker; after each exchange the tool is no longer busy
// and shows an address or "Unknown".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/link/FuzzPeer.h"
#include "moravi/AddressTool.h"

namespace {

struct QuietUi : moravi::AddressUi {
  void SetBusy(bool) override {}
  void ShowCurrentAddress(const std::string&) override {}
  void ShowMessage(moravi::MessageKind, const std::string&, const std::string&) override {}
};

void CheckReply(std::string_view bytes) {
  const moravi::Reply r = moravi::ParseReply(bytes);
  const bool marked = bytes.size() >= 2 && bytes.find(moravi::kReplyEnd, 2) != std::string_view::npos;
  switch (r.kind) {
    case moravi::ReplyKind::kNoResponse:
      if (marked || !r.address.empty()) std::abort();
      break;
    case moravi::ReplyKind::kWrongResponse:
      if (!marked || !r.address.empty()) std::abort();
      break;
    case moravi::ReplyKind::kAddress:
      if (!marked || r.address.size() != 3 || bytes.find("ADDR=") == std::string_view::npos) std::abort();
      break;
  }
}

void CheckShown(const moravi::AddressTool& tool) {
  if (tool.Busy()) std::abort();
  const std::string& shown = tool.CurrentAddress();
  if (shown != moravi::kUnknownText && shown.size() != 3) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckReply(std::string_view(reinterpret_cast<const char*>(data), size));

  FuzzSerial serial;
  {
    FuzzPeer peer(serial.pair, data, size);
    QuietUi ui;
    moravi::AddressTool tool(ui);
    tool.Start();
    tool.GetAddress();
    CheckShown(tool);
    tool.SetAddress("17");
    CheckShown(tool);
    tool.Close();
  }
  return 0;
}
