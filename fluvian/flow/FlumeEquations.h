#pragma once
// Flume equations. Each flume comes in fixed sizes with a rating of its own; a head
// above the size's maximum gives the flow at that maximum. Heads in feet, flows in cfs;
// the velocity is ignored.
#include "fluvian/flow/FlowEquation.h"

// Coefficients of log10 Q = A + B x + C x^2 (x = log10 of the head in metres, Q in
// cubic metres per second) of one H, HL or HS flume size.
struct HTypeRating {
  int code;
  double a, b, c;
};

// H, HL and HS flumes: p1 is the flume depth in ft, which is also the head cap.
class HTypeFlume : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 protected:
  // The size code of a depth, and the sizes the flume comes in.
  virtual int SizeCode(float depth) const = 0;
  virtual const HTypeRating* Ratings(int& count) const = 0;

 private:
  float cap_ = 0;
  double a_ = 0, b_ = 0, c_ = 0;
};

class HFlume : public HTypeFlume {
 protected:
  int SizeCode(float depth) const override;
  const HTypeRating* Ratings(int& count) const override;
};

class HLFlume : public HTypeFlume {
 protected:
  int SizeCode(float depth) const override;
  const HTypeRating* Ratings(int& count) const override;
};

class HSFlume : public HTypeFlume {
 protected:
  int SizeCode(float depth) const override;
  const HTypeRating* Ratings(int& count) const override;
};

// p1 size in inches.
class LeopoldLagcoFlume : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float cap_ = 0, k_ = 0;
};

// p1 throat width in inches.
class ParshallFlume : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float c_ = 0, n_ = 0;
};

// p1 size in inches.
class PalmerBowlusFlume : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  const float* coefficients_ = nullptr;  // a0..a8
  float cap_ = 0;
};

// p1 side angle in degrees (45 or 60), p2 size index (0 small, 1 large, 2 extra
// large, 60 degrees only).
class TrapezoidalFlume : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  int angle_ = 0, sizeIndex_ = 0;
  float cap_ = 0, k_ = 0, n_ = 0;
};
