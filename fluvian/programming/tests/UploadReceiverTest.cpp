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
#include "fluvian/link/tests/LrzszPeer.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/SerialDevice.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using namespace lrzszpeer;

class UploadReceiver : public PtyLineTest {
 protected:
  // An instrument of `revision`: answers every "?RPVER", acknowledges "?RPTOYOU", takes
  // the header and lets rx receive the program into `out`. Returns rx's exit status.
  int Instrument(int revision, const std::string& out, std::string& header) {
    // rx in its restricted mode writes only below its working directory.
    const std::string dir = out.substr(0, out.rfind('/'));
    const std::string name = out.substr(out.rfind('/') + 1);
    int fd = OpenInstrumentEnd();
    if (fd < 0) return -1;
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
    if (rc == 0) rc = image.Save(kProgramFromInstrument, {});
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
