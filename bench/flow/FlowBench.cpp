// Flow over a year of one-minute levels, per primary-device type: the load of a
// yearly report or graph of computed flow.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fluvian/flow/FlowCalculator.h"

namespace {

// Times FlowCalculator turning a year of levels into flow, one benchmark for each row of a device
// table. Start-up code registers the rows. When a benchmark runs, it builds its level series and
// rating block, creates the calculator, and only then enters the timed loop. The series comes from
// a fixed seed, so each row gets the same shape scaled to its own top level.
constexpr int kMinutesPerYear = 365 * 24 * 60;

// The name becomes the benchmark's name, and p goes to Create in order. Entries a row leaves out
// are zero, so {90.0f} means 90 followed by five zeros.
struct Device {
  const char* name;
  PrimaryDevice type;
  float p[6];
  float topLevel;  // ft; the levels run from dry to a little above this
};

const Device kDevices[] = {
    {"Manning pipe", PrimaryDevice::Manning, {1.0f, 0.01f, 0.013f, 0, 0, 0}, 1.0f},
    {"Manning rectangle", PrimaryDevice::Manning, {2.0f, 0.01f, 0.013f, 1, 0, 0}, 2.0f},
    {"Manning trapezoid", PrimaryDevice::Manning, {2.0f, 0.01f, 0.013f, 2, 6.0f, 2.0f}, 2.0f},
    {"Manning U", PrimaryDevice::Manning, {2.0f, 0.01f, 0.013f, -1, 0, 0}, 2.0f},
    {"V-notch weir", PrimaryDevice::VNotchWeir, {90.0f}, 3.0f},
    {"contracted rectangular weir", PrimaryDevice::ContRectWeir, {4.0f}, 3.0f},
    {"rectangular weir", PrimaryDevice::NonContRectWeir, {4.0f}, 3.0f},
    {"Cipolletti weir", PrimaryDevice::CipollettiWeir, {4.0f}, 3.0f},
    {"compound V-notch weir", PrimaryDevice::CompoundVNotchWeir, {90.0f, 6.0f, 2.0f, 1.0f}, 2.0f},
    {"Thelmar weir", PrimaryDevice::ThelmarWeir, {15.0f}, 0.6f},
    {"H flume", PrimaryDevice::HFlume, {1.0f}, 1.0f},
    {"HL flume", PrimaryDevice::HLFlume, {4.0f}, 4.0f},
    {"HS flume", PrimaryDevice::HSFlume, {0.8f}, 0.8f},
    {"Leopold-Lagco flume", PrimaryDevice::LeopoldLagcoFlume, {12.0f}, 0.7f},
    {"Palmer-Bowlus flume", PrimaryDevice::PalmerBowlusFlume, {12.0f}, 0.78f},
    {"Parshall flume", PrimaryDevice::ParshallFlume, {12.0f}, 2.5f},
    {"trapezoidal flume 45 S", PrimaryDevice::TrapezoidalFlume, {45.0f, 0.0f}, 0.89f},
    {"trapezoidal flume 60 XL", PrimaryDevice::TrapezoidalFlume, {60.0f, 2.0f}, 1.0f},
    {"nozzle", PrimaryDevice::Nozzle, {0.5f}, 0.5f},
    {"head/flow table", PrimaryDevice::HeadFlowTable, {1.0f, 1.0f}, 5.0f},
    {"power equation", PrimaryDevice::PowerEquation, {3.0f, 1.5f, 0.5f, 2.5f, 12.0f, 1.0f}, 2.0f},
    {"area-velocity pipe", PrimaryDevice::AreaVelocity, {2.0f, 0, 0, 0, 0, 0}, 2.0f},
    {"area-velocity trapezoid", PrimaryDevice::AreaVelocity, {2.0f, 0, 0, 2, 6.0f, 2.0f}, 2.0f},
    {"area-velocity table", PrimaryDevice::AreaVelocityTable, {1.0f, 1.0f}, 5.0f},
};

// A daily cycle with storms and sensor noise, from 0 to about 1.1 x the top level.
std::vector<float> YearOfLevels(float top) {
  std::vector<float> levels(kMinutesPerYear);
  uint32_t seed = 12345;
  for (int i = 0; i < kMinutesPerYear; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, which this generator relies on.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a value in [0, 1), so the noise lies in [-0.5, 0.5).
    const double noise = (seed >> 8) / double(1u << 24) - 0.5;
    const double day = std::sin(2.0 * M_PI * (i % 1440) / 1440.0);
    // Days 0, 17, 34 and so on are storm days for all of their 1440 minutes.
    const double storm = (i / 1440) % 17 == 0 ? 0.5 : 0.0;
    // The factor stays between 0.3 - 0.2 - 0.05 = 0.05 and 0.3 + 0.2 + 0.5 + 0.05 = 1.05.
    levels[i] = float(top * (0.3 + 0.2 * day + storm + 0.1 * noise));
  }
  return levels;
}

// A 50-point rating in the same units as the levels.
std::vector<float> Table() {
  std::vector<float> block(kTableBlockSize, 0.0f);
  for (int i = 0; i < 50; ++i) {
    block[i] = 0.1f * float(i);
    // Heads fill the front of the block and flows start at kTablePoints. The last head is 4.9, so
    // a top level of 5 also gives levels past the end of the rating.
    block[kTablePoints + i] = 2.0f * std::pow(block[i], 1.6f);
  }
  return block;
}

void BM_FlowOverAYear(benchmark::State& state, const Device& device) {
  const std::vector<float> levels = YearOfLevels(device.topLevel);
  const std::vector<float> table = Table();
  FlowCalculator calc;
  if (calc.Create(device.type, device.p[0], device.p[1], device.p[2], device.p[3], device.p[4], device.p[5],
                  table.data()) != FLOW_CREATE_OK) {
    state.SkipWithError("device rejected");
    return;
  }
  for (auto _ : state) {
    double total = 0.0;
    // The second argument is constant, so only the level varies from call to call.
    for (float level : levels) total += calc.Flow(level, 1.5f);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(levels.size()));
}

// The initializer exists for its side effect: it registers the rows at start-up, and the bool only
// gives it something to initialize.
const bool registered = [] {
  for (const Device& d : kDevices)
    benchmark::RegisterBenchmark(d.name, BM_FlowOverAYear, d)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
