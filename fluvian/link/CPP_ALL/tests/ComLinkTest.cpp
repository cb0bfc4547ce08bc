// The port and its stream over the fake pair in virtual time, and over a real pty.
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "FakeLink.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

namespace {

TEST(ComLink, SecondPortOnAnOpenIndexFailsWithoutDisturbingTheFirst) {
  FakeLink link;
  {
    SerialPort second(0, 4096, 2048);
    EXPECT_EQ(COMM_ERR_ALREADY_OPEN, second.LastError());
  }
  // The first still owns its count and works.
  SerialPort third(0, 4096, 2048);
  EXPECT_EQ(COMM_ERR_ALREADY_OPEN, third.LastError());
  EXPECT_EQ(2, link.port->WriteString("ok"));
  EXPECT_EQ("ok", link.pair.TakeWritten(0));
  link.stream.reset();
  link.port.reset();
  SerialPort again(0, 4096, 2048);
  EXPECT_EQ(0, again.LastError());
}

TEST(ComLink, SetLineChecksItsArgumentsBeforeTouchingTheDevice) {
  FakeLink link;
  size_t before = link.pair.LineHistory(0).size();
  EXPECT_EQ(COMM_ERR_BAD_PARITY, link.port->SetLine(9600, 'X', 8, 1));
  EXPECT_EQ(COMM_ERR_BAD_DATA_BITS, link.port->SetLine(9600, 'N', 9, 1));
  EXPECT_EQ(COMM_ERR_BAD_STOP_BITS, link.port->SetLine(9600, 'N', 8, 3));
  EXPECT_EQ(before, link.pair.LineHistory(0).size());
  EXPECT_EQ(COMM_ERR_BAD_STOP_BITS, link.port->LastError());

  EXPECT_EQ(0, link.port->SetLine(14400, 'M', 7, 2));
  EXPECT_EQ((platform::LineParams{14400, 'M', 7, 2}), link.pair.LineHistory(0).back());
  uint32_t baud, data, stop;
  char parity;
  link.port->GetLine(baud, parity, data, stop);
  EXPECT_EQ(14400u, baud);
  EXPECT_EQ('M', parity);
  EXPECT_EQ(7u, data);
  EXPECT_EQ(2u, stop);
}

TEST(ComLink, HandshakeSelectors) {
  FakeLink link;
  struct Case {
    int in, out, result, lastError;
  } cases[] = {
      {13, 0, COMM_ERR_NOT_SUPPORTED, COMM_ERR_NOT_SUPPORTED},
      {14, 0, COMM_ERR_GENERAL, COMM_ERR_BAD_IN_HANDSHAKE},
      {0, 15, COMM_ERR_NOT_SUPPORTED, COMM_ERR_NOT_SUPPORTED},
      {0, 16, COMM_ERR_BAD_ARGUMENT, COMM_ERR_BAD_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, link.port->SetHandshake(c.in, c.out)) << c.in << "," << c.out;
    EXPECT_EQ(c.lastError, link.port->LastError());
  }
  EXPECT_EQ(0, link.port->SetHandshake(1, 12));
  platform::FlowParams f = link.pair.FlowHistory(0).back();
  EXPECT_TRUE(f.xonXoffIn);
  EXPECT_TRUE(f.ctsOut);
  EXPECT_FALSE(f.xonXoffOut);
}

TEST(ComLink, LinesAndTheLineStatusRecord) {
  FakeLink link;
  link.pair.SetDrivenLines(1, platform::kLineRi | platform::kLineDsr);
  EXPECT_EQ(1, link.port->LineControl(LINE_RI, -1));
  EXPECT_EQ(0, link.port->LineControl(LINE_CD, -1));
  EXPECT_EQ(2, link.port->LineControl(9, -1));
  EXPECT_EQ(0, link.port->LineControl(LINE_RESERVED_19, -1));
  EXPECT_EQ(0, link.port->LineControl(LINE_DTR, 0));
  EXPECT_EQ(0u, link.pair.ModemLines(0) & platform::kLineDtr);
  link.port->LineControl(LINE_DTR, 1);
  link.pair.AddLineErrors(0, platform::kErrFraming);

  LineStatus s;
  link.port->GetLineStatus(s);
  // byte 0: DTR, RTS, break, DSR; byte 1: CTS, RI, CD, 20; byte 3: parity, framing, ...
  EXPECT_EQ(0x01 | 0x04 | 0x40, s.bytes[0]);
  EXPECT_EQ(0x04, s.bytes[1]);
  EXPECT_EQ(0x04, s.bytes[3]);
  // The accumulated errors were taken by the record.
  EXPECT_EQ(0, link.port->LineControl(LINE_FRAMING_ERROR, -1));
}

TEST(PortStream, ReadsWithStopBytesAndTimeOuts) {
  FakeLink link;
  char buf[16];
  uint32_t start = link.Now();
  EXPECT_EQ(COMM_ERR_TIMEOUT, link.stream->ReadChar(0));
  EXPECT_EQ(start, link.Now());

  link.pair.Inject(0, "AB\nCD");
  EXPECT_EQ(3, link.stream->ReadUntil(buf, 10, '\n', 1000));
  EXPECT_STREQ("AB\n", buf);
  // A stream that never holds the stop byte ends after max bytes, time-out or not.
  link.pair.Inject(0, "EFGHIJ");
  EXPECT_EQ(5, link.stream->ReadUntil(buf, 5, '\n', 0));
  EXPECT_STREQ("CDEFG", buf);
  start = link.Now();
  EXPECT_EQ(3, link.stream->ReadUntil(buf, 10, '\n', 500));
  EXPECT_STREQ("HIJ", buf);
  EXPECT_GE(link.Now() - start, 500u);

  uint8_t raw[8];
  link.pair.Inject(0, "xyz");
  EXPECT_EQ(3, link.stream->ReadBuffer(raw, 5, 200));
  EXPECT_EQ(0, raw[3]);
}

TEST(PortStream, WriteLineEndings) {
  FakeLink link;
  struct Case {
    const char* text;
    int ending;
    int result;
    std::string sent;
  } cases[] = {
      {"AT", -3, 4, "AT\r\n"}, {"AT", -2, 3, "AT\n"}, {"AT", -1, 2, "AT"},  {"AT", 'Z', 3, "ATZ"},
      {"AT", 256, 0, ""},      {"AT", -4, 0, ""},     {nullptr, -3, 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, link.stream->WriteLine(c.text, c.ending)) << c.ending;
    EXPECT_EQ(c.sent, link.pair.TakeWritten(0)) << c.ending;
  }
}

// The port takes no more than its send size into the device's queue, however the
// writes come: a queue held by flow control fills to the send size and no further, and
// takes again as it empties.
TEST(ComLink, WritesStopAtTheSendSizeWhileTheQueueIsHeld) {
  FakeLink link;
  link.pair.HoldOutput(0, true);
  const uint8_t bytes[2048] = {};
  struct Step {
    int count;
    int taken;
  };
  for (Step step : {Step{1500, 1500}, Step{1, 1}, Step{1000, 547}, Step{1, 0}}) {
    SCOPED_TRACE(step.count);
    EXPECT_EQ(step.taken, link.port->Write(bytes, step.count));
  }
  EXPECT_EQ(0, link.port->SendImmediate('!'));
  link.pair.HoldOutput(0, false);
  EXPECT_EQ(2049u, link.pair.TakeWritten(0).size());
  link.pair.HoldOutput(0, true);
  for (Step step : {Step{2000, 2000}, Step{100, 48}}) {
    SCOPED_TRACE(step.count);
    EXPECT_EQ(step.taken, link.port->Write(bytes, step.count));
  }
}

TEST(PortStream, PurgeByCount) {
  FakeLink link;
  link.pair.Inject(0, "abc");
  EXPECT_EQ(0, link.stream->PurgeInput(10));
  EXPECT_EQ(0, link.stream->InputCount());
  link.pair.Inject(0, std::string(20, 'x'));
  EXPECT_EQ(COMM_ERR_GENERAL, link.stream->PurgeInput(10));
  EXPECT_EQ(10, link.stream->InputCount());
  EXPECT_EQ(0, link.stream->PurgeInput(0));
  EXPECT_EQ(0, link.stream->InputCount());
}

TEST(PortStream, PutsBackLineAndHandshakeWhenDestroyed) {
  FakeLink link;
  link.stream.reset();
  ASSERT_EQ(0, link.port->SetLine(4800, 'E', 7, 2));
  ASSERT_EQ(0, link.port->SetHandshake(1, 12));
  {
    PortStream stream(link.port.get());
    EXPECT_EQ((platform::LineParams{9600, 'N', 8, 1}), link.pair.LineHistory(0).back());
    int in, out;
    link.port->GetHandshake(in, out);
    EXPECT_EQ(0, in);
    EXPECT_EQ(0, out);
  }
  EXPECT_EQ((platform::LineParams{4800, 'E', 7, 2}), link.pair.LineHistory(0).back());
  int in, out;
  link.port->GetHandshake(in, out);
  EXPECT_EQ(1, in);
  EXPECT_EQ(12, out);
}

// A wait for a reply waits on the port: a silent 90 s costs a wake-up a second, not one
// every poll step, and the GUI is served at each.
TEST(PortStream, LongWaitsWaitOnThePortWithoutSpinning) {
  FakeLink link;
  int pumps = 0;
  platform::SetIdlePump([&pumps] { ++pumps; });
  uint64_t waitsBefore = link.pair.WaitCount(0);
  uint32_t start = link.Now();
  EXPECT_EQ(COMM_ERR_TIMEOUT, link.stream->ReadChar(90000));
  platform::SetIdlePump({});
  EXPECT_GE(link.Now() - start, 90000u);
  uint64_t waits = link.pair.WaitCount(0) - waitsBefore;
  EXPECT_EQ(uint64_t(pumps), waits);
  EXPECT_LE(waits, 91u);

  // A GUI timer shortens a wait to its time; one already overdue (nobody serves it) does
  // not turn the wait into a spin.
  for (long due : {250L, 0L}) {
    platform::SetEventWaiter([](int, int, uint32_t) {}, [due] { return due; });
    waitsBefore = link.pair.WaitCount(0);
    EXPECT_EQ(COMM_ERR_TIMEOUT, link.stream->ReadChar(1000));
    platform::SetEventWaiter({});
    EXPECT_LE(link.pair.WaitCount(0) - waitsBefore, due ? 4u : 1u) << due;
  }
}

TEST(TermiosPort, OpensTheMappedPtyAndSetsAnyBaud) {
  testsupport::TestDirs dirs;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(0, ::grantpt(master));
  ASSERT_EQ(0, ::unlockpt(master));
  std::string slave = ::ptsname(master);
  platform::SettingsStore::WriteString("Ports", "COM3", slave);

  SerialPort missing(1, 4096, 2048);  // COM2: no such device here
  EXPECT_NE(0, missing.LastError());
  EXPECT_EQ("/dev/ttyS1", missing.DevicePath());

  SerialPort port(2, 4096, 2048);
  ASSERT_EQ(0, port.LastError());
  EXPECT_EQ(slave, port.DevicePath());
  {
    PortStream stream(&port);
    EXPECT_EQ(0, port.SetLine(14400, 'S', 8, 1));
    int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {  // root passes the exclusive open; read the settings through it
      termios2 t{};
      ASSERT_EQ(0, ::ioctl(fd, TCGETS2, &t));
      EXPECT_EQ(14400u, t.c_ospeed);
      // The pty keeps the stick-parity flag (it drops PARENB itself).
      EXPECT_EQ(unsigned(CMSPAR), t.c_cflag & (CMSPAR | PARODD));
      ::close(fd);
    }
    // A pty has no modem lines: DSR and CD are taken as present.
    EXPECT_EQ(1, port.LineControl(LINE_CD, -1));
    EXPECT_EQ(1, port.LineControl(LINE_DSR, -1));
    EXPECT_EQ(4, stream.WriteLine("AT", -3));
    // The pty passes each write on by itself: gather the four bytes.
    std::string got;
    for (int tries = 0; got.size() < 4 && tries < 200; ++tries) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char buf[8];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
      }
    }
    EXPECT_EQ("AT\r\n", got);
    ASSERT_EQ(3, ::write(master, "OK\r", 3));
    char line[16];
    EXPECT_EQ(3, stream.ReadUntil(line, 15, '\r', 2000));
    EXPECT_STREQ("OK\r", line);
  }
  ::close(master);
}

}  // namespace
