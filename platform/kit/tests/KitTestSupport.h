#pragma once
// A QApplication for the kit's tests (offscreen) and a kit per test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/kit/ZafKit.h"

inline QApplication& KitTestApp() {
  static int argc = 1;
  static char name[] = "kit_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    // A screen the test's environment sets up ("offscreen:configfile=...") is kept.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return a;
  }();
  return *app;
}

class KitTest : public ::testing::Test {
 protected:
  KitTest() { KitTestApp(); }
  void SetUp() override { kit_ = std::make_unique<ZafKitScope>(); }
  void TearDown() override { kit_.reset(); }
  // Hands every queued event to the window manager; answers the last code.
  ZafEventType Drain() {
    ZafEventType last = S_UNKNOWN;
    ZafEventStruct e;
    while (zafEventManager->Get(e, Q_NO_WAIT) != S_ERROR) last = zafWindowManager->Event(e);
    return last;
  }
  std::unique_ptr<ZafKitScope> kit_;
};

// A window that records the events it is handed.
class RecordingWindow : public ZafWindow {
 public:
  explicit RecordingWindow(const std::string& name) : ZafWindow(0, 0, 200, 100) { SetStringID(name); }
  ZafEventType Event(const ZafEventStruct& e) override {
    if (e.type >= 10000) {
      seen.push_back(e.type);
      if (onEvent) onEvent(this, e);
      return e.type;
    }
    if (e.type == E_TIMER_TICK) {
      ++ticks;
      return e.type;
    }
    return ZafWindow::Event(e);
  }
  std::vector<int> seen;
  int ticks = 0;
  std::function<void(RecordingWindow*, const ZafEventStruct&)> onEvent;
};
