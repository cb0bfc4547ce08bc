// XMODEM-1K/CRC throughput over a socat pty pair, ours against lrzsz's, at several
// sizes: our receiver fed by "sx -k" and our sender feeding "rx -c", each compared with
// lrzsz on both ends ("sx -k" to "rx -c"), which uses the same sender or the same
// receiver.
//
// lrzsz over ptys stalls now and then for many seconds, so one timing of it says little:
// each benchmark runs pairs (one transfer of ours, one of lrzsz's, their order
// alternating) and reports the medians: seconds of ours (the benchmark's time),
// lrzsz_seconds, and ratio_to_lrzsz, the median of the pairs' ratios (lrzsz's seconds
// over ours; above 1 is faster). A transfer that passes its deadline drops its pair
// (counted in dropped_pairs). FLUVIAN_SERIAL_BENCH_PAIRS sets the number of pairs (5).
//
// A transfer counts as done when the receiving side has the whole file: for rx, when
// its file holds every byte (it lingers about a second before it exits, and clears its
// line as it goes, which can lose its last acknowledgement); the sending side's own
// ending is not waited for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/CPP_ALL/tests/PtyPeers.h"
#include "platform/serial/SerialDevice.h"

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

int Pairs() {
  const char* text = std::getenv("FLUVIAN_SERIAL_BENCH_PAIRS");
  int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 5;
}

struct Bench {
  std::string root, work;
  std::string data;
  std::unique_ptr<ptypeers::SocatPair> socat;

  explicit Bench(size_t size) {
    std::string pattern = (std::filesystem::temp_directory_path() / "serial-bench.XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    work = root + "/work";
    std::filesystem::create_directories(work);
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
    platform::SetComDeviceOpener([a](int, int& err) { return platform::OpenTermiosDevice(a, err); });
  }
  ~Bench() {
    platform::SetComDeviceOpener({});
    platform::SetIdlePump({});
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

// Seconds of one transfer, or a negative value when it failed or stalled.
using Transfer = std::function<double(size_t)>;

// Watches a receiving lrzsz: notes when its file holds every byte (rx lingers for about a
// second after the end before it exits, the same for every sender, which would only
// blur the comparison), then waits for it to exit.
struct RxWatch {
  std::atomic<bool> ended{false};
  Clock::time_point complete{};
  int rc = -1;
  std::thread thread;

  RxWatch(ptypeers::Process& rx, const std::string& file, size_t size, Clock::time_point deadline) {
    thread = std::thread([this, &rx, file, size, deadline] {
      for (;;) {
        std::error_code ec;
        auto now = Clock::now();
        if (std::filesystem::file_size(file, ec) >= size && !ec) {
          complete = now;
          break;
        }
        if (now > deadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      rc = rx.Wait(std::max(left, 0) + 2000);
      ended = true;
    });
  }
  ~RxWatch() {
    if (thread.joinable()) thread.join();
  }
  // Seconds from start to the complete file, or -1.
  double Seconds(Clock::time_point start) {
    thread.join();
    if (rc != 0 || complete == Clock::time_point{}) return -1;
    return std::chrono::duration<double>(complete - start).count();
  }
};

double Lrzsz(size_t size) {
  Bench b(size);
  if (!b.Ok()) return -1;
  ptypeers::Process rx, sx;
  auto start = Clock::now();
  rx.Start({"rx", "-c", "got.bin"}, b.root, b.socat->b);
  sx.Start({"sx", "-k", "data.bin"}, b.work, b.socat->a);
  RxWatch watch(rx, b.root + "/got.bin", size, start + std::chrono::milliseconds(DeadlineMs(size)));
  double s = watch.Seconds(start);
  if (s < 0 || ReadAll(b.root + "/got.bin").substr(0, size) != b.data) return -1;
  return s;
}

// Both of ours start their lrzsz peer just as Lrzsz starts rx, and a transfer whose end
// is a peer's exit is timed by the same wait.
double OurReceiver(size_t size) {
  Bench b(size);
  if (!b.Ok()) return -1;
  SerialPort port(0, 4096, 2048);
  PortStream stream(&port);
  auto start = Clock::now();
  Watch watch(nullptr, start + std::chrono::milliseconds(DeadlineMs(size)));
  DownloadTransfer rx(&stream, &watch);
  ptypeers::Process sx;
  sx.Start({"sx", "-k", "data.bin"}, b.work, b.socat->b);
  std::string out = b.root + "/got.bin";
  int rc = rx.ReceiveKnownSize(out.c_str(), uint32_t(size));
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  return rc == 0 && ReadAll(out) == b.data ? s : -1;
}

double OurSender(size_t size) {
  Bench b(size);
  if (!b.Ok()) return -1;
  SerialPort port(0, 4096, 2048);
  PortStream stream(&port);
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(DeadlineMs(size));
  ptypeers::Process rx;
  rx.Start({"rx", "-c", "got.bin"}, b.work, b.socat->b);
  RxWatch rxWatch(rx, b.work + "/got.bin", size, deadline);
  Watch watch(&rxWatch.ended, deadline);
  UploadTransfer tx(&stream, &watch);
  int rc = tx.SendFile(b.root + "/up.bin");
  double s = rxWatch.Seconds(start);
  bool ok = (rc == 0 || rc == -1) && s > 0 && ReadAll(b.work + "/got.bin").substr(0, size) == b.data;
  return ok ? s : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Compare(benchmark::State& state, const Transfer& ours) {
  const size_t size = size_t(state.range(0));
  for (auto _ : state) {
    std::vector<double> oursSeconds, lrzszSeconds, ratios;
    int dropped = 0;
    for (int pair = 0; pair < Pairs(); ++pair) {
      double o, l;
      if (pair % 2 == 0) {
        o = ours(size);
        l = Lrzsz(size);
      } else {
        l = Lrzsz(size);
        o = ours(size);
      }
      if (o <= 0 || l <= 0) {
        ++dropped;
        continue;
      }
      oursSeconds.push_back(o);
      lrzszSeconds.push_back(l);
      ratios.push_back(l / o);
    }
    if (ratios.empty()) return state.SkipWithError("no pair of transfers completed");
    state.SetIterationTime(Median(oursSeconds));
    state.counters["lrzsz_seconds"] = Median(lrzszSeconds);
    state.counters["ratio_to_lrzsz"] = Median(ratios);
    state.counters["pairs"] = double(ratios.size());
    state.counters["dropped_pairs"] = dropped;
  }
  state.SetBytesProcessed(int64_t(size) * state.iterations());
}

void BM_OurReceiverFromSxK(benchmark::State& state) { Compare(state, OurReceiver); }
void BM_OurSenderToRxC(benchmark::State& state) { Compare(state, OurSender); }

}  // namespace

BENCHMARK(BM_OurReceiverFromSxK)
    ->Arg(16 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_OurSenderToRxC)
    ->Arg(16 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
