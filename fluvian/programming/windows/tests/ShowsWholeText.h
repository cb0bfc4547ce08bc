#pragma once
// Whether a window's child shows its whole text.
#include <gtest/gtest.h>

#include "platform/kit/ZafObjects.h"
#include "platform/testsupport/WindowDriver.h"

// The child shows its whole text: a label, a field's value, a drop-down's longest row, a
// date or a time fit in the box the layout gives it.
inline ::testing::AssertionResult ShowsWholeText(const ZafWindowObject* child) {
  if (!child || !child->Widget()) return ::testing::AssertionFailure() << "no such child";
  const std::string clipped = testsupport::ClippedText(child->Widget());
  if (clipped.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << child->StringID() << ": " << clipped;
}
