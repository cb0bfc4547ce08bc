/*
 * Checks weir flows against the Francis and Cipolletti formulas, a notch coefficient and known
 * points of the Thelmar rating table. The simple weirs are tested first, then the compound weir as
 * the sum of a notch and a crest, then the Thelmar table, both by reading its grid directly and by
 * asking a calculator for the flow. Results that pass through the calculator's float arguments are
 * mostly compared with a relative tolerance, while table entries are largely compared exactly. The
 * lower and upper limits of the accepted parameters are tried from both sides.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fluvian/flow/WeirEquations.h"
#include "fluvian/flow/tests/FlowTestSupport.h"

using namespace flowtest;

namespace {

// Each end contraction shortens the crest by a tenth of the head. A 4-ft crest with two
// contractions under 3 ft counts as 3.4 ft and passes about 58.8 cfs. The length can turn
// negative: 0.5 ft under 3 ft leaves -0.1 ft, a case where the calculator is expected to return 0.
double Francis(double length, double head, int contractions) {
  return 3.33 * (length - 0.1 * contractions * head) * std::pow(head, 1.5);
}
// No contraction term here; the crest length counts in full and the coefficient is slightly larger
// than in Francis.
double Cipolletti(double length, double head) { return 3.367 * length * std::pow(head, 1.5); }

}  // namespace

TEST(VNotchWeir, RightAngleNotch) {
  // The coefficient comes from the code under test, so it is first pinned to 2.4988; the other
  // checks would otherwise agree with a wrong one. At a head of 1 ft the power is 1 and the flow
  // equals k.
  const float k = VNotchCoefficient(90.0f);
  EXPECT_NEAR(k, 2.4988, 1e-4);
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::VNotchWeir, {90.0f}, 1.0f), k);
  EXPECT_TRUE(NearRelative(k * std::pow(0.5, 2.5), FlowOf(PrimaryDevice::VNotchWeir, {90.0f}, 0.5f), 1e-6));
  // Heads above 3 ft are taken as 3 ft.
  EXPECT_TRUE(NearRelative(k * std::pow(3.0, 2.5), FlowOf(PrimaryDevice::VNotchWeir, {90.0f}, 4.0f), 1e-6));
  EXPECT_EQ(FlowOf(PrimaryDevice::VNotchWeir, {90.0f}, 0.0f), 0.0f);
  EXPECT_EQ(FlowOf(PrimaryDevice::VNotchWeir, {90.0f}, -0.5f), 0.0f);
}

// Both ends, 22.5 and 120 degrees, are inside the accepted range.
TEST(VNotchWeir, AngleRange) {
  for (float angle : {22.5f, 60.0f, 120.0f})
    EXPECT_EQ(CreateResult(PrimaryDevice::VNotchWeir, {angle}), FLOW_CREATE_OK);
  for (float angle : {22.4f, 121.0f, 0.0f})
    EXPECT_EQ(CreateResult(PrimaryDevice::VNotchWeir, {angle}), FLOW_CREATE_INVALID);
}

TEST(RectangularWeirs, MatchFrancisAndCipolletti) {
  const struct {
    // level is what the calculator is given and head what the formula should use. They differ in
    // the last case, where 5 ft is taken as 3 ft.
    float length, level;
    double head;
  } cases[] = {{1.0f, 0.25f, 0.25}, {3.0f, 1.0f, 1.0}, {10.0f, 2.2f, 2.2}, {80.0f, 3.0f, 3.0}, {4.0f, 5.0f, 3.0}};
  for (const auto& c : cases) {
    EXPECT_TRUE(
        NearRelative(Francis(c.length, c.head, 2), FlowOf(PrimaryDevice::ContRectWeir, {c.length}, c.level), 1e-5));
    EXPECT_TRUE(
        NearRelative(Francis(c.length, c.head, 0), FlowOf(PrimaryDevice::NonContRectWeir, {c.length}, c.level), 1e-5));
    EXPECT_TRUE(
        NearRelative(Cipolletti(c.length, c.head), FlowOf(PrimaryDevice::CipollettiWeir, {c.length}, c.level), 1e-5));
  }
  // The end contractions can eat a short crest altogether.
  EXPECT_EQ(FlowOf(PrimaryDevice::ContRectWeir, {0.5f}, 3.0f), 0.0f);
  // The three weirs share one length range: 80 ft is still accepted, while 80.5 ft and a zero
  // length are refused.
  for (PrimaryDevice type :
       {PrimaryDevice::ContRectWeir, PrimaryDevice::NonContRectWeir, PrimaryDevice::CipollettiWeir}) {
    EXPECT_EQ(FlowOf(type, {2.0f}, 0.0f), 0.0f);
    EXPECT_EQ(CreateResult(type, {80.0f}), FLOW_CREATE_OK);
    EXPECT_EQ(CreateResult(type, {80.5f}), FLOW_CREATE_INVALID);
    EXPECT_EQ(CreateResult(type, {0.0f}), FLOW_CREATE_INVALID);
  }
}

TEST(CompoundVNotchWeir, NotchAndCrest) {
  const float k = VNotchCoefficient(90.0f);
  // 6-in notch under a 2-ft crest; p4 0 is a crest without end contractions.
  const Params open{90.0f, 6.0f, 2.0f, 0.0f};
  // A fourth parameter of 1 means end contractions here. Stored settings keep this flag the other
  // way round, and BuildReportCalculator turns it before calling Create.
  const Params contracted{90.0f, 6.0f, 2.0f, 1.0f};
  // Over the crest, the notch counts as full and the rest of the head acts on the crest. At 1 ft,
  // the 6-in notch gives k * 0.5^2.5, about 0.44 cfs, and the 2-ft crest under the other 0.5 ft
  // about 2.35, together about 2.80. When contractions use up the crest, its part is zero and the
  // notch's flow remains.
  const struct {
    const char* what;
    Params p;
    float level;
    double expected;
  } cases[] = {
      {"in the notch", open, 0.4f, k * std::pow(0.4, 2.5)},
      {"at the notch top", open, 0.5f, k * std::pow(0.5, 2.5)},
      {"over the crest", open, 1.0f, k * std::pow(0.5, 2.5) + Francis(2.0, 0.5, 0)},
      {"over a contracted crest", contracted, 1.0f, k * std::pow(0.5, 2.5) + Francis(2.0, 0.5, 2)},
      // The head stands at most 3 ft above the crest.
      {"above the limit", open, 10.0f, k * std::pow(0.5, 2.5) + Francis(2.0, 3.0, 0)},
      {"contractions eat the crest", {90.0f, 6.0f, 0.5f, 1.0f}, 3.5f, k * std::pow(0.5, 2.5)},
      {"no water", open, 0.0f, 0.0},
  };
  for (const auto& c : cases) {
    const float flow = FlowOf(PrimaryDevice::CompoundVNotchWeir, c.p, c.level);
    // A tolerance relative to zero is itself zero, and the failure text would divide by it, so
    // zero is compared directly.
    if (c.expected == 0.0)
      EXPECT_EQ(flow, 0.0f) << c.what;
    else
      EXPECT_TRUE(NearRelative(c.expected, flow, 1e-5)) << c.what;
  }
}

// Two cases for each of angle, notch depth in inches and crest length in feet, with the other
// parameters valid so that a refusal can only come from the one under test.
TEST(CompoundVNotchWeir, RejectedParameters) {
  const Params rejected[] = {
      {22.4f, 6, 2, 0}, {121.0f, 6, 2, 0}, {90, 0.0f, 2, 0}, {90, 120.5f, 2, 0}, {90, 6, 0.0f, 0}, {90, 6, 80.5f, 0},
  };
  for (const Params& p : rejected)
    EXPECT_EQ(CreateResult(PrimaryDevice::CompoundVNotchWeir, p), FLOW_CREATE_INVALID)
        << p.p1 << " " << p.p2 << " " << p.p3;
  // The largest accepted values of all three together; these limits are inclusive.
  EXPECT_EQ(CreateResult(PrimaryDevice::CompoundVNotchWeir, {120.0f, 120.0f, 80.0f, 1}), FLOW_CREATE_OK);
}

namespace {

// The order must match the first index of the rating's flow table, since the tests use one index
// for both.
const float kSizes[kThelmarSizes] = {6, 8, 10, 12, 15};
// Each table rises up to its top grid index and keeps the flow there from then on.
const struct {
  int k;
  double q;
} kTops[kThelmarSizes] = {{32, 0.0714727}, {47, 0.19215}, {61, 0.362918}, {70, 0.559818}, {90, 0.959545}};

// The grid starts at 5 mm and goes up in 2-mm steps, converted to feet and rounded to nine
// decimals as the table's heads are. Index 20 is 45 mm, or 0.147637795 ft.
double GridHead(int k) { return std::round((5.0 + 2.0 * k) / 304.8 * 1e9) / 1e9; }

}  // namespace

TEST(ThelmarWeir, KnownPointsOfTheRating) {
  const ThelmarRating& r = ThelmarRatings();
  const struct {
    int size, k;
    double q;
  } known[] = {
      // 5 mm and 25 mm, the same for every size.
      {6, 0, 8.82e-05},
      {15, 0, 8.82e-05},
      {8, 10, 0.00570773},
      {12, 10, 0.00570773},
      // 45 mm.
      {6, 20, 0.0276428},
      {8, 20, 0.0358493},
      {10, 20, 0.0440341},
      {12, 20, 0.0501921},
      {15, 20, 0.0587328},
      // Further up the larger sizes.
      {8, 30, 0.0838289},
      {10, 45, 0.215421},
      {12, 60, 0.439258},
      {15, 80, 0.814353},
  };
  for (const auto& c : known) {
    // A negative index means an unknown size; ASSERT stops the test before it is used as a
    // subscript.
    const int s = ThelmarSizeIndex(c.size);
    ASSERT_GE(s, 0) << c.size;
    EXPECT_EQ(r.flow[s][c.k], c.q) << "k " << c.k << " size " << c.size;
    EXPECT_TRUE(NearRelative(c.q, FlowOf(PrimaryDevice::ThelmarWeir, {float(c.size)}, float(GridHead(c.k))), 1e-5))
        << "k " << c.k << " size " << c.size;
  }
  for (int s = 0; s < kThelmarSizes; ++s) {
    EXPECT_EQ(r.flow[s][kTops[s].k], kTops[s].q) << "size " << kSizes[s];
    EXPECT_TRUE(
        NearRelative(kTops[s].q, FlowOf(PrimaryDevice::ThelmarWeir, {kSizes[s]}, float(r.head[kTops[s].k])), 1e-5))
        << "size " << kSizes[s];
  }
}

TEST(ThelmarWeir, GridRowsBetweenPublishedRowsFollowAPowerLaw) {
  const ThelmarRating& r = ThelmarRatings();
  for (int k = 0; k < kThelmarGridPoints; ++k) EXPECT_DOUBLE_EQ(r.head[k], GridHead(k));
  EXPECT_EQ(r.head[0], 0.016404199);
  EXPECT_EQ(r.head[1], 0.022965879);
  EXPECT_EQ(r.head[90], 0.606955381);
  // 15 in, k = 25 lies between the rows 20 (45 mm) and 30 (65 mm).
  const double exponent = std::log(0.134176 / 0.0587328) / std::log(65.0 / 45.0);
  // At 55 mm the exponent is about 2.247 and the flow about 0.0922 cfs. Straight interpolation
  // between the rows would give about 0.0965, which this tolerance rejects.
  EXPECT_TRUE(NearRelative(0.0587328 * std::pow(55.0 / 45.0, exponent), r.flow[4][25], 1e-12));
  // The sizes share one table up to 25 mm; each rises to its top and stays there.
  for (int s = 0; s < kThelmarSizes; ++s) {
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(r.flow[s][k], r.flow[0][k]) << "size " << kSizes[s] << " k " << k;
    for (int k = 1; k < kThelmarGridPoints; ++k) {
      // The rise must be strict up to the top, so two equal neighbours fail there, while beyond it
      // the flow must equal the top exactly. For 6 in the top is index 32, a head of 69 mm.
      if (k <= kTops[s].k)
        EXPECT_GT(r.flow[s][k], r.flow[s][k - 1]) << "size " << kSizes[s] << " k " << k;
      else
        EXPECT_EQ(r.flow[s][k], kTops[s].q) << "size " << kSizes[s] << " k " << k;
    }
  }
}

TEST(ThelmarWeir, HeadsBetweenAndBeyondTheGrid) {
  const ThelmarRating& r = ThelmarRatings();
  // Linear between neighbouring grid heads.
  const double h = (GridHead(20) + GridHead(21)) / 2.0;
  // Grid rows were filled by a power law, but a head between two of them is interpolated linearly,
  // so halfway the flow is the plain mean.
  EXPECT_TRUE(
      NearRelative((r.flow[4][20] + r.flow[4][21]) / 2.0, FlowOf(PrimaryDevice::ThelmarWeir, {15}, float(h)), 1e-5));
  // Down to no water and below, the first value; above the grid, the last.
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ThelmarWeir, {6}, 0.0f), 8.82e-05f);
  // Unlike the other weirs tested here, this one reports a small flow even for a negative level.
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ThelmarWeir, {6}, -1.0f), 8.82e-05f);
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ThelmarWeir, {6}, 1.0f), 0.0714727f);
  EXPECT_FLOAT_EQ(FlowOf(PrimaryDevice::ThelmarWeir, {15}, 50.0f), 0.959545f);
}

// 15.9 is accepted although it is not a listed size, while 16 and 7 are refused. 1e30 does not fit
// an int, where a plain conversion is undefined, so it has to be refused as well.
TEST(ThelmarWeir, Sizes) {
  for (float size : {6.0f, 8.0f, 10.0f, 12.0f, 15.0f, 15.9f})
    EXPECT_EQ(CreateResult(PrimaryDevice::ThelmarWeir, {size}), FLOW_CREATE_OK);
  for (float size : {7.0f, 0.0f, 16.0f, -6.0f, 1e30f})
    EXPECT_EQ(CreateResult(PrimaryDevice::ThelmarWeir, {size}), FLOW_CREATE_INVALID);
}
