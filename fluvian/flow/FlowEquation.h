#pragma once
// The equation interface that every primary device implements, and the device type
// codes. All equations work in feet, feet per second and cubic feet per second.
#include <cstdint>

#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/TablePoints.h"

// A head/flow table block: kTablePoints heads followed by kTablePoints flows (or
// wetted areas for the area-velocity table), in the table's own units.
constexpr int kTableBlockSize = 2 * kTablePoints;

class FlowEquation {
 public:
  virtual ~FlowEquation() = default;
  // Takes the six parameters in equation units and decides whether they are usable.
  virtual void Init(float p1, float p2, float p3, float p4, float p5, float p6) {
    (void)p1, (void)p2, (void)p3, (void)p4, (void)p5, (void)p6;
  }
  virtual int IsValid() const { return valid_; }
  // level in ft, velocity in ft/s (used by the area-velocity devices only); cfs.
  virtual float Flow(float level, float velocity) const {
    (void)level, (void)velocity;
    return 0.0f;
  }

 protected:
  int32_t valid_ = 0;
};
