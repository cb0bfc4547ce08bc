#pragma once
// Equations of the devices that are neither weirs nor flumes: Manning and
// area-velocity channels, the power equation, the nozzle and the two table devices.
#include "fluvian/flow/FlowEquation.h"

// Manning's equation for a circular pipe, a rectangular, trapezoidal or U-shaped
// channel. p1 diameter or (bottom) width ft, p2 slope, p3 roughness n, p4 shape,
// p5 top width T ft and p6 depth Dt ft at which T is measured (trapezoid).
class ManningChannel : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float cap_ = 0;     // circular: the pipe runs at most 90 % full
  float radius_ = 0;  // circular and U-shaped
  float width_ = 0;   // rectangular, or the trapezoid's bottom width
  float top_ = 0, depth_ = 0;
  float widening_ = 0;  // trapezoid: widening per foot of height
  float slope_ = 0, roughness_ = 0;
  int shape_ = 0;
};

// Wetted area times velocity. p1 diameter or (bottom) width ft, p4 shape, p5 top width
// ft (trapezoid), p6 channel depth ft, which caps the level of the open shapes.
class AreaVelocityChannel : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float radius_ = 0, width_ = 0, top_ = 0, depth_ = 0, widening_ = 0;
  int shape_ = 0;
};

// Q = K1 h^E1 + K2 h^E2 in the user's units: p1 K1, p2 E1, p3 K2, p4 E2, p5 level
// units per foot, p6 cfs per flow unit.
class PowerEquationDevice : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float k1_ = 0, e1_ = 0, k2_ = 0, e2_ = 0, levelFactor_ = 0, flowFactor_ = 0;
};

// Free discharge from the end of a partly filled pipe; p1 pipe diameter ft.
class NozzleDevice : public FlowEquation {
 public:
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  float Flow(float level, float velocity) const override;

 private:
  float diameter_ = 0;
};

// Number of points of a table block: 1 plus the consecutive non-zero heads from index
// 1 on, at most kTablePoints; 0 for a null block.
int CountTablePoints(const float* block);

// Lookup in the calculator's table block. p1 table head units per foot, p2 cfs per
// table flow unit (head/flow) or square feet per table area unit (head/area).
class TableEquation : public FlowEquation {
 public:
  // Decides the validity: a table needs at least 4 points. The block must outlive
  // the equation.
  bool CheckTable(const float* block);
  void Init(float p1, float p2, float p3, float p4, float p5, float p6) override;
  int Count() const { return count_; }

 protected:
  // The table's value at a level in ft (0 outside 0 < level <= 100).
  float Lookup(float level) const;
  float scale_ = 0;  // flow or area factor

 private:
  const float* block_ = nullptr;
  int count_ = 0;
  float levelFactor_ = 0;
};

class HeadFlowTableDevice : public TableEquation {
 public:
  float Flow(float level, float velocity) const override;
};

// The table's second column holds wetted areas; the flow is area times velocity.
class AreaVelocityTable : public TableEquation {
 public:
  float Flow(float level, float velocity) const override;
};
