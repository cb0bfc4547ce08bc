// The schedule windows driven as a user drives them: entries added through the entry
// dialog and deleted from the list, sched.dat rewritten each time, and the run window
// ticking on its one-second timer over the simulated instrument behind the modem.
#include <QApplication>
#include <QListView>
#include <algorithm>

#include "fluvian/consoles/ScheduleRun.h"
#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/consoles/windows/ScheduleWindows.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/LinkServices.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

// Each record gives the layout's name and class, then its children with their classes and, for
// some buttons, the number the layout must carry, and last the texts the window class itself
// reports. A control renamed or renumbered in a layout has to be changed here too.
const LayoutContract kScheduleLayouts[] = {
    {"SCHEDULE_WIN",
     "ZafWindow",
     {{"SCHEDULE_LIST", "ZafVtList"},
      {"SCHEDULE_ADD_BUTT", "ZafButton", 10011},
      {"SCHEDULE_BEGIN_BUTT", "ZafButton", 10012},
      {"SCHEDULE_MODEM_BUTT", "ZafButton", 10018},
      {"SCHEDULE_EXIT_BUTT", "ZafButton", 10013}},
     ScheduleWindow::Texts()},
    {"SCHEDULE_SETUP_WIN",
     "ZafWindow",
     {{"SCHEDULE_SETUP_DAY", "ZafComboBox"},
      {"SCHEDULE_SETUP_PHONE", "ZafString"},
      {"SCHEDULE_SETUP_DESC", "ZafString"},
      {"SCHEDULE_SETUP_PASSWD", "ZafString"},
      {"SCHEDULE_SETUP_TIME", "ZafString"},
      {"SCHEDULE_SETUP_OK_BUTT", "ZafButton", 10014},
      {"SCHEDULE_SETUP_PHONE_BUTT", "ZafButton", 10016},
      {"SCHEDULE_SETUP_CANCEL_BUTT", "ZafButton", 10017},
      {"UL1_BTN", "ZafButton"},
      {"LR1_BTN", "ZafButton"}},
     ScheduleSetupWindow::Texts()},
    {"ACT3_WIN",
     "ZafWindow",
     {{"ACT_VLIST", "ZafVtList"}, {"ACT_GAUGE", "ZafPrompt"}, {"ACT3_STOP_BUTT", "ZafButton", 10500}},
     ScheduleRunWindow::Texts()},
};

TEST(ScheduleLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kScheduleLayouts); }

// The fixture opens the schedule window on a fresh bench for each test, so a test starts with the
// list window up and no entry of its own. The driver works on the bench's clock, which is why
// simulated time moves only as the tests and the simulated devices advance it.
class ScheduleWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The clock starts at noon on Wednesday 7 January 2026, and the closing 3 is that weekday
    // counted from Sunday as 0. Day 3 in the tests is therefore today, and an entry for 12:05 p.m.
    // is five minutes away.
    bench_ = std::make_unique<simbench::LinkBench>(platform::LocalTime{2026, 1, 7, 12, 0, 0, 0, 3});
    bench_->ThroughModem({});
    ProgramSettings.modemPort = 0;
    testsupport::MakeDirs(dirs_.Home() + "/fluvian");
    ASSERT_EQ(SetDataDir(platform::FilePath(bench_->dirs.Path("data"))), 0);
    // The driver keeps the address of the bench's clock, so the bench must exist first and outlive
    // it.
    driver_ = std::make_unique<testsupport::WindowDriver>(&bench_->clock);
    // The services are bound before the next step calls through them, since openScheduleWindow is
    // reached only through this table.
    BindConsoleServices(AppServices().consoles);
    BindLinkServices(AppServices().link);
    AppServices().consoles.openScheduleWindow();
    driver_->Run();
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on the
    // window being open. TearDown still runs.
    ASSERT_NE(Win("SCHEDULE_WIN"), nullptr);
  }
  // The driver goes before the bench whose clock it uses, and both go before the shell is taken
  // down.
  void TearDown() override {
    driver_.reset();
    bench_.reset();
    ShellTest::TearDown();
  }
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  // Gives null once the window is closed, because the cast of a null pointer is null.
  ScheduleWindow* Schedule() { return dynamic_cast<ScheduleWindow*>(Win("SCHEDULE_WIN")); }

  // Fills the dialog in and presses OK, but does not check that it closed: refused entries come
  // through here too, and the caller looks at what is left on screen. A failed ASSERT leaves only
  // this helper, not the calling test. The day is the row in the combo box, counted from 0.
  void Add(int day, const std::string& time, const std::string& phone, const std::string& password) {
    ASSERT_TRUE(driver_->Click("SCHEDULE_WIN", "SCHEDULE_ADD_BUTT"));
    ASSERT_NE(Win("SCHEDULE_SETUP_WIN"), nullptr);
    ASSERT_TRUE(driver_->ChooseRow("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_DAY", day));
    ASSERT_TRUE(driver_->Type("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_TIME", time));
    ASSERT_TRUE(driver_->Type("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_PHONE", phone));
    ASSERT_TRUE(driver_->Type("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_PASSWD", password));
    ASSERT_TRUE(driver_->Click("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_OK_BUTT"));
  }

  // Declared before the driver, so that plain member destruction also removes the driver first.
  std::unique_ptr<simbench::LinkBench> bench_;
  std::unique_ptr<testsupport::WindowDriver> driver_;
};

}  // namespace

// The list's lines of 80 fixed-pitch characters (the heading, its dashed rule, the
// entries) lie whole inside the list: none is cut or ends in "...".
TEST_F(ScheduleWindowsTest, TheListShowsItsLinesWhole) {
  Add(3, "2:00 p.m.", "5550003", "");
  auto* list = driver_->Get<ZafVtList>("SCHEDULE_WIN", "SCHEDULE_LIST");
  auto* view = qobject_cast<QListView*>(list->Widget());
  ASSERT_NE(view, nullptr);
  // Heading, dashed rule and the one entry.
  ASSERT_EQ(list->Count(), 3);
  // Lets Qt finish the pending layout work before any geometry is read.
  QApplication::processEvents();
  // With a fixed-pitch font, 80 dashes are as wide as any line of 80 characters.
  const int need = view->fontMetrics().horizontalAdvance(QString(80, '-'));
  for (int row = 0; row < list->Count(); ++row) {
    const QRect r = view->visualRect(view->model()->index(row, 0));
    EXPECT_GE(r.width(), need) << row;
    // QRect::right() is left + width - 1, so the last visible pixel column is the viewport's width
    // less one.
    EXPECT_LE(r.right(), view->viewport()->width() - 1) << row;
  }
}

TEST_F(ScheduleWindowsTest, EntriesAreAddedInWeekOrderSavedAndDeleted) {
  Add(3, "2:00 p.m.", "5550003", "");
  // An accepted entry closes the dialog; the refusals below are told apart by this.
  EXPECT_EQ(Win("SCHEDULE_SETUP_WIN"), nullptr);

  // A number chosen in the phone book fills the entry's phone and description.
  ASSERT_TRUE(driver_->Click("SCHEDULE_WIN", "SCHEDULE_ADD_BUTT"));
  ASSERT_TRUE(driver_->Click("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_PHONE_BUTT"));
  ASSERT_NE(Win("PHONE_WIN"), nullptr);
  ASSERT_TRUE(driver_->Type("PHONE_WIN", "PHONE_NUM_3", "555-0303"));
  ASSERT_TRUE(driver_->Type("PHONE_WIN", "PHONE_NUM_3_DESC", "\xC3\x96stra damm \xC3\xA5"));  // "Östra damm å"
  ASSERT_TRUE(driver_->Click("PHONE_WIN", "PHONE_NUM_3_BUTT"));
  ASSERT_TRUE(driver_->Click("PHONE_WIN", "PHONE_SAVE_BUTT"));
  ASSERT_EQ(Win("PHONE_WIN"), nullptr);
  EXPECT_EQ(driver_->Get<ZafWindowObject>("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_PHONE")->Text(), "555-0303");
  // The text was typed as UTF-8 but is held in one byte per letter: C3 96 comes back as D6, and C3
  // A5 as E5.
  EXPECT_EQ(driver_->Get<ZafWindowObject>("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_DESC")->Text(), "\xD6stra damm \xE5");
  // Cancelling must leave no entry behind; the row count further down would show one.
  ASSERT_TRUE(driver_->Click("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_CANCEL_BUTT"));

  // Added after the day 3 entry but earlier in the week, so it has to be listed ahead of it.
  Add(1, "8:05 a.m.", "5550001", "12345678");
  Add(1, "8:05 a.m.", "5550009", "");  // taken: refused
  // Seven characters are refused, where the eight above were accepted and an empty password is
  // allowed.
  Add(2, "9:00 a.m.", "5550002", "1234567");
  EXPECT_NE(Win("SCHEDULE_SETUP_WIN"), nullptr) << "a bad password keeps the dialog open";
  ASSERT_TRUE(driver_->Click("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_CANCEL_BUTT"));
  // A time that is no time of day keeps the dialog open with what was typed.
  Add(0, "13:00 p.m.", "5550005", "");
  ASSERT_NE(Win("SCHEDULE_SETUP_WIN"), nullptr) << "a bad time keeps the dialog open";
  EXPECT_EQ(driver_->Get<ZafWindowObject>("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_PHONE")->Text(), "5550005");
  ASSERT_FALSE(bench_->messages.shown.empty());
  // The bad time was the latest thing tried, so its message must be the last one shown.
  EXPECT_EQ(bench_->messages.shown.back().text, LangText(523));
  ASSERT_TRUE(driver_->Click("SCHEDULE_SETUP_WIN", "SCHEDULE_SETUP_CANCEL_BUTT"));

  // The two earlier refusals are looked for anywhere among the messages, so their position does
  // not matter.
  std::vector<std::string> texts;
  for (const auto& m : bench_->messages.shown) texts.push_back(m.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), GetErrorText(RC_SCHEDULE_TIME_TAKEN)), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), GetErrorText(RC_PASSWORD_LENGTH_ERROR)), texts.end());

  auto* list = driver_->Get<ZafVtList>("SCHEDULE_WIN", "SCHEDULE_LIST");
  // Two heading rows and the two accepted entries. The cancelled entry and the three refused ones
  // added nothing.
  ASSERT_EQ(list->Count(), 4);
  // Entries begin at row 2, below the heading and its rule, so row 2 is entry 0 of the saved list.
  EXPECT_EQ(list->Row(2)->Text().substr(0, 7), "5550001");
  EXPECT_EQ(list->Row(3)->Text().substr(0, 7), "5550003");
  ScheduleList saved;
  ASSERT_EQ(ReadScheduleFile(ScheduleFilePath(), saved), 1);
  ASSERT_EQ(saved.size(), 2u);
  // This entry was added with an empty password, yet is read back with one of eight digits. Its
  // 2:00 p.m. is read back as hour 14.
  EXPECT_EQ(saved[1].password, "73516248");
  EXPECT_EQ(saved[1].hour, 14);

  // The answer is queued before the row is chosen, because choosing a row asks for confirmation at
  // once and takes its answer from here.
  bench_->messages.answers.push_back(ANSWER_YES);
  ASSERT_TRUE(driver_->ChooseRow("SCHEDULE_WIN", "SCHEDULE_LIST", 2));
  ASSERT_EQ(ReadScheduleFile(ScheduleFilePath(), saved), 1);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].phone, "5550003");
  EXPECT_EQ(list->Count(), 3);
}

TEST_F(ScheduleWindowsTest, TheRunTicksOnItsTimerOverItsOwnCopyOfTheEntries) {
  Add(3, "12:05 p.m.", "5550003", "");
  Add(3, "12:30 p.m.", "5550004", "");  // after the first download is done
  // After each good call the unattended CSV report runs; its messages join the run's lines.
  ProgramSettings.autoGenerateCsv = 1;
  std::vector<std::string> reports;
  // Stands in for the report window: it checks that the report is an automatic one, keeps its path
  // and sends one note back, which must turn up among the run's lines.
  AppServices().presentation.openReportWindow = [&](const platform::FilePath& path, int kind, bool,
                                                    const platform::FilePath&, bool automatic) {
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(automatic);
    reports.push_back(path.Utf8());
    AppServices().presentation.automaticReportLog("report note");
  };
  ASSERT_TRUE(driver_->Click("SCHEDULE_WIN", "SCHEDULE_BEGIN_BUTT"));
  ASSERT_NE(Win("ACT3_WIN"), nullptr);
  // The list changes under the run: the run keeps calling what it was given.
  bench_->messages.answers.push_back(ANSWER_YES);
  // Row 2 is the 12:05 entry, the first one due. Its number must still be dialled below, which
  // proves that the run holds a copy.
  ASSERT_TRUE(driver_->ChooseRow("SCHEDULE_WIN", "SCHEDULE_LIST", 2));
  ASSERT_EQ(Schedule()->Entries().size(), 1u);
  // Nor does closing the schedule window stop it.
  ASSERT_TRUE(driver_->Click("SCHEDULE_WIN", "SCHEDULE_EXIT_BUTT"));
  ASSERT_EQ(Win("SCHEDULE_WIN"), nullptr);
  ASSERT_NE(Win("ACT3_WIN"), nullptr);
  // One and a half seconds in steps of 100 ms is enough for one tick of the timer, which announces
  // the next call.
  driver_->Advance(1500, 100);
  auto* lines = driver_->Get<ZafVtList>("ACT3_WIN", "ACT_VLIST");
  ASSERT_EQ(lines->Count(), 1);
  EXPECT_NE(lines->Row(0)->Text().find("12:05 p.m. 5550003"), std::string::npos);
  // Five more minutes bring the clock to at least 12:05:01.5, just past the first entry's time.
  driver_->Advance(300000, 1000);
  ASSERT_GE(lines->Count(), 2);
  // The report runs before the call's result is written, so its note stands above the result line.
  EXPECT_EQ(lines->Row(1)->Text(), "report note");
  EXPECT_EQ(lines->Row(2)->Text(), GetErrorText(0));
  EXPECT_EQ(bench_->modem->LastDialled(), "5550003");
  ASSERT_EQ(reports.size(), 1u);
  // Another 25 minutes pass 12:30, when the second entry is due.
  driver_->Advance(25 * 60000, 1000);
  // GoogleTest evaluates the streamed lambda only on failure; it then prints all of the run's
  // lines.
  EXPECT_EQ(bench_->modem->LastDialled(), "5550004") << [&] {
    std::string all;
    for (int i = 0; i < lines->Count(); ++i) all += lines->Row(i)->Text() + "\n";
    return all;
  }();
  // With no entry left the run writes its closing line and the link is closed, but the window
  // stays open until the button is pressed.
  EXPECT_EQ(lines->Row(lines->Count() - 1)->Text(), LangText(284));
  EXPECT_EQ(CurrentLink(), nullptr);
  EXPECT_EQ(reports.size(), 2u);
  ASSERT_TRUE(driver_->Click("ACT3_WIN", "ACT3_STOP_BUTT"));
  EXPECT_EQ(Win("ACT3_WIN"), nullptr);
}
