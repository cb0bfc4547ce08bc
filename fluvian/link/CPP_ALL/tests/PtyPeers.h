#pragma once
// Real peers for the link's interoperability tests and benchmarks: a socat pty pair and
// lrzsz programs run on one end, in a given directory with relative file names. Every
// wait is bounded and every process is killed when its object goes.
#include <string>
#include <vector>

namespace ptypeers {

class Process {
 public:
  Process() = default;
  ~Process() { Kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Runs argv[0] (found on PATH) in dir. With tty set, stdin and stdout are that device.
  // stderr goes to a pipe that StderrText collects.
  bool Start(const std::vector<std::string>& argv, const std::string& dir, const std::string& tty = "");
  // Waits up to ms for the process to end: its exit status (kept once it ended), or -1
  // when it did not end.
  int Wait(int ms);
  // Waits up to ms for stderr to show some text; what came so far.
  std::string WaitStderr(int ms);
  void Kill();
  int Pid() const { return pid_; }
  // User and system seconds the process used, once Wait has seen it end (else 0).
  double CpuSeconds() const { return cpuSeconds_; }

 private:
  int pid_ = -1;
  int exitCode_ = -1;  // once reaped
  double cpuSeconds_ = 0;
  int err_ = -1;
  std::string stderr_;
};

// socat joining two ptys, reachable by the links dir/ptyA and dir/ptyB.
class SocatPair {
 public:
  explicit SocatPair(const std::string& dir);
  bool Ok() const { return ok_; }
  std::string a, b;

 private:
  Process socat_;
  bool ok_ = false;
};

bool HaveTool(const std::string& name);

}  // namespace ptypeers
