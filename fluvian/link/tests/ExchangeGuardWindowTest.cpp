// A live window's 100 ms timer keeps ticking while an instrument exchange serves the
// windows: the tick's command is refused, nothing it tries reaches the port, and the
// exchange it would have broken completes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafObjects.h"
#include "platform/serial/SerialDevice.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"
#include "tools/instsim/bench/SlowFront.h"

namespace {

// A window whose timer asks the instrument for its readings at every tick.
class LiveWindow : public ZafWindow {
 public:
  LiveWindow() : ZafWindow(0, 0, 200, 100) { SetStringID("LIVE_WIN"); }
  ZafEventType Event(const ZafEventStruct& event) override {
    if (event.type == E_TIMER_TICK) {
      results.push_back(CurrentLink() ? CurrentLink()->SendCommand("?CURR", 5000, "DONE", true) : -1);
      return event.type;
    }
    return ZafWindow::Event(event);
  }
  std::vector<int> results;
};

TEST(ExchangeGuardWindow, LiveTimerTicksDuringAnExchangeAreRefused) {
  testsupport::OffscreenKit kit;
  simbench::LinkBench bench;
  testsupport::WindowDriver driver(&bench.clock);
  bench.Direct({});
  simbench::SlowFront slow(*bench.instrument, bench.clock, 1000);
  bench.SetFront(&slow);
  ASSERT_EQ(bench.OpenDirect(), 0);
  bench.TakeSent();

  auto* window = new LiveWindow();
  zafWindowManager->Add(window);
  ZafTimer timer(TIMER_ON, 100);
  zafEventManager->Add(&timer);
  timer.Event(ZafEvent(S_ADD_OBJECT, window));
  // Every wait of the port serves the windows, as the program's pump does.
  platform::SetIdlePump([&driver] { driver.Run(); });

  const int rc = CurrentLink()->SendCommand("?WHO", 30000, "DONE", true);
  platform::SetIdlePump({});
  EXPECT_EQ(rc, 0);
  EXPECT_GE(window->results.size(), 9u);
  EXPECT_EQ(window->results, std::vector<int>(window->results.size(), RC_EXCHANGE_RUNNING));
  EXPECT_EQ(bench.TakeSent(), "?WHO\n\r");
  EXPECT_NE(CurrentLink()->ReplyText().find("DONE"), std::string::npos);
  EXPECT_EQ(CurrentLink()->ReplyText().find("CURR:"), std::string::npos) << CurrentLink()->ReplyText();

  // Once the exchange has ended, the next tick's exchange goes out.
  bench.SetFront(nullptr);
  window->results.clear();
  for (int step = 0; step < 20 && window->results.empty(); ++step) driver.Advance(10);
  ASSERT_EQ(window->results.size(), 1u);
  EXPECT_EQ(window->results[0], 0);
  EXPECT_EQ(bench.TakeSent(), "?CURR\n\r");
  EXPECT_NE(CurrentLink()->ReplyText().find("CURR:"), std::string::npos);
  zafEventManager->Subtract(&timer);
}

}  // namespace
