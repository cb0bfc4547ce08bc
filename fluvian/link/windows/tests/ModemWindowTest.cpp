// The dial-out window as a user drives it, against the simulated modem on COM1 with an
// instrument behind it: the saved settings it opens with, the init string the modem
// receives, Esc during the dial, and the advanced settings' time-out.
#include <functional>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/link/windows/ModemWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

class ModemWindowTest : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    // The modem list is read once a run; every test offers the same three modems.
    testsupport::MakeDirs(GetProgramDir().Utf8());
    testsupport::WriteFile(GetProgramDir().Utf8() + "/modems.dat",
                           "VERSION 1\r\n3\r\n1,Plain,AT&F\r\n2,Zoom V.92,AT&FX4\r\n3,Quiet,ATM0\r\n");
    AppServices().consoles.openLoggerConsole = [this](LoggerType type, int) { consoles_.push_back(type); };
    bench_.ThroughModem({});
    ProgramSettings.modemPort = 0;  // COM1, where the bench's modem is
  }
  void TearDown() override {
    AppServices().consoles.openLoggerConsole = nullptr;
    ShellTest::TearDown();
    ClosePort();
  }

  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  void Open() {
    zafWindowManager->Add(new ModemWindow());
    driver_.Run();
    ASSERT_NE(Win("MODEM_WIN"), nullptr);
  }
  void Dial(const std::string& number = "5551234") {
    ASSERT_TRUE(driver_.Type("MODEM_WIN", "MODEM_NUM", number));
    ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_DIAL_BUTT"));
    driver_.Advance(300);
  }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& m : bench_.messages.shown) texts.push_back(m.text);
    return texts;
  }

  simbench::LinkBench bench_;
  testsupport::WindowDriver driver_{&bench_.clock};
  std::vector<LoggerType> consoles_;
};

// A saved modem type outside the list opens on entry 1, and the init string stays the
// saved one; the link gets it without its "AT", whatever it does to the echo.
TEST_F(ModemWindowTest, SavedTypeAndInitStringReachTheModem) {
  struct Case {
    int savedType;
    int row;
    const char* init;
    const char* line;  // the init line the modem receives; none: the dial is refused
  } cases[] = {
      {7, 1, "ATE1", "ATE1E1V1\r"},
      {-1, 1, "ATE0", "ATE0E1V1\r"},  // echo off in the string: the link turns it on again after it
      {2, 2, "A", nullptr},           // nothing is left once the "AT" is taken off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.init);
    bench_.ThroughModem({});
    bench_.TakeSent();
    consoles_.clear();
    ProgramSettings.modemType = c.savedType;
    ProgramSettings.modemInit = c.init;
    Open();
    auto* type = driver_.Get<ZafComboBox>("MODEM_WIN", "MODEM_TYPE");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Count(), 3);
    EXPECT_EQ(type->CurrentIndex(), c.row);
    ASSERT_NE(dynamic_cast<ModemWindow*>(Win("MODEM_WIN")), nullptr);
    EXPECT_EQ(dynamic_cast<ModemWindow*>(Win("MODEM_WIN"))->InitString(), c.init);

    bench_.messages.shown.clear();
    Dial();
    EXPECT_EQ(Win("MODEM_WIN"), nullptr);
    if (c.line) {
      EXPECT_NE(bench_.TakeSent().find(c.line), std::string::npos);
      EXPECT_EQ(consoles_.size(), 1u) << "the dial went through to the console";
    } else {
      EXPECT_EQ(bench_.TakeSent(), "");
      EXPECT_EQ(Shown(), std::vector<std::string>{GetErrorText(RC_MODEM_SETUP_FAILED)});
      EXPECT_TRUE(consoles_.empty());
    }
    EXPECT_EQ(GetModemType(), c.row);
    EXPECT_EQ(GetModemInit(), c.init);
    ClosePort();
  }
}

// The link's view of the busy windows as the program has it: the busy display's pump
// takes the kit's events and Esc sets its flag, which the link reads. `press` runs at
// every pump, where a test's user presses a key.
class ShellLinkUi : public LinkUi {
 public:
  bool AbortRequested() override { return ::AbortRequested != 0; }
  void ClearAbortRequested() override { ::AbortRequested = 0; }
  bool PumpOneEvent() override {
    if (press) press();
    PumpEvents();
    return false;
  }
  std::function<void()> press;
};

// Esc stops the dial where it is: the modem hangs up, the port is free again, the error
// is the user's stop and the window closes; the next dial goes through.
TEST_F(ModemWindowTest, EscDuringTheDialStopsItAndClosesThePort) {
  struct Case {
    const char* name;
    instsim::DialOutcome outcome;
    std::function<bool(ModemWindowTest&)> due;
  } cases[] = {
      {"while the modem is set up", instsim::DialOutcome::kConnect,
       [](ModemWindowTest& t) { return t.bench_.sent.find("ATE1V1") != std::string::npos; }},
      {"while waiting for the carrier", instsim::DialOutcome::kSilence,
       [](ModemWindowTest& t) { return !t.bench_.modem->LastDialled().empty(); }},
  };
  ShellLinkUi shell;
  SetLinkUi(&shell);
  SetPumpEventsHook(PumpKitEvents);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench_.ThroughModem({});
    bench_.modem->SetDialOutcome(c.outcome);
    bench_.messages.shown.clear();
    consoles_.clear();
    Open();
    uint32_t escAt = 0;
    shell.press = [&] {
      if (escAt || !c.due(*this)) return;
      escAt = bench_.clock.TickCount();
      EXPECT_TRUE(driver_.PressKey("MODEM_WIN", "", Qt::Key_Escape));
    };
    // The busy display's pump takes the input while the dial runs.
    driver_.HoldInput(true);
    ASSERT_TRUE(driver_.Type("MODEM_WIN", "MODEM_NUM", "5551234"));
    ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_DIAL_BUTT"));
    driver_.Run();
    driver_.HoldInput(false);
    driver_.Advance(300);
    ASSERT_NE(escAt, 0u);
    EXPECT_LT(bench_.clock.TickCount() - escAt, 10000u) << "the dial stops at once";
    EXPECT_EQ(Shown(), std::vector<std::string>{GetErrorText(RC_USER_ABORT)});
    EXPECT_EQ(Win("MODEM_WIN"), nullptr);
    EXPECT_EQ(Win("PASSWORD_WIN"), nullptr);
    EXPECT_TRUE(consoles_.empty());
    EXPECT_EQ(CurrentLink(), nullptr);
    EXPECT_FALSE(bench_.modem->Online());
    EXPECT_EQ(ActivityShown, 0);
    EXPECT_NE(bench_.pair.Take(0), nullptr) << "the port is closed";
  }
  shell.press = nullptr;
  bench_.ThroughModem({});
  Open();
  Dial();
  EXPECT_EQ(consoles_.size(), 1u) << "the next dial goes through";
  SetPumpEventsHook(nullptr);
  SetLinkUi(&bench_.ui);
  ::AbortRequested = 0;
}

// A dial while a link is open (a console connected, the call-in report answering) is
// refused with the port's text: the open link stays and nothing is dialled.
TEST_F(ModemWindowTest, ADialLeavesAnOpenLinkAlone) {
  Open();
  Dial();
  ASSERT_EQ(consoles_.size(), 1u);
  InstrumentLink* held = CurrentLink();
  ASSERT_NE(held, nullptr);
  bench_.messages.shown.clear();
  Open();
  Dial("5559999");
  EXPECT_EQ(CurrentLink(), held);
  EXPECT_EQ(Shown(), std::vector<std::string>{PortInUseText(*held->Port())});
  EXPECT_EQ(bench_.modem->LastDialled(), "5551234");
  EXPECT_EQ(consoles_.size(), 1u);
  EXPECT_NE(Win("MODEM_WIN"), nullptr);
}

// The advanced window stores the time-out as typed; the next start reads a time-out
// above 1000 seconds as 60.
TEST_F(ModemWindowTest, TimeOutAbove1000BecomesSixtyAtTheNextStart) {
  Open();
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_ADV_BUTT"));
  ASSERT_NE(Win("MODEM_SETUP_ADV_WIN"), nullptr);
  ASSERT_TRUE(driver_.Type("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_TIMEOUT", "1500"));
  ASSERT_TRUE(driver_.Click("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_SAVE_BUTT"));
  EXPECT_EQ(Win("MODEM_SETUP_ADV_WIN"), nullptr);
  EXPECT_EQ(GetCommTimeout(), 1500);
  EXPECT_NE(testsupport::ReadFile(BaDatPath().Utf8()).find("\n1500\n"), std::string::npos);
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_CANCEL_BUTT"));

  LoadSettings();
  EXPECT_EQ(GetCommTimeout(), 60);
  Open();
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_ADV_BUTT"));
  auto* timeout = driver_.Get<ZafInteger>("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_TIMEOUT");
  ASSERT_NE(timeout, nullptr);
  long seconds = 0;
  ASSERT_TRUE(timeout->IntValue(seconds));
  EXPECT_EQ(seconds, 60);
}

}  // namespace
