// The rain-gauge logger's windows over the simulated logger, in virtual time: the
// console reads the settings, downloads a memory (a rolling one past a week too) after
// the site-id prompt, programs the logger, sets its clock and clears it.
#include <algorithm>

#include "fluvian/consoles/RainGaugeDownload.h"
#include "fluvian/consoles/tests/ConsoleTestSupport.h"
#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/RainGaugeWindows.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using platform::LocalTime;

const LayoutContract kRainGaugeLayouts[] = {
    {"PLUVENT_WIN",
     "ZafWindow",
     {{"PLUVENT_INFO", "ZafVtList"},
      {"PLUVENT_STAT", "ZafString"},
      {"PLUVENT_RETURN", "ZafButton", EV_OK},
      {"PLUVENT_DOWNLOAD", "ZafButton", 10001},
      {"PLUVENT_CLEAR", "ZafButton", 10002},
      {"PLUVENT_PGM", "ZafButton", 10003}},
     RainGaugeWindow::Texts()},
    {"PLUVENT_PGM_WIN",
     "ZafWindow",
     {{"PLUVENT_PGM_ID", "ZafString"},
      {"PLUVENT_PGM_START", "ZafComboBox"},
      {"PLUVENT_PGM_INTV", "ZafComboBox"},
      {"PLUVENT_PGM_MEM", "ZafComboBox"},
      {"PLUVENT_PGM_OK", "ZafButton", EV_OK},
      {"PLUVENT_PGM_CANCEL", "ZafButton", EV_CANCEL},
      {"PLUVENT_PGM_CLOCK", "ZafButton", 10002},
      {"UL1_BTN"},
      {"LR1_BTN"}},
     RainGaugeProgramWindow::Texts()},
    {"RP_SET_TIME_WIN",
     "ZafWindow",
     {{"RP_SET_TIME_PC_DATE", "ZafDate"},
      {"RP_SET_TIME_PC_TIME", "ZafTime"},
      {"RP_SET_TIME_LOGGER_DATE", "ZafDate"},
      {"RP_SET_TIME_LOGGER_TIME", "ZafTime"},
      {"RP_SET_TIME_NEW_DATE", "ZafDate"},
      {"RP_SET_TIME_NEW_TIME", "ZafTime"},
      {"RP_SET_TIME_USE_PC", "ZafButton"},
      {"RP_SET_TIME_USE_USER", "ZafButton"},
      {"RP_SET_TIME_OK", "ZafButton", EV_OK},
      {"RP_SET_TIME_CANCEL", "ZafButton", EV_CANCEL}},
     RainGaugeClockWindow::Texts()},
    {"PV_SITEID",
     "ZafWindow",
     {{"FLD_SITEID", "ZafString"}, {"PV_SITEID_OK", "ZafButton", EV_OK}, {"PV_SITEID_CANCEL", "ZafButton", EV_CANCEL}},
     RainGaugeSiteIdWindow::Texts()},
};

TEST(RainGaugeLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kRainGaugeLayouts); }

class RainGaugeWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(UseDataDir(dirs_, data_));
    bench_ = std::make_unique<simbench::LinkBench>(LocalTime{2026, 5, 20, 12, 0, 0, 0, 3});
    driver_ = std::make_unique<testsupport::WindowDriver>(&bench_->clock);
  }
  void CloseAll() {
    while (ZafWindow* w = zafWindowManager->First()) zafWindowManager->CloseWindow(w);
    driver_->Run();
  }
  void TearDown() override {
    CloseAll();
    logger_.reset();
    driver_.reset();
    bench_.reset();
    ShellTest::TearDown();
  }

  // The logger with this memory, and its console open on it.
  void OpenConsole(const instsim::RainMemoryPlan& plan, bool silent = false) {
    instsim::RainGaugeSim& sim = bench_->RainGauge();
    sim.LoadMemory(plan);
    sim.SetSilent(silent);
    logger_.reset();  // the port is the new logger's alone
    logger_ = std::make_unique<RainGaugeLogger>(0);
    zafWindowManager->Add(new RainGaugeWindow(logger_.get()));
    driver_->Run();
  }
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& m : bench_->messages.shown) texts.push_back(m.text);
    return texts;
  }
  std::vector<std::string> Info() {
    std::vector<std::string> out;
    auto* list = driver_->Get<ZafVtList>("PLUVENT_WIN", "PLUVENT_INFO");
    for (int i = 0; list && i < list->Count(); ++i) out.push_back(list->Row(i)->Text());
    return out;
  }

  std::string data_;
  std::unique_ptr<simbench::LinkBench> bench_;
  std::unique_ptr<testsupport::WindowDriver> driver_;
  std::unique_ptr<RainGaugeLogger> logger_;
};

instsim::RainMemoryPlan Plan(size_t records, bool rolling = false) {
  instsim::RainMemoryPlan plan;
  plan.start = LocalTime{2026, 4, 2, 9, 30};
  plan.records = records;
  plan.rolling = rolling;
  plan.seed = 7;
  return plan;
}

TEST_F(RainGaugeWindowsTest, ConsoleShowsTheSettings) {
  OpenConsole(Plan(100));
  ASSERT_NE(Win("PLUVENT_WIN"), nullptr);
  EXPECT_TRUE(Messages().empty());
  const std::vector<std::string> info = Info();
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[0], std::string(LangText(428)) + ":");
  EXPECT_EQ(info[1], "  " + bench_->rainGauge->Config().siteText);
  EXPECT_EQ(driver_->Child("PLUVENT_WIN", "PLUVENT_STAT")->Text(), " ");
}

// A logger that does not answer: the transfer message, and the console closes at once
// (telling its port window to close too).
TEST_F(RainGaugeWindowsTest, SilentLoggerClosesTheConsole) {
  OpenConsole(Plan(100), true);
  EXPECT_EQ(Messages(), std::vector<std::string>{LangText(297)});
  EXPECT_EQ(Win("PLUVENT_WIN"), nullptr);
}

// The site-id prompt before each download: cancelled, nothing is read; accepted, the
// memory goes into a new one-channel file named after the end of the data, which loads
// without warnings. A rolling memory past a week keeps its last 10,080 values.
TEST_F(RainGaugeWindowsTest, DownloadsAfterTheSiteIdPrompt) {
  struct Case {
    const char* name;
    size_t records;
    bool rolling;
    const char* typed;   // the site id as typed (UTF-8)
    const char* siteId;  // as the file holds it
  } cases[] = {{"fixed", 600, false, "12345678", "12345678"},
               {"rolling past a week", 12000, true,
                "\xC3\x85sen \xC3\x96"
                "1",
                "\xC5sen \xD6"
                "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenConsole(Plan(c.records, c.rolling));
    ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_DOWNLOAD"));
    ASSERT_NE(Win("PV_SITEID"), nullptr);
    EXPECT_EQ(driver_->Child("PV_SITEID", "FLD_SITEID")->Text(), "");
    ASSERT_TRUE(driver_->Click("PV_SITEID", "PV_SITEID_CANCEL"));
    EXPECT_EQ(Win("PV_SITEID"), nullptr);
    EXPECT_TRUE(FilesIn(data_).empty());

    ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_DOWNLOAD"));
    ASSERT_TRUE(driver_->Type("PV_SITEID", "FLD_SITEID", c.typed));
    ASSERT_TRUE(driver_->Click("PV_SITEID", "PV_SITEID_OK"));
    const std::vector<std::string> files = FilesIn(data_);
    ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(Messages());
    EXPECT_EQ(files[0].substr(8), ".000");
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], LangText(326));  // "Data sparad till fil"
    SiteFile site;
    ASSERT_TRUE(site.Load(platform::FilePath(data_ + "/" + files[0])));
    EXPECT_EQ(site.LastValidationSeverity(), 0);
    SiteStrings strings;
    ASSERT_TRUE(site.GetSiteStrings(strings));
    EXPECT_EQ(strings.siteId, c.siteId);
    ChannelList channels;
    ASSERT_TRUE(site.GetChannels(channels));
    ASSERT_EQ(channels.Records().size(), 1u);
    EXPECT_EQ(channels.Records()[0].channelType, 2);
    EXPECT_EQ(channels.Records()[0].pointCount,
              std::min<size_t>(bench_->rainGauge->Records().size(), size_t(kRainMaxValues)));
    std::remove((data_ + "/" + files[0]).c_str());
    bench_->messages.shown.clear();
    CloseAll();
  }
}

// The settings window: no to the reset warning sends nothing and stays; yes clears the
// memory, sends the chosen settings, closes and has the console read them again.
TEST_F(RainGaugeWindowsTest, ProgramsTheLogger) {
  OpenConsole(Plan(100));
  ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_PGM"));
  ASSERT_NE(Win("PLUVENT_PGM_WIN"), nullptr);
  ASSERT_TRUE(driver_->ChooseRow("PLUVENT_PGM_WIN", "PLUVENT_PGM_INTV", 3));  // 5 minutes
  ASSERT_TRUE(driver_->ChooseRow("PLUVENT_PGM_WIN", "PLUVENT_PGM_MEM", 1));   // rolling
  // The site text takes no more than the logger holds.
  ASSERT_TRUE(driver_->Type("PLUVENT_PGM_WIN", "PLUVENT_PGM_ID", std::string(100, 'x')));
  EXPECT_EQ(driver_->Child("PLUVENT_PGM_WIN", "PLUVENT_PGM_ID")->Text(), std::string(79, 'x'));
  ASSERT_TRUE(driver_->Type("PLUVENT_PGM_WIN", "PLUVENT_PGM_ID", "\xC3\x96stra diket"));
  const std::string before = bench_->rainGauge->CommandLog();

  bench_->messages.answers.push_back(ANSWER_NO);
  ASSERT_TRUE(driver_->Click("PLUVENT_PGM_WIN", "PLUVENT_PGM_OK"));
  EXPECT_EQ(bench_->rainGauge->CommandLog(), before);
  EXPECT_NE(Win("PLUVENT_PGM_WIN"), nullptr);

  bench_->messages.answers.push_back(ANSWER_YES);
  ASSERT_TRUE(driver_->Click("PLUVENT_PGM_WIN", "PLUVENT_PGM_OK"));
  EXPECT_EQ(Win("PLUVENT_PGM_WIN"), nullptr);
  EXPECT_TRUE(bench_->rainGauge->MemoryBytes().empty());
  const std::vector<std::string> info = Info();
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[1], "  \xD6stra diket");
  EXPECT_NE(info[3].find(" 5 "), std::string::npos) << info[3];
  EXPECT_NE(info[4].find(LangText(403)), std::string::npos) << info[4];
}

// The clock window shows the logger's clock at its first tick (four-digit year) and sets
// the PC's time when asked.
TEST_F(RainGaugeWindowsTest, SetsTheClock) {
  OpenConsole(Plan(100));
  bench_->rainGauge->SetLoggerTime(LocalTime{2003, 3, 4, 5, 6});
  ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_PGM"));
  ASSERT_TRUE(driver_->Click("PLUVENT_PGM_WIN", "PLUVENT_PGM_CLOCK"));
  ASSERT_NE(Win("RP_SET_TIME_WIN"), nullptr);
  driver_->Advance(1100);
  auto* loggerDate = driver_->Get<ZafDate>("RP_SET_TIME_WIN", "RP_SET_TIME_LOGGER_DATE");
  ASSERT_NE(loggerDate, nullptr);
  EXPECT_EQ(loggerDate->DateValue().year, 2003);
  EXPECT_EQ(loggerDate->DateValue().month, 3);

  ASSERT_TRUE(driver_->Click("RP_SET_TIME_WIN", "RP_SET_TIME_USE_PC"));
  bench_->messages.answers.push_back(ANSWER_YES);
  ASSERT_TRUE(driver_->Click("RP_SET_TIME_WIN", "RP_SET_TIME_OK"));
  EXPECT_EQ(Win("RP_SET_TIME_WIN"), nullptr);
  const LocalTime now = bench_->clock.Now();
  const LocalTime set = bench_->rainGauge->LoggerTime();
  EXPECT_EQ(set.year, now.year);
  EXPECT_EQ(set.month, now.month);
  EXPECT_EQ(set.day, now.day);
  EXPECT_EQ(set.hour, now.hour);
}

// Clearing: yes sends the clear command and says it is done.
TEST_F(RainGaugeWindowsTest, ClearsTheMemory) {
  OpenConsole(Plan(100));
  bench_->messages.answers.push_back(ANSWER_YES);
  ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_CLEAR"));
  bench_->Run(3000);
  EXPECT_NE(bench_->rainGauge->CommandLog().find('H'), std::string::npos);
  EXPECT_EQ(Messages().back(), LangText(321));
}

}  // namespace

namespace {

// The port window at 4800 baud fixed: OK opens the console on the chosen port; the
// console's return closes both.
TEST_F(RainGaugeWindowsTest, PortWindowOpensTheConsoleAndClosesWithIt) {
  BindConsoleServices(AppServices().consoles);
  bench_->RainGauge().LoadMemory(Plan(100));
  ProgramSettings.directPort = 0;
  AppServices().consoles.openRainGaugePortWindow();
  driver_->Run();
  ASSERT_NE(Win("RS232_SETUP_WIN"), nullptr);
  auto* baud = driver_->Get<ZafComboBox>("RS232_SETUP_WIN", "RS232_SETUP_BAUD_COMBO");
  ASSERT_NE(baud, nullptr);
  EXPECT_TRUE(baud->Disabled());
  EXPECT_EQ(baud->CurrentIndex(), 2);
  auto* ports = driver_->Get<ZafComboBox>("RS232_SETUP_WIN", "RS232_SETUP_PORT_COMBO");
  ASSERT_NE(ports, nullptr);
  ASSERT_EQ(ports->Count(), 9);
  EXPECT_EQ(ports->Item(8)->Text(), "COM 9");
  EXPECT_EQ(ports->CurrentIndex(), 0);

  ASSERT_TRUE(driver_->Click("RS232_SETUP_WIN", "RS232_SETUP_OK"));
  ASSERT_NE(Win("PLUVENT_WIN"), nullptr);
  EXPECT_EQ(Info().size(), 5u);
  ASSERT_TRUE(driver_->Click("PLUVENT_WIN", "PLUVENT_RETURN"));
  EXPECT_EQ(Win("PLUVENT_WIN"), nullptr);
  EXPECT_EQ(Win("RS232_SETUP_WIN"), nullptr);
}

}  // namespace
