#include <QAction>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"

namespace {

class MainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    auto record = [this](const std::string& what) { return [this, what] { calls.push_back(what); }; };
    auto recordMode = [this](const std::string& what) {
      return [this, what](int mode) { calls.push_back(what + " " + std::to_string(mode)); };
    };
    auto recordFlag = [this](const std::string& what) {
      return [this, what](bool on) { calls.push_back(what + (on ? " 1" : " 0")); };
    };
    services.openDirectPortWindow = recordMode("direct");
    services.openRainGaugePortWindow = record("rain");
    services.openModemWindow = record("modem");
    services.openTemplateModelWindow = record("template");
    services.openSiteBrowser = recordMode("sites");
    services.openFlowSimulator = record("flowsim");
    services.importSiteToDirectory = [this] {
      calls.push_back("import-dir");
      EXPECT_EQ(UseSiteDatabase, 0);
    };
    services.importSiteToDatabase = record("import-db");
    services.openScheduleWindow = record("schedule");
    services.openModemReportSetup = record("modem-report");
    services.openDataDirWindow = record("datadirs");
    services.speedStatus = record("status");
    services.speedTransfer = record("transfer");
    services.speedEvents = record("events");
    services.runPendingSpeedOperation = recordFlag("pending");
    services.endSpeedOperation = recordFlag("end-speed");
    services.closePort = record("close-port");
    services.clearCurrentLink = record("clear-link");
    services.showHelp = record("help");
  }

  // Settings as ba.dat holds them, then the main window.
  MainWindow* Open(int toolBarBits, int laptopKeys, int databaseMode) {
    ProgramSettings.toolBarBits = toolBarBits;
    ProgramSettings.laptopKeys = laptopKeys;
    ProgramSettings.databaseMode = databaseMode;
    auto* main = new MainWindow(services);
    zafWindowManager->Add(main);
    calls.clear();
    return main;
  }

  ZafEventType Post(int code) {
    zafEventManager->Put(ZafEvent(code));
    return Drain();
  }

  std::string BaDatLine(int line) {
    std::string text = testsupport::ReadFile(BaDatPath());
    size_t pos = 0;
    for (int i = 1; i < line; ++i) pos = text.find('\n', pos) + 1;
    return text.substr(pos, text.find('\n', pos) - pos);
  }

  MainWindowServices services;
  std::vector<std::string> calls;
};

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
      {10050, "close-port", -1},
      {10502, "close-port", -1},
      {10111, "end-speed 0", -1},
      {10112, "end-speed 0", -1},
      {10534, "end-speed 0", -1},
      {10292, "", 1},
      {10571, "", 1},
      {10503, "pending 0", -1},
      {10500, "pending 1", -1},
  };
  MainWindow* main = Open(3, 0, 1);
  ASSERT_TRUE(main->DatabaseBarShown());
  for (const Case& c : cases) {
    calls.clear();
    UseSiteDatabase = 7;
    Post(c.code);
    std::vector<std::string> expected;
    if (*c.call) expected.push_back(c.call);
    EXPECT_EQ(calls, expected) << c.code;
    EXPECT_EQ(UseSiteDatabase, c.useSiteDatabase < 0 ? 7 : c.useSiteDatabase) << c.code;
    EXPECT_TRUE(messages_.shown.empty()) << c.code;
    EXPECT_EQ(zafEventManager->Cursor().State(), c.code == 10007 || c.code == 10017 ? CURSOR_WAIT : CURSOR_NORMAL)
        << c.code;
    zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  }
  // After a password was accepted, the end of the speed operation puts security back.
  calls.clear();
  Post(10500);
  Post(10111);
  EXPECT_EQ(calls, (std::vector<std::string>{"pending 1", "end-speed 1"}));
}

TEST_F(MainWindowTest, SpareCodesAndUnboundTargetsSayNotInstalled) {
  services = MainWindowServices{};
  MainWindow* main = Open(3, 0, 0);
  (void)main;
  for (int code : {10010, 10011, 10812, 10003, 10012, 10014, 10024, 10030}) {
    messages_.shown.clear();
    Post(code);
    ASSERT_EQ(messages_.shown.size(), 1u) << code;
    EXPECT_EQ(messages_.shown[0].text, LangText(277));
    EXPECT_TRUE(messages_.shown[0].beep);
    EXPECT_EQ(messages_.shown[0].icon, ICON_EXCLAMATION);
  }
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

TEST_F(MainWindowTest, AToolBarValueOfFourShowsNeitherBar) {
  MainWindow* main = Open(4, 0, 0);
  EXPECT_FALSE(main->ToolBarShown());
  EXPECT_FALSE(main->SpeedBarShown());
  Post(10023);
  EXPECT_TRUE(main->ToolBarShown());
  EXPECT_EQ(BaDatLine(7), "5");
}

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
  static_cast<ZafButton*>(main->SpeedBar()->Children()[0])->Activate();
  static_cast<ZafButton*>(main->MainToolBar()->Children()[6])->Activate();
  Drain();
  EXPECT_EQ(calls, (std::vector<std::string>{"status", "modem"}));
  EXPECT_EQ(Post(10292), S_CONTINUE);
}

TEST_F(MainWindowTest, DataDirectoryStatusShowsInTheMainWindow) {
  MainWindow* main = Open(3, 0, 0);
  ShowDataDirStatus("/data/sites");
  EXPECT_EQ(main->GetObject("MAIN_STATUS_VER")->Text(), std::string(LangText(790)) + ": /data/sites");
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TheLayoutBindsEveryMenuEntryToItsCode) {
  MainWindow* main = Open(3, 0, 0);
  struct Binding {
    const char* name;
    int code;
  } bindings[] = {
      {"MAIN_RS232_FM", 10003},       {"MAIN_RS232_SAMP", 10004},      {"MAIN_MODEM_FM", 10008},
      {"MAIN_MODEM_SAMP", 10009},     {"MAIN_TEMPLATE", 10012},        {"MAIN_TO_ASCII_SITE", 10013},
      {"MAIN_FLOW_SIM", 10014},       {"MAIN_IMPORT_SITE", 10016},     {"MAIN_SHOW_TOOL", 10023},
      {"MAIN_SITE_OPEN_SITE", 10024}, {"MAIN_SPEED_TOOL", 10025},      {"MAIN_SCHEDULE", 10030},
      {"MAIN_LAPTOP", 10031},         {"MAIN_IMPORT_DATABASE", 10032}, {"MAIN_ABOUT_TAVRO", 10033},
      {"MAIN_MODEM_REPORT", 10035},   {"MAIN_SITE_OPEN_DB", 10037},    {"MAIN_SITE_DEL_SITE", 10038},
      {"MAIN_SITE_DEL_DB", 10039},    {"MAIN_DATA_DIRS", 10040},       {"MAIN_HELP_INDEX", 10041},
      {"MAIN_DATA_BASE", 10669},      {"MAIN_TO_ASCII_DB", 10813},     {"MAIN_QUIT", EV_EXIT},
  };
  for (const Binding& b : bindings) {
    ZafWindowObject* item = main->GetObject(b.name);
    ASSERT_TRUE(item) << b.name;
    EXPECT_EQ(item->Value(), b.code) << b.name;
  }
  for (const char* name :
       {"MAIN_SITE", "MAIN_CONNECT", "MAIN_ADVANCED", "MAIN_HELP", "MAIN_SITE_OPEN", "MAIN_SITE_DEL", "MAIN_IMPORT",
        "MAIN_EXPORT", "MAIN_CONN_RS232", "MAIN_CONN_MODEM", "MAIN_STATUS_COPY", "MAIN_STATUS_VER"})
    EXPECT_TRUE(main->GetObject(name)) << name;
  // The other layouts of the shell hold the names their windows use.
  struct Child {
    const char* layout;
    const char* child;
  } children[] = {
      {"WARNING_DLG", "MSG_TEXT"},
      {"ACT_WIN", "ACT_VLIST"},
      {"ACT_WIN", "ACT_GUAGE"},
      {"ACT2_WIN", "ACT2_TXT"},
      {"ACT2_WIN", "ACT_GUAGE"},
      {"TABLE_GOTO_WIN", "GOTO_DATE"},
      {"TABLE_GOTO_WIN", "GOTO_TIME"},
      {"TABLE_GOTO_WIN", "GPH_CANCEL"},
      {"TABLE_MODIFY_WIN", "VALUE_FIELD"},
      {"TABLE_MODIFY_WIN", "ADD_BUTTON"},
      {"TABLE_MODIFY_WIN", "SET_BUTTON"},
      {"TABLE_MODIFY_WIN", "TO_TIME"},
      {"GET_PRINT_FILENAME", "PRINT_FILENAME"},
      {"PRINTER_RES_WIN", "PRINTER_RES"},
  };
  for (const Child& c : children) {
    const zaf::LayoutNode* layout = persistence_->Layout(c.layout);
    ASSERT_TRUE(layout) << c.layout;
    EXPECT_TRUE(layout->Find(c.child)) << c.layout << " " << c.child;
  }
  EXPECT_EQ(persistence_->Layout("TABLE_GOTO_WIN")->Find("GPH_CANCEL")->Number("value"), -2400);
  EXPECT_EQ(persistence_->Layout("TABLE_MODIFY_WIN")->Find("SUBTRACT_BUTTON")->Number("value"), ANSWER_SUBTRACT);
}

}  // namespace
