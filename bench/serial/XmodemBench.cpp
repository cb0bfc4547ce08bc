// XMODEM-1K/CRC throughput over a socat pty pair, ours against lrzsz's, at several
// sizes: our receiver fed by "sx -k" and our sender feeding "rx -c", each compared with
// lrzsz on both ends ("sx -k" to "rx -c"), which uses the same sender or the same
// receiver.
//
// The machine may be busy with other work whose load comes and goes within a second, and
// lrzsz over ptys stalls now and then for many seconds, so one timing says little: each
// benchmark runs pairs, one transfer of ours and one of lrzsz's on lines of their own,
// set up apart and started together so that both meet the same load, and reports
// medians: seconds of ours (the benchmark's time), lrzsz_seconds, and ratio_to_lrzsz,
// the median of the pairs' ratios (lrzsz's seconds over ours; above 1 is faster).
// cpu_ms and lrzsz_cpu_ms are the medians of the processor time (user and system) of
// the side under test: our transfer against rx (receiver) or sx (sender); lrzsz's
// includes starting its program. A transfer that passes its deadline drops its pair
// (counted in dropped_pairs).
// FLUVIAN_SERIAL_BENCH_PAIRS sets the number of pairs (7, five times that below 1 MiB).
//
// lrzsz runs quiet (-q): its progress lines go to a pipe that nobody reads while the
// transfer runs, and past about 1.5 MiB a full pipe would hold the sender up.
//
// Every transfer's line passes through a relay in this process, and a transfer is timed
// from the start of its programs until the relay has passed on the sender's EOT after
// every block: the receiver has then acknowledged them all. rx lingers about a second
// after the end before it writes its file out and exits (clearing its line, which can
// lose its last acknowledgement); that, and what either receiver does after the EOT,
// is left out of both timings alike.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "platform/serial/SerialDevice.h"
#include "tools/fixtures/PtyPeers.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A transfer of this size that takes longer has stalled.
int DeadlineMs(size_t size) { return 5000 + int(size / 1024) * 10; }

// Short transfers are over in milliseconds, where a busy machine's jitter weighs most:
// they get five times the pairs.
int Pairs(size_t size) {
  const char* text = std::getenv("FLUVIAN_SERIAL_BENCH_PAIRS");
  int n = text ? std::atoi(text) : 0;
  if (n <= 0) n = 7;
  return size < (1u << 20) ? 5 * n : n;
}

// A transfer's files and line. Our side's bench makes the line's first pty the port that
// the program opens.
struct Bench {
  std::string root, work;
  std::string data;
  std::unique_ptr<ptypeers::SocatPair> socat;
  bool ours;

  Bench(size_t size, bool oursSide) : ours(oursSide) {
    std::string pattern = (std::filesystem::temp_directory_path() / "serial-bench.XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    work = root + "/work";
    std::filesystem::create_directories(work);
    std::filesystem::create_directories(root + "/far");
    data.resize(size);
    uint32_t x = 1;
    for (auto& c : data) {
      x = x * 1664525u + 1013904223u;
      c = char(x >> 24);
    }
    std::ofstream(work + "/data.bin", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    std::ofstream(root + "/up.bin", std::ios::binary).write(data.data(), std::streamsize(data.size()));
    socat = std::make_unique<ptypeers::SocatPair>(root);
    std::string a = socat->a;
    if (ours) platform::SetComDeviceOpener([a](int, int& err) { return platform::OpenTermiosDevice(a, err); });
  }
  ~Bench() {
    if (ours) {
      platform::SetComDeviceOpener({});
      platform::SetIdlePump({});
    }
    socat.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  bool Ok() const { return socat->Ok(); }
};

// Ends one of our transfers at its deadline, and our sender once its peer has ended
// after the last block.
class Watch : public TransferMonitor {
 public:
  Watch(const std::atomic<bool>* peerEnded, Clock::time_point deadline) : peerEnded_(peerEnded), deadline_(deadline) {}
  void Message(const std::string& text) override {
    if (text == "File transmission complete") eotSent_ = true;
  }
  int CheckAbort() override {
    if (Clock::now() > deadline_) return -2;
    return peerEnded_ && eotSent_ && peerEnded_->load() ? -1 : 0;
  }

 private:
  const std::atomic<bool>* peerEnded_;
  Clock::time_point deadline_;
  bool eotSent_ = false;
};

// Passes bytes both ways between two terminal devices, and notes when the sender's EOT
// (the first one that begins a frame) has gone to the receiving side.
class Relay {
 public:
  Relay(const std::string& senderSide, const std::string& receiverSide) {
    fd_[0] = OpenRaw(senderSide);
    fd_[1] = OpenRaw(receiverSide);
    if (fd_[0] >= 0 && fd_[1] >= 0) thread_ = std::thread([this] { Run(); });
  }
  ~Relay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : fd_)
      if (fd >= 0) ::close(fd);
  }
  bool Ok() const { return fd_[0] >= 0 && fd_[1] >= 0; }
  bool Done() const { return done_.load(); }
  Clock::time_point EotPassed() const { return eot_; }

 private:
  static int OpenRaw(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
      ::cfmakeraw(&t);
      ::tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
  }
  void Run() {
    uint8_t buf[8192];
    size_t skip = 0;  // bytes left of the frame under way
    while (!stop_) {
      pollfd p[2] = {{fd_[0], POLLIN, 0}, {fd_[1], POLLIN, 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      for (int from = 0; from < 2; ++from) {
        if (!(p[from].revents & POLLIN)) continue;
        ssize_t n = ::read(fd_[from], buf, sizeof buf);
        if (n <= 0) continue;
        for (ssize_t off = 0; off < n && !stop_;) {
          ssize_t w = ::write(fd_[1 - from], buf + off, size_t(n - off));
          if (w > 0)
            off += w;
          else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        for (ssize_t i = 0; from == 0 && i < n && !done_; ++i) {
          if (skip > 0) {
            --skip;
          } else if (buf[i] == 0x02) {
            skip = 1024 + 4;
          } else if (buf[i] == 0x01) {
            skip = 128 + 4;
          } else if (buf[i] == 0x04) {
            eot_ = Clock::now();
            done_ = true;
          }
        }
      }
    }
  }
  int fd_[2] = {-1, -1};
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  Clock::time_point eot_{};
  std::thread thread_;
};

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One transfer: its seconds (negative when it failed or stalled) and the processor
// seconds of the side under test.
struct Run {
  double seconds = -1;
  double cpu = 0;
};
using Transfer = std::function<Run(size_t, std::latch&)>;
// lrzsz's run gives the processor seconds of both of its programs.
struct LrzszRun {
  double seconds = -1;
  double rxCpu = 0, sxCpu = 0;
};

// Holds a side of a pair at the start until the other is set up too (or has given up).
class StartTogether {
 public:
  explicit StartTogether(std::latch& both) : both_(both) {}
  ~StartTogether() { Go(); }
  void Go() {
    if (gone_) return;
    gone_ = true;
    both_.arrive_and_wait();
  }

 private:
  std::latch& both_;
  bool gone_ = false;
};

// sx on one pty pair, rx on another, the relay between them.
LrzszRun Lrzsz(size_t size, std::latch& both) {
  StartTogether together(both);
  Bench b(size, false);
  ptypeers::SocatPair far(b.root + "/far");
  if (!b.Ok() || !far.Ok()) return {};
  Relay relay(b.socat->b, far.a);
  if (!relay.Ok()) return {};
  ptypeers::Process rx, sx;
  together.Go();
  auto start = Clock::now();
  rx.Start({"rx", "-q", "-c", "got.bin"}, b.root, far.b);
  sx.Start({"sx", "-q", "-k", "data.bin"}, b.work, b.socat->a);
  int rc = rx.Wait(DeadlineMs(size));
  sx.Wait(2000);
  if (rc != 0 || !relay.Done() || ReadAll(b.root + "/got.bin").substr(0, size) != b.data) return {};
  return {std::chrono::duration<double>(relay.EotPassed() - start).count(), rx.CpuSeconds(), sx.CpuSeconds()};
}

// Both of ours start their lrzsz peer just as Lrzsz starts rx, and their line passes
// through the same relay.
Run OurReceiver(size_t size, std::latch& both) {
  StartTogether together(both);
  Bench b(size, true);
  ptypeers::SocatPair far(b.root + "/far");
  if (!b.Ok() || !far.Ok()) return {};
  Relay relay(far.a, b.socat->b);
  if (!relay.Ok()) return {};
  SerialPort port(0, 4096, 2048);
  PortStream stream(&port);
  together.Go();
  auto start = Clock::now();
  Watch watch(nullptr, start + std::chrono::milliseconds(DeadlineMs(size)));
  DownloadTransfer rx(&stream, &watch);
  ptypeers::Process sx;
  sx.Start({"sx", "-q", "-k", "data.bin"}, b.work, far.b);
  std::string out = b.root + "/got.bin";
  const double cpu = ThreadCpuSeconds();
  int rc = rx.ReceiveKnownSize(out.c_str(), uint32_t(size));
  Run run{std::chrono::duration<double>(relay.EotPassed() - start).count(), ThreadCpuSeconds() - cpu};
  return rc == 0 && relay.Done() && ReadAll(out) == b.data ? run : Run{};
}

Run OurSender(size_t size, std::latch& both) {
  StartTogether together(both);
  Bench b(size, true);
  ptypeers::SocatPair far(b.root + "/far");
  if (!b.Ok() || !far.Ok()) return {};
  Relay relay(b.socat->b, far.a);
  if (!relay.Ok()) return {};
  SerialPort port(0, 4096, 2048);
  PortStream stream(&port);
  together.Go();
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(DeadlineMs(size));
  ptypeers::Process rx;
  rx.Start({"rx", "-q", "-c", "got.bin"}, b.work, far.b);
  std::atomic<bool> ended{false};
  int rxRc = -1;
  std::thread waiter([&] {
    rxRc = rx.Wait(DeadlineMs(size) + 2000);
    ended = true;
  });
  Watch watch(&ended, deadline);
  UploadTransfer tx(&stream, &watch);
  const double cpu = ThreadCpuSeconds();
  int rc = tx.SendFile(platform::FilePath(b.root + "/up.bin"));
  const double used = ThreadCpuSeconds() - cpu;
  waiter.join();
  bool ok =
      (rc == 0 || rc == -1) && rxRc == 0 && relay.Done() && ReadAll(b.work + "/got.bin").substr(0, size) == b.data;
  return ok ? Run{std::chrono::duration<double>(relay.EotPassed() - start).count(), used} : Run{};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// lrzszCpu picks the processor seconds of lrzsz's program that does what ours does.
void Compare(benchmark::State& state, const Transfer& ours, double LrzszRun::*lrzszCpu) {
  const size_t size = size_t(state.range(0));
  for (auto _ : state) {
    std::vector<double> oursSeconds, lrzszSeconds, ratios, oursCpu, theirCpu;
    int dropped = 0;
    for (int pair = 0; pair < Pairs(size); ++pair) {
      std::latch both(2);
      LrzszRun l;
      std::thread theirs([&] { l = Lrzsz(size, both); });
      Run o = ours(size, both);
      theirs.join();
      if (o.seconds <= 0 || l.seconds <= 0) {
        ++dropped;
        continue;
      }
      oursSeconds.push_back(o.seconds);
      lrzszSeconds.push_back(l.seconds);
      ratios.push_back(l.seconds / o.seconds);
      oursCpu.push_back(o.cpu);
      theirCpu.push_back(l.*lrzszCpu);
    }
    if (ratios.empty()) return state.SkipWithError("no pair of transfers completed");
    state.SetIterationTime(Median(oursSeconds));
    state.counters["lrzsz_seconds"] = Median(lrzszSeconds);
    state.counters["ratio_to_lrzsz"] = Median(ratios);
    state.counters["cpu_ms"] = 1000 * Median(oursCpu);
    state.counters["lrzsz_cpu_ms"] = 1000 * Median(theirCpu);
    state.counters["pairs"] = double(ratios.size());
    state.counters["dropped_pairs"] = dropped;
  }
  state.SetBytesProcessed(int64_t(size) * state.iterations());
}

void BM_OurReceiverFromSxK(benchmark::State& state) { Compare(state, OurReceiver, &LrzszRun::rxCpu); }
void BM_OurSenderToRxC(benchmark::State& state) { Compare(state, OurSender, &LrzszRun::sxCpu); }

// Each direction: 16 KiB to 8 MiB, one run a size, timed by the comparison itself.
void Sizes(benchmark::internal::Benchmark* b) {
  for (int64_t size : {16 << 10, 64 << 10, 256 << 10, 1 << 20, 4 << 20, 8 << 20}) b->Arg(size);
  b->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_OurReceiverFromSxK)->Apply(Sizes);
BENCHMARK(BM_OurSenderToRxC)->Apply(Sizes);
