/*
 * Runs outside programs as children, with a pty or /dev/null as their input and output, and
 * watches them until they end. A Process holds one child at a time: Start first kills the previous
 * one, then spawns the new one and keeps the read end of its stderr pipe. Wait and WaitStderr poll
 * against a time limit, and Kill reaps the child and closes the pipe, so stderr has to be
 * collected before Kill. SocatPair runs socat through a Process and counts as ready once both pty
 * links can be reached.
 */
#include "PtyPeers.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace ptypeers {

namespace {
void SleepMs(int ms) {
  // The nanosecond part must stay below one second: 1005 ms becomes 1 s and 5000000 ns.
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}
}  // namespace

bool HaveTool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find(':', i);
    if (j == std::string::npos) j = p.size();
    std::string full = p.substr(i, j - i) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return true;
    i = j + 1;
  }
  return false;
}

bool Process::Start(const std::vector<std::string>& argv, const std::string& dir, const std::string& tty) {
  Kill();
  exitCode_ = -1;
  cpuSeconds_ = 0;
  stderr_.clear();
  int pipefd[2];
  // Close-on-exec keeps both pipe ends out of the child; the dup2 onto descriptor 2 clears the
  // flag for that copy alone.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // File actions run in the order added, so a relative tty path is looked up in dir.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  if (!tty.empty()) {
    posix_spawn_file_actions_addopen(&fa, 0, tty.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&fa, 0, 1);
  } else {
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(pipefd[1]);
  if (rc != 0) {
    pid_ = -1;
    ::close(pipefd[0]);
    return false;
  }
  err_ = pipefd[0];
  ::fcntl(err_, F_SETFL, O_NONBLOCK);
  return true;
}

std::string Process::WaitStderr(int ms) {
  for (int waited = 0; err_ >= 0; waited += 10) {
    char buf[512];
    ssize_t n;
    while ((n = ::read(err_, buf, sizeof buf)) > 0) stderr_.append(buf, size_t(n));
    // A read of 0 means the writers have closed the pipe, so waiting longer is pointless; -1 on an
    // empty pipe goes on to the poll.
    if (!stderr_.empty() || waited >= ms || n == 0) break;
    pollfd p{err_, POLLIN, 0};
    ::poll(&p, 1, 10);
  }
  return stderr_;
}

int Process::Wait(int ms) {
  if (pid_ < 0) return exitCode_;
  for (int waited = 0;; waited += 5) {
    int status = 0;
    rusage usage{};
    pid_t r = ::wait4(pid_, &status, WNOHANG, &usage);
    if (r == pid_) {
      pid_ = -1;
      cpuSeconds_ = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      // Death by signal is reported as in a shell: SIGTERM, 15, gives 143.
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exitCode_;
    }
    if (waited >= ms) return -1;
    SleepMs(5);
  }
}

void Process::Kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // The child has a second to end after SIGTERM. A pid still set means it was not reaped, so
    // SIGKILL follows, with a blocking wait that leaves no zombie.
    if (Wait(1000) < 0 && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    exitCode_ = -1;
  }
  if (err_ >= 0) {
    ::close(err_);
    err_ = -1;
  }
}

SocatPair::SocatPair(const std::string& dir) : a(dir + "/ptyA"), b(dir + "/ptyB") {
  if (!socat_.Start({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b}, dir)) return;
  struct stat st {};
  for (int waited = 0; waited < 5000; waited += 5) {
    // stat follows the links, so both the links and the ptys behind them must exist. After about 5
    // s ok_ stays false.
    if (::stat(a.c_str(), &st) == 0 && ::stat(b.c_str(), &st) == 0) {
      ok_ = true;
      return;
    }
    SleepMs(5);
  }
}

}  // namespace ptypeers
