#pragma once
// Helpers the kit's object families share; not part of the kit's interface.
#include <functional>
#include <string>
#include <string_view>

class QScrollArea;

#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafLayout.h"

class QMdiSubWindow;

namespace zaf::support {
// The character cell of the dialog font, in pixels (a default before the display exists).
int CellW();
int CellH();
// Cuts a child window to the room its area (or, before the area is shown, the screen)
// leaves right of and below its position, down to the least size it can take.
void KeepInsideArea(QMdiSubWindow* sub);
// A layout text with '&' gives the hot key: the character after the first '&'.
void ApplyLayoutText(ZafWindowObject* obj, const zaf::LayoutNode& node);
// `system`, `dialog` or `fixed` to the kit's font number.
int FontByName(const std::string& name);
// Posts the object's value (when it has one) to the queue for the object's window.
void PostValueOf(ZafWindowObject* obj);
// A child of the area's content that takes the keyboard focus is scrolled into view.
void KeepFocusInView(QScrollArea* area);
// A list's layout entries: each `item` attribute (text, value) as a plain object, then each
// child node, handed to `add` in layout order.
void LoadLayoutItems(const zaf::LayoutNode& node, ZafPersistence& persistence,
                     const std::function<void(ZafWindowObject*)>& add);
// The object itself when the name is its own, else the first of `children` that is or
// holds an object of that name.
template <typename Children>
ZafWindowObject* FindByName(ZafWindowObject* self, std::string_view name, const Children& children) {
  if (ZafWindowObject* o = self->ZafWindowObject::GetObject(name)) return o;
  for (ZafWindowObject* c : children)
    if (ZafWindowObject* o = c->GetObject(name)) return o;
  return nullptr;
}
// Builds each child node of a layout: the objects of type T go to `add`, any other is
// dropped.
template <typename T, typename Add>
void LoadChildrenOf(const zaf::LayoutNode& node, ZafPersistence& persistence, Add add) {
  for (const zaf::LayoutNode& child : node.children) {
    ZafWindowObject* obj = persistence.Create(child);
    if (auto* t = dynamic_cast<T*>(obj))
      add(t);
    else
      delete obj;
  }
}
}  // namespace zaf::support
