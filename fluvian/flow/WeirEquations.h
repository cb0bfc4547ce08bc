#pragma once
// Weir equations. The head is measured over the crest (or over the vertex of a notch)
// in feet; results are cfs; the velocity is ignored.
#include <array>

#include "fluvian/flow/FlowEquation.h"

// V-notch coefficient of a notch angle in degrees.
float VNotchCoefficient(float angleDegrees);

// The weirs whose head is capped at 3 ft and whose flow is a single formula of it.
class CappedWeir : public FlowEquation {
 public:
  float Flow(float level, float velocity) const override;

 protected:
  virtual double Rating(double head) const = 0;
};

// p1 notch angle in degrees, 22.5 to 120.
class VNotchWeir : public CappedWeir {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;

 protected:
  double Rating(double head) const override;

 private:
  float k_ = 0;
};

// p1 crest length L in ft, above 0 and at most 80; the rectangular weirs differ only in
// their rating.
class CrestWeir : public CappedWeir {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;

 protected:
  float length_ = 0;
};

class ContRectWeir : public CrestWeir {
 protected:
  double Rating(double head) const override;
};

class NonContRectWeir : public CrestWeir {
 protected:
  double Rating(double head) const override;
};

class CipollettiWeir : public CrestWeir {
 protected:
  double Rating(double head) const override;
};

// A V-notch cut into the middle of a rectangular crest. p1 notch angle in degrees,
// p2 notch depth d in inches, p3 crest length L in ft, p4 end contractions of the
// crest (0 none, any other value contracted).
class CompoundVNotchWeir : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float notchDepth_ = 0, length_ = 0, k_ = 0;
  int contracted_ = 0;
};

// Rating of the Thelmar weir sizes on a 2-mm head grid.
constexpr int kThelmarGridPoints = 91;
constexpr int kThelmarSizes = 5;
struct ThelmarRating {
  std::array<double, kThelmarGridPoints> head;                             // ft
  std::array<std::array<double, kThelmarGridPoints>, kThelmarSizes> flow;  // cfs
};
const ThelmarRating& ThelmarRatings();
// Index of a weir size in inches (6, 8, 10, 12, 15), or -1.
int ThelmarSizeIndex(int sizeInches);

// p1 weir size in inches.
class ThelmarWeir : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  int size_ = 0;
  int index_ = 0;
};
