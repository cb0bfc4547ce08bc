#pragma once
// Whether a window's child shows its whole text.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "platform/kit/ZafObjects.h"

// The child shows its whole text: a label, a field's value, a drop-down's longest row, a
// date or a time fit in the box the layout gives it.
inline ::testing::AssertionResult ShowsWholeText(const ZafWindowObject* child) {
  QWidget* w = child ? child->Widget() : nullptr;
  if (!w) return ::testing::AssertionFailure() << "no such child";
  int need = w->sizeHint().width();
  if (auto* e = qobject_cast<QLineEdit*>(w)) need = e->fontMetrics().horizontalAdvance(e->text()) + 8;
  if (need <= w->width()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << child->StringID() << " \"" << child->Text() << "\" needs " << need
                                       << " pixels and has " << w->width();
}
