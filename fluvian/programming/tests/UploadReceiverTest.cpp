// The program saved to the instrument as an independent XMODEM receiver sees it: lrzsz's
// "rx -c" behind a socat pty pair takes the upload that ProgramImage::Save sends through
// the current link. Runs on the real clock; the waits here are for the transfer, never
// for a time-out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <thread>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/SerialDevice.h"
#include "platform/testsupport/TestSupport.h"
#include "fluvian/link/tests/LrzszPeer.h"

namespace {

using namespace lrzszpeer;

// Adds what fd delivers to `got` until it holds `until` (or the line goes quiet for 10 s).
bool ReadUntil(int fd, std::string& got, const std::string& until) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.find(until) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0)
      got.append(buf, size_t(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class UploadReceiver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("socat") || !OnPath("rx")) GTEST_SKIP() << "socat and lrzsz's rx are needed";
    link_ = dirs.Path("link-pty");
    instrument_ = dirs.Path("instrument-pty");
    socat_ = Spawn({"socat", "pty,raw,echo=0,link=" + link_, "pty,raw,echo=0,link=" + instrument_});
    ASSERT_GT(socat_, 0);
    for (int i = 0; i < 500 && (access(link_.c_str(), F_OK) != 0 || access(instrument_.c_str(), F_OK) != 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(0, access(instrument_.c_str(), F_OK));
    platform::SetComDeviceOpener([this](int, int& err) { return platform::OpenTermiosDevice(link_, err); });
    ProgramSettings.ioLogEnabled = 0;
  }
  void TearDown() override {
    ClosePort();
    platform::SetComDeviceOpener({});
    if (socat_ > 0) {
      kill(socat_, SIGTERM);
      waitpid(socat_, nullptr, 0);
    }
  }

  // An instrument of `revision`: answers every "?RPVER", acknowledges "?RPTOYOU", takes
  // the header and lets rx receive the program into `out`. Returns rx's exit status.
  int Instrument(int revision, const std::string& out, std::string& header) {
    // rx in its restricted mode writes only below its working directory.
    const std::string dir = out.substr(0, out.rfind('/'));
    const std::string name = out.substr(out.rfind('/') + 1);
    int fd = open(instrument_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    int status = -1;
    char reply[64];
    std::snprintf(reply, sizeof reply, "RPVER\n\rVER=%04d\n\rDONE\n\r", revision);
    std::string in;
    bool uploading = false;
    // Command lines end with LF CR.
    while (ReadUntil(fd, in, "\r")) {
      const size_t end = in.find('\r');
      std::string command = in.substr(0, end);
      in.erase(0, end + 1);
      if (command == "?RPVER\n") {
        (void)!write(fd, reply, std::strlen(reply));
      } else if (command == "?RPTOYOU") {
        uploading = true;
        break;
      }
    }
    // "?RPTOYOU" alone ends with CR LF: its LF is not part of the header.
    if (uploading && ReadUntil(fd, in, "\n") && in[0] == '\n') {
      in.erase(0, 1);
      (void)!write(fd, "\x06", 1);
      header = in;
      ReadUntil(fd, header, "DONE\n\r");
      status = ReceiveWithRx(fd, name, dir);
    }
    // The line stays open until the link has read rx's last answer.
    uploadDone_.get_future().wait_for(std::chrono::seconds(30));
    close(fd);
    return status;
  }

  testsupport::TestDirs dirs;
  std::string link_, instrument_;
  pid_t socat_ = -1;
  std::promise<void> uploadDone_;
};

TEST_F(UploadReceiver, SavedProgramArrivesWholeInItsRevision) {
  for (int revision : {1, 2}) {
    SCOPED_TRACE(revision);
    ProgramImage image;
    image.revision = revision;
    image.SiteId = 4711;
    std::strcpy(image.SiteLocation, "EAST CULVERT");
    image.LogInterval[3] = 5;
    std::array<uint8_t, kTemplateAreaSize> packed{};
    ASSERT_EQ(image.Pack(packed), 0);
    const size_t length = size_t(PackedSize(revision));

    const std::string out = dirs.Path("received-" + std::to_string(revision) + ".bin");
    std::string header;
    int status = -1;
    std::thread instrument([&] { status = Instrument(revision, out, header); });
    int rc = OpenDirectPort(0, 19200, 90);
    if (rc == 0) rc = image.Save(kProgramFromInstrument, "");
    uploadDone_.set_value();
    instrument.join();
    uploadDone_ = {};
    ClosePort();

    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    char expectedHeader[64];
    std::snprintf(expectedHeader, sizeof expectedHeader, "VER=%04d\n\rLEN=%08zu\n\rDONE\n\r", revision, length);
    EXPECT_EQ(header, expectedHeader);
    // The packed program, filled up with 0xFF to whole 1024-byte blocks.
    std::string expected(reinterpret_cast<const char*>(packed.data()), length);
    expected.resize(2048, '\xFF');
    EXPECT_TRUE(testsupport::SameBytes(expected, testsupport::ReadFile(out)));
  }
}

}  // namespace
