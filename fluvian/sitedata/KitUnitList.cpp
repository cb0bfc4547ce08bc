/*
 * Puts a kit list or a kit drop-down box behind one interface, so that the same unit routines can
 * fill and read either. Each call goes to the box when there is one and otherwise to the list. The
 * two free functions wrap a list in a short-lived adapter and pass that to the overloads working
 * on the interface.
 */
#include "fluvian/sitedata/KitUnitList.h"

#include "platform/kit/ZafKit.h"

int KitUnitList::Count() const { return box_ ? box_->Count() : list_->Count(); }

void KitUnitList::AddText(const std::string& text) {
  if (box_) {
    box_->AddItem(new ZafPrompt(0, 0, 19, text));
    return;
  }
  auto* item = new ZafWindowObject(0, 0, 19, 1);
  item->SetText(text);
  list_->Add(item);
}

void KitUnitList::SetCurrentIndex(int index) {
  if (box_)
    box_->SetCurrentIndex(index);
  else
    list_->SetCurrentIndex(index);
}

int KitUnitList::CurrentIndex() const { return box_ ? box_->CurrentIndex() : list_->CurrentIndex(); }

std::string KitUnitList::RowText(int index) const {
  ZafWindowObject* row = box_ ? box_->Item(index) : list_->Row(index);
  // An index without a row gives an empty text.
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
