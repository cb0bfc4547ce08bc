#pragma once
// The equation interface that every primary device implements, and the device type
// codes. All equations work in feet, feet per second and cubic feet per second.
#include "fluvian/flow/TablePoints.h"
#include <cstdint>

// Primary-device type codes as stored with a site and passed to FlowCalculator::Create.
enum PrimaryDeviceType : int {
  PD_MANNING = 0,
  PD_VNOTCH_WEIR = 1,
  PD_CONT_RECT_WEIR = 2,
  PD_NONCONT_RECT_WEIR = 3,
  PD_CIPOLLETTI_WEIR = 4,
  PD_COMPOUND_VNOTCH_WEIR = 5,
  PD_THELMAR_WEIR = 6,
  PD_H_FLUME = 7,
  PD_HL_FLUME = 8,
  PD_HS_FLUME = 9,
  PD_LEOPOLD_LAGCO_FLUME = 10,
  PD_PALMER_BOWLUS_FLUME = 11,
  PD_PARSHALL_FLUME = 12,
  PD_TRAPEZOIDAL_FLUME = 13,
  PD_NOZZLE = 16,
  PD_HEAD_FLOW_TABLE = 17,
  PD_POWER_EQUATION = 18,
  PD_NONE = 19,
  PD_AREA_VELOCITY = 20,
  PD_AREA_VELOCITY_TABLE = 21,
  PD_UNKNOWN = 22,
};

// Shape codes of the Manning and area-velocity channels (parameter 4).
enum ChannelShape : int {
  SHAPE_U = -1,
  SHAPE_CIRCULAR = 0,
  SHAPE_RECTANGULAR = 1,
  SHAPE_TRAPEZOIDAL = 2,
};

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
