/*
 * Holds the computed flow of the H-type, Leopold-Lagco, Parshall, Palmer-Bowlus and trapezoidal
 * flumes to formulas written out here in double precision. Flow checks go through FlowOf, which
 * builds a fresh calculator and expects Create to accept the size, so the tests share no state.
 * Size checks go through CreateResult, which looks at the result code alone. Where a level exceeds
 * a flume's limit, the expected value is the formula at the limit, which is how the caps are
 * pinned down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fluvian/flow/tests/FlowTestSupport.h"

using namespace flowtest;

namespace {

// log10 Q = A + B x + C x^2 with x = log10 of the head in metres, Q in m3/s, in cfs
// with the factor the ratings were published with.
double HRating(double a, double b, double c, double headFt) {
  // The coefficients expect metres, so the head is converted before the logarithm. The result in
  // m3/s goes to litres and then to cubic feet. For the 1-ft H flume at 1 ft, x is about -0.516,
  // the exponent about -1.255, and the flow about 0.0556 m3/s or 1.96 cfs. A head of zero has no
  // finite logarithm, so callers must pass a positive one.
  const double x = std::log10(headFt * 0.3048);
  return std::pow(10.0, a + b * x + c * x * x) * 1000.0 * 0.035315658897161484;
}

}  // namespace

// Checks the rating chosen for a depth, the cap on the head and the depths that Create takes.
TEST(HTypeFlumes, SizesAndRatings) {
  const struct {
    const char* what;
    PrimaryDevice type;
    float depth, level;
    // head is where the rating is expected to be evaluated: the level itself, or the flume's depth
    // when the level is higher. An HL depth of 4.9 ft shows that the two uses of the depth differ:
    // it picks the 4-ft coefficients but still caps the head at 4.9 ft.
    double a, b, c, head;
  } cases[] = {
      {"H 0.75 ft", PrimaryDevice::HFlume, 0.75f, 0.5f, 0.0351, 2.6434, 0.2243, 0.5},
      {"H 1 ft, capped at its depth", PrimaryDevice::HFlume, 1.0f, 2.0f, 0.0206, 2.5902, 0.2281, 1.0},
      {"H 4.5 ft", PrimaryDevice::HFlume, 4.5f, 3.0f, 0.0588, 2.3032, 0.2547, 3.0},
      {"HL 3.5 ft", PrimaryDevice::HLFlume, 3.5f, 3.6f, 0.3142, 2.3417, 0.2568, 3.5},
      {"HL 4.9 ft: 4-ft rating, 4.9-ft cap", PrimaryDevice::HLFlume, 4.9f, 6.0f, 0.324, 2.3083, 0.2527, 4.9},
      {"HS 0.6 ft", PrimaryDevice::HSFlume, 0.6f, 0.3f, -0.443, 2.4908, 0.1657, 0.3},
      {"HS 1 ft", PrimaryDevice::HSFlume, 1.0f, 0.05f, -0.4382, 2.4193, 0.179, 0.05},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(NearRelative(HRating(c.a, c.b, c.c, c.head), FlowOf(c.type, {c.depth}, c.level), 1e-5)) << c.what;
  // The logarithmic rating cannot be evaluated at zero or below, so these levels must give exactly
  // 0 and not a NaN.
  for (PrimaryDevice type : {PrimaryDevice::HFlume, PrimaryDevice::HLFlume, PrimaryDevice::HSFlume}) {
    EXPECT_EQ(FlowOf(type, {type == PrimaryDevice::HLFlume ? 4.0f : 1.0f}, 0.0f), 0.0f);
    EXPECT_EQ(FlowOf(type, {type == PrimaryDevice::HLFlume ? 4.0f : 1.0f}, -1.0f), 0.0f);
  }
  const struct {
    PrimaryDevice type;
    float depth;
    int result;
  } sizes[] = {
      {PrimaryDevice::HFlume, 0.5f, FLOW_CREATE_OK},       {PrimaryDevice::HFlume, 2.5f, FLOW_CREATE_OK},
      {PrimaryDevice::HFlume, 0.7f, FLOW_CREATE_INVALID},  {PrimaryDevice::HFlume, 4.0f, FLOW_CREATE_INVALID},
      {PrimaryDevice::HLFlume, 2.9f, FLOW_CREATE_INVALID}, {PrimaryDevice::HLFlume, 5.0f, FLOW_CREATE_INVALID},
      {PrimaryDevice::HSFlume, 0.4f, FLOW_CREATE_OK},      {PrimaryDevice::HSFlume, 0.8f, FLOW_CREATE_OK},
      {PrimaryDevice::HSFlume, 0.5f, FLOW_CREATE_INVALID},
  };
  // H and HS depths must match a listed size, so 0.7 ft is refused although 0.75 ft is a size. HL
  // takes the fractional depths used above but refuses 2.9 and 5.0 ft.
  for (const auto& s : sizes)
    EXPECT_EQ(CreateResult(s.type, {s.depth}), s.result) << StoredNumber(s.type) << " " << s.depth;
}

// The first case feeds 1 ft to a 12-in flume but expects the flow at 0.7 ft, about 1.39 cfs, so
// the head is capped there. The 72-in flume uses its 2 ft whole.
TEST(LeopoldLagcoFlume, CappedPowerLaw) {
  EXPECT_TRUE(NearRelative(2.407 * std::pow(0.7, 1.547), FlowOf(PrimaryDevice::LeopoldLagcoFlume, {12}, 1.0f), 1e-6));
  EXPECT_TRUE(NearRelative(13.2756 * std::pow(2.0, 1.547), FlowOf(PrimaryDevice::LeopoldLagcoFlume, {72}, 2.0f), 1e-6));
  EXPECT_EQ(FlowOf(PrimaryDevice::LeopoldLagcoFlume, {12}, 0.0f), 0.0f);
  EXPECT_EQ(CreateResult(PrimaryDevice::LeopoldLagcoFlume, {5}), FLOW_CREATE_INVALID);
}

TEST(ParshallFlume, WithinATenthPercentOfThePublishedFreeFlowRatings) {
  // Published free-flow equations: the small flumes by size, 4 W H^(1.522 W^0.026) for
  // throats of 1 to 9 ft and (3.6875 W + 2.5) H^1.6 for the larger ones (W in ft).
  auto published = [](int inches, double h) {
    // The formulas for larger throats take the width in feet. A 30-in throat gives w = 2.5, and at
    // a head of 1 ft the power is 1, leaving 4 * 2.5 = 10 cfs, the value checked separately below.
    const double w = inches / 12.0;
    switch (inches) {
      case 1:
        return 0.338 * std::pow(h, 1.55);
      case 2:
        return 0.676 * std::pow(h, 1.55);
      case 3:
        return 0.992 * std::pow(h, 1.547);
      case 6:
        return 2.06 * std::pow(h, 1.58);
      case 9:
        return 3.07 * std::pow(h, 1.53);
    }
    // 108 in is 9 ft, the last throat on this formula; 120 and 144 in fall through to the
    // linear-width one.
    if (inches <= 108) return 4.0 * w * std::pow(h, 1.522 * std::pow(w, 0.026));
    return (3.6875 * w + 2.5) * std::pow(h, 1.6);
  };
  // The heads end at 3 ft because the 30-in flume holds its flow above that, as the 4-ft check
  // below shows, and an uncapped formula would no longer agree.
  for (int size : {1, 2, 3, 6, 9, 12, 18, 24, 30, 36, 48, 60, 72, 84, 96, 108, 120, 144})
    for (double h : {0.2, 0.5, 1.0, 2.0, 3.0})
      EXPECT_TRUE(NearRelative(published(size, h), FlowOf(PrimaryDevice::ParshallFlume, {float(size)}, float(h)), 1e-3))
          << size << " in at " << h << " ft";
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ParshallFlume, {30}, 1.0f), 10.0f);
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ParshallFlume, {30}, 4.0f), FlowOf(PrimaryDevice::ParshallFlume, {30}, 3.0f));
  EXPECT_EQ(FlowOf(PrimaryDevice::ParshallFlume, {30}, 0.0f), 0.0f);
  EXPECT_EQ(CreateResult(PrimaryDevice::ParshallFlume, {5}), FLOW_CREATE_INVALID);
}

TEST(PalmerBowlusFlume, Polynomial) {
  // Coefficients in rising powers of the head, constant first. The loop below starts at index 8
  // and works down, so reordering them changes the polynomial.
  const double a12[9] = {-0.001285249, 0.1608138, 4.07478,   -4.868885, 5.194802,
                         5.391436,     -2.349268, -15.93211, 11.68247};
  auto poly = [&](double h) {
    double q = 0;
    for (int i = 8; i >= 0; --i) q = q * h + a12[i];
    return q;
  };
  // At 0.5 ft the head is used as given; the next check feeds 2 ft and expects the value at 0.78
  // ft, the 12-in flume's cap.
  EXPECT_TRUE(NearRelative(poly(0.5), FlowOf(PrimaryDevice::PalmerBowlusFlume, {12}, 0.5f), 1e-5));
  EXPECT_TRUE(NearRelative(poly(0.78), FlowOf(PrimaryDevice::PalmerBowlusFlume, {12}, 2.0f), 1e-5));  // capped
  // Near zero head the 8-in polynomial is negative: no flow.
  EXPECT_EQ(FlowOf(PrimaryDevice::PalmerBowlusFlume, {8}, 0.01f), 0.0f);
  // The polynomial's constant term is about -0.0013, so an exact zero here cannot come from
  // evaluating it at zero head.
  EXPECT_EQ(FlowOf(PrimaryDevice::PalmerBowlusFlume, {12}, 0.0f), 0.0f);
  EXPECT_GT(FlowOf(PrimaryDevice::PalmerBowlusFlume, {72}, 4.0f), 0.0f);
  EXPECT_EQ(CreateResult(PrimaryDevice::PalmerBowlusFlume, {5}), FLOW_CREATE_INVALID);
}

// The first parameter is the wall angle and the second a size index, 0 for S, 1 for L and 2 for
// XL. The 45-degree models have a constant term and so report a flow at zero head, while the 60 S
// power law drops to zero.
TEST(TrapezoidalFlume, Models) {
  auto small45 = [](double h) {
    return 0.003301733 + 0.09655418 * h + 1.426853 * h * h + 2.263376 * h * h * h - 0.3636866 * h * h * h * h;
  };
  // At a head of 1 ft the three terms add up to 3.23 + 0.63 + 0.05 = 3.91 cfs.
  auto large45 = [](double h) { return 3.23 * std::pow(h, 2.5) + 0.63 * std::pow(h, 1.5) + 0.05; };
  const struct {
    const char* what;
    float angle, size, level;
    double expected;
  } cases[] = {
      {"45 S", 45, 0, 0.5f, small45(0.5)},
      {"45 S capped", 45, 0, 2.0f, small45(0.89)},
      {"45 S base flow at zero head", 45, 0, 0.0f, 0.003301733},
      {"45 L", 45, 1, 1.0f, large45(1.0)},
      {"45 L base flow at zero head", 45, 1, 0.0f, 0.05},
      {"45 L capped", 45, 1, 3.0f, large45(1.29)},
      {"60 S", 60, 0, 0.2f, 1.55 * std::pow(0.2, 2.58)},
      {"60 L capped", 60, 1, 1.0f, 1.55 * std::pow(0.56, 2.58)},
      {"60 XL capped", 60, 2, 2.0f, 1.548},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(NearRelative(c.expected, FlowOf(PrimaryDevice::TrapezoidalFlume, {c.angle, c.size}, c.level), 1e-5))
        << c.what;
  EXPECT_EQ(FlowOf(PrimaryDevice::TrapezoidalFlume, {60, 0}, 0.0f), 0.0f);
  // The 45 L formula has no value for a negative head.
  EXPECT_EQ(FlowOf(PrimaryDevice::TrapezoidalFlume, {45, 1}, -0.5f), 0.0f);

  // The index range depends on the angle: 45 stops at 1 and 60 at 2. A fractional index is refused
  // and not truncated, as 0.5 and 1.5 show.
  const struct { float angle, size; } rejected[] = {{50, 0}, {45, 2}, {60, 3}, {60, -1}, {45, 0.5f}, {45, 1.5f}};
  for (const auto& r : rejected)
    EXPECT_EQ(CreateResult(PrimaryDevice::TrapezoidalFlume, {r.angle, r.size}), FLOW_CREATE_INVALID)
        << r.angle << " " << r.size;
}
