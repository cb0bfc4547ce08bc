// The seam's two devices: termios on a pty, and the fake pair.
#include <asm/termbits.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/serial/FakePort.h"
#include "platform/serial/SerialDevice.h"
#include "platform/system/Clock.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

namespace platform {
namespace {

struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) slave = ::ptsname(master);
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
};

TEST(TermiosDevice, LineSettingsBytesAndMissingModemLines) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  int err = 0;
  auto dev = OpenTermiosDevice(pty.slave, err);
  ASSERT_TRUE(dev) << err;
  EXPECT_EQ(pty.slave, dev->Path());

  for (uint32_t baud : {1200u, 14400u, 19200u}) {
    ASSERT_EQ(0, dev->SetLine(LineParams{baud, 'M', 8, 2}));
    int fd = ::open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) continue;  // exclusive open refused: not root
    termios2 t{};
    ASSERT_EQ(0, ::ioctl(fd, TCGETS2, &t));
    EXPECT_EQ(baud, t.c_ospeed);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & CMSPAR);
    ::close(fd);
  }
  EXPECT_EQ(-EINVAL, dev->SetLine(LineParams{9600, 'X', 8, 1}));
  EXPECT_EQ(-EINVAL, dev->SetLine(LineParams{9600, 'N', 4, 1}));

  // No modem lines on a pty: DSR and CD present, DTR/RTS as last told.
  EXPECT_EQ(0, dev->SetModemLine(kLineRts, false));
  unsigned lines = dev->ModemLines();
  EXPECT_TRUE(lines & kLineDsr);
  EXPECT_TRUE(lines & kLineCd);
  EXPECT_TRUE(lines & kLineDtr);
  EXPECT_FALSE(lines & kLineRts);
  EXPECT_FALSE(dev->HasModemLines());

  const uint8_t out[] = {'h', 'i', 0x11, 0x13, '\r'};
  EXPECT_EQ(5, dev->Write(out, sizeof out));
  std::string got;
  for (int tries = 0; got.size() < 5 && tries < 200; ++tries) {
    pollfd p{pty.master, POLLIN, 0};
    if (::poll(&p, 1, 10) > 0) {
      char buf[8];
      ssize_t n = ::read(pty.master, buf, sizeof buf);
      if (n > 0) got.append(buf, size_t(n));
    }
  }
  // Raw: flow characters and CR pass untouched.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 5), got);
  ASSERT_EQ(3, ::write(pty.master, "abc", 3));
  for (int tries = 0; dev->InputCount() < 3 && tries < 200; ++tries) dev->Wait(10, false);
  EXPECT_EQ(3, dev->InputCount());
  EXPECT_EQ(0, dev->Purge(true, false));
  uint8_t rest[8];
  EXPECT_EQ(0, dev->Read(rest, sizeof rest));
}

// The far end gone (the instrument's cable pulled, the simulator ended): reads find no
// data, and a wait still takes its time, for input and for output, so that the link's
// retries do not spin.
TEST(TermiosDevice, AHungUpPtyWaitsInsteadOfSpinning) {
  Pty pty;
  int err = 0;
  auto dev = OpenTermiosDevice(pty.slave, err);
  ASSERT_TRUE(dev) << err;
  ::close(pty.master);
  pty.master = -1;
  uint8_t buf[8];
  EXPECT_EQ(0, dev->Read(buf, sizeof buf));
  for (bool forOutput : {false, true}) {
    SCOPED_TRACE(forOutput);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) dev->Wait(20, forOutput);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  }
}

// A reader that found nothing and then waits is woken by input, also by input that came
// between its read and its wait (a busy machine makes that gap long).
TEST(TermiosDevice, InputAfterAnEmptyReadEndsTheNextWait) {
  Pty pty;
  int err = 0;
  auto dev = OpenTermiosDevice(pty.slave, err);
  ASSERT_TRUE(dev) << err;
  uint8_t buf[8];
  EXPECT_EQ(0, dev->Read(buf, sizeof buf));
  ASSERT_EQ(1, ::write(pty.master, "x", 1));
  for (int tries = 0; dev->InputCount() < 1 && tries < 2000; ++tries) ::poll(nullptr, 0, 1);
  ASSERT_EQ(1, dev->InputCount());
  const auto start = std::chrono::steady_clock::now();
  dev->Wait(20000, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(1, dev->Read(buf, sizeof buf));
}

TEST(TermiosDevice, MissingDeviceAndTheComMap) {
  testsupport::TestDirs dirs;
  int err = 0;
  EXPECT_FALSE(OpenTermiosDevice(dirs.Path("nothing"), err));
  EXPECT_EQ(ENOENT, err);
  testsupport::WriteFile(dirs.Path("plain"), "x");
  EXPECT_FALSE(OpenTermiosDevice(dirs.Path("plain"), err));
  EXPECT_EQ(ENOTTY, err);

  Pty pty;
  SettingsStore::WriteString("Ports", "COM2", pty.slave);
  auto dev = OpenComDevice(1, err);
  ASSERT_TRUE(dev);
  EXPECT_EQ(pty.slave, dev->Path());
}

TEST(FakePortPair, BytesLinesQueuesAndHooks) {
  VirtualClock clock;
  ScopedClock scoped(clock);
  FakePortPair pair;
  auto a = pair.Take(0);
  auto b = pair.Take(1);
  int err = 0;
  EXPECT_FALSE(pair.Take(0, err));
  EXPECT_EQ(EBUSY, err);

  const uint8_t hello[] = {'h', 'e', 'y'};
  EXPECT_EQ(3, a->Write(hello, 3));
  EXPECT_EQ(3, b->InputCount());
  EXPECT_EQ("hey", pair.TakeWritten(0));

  // Lines: each end reads its own DTR/RTS and what the other end drives.
  pair.SetDrivenLines(1, kLineCd | kLineRi);
  a->SetModemLine(kLineDtr, false);
  EXPECT_EQ(unsigned(kLineRts | kLineCd | kLineRi), a->ModemLines());
  EXPECT_TRUE(b->ModemLines() & kLineDsr);  // end 0 drives DSR by default
  // An end without modem lines reads CTS, DSR and CD as on, whatever its peer drives.
  EXPECT_TRUE(a->HasModemLines());
  pair.SetNoModemLines(0, true);
  EXPECT_FALSE(a->HasModemLines());
  EXPECT_EQ(unsigned(kLineRts | kLineCts | kLineDsr | kLineCd), a->ModemLines());
  pair.SetNoModemLines(0, false);

  // A held send queue with a limit refuses what does not fit.
  pair.HoldOutput(0, true);
  pair.SetSendQueueLimit(0, 2);
  EXPECT_EQ(2, a->Write(hello, 3));
  EXPECT_EQ(2, a->OutputCount());
  pair.HoldOutput(0, false);
  EXPECT_EQ(0, a->OutputCount());
  EXPECT_EQ(5, b->InputCount());

  // A wait lets the peer's hook run; with no answer, virtual time moves on.
  int hooks = 0;
  pair.SetWaitHook(0, [&] { ++hooks; });
  uint32_t start = clock.TickCount();
  a->Wait(10, false);
  EXPECT_EQ(1, hooks);
  EXPECT_EQ(10u, clock.TickCount() - start);
  pair.SetWaitHook(0, [&] { pair.Inject(0, "!"); });
  a->Wait(10, false);
  EXPECT_EQ(10u, clock.TickCount() - start);  // answered at once

  a->SetLine(LineParams{4800, 'E', 7, 1});
  EXPECT_EQ((LineParams{4800, 'E', 7, 1}), pair.LineHistory(0).back());
  a->SetBreak(true);
  EXPECT_TRUE(pair.BreakOn(0));
}

}  // namespace
}  // namespace platform
