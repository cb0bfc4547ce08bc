/*
 * Checks the computed flow of open channels, the power equation, the nozzle and the table devices
 * against values worked out here from plain geometry and formulas. A test builds a parameter set,
 * gets a flow in cfs for a level in feet, and compares it with a small relative tolerance; limits
 * and refused parameters are compared exactly. The geometry helpers serve both the Manning and the
 * area-velocity tests, while the table tests build raw point blocks and run them through a
 * calculator.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/flow/tests/FlowTestSupport.h"

using namespace flowtest;

namespace {

const double kPi = std::acos(-1.0);

// Manning's equation in US units with geometry computed independently of the code
// under test: the circular segment from its full central angle.
double Manning(double area, double perimeter, double slope, double n) {
  // The ratio area / perimeter is the hydraulic radius; the constant 1.486 belongs to feet and
  // seconds, so all lengths must be in feet.
  return 1.486 / n * area * std::pow(area / perimeter, 2.0 / 3.0) * std::sqrt(slope);
}

struct Geometry {
  double area, perimeter;
};

Geometry CircleSegment(double diameter, double depth) {
  // Depth must lie within 0 to the diameter, or acos has no value. For a 1-ft pipe at 0.5 ft the
  // angle is pi, the area pi / 8 = 0.3927 and the wetted perimeter pi / 2 = 1.5708.
  const double angle = 2.0 * std::acos(1.0 - 2.0 * depth / diameter);
  return {diameter * diameter / 8.0 * (angle - std::sin(angle)), diameter * angle / 2.0};
}

Geometry UShape(double diameter, double depth) {
  const double r = diameter / 2.0;
  if (depth <= r) return CircleSegment(diameter, depth);
  // A half circle with straight walls above it. For diameter 2 and depth 1.75 the area is 1.5708 +
  // 2 * 0.75 = 3.0708 and the perimeter 3.1416 + 1.5 = 4.6416.
  return {kPi * r * r / 2.0 + diameter * (depth - r), kPi * r + 2.0 * (depth - r)};
}

// Side slope z horizontal per 1 vertical on each side.
Geometry Trapezoid(double bottom, double top, double topDepth, double depth) {
  // Bottom 2, top 6 and depth 2 give z = 1; at a water depth of 1.5 the area is (2 + 1.5) * 1.5 =
  // 5.25. A depth above topDepth continues the same side slope.
  const double z = (top - bottom) / (2.0 * topDepth);
  return {(bottom + z * depth) * depth, bottom + 2.0 * depth * std::sqrt(1.0 + z * z)};
}

constexpr float kSlope = 0.01f, kRoughness = 0.013f;

}  // namespace

TEST(ManningChannel, MatchesManningsEquationWithExactGeometry) {
  struct Case {
    const char* what;
    Params p;
    float level;
    Geometry expected;
  };
  // Parameters are width or diameter, slope, roughness and shape code (0 pipe, 1 rectangle, 2
  // trapezoid, -1 U), then top width and its depth for the trapezoid. The pipe stops at 0.9 of its
  // diameter, so a level of 2 ft in a 1-ft pipe must give the same flow as 0.9 ft. The open shapes
  // go on growing: the rectangle at 40 ft has an area of 100 and a perimeter of 82.5.
  const Case cases[] = {
      {"pipe, shallow", {1.0f, kSlope, kRoughness, 0}, 0.05f, CircleSegment(1.0, 0.05)},
      {"pipe, half", {1.0f, kSlope, kRoughness, 0}, 0.5f, CircleSegment(1.0, 0.5)},
      {"pipe, at the 90% cap", {1.0f, kSlope, kRoughness, 0}, 0.9f, CircleSegment(1.0, 0.9)},
      {"pipe, surcharged: capped at 0.9 D", {1.0f, kSlope, kRoughness, 0}, 2.0f, CircleSegment(1.0, 0.9)},
      {"pipe, 3 ft", {3.0f, 0.002f, 0.024f, 0}, 1.7f, CircleSegment(3.0, 1.7)},
      {"rectangle", {2.5f, kSlope, kRoughness, 1}, 0.8f, {2.5 * 0.8, 2.5 + 1.6}},
      {"rectangle, no cap", {2.5f, kSlope, kRoughness, 1}, 40.0f, {2.5 * 40.0, 2.5 + 80.0}},
      {"U, in the bowl", {2.0f, kSlope, kRoughness, -1}, 0.6f, UShape(2.0, 0.6)},
      {"U, above the bowl", {2.0f, kSlope, kRoughness, -1}, 1.75f, UShape(2.0, 1.75)},
      {"trapezoid", {2.0f, kSlope, kRoughness, 2, 6.0f, 2.0f}, 1.5f, Trapezoid(2.0, 6.0, 2.0, 1.5)},
      {"trapezoid, above Dt", {1.0f, 0.0005f, 0.03f, 2, 4.0f, 1.0f}, 2.5f, Trapezoid(1.0, 4.0, 1.0, 2.5)},
  };
  for (const Case& c : cases) {
    // Slope and roughness come from the case itself, so one row drives both sides of the
    // comparison.
    const double expected = Manning(c.expected.area, c.expected.perimeter, c.p.p2, c.p.p3);
    EXPECT_TRUE(NearRelative(expected, FlowOf(PrimaryDevice::Manning, c.p, c.level), 1e-5)) << c.what;
  }
}

TEST(ManningChannel, LevelLimits) {
  const Params pipe{1.0f, kSlope, kRoughness, 0};
  const Params rectangle{2.0f, kSlope, kRoughness, 1};
  // A level of 0.001 ft still counts as dry; the next line shows that flow starts just above it.
  EXPECT_EQ(FlowOf(PrimaryDevice::Manning, pipe, 0.001f), 0.0f);
  EXPECT_GT(FlowOf(PrimaryDevice::Manning, pipe, 0.0011f), 0.0f);
  EXPECT_EQ(FlowOf(PrimaryDevice::Manning, pipe, -1.0f), 0.0f);
  // A level of exactly 100 ft is still rated and 100.5 ft is not. The limit comes ahead of the
  // pipe's cap: 150 ft gives zero there, not the flow at 0.9 D.
  EXPECT_GT(FlowOf(PrimaryDevice::Manning, rectangle, 100.0f), 0.0f);
  EXPECT_EQ(FlowOf(PrimaryDevice::Manning, rectangle, 100.5f), 0.0f);
  EXPECT_EQ(FlowOf(PrimaryDevice::Manning, pipe, 150.0f), 0.0f);
  // A level slope gives no flow.
  EXPECT_EQ(FlowOf(PrimaryDevice::Manning, Params{2.0f, 0.0f, kRoughness, 1}, 1.0f), 0.0f);
}

TEST(ManningChannel, RejectedParameters) {
  const struct {
    const char* what;
    Params p;
  } cases[] = {
      {"no diameter", {0.0f, kSlope, kRoughness, 0}},
      {"slope above 1", {1.0f, 1.01f, kRoughness, 0}},
      {"negative slope", {1.0f, -0.01f, kRoughness, 0}},
      {"roughness above 1", {1.0f, kSlope, 1.01f, 0}},
      {"negative roughness", {1.0f, kSlope, -0.01f, 0}},
      {"zero roughness", {1.0f, kSlope, 0.0f, 0}},
      {"unknown shape", {1.0f, kSlope, kRoughness, 3}},
      {"trapezoid with T = b", {2.0f, kSlope, kRoughness, 2, 2.0f, 1.0f}},
      {"trapezoid without depth", {2.0f, kSlope, kRoughness, 2, 4.0f, 0.0f}},
      {"trapezoid with negative depth", {2.0f, kSlope, kRoughness, 2, 4.0f, -1.0f}},
  };
  for (const auto& c : cases) EXPECT_EQ(CreateResult(PrimaryDevice::Manning, c.p), FLOW_CREATE_INVALID) << c.what;
  // The upper bounds for slope and roughness are inclusive: 1.0 passes where 1.01 is refused
  // above.
  EXPECT_EQ(CreateResult(PrimaryDevice::Manning, {1.0f, 1.0f, 1.0f, 0}), FLOW_CREATE_OK);
}

TEST(AreaVelocityChannel, AreaTimesVelocity) {
  struct Case {
    const char* what;
    Params p;
    float level, velocity;
    double expected;
  };
  const Geometry pipeHalf = CircleSegment(2.0, 1.0);
  // Here parameter 6 is the channel depth at which the open shapes stop filling: the 2-ft
  // rectangle of depth 1 keeps an area of 2 at a level of 3, and 2 * 1.5 gives 3 cfs. Slope and
  // roughness stay zero because they play no part. Equal top and bottom widths, refused for
  // Manning, are accepted here, and a negative velocity gives a negative flow.
  const Case cases[] = {
      {"rectangle above its depth", {2.0f, 0, 0, 1, 0, 1.0f}, 3.0f, 1.5f, 3.0},
      {"rectangle, reverse flow", {2.0f, 0, 0, 1, 0, 1.0f}, 0.5f, -1.0f, -1.0},
      {"pipe, half full", {2.0f, 0, 0, 0, 0, 0}, 1.0f, 2.0f, 2.0 * pipeHalf.area},
      {"pipe, full above its top", {2.0f, 0, 0, 0, 0, 0}, 5.0f, 1.0f, kPi},
      {"trapezoid", {2.0f, 0, 0, 2, 6.0f, 2.0f}, 1.5f, 2.0f, 2.0 * Trapezoid(2.0, 6.0, 2.0, 1.5).area},
      {"trapezoid capped at D", {2.0f, 0, 0, 2, 6.0f, 2.0f}, 7.0f, 1.0f, Trapezoid(2.0, 6.0, 2.0, 2.0).area},
      {"trapezoid with T = b is a rectangle", {2.0f, 0, 0, 2, 2.0f, 1.0f}, 0.5f, 1.0f, 1.0},
      {"U in the bowl", {2.0f, 0, 0, -1, 0, 3.0f}, 0.4f, 1.0f, UShape(2.0, 0.4).area},
      {"U capped at D", {2.0f, 0, 0, -1, 0, 3.0f}, 8.0f, 0.5f, 0.5 * UShape(2.0, 3.0).area},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(NearRelative(c.expected, FlowOf(PrimaryDevice::AreaVelocity, c.p, c.level, c.velocity), 1e-5))
        << c.what;

  const Params rectangle{2.0f, 0, 0, 1, 0, 1.0f};
  EXPECT_EQ(FlowOf(PrimaryDevice::AreaVelocity, rectangle, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(FlowOf(PrimaryDevice::AreaVelocity, rectangle, 150.0f, 1.0f), 0.0f);
}

TEST(AreaVelocityChannel, RejectedParameters) {
  EXPECT_EQ(CreateResult(PrimaryDevice::AreaVelocity, {0.0f, 0, 0, 1, 0, 1.0f}), FLOW_CREATE_INVALID);
  EXPECT_EQ(CreateResult(PrimaryDevice::AreaVelocity, {1.0f, 0, 0, 5, 0, 1.0f}), FLOW_CREATE_INVALID);
  // The open shapes need a channel depth; the pipe has its diameter.
  for (float shape : {1.0f, 2.0f, -1.0f})
    EXPECT_EQ(CreateResult(PrimaryDevice::AreaVelocity, {1.0f, 0, 0, shape, 2.0f, 0.0f}), FLOW_CREATE_INVALID) << shape;
  // A zero parameter 6 is no obstacle for the pipe.
  EXPECT_EQ(CreateResult(PrimaryDevice::AreaVelocity, {1.0f, 0, 0, 0, 0, 0.0f}), FLOW_CREATE_OK);
}

TEST(PowerEquation, FlowAndFactors) {
  // Level in inches (12 per foot), flow in gallons per minute.
  const float gpmInCfs = 0.002228009f;
  const Params p{2.0f, 1.5f, 0.5f, 2.0f, 12.0f, gpmInCfs};
  // The equation works in the user's units: 0.5 ft becomes 6 in, 2 * 6^1.5 + 0.5 * 6^2 is about
  // 47.39 gallons per minute, and the last factor brings that to about 0.1056 cfs.
  const double h = 0.5 * 12.0;
  const double expected = (2.0 * std::pow(h, 1.5) + 0.5 * h * h) * gpmInCfs;
  EXPECT_TRUE(NearRelative(expected, FlowOf(PrimaryDevice::PowerEquation, p, 0.5f), 1e-6));
  EXPECT_EQ(FlowOf(PrimaryDevice::PowerEquation, p, 0.0f), 0.0f);
  // No upper level limit.
  EXPECT_GT(FlowOf(PrimaryDevice::PowerEquation, p, 150.0f), 0.0f);
  // Terms that sum to a negative flow give none.
  EXPECT_EQ(FlowOf(PrimaryDevice::PowerEquation, {-5.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 1.0f), 0.0f);
}

TEST(PowerEquation, CoefficientAndExponentBounds) {
  // Coefficients pass up to 999.999 in size with either sign, and a zero second coefficient is
  // fine. Exponents of 0.01 and 9.99 pass; 0.005 and 10 are refused.
  const struct {
    float k1, e1, k2, e2;
    int result;
  } cases[] = {
      {999.999f, 1, 0, 1, FLOW_CREATE_OK},     {-999.999f, 1, 999.999f, 1, FLOW_CREATE_OK},
      {1000.0f, 1, 0, 1, FLOW_CREATE_INVALID}, {1, 1, -1000.0f, 1, FLOW_CREATE_INVALID},
      {1, 0.01f, 1, 9.99f, FLOW_CREATE_OK},    {1, 0.005f, 1, 1, FLOW_CREATE_INVALID},
      {1, 1, 1, 10.0f, FLOW_CREATE_INVALID},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CreateResult(PrimaryDevice::PowerEquation, {c.k1, c.e1, c.k2, c.e2, 1, 1}), c.result)
        << c.k1 << " " << c.e1 << " " << c.k2 << " " << c.e2;
}

TEST(Nozzle, MatchesTheCaliforniaPipeFormula) {
  // Q = 8.69 (1 - a/d)^1.88 d^2.48, a the distance from the top of the pipe to the water.
  auto california = [](double d, double depth) {
    // The bracket reduces to depth / d, so a full pipe leaves 8.69 * d^2.48, about 1.558 cfs for
    // 0.5 ft.
    return 8.69 * std::pow(1.0 - (d - depth) / d, 1.88) * std::pow(d, 2.48);
  };
  // The last two rows have levels above the pipe's top: the depth stops at the diameter, even at
  // 150 ft, since the nozzle has no 100-ft limit.
  const struct {
    float diameter, level;
    double atDepth;
  } cases[] = {
      {0.5f, 0.2f, 0.2}, {1.0f, 0.75f, 0.75}, {2.0f, 0.1f, 0.1}, {0.5f, 1.0f, 0.5}, {0.5f, 150.0f, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(
        NearRelative(california(c.diameter, c.atDepth), FlowOf(PrimaryDevice::Nozzle, {c.diameter}, c.level), 1e-5))
        << c.diameter << " " << c.level;
  EXPECT_EQ(FlowOf(PrimaryDevice::Nozzle, {0.5f}, 0.0f), 0.0f);
  EXPECT_EQ(CreateResult(PrimaryDevice::Nozzle, {0.0f}), FLOW_CREATE_INVALID);
}

namespace {

std::vector<float> Table(std::initializer_list<std::pair<float, float>> points) {
  // Points beyond the list stay zero pairs, which the calculator must not take for part of the
  // table.
  std::vector<float> block(kTableBlockSize, 0.0f);
  int i = 0;
  for (auto [h, q] : points) {
    block[i] = h;
    block[kTablePoints + i] = q;
    ++i;
  }
  return block;
}

float TableFlow(PrimaryDevice type, const std::vector<float>& block, float levelFactor, float scale, float level,
                float velocity = 1.0f) {
  FlowCalculator calc;
  // The first two parameters are the head units per foot and the size of one flow or area unit.
  // The default velocity of 1 makes an area-velocity table return its area, so both devices can
  // share expected values.
  EXPECT_EQ(calc.Create(type, levelFactor, scale, 0, 0, 0, 0, block.data()), FLOW_CREATE_OK);
  return calc.Flow(level, velocity);
}

}  // namespace

TEST(TableDevices, InterpolationAndEnds) {
  const auto line = Table({{0, 0}, {1, 1}, {2, 2}, {99, 99}});
  // At 0.25 the first segment is extended downwards: 10 - 0.25 * (10 / 0.5) = 5. Above the last
  // head nothing is extended.
  const auto offset = Table({{0.5f, 10}, {1, 20}, {2, 30}, {3, 40}});
  // The segment ends at the first head at or above the level. Level 4 finds head 5 and gives 40
  // from (0, 0) to (5, 50); level 6 finds head 10 and gives 30 + 3 * 10 = 60 from (3, 30).
  const auto dips = Table({{0, 0}, {5, 50}, {3, 30}, {10, 100}});
  // Equal first heads leave no slope to extend; the second point's 7 is expected.
  const auto twinStart = Table({{1, 5}, {1, 7}, {2, 9}, {3, 11}});
  const struct {
    const char* what;
    const std::vector<float>& block;
    float level, expected;
  } cases[] = {
      {"between points", line, 1.5f, 1.5f},
      {"on a point", line, 2.0f, 2.0f},
      {"above the last head: last point", line, 99.5f, 99.0f},
      {"at the 100-ft limit", line, 100.0f, 99.0f},
      {"above 100 ft", line, 100.5f, 0.0f},
      {"no level", line, 0.0f, 0.0f},
      {"below the first head: first segment extended", offset, 0.25f, 5.0f},
      {"unsorted heads: first head at or above", dips, 4.0f, 40.0f},
      {"unsorted heads, later segment", dips, 6.0f, 60.0f},
      {"equal first heads", twinStart, 0.5f, 7.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(TableFlow(PrimaryDevice::HeadFlowTable, c.block, 1, 1, c.level), c.expected) << c.what;
    EXPECT_FLOAT_EQ(TableFlow(PrimaryDevice::AreaVelocityTable, c.block, 1, 1, c.level), c.expected) << c.what;
  }
}

TEST(TableDevices, UnitFactors) {
  // Heads in inches (12 per foot), flows in l/s, areas in square inches.
  const auto block = Table({{0, 0}, {12, 100}, {24, 300}, {36, 600}});
  const float lps = 0.03531566f, in2 = 0.006944f;
  // 1.5 ft is 18 in, halfway between 12 and 24, so the table gives 200 before the unit factor. The
  // area table then multiplies by the velocity and keeps its sign.
  EXPECT_FLOAT_EQ(TableFlow(PrimaryDevice::HeadFlowTable, block, 12, lps, 1.5f), 200.0f * lps);
  EXPECT_FLOAT_EQ(TableFlow(PrimaryDevice::AreaVelocityTable, block, 12, in2, 1.5f, 2.0f), 200.0f * in2 * 2.0f);
  EXPECT_FLOAT_EQ(TableFlow(PrimaryDevice::AreaVelocityTable, block, 12, in2, 1.5f, -2.0f), -200.0f * in2 * 2.0f);
}
