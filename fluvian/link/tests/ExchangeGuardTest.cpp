// One exchange at a time: whatever a window does while an exchange serves the windows
// (the link's waits, the busy display's updates) cannot start a second one.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fluvian/link/CallInReport.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/LinkUi.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

struct Nested {
  const char* name;
  std::function<int()> start;
};

int Program() {
  const uint8_t program[4] = {1, 2, 3, 4};
  return CurrentLink()->SendProgram(program, 4, 1);
}

int CallIn() {
  CallInReport report;
  int count = 0;
  return CurrentLink()->ReadCallInReport(report, count);
}

int ReadProgram() {
  uint32_t length = 0;
  return CurrentLink()->ReadWholeProgram(length);
}

// What a window's tick, key or click might start while the instrument answers "?CURR".
const Nested kNested[] = {
    {"SendCommand", [] { return CurrentLink()->SendCommand("?WHO", 1000, "DONE", true); }},
    {"SendCommandTwoDone", [] { return CurrentLink()->SendCommandTwoDone("?CHALL", 1000, false); }},
    {"SendAndReadBytes", [] { return CurrentLink()->SendAndReadBytes("?PULSE", 1000, 4); }},
    {"ReadReplyLine", [] { return CurrentLink()->ReadReplyLine(1000); }},
    {"ReadWholeProgram", ReadProgram},
    {"ReceiveFile", [] { return CurrentLink()->ReceiveFile(platform::FilePath("x.bin"), 16, false); }},
    {"SendProgram", Program},
    {"SendCellCommand", [] { return CurrentLink()->SendCellCommand(0); }},
    {"DownloadMemory", [] { return CurrentLink()->DownloadMemory(platform::FilePath("."), 1, 1); }},
    {"StartAnswerMode", [] { return CurrentLink()->StartAnswerMode(9600, 45); }},
    {"ReadCallInReport", CallIn},
    {"StopAnswerMode", [] { return CurrentLink()->StopAnswerMode(); }},
    {"Connect", [] { return CurrentLink()->Connect(0, 19200, nullptr, 90); }},
    {"HangUp", [] { return CurrentLink()->HangUp(); }},
    {"OpenDirectPort", [] { return OpenDirectPort(0, 19200, 90); }},
    {"OpenModemPort", [] { return OpenModemPort(0, 9600, "Modem", "&F", "5551234", 60); }},
    {"ClosePort",
     [] {
       ClosePort();
       return CurrentLink() ? RC_EXCHANGE_RUNNING : 0;
     }},
};

TEST(ExchangeGuard, NothingStartedFromThePumpReachesThePort) {
  for (const Nested& n : kNested) {
    SCOPED_TRACE(n.name);
    simbench::LinkBench bench;
    instsim::InstrumentOptions options;
    bench.Direct(options);
    ASSERT_EQ(bench.OpenDirect(), 0);
    InstrumentLink* link = CurrentLink();
    bench.TakeSent();
    int nested = -1;
    bool running = false;
    bench.ui.onPump = [&] {
      if (nested != -1) return;
      running = ExchangeRunning();
      nested = n.start();
    };
    EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 30000, "DONE", true), 0);
    EXPECT_TRUE(running);
    EXPECT_EQ(nested, RC_EXCHANGE_RUNNING);
    EXPECT_EQ(CurrentLink(), link);
    EXPECT_EQ(bench.TakeSent(), "?CURR\n\r");
    EXPECT_EQ(CurrentLink()->ReplyText().compare(0, 5, "CURR:"), 0) << CurrentLink()->ReplyText();
    EXPECT_NE(CurrentLink()->ReplyText().find("DONE"), std::string::npos);
    EXPECT_FALSE(ExchangeRunning());
  }
}

// The busy display pumps too: a download that shows a line between two commands is
// still running, and a window cannot take the link's reply text away meanwhile.
TEST(ExchangeGuard, BusyDisplayUpdatesServeTheWindowsInsideTheExchange) {
  simbench::LinkBench bench;
  bench.Direct({});
  ASSERT_EQ(bench.OpenDirect(), 0);
  std::vector<int> nested;
  bench.ui.onGauge = [&] { nested.push_back(CurrentLink()->SendCommand("?WHO", 1000, "DONE", true)); };
  ASSERT_EQ(CurrentLink()->SendCommand("?CURR", 30000, "DONE", true), 0);
  const std::string reply = CurrentLink()->ReplyText();
  bench.TakeSent();
  CurrentLinkUi().SetActivityGauge(50);
  EXPECT_EQ(nested, std::vector<int>{RC_EXCHANGE_RUNNING});
  EXPECT_EQ(CurrentLink()->ReplyText(), reply);
  EXPECT_EQ(bench.TakeSent(), "");
  // Outside any exchange the same command goes out.
  bench.ui.onGauge = nullptr;
  EXPECT_EQ(CurrentLink()->SendCommand("?WHO", 1000, "DONE", true), 0);
  EXPECT_EQ(bench.TakeSent(), "?WHO\n\r");
}

}  // namespace
