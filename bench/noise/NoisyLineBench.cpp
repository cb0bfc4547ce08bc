// The whole download, the program read and the rain-gauge download against equipment
// whose every sent byte arrives damaged at random (0.03% and 0.1%), 200 seeded runs each
// in virtual time. Reports the counts: exact (success holding what a clean run gets),
// loud (a failure) and silent (success holding something else, which must stay 0).
// FLUVIAN_NOISY_RUNS sets the number of runs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tools/instsim/bench/NoisyRuns.h"

namespace {

int Runs() {
  const char* text = std::getenv("FLUVIAN_NOISY_RUNS");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 200;
}

void BM_NoisyLine(benchmark::State& state) {
  const auto work = noisyruns::Work(state.range(0));
  const double rate = double(state.range(1)) / 100000.0;  // in thousandths of a percent
  state.SetLabel(std::string(noisyruns::WorkName(work)) + " at " + std::to_string(rate * 100) + "%");
  for (auto _ : state) {
    const noisyruns::Counts c = noisyruns::RunNoisy(work, rate, Runs());
    state.counters["exact"] = c.exact;
    state.counters["loud"] = c.loud;
    state.counters["silent"] = c.silent;
    state.counters["damaged_bytes"] = double(c.damagedBytes);
  }
}

}  // namespace

BENCHMARK(BM_NoisyLine)
    ->ArgsProduct({{int(noisyruns::Work::kWholeDownload), int(noisyruns::Work::kProgramRead),
                    int(noisyruns::Work::kRainGaugeDownload)},
                   {30, 100}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
