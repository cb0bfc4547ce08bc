/*
 * Computes logged values on demand from hashed random numbers and daily sine curves, storing
 * nothing between calls. ChannelValue picks a formula by channel type. Rain comes straight from
 * the storms that StormsOfDay draws for a day, while levels, velocities and type 17 feel the same
 * storms through Runoff. Since everything derives from the seed, type and time, changing a hash
 * key or a constant changes data that was already reported.
 */
#include "tools/instsim/instrument/LoggedData.h"

#include <algorithm>
#include <cmath>

namespace instsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Rounds toward minus infinity where C++ division truncates toward zero, so minute -1 falls on day
// -1: 0 minus 1 for the nonzero remainder with differing signs.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Fraction of a storm's rain fallen after fraction x of its duration (a triangular shower).
double StormCurve(double x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return x < 0.5 ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x);
}

// Tipping-bucket count of one storm up to t.
int64_t Tips(const Storm& s, SimMinutes t) {
  const double x = static_cast<double>(t - s.start) / s.duration;
  // A running total, so the tips of an interval are the difference of two calls. Halfway through a
  // 0.5 in. storm it is 0.5 * 0.5 * 100 = 25; the small addend keeps a product that lands just
  // under a whole number from losing a tip.
  return static_cast<int64_t>(std::floor(s.depth * StormCurve(x) * 100.0 + 1e-9));
}

double HourOfDay(SimMinutes t) {
  int64_t m = t % 1440;
  if (m < 0) m += 1440;
  return m / 60.0;
}

double Noise(uint64_t seed, int type, SimMinutes t) {
  // Lies in [-0.5, 0.5), so a caller's factor is the full width of the scatter. The 1000 offset
  // keeps these keys apart from the small ones used for storms and base level.
  return UnitRandom(seed, 1000 + type, static_cast<uint64_t>(t)) - 0.5;
}

// Storm runoff seen in a level, in inches: a unit hydrograph per storm, peaking three
// hours after the storm began, in proportion to its depth.
double Runoff(uint64_t seed, SimMinutes t) {
  double sum = 0;
  // A storm from an earlier day than these began over 72 hours ago (tau above 24), and its
  // remaining term is far below the 0.001 rounding of the levels. At tau = 1 the term is 6 *
  // depth, so a 0.5 in. storm adds 3 in.
  for (int back = 0; back <= 3; ++back) {
    for (const Storm& s : StormsOfDay(seed, t - back * 1440)) {
      const double tau = static_cast<double>(t - s.start) / 180.0;
      if (tau > 0) sum += 6.0 * s.depth * tau * std::exp(1.0 - tau);
    }
  }
  return sum;
}

double Level(uint64_t seed, SimMinutes t) {
  const double h = HourOfDay(t);
  const double base = 3.0 + 2.0 * UnitRandom(seed, 7, 0);
  const double diurnal =
      1.0 + 0.30 * std::sin(2 * kPi * (h - 9.0) / 24.0) + 0.12 * std::sin(4 * kPi * (h - 8.0) / 24.0);
  return base * diurnal + Runoff(seed, t) + 0.04 * Noise(seed, 4, t);
}

double WaterTemperature(uint64_t seed, SimMinutes t) {
  const double dayOfYear = static_cast<double>(FloorDiv(t, 1440) % 365);
  return 56.0 + 8.0 * std::sin(2 * kPi * (dayOfYear - 110.0) / 365.0) +
         2.0 * std::sin(2 * kPi * (HourOfDay(t) - 11.0) / 24.0) + 0.1 * Noise(seed, 18, t);
}

double Round(double v, double step) { return std::round(v / step) * step; }

}  // namespace

double UnitRandom(uint64_t seed, uint64_t a, uint64_t b) {
  const uint64_t h = Mix(Mix(Mix(seed) ^ a) ^ b);
  // Keeps the top 53 bits, which a double holds exactly, and divides by 2^53, so the result never
  // reaches 1.
  return static_cast<double>(h >> 11) / 9007199254740992.0;
}

std::vector<Storm> StormsOfDay(uint64_t seed, SimMinutes t) {
  const int64_t day = FloorDiv(t, 1440);
  std::vector<Storm> storms;
  // About three days in ten have a storm. Each property draws with its own key (1 to 4), so they
  // vary independently for the same day.
  if (UnitRandom(seed, 1, static_cast<uint64_t>(day)) >= 0.3) return storms;
  Storm s;
  s.start = day * 1440 + static_cast<SimMinutes>(UnitRandom(seed, 2, day) * 1440);
  s.duration = 120 + static_cast<int>(UnitRandom(seed, 3, day) * 360);
  const double r = UnitRandom(seed, 4, day);
  // Squaring favours light storms: r = 0.5 gives 0.45 in., and the depth stays below 1.50 in.
  s.depth = 0.10 + 1.40 * r * r;
  storms.push_back(s);
  return storms;
}

int DefaultUnitOfChannel(int type) {
  switch (type) {
    case 1:
    case 14:
    case 16:
    case 18:
      return 42;  // F
    case 2:
    case 4:
    case 12:
    case 20:
    case 22:
      return 7;  // in.
    case 3:
      return 31;  // pH
    case 13:
      return 32;  // mV
    case 15:
      return 35;  // mg/L
    case 17:
      return 38;  // uS
    case 19:
    case 21:
    case 23:
      return 45;  // fps
    default:
      return 33;  // ppm
  }
}

float ChannelValue(uint64_t seed, int type, int interval, SimMinutes t) {
  const double h = HourOfDay(t);
  double v = 0;
  switch (type) {
    case 1:  // air temperature
      v = Round(WaterTemperature(seed, t) - 2.0 + 9.0 * std::sin(2 * kPi * (h - 9.0) / 24.0) + 0.3 * Noise(seed, 1, t),
                0.1);
      break;
    case 2: {  // rain in the interval ending at t
      int64_t tips = 0;
      // A storm can last 479 minutes, so one that began the day before may still be raining at t.
      // Subtracting running totals makes adjoining intervals share no tip and lose none.
      for (int back = 0; back <= 1; ++back)
        for (const Storm& s : StormsOfDay(seed, t - back * 1440)) tips += Tips(s, t) - Tips(s, t - interval);
      v = tips * 0.01;
      break;
    }
    case 3:
      v = Round(7.1 + 0.15 * std::sin(2 * kPi * (h - 14.0) / 24.0) + 0.04 * Noise(seed, 3, t), 0.01);
      break;
    case 4:
    case 12:
      v = Round(Level(seed, t), 0.001);
      break;
    case 20:
      v = Round(0.8 * Level(seed, t) + 0.5, 0.001);
      break;
    case 22:
      v = Round(0.6 * Level(seed, t), 0.001);
      break;
    case 19:
      v = Round(0.3 + 0.45 * std::sqrt(std::max(0.0, Level(seed, t))) + 0.03 * Noise(seed, 19, t), 0.01);
      break;
    case 21:
      v = Round(0.25 + 0.40 * std::sqrt(std::max(0.0, Level(seed, t))) + 0.03 * Noise(seed, 21, t), 0.01);
      break;
    case 23:
      v = Round(0.20 + 0.35 * std::sqrt(std::max(0.0, Level(seed, t))) + 0.03 * Noise(seed, 23, t), 0.01);
      break;
    case 13:
      v = Round(120.0 + 30.0 * std::sin(2 * kPi * (h - 13.0) / 24.0) + 4.0 * Noise(seed, 13, t), 1.0);
      break;
    case 14:  // sampler cooler: the compressor cycles
      v = Round(39.0 + 0.8 * std::sin(2 * kPi * static_cast<double>(t % 45) / 45.0) + 0.1 * Noise(seed, 14, t), 0.1);
      break;
    case 15:
      v = Round(8.5 - 1.2 * std::sin(2 * kPi * (h - 9.0) / 24.0) + 0.1 * Noise(seed, 15, t), 0.01);
      break;
    case 16:
    case 18:
      v = Round(WaterTemperature(seed, t), 0.1);
      break;
    case 17:
      v = Round(
          650.0 - 40.0 * Runoff(seed, t) + 30.0 * std::sin(2 * kPi * (h - 16.0) / 24.0) + 5.0 * Noise(seed, 17, t),
          1.0);
      break;
    default:
      v = Round(10.0 + 2.0 * std::sin(2 * kPi * (h - 12.0) / 24.0) + 0.2 * Noise(seed, type, t), 0.01);
      break;
  }
  return static_cast<float>(v);
}

std::vector<float> ChannelValues(uint64_t seed, int type, int interval, SimMinutes start, int64_t count) {
  std::vector<float> values;
  // A negative count is clamped because it would turn into a huge size_t; the loop then yields an
  // empty result.
  values.reserve(static_cast<size_t>(std::max<int64_t>(0, count)));
  for (int64_t i = 0; i < count; ++i) values.push_back(ChannelValue(seed, type, interval, start + i * interval));
  return values;
}

}  // namespace instsim
