/*
 * Checks the text rules of the address tool and what it reports when a port will not open. Tables
 * run the plain functions: typed text to padded digits and command, reply text to a kind and an
 * address, list positions to ports and baud rates. The last test drives a whole AddressTool with a
 * user interface that records its calls and a device opener that refuses every port, so no serial
 * device is needed. That opener is a process-wide hook, set before the tool runs and cleared
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "moravi/AddressTool.h"
#include "moravi/ntlcc/Ntlcc.h"
#include "platform/serial/SerialDevice.h"
#include "platform/system/Settings.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/TestSupport.h"

using namespace moravi;

// One to three digits worth at most 247 pass and are filled with zeros, so "12" becomes "012".
// Empty text means "001", while "0" is an address of its own. Blanks and signs are refused, not
// trimmed.
TEST(AddressText, PaddingAndRange) {
  struct Case {
    const char* typed;
    const char* sent;  // nullptr: refused
  };
  const Case cases[] = {
      {"5", "005"},    {"", "001"},      {"0", "000"},     {"12", "012"},    {"247", "247"},
      {"007", "007"},  {"248", nullptr}, {"300", nullptr}, {"999", nullptr}, {"1000", nullptr},
      {"1x", nullptr}, {"-1", nullptr},  {" 5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto digits = PadAddress(c.typed);
    if (!c.sent) {
      // The value is read only when the expectation fails, which is just when there is one to
      // print.
      EXPECT_FALSE(digits.has_value()) << *digits;
      continue;
    }
    ASSERT_TRUE(digits.has_value());
    EXPECT_EQ(*digits, c.sent);
    // The command ends in line feed and then carriage return, in that order.
    EXPECT_EQ(SetCommand(*digits), std::string("?MADDRSET=") + c.sent + "\n\r");
  }
}

TEST(AddressText, Replies) {
  struct Case {
    std::string reply;
    ReplyKind kind;
    const char* address;
  };
  // An address needs the whole marker "\n\rDONE\n\r" at offset 2 or later, three digits right
  // before it and "ADDR=" somewhere in the text. Without such a marker the reply counts as none;
  // with it but no good address, as wrong. The literal with a NUL is split because "\03" would be
  // one octal escape, and its length is given because the NUL would end it early: 9 bytes and 8 of
  // marker make 17.
  const Case cases[] = {
      {"MADDR=005\n\rDONE\n\r", ReplyKind::kAddress, "005"},
      {"MADDR=247\n\rDONE\n\rMORE", ReplyKind::kAddress, "247"},
      {"ERROR", ReplyKind::kNoResponse, ""},
      {"", ReplyKind::kNoResponse, ""},
      {"MADDR=005\n\rDON", ReplyKind::kNoResponse, ""},
      {"MADDR=005\n\r", ReplyKind::kNoResponse, ""},
      {"\n\rDONE\n\rADDR=1", ReplyKind::kNoResponse, ""},   // marker at 0
      {"x\n\rDONE\n\rADDR=1", ReplyKind::kNoResponse, ""},  // marker at 1
      {"xy\n\rDONE\n\r", ReplyKind::kWrongResponse, ""},    // marker at 2, no address
      {"INVALID\n\rDONE\n\r", ReplyKind::kWrongResponse, ""},
      {"MADR=005\n\rDONE\n\r", ReplyKind::kWrongResponse, ""},
      {"\n\rDONE123\n\rDONE\n\rADDR=", ReplyKind::kAddress, "123"},  // a later marker counts
      // Bytes damaged on a noisy line where the address stands.
      {"MADDR=00J\n\rDONE\n\r", ReplyKind::kWrongResponse, ""},
      {"MADDR= 12\n\rDONE\n\r", ReplyKind::kWrongResponse, ""},
      {"\n\rDONE\n\rx\n\rDONE\n\rADDR=", ReplyKind::kWrongResponse, ""},
      {std::string("MADDR=1\0"
                   "3\n\rDONE\n\r",
                   17),
       ReplyKind::kWrongResponse, ""},
  };
  for (const Case& c : cases) {
    // Printed with escapes, so control characters and the embedded NUL show in the trace.
    SCOPED_TRACE(testing::PrintToString(c.reply));
    const Reply r = ParseReply(c.reply);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.address, c.address);
  }
}

TEST(AddressText, Lists) {
  EXPECT_EQ(PortItems(), (std::vector<std::string>{"", "COM 1", "COM 2", "COM 3", "COM 4"}));
  EXPECT_EQ(BaudItems(), (std::vector<std::string>{"  1,200", "  2,400", "  4,800", "  9,600", "19,200"}));
  const int bauds[] = {1200, 2400, 4800, 9600, 19200};
  // Both lists have five items, so one loop covers them. A port's position is its number, with the
  // empty item as 0, so the items cannot be reordered alone.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(BaudOfIndex(i), bauds[i]);
    EXPECT_EQ(PortOfIndex(i), i);
  }
  // A Qt combo box gives -1 when nothing is selected; that falls back to 19200.
  EXPECT_EQ(BaudOfIndex(-1), 19200);
  EXPECT_EQ(PortItems()[kDefaultPortIndex], "COM 1");
  EXPECT_EQ(BaudItems()[kDefaultBaudIndex], "19,200");
}

namespace {

struct RecordingUi : AddressUi {
  void SetBusy(bool busy) override { busyChanges.push_back(busy); }
  void ShowCurrentAddress(const std::string& text) override { shown.push_back(text); }
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    messages.push_back({kind, caption, text});
  }
  struct Message {
    MessageKind kind;
    std::string caption, text;
  };
  std::vector<bool> busyChanges;
  std::vector<std::string> shown;
  std::vector<Message> messages;
};

}  // namespace

// A port that cannot be opened is reported with the device it stands for; nothing is
// left looking busy or "Checking".
TEST(AddressTool, OpenFailuresNameTheDevice) {
  testsupport::TestDirs dirs;
  ASSERT_TRUE(platform::SettingsStore::WriteString("Ports", "COM2", "/dev/ttyUSB7"));
  // The same error comes back for every index, so the device names in the messages must come from
  // the settings.
  platform::SetComDeviceOpener([](int, int& err) -> std::unique_ptr<platform::SerialDevice> {
    err = EACCES;
    return nullptr;
  });
  RecordingUi ui;
  {
    AddressTool tool(ui);
    tool.Start();
    tool.ChoosePort(2);
    tool.GetAddress();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Communications Error");
    // The negated errno follows the text without a space: EACCES is 13.
    EXPECT_EQ(ui.messages[0].text, "Error Opening COM Port-13\n/dev/ttyUSB7: Permission denied");
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"Unknown", "Checking", "Unknown"}));
    EXPECT_FALSE(tool.Busy());

    tool.SetAddress("9");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Unable To Open COM Port\n/dev/ttyUSB7: Permission denied");

    // The empty port item names no device.
    tool.ChoosePort(0);
    tool.GetAddress();
    ASSERT_EQ(ui.messages.size(), 3u);
    // The opener would have said EACCES, so -ENODEV shows that port 0 is turned down before the
    // opener is asked.
    EXPECT_EQ(ui.messages[2].text, "Error Opening COM Port" + std::to_string(-ENODEV));

    // The device is named in the message's own letters (the messages are Windows-1252).
    ASSERT_TRUE(platform::SettingsStore::WriteString("Ports", "COM3", "/dev/Mätstation Åby/ttyÖ1"));
    tool.ChoosePort(3);
    tool.GetAddress();
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].text,
              platform::Utf8ToCp1252("Error Opening COM Port-13\n/dev/Mätstation Åby/ttyÖ1: Permission denied"));

    // The port could not be opened either, yet the message is about the entry: the range is
    // checked before the open.
    tool.SetAddress("248");
    ASSERT_EQ(ui.messages.size(), 5u);
    EXPECT_EQ(ui.messages[4].kind, MessageKind::kWarning);
    EXPECT_EQ(ui.messages[4].caption, "Invalid Entry");
    EXPECT_EQ(ui.messages[4].text, "MODBUS Address Must be a integer\nnumber betweeen 0 and 247 !");
  }
  platform::SetComDeviceOpener({});
  // The record starts with a false, and then each true is followed by a false, so odd positions
  // hold true and no request leaves the tool busy.
  for (size_t i = 0; i < ui.busyChanges.size(); ++i) EXPECT_EQ(ui.busyChanges[i], i % 2 == 1) << i;
  EXPECT_FALSE(ui.busyChanges.back());
}
