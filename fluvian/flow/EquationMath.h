#pragma once
// Small helpers shared by the equation sources.
#include <cmath>

namespace flowmath {

// Sizes and codes chosen from a list are whole numbers truncated toward zero. Values
// too large for a size (or not a number) give a code that no list holds.
constexpr int kNoSize = -1000000;
inline int TruncateCode(double value) {
  if (!(value > -100000.0 && value < 100000.0)) return kNoSize;
  return static_cast<int>(value);
}

// A computed flow that is negative, or not a number, is no flow.
inline float NonNegative(double q) { return q > 0.0 ? static_cast<float>(q) : 0.0f; }

// Area of a circular segment of radius r filled to depth h (0 <= h <= 2r).
inline double SegmentArea(double r, double h) {
  double theta = std::acos((r - h) / r);
  return r * r * theta - (r - h) * std::sqrt(std::fmax(0.0, 2.0 * r * h - h * h));
}

// Wetted perimeter of the same segment.
inline double SegmentPerimeter(double r, double h) { return 2.0 * r * std::acos((r - h) / r); }

}  // namespace flowmath
