/*
 * Checks the kWindowEvents table for codes that a window could take in two ways. The first test
 * compares the events with each other, and the second compares them with the codes carried by the
 * children of the assembled layouts. Both work per receiving layout, so one number may have two
 * meanings as long as no window receives both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "fluvian/shell/WindowEvents.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"

namespace {

// Splits the blank-separated list of layout names; a name given twice counts once.
std::set<std::string> Receivers(const WindowEvent& e) {
  std::set<std::string> out;
  std::istringstream in(e.receivers);
  for (std::string layout; in >> layout;) out.insert(layout);
  return out;
}

// The children of a layout, at any depth, that carry the code.
std::vector<std::string> ChildrenCarrying(const zaf::LayoutNode& window, int code) {
  std::vector<std::string> found;
  std::function<void(const zaf::LayoutNode&)> walk = [&](const zaf::LayoutNode& node) {
    for (const zaf::LayoutNode& child : node.children) {
      if (child.Number("value") == code) found.push_back(child.name);
      walk(child);
    }
  };
  walk(window);
  return found;
}

TEST(WindowEventsTest, NoWindowReceivesTwoMeaningsOfOneNumber) {
  for (const WindowEvent& a : kWindowEvents) {
    for (const WindowEvent& b : kWindowEvents) {
      // Comparing addresses takes each pair of rows once and leaves out a row paired with itself.
      if (&a >= &b || a.code != b.code) continue;
      for (const std::string& layout : Receivers(a))
        EXPECT_FALSE(Receivers(b).count(layout))
            << layout << " receives both " << a.name << " and " << b.name << " (" << a.code << ")";
    }
  }
}

TEST(WindowEventsTest, NoReceiverCarriesACodeItReceivesUnderAnotherMeaning) {
  const zaf::LayoutFile& file = AssembledLayouts();
  for (const WindowEvent& e : kWindowEvents) {
    for (const std::string& layout : Receivers(e)) {
      const zaf::LayoutNode* window = file.Object(layout);
      if (!window) {
        ADD_FAILURE() << e.name << ": no layout " << layout;
        continue;
      }
      // A child may share the code only if the event names it as its own; without a named child,
      // any carrier is an error.
      for (const std::string& child : ChildrenCarrying(*window, e.code))
        if (!e.child || child != e.child)
          ADD_FAILURE() << layout << "." << child << " carries " << e.code << ", which the window also receives as "
                        << e.name;
      if (e.child) {
        const zaf::LayoutNode* borrowed = window->Find(e.child);
        EXPECT_TRUE(borrowed && borrowed->Number("value") == e.code)
            << e.name << ": " << layout << "." << e.child << " does not carry " << e.code;
      }
    }
  }
}

}  // namespace
