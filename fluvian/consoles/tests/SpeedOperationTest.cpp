// The speed operations against the simulated instrument, in virtual time.
#include <gtest/gtest.h>

#include "fluvian/consoles/SpeedOperation.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ProgramSettings.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

// A console connected to the instrument holds the link: a speed key pressed meanwhile
// neither reopens nor, when it ends, closes the console's port, and says why it did not start.
TEST(SpeedOperationTest, AnOpenConsoleKeepsItsLink) {
  simbench::LinkBench bench;
  instsim::InstrumentOptions options;
  options.model = instsim::Model::kQ6A;
  bench.Direct(options);
  ASSERT_EQ(bench.OpenDirect(), 0);
  ProgramSettings.directPort = 0;
  InstrumentLink* console = CurrentLink();

  SpeedOperation speed({});
  EXPECT_FALSE(speed.Start(SpeedOperation::STATUS));
  speed.Tick(bench.clock.TickCount() + SpeedOperation::kSettleMs);
  speed.End();
  EXPECT_EQ(speed.CurrentState(), SpeedOperation::State::Idle);
  ASSERT_NE(CurrentLink(), nullptr);
  EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 30000, "DONE", true), 0);
  EXPECT_EQ(CurrentLink(), console);
  ASSERT_EQ(bench.messages.shown.size(), 1u);
  EXPECT_NE(bench.messages.shown[0].text.find("already open in this program"), std::string::npos)
      << bench.messages.shown[0].text;
}

}  // namespace
