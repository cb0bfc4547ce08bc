/*
 * Turns a measured level, and for some devices a velocity, into a flow. Init takes six numbers
 * whose meaning differs from class to class, and a device whose numbers are refused stays invalid
 * and gives zero flow. The channels work out the wetted area from the shape, while the table
 * devices share one interpolation over a block of heads and values. For those, CheckTable decides
 * validity and Init only sets the factors, so both must be called before Flow.
 */
#include "fluvian/flow/ChannelEquations.h"

#include <cmath>

#include "fluvian/flow/EquationMath.h"

using flowmath::NonNegative;
using flowmath::SegmentArea;
using flowmath::SegmentPerimeter;
using flowmath::TruncateCode;

namespace {

// Levels above this are not real readings; channels and tables give no flow for them.
constexpr float kLevelLimit = 100.0f;
// Holds the float value of pi, about 3.14159274, so full double precision here would shift results
// slightly.
constexpr double kPi = 3.1415927f;

bool IsKnownShape(int shape) {
  return shape == SHAPE_U || shape == SHAPE_CIRCULAR || shape == SHAPE_RECTANGULAR || shape == SHAPE_TRAPEZOIDAL;
}

// Wetted area of a U-shaped channel: a half circle of radius r under vertical sides.
double UArea(double r, double h) { return h > r ? 2.0 * r * (h - r) + kPi * r * r / 2.0 : SegmentArea(r, h); }

}  // namespace

// Validity is cleared first and set last, so a refused setup gives no flow even after an earlier
// good one. A slope of zero is accepted and gives zero flow.
void ManningChannel::Init(float p1, float p2, float p3, float p4, float p5, float p6) {
  valid_ = 0;
  // A negative slope or a zero roughness would give no number or an unbounded flow.
  if (p1 <= 0.0f || p2 > 1.0f || p2 < 0.0f || p3 <= 0.0f || p3 > 1.0f) return;
  const int shape = TruncateCode(p4);
  switch (shape) {
    case SHAPE_CIRCULAR:
      // Flow is held above 90% of the diameter, where the growing perimeter soon makes the formula
      // fall again. A diameter of 2 gives a cap of 1.8.
      cap_ = 0.9f * p1;
      radius_ = p1 / 2.0f;
      break;
    case SHAPE_U:
      radius_ = p1 / 2.0f;
      break;
    case SHAPE_RECTANGULAR:
      width_ = p1;
      break;
    case SHAPE_TRAPEZOIDAL:
      // Equal widths are refused as a trapezoid, and the depth is a divisor. The negated test also
      // refuses NaN.
      if (p5 == p1 || !(p6 > 0.0f)) return;
      width_ = p1;
      top_ = p5;
      depth_ = p6;
      // Width gained per unit of height: bottom 2, top 4 and depth 2 give 1.
      widening_ = (p5 - p1) / p6;
      break;
    default:
      return;
  }
  slope_ = p2;
  roughness_ = p3;
  shape_ = shape;
  valid_ = 1;
}

float ManningChannel::Flow(float level, float) const {
  if (!valid_ || level <= 0.001f || level > kLevelLimit) return 0.0f;
  double h = level;
  double area = 0.0, perimeter = 0.0;
  switch (shape_) {
    case SHAPE_CIRCULAR:
      if (level > cap_) h = cap_;
      area = SegmentArea(radius_, h);
      perimeter = SegmentPerimeter(radius_, h);
      break;
    case SHAPE_RECTANGULAR:
      area = width_ * h;
      perimeter = width_ + 2.0 * h;
      break;
    case SHAPE_TRAPEZOIDAL: {
      const double s = widening_;
      // Mean of bottom and surface width times the level: width 2, widening 1 and level 1 give
      // 2.5.
      area = h * (2.0 * width_ + s * h) / 2.0;
      // Each side takes half the widening, hence s / 2 in the slanted length.
      perimeter = width_ + 2.0 * h * std::sqrt(1.0 + (s / 2.0) * (s / 2.0));
      break;
    }
    case SHAPE_U:
      area = UArea(radius_, h);
      perimeter = h > radius_ ? 2.0 * (h - radius_) + kPi * radius_ : SegmentPerimeter(radius_, h);
      break;
  }
  if (area <= 0.0 || perimeter <= 0.0) return 0.0f;
  // Manning's equation in US units, with the hydraulic radius written out as area over perimeter.
  // Width 2, level 1, slope 0.01 and roughness 0.013 give about 14.4.
  const double q =
      std::sqrt(double(slope_)) * std::pow(area, 5.0 / 3.0) / std::pow(perimeter, 2.0 / 3.0) * 1.486 / roughness_;
  return NonNegative(q);
}

void AreaVelocityChannel::Init(float p1, float, float, float p4, float p5, float p6) {
  valid_ = 0;
  if (p1 <= 0.0f) return;
  const int shape = TruncateCode(p4);
  if (!IsKnownShape(shape)) return;
  // The open shapes are capped at the channel depth; without one there is no channel.
  if (shape != SHAPE_CIRCULAR && !(p6 > 0.0f)) return;
  switch (shape) {
    case SHAPE_CIRCULAR:
    case SHAPE_U:
      radius_ = p1 / 2.0f;
      break;
    case SHAPE_RECTANGULAR:
      width_ = p1;
      break;
    // Equal widths are allowed here: the widening is then zero and the area that of a rectangle.
    case SHAPE_TRAPEZOIDAL:
      width_ = p1;
      top_ = p5;
      widening_ = (p5 - p1) / p6;
      break;
  }
  depth_ = p6;
  shape_ = shape;
  valid_ = 1;
}

float AreaVelocityChannel::Flow(float level, float velocity) const {
  if (!valid_ || level <= 0.0f || level > kLevelLimit) return 0.0f;
  double h = level;
  double area = 0.0;
  if (shape_ == SHAPE_CIRCULAR) {
    // A full pipe keeps its full area; the 90% cap of ManningChannel does not apply.
    if (h >= 2.0 * radius_) h = 2.0 * radius_;
    area = SegmentArea(radius_, h);
  } else {
    if (level > depth_) h = depth_;
    switch (shape_) {
      case SHAPE_RECTANGULAR:
        area = width_ * h;
        break;
      case SHAPE_TRAPEZOIDAL:
        area = h * (2.0 * width_ + widening_ * h) / 2.0;
        break;
      case SHAPE_U:
        area = UArea(radius_, h);
        break;
    }
  }
  // A velocity against the channel's direction gives a negative flow on purpose.
  return static_cast<float>(area * velocity);
}

void PowerEquationDevice::Init(float p1, float p2, float p3, float p4, float p5, float p6) {
  valid_ = 0;
  levelFactor_ = p5;
  flowFactor_ = p6;
  auto coefficientOk = [](float k) { return k >= -999.999f && k <= 999.999f; };
  auto exponentOk = [](float e) { return e >= 0.01f && e <= 9.99f; };
  // Coefficients may be negative, exponents may not. NaN fails both range tests.
  if (!coefficientOk(p1) || !coefficientOk(p3) || !exponentOk(p2) || !exponentOk(p4)) return;
  k1_ = p1;
  e1_ = p2;
  k2_ = p3;
  e2_ = p4;
  valid_ = 1;
}

float PowerEquationDevice::Flow(float level, float) const {
  if (!valid_ || level <= 0.0f) return 0.0f;
  // The level is scaled before the powers are taken and the flow after, so the two factors are not
  // interchangeable.
  const float h = level * levelFactor_;
  const float q = NonNegative(k2_ * std::pow(double(h), double(e2_)) + k1_ * std::pow(double(h), double(e1_)));
  return q * flowFactor_;
}

void NozzleDevice::Init(float p1, float, float, float, float, float) {
  valid_ = p1 > 0.0f ? 1 : 0;
  if (valid_) diameter_ = p1;
}

float NozzleDevice::Flow(float level, float) const {
  if (!valid_) return 0.0f;
  // Above the diameter the flow stays at its full value: diameter 1 and level 1.5 are computed
  // with 1.
  float h = level > diameter_ ? diameter_ : level;
  if (h <= 0.0f) return 0.0f;
  return NonNegative(8.69 * std::pow(double(diameter_), 0.6) * std::pow(double(h), 1.88));
}

int CountTablePoints(const float* block) {
  if (!block) return 0;
  // The first head may be zero and is counted unread; a later zero ends the table. Heads 0, 1, 2,
  // 3, 0 count as 4.
  int count = 1;
  while (count < kTablePoints && block[count] != 0.0f) ++count;
  return count;
}

// Keeps the pointer, not a copy, so the block must outlive its use here. It holds kTablePoints
// heads followed by as many values.
bool TableEquation::CheckTable(const float* block) {
  block_ = block;
  count_ = CountTablePoints(block);
  valid_ = count_ >= 4 ? 1 : 0;
  return valid_ != 0;
}

void TableEquation::Init(float p1, float p2, float, float, float, float) {
  levelFactor_ = p1;
  scale_ = p2;
}

float TableEquation::Lookup(float level) const {
  if (!valid_ || level <= 0.0f || level > kLevelLimit) return 0.0f;
  const float h = level * levelFactor_;
  const float* heads = block_;
  const float* values = block_ + kTablePoints;
  // The first head at or above the level closes the segment; below the first head the
  // first segment is extended, above the last head the last value holds.
  for (int i = 1; i < count_; ++i) {
    const float h1 = heads[i];
    if (h1 < h) continue;
    const float h0 = heads[i - 1];
    const float q0 = values[i - 1], q1 = values[i];
    // Equal first heads would divide by zero.
    if (h1 == h || q1 == q0 || h1 == h0) return q1;
    // Heads 1 and 2 with values 5 and 9 give 7 at 1.5, and 3 at 0.5 by extending the segment
    // downwards.
    return q0 + (q1 - q0) * (h - h0) / (h1 - h0);
  }
  return values[count_ - 1];
}

float HeadFlowTableDevice::Flow(float level, float) const { return Lookup(level) * scale_; }

// The table's values act as areas here, and a negative velocity gives a negative flow.
float AreaVelocityTable::Flow(float level, float velocity) const { return Lookup(level) * scale_ * velocity; }
