/*
 * Fills a list with unit abbreviations and later turns the current row's text back into a unit
 * code, so both steps need the same language texts.
 */
#include "fluvian/sitedata/UnitList.h"

#include "fluvian/sitedata/Units.h"

void FillUnitList(int channelType, UnitListControl& list, uint16_t currentUnit) {
  std::vector<uint16_t> units = UnitsForChannelType(channelType);
  if (units.empty()) return;
  // The rows go after any the list already holds.
  int first = list.Count();
  for (uint16_t unit : units) list.AddText(UnitAbbreviation(unit));
  // UnitListPosition counts in the order the rows were added: 3 older rows and position 2 select
  // row 5.
  list.SetCurrentIndex(first + UnitListPosition(channelType, currentUnit));
}

uint16_t UnitCodeOfListItem(const UnitListControl* list) {
  if (!list) return 0;
  int current = list->CurrentIndex();
  if (current < 0 || current >= list->Count()) return 0;
  return UnitCodeFromAbbreviation(list->RowText(current));
}
