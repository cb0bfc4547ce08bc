/*
 * Runs the program's Main from start to end in a temporary home directory and checks its result,
 * its messages and the files it leaves. Each test puts layouts and settings in place, hands in
 * site data callbacks and calls RunMain; the callbacks look at the state in the middle of the
 * start-up and queue the event that ends the run. Errors from the window kit and messages to the
 * user are collected separately, in `errors` and `messages`. The cases cover a normal close,
 * quitting from the menu, an exception, and layouts or settings that cannot be read.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/system/Files.h"
#include "platform/system/Settings.h"

namespace {

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() { KitTestApp(); }
  void SetUp() override {
    ProgramSettings = ProgramSettingsRecord{};
    SetZafErrorReporter(
        [this](const std::string& title, const std::string& text) { errors.push_back(title + ": " + text); });
  }
  // The reporter holds `this`, so it must go before the fixture does.
  void TearDown() override { SetZafErrorReporter(nullptr); }

  // argv[0] is pointed into the test's home directory, where the tests put ui.znc and ba.dat. The
  // services are set just before Main and cleared after it, because the callbacks refer to local
  // variables of the calling test and must not outlive it.
  int RunMain(const SiteDataServices& siteData) {
    int argc = 1;
    char name[] = "fluvian";
    char* argv[] = {name, nullptr};
    ZafApplication app(argc, argv);
    app.argv[0] = dirs.Home() + "/fluvian";
    AppServices() = Services{};
    AppServices().siteData = siteData;
    int result = Main(app, &messages);
    AppServices() = Services{};
    return result;
  }
  void InstallLayouts() {
    testsupport::WriteFile(dirs.Home() + "/ui.znc", testsupport::ReadFile(AssembledLayoutPath()));
  }
  std::string BaDat() { return testsupport::ReadFile(dirs.Home() + "/ba.dat"); }

  testsupport::TestDirs dirs;
  RecordingMessageUi messages;
  std::vector<std::string> errors;
};

// The missing layout stops the start before the site data callbacks run, so there is nothing to
// save and ba.dat must not appear.
TEST_F(StartupTest, WithoutLayoutsTheErrorShowsAndNoSettingsAreWritten) {
  SiteDataServices services;
  bool loaded = false;
  services.loadUserChannelNames = [&] { loaded = true; };
  EXPECT_EQ(RunMain(services), -1);
  EXPECT_EQ(errors, std::vector<std::string>{"Error: ui.znc could not be found."});
  EXPECT_FALSE(platform::FileExists(platform::FilePath(dirs.Home() + "/ba.dat")));
  EXPECT_FALSE(loaded);
}

TEST_F(StartupTest, ClosingTheMainWindowEndsCleanlyAndRewritesBaDat) {
  InstallLayouts();
  platform::SettingsStore::WriteDword(platform::kFluvianKey, "Reorg Complete", 0);
  // The text ends in "12" without a line end, so the rewritten file differs from it by that last
  // '\n'.
  testsupport::WriteFile(
      dirs.Home() + "/ba.dat",
      "BA,J\n19200\n0\n0\n.\nNOFILE\n2\n1\n9600\n1\nATE1\n90\n----------\nunassigned\n0\n0\n0\n0\n0\n0\n12");
  std::vector<std::string> steps;
  SiteDataServices services;
  services.initDataDirectories = [&](const platform::FilePath& path) {
    steps.push_back("dirs " + path.Utf8());
    EXPECT_TRUE(MainWin());  // the status line needs the main window
    ShowDataDirStatus(platform::FilePath("/data"));
  };
  services.loadUserChannelNames = [&] {
    steps.push_back("names");
    EXPECT_EQ(MainWin()->GetObject("MAIN_STATUS_VER")->Text(), std::string(LangText(790)) + ": /data");
    EXPECT_FALSE(static_cast<MainWindow*>(MainWin())->ToolBarShown());  // the saved settings
    // The close is queued during the start-up and handled once the event loop runs. Without it
    // Main would go on waiting for the user.
    zafEventManager->Put(ZafEvent(S_CLOSE));
  };
  services.freeUserChannelNames = [&] { steps.push_back("free"); };
  EXPECT_EQ(RunMain(services), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"dirs " + dirs.Home() + "/fluvian", "names", "free"}));
  // ba.dat rewritten in its own form (the last line gets its line end).
  EXPECT_TRUE(testsupport::SameBytes(FormatBaDat(ProgramSettings), BaDat()));
  EXPECT_EQ(BaDat().back(), '\n');
  // The reminder showed and its count went up.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, LangText(LANG_REORG_REMINDER));
  // The count was absent before the run. A missing value reads as 0 here, so the check fails
  // unless the run wrote 1.
  EXPECT_EQ(platform::SettingsStore::ReadDword(platform::kFluvianKey, "PXRTA Warn Count").value_or(0), 1u);
}

TEST_F(StartupTest, TheQuitMenuEntryEndsTheProgramThroughTheExitEvent) {
  InstallLayouts();
  platform::SettingsStore::WriteDword(platform::kFluvianKey, "Reorg Complete", 1);
  int quitRequests = 0;
  SiteDataServices services;
  services.loadUserChannelNames = [&] {
    // The zero delay puts the click off until the event loop runs, after the start-up callback has
    // returned.
    QTimer::singleShot(0, [&] {
      auto* quit = static_cast<ZafPopUpItem*>(MainWin()->GetObject("MAIN_QUIT"));
      ASSERT_TRUE(quit);
      ASSERT_EQ(quit->UserFunction(), &sendQuitMsg);
      quit->Action()->trigger();
      ZafEventStruct e;
      ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), EV_QUIT_REQUEST);
      quitRequests++;
      // Get took the request out of the queue. It goes back to the front, since the run needs it
      // to end.
      zafEventManager->Put(e, Q_BEGIN);
    });
  };
  EXPECT_EQ(RunMain(services), 0);
  EXPECT_EQ(quitRequests, 1);
  EXPECT_TRUE(messages.shown.empty());  // no reminder once reorganized
  EXPECT_TRUE(platform::FileExists(platform::FilePath(dirs.Home() + "/ba.dat")));
}

// The saved text has no final line end, and a normal run would add one, so equal bytes show that
// ba.dat was not written at all. The names were not loaded when the exception came, and
// freeUserChannelNames is not called.
TEST_F(StartupTest, AnExceptionEndsAbnormallyWithoutSavingSettings) {
  InstallLayouts();
  const std::string saved =
      "BA,J\n9600\n1\n0\n.\nNOFILE\n3\n1\n9600\n1\nATE1\n90\n----------\nunassigned\n1\n0\n0\n0\n0\n0\n12";
  testsupport::WriteFile(dirs.Home() + "/ba.dat", saved);
  bool freed = false;
  SiteDataServices services;
  services.initDataDirectories = [](const platform::FilePath&) { throw std::runtime_error("disk gone"); };
  services.freeUserChannelNames = [&] { freed = true; };
  EXPECT_EQ(RunMain(services), -1);
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back().text, LangText(LANG_ABNORMAL_END));
  EXPECT_EQ(messages.shown.back().title, LangText(LANG_NOTE));
  EXPECT_TRUE(testsupport::SameBytes(saved, BaDat()));
  EXPECT_FALSE(freed);
}

}  // namespace

TEST_F(StartupTest, LayoutThatIsNotARegularFileOrIsDamagedIsNamedSo) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* error;  // the start of the report
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "Error: ui.znc cannot be read: "},
      {"directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); },
       "Error: ui.znc cannot be read: "},
      {"damaged",
       [](const std::string& p) { testsupport::WriteFile(p, "Window \"MAIN_WIN\" {\n  text = \"unclosed\n"); },
       "Error: ui.znc is damaged: line "},
  };
  for (const Case& c : cases) {
    // One of the two removals fits what the case before left behind, and the other fails without
    // harm: rmdir takes a directory, unlink a FIFO or a file.
    const std::string path = dirs.Home() + "/ui.znc";
    ::rmdir(path.c_str());
    ::unlink(path.c_str());
    c.make(path);
    errors.clear();
    EXPECT_EQ(RunMain(SiteDataServices{}), -1) << c.name;
    ASSERT_EQ(errors.size(), 1u) << c.name;
    // rfind with position 0 matches at the start alone, so this is a prefix test; the rest of the
    // report varies with the path and the line.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
    if (std::string(c.name) != "damaged") {
      EXPECT_NE(errors[0].find("not a regular file"), std::string::npos);
      EXPECT_NE(errors[0].find(testsupport::Shown(path)), std::string::npos) << errors[0];
    }
  }
}

// A ba.dat that is there but cannot be read is told, never waited on, and left as it is
// after the run: the defaults serve the run only.
TEST_F(StartupTest, SettingsThatCannotBeReadAreToldAndLeftAlone) {
  InstallLayouts();
  platform::SettingsStore::WriteDword(platform::kFluvianKey, "Reorg Complete", 1);
  const std::string ba = dirs.Home() + "/ba.dat";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::function<bool()> unchanged;
    const char* reason;
  } const cases[] = {
      {"FIFO", [&] { ASSERT_EQ(::mkfifo(ba.c_str(), 0600), 0); },
       [&] {
         // lstat looks at the entry itself and does not open it. Opening a FIFO for reading would
         // wait for a writer.
         struct stat st {};
         return ::lstat(ba.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
       },
       "not a regular file: a FIFO"},
      {"directory", [&] { testsupport::MakeDirs(ba + "/x"); },
       [&] { return platform::FileExists(platform::FilePath(ba + "/x")); }, "not a regular file: a directory"},
      {"dangling link", [&] { ASSERT_EQ(::symlink((ba + "-gone").c_str(), ba.c_str()), 0); },
       [&] { return !platform::FileExists(platform::FilePath(ba + "-gone")); }, "No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runs share one process, so what is remembered about kept files is dropped before each
    // case.
    ForgetKeptFiles();
    messages.shown.clear();
    // remove_all takes a link away without following it and also clears the directory with its
    // entry "x".
    std::filesystem::remove_all(ba);
    c.make();
    SiteDataServices services;
    services.loadUserChannelNames = [&] { zafEventManager->Put(ZafEvent(S_CLOSE)); };
    EXPECT_EQ(RunMain(services), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("ba.dat cannot be read (" + std::string(c.reason)), std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(ProgramSettings.directBaud, ProgramSettingsRecord{}.directBaud);  // the defaults
    // For the link, unchanged means that its target still does not exist: saving through the link
    // would have created "ba.dat-gone".
    EXPECT_TRUE(c.unchanged());
  }
  std::filesystem::remove_all(ba);
}

// A settings store that is a FIFO holds nothing up: the start says so and goes on.
TEST_F(StartupTest, ASettingsStoreThatIsAFifoIsToldNotWaitedOn) {
  InstallLayouts();
  testsupport::MakeDirs(dirs.Config() + "/Zelk");
  // mkfifo does not create parent directories, so the folder is made first.
  ASSERT_EQ(::mkfifo(platform::SettingsStore::FilePath().c_str(), 0600), 0);
  SiteDataServices services;
  services.loadUserChannelNames = [&] { zafEventManager->Put(ZafEvent(S_CLOSE)); };
  EXPECT_EQ(RunMain(services), 0);
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_NE(messages.shown[0].text.find("registry.ini"), std::string::npos) << messages.shown[0].text;
  EXPECT_NE(messages.shown[0].text.find("FIFO"), std::string::npos) << messages.shown[0].text;
}
