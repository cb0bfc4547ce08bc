#pragma once
// Helpers the kit's object families share; not part of the kit's interface.
#include <functional>
#include <string>

#include "platform/kit/ZafLayout.h"

class ZafWindowObject;
class ZafPersistence;

namespace zaf::support {
// The character cell of the dialog font, in pixels (a default before the display exists).
int CellW();
int CellH();
// A layout text with '&' gives the hot key: the character after the first '&'.
void ApplyLayoutText(ZafWindowObject* obj, const zaf::LayoutNode& node);
// `system`, `dialog` or `fixed` to the kit's font number.
int FontByName(const std::string& name);
// Posts the object's value (when it has one) to the queue for the object's window.
void PostValueOf(ZafWindowObject* obj);
// A list's layout entries: each `item` attribute (text, value) as a plain object, then each
// child node, handed to `add` in layout order.
void LoadLayoutItems(const zaf::LayoutNode& node, ZafPersistence& persistence,
                     const std::function<void(ZafWindowObject*)>& add);
}  // namespace zaf::support
