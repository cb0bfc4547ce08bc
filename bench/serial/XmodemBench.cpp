// Moves 1 MiB by XMODEM-1K/CRC over a socat pty pair: our receiver fed by "sx -k", our
// sender feeding "rx -c", and lrzsz on both ends ("sx -k" to "rx -c") for comparison.
// Each of ours reports ratio_to_lrzsz: its throughput over lrzsz's (above 1 is faster).
// A transfer counts as done when the receiving side has the whole file: rx clears its
// line as it exits, which can lose its last acknowledgement, so the sending side's own
// ending is not waited for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/CPP_ALL/tests/PtyPeers.h"
#include "platform/serial/SerialDevice.h"

namespace {

constexpr size_t kSize = 1 << 20;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Bench {
  std::string root, work;
  std::string data;
  std::unique_ptr<ptypeers::SocatPair> socat;

  Bench() {
    std::string pattern = (std::filesystem::temp_directory_path() / "serial-bench.XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    work = root + "/work";
    std::filesystem::create_directories(work);
    data.resize(kSize);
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

// Stops our sender once the peer has ended well after the last block.
class PeerWatch : public TransferMonitor {
 public:
  explicit PeerWatch(ptypeers::Process& peer) : peer_(peer) {}
  void Message(const std::string& text) override {
    if (text == "File transmission complete") eotSent_ = true;
  }
  int CheckAbort() override { return eotSent_ && peer_.Wait(0) == 0 ? -1 : 0; }

 private:
  ptypeers::Process& peer_;
  bool eotSent_ = false;
};

double LrzszSeconds() {
  static double seconds = [] {
    Bench b;
    if (!b.Ok()) return 0.0;
    ptypeers::Process rx, sx;
    auto start = std::chrono::steady_clock::now();
    rx.Start({"rx", "-c", "got.bin"}, b.root, b.socat->b);
    sx.Start({"sx", "-k", "data.bin"}, b.work, b.socat->a);
    int rc = rx.Wait(600000);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0 || ReadAll(b.root + "/got.bin").substr(0, kSize) != b.data) return 0.0;
    return s;
  }();
  return seconds;
}

void Report(benchmark::State& state, double ours, bool ok) {
  if (!ok) {
    state.SkipWithError("transfer failed");
    return;
  }
  state.SetIterationTime(ours);
  state.SetBytesProcessed(int64_t(kSize));
  double lrzsz = LrzszSeconds();
  if (lrzsz > 0) {
    state.counters["lrzsz_seconds"] = lrzsz;
    state.counters["ratio_to_lrzsz"] = lrzsz / ours;
  }
}

void BM_OurReceiverFromSxK(benchmark::State& state) {
  for (auto _ : state) {
    Bench b;
    if (!b.Ok()) return state.SkipWithError("socat did not start");
    SerialPort port(0, 4096, 2048);
    PortStream stream(&port);
    ptypeers::Process sx;
    platform::SetIdlePump([&sx, &b, started = false]() mutable {
      if (!started) started = sx.Start({"sx", "-k", "data.bin"}, b.work, b.socat->b);
    });
    DownloadTransfer rx(&stream, nullptr);
    std::string out = b.root + "/got.bin";
    auto start = std::chrono::steady_clock::now();
    int rc = rx.ReceiveKnownSize(out.c_str(), kSize);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::SetIdlePump({});
    Report(state, s, rc == 0 && ReadAll(out) == b.data);
  }
}

void BM_OurSenderToRxC(benchmark::State& state) {
  for (auto _ : state) {
    Bench b;
    if (!b.Ok()) return state.SkipWithError("socat did not start");
    SerialPort port(0, 4096, 2048);
    PortStream stream(&port);
    ptypeers::Process rx;
    auto start = std::chrono::steady_clock::now();
    auto end = start;
    bool ended = false;
    // The pump runs every few milliseconds of every wait: it starts rx and notes when
    // it has ended.
    platform::SetIdlePump([&, started = false]() mutable {
      if (!started) started = rx.Start({"rx", "-c", "got.bin"}, b.work, b.socat->b);
      if (started && !ended && rx.Wait(0) >= 0) {
        ended = true;
        end = std::chrono::steady_clock::now();
      }
    });
    PeerWatch watch(rx);
    UploadTransfer tx(&stream, &watch);
    std::string in = b.root + "/up.bin";
    start = std::chrono::steady_clock::now();
    int rc = tx.Send(in.c_str());
    if (rc == 0 && !ended) end = std::chrono::steady_clock::now();
    int rxRc = rx.Wait(5000);
    double s = std::chrono::duration<double>(end - start).count();
    platform::SetIdlePump({});
    Report(state, s, (rc == 0 || rc == -1) && rxRc == 0 && ReadAll(b.work + "/got.bin") == b.data);
  }
}

}  // namespace

BENCHMARK(BM_OurReceiverFromSxK)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OurSenderToRxC)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
