#pragma once
// The program's own window objects: ListButton, a button drawn as a flat list row, and
// SelectableVtList, a list that tells each item whose selected state changed.
#include "platform/kit/ZafKit.h"

constexpr int ID_LIST_BUTTON = 3106;
constexpr int ID_SELECTABLE_VT_LIST = 3507;
constexpr int ID_SELECTABLE_VT_LIST_TABLE = 3107;  // its entry in the persistence's class table

class ListButton : public ZafButton {
 public:
  ListButton(int left, int top, int width, int height, const std::string& text, int value = 0);
  const char* ClassName() const override { return "ListButton"; }
  int ClassID() const override { return ID_LIST_BUTTON; }
  ZafEventType Event(const ZafEventStruct& event) override;
  // Draws the row: white, highlight colours when it has the focus or is its list's
  // current row, dark grey text when disabled; the fixed-pitch font.
  bool DrawItem(ZafDrawSurface& surface, int left, int top, int right, int bottom, bool focus, bool current) override;
  ListButton* Duplicate() const;
  static ZafWindowObject* Read(const zaf::LayoutNode& node, ZafPersistence& persistence);
};

class SelectableVtList : public ZafVtList {
 public:
  SelectableVtList(int left, int top, int width, int height, bool multiple = false);
  const char* ClassName() const override { return "SelectableVtList"; }
  int ClassID() const override { return ID_SELECTABLE_VT_LIST; }
  ZafEventType Event(const ZafEventStruct& event) override;
  void Load(const zaf::LayoutNode& node, ZafPersistence& persistence) override;
  static ZafWindowObject* Read(const zaf::LayoutNode& node, ZafPersistence& persistence);

 protected:
  void SelectionChanged() override;
};
