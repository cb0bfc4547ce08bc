/*
 * Drives a real main window through its event queue and checks what comes out. The fixture
 * replaces the program's services with functions that append a word to one shared log, so a test
 * posts a code, drains the queue and compares the log, the messages, the global settings and the
 * lines of ba.dat. Settings are read from globals, which is why they are set before a window is
 * opened.
 */
#include <QAction>
#include <QMdiArea>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Support.h"
#include "fluvian/shell/windows/Help.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"

namespace {

// The recorders and the help opener hold a pointer to the fixture, so they must not be called
// after it is gone.
class MainWindowTest : public ShellTest {
 protected:
  // The base set-up comes first because it empties the services; recorders bound before it would
  // be wiped.
  void SetUp() override {
    ShellTest::SetUp();
    // The word is captured by value, since the returned function is called long after this one has
    // ended.
    auto record = [this](const std::string& what) { return [this, what] { calls.push_back(what); }; };
    // Adds the mode to the word, so opening the direct port window with mode 1 logs "direct 1".
    auto recordMode = [this](const std::string& what) {
      return [this, what](int mode) { calls.push_back(what + " " + std::to_string(mode)); };
    };
    auto recordFlag = [this](const std::string& what) {
      return [this, what](bool on) { calls.push_back(what + (on ? " 1" : " 0")); };
    };
    Services& s = AppServices();
    s.link.openDirectPortWindow = recordMode("direct");
    s.consoles.openRainGaugePortWindow = record("rain");
    s.link.openModemWindow = record("modem");
    s.programming.openTemplateModelWindow = record("template");
    s.siteData.openSiteBrowser = recordMode("sites");
    s.flow.openFlowSimulator = record("flowsim");
    // Looks at the global during the call: it must be 0 here, although the case table expects 1
    // once code 10016 has been handled. The value is thus switched for the import only.
    s.siteData.importSiteToDirectory = [this] {
      calls.push_back("import-dir");
      EXPECT_EQ(UseSiteDatabase, 0);
    };
    s.siteData.importSiteToDatabase = record("import-db");
    s.consoles.openScheduleWindow = record("schedule");
    s.consoles.openModemReportSetup = record("modem-report");
    s.siteData.openDataDirWindow = record("datadirs");
    s.consoles.speedStatus = record("status");
    s.consoles.speedTransfer = record("transfer");
    s.consoles.speedEvents = record("events");
    s.consoles.runPendingSpeedOperation = recordFlag("pending");
    s.consoles.endSpeedOperation = recordFlag("end-speed");
    s.link.closePort = record("close-port");
    // Help opens the help file beside the program.
    testsupport::WriteFile(GetExeDirectory().Utf8() + "FluvianHelp.html", "<html></html>");
    ResetHelpState();
    SetHelpOpener([this](const platform::FilePath&) {
      calls.push_back("help");
      return true;
    });
  }

  // The opener is dropped before the base tears down, as it would otherwise still point at this
  // fixture.
  void TearDown() override {
    SetHelpOpener(nullptr);
    ResetHelpState();
    ShellTest::TearDown();
  }

  // Settings as ba.dat holds them, then the main window.
  MainWindow* Open(int toolBarBits, int laptopKeys, int databaseMode) {
    ProgramSettings.toolBarBits = toolBarBits;
    ProgramSettings.laptopKeys = laptopKeys;
    ProgramSettings.databaseMode = databaseMode;
    auto* main = new MainWindow();
    zafWindowManager->Add(main);
    // Forgets whatever opening the window logged, so that a test sees only the calls its own
    // events cause.
    calls.clear();
    return main;
  }

  // Putting an event only queues it. Draining runs the handlers, so the log and the globals can be
  // checked as soon as this returns.
  ZafEventType Post(int code) {
    zafEventManager->Put(ZafEvent(code));
    return Drain();
  }

  std::string BaDatLine(int line) {
    std::string text = testsupport::ReadFile(BaDatPath().Utf8());
    size_t pos = 0;
    for (int i = 1; i < line; ++i) pos = text.find('\n', pos) + 1;
    return text.substr(pos, text.find('\n', pos) - pos);
  }

  // Kept in the order of the calls, which several tests compare.
  std::vector<std::string> calls;
};

// Row order matters at the end of the table: 10500 accepts the password and changes what later end
// codes report, so it must stay behind the rows that expect "end-speed 0".
TEST_F(MainWindowTest, EveryCodeReachesItsTarget) {
  struct Case {
    int code;
    const char* call;     // "" for none
    int useSiteDatabase;  // -1: unchanged from 7
  } cases[] = {
      {10003, "direct 1", 1},
      {10004, "direct 1", 1},
      {10015, "direct 1", 1},
      {10018, "direct 1", 1},
      {10019, "direct 1", 1},
      {10005, "direct 2", -1},
      {10020, "direct 2", -1},
      {10006, "direct 3", -1},
      {10021, "direct 3", -1},
      {10007, "rain", -1},
      {10017, "rain", -1},
      {10008, "modem", 1},
      {10009, "modem", 1},
      {10668, "modem", 1},
      {10012, "template", -1},
      {10013, "sites 2", 0},
      {10813, "sites 2", 1},
      {10014, "flowsim", -1},
      {10016, "import-dir", 1},
      {10024, "sites 0", 0},
      {10036, "sites 0", 0},
      {10037, "sites 0", 1},
      {10810, "sites 0", 1},
      {10026, "status", -1},
      {10027, "transfer", 1},
      {10029, "events", -1},
      {10030, "schedule", -1},
      {10032, "import-db", 1},
      {10811, "import-db", 1},
      {10035, "modem-report", -1},
      {10038, "sites 1", 0},
      {10039, "sites 1", 1},
      {10040, "datadirs", -1},
      {10041, "help", -1},
      {10814, "help", -1},
      {10050, "end-speed 0", -1},
      {10502, "end-speed 0", -1},
      {10111, "end-speed 0", -1},
      {10112, "end-speed 0", -1},
      {10534, "end-speed 0", -1},
      {10292, "", 1},
      {10571, "", 1},
      {10503, "pending 0", -1},
      {10500, "pending 1", -1},
  };
  // Both tool bars and the database bar are on. Codes that follow the database bar therefore leave
  // 1, while 10013 and 10024 set 0 in spite of it.
  MainWindow* main = Open(3, 0, 1);
  ASSERT_TRUE(main->DatabaseBarShown());
  for (const Case& c : cases) {
    calls.clear();
    // 7 is neither of the values the window sets, so a code that leaves the global alone can be
    // told from one that writes 0 or 1.
    UseSiteDatabase = 7;
    Post(c.code);
    std::vector<std::string> expected;
    if (*c.call) expected.push_back(c.call);
    EXPECT_EQ(calls, expected) << c.code;
    EXPECT_EQ(UseSiteDatabase, c.useSiteDatabase < 0 ? 7 : c.useSiteDatabase) << c.code;
    EXPECT_TRUE(messages_.shown.empty()) << c.code;
    // No entry leaves the wait cursor behind once its window is up.
    EXPECT_EQ(zafEventManager->Cursor().State(), CURSOR_NORMAL) << c.code;
  }
  // After a password was accepted, the end of the speed operation puts security back.
  calls.clear();
  // The same 10111 that logged "end-speed 0" in the table now logs "end-speed 1".
  Post(10500);
  Post(10111);
  EXPECT_EQ(calls, (std::vector<std::string>{"pending 1", "end-speed 1"}));
}

TEST_F(MainWindowTest, SpareCodesAndUnboundTargetsSayNotInstalled) {
  // Drops the recorders bound in the set-up, leaving every target empty.
  AppServices() = Services{};
  MainWindow* main = Open(3, 0, 0);
  (void)main;
  // The first three codes have no row in the table above. The other five do, but their targets are
  // now unbound; both kinds must give the same message.
  for (int code : {10010, 10011, 10812, 10003, 10012, 10014, 10024, 10030}) {
    messages_.shown.clear();
    Post(code);
    ASSERT_EQ(messages_.shown.size(), 1u) << code;
    EXPECT_EQ(messages_.shown[0].text, LangText(277));
    EXPECT_TRUE(messages_.shown[0].beep);
    EXPECT_EQ(messages_.shown[0].icon, ICON_EXCLAMATION);
  }
  // The about entry shows its notice through the same message window, but without the beep.
  messages_.shown.clear();
  Post(10033);
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, AboutNotice());
  EXPECT_FALSE(messages_.shown[0].beep);
  EXPECT_EQ(messages_.shown[0].icon, ICON_EXCLAMATION);
}

TEST_F(MainWindowTest, SavedSettingsOfZeroShowNoBarsAndNoCheckMarks) {
  MainWindow* main = Open(0, 0, 0);
  EXPECT_FALSE(main->ToolBarShown());
  EXPECT_FALSE(main->SpeedBarShown());
  EXPECT_FALSE(main->DatabaseBarShown());
  for (const char* item : {"MAIN_SHOW_TOOL", "MAIN_SPEED_TOOL", "MAIN_DATA_BASE", "MAIN_LAPTOP"})
    EXPECT_FALSE(main->GetObject(item)->Selected()) << item;
  EXPECT_FALSE(LaptopKeysActive);
  EXPECT_EQ(UseSiteDatabase, 0);
  EXPECT_EQ(main->Title(), LangText(LANG_PRODUCT));
  EXPECT_EQ(main->GetObject("MAIN_RS232_FM")->Text(), std::string(LangText(330)) + "...");
  EXPECT_EQ(main->GetObject("MAIN_STATUS_COPY")->Text(),
            std::string(LangText(LANG_NOTICE)) + "      " + LangText(LANG_VERSION));

  // The opposite settings, so that the checks above cannot pass merely because a bar or check mark
  // never appears.
  MainWindow* all = Open(3, 1, 1);
  EXPECT_TRUE(all->ToolBarShown());
  EXPECT_TRUE(all->SpeedBarShown());
  EXPECT_TRUE(all->DatabaseBarShown());
  for (const char* item : {"MAIN_SHOW_TOOL", "MAIN_SPEED_TOOL", "MAIN_DATA_BASE", "MAIN_LAPTOP"})
    EXPECT_TRUE(all->GetObject(item)->Selected()) << item;
  EXPECT_TRUE(LaptopKeysActive);
  EXPECT_EQ(all->MainToolBar()->Children().size(), 8u);
}

TEST_F(MainWindowTest, TogglesChangeTheBarsAndRewriteBaDat) {
  MainWindow* main = Open(3, 0, 1);
  Post(10023);
  EXPECT_FALSE(main->ToolBarShown());
  EXPECT_EQ(BaDatLine(7), "2");
  Post(10023);
  EXPECT_TRUE(main->ToolBarShown());
  EXPECT_EQ(BaDatLine(7), "3");
  Post(10025);
  EXPECT_FALSE(main->SpeedBarShown());
  EXPECT_EQ(BaDatLine(7), "1");
  Post(10031);
  EXPECT_TRUE(LaptopKeysActive);
  EXPECT_EQ(BaDatLine(3), "1");
  Post(10669);
  EXPECT_FALSE(main->DatabaseBarShown());
  EXPECT_EQ(UseSiteDatabase, 0);
  EXPECT_EQ(BaDatLine(15), "0");
  Post(10669);
  EXPECT_TRUE(main->DatabaseBarShown());
  EXPECT_EQ(UseSiteDatabase, 1);
  EXPECT_EQ(BaDatLine(15), "1");
}

// A bar taken off and put back shows its buttons again, not an empty frame.
TEST_F(MainWindowTest, BarsPutBackShowTheirButtons) {
  MainWindow* main = Open(3, 0, 1);
  // Each code comes twice in a row, first taking its bar off and then putting it back.
  for (int code : {10025, 10025, 10669, 10669, 10023, 10023}) Post(code);
  for (ZafWindow* bar : {main->SpeedBar(), main->DatabaseBar(), static_cast<ZafWindow*>(main->MainToolBar())}) {
    SCOPED_TRACE(bar->StringID());
    ASSERT_FALSE(bar->Children().empty());
    // Asks whether the button would show if the main window did, so a button left hidden inside
    // its bar is caught.
    EXPECT_TRUE(bar->Children()[0]->Widget()->isVisibleTo(main->Widget()));
  }
}

// The value is not read as bits here: the toggle finds no tool bar, shows it and adds 1, which
// makes 5.
TEST_F(MainWindowTest, AToolBarValueOfFourShowsNeitherBar) {
  MainWindow* main = Open(4, 0, 0);
  EXPECT_FALSE(main->ToolBarShown());
  EXPECT_FALSE(main->SpeedBarShown());
  Post(10023);
  EXPECT_TRUE(main->ToolBarShown());
  EXPECT_EQ(BaDatLine(7), "5");
}

// Stored values above 3 count as no bar; each toggle then adds its bar (once) and adds to
// the value, and closing the main window frees each bar once.
TEST_F(MainWindowTest, TogglingTwiceFromAValueAboveThreeKeepsEachBarOnce) {
  // From 4, two tool bar toggles add 1 each and give 6, then two speed bar toggles add 2 each and
  // give 10. From 5 the same steps give 7 and 11. The second toggle of a pair does not take the
  // bar off.
  struct Case {
    int stored;
    const char* afterToolBar;  // ba.dat after the two tool-bar toggles
    const char* afterSpeedBar;
  } cases[] = {{4, "6", "10"}, {5, "7", "11"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MainWindow* main = Open(c.stored, 0, 0);
    Post(10023);
    Post(10023);
    EXPECT_TRUE(main->ToolBarShown());
    EXPECT_EQ(BaDatLine(7), c.afterToolBar);
    Post(10025);
    Post(10025);
    EXPECT_TRUE(main->SpeedBarShown());
    EXPECT_EQ(BaDatLine(7), c.afterSpeedBar);
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
    // Closes the window before the next round opens its own; a bar freed twice would show here.
    EXPECT_EQ(Post(S_CLOSE), S_NO_OBJECT);
  }
}

// The function keys have consecutive codes, so VK_F1 + 6 to VK_F1 + 8 are F7, F8 and F9. With the
// tool bar alone they do nothing; with the speed bar they start status, transfer and events. F1
// opens help.
TEST_F(MainWindowTest, SpeedKeysWorkOnlyWithTheSpeedBar) {
  auto key = [](int vk) {
    ZafEventStruct e = ZafEvent(E_KEY);
    e.key = vk;
    return e;
  };
  Open(1, 0, 1);
  for (int vk : {VK_F1 + 6, VK_F1 + 7, VK_F1 + 8}) zafEventManager->Put(key(vk));
  Drain();
  EXPECT_TRUE(calls.empty());
  Open(2, 0, 0);
  UseSiteDatabase = 7;
  for (int vk : {VK_F1 + 6, VK_F1 + 7, VK_F1 + 8, VK_F1}) zafEventManager->Put(key(vk));
  Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"status", "transfer", "events", "help"}));
  EXPECT_EQ(UseSiteDatabase, 0);  // transfer follows the database bar, which is not shown
}

TEST_F(MainWindowTest, MenuItemsAndBarButtonsPostTheirCodes) {
  MainWindow* main = Open(3, 0, 0);
  static_cast<ZafPopUpItem*>(main->GetObject("MAIN_SCHEDULE"))->Action()->trigger();
  Drain();
  EXPECT_EQ(calls, std::vector<std::string>{"schedule"});
  calls.clear();
  // Buttons are picked by position, so reordering a bar's buttons means changing these indexes: 0
  // is the speed bar's status, 6 the tool bar's modem.
  static_cast<ZafButton*>(main->SpeedBar()->Children()[0])->Activate();
  static_cast<ZafButton*>(main->MainToolBar()->Children()[6])->Activate();
  Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"status", "modem"}));
  EXPECT_EQ(Post(10292), S_CONTINUE);
}

TEST_F(MainWindowTest, DataDirectoryStatusShowsInTheMainWindow) {
  MainWindow* main = Open(3, 0, 0);
  // The path is UTF-8 ("Mät data å"); the status line shows Windows-1252.
  ShowDataDirStatus(platform::FilePath("/data/M\xC3\xA4t data \xC3\xA5"));
  // Each two-byte letter becomes one byte: C3 A4 turns into E4 and C3 A5 into E5.
  EXPECT_EQ(main->GetObject("MAIN_STATUS_VER")->Text(), std::string(LangText(790)) + ": /data/M\xE4t data \xE5");
}

// Quit's request goes to the main window, which does nothing with it; the window in front
// may carry the same number for an entry of its own (a device of the chooser, an alarm's line).
TEST_F(MainWindowTest, QuitRequestReachesNoWindowInFront) {
  MainWindow* main = Open(3, 0, 0);
  auto* front = new RecordingWindow("FRONT");
  zafWindowManager->Add(front);
  // The test means something only while the other window is in front, where a request sent to the
  // front window would land.
  ASSERT_EQ(zafWindowManager->First(), front);
  static_cast<ZafPopUpItem*>(main->GetObject("MAIN_QUIT"))->Action()->trigger();
  Drain();
  EXPECT_EQ(front->seen, std::vector<int>{});
}

}  // namespace
