/*
 * Draws buttons as flat list rows and reports selection changes in a list to its items. The list
 * compares its selected rows with the state each item still holds, and calls the user function of
 * the items that differ. Choosing the current item also puts its value on the event queue as a
 * code for the window around the list.
 */
#include "fluvian/shell/windows/OwnClasses.h"

#include "fluvian/shell/windows/WindowPattern.h"

ListButton::ListButton(int left, int top, int width, int height, const std::string& text, int value)
    : ZafButton(left, top, width, height, text, BTN_FLAT, value) {}

ZafEventType ListButton::Event(const ZafEventStruct& event) {
  ZafButton::Event(event);
  // The button handles the event first, for its effects; the result handed back is the plain
  // window object's.
  return ZafWindowObject::Event(event);
}

bool ListButton::DrawItem(ZafDrawSurface& surface, int left, int top, int right, int bottom, bool focus, bool current) {
  int oldForeground = surface.Foreground();
  int oldFont = surface.FontId();
  int oldBackground = surface.SetBackground(ZAF_CLR_WHITE);
  // A disabled row keeps this white ground even with the focus, since only the enabled branch
  // fills again.
  surface.Fill(left, top, right, bottom);
  if (focus) surface.FocusRectangle(left, top, right, bottom);
  if (Disabled()) {
    surface.SetForeground(ZAF_CLR_DARKGRAY);
  } else if (focus || current) {
    surface.SetForeground(HighlightTextColorId);
    surface.SetBackground(HighlightColorId);
    surface.Fill(left, top, right, bottom);
  } else {
    surface.SetForeground(ZAF_CLR_BLACK);
  }
  surface.SetFont(CourierFontId);
  surface.Text(left + 2, top, Text());
  surface.SetFont(oldFont);
  surface.SetForeground(oldForeground);
  surface.SetBackground(oldBackground);
  return true;
}

// Position, caption, value, string ID, user function and hot key go into the copy; the selected
// and disabled states are not set on it.
ListButton* ListButton::Duplicate() const {
  auto* copy = new ListButton(Left(), Top(), Width(), Height(), Text(), Value());
  copy->SetStringID(StringID());
  copy->SetUserFunction(UserFunction());
  copy->SetHotKey(HotKey(), HotKeyIndex());
  return copy;
}

ZafWindowObject* ListButton::Read(const zaf::LayoutNode&, ZafPersistence&) { return new ListButton(0, 0, 0, 1, ""); }

SelectableVtList::SelectableVtList(int left, int top, int width, int height, bool multiple)
    : ZafVtList(left, top, width, height, multiple) {}

void SelectableVtList::Load(const zaf::LayoutNode& node, ZafPersistence& persistence) {
  ZafVtList::Load(node, persistence);
  if (Count() > 0) SetCurrentIndex(0);  // without notification
}

ZafWindowObject* SelectableVtList::Read(const zaf::LayoutNode& node, ZafPersistence&) {
  return new SelectableVtList(0, 0, 0, 0, node.Flag("multiple"));
}

ZafEventType SelectableVtList::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case N_SYSTEM:
      SelectionChanged();
      return N_SYSTEM;
    case L_SELECT: {
      // Enter or a double click: the current item is told it was chosen.
      ZafEventType ccode = ZafWindowObject::Event(event);
      if (ZafWindowObject* item = Current(); item && !item->Disabled()) {
        item->CallUserFunction(N_SELECT);
        if (item->Value() && zafEventManager) {
          // An item with value 0 sends no code. The target is the root window's serial, so the
          // code does not depend on which window is in front when it is reached.
          ZafEventStruct e = ZafEvent(item->Value(), item);
          if (ZafWindow* root = RootWindow()) e.target = root->Serial();
          zafEventManager->Put(e);
        }
      }
      return ccode;
    }
    default:
      return ZafVtList::Event(event);
  }
}

// In a single-selection list only the caret's row is marked, and no user function is called from
// here.
void SelectableVtList::SelectionChanged() {
  int caret = CaretIndex();
  if (!Multiple()) {
    ZafWindowObject* item = Row(caret);
    if (item && !item->Disabled()) {
      SetCurrentIndex(caret);
      item->SetSelected(true);
    }
    return;
  }
  std::vector<int> selected = SelectedIndexes();
  size_t pos = 0;
  // One pass over rows and selected indexes together, which needs the indexes in ascending order.
  // With 1 and 3 selected, row 1 matches and moves pos to the 3, row 2 does not match, row 3 does.
  // Disabled rows are left alone, but pos still moves past them.
  for (int i = 0; i < Count(); ++i) {
    ZafWindowObject* item = Row(i);
    if (item && !item->Disabled()) {
      bool isSelected = pos < selected.size() && selected[pos] == i;
      if (isSelected && !item->Selected()) {
        item->SetSelected(true);
        item->CallUserFunction(N_SELECT);
      } else if (!isSelected && item->Selected()) {
        item->SetSelected(false);
        item->CallUserFunction(N_SELECT);
      }
    }
    while (pos < selected.size() && selected[pos] <= i) ++pos;
  }
}
