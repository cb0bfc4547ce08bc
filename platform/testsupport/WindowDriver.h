#pragma once
// Drives the kit's windows as a user would, offscreen: a window is found by its name in
// the window manager and a child by its layout name; clicks and keys go to the child's
// widget as Qt input, so they pass the kit's input filter and the event queue exactly as
// a user's would; the clock moves in steps with the queue run at each.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/ZafKit.h"

class QWidget;
#include "platform/system/Clock.h"

namespace testsupport {

// The kit offscreen for one test: the process's QApplication (made once, offscreen) and
// a fresh display, event manager and window manager.
class OffscreenKit {
 public:
  OffscreenKit();
  ~OffscreenKit();
  OffscreenKit(const OffscreenKit&) = delete;
  OffscreenKit& operator=(const OffscreenKit&) = delete;
  ZafKitScope& Kit() { return *kit_; }

 private:
  std::unique_ptr<ZafKitScope> kit_;
};

class WindowDriver {
 public:
  // clock: the virtual clock Advance moves (none: Advance only runs the queue).
  explicit WindowDriver(platform::VirtualClock* clock = nullptr) : clock_(clock) {}

  ZafWindow* Window(std::string_view name) const;
  ZafWindowObject* Child(std::string_view window, std::string_view child) const;
  template <class T>
  T* Get(std::string_view window, std::string_view child) const {
    return dynamic_cast<T*>(Child(window, child));
  }

  // A left click on the named child (a button, a check box).
  ::testing::AssertionResult Click(std::string_view window, std::string_view child);
  // Chooses a row as the user does: in a list a click on it and Enter (the row's code
  // goes to its window), in a combo box the pick from its drop-down.
  ::testing::AssertionResult ChooseRow(std::string_view window, std::string_view list, int row);
  // A click on a list's row alone (no Enter): the row is selected and current.
  ::testing::AssertionResult SelectRow(std::string_view window, std::string_view list, int row);
  // A left click of the mouse on a list's row (scrolled into view first), or a double
  // click: press, release, double click, release.
  ::testing::AssertionResult ClickRow(std::string_view window, std::string_view list, int row, bool twice = false);
  // Puts the focus in the field, clears it and types the text key by key.
  ::testing::AssertionResult Type(std::string_view window, std::string_view field, const std::string& text);
  // A key press and release (Qt key code) on the named child, or on the window's frame
  // when child is empty.
  ::testing::AssertionResult PressKey(std::string_view window, std::string_view child, int qtKey,
                                      Qt::KeyboardModifiers modifiers = Qt::NoModifier);

  // A key press and release where the window's keyboard focus is (its frame when no
  // child has it), as the window system delivers a key.
  ::testing::AssertionResult PressFocusKey(std::string_view window, int qtKey,
                                           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The widget of the window that has its keyboard focus, or nullptr.
  QWidget* FocusWidget(std::string_view window) const;

  // While input is held, clicks and keys only reach the kit's queue: a pump under test
  // takes them. Otherwise the queue runs after each.
  void HoldInput(bool hold) { holdInput_ = hold; }

  // Hands every queued event (input, posted codes, due timer ticks) to the window
  // manager until the queue is dry (a test failure when it never runs dry); answers the
  // number handled.
  int Run();
  // Lets ms pass on the clock in steps, running the queue at each step.
  void Advance(uint32_t ms, uint32_t stepMs = 10);

 private:
  ::testing::AssertionResult Found(std::string_view window, std::string_view child, ZafWindowObject*& object) const;
  ::testing::AssertionResult PickRow(std::string_view window, std::string_view list, int row, bool enter);
  void RunUnlessHeld() {
    if (!holdInput_) Run();
  }
  platform::VirtualClock* clock_;
  bool holdInput_ = false;
};

// What a user could not read whole in a window as drawn: a caption, date or time wider
// than its widget, a push button's caption or a field's value that does not fit, a
// drop-down entry wider than its list, or a child over the title of its group. One line
// a widget; none when everything shows whole. ClippedText tells of one widget alone;
// ClippedTexts leaves out fields' values, which scroll.
std::string ClippedText(QWidget* w);
std::vector<std::string> ClippedTexts(QWidget* top);

// Where a widget's text starts as drawn: the first column of its picture, in screen
// pixels, that holds a pixel much darker than the picture's right edge; -1 when none.
int FirstInkColumn(QWidget* w);

}  // namespace testsupport
