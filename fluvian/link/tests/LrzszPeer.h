#pragma once
// The tests that put lrzsz on one end of a socat pty pair: COM1 on the other end,
// starting programs, reading a line until a text arrives, and relaying bytes to a
// receiver. They run on the real clock; their waits are for the transfer, never for a
// time-out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/SerialDevice.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/PtyPeers.h"

extern char** environ;

namespace lrzszpeer {

inline bool OnPath(const char* program) {
  std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

inline pid_t Spawn(const std::vector<std::string>& args, int stdioFd = -1, const std::string& dir = {}) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (stdioFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdioFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdioFd, 1);
  }
  int devnull = open("/dev/null", O_WRONLY);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(devnull);
  return pid;
}

// Adds what fd delivers to `got` until it holds `until`; false when the line goes quiet
// for 10 s first.
inline bool ReadUntil(int fd, std::string& got, const std::string& until) {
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

// Reads from fd until the text holds `until` (or the line goes quiet for 10 s).
inline std::string ReadUntil(int fd, const std::string& until) {
  std::string got;
  ReadUntil(fd, got, until);
  return got;
}

// Copies bytes both ways between the line and rx until rx has closed its side.
inline void Relay(int line, int rx) {
  char buf[4096];
  for (;;) {
    pollfd fds[2] = {{line, POLLIN, 0}, {rx, POLLIN, 0}};
    if (poll(fds, 2, 20000) <= 0) return;
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(line, buf, sizeof buf);
      if (n > 0 && write(rx, buf, size_t(n)) != n) return;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(rx, buf, sizeof buf);
      if (n <= 0) return;
      if (write(line, buf, size_t(n)) != n) return;
    }
  }
}

// Runs "rx -c" in dir to receive `name` from the line. rx talks through a socket pair
// relayed to the line: on its way out rx resets its terminal, which on a pty could drop
// its last ACK. Returns rx's wait status (-1 when it could not run).
inline int ReceiveWithRx(int line, const std::string& name, const std::string& dir) {
  int status = -1;
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return status;
  pid_t rx = Spawn({"rx", "-c", "-q", name}, pair[0], dir);
  close(pair[0]);
  if (rx > 0) {
    Relay(line, pair[1]);
    waitpid(rx, &status, 0);
  }
  close(pair[1]);
  return status;
}

// COM1 on one end of a socat pty pair; the test plays the instrument on the other end.
// Skipped where socat or lrzsz's rx is missing.
class PtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("socat") || !OnPath("rx")) GTEST_SKIP() << "socat and lrzsz's rx are needed";
    socat_ = std::make_unique<ptypeers::SocatPair>(dirs.Root());
    ASSERT_TRUE(socat_->Ok());
    link_ = socat_->a;
    instrument_ = socat_->b;
    platform::SetComDeviceOpener([this](int, int& err) { return platform::OpenTermiosDevice(link_, err); });
    ProgramSettings.ioLogEnabled = 0;
  }
  void TearDown() override {
    ClosePort();
    platform::SetComDeviceOpener({});
    socat_.reset();
  }

  // The instrument's end of the line, raw and non-blocking; -1 when it cannot be opened.
  int OpenInstrumentEnd() const {
    int fd = open(instrument_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
  }

  testsupport::TestDirs dirs;
  std::string link_, instrument_;
  std::unique_ptr<ptypeers::SocatPair> socat_;
};

}  // namespace lrzszpeer
