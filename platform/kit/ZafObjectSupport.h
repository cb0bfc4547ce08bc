#pragma once
// Helpers the kit's object families share; not part of the kit's interface.
#include <string>

#include "platform/kit/ZafLayout.h"

class ZafWindowObject;

namespace zaf::support {
// The character cell of the dialog font, in pixels (a default before the display exists).
int CellW();
int CellH();
// A layout text with '&' gives the hot key: the character after the first '&'.
void ApplyLayoutText(ZafWindowObject* obj, const zaf::LayoutNode& node);
// `system`, `dialog` or `fixed` to the kit's font number.
int FontByName(const std::string& name);
}  // namespace zaf::support
