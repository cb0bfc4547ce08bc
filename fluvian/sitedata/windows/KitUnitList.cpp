/*
 * Adapts the kit's list control to the interface that the general unit-list functions work on. The
 * two overloads taking a ZafVtList wrap it in a short-lived KitUnitList and pass the work on; a
 * null list is left unfilled and gives unit code 0.
 */
#include "fluvian/sitedata/windows/KitUnitList.h"

#include "platform/kit/ZafKit.h"

int KitUnitList::Count() const { return list_->Count(); }

void KitUnitList::AddText(const std::string& text) {
  auto* item = new ZafWindowObject(0, 0, 19, 1);
  item->SetText(text);
  list_->Add(item);
}

void KitUnitList::SetCurrentIndex(int index) { list_->SetCurrentIndex(index); }
int KitUnitList::CurrentIndex() const { return list_->CurrentIndex(); }

std::string KitUnitList::RowText(int index) const {
  ZafWindowObject* row = list_->Row(index);
  return row ? row->Text() : std::string();
}

void FillUnitList(int channelType, ZafVtList* list, uint16_t currentUnit) {
  if (!list) return;
  KitUnitList units(list);
  FillUnitList(channelType, units, currentUnit);
}

uint16_t UnitCodeOfListItem(ZafVtList* list) {
  if (!list) return 0;
  KitUnitList units(list);
  return UnitCodeOfListItem(&units);
}
