// The program upload received by lrzsz's XMODEM receiver ("rx -c") through a socat pty
// pair: the instrument side answers the version query and the upload request itself,
// then hands its end of the line to rx. Runs on the real clock; the waits here are for
// the transfer, never for a time-out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <future>
#include <thread>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/tests/LrzszPeer.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/SerialDevice.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using namespace lrzszpeer;

class LrzszUpload : public PtyLineTest {
 protected:
  // The instrument: answers "?RPVER", acknowledges "?RPTOYOU", takes the header and
  // lets rx receive the program into `out`. Returns rx's exit status.
  int Instrument(const std::string& out, std::string& header) {
    // rx in its restricted mode writes only below its working directory.
    const std::string dir = out.substr(0, out.rfind('/'));
    const std::string name = out.substr(out.rfind('/') + 1);
    int fd = OpenInstrumentEnd();
    if (fd < 0) return -1;
    int status = -1;
    if (ReadUntil(fd, "?RPVER\n\r").find("?RPVER") != std::string::npos) {
      std::string reply = "RPVER\n\rVER=0002\n\rDONE\n\r";
      (void)!write(fd, reply.data(), reply.size());
      if (ReadUntil(fd, "?RPTOYOU\r\n").find("?RPTOYOU") != std::string::npos) {
        (void)!write(fd, "\x06", 1);
        header = ReadUntil(fd, "DONE\n\r");
        status = ReceiveWithRx(fd, name, dir);
      }
    }
    // The line stays open until the link has read rx's last answer: closing it at
    // once would let the pty drop that byte.
    uploadDone_.get_future().wait_for(std::chrono::seconds(30));
    close(fd);
    return status;
  }

  std::promise<void> uploadDone_;
};

TEST_F(LrzszUpload, ProgramArrivesByteExactInWholeBlocks) {
  struct Case {
    size_t length;
    size_t sent;
  };
  for (Case c : {Case{1500, 2048}, Case{2048, 2048}}) {
    SCOPED_TRACE(c.length);
    std::string program(c.length, '\0');
    for (size_t i = 0; i < program.size(); ++i) program[i] = char((i * 31 + 7) % 253);
    std::string out = dirs.Path("received-" + std::to_string(c.length) + ".bin");
    std::string header;
    int status = -1;
    std::thread instrument([&] { status = Instrument(out, header); });
    int opened = OpenDirectPort(0, 19200, 90);
    int rc = opened != 0 ? opened
                         : CurrentLink()->SendProgram(reinterpret_cast<const uint8_t*>(program.data()),
                                                      uint32_t(program.size()), 2);
    uploadDone_.set_value();
    instrument.join();
    uploadDone_ = {};
    ClosePort();
    EXPECT_EQ(0, rc);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    char expectedHeader[64];
    std::snprintf(expectedHeader, sizeof expectedHeader, "VER=0002\n\rLEN=%08zu\n\rDONE\n\r", c.length);
    EXPECT_EQ(expectedHeader, header);
    std::string expected = program + std::string(c.sent - c.length, '\xFF');
    EXPECT_TRUE(testsupport::SameBytes(expected, testsupport::ReadFile(out)));
  }
}

}  // namespace
