#pragma once
// One primary-device setting, wherever it is kept (a program image, a report's flow
// channel, a graph's computed flow, the flow simulator): pointers into the keeper's
// record, through which the device chooser and its dialogs change the setting in place.
// The record must outlive every window that holds the reference.
#include <cstdint>

#include "fluvian/sitedata/PrimaryDeviceTypes.h"

struct PrimaryDeviceRef {
  int32_t* type = nullptr;
  float* params[6] = {};
  int32_t* units[6] = {};
  int32_t* tableHeadUnits = nullptr;
  int32_t* tableFlowUnits = nullptr;  // area unit for the area-velocity table
  int16_t* tablePoints = nullptr;
  float* table = nullptr;  // 100 heads followed by 100 flows (or areas)
};

// Which of the chooser's 26 entries may be picked: entries 0..9 are bits 0..9, entries
// 10..25 bits 11..26 (bit 10 belongs to no entry). Every mask is built, and reset, with
// all bits set, whatever the model.
class PrimaryDeviceMask {
 public:
  static constexpr int kEntries = 26;

  explicit PrimaryDeviceMask(int modelIndex = 7) { Reset(modelIndex); }
  void Reset(int modelIndex);
  void Assign(const PrimaryDeviceMask& other) { bits_ = other.bits_; }
  // The bit of a chooser entry (0..25): 1 available, 0 not; 0 for any other entry.
  int Bit(int entry) const;
  uint32_t Bits() const { return bits_; }

 private:
  uint32_t bits_ = 0;
};

// Writes the starting values of a device type through the reference (the type itself is
// not written): the Manning and area-velocity channels get their sizes in inches with
// the shape in parameter 4, the tables their units and first points. Other types get
// nothing. Pointers the reference does not set are skipped.
void SetDeviceDefaults(const PrimaryDeviceRef& ref, PrimaryDevice type, int shape);
