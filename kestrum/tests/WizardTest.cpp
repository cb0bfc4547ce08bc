/*
 * Drives the wizard's pages by clicking their buttons, then checks the files, settings and log
 * left behind. InitInstance shows the pages as modal windows and returns when the wizard ends, so
 * a Driver has to be built before it; its timer fires inside the modal loops and plays one step
 * per page. The fixture's log, ops, prompts and engine are shared by the application and the
 * checks, so a step can change conditions in mid-run. Afterwards Done is compared with the number
 * of steps, which shows that no expected page was left out. The last test covers the real message
 * boxes across threads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

#include "kestrum/gui/ReorgApp.h"
#include "kestrum/gui/ReorgPages.h"
#include "kestrum/tests/Fixtures.h"

namespace kestrum {
namespace {

using ::testing::HasSubstr;
using testsupport::TestDirs;
using namespace kestrum::test;

// Qt allows one QApplication per process, so the tests share this one, made on first use. It keeps
// referring to argc and argv, which is why they are static. It is never deleted, so it is not torn
// down among other static objects at exit.
QApplication& App() {
  static int argc = 1;
  static char name[] = "kestrum_gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Stands in for the message boxes, so that no unscripted modal window can hold up the Driver.
// Yes/no questions take their answer from inner, which a test can set. Errors and OK/Cancel
// questions are kept in lists of their own, and the latter are always answered OK.
struct GuiPrompts : WizardPrompts {
  ScriptedPrompts inner;
  std::vector<std::string> errors, okCancel;
  bool AskYesNo(const std::string& t) override { return inner.AskYesNo(t); }
  void Inform(const std::string& t) override { inner.Inform(t); }
  void Exclaim(const std::string& t) override { inner.Exclaim(t); }
  void Error(const std::string& t) override { errors.push_back(t); }
  bool AskOkCancel(const std::string& t) override {
    okCancel.push_back(t);
    return true;
  }
};

// Plays a script against the modal pages: each step waits until its page is the active
// modal window and its condition holds, then acts.
class Driver {
 public:
  // The page is matched against the window's object name. An empty ready means the step may act as
  // soon as that page is visible.
  struct Step {
    const char* page;
    std::function<bool(QWidget*)> ready;
    std::function<void(QWidget*)> act;
  };
  // The timer fires only while an event loop runs, so nothing happens until the first modal page
  // opens. It polls every 10 ms.
  explicit Driver(std::vector<Step> steps) : steps_(std::move(steps)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start(10);
  }
  // Counts steps handed over for acting, which happens just before the action itself runs.
  size_t Done() const { return next_; }

 private:
  void Poll() {
    if (next_ >= steps_.size()) return timer_.stop();
    QWidget* w = QApplication::activeModalWidget();
    const Step& s = steps_[next_];
    // A page that is not there yet simply means waiting for the next tick. There is no time limit:
    // if a page never comes or its condition never holds, the open modal window keeps the test
    // waiting instead of failing it.
    if (!w || w->objectName() != s.page || !w->isVisible() || (s.ready && !s.ready(w))) return;
    // Moves on before acting, because Poll runs again inside any modal loop the action opens and
    // would otherwise play the same step twice.
    ++next_;
    // Acting may open a nested modal loop: do it outside this timer's own event, which
    // would otherwise not fire again until that loop ends.
    QTimer::singleShot(0, w, [act = s.act, w] { act(w); });
  }
  std::vector<Step> steps_;
  size_t next_ = 0;
  QTimer timer_;
};

template <class T>
T* Child(QWidget* w, const char* name) {
  T* c = w->findChild<T*>(name);
  // ASSERT_NE cannot be used in a function that returns a value, so a missing child is reported by
  // name and the function goes on.
  EXPECT_NE(c, nullptr) << name;
  return c;
}
void Click(QWidget* w, const char* name) { Child<QPushButton>(w, name)->click(); }

class Wizard : public ::testing::Test {
 protected:
  // The QApplication must exist before any widget is made. The settings entry, data directory,
  // directory list and help file have to be in place before a test calls InitInstance.
  void SetUp() override {
    App();
    InstallAt(dirs.Home());
    data = dirs.Path("t/Data");
    MakeDataDir(data);
    // These two files are all there is to copy: "Copying 2 files" and the final bar value of 2
    // rest on them. The first carries the site id that gives Site-SITE7 its name.
    Put(data + "/0520.123", SiteFileBytes("SITE7", "download"));
    Put(data + "/TEXT/0520.123.txt", "report");
    Put(dirs.Home() + "/dirpref.dat", "BADM,A," + data + ",1," + data);
    Put(dirs.Home() + "/KestrumHelp.html", "<html></html>");
  }
  // Runs before the fixture's members are destroyed, so the temporary directories still exist
  // while the log is reset.
  void TearDown() override {
    log.Reset();
    ForgetMainProgramDir();
  }
  // The order matters: members are built from top to bottom and destroyed in reverse. The engine
  // is made from log, ops and prompts, and ctx from the engine, so each must come after what it
  // uses.
  TestDirs dirs;
  CReorgLog log;
  FaultOps ops;
  GuiPrompts prompts;
  CReorgEngine engine{log, ops, prompts};
  std::vector<QString> opened;
  // Takes the place of the desktop viewer: it notes the file and reports success. A test can
  // replace it through ctx.open to play a viewer that fails.
  ReorgContext ctx{log, engine, prompts, [this](const QString& f) {
                     opened.push_back(f);
                     return true;
                   }};
  std::string data;
};

TEST_F(Wizard, RunsThroughAllPagesAndRelocates) {
  int summaries = 0;
  Driver driver({
      {"CReorgDlg", nullptr,
       [&](QWidget* w) {
         EXPECT_EQ(Child<QLineEdit>(w, "path")->text().toStdString(), dirs.Home() + "/dirpref.dat");
         Click(w, "help");
         Click(w, "next");
       }},
      {"CDataDirectoryDlg", nullptr,
       [&](QWidget* w) {
         EXPECT_EQ(Child<QListWidget>(w, "sources")->count(), 1);
         Click(w, "next");
       }},
      // Back from the summary and forward again.
      {"CSummaryDlg", nullptr, [&](QWidget* w) { ++summaries, Click(w, "back"); }},
      {"CDataDirectoryDlg", nullptr, [&](QWidget* w) { Click(w, "next"); }},
      {"CSummaryDlg", nullptr,
       [&](QWidget* w) {
         ++summaries;
         auto* locations = Child<QListWidget>(w, "locations");
         EXPECT_EQ(locations->count(), 1);
         EXPECT_EQ(locations->item(0)->text().toStdString(), data + " will be located in " + data);
         EXPECT_EQ(Child<QListWidget>(w, "diskSpace")->count(), 1);
         // Has to be set before Next is clicked. It leads to the WITH question, the log line about
         // site sub directories and the Site-SITE7 directory checked below.
         Child<QCheckBox>(w, "useSiteSubDir")->setChecked(true);
         Click(w, "next");
       }},
      {"CReorgProgressDlg", [](QWidget* w) { return Child<QPushButton>(w, "next")->isEnabled(); },
       [&](QWidget* w) {
         // The step waited for Next to be enabled, which happens when the copying has ended, so
         // these labels are read in their final state.
         EXPECT_EQ(Child<QLabel>(w, "line1")->text(), "Copying 2 files");
         EXPECT_EQ(Child<QLabel>(w, "line3")->text(), "Complete!");
         // The bar ends full, however the last copies fell between its ticks.
         EXPECT_EQ(Child<QProgressBar>(w, "progress")->value(), 2);
         Click(w, "next");
       }},
      {"CAcknowledgeReorgCompleteDlg", nullptr,
       [&](QWidget* w) {
         EXPECT_EQ(Child<QLabel>(w, "message")->text(),
                   "Completed reorganization of 2 files\n\t0 Errors\n\t0 Warnings\n\tView event log for details.");
         Click(w, "viewLog");
         Click(w, "finish");
       }},
  });
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  // Five pages plus a second visit to both the data directory and summary pages make seven steps.
  EXPECT_EQ(driver.Done(), 7u);
  EXPECT_EQ(summaries, 2);

  EXPECT_EQ(prompts.inner.informed.front(), "Log file created. Log file name is " + log.GetFileName().Utf8());
  EXPECT_EQ(prompts.okCancel,
            (std::vector<std::string>{"Fluvian data directories will be created WITH site sub directories"}));
  EXPECT_EQ(opened, (std::vector<QString>{ToQt(dirs.Home() + "/KestrumHelp.html"), QtPath(log.GetFileName())}));
  // The download now lies under its site's directory, while the original tree is kept whole under
  // the -orig name.
  EXPECT_EQ(testsupport::ReadFile(data + "/Site-SITE7/0520.123"), SiteFileBytes("SITE7", "download"));
  EXPECT_EQ(testsupport::ReadFile(data + "-orig/0520.123"), SiteFileBytes("SITE7", "download"));
  EXPECT_EQ(platform::SettingsStore::ReadDword(platform::kFluvianKey, "Reorg Complete"), 1u);
  std::string text = testsupport::ReadFile(log.GetFileName().Utf8());
  EXPECT_THAT(text, HasSubstr("INFO: Using site sub directories\r\n"));
  EXPECT_THAT(text, HasSubstr("INFO: 0 Errors\r\n"));
  // The application closes the log itself at the end of the run.
  EXPECT_FALSE(log.IsOpen());
}

// A run that was killed between its renames is put right at start, before the pages;
// the log then cannot be shown by the desktop, and the message says which file and why.
TEST_F(Wizard, RepairsAtStartAndNamesTheLogItCannotShow) {
  // Builds the state of a run stopped halfway: the original has been renamed away, the copy holds
  // only part of the files, and nothing stands at the data path.
  std::filesystem::rename(data, data + "-orig");
  Put(data + "1/TEXT/0520.123.txt", "half");
  struct stat copy {};
  // The journal entry identifies the copy by device and inode as well as by path, so these are
  // read from the directory just made, before the journal is written.
  ASSERT_EQ(::lstat((data + "1").c_str(), &copy), 0);
  std::string reason;
  ASSERT_TRUE(
      WriteJournal({JournalEntry{platform::FilePath(data), platform::FilePath(data + "1"),
                                 platform::FilePath(data + "-orig"), uint64_t(copy.st_dev), uint64_t(copy.st_ino)}},
                   reason));
  ctx.open = [](const QString&) { return false; };
  Driver driver({
      {"CReorgDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CDataDirectoryDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CSummaryDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CReorgProgressDlg", [](QWidget* w) { return Child<QPushButton>(w, "next")->isEnabled(); },
       [](QWidget* w) { Click(w, "next"); }},
      {"CAcknowledgeReorgCompleteDlg", nullptr,
       [](QWidget* w) {
         Click(w, "viewLog");
         Click(w, "finish");
       }},
  });
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(driver.Done(), 5u);
  // After the repair the wizard carries out a normal run, so the files are back in place and an
  // -orig directory exists again. Reading "report" instead of "half" shows that the copy was made
  // from the original and not from the leftover.
  EXPECT_EQ(testsupport::ReadFile(data + "/0520.123"), SiteFileBytes("SITE7", "download"));
  EXPECT_EQ(testsupport::ReadFile(data + "/TEXT/0520.123.txt"), "report");
  EXPECT_EQ(testsupport::ReadFile(data + "-orig/TEXT/0520.123.txt"), "report");
  EXPECT_EQ(prompts.errors, std::vector<std::string>{"Unable to show the event log " + log.GetFileName().Utf8() +
                                                     ".\nReason: no desktop viewer could be started for it"});
  const std::string repaired =
      "Reorganization of " + data + " was interrupted. Original directory " + data + "-orig renamed back to " + data;
  EXPECT_THAT(testsupport::ReadFile(log.GetFileName().Utf8()), HasSubstr("WARN: " + repaired + "\r\n"));
  // Shown before the first page, not only logged.
  ASSERT_GE(prompts.inner.informed.size(), 2u);
  EXPECT_THAT(prompts.inner.informed[1], HasSubstr(repaired));
  EXPECT_THAT(prompts.inner.informed[1], HasSubstr("Removed the incomplete copy " + data + "1"));
}

// A fresh install: the data directory holds nothing yet. Kestrum says so, marks the
// reorganization done (so the main program stops reminding) and shows no empty summary.
TEST_F(Wizard, EmptyDataDirectoryIsNothingToReorganize) {
  // MakeDataDir puts the empty directory structure back, so the path listed in dirpref.dat is
  // still a data directory, only without files.
  std::filesystem::remove_all(data);
  MakeDataDir(data);
  Driver driver({
      {"CReorgDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CDataDirectoryDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
  });
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  // The script ends with the second page, since no summary is to follow.
  EXPECT_EQ(driver.Done(), 2u);
  EXPECT_EQ(prompts.inner.informed.back(), "There is nothing to reorganize: the data directories listed in " +
                                               dirs.Home() +
                                               "/dirpref.dat hold no files.\nThe reorganization is "
                                               "marked complete.");
  EXPECT_EQ(platform::SettingsStore::ReadDword(platform::kFluvianKey, "Reorg Complete"), 1u);
  EXPECT_TRUE(prompts.okCancel.empty());
  EXPECT_FALSE(std::filesystem::exists(data + "-orig"));
}

// A data directory that also holds the user's documents is shown on the summary page;
// declined at Next, it stays as it is.
TEST_F(Wizard, MixedRootShownAndLeftWhenDeclined) {
  Put(data + "/Mina dokument åäö/letter.txt", "dear");
  // Only yes/no questions are declined by this; GuiPrompts still answers OK to the others.
  prompts.inner.answer = false;
  Driver driver({
      {"CReorgDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CDataDirectoryDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CSummaryDlg", nullptr,
       [&](QWidget* w) {
         auto* locations = Child<QListWidget>(w, "locations");
         // The first row is the usual relocation line and the second names the foreign entry. The
         // assertion leaves only this step's function, so on failure Next would not be clicked.
         ASSERT_EQ(locations->count(), 2);
         EXPECT_EQ(locations->item(1)->text().toStdString(),
                   data + " also holds other things than Fluvian data (moved only if you confirm): " + data +
                       "/Mina dokument åäö");
         Click(w, "next");
       }},
      {"CReorgProgressDlg", [](QWidget* w) { return Child<QPushButton>(w, "next")->isEnabled(); },
       [](QWidget* w) { Click(w, "next"); }},
      {"CAcknowledgeReorgCompleteDlg", nullptr, [](QWidget* w) { Click(w, "finish"); }},
  });
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(driver.Done(), 5u);
  ASSERT_EQ(prompts.inner.asked.size(), 1u);
  EXPECT_THAT(prompts.inner.asked[0],
              HasSubstr(data + " holds entries that are not Fluvian data:\n" + data +
                        "/Mina dokument åäö\nReorganizing it renames the whole directory to " + data + "-orig"));
  EXPECT_EQ(testsupport::ReadFile(data + "/Mina dokument åäö/letter.txt"), "dear");
  EXPECT_EQ(testsupport::ReadFile(data + "/0520.123"), SiteFileBytes("SITE7", "download"));
  EXPECT_FALSE(std::filesystem::exists(data + "-orig"));
  // No value at all, not a zero: a run that left the only data directory untouched must not be
  // marked complete.
  EXPECT_FALSE(platform::SettingsStore::ReadDword(platform::kFluvianKey, "Reorg Complete").has_value());
}

TEST_F(Wizard, NoRoomKeepsNextDisabledUntilRecalculate) {
  ops.freeKb = 0;
  Driver driver({
      {"CReorgDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CDataDirectoryDlg", nullptr, [](QWidget* w) { Click(w, "next"); }},
      {"CSummaryDlg", nullptr,
       [&](QWidget* w) {
         EXPECT_FALSE(Child<QPushButton>(w, "next")->isEnabled());
         EXPECT_TRUE(Child<QListWidget>(w, "diskSpace")->item(0)->text().startsWith("NOT ENOUGH SPACE"));
         // Free space is counted in KB, so this is 1 GB. The page goes by its earlier figure until
         // Recalculate is clicked, and Next is expected to be enabled as soon as that click
         // returns.
         ops.freeKb = 1 << 20;
         Click(w, "recalculate");
         EXPECT_TRUE(Child<QPushButton>(w, "next")->isEnabled());
         Click(w, "cancel");
       }},
  });
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(driver.Done(), 3u);
  // Cancelling on the summary page comes before any rename or copy, so the data is still at its
  // old path.
  EXPECT_TRUE(std::filesystem::exists(data + "/0520.123"));
  EXPECT_FALSE(std::filesystem::exists(data + "-orig"));
}

// Declined starts show no page, and however many there are, the log of the last run that
// did something stays one generation back.
TEST_F(Wizard, AlreadyRunAndDeclinedShowsNoPage) {
  const std::string realRun = "Product: Kestrum\r\n12/01/2026 10:00:00 INFO: copied a to b\r\n";
  Put(dirs.Home() + "/ReorganizerLog.txt", realRun);
  platform::SettingsStore::WriteDword(platform::kFluvianKey, "Reorg Complete", 1);
  prompts.inner.answer = false;
  // It takes two starts to show the rule. The first moves the real run's log to .old; the second
  // finds a log of a declined start, which must not push the real one out.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    CReorgApp app(ctx);
    EXPECT_EQ(app.InitInstance(), 0);
    // Both starts use the same log object, so it is reset before the file is read and the next
    // application is made.
    log.Reset();
    std::string text = testsupport::ReadFile(log.GetFileName().Utf8());
    EXPECT_THAT(text, HasSubstr("WARN: Kestrum utility already run\r\n"));
    EXPECT_THAT(text, HasSubstr("INFO: Reorganization not executed. User quit application\r\n"));
    // The product line, the warning and the closing message.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    EXPECT_EQ(testsupport::ReadFile(log.GetFileName().Utf8() + ".old"), realRun);
  }
  EXPECT_TRUE(std::filesystem::exists(data + "/0520.123"));
}

TEST_F(Wizard, CancelAndMissingHelp) {
  std::filesystem::remove(dirs.Home() + "/KestrumHelp.html");
  std::filesystem::remove(dirs.Home() + "/dirpref.dat");
  Driver driver({{"CReorgDlg", nullptr, [&](QWidget* w) {
                    // Without dirpref.dat there is no path to offer, so Next stays disabled and
                    // only Help and Cancel are of use.
                    EXPECT_TRUE(Child<QLineEdit>(w, "path")->text().isEmpty());
                    EXPECT_FALSE(Child<QPushButton>(w, "next")->isEnabled());
                    Click(w, "help");
                    Click(w, "help");  // said once only
                    Click(w, "cancel");
                  }}});
  CReorgApp app(ctx);
  EXPECT_EQ(app.InitInstance(), 0);
  EXPECT_EQ(driver.Done(), 1u);
  EXPECT_EQ(prompts.errors, std::vector<std::string>{"Unable to show the help file " + dirs.Home() +
                                                     "/KestrumHelp.html.\nReason: No such file or directory"});
  // The missing help file is noticed before the viewer is called. Both clicks together leave one
  // error.
  EXPECT_TRUE(opened.empty());
  log.Close();
  EXPECT_THAT(testsupport::ReadFile(log.GetFileName().Utf8()), HasSubstr("WARN: Cancelled by user"));
}

// The relocation asks its questions from the worker thread; the boxes must appear on the
// GUI thread and the answer must reach the worker.
TEST(WizardPrompts, WorkerQuestionsShowOnGuiThread) {
  App();
  MessageBoxPrompts prompts;
  QThread* boxThread = nullptr;
  QString boxText;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxThread = QThread::currentThread();
      boxText = box->text();
      // Return answers with the default button.
      box->defaultButton()->click();
    }
  });
  timer.start(10);
  std::atomic<bool> done{false};
  bool answer = false;
  // The main thread must go on processing events while the worker asks. If it went straight to
  // join, the box could not be shown and both threads would wait for each other. The plain bool
  // answer is read only after join, so it needs no atomic of its own.
  std::thread worker([&] {
    answer = prompts.AskYesNo("Access has been denied to directory or directory in /d.\nDo you want to retry?");
    done = true;
  });
  while (!done) QApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(boxThread, QApplication::instance()->thread());
  EXPECT_EQ(boxText, "Access has been denied to directory or directory in /d.\nDo you want to retry?");
  // Whether to move a user's other things along is never answered Yes by Return alone.
  EXPECT_FALSE(prompts.AskYesNoDefaultNo("Do you want to reorganize /d?"));
  EXPECT_EQ(boxText, "Do you want to reorganize /d?");
}

}  // namespace
}  // namespace kestrum
