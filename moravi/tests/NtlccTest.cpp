/*
 * Drives the port library, and then the address tool on top of it, over one end of a fake port
 * pair in virtual time. The fixture's opener hands out end 0 as COM 1, and the tests play the far
 * end by injecting bytes, taking what was written and hooking the waits. Timeouts of a second or
 * two are checked by tick counts, without real waiting. Open ports, the opener and the idle pump
 * belong to the process and not to a test, so they are put back at the end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "moravi/AddressTool.h"
#include "moravi/ntlcc/Ntlcc.h"
#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LineAssembler.h"

namespace {

// COM 1 is end 0 of a fake pair; time is virtual.
class Ntlcc : public ::testing::Test {
 protected:
  Ntlcc() : scoped_(clock_) {
    platform::SetComDeviceOpener([this](int index, int& err) -> std::unique_ptr<platform::SerialDevice> {
      // Counts refused tries as well, so a test can tell whether the library asked for a device at
      // all.
      ++opens_;
      // The index counts from 0, so COM 1 is index 0; any other port has no device. openErr_ makes
      // COM 1 itself fail.
      if (index != 0 || openErr_ != 0) {
        err = index != 0 ? ENODEV : openErr_;
        return nullptr;
      }
      return pair_.Take(0, err);
    });
  }
  ~Ntlcc() override {
    // A port left open would make the next test's Open() return -EBUSY, and its device comes from
    // pair_, which is about to be destroyed. The opener is cleared for the same reason: it holds
    // this fixture's address.
    for (int port = 1; port <= ntlcc::kMaxPort; ++port)
      if (ntlcc::IsPortOpen(port)) ntlcc::ClosePort(port);
    platform::SetComDeviceOpener({});
  }
  int Open(long baud = 19200) { return ntlcc::OpenPort("com", 1, baud, 8, ntlcc::kParityNone, 1, 2048, 1024); }

  // Receives as the address tool does; the buffer starts as "ERROR".
  std::string Receive(int count = moravi::kReplyBytes, int terminator = 0, size_t size = 64, int* result = nullptr) {
    std::vector<char> buffer(size, 'Z');
    // Six bytes are the text and its NUL. With size 4 the copy takes "ERRO" and the next line cuts
    // it to "ERR".
    std::memcpy(buffer.data(), "ERROR", std::min<size_t>(6, size));
    buffer[std::min<size_t>(5, size - 1)] = '\0';
    const int r = ntlcc::ReceiveText(1, buffer.data(), buffer.size(), terminator, count, 10);
    if (result) *result = r;
    return buffer.data();
  }

  testsupport::TestDirs dirs_;
  platform::VirtualClock clock_;
  // Declared after clock_, so it is destroyed first and the clock outlives its use.
  platform::ScopedClock scoped_;
  platform::FakePortPair pair_;
  int openErr_ = 0;
  int opens_ = 0;
};

}  // namespace

TEST_F(Ntlcc, OpenSetsUpThePort) {
  ASSERT_EQ(Open(9600), 1);
  EXPECT_EQ(ntlcc::IsPortOpen(1), 1);
  EXPECT_EQ(pair_.LineHistory(0).back(), (platform::LineParams{9600, 'N', 8, 1}));
  EXPECT_EQ(Open(), -EBUSY);
  // The second open was refused from the library's own record, without asking for the device
  // again.
  EXPECT_EQ(opens_, 1);

  EXPECT_EQ(ntlcc::SetHandshake(1, ntlcc::kHandshakeRtsCts), 0);
  EXPECT_TRUE(pair_.FlowHistory(0).back().ctsOut);
  EXPECT_EQ(ntlcc::SetHandshake(1, ntlcc::kHandshakeNone), 0);
  EXPECT_EQ(pair_.FlowHistory(0).back(), platform::FlowParams{});
  EXPECT_EQ(ntlcc::SetHandshake(1, 9), -EINVAL);
  EXPECT_EQ(ntlcc::SetBreakState(1, 1), 0);
  EXPECT_TRUE(pair_.BreakOn(0));
  EXPECT_EQ(ntlcc::SetBreakState(1, 0), 0);
  EXPECT_FALSE(pair_.BreakOn(0));
  EXPECT_EQ(ntlcc::RaiseControlLines(1), 0);
  EXPECT_EQ(pair_.ModemLines(0) & (platform::kLineDtr | platform::kLineRts), platform::kLineDtr | platform::kLineRts);

  pair_.Inject(0, "stale");
  EXPECT_EQ(ntlcc::PurgePort(1), 0);
  EXPECT_EQ(pair_.Pending(0), 0u);
  // Six characters and the two line-end bytes make 8.
  EXPECT_EQ(ntlcc::SendText(1, "?MADDR\n\r"), 8);
  EXPECT_EQ(pair_.TakeWritten(0), "?MADDR\n\r");

  EXPECT_EQ(ntlcc::ClosePort(1), 0);
  EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
  char buf[8];
  // Every operation that needs an open port gives -EBADF on a closed one, a second close included.
  for (int r : {ntlcc::ClosePort(1), ntlcc::PurgePort(1), ntlcc::SendText(1, "x"), ntlcc::SetHandshake(1, 2),
                ntlcc::RaiseControlLines(1), ntlcc::SetBreakState(1, 0), ntlcc::ReceiveText(1, buf, 8, 0, 1, 1)})
    EXPECT_EQ(r, -EBADF);
  // Closed, the port opens again with new settings.
  ASSERT_EQ(Open(1200), 1);
  EXPECT_EQ(pair_.LineHistory(0).back().baud, 1200u);
}

TEST_F(Ntlcc, OpenRefusesBadArguments) {
  struct Case {
    const char* kind;
    int port;
    long baud;
    int dataBits, parity, stopBits;
    int expected;
  };
  // Bad settings give -EINVAL and a port without a device gives -ENODEV. Ports 0 and 65 are
  // outside 1 to 64, while port 2 is in range and is refused by the opener.
  const Case cases[] = {
      {"lpt", 1, 19200, 8, 1, 1, -EINVAL},  {nullptr, 1, 19200, 8, 1, 1, -EINVAL}, {"com", 0, 19200, 8, 1, 1, -ENODEV},
      {"com", 65, 19200, 8, 1, 1, -ENODEV}, {"com", 2, 19200, 8, 1, 1, -ENODEV},   {"com", 1, 0, 8, 1, 1, -EINVAL},
      {"com", 1, 19200, 9, 1, 1, -EINVAL},  {"com", 1, 19200, 8, 0, 1, -EINVAL},   {"com", 1, 19200, 8, 1, 3, -EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kind ? c.kind : "null") << " " << c.port << " " << c.baud << " " << c.dataBits
                                    << " " << c.parity << " " << c.stopBits);
    EXPECT_EQ(ntlcc::OpenPort(c.kind, c.port, c.baud, c.dataBits, c.parity, c.stopBits, 2048, 1024), c.expected);
    // A failed open must leave no port marked open. The query also has to take numbers out of
    // range, such as 0 and 65.
    EXPECT_EQ(ntlcc::IsPortOpen(c.port), 0);
  }
  // A device busy elsewhere gives the same -EBUSY as a port this library holds; IsPortOpen() tells
  // the two apart.
  openErr_ = EBUSY;
  EXPECT_EQ(Open(), -EBUSY);
  EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
  // Upper-case "COM" gets as far as the opener's error, where "lpt" gave -EINVAL.
  EXPECT_EQ(ntlcc::OpenPort("COM", 1, 19200, 8, ntlcc::kParityEven, 2, 2048, 1024), -EBUSY);
}

TEST_F(Ntlcc, ReceiveEndsOnCountTerminatorOrTime) {
  ASSERT_EQ(Open(), 1);
  int r = 0;

  // Silence: the whole second passes and the buffer keeps its text.
  uint32_t start = clock_.TickCount();
  EXPECT_EQ(Receive(moravi::kReplyBytes, 0, 64, &r), "ERROR");
  EXPECT_EQ(r, 0);
  EXPECT_GE(clock_.TickCount() - start, 1000u);
  // Ten tenths are 1000 ms; the margin allows for the last polling slice.
  EXPECT_LT(clock_.TickCount() - start, 1100u);

  // The count ends the read at once; what follows stays queued.
  pair_.Inject(0, "MADDR=005\n\rDONE\n\rEXTRA");
  start = clock_.TickCount();
  EXPECT_EQ(Receive(moravi::kReplyBytes, 0, 64, &r), "MADDR=005\n\rDONE\n\r");
  // Nine bytes of "MADDR=005" and eight of the marker make 17, which leaves the five of "EXTRA".
  EXPECT_EQ(r, 17);
  // No tick has passed, so bytes already queued are taken before any wait.
  EXPECT_EQ(clock_.TickCount(), start);
  EXPECT_EQ(pair_.Pending(0), 5u);
  ntlcc::PurgePort(1);

  // A short reply is stored NUL-terminated when the time is up.
  pair_.Inject(0, "MADDR");
  EXPECT_EQ(Receive(), "MADDR");
  EXPECT_EQ(Receive(0, '\n', 64, &r), "ERROR");
  pair_.Inject(0, "AB\nCD");
  // With count 0 the terminator ends the read and is stored with the text, so "AB" and the line
  // feed make 3. "CD" stays queued until the purge.
  EXPECT_EQ(Receive(0, '\n', 64, &r), "AB\n");
  EXPECT_EQ(r, 3);
  ntlcc::PurgePort(1);

  // The buffer's size bounds the read.
  pair_.Inject(0, "0123456789");
  // One byte of the four is kept for the NUL.
  EXPECT_EQ(Receive(0, 0, 4, &r), "012");
  EXPECT_EQ(r, 3);
  ntlcc::PurgePort(1);

  // A reply that comes after a few polls is still taken whole.
  int waits = 0;
  pair_.SetWaitHook(1, {});
  pair_.SetWaitHook(0, [&] {
    if (++waits == 5) pair_.Inject(0, "MADDR=123\n\rDONE\n\r");
  });
  EXPECT_EQ(Receive(), "MADDR=123\n\rDONE\n\r");
  // The hook refers to the local counter, so it is removed before that goes out of scope.
  pair_.SetWaitHook(0, {});
}

// The idle pump runs window code, which may close the port under a wait.
TEST_F(Ntlcc, PortClosedFromTheIdlePump) {
  ASSERT_EQ(Open(), 1);
  // The first wait closes the port, so the wait loop must check for it again after each pump and
  // end with -EBADF instead of using a device that is gone.
  platform::SetIdlePump([] { ntlcc::ClosePort(1); });
  int r = 0;
  EXPECT_EQ(Receive(moravi::kReplyBytes, 0, 64, &r), "ERROR");
  EXPECT_EQ(r, -EBADF);
  ASSERT_EQ(Open(), 1);
  pair_.HoldOutput(0, true);
  // With no room in the queue the send has to wait, and it is the wait that runs the pump.
  pair_.SetSendQueueLimit(0, 0);
  EXPECT_EQ(ntlcc::SendText(1, "?MADDR\n\r"), -EBADF);
  platform::SetIdlePump({});
}

TEST_F(Ntlcc, SendGivesUpWhenThePortTakesNothing) {
  ASSERT_EQ(Open(), 1);
  pair_.HoldOutput(0, true);
  // The port takes four of the eight bytes at most; a part sent is still a timeout and not a count
  // of 4.
  pair_.SetSendQueueLimit(0, 4);
  const uint32_t start = clock_.TickCount();
  EXPECT_EQ(ntlcc::SendText(1, "?MADDR\n\r"), -ETIMEDOUT);
  EXPECT_GE(clock_.TickCount() - start, 2000u);
}

namespace {

struct QuietUi : moravi::AddressUi {
  void SetBusy(bool) override {}
  void ShowCurrentAddress(const std::string&) override {}
  void ShowMessage(moravi::MessageKind, const std::string& caption, const std::string& text) override {
    // Only the first line is kept; without a line break find() gives npos and the whole text
    // stays.
    messages.push_back(caption + ": " + text.substr(0, text.find('\n')));
  }
  std::vector<std::string> messages;
};

}  // namespace

// The tool against a simulated meter on the other end, in virtual time.
TEST_F(Ntlcc, ToolAgainstSimulatedMeters) {
  instsim::InstrumentOptions options;
  auto meter = std::make_unique<instsim::InstrumentModel>(options);
  instsim::LineAssembler lines;
  std::vector<std::string> heard;
  // The hook runs while the tool waits on end 0 and plays the meter: it takes the command, logs it
  // with the current baud rate and injects the reply. This meter answers at any rate; the tag only
  // shows which one was set.
  pair_.SetWaitHook(0, [&] {
    for (const std::string& line : lines.Feed(pair_.TakeWritten(0))) {
      heard.push_back(line + "@" + std::to_string(pair_.LineHistory(0).back().baud));
      pair_.Inject(0, meter->HandleLine(line).Text());
    }
  });

  QuietUi ui;
  moravi::AddressTool tool(ui);
  tool.Start();
  tool.GetAddress();
  EXPECT_EQ(tool.CurrentAddress(), "001");
  tool.SetAddress("42");
  EXPECT_EQ(tool.CurrentAddress(), "042");
  EXPECT_EQ(meter->ModbusAddress(), 42);

  tool.ChooseBaud(0);
  // The new rate closes the port at once, and the next request opens it again at 1200.
  EXPECT_EQ(ntlcc::IsPortOpen(1), 0);
  tool.GetAddress();
  EXPECT_EQ(tool.CurrentAddress(), "042");
  EXPECT_EQ(heard, (std::vector<std::string>{"?MADDR@19200", "?MADDRSET=042@19200", "?MADDR@1200"}));
  EXPECT_TRUE(ui.messages.empty());

  instsim::FaultSwitches silent;
  silent.reply = instsim::ReplyFault::kSilent;
  meter->SetFaults(silent);
  tool.GetAddress();
  EXPECT_EQ(tool.CurrentAddress(), "Unknown");

  instsim::InstrumentOptions unit;
  unit.model = instsim::Model::kPdxI;
  // The hook holds the pointer by reference, so it talks to the new meter from here on. That one
  // has no silent fault, and its answer to the set command is reported as a wrong reply, not a
  // missing one.
  meter = std::make_unique<instsim::InstrumentModel>(unit);
  tool.SetAddress("7");
  EXPECT_EQ(tool.CurrentAddress(), "Unknown");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "Comunications Error: Flow Meter did not respond to MODBUS address request!",
                             "Comunications Error: Flow Meter did not respond correctly to MODBUS address request!"}));
  // The hook uses locals of this test and must go before they do.
  pair_.SetWaitHook(0, {});
}
