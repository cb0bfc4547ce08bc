#pragma once
// The unit operations on a kit list or drop-down list of text rows.
#include "fluvian/sitedata/UnitList.h"

class ZafComboBox;
class ZafVtList;

class KitUnitList : public UnitListControl {
 public:
  explicit KitUnitList(ZafVtList* list) : list_(list) {}
  explicit KitUnitList(ZafComboBox* box) : box_(box) {}
  int Count() const override;
  void AddText(const std::string& text) override;
  void SetCurrentIndex(int index) override;
  int CurrentIndex() const override;
  std::string RowText(int index) const override;

 private:
  ZafVtList* list_ = nullptr;
  ZafComboBox* box_ = nullptr;
};

// FillUnitList and UnitCodeOfListItem on a kit list (none: nothing, 0).
void FillUnitList(int channelType, ZafVtList* list, uint16_t currentUnit);
uint16_t UnitCodeOfListItem(ZafVtList* list);
