#pragma once
// The unit lists of the channel and device windows: the units a channel type offers, as
// rows of a list, with the current unit's row made current.
#include <cstdint>
#include <string>

// What the unit operations need of a list: a window adapts its kit list to this.
class UnitListControl {
 public:
  virtual ~UnitListControl() = default;
  virtual int Count() const = 0;
  // Adds a text row 19 characters wide at the end.
  virtual void AddText(const std::string& text) = 0;
  virtual void SetCurrentIndex(int index) = 0;
  // The current row, -1 without one.
  virtual int CurrentIndex() const = 0;
  virtual std::string RowText(int index) const = 0;
};

// Adds the channel type's units (none outside 1..51) and makes the current unit's row
// current (the first of them when the unit is not offered).
void FillUnitList(int channelType, UnitListControl& list, uint16_t currentUnit);
// The unit of the list's current row; 0 without a list, a current row or a unit text.
uint16_t UnitCodeOfListItem(const UnitListControl* list);
