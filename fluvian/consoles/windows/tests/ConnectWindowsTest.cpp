// Connecting to an instrument as a user does, against the simulated instrument on COM1:
// the direct port window, the password windows, the logger console and its readings,
// event log and sample history, and the security windows.
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/ConsoleWindows.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/PhoneBook.h"
#include "fluvian/link/windows/LinkServices.h"
#include "fluvian/link/windows/ModemWindows.h"
#include "fluvian/link/windows/PasswordWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

using testsupport::ReadFile;

namespace {

// One row for each window: layout name, kit class, the children with the class and event code
// expected of them, and the window's text table. An entry such as UL1_BTN gives a name only. Of
// the phone book's numbered rows just 1 and 10 are named. A child renamed in a layout, or a code
// changed in a window, has to be changed here as well.
const LayoutContract kConnectLayouts[] = {
    {"RS232_SETUP_WIN",
     "ZafWindow",
     {{"RS232_SETUP_BAUD_PROMPT", "ZafPrompt"},
      {"RS232_SETUP_PORT_PROMPT", "ZafPrompt"},
      {"RS232_SETUP_BAUD_COMBO", "ZafComboBox"},
      {"RS232_SETUP_PORT_COMBO", "ZafComboBox"},
      {"RS232_SETUP_OK", "ZafButton", EV_OK},
      {"RS232_SETUP_CANCEL", "ZafButton", EV_CANCEL},
      {"RS232_SETUP_STAT", "ZafString"},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     Rs232SetupWindow::Texts()},
    {"PASSWORD_WIN",
     "ZafWindow",
     {{"PASSWORD_STAT", "ZafString"},
      {"PASSWORD_LBL", "ZafPrompt"},
      {"PASSWORD_FIELD", "ZafString"},
      {"PASSWORD_CODE_LBL", "ZafPrompt"},
      {"PASSWORD_CODE_FIELD", "ZafString"},
      {"PASSWORD_OK", "ZafButton", PasswordWindow::OK},
      {"PASSWORD_RETURN", "ZafButton", PasswordWindow::RETURN},
      {"PASSWORD_CODE_OK", "ZafButton", PasswordWindow::OK}},
     PasswordWindow::Texts()},
    {"SECURITY_WIN",
     "ZafWindow",
     {{"SEC_SECURE_BUTT", "ZafButton", SecurityWindow::SECURE},
      {"SEC_UNSECURE_BUTT", "ZafButton", SecurityWindow::UNSECURE},
      {"SEC_RETURN_BUTT", "ZafButton", SecurityWindow::RETURN},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     SecurityWindow::Texts()},
    {"SECURITY_STATE_WIN",
     "ZafWindow",
     {{"SECURITY_STATE_LBL", "ZafPrompt"},
      {"SECURITY_STATE_PASSWD", "ZafString"},
      {"SECURITY_STATE_NOTE", "ZafText"},
      {"SECURITY_STATE_SECURE", "ZafButton", SecurityStateWindow::SECURE},
      {"SECURITY_STATE_CHANGE_PASSWD", "ZafButton", SecurityStateWindow::CHANGE},
      {"SECURITY_STATE_ESC", "ZafButton", SecurityStateWindow::RETURN},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     SecurityStateWindow::Texts()},
    {"ONQ6A_WIN",
     "ZafWindow",
     {{"ONQ6A_DOWNLOAD", "ZafButton", LoggerConsoleWindow::DOWNLOAD},
      {"ONQ6A_CURR", "ZafButton", LoggerConsoleWindow::CURRENT},
      {"ONQ6A_RP", "ZafButton", LoggerConsoleWindow::PROGRAM},
      {"ONQ6A_DIAGS", "ZafButton", LoggerConsoleWindow::ADVANCED},
      {"ONQ6A_RETURN", "ZafButton", LoggerConsoleWindow::RETURN},
      {"ONQ6A_SECURITY", "ZafButton", LoggerConsoleWindow::SECURITY},
      {"ONQ6A_TEXT_DOWNLOAD", "ZafPrompt"},
      {"ONQ6A_TEXT_HANGUP", "ZafPrompt"}},
     LoggerConsoleWindow::Texts()},
    {"ONQ6A_ADV_WIN",
     "ZafWindow",
     {{"ONQ6A_ADV_EVENTS", "ZafButton", ConsoleAdvancedWindow::EVENTS},
      {"ONQ6A_ADV_SAMPS", "ZafButton", ConsoleAdvancedWindow::SAMPLES},
      {"ONQ6A_ADV_FLASH", "ZafButton", ConsoleAdvancedWindow::VELOCITY},
      {"ONQ6A_ADV_RETURN", "ZafButton", ConsoleAdvancedWindow::RETURN},
      {"ONQ6A_ADV_TEXT_FLASH", "ZafPrompt"}},
     ConsoleAdvancedWindow::Texts()},
    {"CURR_Q6A_WIN",
     "ZafWindow",
     {{"CURR_Q6A_OK", "ZafButton", CurrentStatusWindow::CLOSE},
      {"CURR_Q6A_PRINT", "ZafButton", CurrentStatusWindow::PRINT},
      {"CURR_Q6A_SAVE", "ZafButton", CurrentStatusWindow::SAVE},
      {"CURR_Q6A_HEADER", "ZafText"},
      {"CURR_Q6A_READINGS", "ZafText"},
      {"CURR_Q6A_STATUS", "ZafString"}},
     CurrentStatusWindow::Texts()},
    {"EVENT_WIN",
     "ZafWindow",
     {{"EVENT_OK", "ZafButton", EventLogWindow::CLOSE},
      {"EVENT_PRINT", "ZafButton", EventLogWindow::PRINT},
      {"EVENT_SAVE", "ZafButton", EventLogWindow::SAVE},
      {"EVENT_EVENTS", "ZafText"}},
     EventLogWindow::Texts()},
    {"MODEM_WIN",
     "ZafWindow",
     {{"MODEM_TYPE", "ZafComboBox"},
      {"MODEM_BAUD", "ZafComboBox"},
      {"MODEM_PORT", "ZafComboBox"},
      {"MODEM_NUM", "ZafString"},
      {"MODEM_DESC", "ZafString"},
      {"MODEM_PHONE_BUTT", "ZafButton", ModemWindow::PHONE_BOOK},
      {"MODEM_DIAL_BUTT", "ZafButton", ModemWindow::DIAL},
      {"MODEM_CANCEL_BUTT", "ZafButton", ModemWindow::RETURN},
      {"MODEM_ADV_BUTT", "ZafButton", ModemWindow::ADVANCED},
      {"MODEM_SAVE_BUTT", "ZafButton", ModemWindow::SAVE},
      {"MODEM_HELP_BUTT", "ZafButton", ModemWindow::HELP},
      {"UL1_BTN"},
      {"LR1_BTN"},
      {"UL2_BTN"},
      {"LR2_BTN"}},
     ModemWindow::Texts()},
    {"PHONE_WIN",
     "ZafWindow",
     {{"PHONE_SAVE_BUTT", "ZafButton", PhoneBookWindow::SAVE},
      {"PHONE_CANCEL_BUTT", "ZafButton", PhoneBookWindow::CANCEL},
      {"PHONE_NUM_1", "ZafString"},
      {"PHONE_NUM_1_DESC", "ZafString"},
      {"PHONE_NUM_1_BUTT", "ZafButton"},
      {"PHONE_NUM_10", "ZafString"},
      {"PHONE_NUM_10_DESC", "ZafString"},
      {"PHONE_NUM_10_BUTT", "ZafButton"},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     PhoneBookWindow::Texts()},
    {"MODEM_SETUP_ADV_WIN",
     "ZafWindow",
     {{"MODEM_SETUP_ADV_STRING", "ZafString"},
      {"MODEM_SETUP_ADV_COM", "ZafString"},
      {"MODEM_SETUP_ADV_ADDR", "ZafString"},
      {"MODEM_SETUP_ADV_IRQ", "ZafString"},
      {"MODEM_SETUP_ADV_TIMEOUT", "ZafInteger"},
      {"MODEM_SETUP_ADV_SAVE_BUTT", "ZafButton", ModemAdvancedWindow::SAVE},
      {"MODEM_SETUP_ADV_CANCEL_BUTT", "ZafButton", ModemAdvancedWindow::CANCEL},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     ModemAdvancedWindow::Texts()},
    {"SAMPLE_WIN",
     "ZafWindow",
     {{"SAMPLE_OK", "ZafButton", SampleHistoryWindow::CLOSE}, {"SAMPLE_SAMPLES", "ZafText"}},
     SampleHistoryWindow::Texts()},
};

TEST(ConnectLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kConnectLayouts); }

// Runs the real windows against a simulated instrument, with scripted answers for the choosers and
// recorded messages. The driver is built on the bench's clock, so Advance(4000) passes four
// seconds of program time without waiting for them. bench_ is declared before driver_ because the
// driver takes the address of its clock.
class ConnectWindows : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")), 0);
    // The windows reach each other through AppServices(), so the link and console services are
    // bound before a menu code can ask for them.
    BindLinkServices(AppServices().link);
    BindConsoleServices(AppServices().consoles);
    SetZafChooser(&chooser_);
    main_ = new MainWindow();
    zafWindowManager->Add(main_);
  }
  void TearDown() override {
    // The chooser is a member of this fixture, so the kit has to let go of it before the fixture
    // is destroyed.
    SetZafChooser(nullptr);
    ShellTest::TearDown();
    ClosePort();
  }

  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  std::string FieldText(const char* window, const char* child) {
    ZafWindowObject* o = driver_.Child(window, child);
    return o ? o->Text() : "<none>";
  }
  // Searches every message recorded since the list was last cleared. Tests clear it before the
  // step they look at, or an older message could satisfy the check.
  bool Shown(const std::string& text) {
    for (const auto& m : bench_.messages.shown)
      if (m.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Acts as the menu does: the code is addressed to the main window by its serial, whichever
  // window is in front, and the queue is run before returning.
  void Menu(int code) {
    ZafEventStruct e = ZafEvent(code);
    e.target = main_->Serial();
    zafEventManager->Put(e);
    driver_.Run();
  }

  // The main window's connect entry, COM1 at 19200, OK; the password window has asked.
  void ConnectDirect() {
    // An ASSERT in a helper leaves only the helper, not the test that called it. The tests
    // therefore check again for the window they need after calling it.
    Menu(10003);
    ASSERT_NE(Win("RS232_SETUP_WIN"), nullptr);
    // Port row 0 is COM1 and speed row 4 is 19200; the first test below checks both against the
    // saved settings.
    ASSERT_TRUE(driver_.ChooseRow("RS232_SETUP_WIN", "RS232_SETUP_PORT_COMBO", 0));
    ASSERT_TRUE(driver_.ChooseRow("RS232_SETUP_WIN", "RS232_SETUP_BAUD_COMBO", 4));
    ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_OK"));
    ASSERT_NE(CurrentLink(), nullptr);
    driver_.Advance(200);
  }

  // A console on an instrument with these options, past the password.
  void OpenConsole(const instsim::InstrumentOptions& options) {
    // The instrument is put in place before connecting, since its options decide whether a
    // password is asked. An unsecured one, or a model without security, goes straight to the
    // console and skips the branch below.
    bench_.Direct(options);
    ConnectDirect();
    if (Win("PASSWORD_WIN")) {
      ASSERT_TRUE(driver_.Type("PASSWORD_WIN", "PASSWORD_FIELD", options.password));
      ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_OK"));
    }
    driver_.Run();
    ASSERT_NE(Win("ONQ6A_WIN"), nullptr);
    // Drops the traffic of connecting, so that the next TakeSent() holds only what the test itself
    // caused.
    bench_.TakeSent();
  }

  simbench::LinkBench bench_;
  testsupport::WindowDriver driver_{&bench_.clock};
  ZafScriptedChooser chooser_;
  MainWindow* main_ = nullptr;
};

// Walks four ways through connecting, from port window to console or refusal. Each row lists the
// passwords typed and which window must follow. All rows share one fixture, so each has to close
// its link and windows before the next begins.
TEST_F(ConnectWindows, PortAndSpeedThenThePasswordWindow) {
  struct Case {
    const char* name;
    instsim::Model model;
    bool secured;
    std::vector<std::string> typed;
    bool console;     // the console opens
    bool codeWindow;  // the code window shows the password's transfer form
  } cases[] = {
      {"right password", instsim::Model::kQ6A, true, {"12345678"}, true, false},
      {"three wrong ones", instsim::Model::kQ6A, true, {"1234567", "87654321", "x"}, false, true},
      {"unsecured", instsim::Model::kQ6A, false, {}, true, false},
      {"no security", instsim::Model::kQ1A, true, {}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench_.messages.shown.clear();
    instsim::InstrumentOptions options;
    options.model = c.model;
    options.secured = c.secured;
    bench_.Direct(options);
    ConnectDirect();
    // The port is saved as an index counted from 0, the speed as its value: COM1 is 0, and row 4
    // is saved as 19200.
    EXPECT_EQ(GetComPort(), 0);
    EXPECT_EQ(GetBaudRate(), 19200);
    for (const std::string& typed : c.typed) {
      // Checked before each password, so the row with three wrong ones also proves that the window
      // is still there after the first and the second.
      ASSERT_NE(Win("PASSWORD_WIN"), nullptr);
      ASSERT_TRUE(driver_.Type("PASSWORD_WIN", "PASSWORD_FIELD", typed));
      ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_OK"));
    }
    driver_.Advance(200);
    if (c.codeWindow) {
      EXPECT_TRUE(Shown("Ogiltigt val!"));
      // After the third wrong password the window is still up, now with its code fields filled.
      // Its OK ends the attempt: the link is closed and the port window is gone too.
      ASSERT_NE(Win("PASSWORD_WIN"), nullptr);
      EXPECT_EQ(FieldText("PASSWORD_WIN", "PASSWORD_STAT"), "Tavro");
      EXPECT_EQ(FieldText("PASSWORD_WIN", "PASSWORD_CODE_FIELD"), "12345678");
      ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_CODE_OK"));
      EXPECT_EQ(CurrentLink(), nullptr);
      EXPECT_EQ(Win("RS232_SETUP_WIN"), nullptr);
    }
    EXPECT_EQ(Win("ONQ6A_WIN") != nullptr, c.console);
    if (c.console) {
      // The port window closes once the console is up, and the console's return button closes the
      // link, which leaves the port free for the next row.
      EXPECT_EQ(Win("RS232_SETUP_WIN"), nullptr);
      ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
      EXPECT_EQ(Win("ONQ6A_WIN"), nullptr);
      EXPECT_EQ(CurrentLink(), nullptr);
    }
    // Security is as it was found.
    EXPECT_EQ(bench_.model->Secured(), c.secured && c.model != instsim::Model::kQ1A);
  }
}

// With a console connected, OK in the port window is refused with the port's text: the
// console's link stays open and answers.
TEST_F(ConnectWindows, ThePortWindowLeavesAnOpenLinkAlone) {
  instsim::InstrumentOptions options;
  options.model = instsim::Model::kQ6A;
  options.secured = false;
  bench_.Direct(options);
  ConnectDirect();
  ASSERT_NE(Win("ONQ6A_WIN"), nullptr);
  // Cleared so that the count below covers the second connect alone.
  bench_.messages.shown.clear();
  // The helper's own check for a link passes on this second call because the first link is still
  // there, so the refusal has to be proved by the message.
  ConnectDirect();
  ASSERT_EQ(bench_.messages.shown.size(), 1u);
  EXPECT_NE(bench_.messages.shown[0].text.find("already open in this program"), std::string::npos)
      << bench_.messages.shown[0].text;
  EXPECT_NE(Win("RS232_SETUP_WIN"), nullptr);
  ASSERT_NE(CurrentLink(), nullptr);
  // A whole exchange is made, not just a pointer test, so a link that was closed or reset
  // underneath the console would show.
  EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 30000, "DONE", true), 0);
  ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_CANCEL"));
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
  EXPECT_EQ(CurrentLink(), nullptr);
}

TEST_F(ConnectWindows, APortThatDoesNotExistIsRefusedAndNothingSaved) {
  // The refusal names the device and the system's reason, so the user can mend it.
  struct Case {
    const char* device;
    const char* reason;
  } cases[] = {{"no-such-device", "No such file or directory"}, {"plain-file", "It is not a serial port."}};
  // A regular file gives the second reason: the path exists, but it is no serial port. The first
  // row's path is not created at all.
  testsupport::WriteFile(dirs_.Path("plain-file"), "text");
  bench_.Direct({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string device = dirs_.Path(c.device);
    // The "Ports" setting maps a port name to a device path, so COM6 can be pointed at any path.
    // COM6 is row 5 of the combo box.
    platform::SettingsStore::WriteString("Ports", "COM6", device);
    bench_.messages.shown.clear();
    Menu(10003);
    ASSERT_TRUE(driver_.ChooseRow("RS232_SETUP_WIN", "RS232_SETUP_PORT_COMBO", 5));
    ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_OK"));
    ASSERT_EQ(bench_.messages.shown.size(), 1u);
    const std::string& text = bench_.messages.shown[0].text;
    // Finding the text at position 0 means that the message starts with it, so text 660 has to
    // stand alone on the first line.
    EXPECT_EQ(text.rfind(std::string(LangText(660)) + "\n", 0), 0u) << text;
    EXPECT_NE(text.find(testsupport::Shown(device) + " (COM6)"), std::string::npos) << text;
    // The message window does not wrap, so the reason starts a line of its own.
    EXPECT_NE(text.find(std::string("\n") + c.reason), std::string::npos) << text;
    // A refused port must not become the saved one; 5 is the index COM6 would have been saved
    // under.
    EXPECT_NE(GetComPort(), 5);
    EXPECT_EQ(CurrentLink(), nullptr);
    ASSERT_NE(Win("RS232_SETUP_WIN"), nullptr);
    ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_CANCEL"));
  }
  // The modem window's check says the same.
  platform::SettingsStore::WriteString("Ports", "COM6", dirs_.Path("no-such-device"));
  Menu(10008);
  ASSERT_NE(Win("MODEM_WIN"), nullptr);
  bench_.messages.shown.clear();
  // Uses the same setting and the same row as above. Here the message starts with text 716,
  // followed by the same reason from the system.
  ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_PORT", 5));
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_DIAL_BUTT"));
  ASSERT_EQ(bench_.messages.shown.size(), 1u);
  EXPECT_EQ(bench_.messages.shown[0].text.rfind(std::string(LangText(716)) + "\n", 0), 0u);
  EXPECT_NE(bench_.messages.shown[0].text.find("No such file or directory"), std::string::npos);
  EXPECT_EQ(CurrentLink(), nullptr);
}

TEST_F(ConnectWindows, ReadingsEveryTwoSecondsAndNeverInsideAnotherExchange) {
  OpenConsole({});
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_CURR"));
  // Opening the window asks for one status at once. That reply fills the header only; the readings
  // stay empty until the first timed refresh.
  EXPECT_EQ(bench_.TakeSent(), "?CURR\n\r");
  ASSERT_NE(Win("CURR_Q6A_WIN"), nullptr);
  EXPECT_NE(FieldText("CURR_Q6A_WIN", "CURR_Q6A_HEADER"), "");
  EXPECT_EQ(FieldText("CURR_Q6A_WIN", "CURR_Q6A_READINGS"), "");

  // The steps straddle the two-second period: at 1900 ms nothing may have gone out, and 200 ms
  // later, at 2100 ms, exactly one request.
  driver_.Advance(1900);
  EXPECT_EQ(bench_.TakeSent(), "");
  driver_.Advance(200);
  EXPECT_EQ(bench_.TakeSent(), "?CURR\n\r");
  EXPECT_NE(FieldText("CURR_Q6A_WIN", "CURR_Q6A_READINGS"), "");

  // While another exchange serves the windows, the tick leaves the instrument alone.
  {
    // The object marks an exchange as running for as long as it lives, so the braces matter. Two
    // periods pass within the 4000 ms, and neither may send anything.
    ServingWindows running;
    driver_.Advance(4000);
    EXPECT_EQ(bench_.TakeSent(), "");
  }
  driver_.Advance(2100);
  // One request and not three: the ticks that were skipped are not made up for afterwards.
  EXPECT_EQ(bench_.TakeSent(), "?CURR\n\r");

  // Save: ".sts" always appended, header then readings.
  const std::string saved = dirs_.Path("now.sts");
  chooser_.Accept(saved);
  ASSERT_TRUE(driver_.Click("CURR_Q6A_WIN", "CURR_Q6A_SAVE"));
  auto* current = dynamic_cast<CurrentStatusWindow*>(Win("CURR_Q6A_WIN"));
  ASSERT_NE(current, nullptr);
  // The chosen name already ends in ".sts" and still gets the extension, so the file is
  // "now.sts.sts".
  EXPECT_EQ(ReadFile(saved + ".sts"), current->View().Header() + current->View().Readings());
  EXPECT_NE(current->View().Header().find("\r\n"), std::string::npos);
  driver_.Advance(2100);
  EXPECT_EQ(bench_.TakeSent(), "?CURR\n\r") << "the refresh goes on after a save";

  ASSERT_TRUE(driver_.Click("CURR_Q6A_WIN", "CURR_Q6A_OK"));
  EXPECT_EQ(Win("CURR_Q6A_WIN"), nullptr);
  // Two full periods without a request show that the timer went with the window.
  driver_.Advance(4000);
  EXPECT_EQ(bench_.TakeSent(), "");
}

TEST_F(ConnectWindows, EventLogShownPrintedAndSavedAndTheSampleHistory) {
  OpenConsole({});
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_DIAGS"));
  ASSERT_TRUE(driver_.Click("ONQ6A_ADV_WIN", "ONQ6A_ADV_EVENTS"));
  EXPECT_EQ(bench_.TakeSent(), "?EVENTS\n\r");
  ASSERT_NE(Win("EVENT_WIN"), nullptr);
  auto* events = dynamic_cast<EventLogWindow*>(Win("EVENT_WIN"));
  ASSERT_NE(events, nullptr);
  const std::string shown = events->LogText();
  // The text after a line break starts with a blank; the extraction of the first event line below
  // counts on that blank.
  EXPECT_NE(shown.find("\r\n "), std::string::npos);

  const std::string pdf = dirs_.Path("events.pdf");
  chooser_.AcceptPrint(1, false, pdf);
  ASSERT_TRUE(driver_.Click("EVENT_WIN", "EVENT_PRINT"));
  const std::string txt = dirs_.Path("events.txt");
  // Needs the pdftotext program on the machine running the tests. The paths are quoted for the
  // shell, and an exit code other than 0 ends the test here.
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + txt + "'").c_str()), 0);
  const std::string printed = ReadFile(txt);
  // The first event line of the log is in the printout.
  const size_t end = shown.find("\r\n", shown.find("\r\n") + 2);
  // Takes the second line without its leading blank. In "HEAD\r\n EV1\r\n" the first break is at 4
  // and the second at 10, so the line starts at 4 + 3 = 7 and is 10 - 4 - 3 = 3 long: "EV1".
  std::string line = shown.substr(shown.find("\r\n") + 3, end - shown.find("\r\n") - 3);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  ASSERT_FALSE(line.empty());
  // Compares the first 20 characters only, so a difference in the layout further along the line
  // does not matter. A shorter line is compared whole.
  EXPECT_NE(printed.find(line.substr(0, 20)), std::string::npos) << line << "\n" << printed;

  // The name is given without an extension, and the file is looked for as "log.evt".
  chooser_.Accept(dirs_.Path("log"));
  ASSERT_TRUE(driver_.Click("EVENT_WIN", "EVENT_SAVE"));
  EXPECT_EQ(ReadFile(dirs_.Path("log.evt")), shown);
  ASSERT_TRUE(driver_.Click("EVENT_WIN", "EVENT_OK"));
  EXPECT_EQ(Win("EVENT_WIN"), nullptr);

  bench_.TakeSent();
  ASSERT_TRUE(driver_.Click("ONQ6A_ADV_WIN", "ONQ6A_ADV_SAMPS"));
  // The sample history asks twice before its window is up, and both requests are expected in one
  // go.
  EXPECT_EQ(bench_.TakeSent(), "?SAMP\n\r?SAMP\n\r");
  ASSERT_NE(Win("SAMPLE_WIN"), nullptr);
}

TEST_F(ConnectWindows, SecureUnsecureAndChangeThePassword) {
  // Secure from the console: the console hangs up, the instrument stays secured.
  OpenConsole({});
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_SECURITY"));
  ASSERT_TRUE(driver_.Click("SECURITY_WIN", "SEC_SECURE_BUTT"));
  ASSERT_NE(Win("SECURITY_STATE_WIN"), nullptr);
  // The window opens with the instrument's present password already filled in, so securing needs
  // no typing.
  EXPECT_EQ(FieldText("SECURITY_STATE_WIN", "SECURITY_STATE_PASSWD"), "12345678");
  ASSERT_TRUE(driver_.Click("SECURITY_STATE_WIN", "SECURITY_STATE_SECURE"));
  // Gives the posted closes and the hang-up time to finish before the state is checked.
  driver_.Advance(300);
  EXPECT_TRUE(bench_.model->Secured());
  EXPECT_EQ(Win("ONQ6A_WIN"), nullptr);
  EXPECT_EQ(CurrentLink(), nullptr);

  // Unsecure a secured one: the console's return leaves it unsecured.
  instsim::InstrumentOptions secured;
  secured.secured = true;
  OpenConsole(secured);
  // Connecting with the password has already switched security off. The unsecure button decides
  // what happens on leaving: without it the console would secure the instrument again, as the next
  // test checks.
  EXPECT_FALSE(bench_.model->Secured());
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_SECURITY"));
  ASSERT_TRUE(driver_.Click("SECURITY_WIN", "SEC_UNSECURE_BUTT"));
  driver_.Advance(300);
  EXPECT_EQ(Win("SECURITY_WIN"), nullptr);
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
  EXPECT_FALSE(bench_.model->Secured());

  // Change the password: eight digits only.
  OpenConsole({});
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_SECURITY"));
  ASSERT_TRUE(driver_.Click("SECURITY_WIN", "SEC_SECURE_BUTT"));
  ASSERT_TRUE(driver_.Click("SECURITY_STATE_WIN", "SECURITY_STATE_CHANGE_PASSWD"));
  driver_.Advance(300);
  // One is too short; the other has the right length but holds a letter. Both must give the same
  // error and keep the window open for another try.
  for (const char* bad : {"1234567", "1234567a"}) {
    bench_.messages.shown.clear();
    ASSERT_TRUE(driver_.Type("PASSWORD_WIN", "PASSWORD_FIELD", bad));
    ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_OK"));
    EXPECT_TRUE(Shown(GetErrorText(RC_PASSWORD_LENGTH_ERROR))) << bad;
    ASSERT_NE(Win("PASSWORD_WIN"), nullptr);
  }
  ASSERT_TRUE(driver_.Type("PASSWORD_WIN", "PASSWORD_FIELD", "87654321"));
  ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_OK"));
  // The new password has to reach the instrument itself and also replace the one shown in the
  // window that opened the dialog.
  EXPECT_EQ(bench_.model->Password(), "87654321");
  EXPECT_EQ(FieldText("SECURITY_STATE_WIN", "SECURITY_STATE_PASSWD"), "87654321");
}

// Opens a secured instrument, leaves the console in five ways and checks that it is secured again.
// With the link gone the command cannot be sent, so that row expects the opposite: still
// unsecured, and the user told.
TEST_F(ConnectWindows, SecurityIsOnAgainAfterEveryWayOut) {
  struct Case {
    const char* name;
    std::function<void(ConnectWindows&)> leave;
    bool failureReported;
  } cases[] = {
      {"return", [](ConnectWindows& t) { ASSERT_TRUE(t.driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN")); }, false},
      {"Esc",
       [](ConnectWindows& t) {
         // LaptopKeysActive is global, so it is set just around the key press and does not carry
         // over into the other rows.
         LaptopKeysActive = true;
         ASSERT_TRUE(t.driver_.PressKey("ONQ6A_WIN", "", Qt::Key_Escape));
         LaptopKeysActive = false;
       },
       false},
      {"window closed",
       [](ConnectWindows& t) {
         ZafWindow* w = t.Win("ONQ6A_WIN");
         // Takes the window out and deletes it directly, without a button or a close event, so the
         // work has to be done by the window's own destruction.
         zafWindowManager->Subtract(w);
         delete w;
       },
       false},
      {"closed with its advanced page open",
       [](ConnectWindows& t) {
         ASSERT_TRUE(t.driver_.Click("ONQ6A_WIN", "ONQ6A_DIAGS"));
         ASSERT_NE(t.Win("ONQ6A_ADV_WIN"), nullptr);
         // The close is addressed to the console, not to the advanced page in front of it; the
         // page has to disappear together with its owner.
         ZafEventStruct close = ZafEvent(S_CLOSE);
         close.target = t.Win("ONQ6A_WIN")->Serial();
         zafEventManager->Put(close);
         t.driver_.Run();
         EXPECT_EQ(t.Win("ONQ6A_ADV_WIN"), nullptr);
       },
       false},
      {"link gone",
       [](ConnectWindows& t) {
         // The port is closed behind the console's back, so its return button has no link left to
         // secure the instrument through.
         ClosePort();
         ASSERT_TRUE(t.driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instsim::InstrumentOptions secured;
    secured.secured = true;
    OpenConsole(secured);
    EXPECT_FALSE(bench_.model->Secured());
    bench_.messages.shown.clear();
    c.leave(*this);
    driver_.Run();
    EXPECT_EQ(Win("ONQ6A_WIN"), nullptr);
    // One flag serves both checks: where no failure is reported the instrument must be secured,
    // and where one is reported it must not be.
    EXPECT_EQ(bench_.model->Secured(), !c.failureReported);
    EXPECT_EQ(!bench_.messages.shown.empty(), c.failureReported);
    // Leaves no link behind for the next row, whichever way this one ended.
    ClosePort();
  }
}

// Each speed key connects by itself, opens one result window and hangs up when that window closes.
// The rows mix secured and unsecured instruments to show that the state found is the state left.
TEST_F(ConnectWindows, SpeedKeysReachTheConsolesOperations) {
  struct Case {
    const char* name;
    int code;  // the speed bar's code: 10026 status, 10027 transfer, 10029 events
    bool secured;
    const char* window;  // the result window
    const char* close;   // its return button
  } cases[] = {
      {"status, secured", 10026, true, "CURR_Q6A_WIN", "CURR_Q6A_OK"},
      {"events, unsecured", 10029, false, "EVENT_WIN", "EVENT_OK"},
      {"transfer, secured", 10027, true, "DOWNLOAD_WIN", "DOWNLOAD_CANCEL_BUTT"},
  };
  // Speed keys show no port window; they use the saved direct port and speed, so both have to be
  // set first.
  SetDirectPort(0);
  SetDirectBaud(19200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    instsim::InstrumentOptions options;
    options.secured = c.secured;
    bench_.Direct(options);
    bench_.messages.shown.clear();
    Menu(c.code);
    ASSERT_NE(CurrentLink(), nullptr);
    // The prompt may not be there after 400 ms and has to be there after 700 ms, which brackets
    // the settling time.
    driver_.Advance(400);
    EXPECT_EQ(Win("PASSWORD_WIN"), nullptr) << "the port settles first";
    driver_.Advance(300);
    if (c.secured) {
      ASSERT_NE(Win("PASSWORD_WIN"), nullptr);
      ASSERT_TRUE(driver_.Type("PASSWORD_WIN", "PASSWORD_FIELD", "12345678"));
      ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_OK"));
    }
    driver_.Run();
    ASSERT_NE(Win(c.window), nullptr);
    EXPECT_FALSE(bench_.model->Secured()) << "security is off while the window works";
    ASSERT_TRUE(driver_.Click(c.window, c.close));
    EXPECT_EQ(CurrentLink(), nullptr);
    // Closing the result window secures the instrument again only if it was secured before: the
    // events row has to stay unsecured.
    EXPECT_EQ(bench_.model->Secured(), c.secured);
  }

  // The prompt left: the port closes and the next operation can start.
  instsim::InstrumentOptions secured;
  secured.secured = true;
  bench_.Direct(secured);
  Menu(10026);
  driver_.Advance(800);
  ASSERT_TRUE(driver_.Click("PASSWORD_WIN", "PASSWORD_RETURN"));
  EXPECT_EQ(CurrentLink(), nullptr);
  // A second start is the proof that leaving the prompt ended the first operation; one still
  // pending would keep the link from opening.
  Menu(10026);
  EXPECT_NE(CurrentLink(), nullptr);
}

TEST_F(ConnectWindows, SpeedKeyWithoutAnInstrumentLeavesNoPortOpen) {
  SetDirectPort(0);
  SetDirectBaud(19200);
  Menu(10026);
  driver_.Advance(700);
  // At most 100 seconds of simulated time, so an operation that does not give up fails the next
  // check instead of hanging the test.
  for (int i = 0; i < 100 && CurrentLink(); ++i) driver_.Advance(1000, 100);
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_EQ(Win("PASSWORD_WIN"), nullptr);
  EXPECT_FALSE(bench_.messages.shown.empty());
}

// Nothing answers a speed key: the activity window is up while the instrument is asked,
// and Esc there ends the wait at once rather than after every retry.
TEST_F(ConnectWindows, SpeedKeyWaitingOnASilentPortShowsTheActivityWindowWithEsc) {
  SetDirectPort(0);
  SetDirectBaud(19200);
  bool shown = false;
  // Called while the program waits for the instrument. The flag latches, so the activity window
  // counts as seen even though it is gone by the time of the checks.
  bench_.ui.onPump = [&] {
    ZafWindow* activity = Win("ACT_WIN");
    shown = shown || (activity && activity->Visible());
  };
  // Esc is reported only after the window has been seen, so the wait cannot be cut short before
  // the thing under test has appeared.
  bench_.ui.escWhen = [&] { return shown; };
  Menu(10026);
  const uint32_t start = bench_.clock.TickCount();
  driver_.Advance(700);
  bench_.ui.onPump = nullptr;
  EXPECT_TRUE(shown);
  // The unsigned difference stays right even if the tick counter wraps between the two readings.
  EXPECT_LT(bench_.clock.TickCount() - start, 5000u) << "Esc ended the wait";
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_EQ(Win("ACT_WIN"), nullptr);
}

// OK on the direct port window and Dial on the modem window, with nothing answering the
// identification: the activity window is up while the instrument is asked, Esc there ends
// the wait at once, and the direct port window can connect afterwards.
TEST_F(ConnectWindows, ConnectingToASilentInstrumentShowsTheActivityWindowWithEsc) {
  // Takes whatever is sent and adds nothing to the reply, so each request runs into its timeout.
  struct Silent : instsim::SimInstrument {
    void Received(const std::string&, std::string&) override {}
  } silent;
  struct Case {
    const char* name;
    std::function<void()> connect;
  } cases[] = {
      {"direct port",
       [&] {
         // For the direct port nothing stands behind the line at all. In the modem row below the
         // modem does its part and only the instrument behind it is silent.
         bench_.Serve([] {});
         Menu(10003);
         ASSERT_TRUE(driver_.ChooseRow("RS232_SETUP_WIN", "RS232_SETUP_PORT_COMBO", 0));
         ASSERT_TRUE(driver_.ChooseRow("RS232_SETUP_WIN", "RS232_SETUP_BAUD_COMBO", 4));
         ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_OK"));
       }},
      {"modem",
       [&] {
         bench_.Modem(&silent);
         Menu(10008);
         ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_PORT", 0));
         ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_BAUD", 3));
         ASSERT_TRUE(driver_.Type("MODEM_WIN", "MODEM_NUM", "5551234"));
         ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_DIAL_BUTT"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the record of sent text, so that the "?WHO" looked for below belongs to this row and
    // not to the previous one.
    bench_.TakeSent();
    std::optional<uint32_t> askedAt;
    bool shown = false;
    bench_.ui.onPump = [&] {
      // Nothing counts before the identification has gone out: an activity window shown while the
      // modem is still dialling does not satisfy the test, and the dialling time is not measured.
      if (shown || bench_.sent.find("?WHO") == std::string::npos) return;
      if (!askedAt) askedAt = bench_.clock.TickCount();
      ZafWindow* activity = Win("ACT_WIN");
      shown = activity && activity->Visible();
    };
    bench_.ui.escWhen = [&] { return shown; };
    c.connect();
    bench_.ui.onPump = nullptr;
    bench_.ui.escWhen = nullptr;
    EXPECT_TRUE(shown) << "the activity window was up while the instrument was asked";
    // Stops here when the instrument was not asked at all, because the next line reads the value.
    ASSERT_TRUE(askedAt);
    // A try lasts 30 s; after Esc only the modem's hang-up takes a few seconds.
    EXPECT_LT(bench_.clock.TickCount() - *askedAt, 5000u) << "Esc ended the wait";
    EXPECT_EQ(CurrentLink(), nullptr);
    EXPECT_EQ(Win("ACT_WIN"), nullptr);
    driver_.Run();
  }
  // The direct port window is still there and connects once an instrument answers.
  ASSERT_NE(Win("RS232_SETUP_WIN"), nullptr);
  bench_.Direct({});
  ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_OK"));
  EXPECT_NE(CurrentLink(), nullptr);
  // Either window will do; which one comes depends on whether the default instrument is secured.
  EXPECT_TRUE(Win("PASSWORD_WIN") || Win("ONQ6A_WIN"));
}

// A port that cannot be opened is told once, with its device and the system's reason.
TEST_F(ConnectWindows, SpeedKeyOnAPortThatCannotBeOpenedSaysWhyOnce) {
  SetDirectPort(1);  // COM2: no such device on the bench
  Menu(10026);
  driver_.Advance(1000, 100);
  EXPECT_EQ(CurrentLink(), nullptr);
  ASSERT_EQ(bench_.messages.shown.size(), 1u);
  // Comparing with the whole text of the last failure shows that device and reason reach the user
  // unchanged, and the count of one shows that nothing is added after it.
  EXPECT_EQ(bench_.messages.shown[0].text, LastPortOpenFailure());
}

// A message window is modal: the main window's ticks go on while the user reads it. The
// operation must not identify again and stack a second message on the first.
TEST_F(ConnectWindows, SpeedKeyFailureIsToldOnceWhileTheUserReadsIt) {
  // Stands in for a message the user takes time to read: it records the message and then lets the
  // clock run inside the call, so the main window's ticks arrive while Message() has not returned.
  struct ReadingUi : MessageUi {
    RecordingMessageUi* record;
    testsupport::WindowDriver* driver;
    void Message(const std::string& title, const std::string& text, bool beep, int icon) override {
      record->Message(title, text, beep, icon);
      // If messages did stack up, each would run the clock and bring the next. The fifth one no
      // longer does, so the nesting ends and the count below can fail normally.
      if (record->shown.size() < 5) driver->Advance(2000, 100);
    }
    int Question(const std::string& title, const std::string& text, bool beep) override {
      return record->Question(title, text, beep);
    }
  } reading;
  reading.record = &bench_.messages;
  reading.driver = &driver_;
  SetMessageUi(&reading);
  SetDirectPort(0);
  SetDirectBaud(19200);
  Menu(10026);
  for (int i = 0; i < 100 && CurrentLink(); ++i) driver_.Advance(1000, 100);
  // Puts the fixture's recorder back before the local object goes out of scope.
  SetMessageUi(&bench_.messages);
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_EQ(bench_.messages.shown.size(), 1u);
}

TEST_F(ConnectWindows, DialThroughTheModemToTheConsole) {
  struct Case {
    const char* name;
    const char* number;
    bool console;
  } cases[] = {
      {"a number", "5551234", true},
      {"911 is refused", "911", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bench_.messages.shown.clear();
    bench_.ThroughModem({});
    Menu(10008);
    ASSERT_NE(Win("MODEM_WIN"), nullptr);
    ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_PORT", 0));
    // Row 3 is 9600, as the saved speed below confirms.
    ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_BAUD", 3));
    ASSERT_TRUE(driver_.Type("MODEM_WIN", "MODEM_NUM", c.number));
    ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_DIAL_BUTT"));
    driver_.Advance(300);
    // Holds for both rows: the number is stored even when the call is then refused, as with 911.
    EXPECT_EQ(GetLastPhoneNumber(), c.number) << "saved before dialling";
    EXPECT_EQ(GetModemBaud(), 9600);
    EXPECT_EQ(Win("MODEM_WIN"), nullptr);
    if (!c.console) {
      EXPECT_TRUE(Shown(GetErrorText(RC_MODEM_SETUP_FAILED)));
      EXPECT_EQ(CurrentLink(), nullptr);
      // The refused call opened no console and no link, so there is nothing to close before the
      // loop goes on.
      continue;
    }
    ASSERT_NE(Win("ONQ6A_WIN"), nullptr);
    bench_.TakeSent();
    ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_CURR"));
    EXPECT_NE(Win("CURR_Q6A_WIN"), nullptr);
    ASSERT_TRUE(driver_.Click("CURR_Q6A_WIN", "CURR_Q6A_OK"));
    ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
    EXPECT_EQ(CurrentLink(), nullptr);
  }
}

// Leaving the phone book by its return button or by Esc: the book and the modem
// window's number stay as they were, and the modem window stays open.
TEST_F(ConnectWindows, PhoneBookReturnAndEscKeepEverything) {
  const std::vector<std::pair<const char*, bool>> ways = {{"return button", false}, {"Esc", true}};
  Menu(10008);
  const std::string shownNumber = FieldText("MODEM_WIN", "MODEM_NUM");
  std::vector<PhoneEntry> before;
  ASSERT_TRUE(ReadPhoneBook(before));
  for (const auto& [way, esc] : ways) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_PHONE_BUTT"));
    ASSERT_NE(Win("PHONE_WIN"), nullptr);
    ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_3", "555-0303"));
    // Row 3 is edited and also picked, so both effects are pending when the book is left, and both
    // have to be dropped.
    ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_NUM_3_BUTT"));
    if (esc)
      ASSERT_TRUE(driver_.PressFocusKey("PHONE_WIN", Qt::Key_Escape));
    else
      ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_CANCEL_BUTT"));
    EXPECT_EQ(Win("PHONE_WIN"), nullptr);
    ASSERT_NE(Win("MODEM_WIN"), nullptr);
    EXPECT_EQ(FieldText("MODEM_WIN", "MODEM_NUM"), shownNumber);
    std::vector<PhoneEntry> after;
    ASSERT_TRUE(ReadPhoneBook(after));
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].number, before[i].number) << i;
    // The checks above do not stop the test, so a book that failed to close is closed here to give
    // the second way a fair start.
    if (Win("PHONE_WIN")) {
      ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_CANCEL_BUTT"));
    }
  }
}

// Follows one phone book through two refused saves and an accepted one, then goes through the
// modem's advanced settings. The steps build on each other: the row picked before the first save
// is the one the modem window shows after the last.
TEST_F(ConnectWindows, PhoneBookPicksAndStoresTheRows) {
  Menu(10008);
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_PHONE_BUTT"));
  ASSERT_NE(Win("PHONE_WIN"), nullptr);
  EXPECT_EQ(FieldText("PHONE_WIN", "PHONE_NUM_10"), "555-5555");
  EXPECT_EQ(FieldText("PHONE_WIN", "PHONE_NUM_10_DESC"), "Ingen information");

  // A row with letters: its old line stays, the book stays open.
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_2", "abc"));
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_3", "555-0303"));
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_3_DESC", "Norra"));
  ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_NUM_3_BUTT"));
  ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_SAVE_BUTT"));
  // The message names the row as the user counts it, from 1.
  EXPECT_TRUE(Shown("Ogiltigt val: 2"));
  ASSERT_NE(Win("PHONE_WIN"), nullptr);
  std::vector<PhoneEntry> stored;
  ASSERT_TRUE(ReadPhoneBook(stored));
  // The vector counts from 0, so stored[1] is row 2. The bad row keeps its old number while the
  // good row 3 is stored by the same save.
  EXPECT_EQ(stored[1].number, "555-5555");
  EXPECT_EQ(stored[2].number, "555-0303");
  EXPECT_EQ(stored[2].description, "Norra");

  // A description that would break the file's lines is refused the same way.
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_2", "555-0202"));
  // Row 2 is valid again by now, so the bar in the description of row 4 is the only thing left to
  // refuse.
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_4_DESC", "a|b"));
  bench_.messages.shown.clear();
  ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_SAVE_BUTT"));
  EXPECT_TRUE(Shown("Ogiltigt val: 4"));
  ASSERT_TRUE(driver_.Type("PHONE_WIN", "PHONE_NUM_4_DESC", "Kvarn"));
  ASSERT_TRUE(driver_.Click("PHONE_WIN", "PHONE_SAVE_BUTT"));
  EXPECT_EQ(Win("PHONE_WIN"), nullptr);
  // Row 3 was picked before the refused saves; the pick survives them and reaches the modem window
  // when the book finally closes.
  EXPECT_EQ(FieldText("MODEM_WIN", "MODEM_NUM"), "555-0303");
  EXPECT_EQ(FieldText("MODEM_WIN", "MODEM_DESC"), "Norra");
  ASSERT_TRUE(ReadPhoneBook(stored));
  EXPECT_EQ(stored[3].description, "Kvarn");

  // The advanced settings: return leaves them, OK stores them.
  ASSERT_TRUE(driver_.ChooseRow("MODEM_WIN", "MODEM_PORT", 2));
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_ADV_BUTT"));
  // Port row 2 is shown as "COM 3": the advanced window takes the port from the choice just made
  // in the modem window.
  EXPECT_EQ(FieldText("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_COM"), "COM 3");
  const std::string before = GetModemInit();
  ASSERT_TRUE(driver_.Type("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_STRING", "ATE1"));
  ASSERT_TRUE(driver_.Click("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_CANCEL_BUTT"));
  EXPECT_EQ(GetModemInit(), before);
  ASSERT_TRUE(driver_.Click("MODEM_WIN", "MODEM_ADV_BUTT"));
  ASSERT_TRUE(driver_.Type("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_STRING", "ATE1"));
  ASSERT_TRUE(driver_.Type("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_TIMEOUT", "45"));
  ASSERT_TRUE(driver_.Click("MODEM_SETUP_ADV_WIN", "MODEM_SETUP_ADV_SAVE_BUTT"));
  EXPECT_EQ(GetModemInit(), "ATE1");
  EXPECT_EQ(GetCommTimeout(), 45);
  auto* modem = dynamic_cast<ModemWindow*>(Win("MODEM_WIN"));
  ASSERT_NE(modem, nullptr);
  // The open modem window has to take up the new string itself, not only the saved setting,
  // because a call dialled next would start from it.
  EXPECT_EQ(modem->InitString(), "ATE1");
}

TEST_F(ConnectWindows, ConsoleTitlesProgramReadAndTheHiddenEntry) {
  int programType = -1;
  // Replaces the programming window with a probe that notes the type passed, so the console's
  // program read is tested without the real window.
  AppServices().programming.openRemoteProgramWindow = [&](const ProgramImage* image, int type) {
    EXPECT_NE(image, nullptr);
    programType = type;
  };
  struct Case {
    instsim::Model model;
    const char* title;
    bool remote;
  } cases[] = {
      {instsim::Model::kQ6A, "Ansluten till TAVRO Q6A", true},
      {instsim::Model::kQ1A, "Ansluten till TAVRO Q1A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    instsim::InstrumentOptions options;
    options.model = c.model;
    OpenConsole(options);
    ZafWindow* console = Win("ONQ6A_WIN");
    EXPECT_EQ(console->Text(), c.title);
    ZafWindowObject* rp = driver_.Child("ONQ6A_WIN", "ONQ6A_RP");
    ASSERT_NE(rp, nullptr);
    // The button is there for both models, but only the Q6A row has it enabled.
    EXPECT_EQ(rp->Disabled(), !c.remote);
    if (c.remote) {
      ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RP"));
      EXPECT_EQ(programType, LOGGER_Q6A);
    }
    // The program button's key does what the button does: nothing while it is disabled.
    programType = -1;
    // The type was reset just before, so a value found after F6 comes from the key and not from
    // the earlier click.
    LaptopKeysActive = true;
    ASSERT_TRUE(driver_.PressKey("ONQ6A_WIN", "", Qt::Key_F6));
    EXPECT_EQ(programType, c.remote ? LOGGER_Q6A : -1);
    // The hidden velocity analysis answers its key and sends nothing.
    ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_DIAGS"));
    bench_.TakeSent();
    bench_.messages.shown.clear();
    // F6 means something else here: on the advanced page it reaches the velocity entry, which only
    // shows a message.
    ASSERT_TRUE(driver_.PressKey("ONQ6A_ADV_WIN", "", Qt::Key_F6));
    EXPECT_TRUE(Shown("Funktion ej inlaggd"));
    EXPECT_EQ(bench_.TakeSent(), "");
    // Two presses, one for each window: the first closes the advanced page, the second the console
    // and with it the link.
    ASSERT_TRUE(driver_.PressKey("ONQ6A_ADV_WIN", "", Qt::Key_Escape));
    ASSERT_TRUE(driver_.PressKey("ONQ6A_WIN", "", Qt::Key_Escape));
    LaptopKeysActive = false;
    EXPECT_EQ(Win("ONQ6A_WIN"), nullptr);
    EXPECT_EQ(CurrentLink(), nullptr);
  }
}

// Every text of a window shows whole as the user sees it.
static void ExpectTextsFit(ZafWindow* window) {
  // The null check ends the helper before the window is used. Comparing with an empty list, and
  // not just testing for emptiness, makes a failure print the texts that were cut off.
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(testsupport::ClippedTexts(window->Widget()), std::vector<std::string>{}) << window->StringID();
}

TEST_F(ConnectWindows, ConsoleTextsAreReadableWhole) {
  OpenConsole({});
  ExpectTextsFit(Win("ONQ6A_WIN"));
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_DIAGS"));
  ExpectTextsFit(Win("ONQ6A_ADV_WIN"));
}

// Saves a port and a speed, opens the window in a given mode and reads back the rows it chose.
// Ports are saved counting from 0, so 3 is COM4 on row 3; among the speeds 1200 is row 0, 2400 is
// row 1 and 19200 is row 4.
TEST_F(ConnectWindows, PortWindowPresetsFromTheSavedSettings) {
  struct Case {
    int savedPort, savedBaud, mode;
    int portRow, baudRow;
    bool baudLocked;
  } cases[] = {
      {9, 14400, 1, 1, 4, false},  // COM10 is not listed: COM 2; an odd rate: 19200
      {3, 2400, 1, 3, 1, false},
      {0, 1200, 2, 0, 4, true},  // a PDX-I always runs at 19200
      {0, 1200, 3, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetDirectPort(c.savedPort);
    SetDirectBaud(c.savedBaud);
    // Built directly and not through the menu, because the mode is a constructor argument.
    auto* window = new Rs232SetupWindow(c.mode);
    zafWindowManager->Add(window);
    auto* port = driver_.Get<ZafComboBox>("RS232_SETUP_WIN", "RS232_SETUP_PORT_COMBO");
    auto* baud = driver_.Get<ZafComboBox>("RS232_SETUP_WIN", "RS232_SETUP_BAUD_COMBO");
    ASSERT_TRUE(port && baud);
    // Nine rows, 0 to 8, which is why the saved index 9 of the first case finds no row.
    EXPECT_EQ(port->Count(), 9);
    EXPECT_EQ(port->CurrentIndex(), c.portRow);
    EXPECT_EQ(baud->CurrentIndex(), c.baudRow);
    EXPECT_EQ(baud->Disabled(), c.baudLocked);
    ASSERT_TRUE(driver_.Click("RS232_SETUP_WIN", "RS232_SETUP_CANCEL"));
    EXPECT_EQ(Win("RS232_SETUP_WIN"), nullptr);
  }
}

TEST_F(ConnectWindows, LongEventLogPrintsOverPagesAndFlowPulseIsForTheQ6A) {
  std::string reply = "EVENTS:\n\r";
  // Builds a log of 150 events. The minute is 10 + i % 50 and so stays at two digits from 10 to
  // 59: event 149 gets 10 + 49 = 59.
  for (int i = 0; i < 150; ++i)
    reply += "05/13/26 14:" + std::to_string(10 + i % 50) + " EVENT " + std::to_string(i) + "\n\r";
  reply += "DONE\n\r";
  zafWindowManager->Add(new EventLogWindow(reply));
  const std::string pdf = dirs_.Path("long.pdf");
  chooser_.AcceptPrint(2, true, pdf);
  ASSERT_TRUE(driver_.Click("EVENT_WIN", "EVENT_PRINT"));
  const std::string txt = dirs_.Path("long.txt");
  ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + txt + "'").c_str()), 0);
  const std::string printed = ReadFile(txt);
  // pdftotext ends each page with a form feed, so counting them counts the pages.
  const size_t pages = size_t(std::count(printed.begin(), printed.end(), '\f'));
  EXPECT_GE(pages, 4u) << "two collated copies of a log longer than a page";
  // Both copies have the same length, so the total has to be even.
  EXPECT_EQ(pages % 2, 0u);
  size_t copies = 0;
  // Event 149 is the last of the log and its text matches no other event, so finding it twice
  // shows that both copies were printed to the end.
  for (size_t at = printed.find("EVENT 149"); at != std::string::npos; at = printed.find("EVENT 149", at + 1)) ++copies;
  EXPECT_EQ(copies, 2u);
  ASSERT_TRUE(driver_.Click("EVENT_WIN", "EVENT_OK"));

  struct Case {
    instsim::Model model;
    const char* message;
    const char* sent;
  } cases[] = {
      {instsim::Model::kQ6A, "Flow Pulse", "?PULSE\n\r"},
      {instsim::Model::kQ2A, "Not Supported", ""},
  };
  for (const Case& c : cases) {
    instsim::InstrumentOptions options;
    options.model = c.model;
    OpenConsole(options);
    ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_CURR"));
    // Drops the request that opening the status window sent, so that only the key's own traffic is
    // compared below.
    bench_.TakeSent();
    bench_.messages.shown.clear();
    LaptopKeysActive = true;
    ASSERT_TRUE(driver_.PressKey("CURR_Q6A_WIN", "", Qt::Key_T));
    LaptopKeysActive = false;
    EXPECT_TRUE(Shown(c.message)) << c.message;
    // On the Q2A the key must be answered by a message alone, without a byte going to the
    // instrument.
    EXPECT_EQ(bench_.TakeSent(), c.sent);
    ASSERT_TRUE(driver_.Click("CURR_Q6A_WIN", "CURR_Q6A_OK"));
    ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_RETURN"));
  }
}

// An instrument that has stopped answering.
class SilentInstrument : public instsim::SimInstrument {
 public:
  void Received(const std::string&, std::string&) override {}
};

TEST_F(ConnectWindows, ReadingsThatStopComingCloseTheWindowWithTheLinksText) {
  OpenConsole({});
  ASSERT_TRUE(driver_.Click("ONQ6A_WIN", "ONQ6A_CURR"));
  ASSERT_NE(Win("CURR_Q6A_WIN"), nullptr);
  SilentInstrument silent;
  // Swaps in the silent instrument only after the console and the status window are up, so the
  // failure comes from a refresh and not from connecting.
  bench_.SetFront(&silent);
  bench_.messages.shown.clear();
  // Long enough for one refresh. Its request gets no answer and runs to the timeout within this
  // call.
  driver_.Advance(2100);
  bench_.SetFront(nullptr);
  // Reads the code from the link that is still open, so this also relies on the failed refresh not
  // having closed it.
  EXPECT_TRUE(Shown(GetErrorText(CurrentLink()->NoResponseCode())));
  EXPECT_EQ(Win("CURR_Q6A_WIN"), nullptr);
  // The console stays, the link too.
  EXPECT_NE(Win("ONQ6A_WIN"), nullptr);
  bench_.TakeSent();
  // The answering instrument is back in front by now, so silence over two periods means that
  // nothing was asked, not that nothing was answered.
  driver_.Advance(4000);
  EXPECT_EQ(bench_.TakeSent(), "") << "no refresh after the window closed";
}

}  // namespace
