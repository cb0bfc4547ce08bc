// Modem reporting driven as a user drives it: the set-up window stores the settings and
// opens the report window, which answers the simulator's calling instrument behind the
// simulated modem on its 500 ms poll, shows each report, and prints what it stored.
#include <pty.h>
#include <unistd.h>

#include <cstdlib>

#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/ModemReportWindows.h"
#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/LinkServices.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

const LayoutContract kModemLayouts[] = {
    {"MODEM_SETUP_WIN",
     "ZafWindow",
     {{"MODEM_SETUP_TYPE", "ZafComboBox"},
      {"MODEM_SETUP_BAUD", "ZafComboBox"},
      {"MODEM_SETUP_PORT", "ZafComboBox"},
      {"MODEM_SETUP_OK_BUTT", "ZafButton", 10001},
      {"MODEM_SETUP_CANCEL_BUTT", "ZafButton", 10002},
      {"MODEM_SETUP_ADV_BUTT", "ZafButton", 10003},
      {"UL1_BTN", "ZafButton"},
      {"LR1_BTN", "ZafButton"}},
     ModemSetupWindow::Texts()},
    {"MODEM_REPORT_WIN",
     "ZafWindow",
     {{"MODEM_REPORT_STATUS", "ZafPrompt"},
      {"MODEM_REPORT_TEXT", "ZafVtList"},
      {"MODEM_REPORT_CANCEL", "ZafButton", 10000},
      {"MODEM_REPORT_PRINT", "ZafButton", 10001},
      {"MODEM_REPORT_SAVE", "ZafButton", 10002}},
     ModemReportWindow::Texts()},
};

TEST(ModemLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kModemLayouts); }

instsim::CallInScript Script(const std::string& site, int events) {
  instsim::CallInScript s = instsim::DefaultCallInScript();
  s.siteId = site;
  s.events.resize(size_t(events));
  for (auto& e : s.events) {
    e.eventId = 1;
    e.ints = "1,0,1";
    e.floats = "2.5";
    e.strings[0] = "Level";
    e.strings[1] = "ft";
  }
  return s;
}

class ModemReportWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // COM1 is a terminal device for the port check; the link itself runs on the bench.
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    char name[256];
    ASSERT_EQ(::ttyname_r(slave_, name, sizeof name), 0);
    platform::SettingsStore::WriteString("Ports", "COM1", name);
    bench_ = std::make_unique<simbench::LinkBench>();
    ASSERT_EQ(SetDataDir(platform::FilePath(bench_->dirs.Path("data"))), 0);
    ProgramSettings.modemPort = 0;
    ProgramSettings.modemBaud = 9600;
    SetZafChooser(&chooser_);
    driver_ = std::make_unique<testsupport::WindowDriver>(&bench_->clock);
    BindConsoleServices(AppServices().consoles);
    BindLinkServices(AppServices().link);
  }
  void TearDown() override {
    SetZafChooser(nullptr);
    driver_.reset();
    bench_.reset();
    ::close(slave_);
    ::close(master_);
    ShellTest::TearDown();
  }
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    auto* list = driver_->Get<ZafVtList>("MODEM_REPORT_WIN", "MODEM_REPORT_TEXT");
    for (int i = 0; list && i < list->Count(); ++i) out.push_back(list->Row(i)->Text());
    return out;
  }
  // Time passes with the modem served and the window's timer running.
  void Wait(int ms) {
    for (int t = 0; t < ms; t += 500) {
      bench_->Run(500, 50);
      driver_->Run();
    }
  }

  // Opens modem reporting as the user does, with the settings as they are.
  void StartReporting() {
    AppServices().consoles.openModemReportSetup();
    driver_->Run();
    ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_OK_BUTT"));
    ASSERT_NE(Win("MODEM_REPORT_WIN"), nullptr);
  }
  int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines) n += line.find(text) != std::string::npos;
    return n;
  }

  int master_ = -1, slave_ = -1;
  std::unique_ptr<simbench::LinkBench> bench_;
  std::unique_ptr<testsupport::WindowDriver> driver_;
  ZafScriptedChooser chooser_;
};

}  // namespace

TEST_F(ModemReportWindowsTest, CallersReachTheReportWindowAndThePrintoutHoldsTheirLines) {
  instsim::CallingInstrumentSim first(instsim::CallSteps(Script("NORTH01", 2)));
  bench_->Modem(&first);
  AppServices().consoles.openModemReportSetup();
  driver_->Run();
  ASSERT_NE(Win("MODEM_SETUP_WIN"), nullptr);
  ASSERT_TRUE(driver_->ChooseRow("MODEM_SETUP_WIN", "MODEM_SETUP_BAUD", 2));
  ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_OK_BUTT"));
  EXPECT_EQ(ProgramSettings.modemBaud, 4800) << "the settings are stored before answering";
  ASSERT_NE(Win("MODEM_REPORT_WIN"), nullptr);
  ASSERT_NE(CurrentLink(), nullptr);

  bench_->modem->IncomingCall();
  Wait(30000);
  std::vector<std::string> shown = Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], std::string(LangText(501)) + " #1:");
  EXPECT_NE(shown[1].find("NORTH01"), std::string::npos) << shown[1];
  size_t firstCall = shown.size();

  instsim::CallInScript quiet = Script("", 1);  // sends no site line
  instsim::CallingInstrumentSim second(instsim::CallSteps(quiet));
  bench_->modem->SetInstrument(&second);
  bench_->modem->IncomingCall();
  Wait(30000);
  shown = Shown();
  ASSERT_GT(shown.size(), firstCall);
  EXPECT_EQ(shown[firstCall], std::string(LangText(501)) + " #3:");
  for (size_t i = firstCall; i < shown.size(); ++i)
    EXPECT_EQ(shown[i].find("NORTH01"), std::string::npos) << "nothing of the earlier caller: " << shown[i];

  const std::string pdf = dirs_.Path("report.pdf");
  chooser_.AcceptPrint(1, false, pdf);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_PRINT"));
  const std::string txt = dirs_.Path("report.txt");
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
  const std::string printed = testsupport::ReadFile(txt);
  EXPECT_NE(printed.find("NORTH01"), std::string::npos) << printed;
  EXPECT_NE(printed.find("#3:"), std::string::npos) << printed;

  // Saved under a name typed without extension: that name with ".evt", every line so far.
  const std::string saved = dirs_.Path("alarms");
  chooser_.Accept(saved);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_SAVE"));
  const std::string evt = testsupport::ReadFile(saved + ".evt");
  EXPECT_NE(evt.find("NORTH01"), std::string::npos);
  EXPECT_NE(evt.find(std::string(LangText(501)) + " #3:"), std::string::npos);

  platform::FilePath dataDir;
  GetSiteDataDir(dataDir);
  const std::string stored = "ls '" + dataDir.Utf8() + "' | grep -q REPORT.TMP";
  EXPECT_EQ(std::system(stored.c_str()), 0);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_CANCEL"));
  EXPECT_EQ(Win("MODEM_REPORT_WIN"), nullptr);
  EXPECT_EQ(Win("MODEM_SETUP_WIN"), nullptr) << "the set-up window follows the report window";
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_NE(std::system(stored.c_str()), 0) << "the stored reports go with the window";
}

TEST_F(ModemReportWindowsTest, SettingsOnlyModeStoresAndClosesWithoutTheModem) {
  ProgramSettings.modemBaud = 1234;  // not in the list: 2400 shown, the value kept
  ProgramSettings.modemPort = 9;     // COM10: COM 1 shown
  WindowManager->Add(new ModemSetupWindow(0));
  driver_->Run();
  EXPECT_EQ(driver_->Get<ZafComboBox>("MODEM_SETUP_WIN", "MODEM_SETUP_BAUD")->CurrentIndex(), 1);
  EXPECT_EQ(driver_->Get<ZafComboBox>("MODEM_SETUP_WIN", "MODEM_SETUP_PORT")->CurrentIndex(), 0);
  EXPECT_EQ(driver_->Get<ZafComboBox>("MODEM_SETUP_WIN", "MODEM_SETUP_PORT")->Count(), 9);
  // The advanced settings open on this window's values and close again.
  ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_ADV_BUTT"));
  ASSERT_NE(Win("MODEM_SETUP_ADV_WIN"), nullptr);
  ASSERT_TRUE(driver_->Click("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_CANCEL_BUTT"));
  ASSERT_EQ(Win("MODEM_SETUP_ADV_WIN"), nullptr);
  ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_OK_BUTT"));
  EXPECT_EQ(Win("MODEM_SETUP_WIN"), nullptr);
  EXPECT_EQ(ProgramSettings.modemBaud, 1234);
  EXPECT_EQ(ProgramSettings.modemPort, 0);
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_EQ(bench_->TakeSent(), "");
}

TEST_F(ModemReportWindowsTest, AModemThatDoesNotAnswerEndsReportingWithItsMessage) {
  bench_->Serve([] {});  // nothing on the line answers
  AppServices().consoles.openModemReportSetup();
  driver_->Run();
  ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_OK_BUTT"));
  EXPECT_EQ(Win("MODEM_REPORT_WIN"), nullptr);
  EXPECT_EQ(Win("MODEM_SETUP_WIN"), nullptr);
  EXPECT_EQ(CurrentLink(), nullptr);
  ASSERT_FALSE(bench_->messages.shown.empty());
  EXPECT_EQ(bench_->messages.shown.back().icon, ICON_ERROR);
}

// A port without modem lines (a pty, many USB adapters) reads the carrier as always
// present: the window waits for the modem's own "RING"/"CONNECT" text, starts no read
// meanwhile, and answers the call when it comes.
TEST_F(ModemReportWindowsTest, APortWithoutModemLinesWaitsQuietlyAndAnswersOnTheModemsText) {
  bench_->WithoutModemLines();
  instsim::CallingInstrumentSim caller(instsim::CallSteps(Script("SOUTH02", 1)));
  bench_->Modem(&caller);
  StartReporting();
  int waits = 0;
  bench_->ui.onPump = [&] { ++waits; };
  Wait(65000);
  EXPECT_EQ(waits, 0) << "no read while nothing rings";
  EXPECT_TRUE(Shown().empty()) << "no entry while nobody calls";

  bench_->modem->IncomingCall();
  Wait(30000);
  std::vector<std::string> shown = Shown();
  EXPECT_EQ(Count(shown, "SOUTH02"), 1);
  EXPECT_EQ(Count(shown, LangText(717)), 0);
  const std::string saved = dirs_.Path("Larm \xC3\xB6st \xC3\xA5");  // "Larm öst å"
  chooser_.Accept(saved);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_SAVE"));
  EXPECT_NE(testsupport::ReadFile(saved + ".evt").find("SOUTH02"), std::string::npos);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_CANCEL"));
  EXPECT_EQ(Win("MODEM_REPORT_WIN"), nullptr);
}

// Esc while a report comes in ends that read; the cancel request goes with it: the next
// caller is read whole and the next connection works.
TEST_F(ModemReportWindowsTest, EscInAReadEndsWithItAndTheNextConnectionWorks) {
  instsim::CallingInstrumentSim first(instsim::CallSteps(Script("NORTH01", 1)));
  bench_->Modem(&first);
  StartReporting();
  bench_->ui.escWhen = [&] { return bench_->modem->Connected(); };
  bench_->modem->IncomingCall();
  Wait(30000);
  EXPECT_EQ(Count(Shown(), LangText(717)), 1) << "the cancelled read";
  EXPECT_FALSE(bench_->ui.abortRequested);
  EXPECT_FALSE(CurrentLink() && CurrentLink()->UserAbort());

  instsim::CallingInstrumentSim second(instsim::CallSteps(Script("EAST03", 1)));
  bench_->modem->SetInstrument(&second);
  bench_->modem->IncomingCall();
  Wait(30000);
  const std::vector<std::string> shown = Shown();
  EXPECT_EQ(Count(shown, LangText(717)), 1) << "no further error";
  EXPECT_EQ(Count(shown, "EAST03"), 1);
  ASSERT_TRUE(driver_->Click("MODEM_REPORT_WIN", "MODEM_REPORT_CANCEL"));
  ASSERT_EQ(CurrentLink(), nullptr);

  instsim::InstrumentOptions options;
  bench_->Direct(options);
  ASSERT_EQ(bench_->OpenDirect(), 0);
  LoggerType type;
  EXPECT_EQ(IdentifyLogger(type), 0);
}

// A port that cannot be opened, whether the check before answering finds it missing or it
// is gone by the time the link opens it: the user is told once which device and why, no
// report window waits on it, and the set-up window stays to choose another port.
TEST_F(ModemReportWindowsTest, APortThatCannotBeOpenedIsToldOnceAndTheSetUpStaysUsable) {
  const std::string dir = dirs_.Path("Mätplatser vid Ålsjön och Österån med en lång katalog för modemets enheter");
  ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
  char pty[256];
  ASSERT_EQ(::ttyname_r(slave_, pty, sizeof pty), 0);
  struct Case {
    const char* name;
    std::string device;  // what the settings name COM2
    bool exists;         // a terminal the check opens; the link then finds it gone
  } cases[] = {
      {"no device at the path", dir + "/ttyUSB9", false},
      {"gone before the link opens it", dir + "/modem-över-usb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.exists) {
      ASSERT_EQ(::symlink(pty, c.device.c_str()), 0);
    }
    platform::SettingsStore::WriteString("Ports", "COM2", c.device);
    ProgramSettings.modemPort = 1;
    bench_->messages.shown.clear();
    AppServices().consoles.openModemReportSetup();
    driver_->Run();
    ASSERT_TRUE(driver_->Click("MODEM_SETUP_WIN", "MODEM_SETUP_OK_BUTT"));
    ASSERT_EQ(bench_->messages.shown.size(), 1u);
    const std::string& told = bench_->messages.shown[0].text;
    EXPECT_NE(told.find(testsupport::Shown(c.device)), std::string::npos) << told;
    EXPECT_NE(told.find("No such file or directory"), std::string::npos) << told;
    EXPECT_EQ(Win("MODEM_REPORT_WIN"), nullptr);
    EXPECT_EQ(CurrentLink(), nullptr);
    ASSERT_NE(Win("MODEM_SETUP_WIN"), nullptr);
    ASSERT_TRUE(driver_->PressFocusKey("MODEM_SETUP_WIN", Qt::Key_Escape));
    EXPECT_EQ(Win("MODEM_SETUP_WIN"), nullptr);
    EXPECT_EQ(bench_->messages.shown.size(), 1u);
  }
}
