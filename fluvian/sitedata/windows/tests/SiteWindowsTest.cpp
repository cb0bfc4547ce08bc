// The site data's windows driven through the kit as a user drives them: buttons clicked,
// fields typed into, rows chosen, the choosers answered by a script.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/LayoutContractSupport.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/KitUnitList.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "fluvian/sitedata/windows/MergeNameWindow.h"
#include "fluvian/sitedata/windows/SiteDataServices.h"
#include "fluvian/sitedata/windows/SiteDirWindow.h"
#include "fluvian/sitedata/windows/SiteMainWindow.h"
#include "fluvian/sitedata/windows/SiteWindowCodes.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/SiteFixtures.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/fixtures/SiteBuilder.h"

using testsupport::ReadFile;

namespace {

using testsupport::Shown;

// Each entry pairs a window with the children its code looks up by name, the kit class they need
// and, for most buttons, the event code a click must send. A row that stops earlier states less:
// MERGE_NAME_BUTTON_MERGE gives no code, and UL1_BTN gives only the name. When a window gains a
// child, changes a code or renames a field, its entry has to change with it.
const LayoutContract kSiteDataLayouts[] = {
    {"DATA_DIR_WIN",
     "ZafWindow",
     {{"DATA_DIR_TEXT_CURR", "ZafPrompt"},
      {"DATA_DIR_CURR", "ZafString"},
      {"DATA_DIR_GROUP1", "ZafGroup"},
      {"DATA_DIR_LIST", "ZafVtList"},
      {"DATA_DIR_OK_BUTT", "ZafButton", EV_OK},
      {"DATA_DIR_CANCEL", "ZafButton", EV_CANCEL},
      {"DATA_DIR_BROWSE", "ZafButton", EV_DIR_BROWSE},
      {"DATA_DIR_HELP_BUTT", "ZafButton", EV_DIR_HELP},
      {"DATA_DIR_ADD_BUTT", "ZafButton", EV_DIR_ADD},
      {"DATA_DIR_REMOVE_BUTT", "ZafButton", EV_DIR_REMOVE}},
     DataDirWindow::Texts()},
    {"DIR_ENTRY_WIN",
     "ZafWindow",
     {{"DIR_ENTRY_LBL_DIR", "ZafPrompt"},
      {"DIR_ENTRY_DIR", "ZafString"},
      {"DIR_ENTRY_OK_BUTT", "ZafButton", EV_OK},
      {"DIR_ENTRY_CANCEL_BUTT", "ZafButton", EV_CANCEL}},
     DirEntryWindow::Texts()},
    {"RP_SITE_DIR_WIN",
     "ZafWindow",
     {{"RP_SITE_DIR_LBL", "ZafPrompt"},
      {"RP_SITE_DIR_LBL_CURR_DIR", "ZafPrompt"},
      {"RP_SITE_DIR_CURR_DIR", "ZafString"},
      {"RP_SITE_DIR_MOD", "ZafButton", 10002},
      {"RP_SITE_DIR_CANCEL", "ZafButton", EV_CANCEL},
      {"RP_SITE_DIR_INFO", "ZafVtList"}},
     SiteDirWindow::Texts()},
    {"SITE_MAIN_WIN",
     "ZafWindow",
     {{"SITE_MAIN_INFO", "ZafText"},
      {"SITE_MAIN_PGM", "ZafButton", SiteMainWindow::PROGRAM},
      {"SITE_MAIN_EVENTS", "ZafButton", SiteMainWindow::EVENTS},
      {"SITE_MAIN_STAT", "ZafButton", SiteMainWindow::STATUS},
      {"SITE_MAIN_GEN", "ZafButton", SiteMainWindow::INFO},
      {"SITE_MAIN_GRAPH", "ZafButton", SiteMainWindow::GRAPH},
      {"SITE_MAIN_REPORT", "ZafButton", SiteMainWindow::REPORT},
      {"SITE_MAIN_VIEW", "ZafButton", SiteMainWindow::VIEW},
      {"SITE_MAIN_EDIT", "ZafButton", SiteMainWindow::EDIT},
      {"SITE_MAIN_RETURN", "ZafButton", SiteMainWindow::RETURN},
      {"UL1_BTN"},
      {"LR1_BTN"},
      {"UL2_BTN"},
      {"LR2_BTN"}},
     SiteMainWindow::Texts()},
    {"MERGE_NAME_WIN",
     "ZafWindow",
     {{"MERGE_NAME_DATABASE", "ZafString"},
      {"MERGE_NAME_SITE_NAME", "ZafString"},
      {"MERGE_NAME_BUTTON_MERGE", "ZafButton"},
      {"MERGE_NAME_INFO_MERGE", "ZafText"},
      {"MERGE_NAME_OK", "ZafButton", EV_OK},
      {"MERGE_NAME_CANCEL", "ZafButton", EV_CANCEL}},
     MergeNameWindow::Texts()},
};

// Needs no fixture, since it works on the table above and not on an open window.
TEST(SiteDataLayoutContractTest, TheLayoutsHoldWhatTheWindowsUse) { ExpectLayoutContracts(kSiteDataLayouts); }

// Site data as our users have it: Swedish letters and blanks in the data directory, the
// site id, the location and the file names, and a data directory of 200+ characters.
const char kSiteId[] = "\xC5sen \xD6";                     // "Åsen Ö" as the site file holds it
// The same name in UTF-8, because paths on disk are UTF-8 while the site file holds one byte per
// letter: Å is C5 in kSiteId and C3 85 here. The two constants must change together, since the
// import test expects a file with kSiteId to land in this database.
const std::string kDatabase = "\xC3\x85sen \xC3\x96.000";  // its database's file name
// The literal is split because a hex escape takes every hex digit that follows. Written in one
// piece, the c of "ck" would be read as part of \xE4.
const char kLocation[] =
    "B\xE4"
    "ck \xF6st";  // "Bäck öst"

// Runs each test with a real main window, a long data directory and a scripted chooser. Tests put
// in events, clicks and keys, then look at the windows by name, at the files on disk, at the
// messages through Said() and at the calls to other parts of the program through calls. Answers
// for the chooser and the message boxes must be set before the action that asks for them.
class SiteWindows : public ShellTest {
 protected:
  // The order matters: settings, services and directories are in place before the main window is
  // built, so that it starts from them. The settings are global and are put back to 0 here, since
  // a test may have changed them.
  void SetUp() override {
    ShellTest::SetUp();
    ProgramSettings.useSiteSubDir = 0;
    ProgramSettings.flowLinkDumpEnabled = 0;
    BindSiteDataServices(AppServices().siteData);
    // Reports and channel tables are recorded as text and not opened. A call with one path gives
    // "report <path> 0"; one with a second path gives "report <path> 1 2 <second>". The last flag
    // is not recorded.
    AppServices().presentation.openReportWindow = [this](const platform::FilePath& path, int kind, bool two,
                                                         const platform::FilePath& second, bool) {
      calls.push_back("report " + path.Utf8() + " " + std::to_string(kind) + (two ? " 2 " + second.Utf8() : ""));
    };
    // Only an editable table gets the suffix " edit", which is how a test tells the edit copy's
    // table from the read-only one.
    AppServices().presentation.showChannelTable = [this](const platform::FilePath& path, bool editable) {
      calls.push_back("table " + path.Utf8() + (editable ? " edit" : ""));
    };
    ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")), 0);
    // The directory is asked for with 230 characters, so that every path built on it in these
    // tests is long as well. The check on the next line stops the test if the helper gives less
    // than 200.
    data_ = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 230);
    ASSERT_GE(data_.size(), 200u);
    ASSERT_EQ(SetDataDir(platform::FilePath(data_)), 0);
    SetZafChooser(&chooser_);
    ProgramSettings.databaseMode = 0;
    main_ = new MainWindow();
    zafWindowManager->Add(main_);
  }
  // The chooser is unhooked first, because the kit was given a plain pointer to a member of this
  // fixture, and that pointer must not outlive it.
  void TearDown() override {
    SetZafChooser(nullptr);
    ShellTest::TearDown();
  }

  // A menu entry or bar button of the main window.
  void Menu(int code) {
    // The event is aimed at the main window by its serial, so it arrives there even when another
    // window is in front. The queue is drained before returning, so a caller can look for the
    // opened window at once.
    ZafEventStruct e = ZafEvent(code);
    e.target = main_->Serial();
    zafEventManager->Put(e);
    Drain();
  }
  // Gives null when no window of that name is open; the tests use this to check that a window has
  // closed.
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  // Gives null when the window itself is missing. Callers go straight on to Text() or Disabled(),
  // so the window has to be open by then, which is why many tests assert Win() first.
  ZafWindowObject* Child(const char* window, const char* child) {
    ZafWindow* w = Win(window);
    return w ? w->GetObject(child) : nullptr;
  }
  // A click that cannot be made is recorded as a failure but does not stop the test, so later
  // failures may only follow from this one.
  void Click(const char* window, const char* button) { EXPECT_TRUE(driver_.Click(window, button)); }
  void Type(const char* window, const char* field, const std::string& text) {
    EXPECT_TRUE(driver_.Type(window, field, text));
  }
  // A row chosen: a click on it and Enter.
  void ChooseRow(const char* window, const char* list, int row) { EXPECT_TRUE(driver_.ChooseRow(window, list, row)); }
  // The empty child name means that no particular field is named as the target of the key.
  void Key(const char* window, int qtKey) { EXPECT_TRUE(driver_.PressKey(window, "", qtKey)); }
  // Gives the rows as the list shows them, in Windows-1252. A missing window, a missing child and
  // a child that is not a ZafVtList all give an empty result, just as an empty list does, so a
  // test that expects no rows should also check that the window is there.
  std::vector<std::string> Rows(const char* window, const char* listName) {
    std::vector<std::string> out;
    auto* list = dynamic_cast<ZafVtList*>(Child(window, listName));
    for (int i = 0; list && i < list->Count(); ++i) out.push_back(list->Row(i)->Text());
    return out;
  }
  // Reading the messages also empties the store, so each check covers only what was said since the
  // one before. Some tests call it just to drop messages they do not care about.
  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const auto& m : messages_.shown) out.push_back(m.text);
    messages_.shown.clear();
    return out;
  }
  // Writes a site file with one channel of 96 readings, 15 minutes apart, which is exactly one
  // day: 00:00 to 23:45. The readings count up from base, so day 10 with base 0 holds 0 to 95, and
  // a file for day 11 follows it with no gap or overlap. The path is returned so that a call can
  // stand where a path is needed.
  std::string Download(const std::string& path, int day, float base) {
    SiteContent site;
    site.siteId = kSiteId;
    site.location = kLocation;
    site.channels = {Channel(4, UNIT_FT, 15, At(2003, 3, day, 0, 0), 96, [base](uint32_t i) { return base + i; })};
    site.events = {"EVENTS:", "POWER ON", "DONE"};
    EXPECT_TRUE(WriteSite(path, site));
    return path;
  }

  // The current data directory in UTF-8, as on disk. Compare it with what a window shows only
  // through Shown().
  std::string data_;
  // A plain pointer to the window handed to the window manager; the fixture itself does not delete
  // it.
  MainWindow* main_ = nullptr;
  // Answers given with Accept() are used up one by one, and a question without an answer counts as
  // cancelled. Several tests rely on that to play the user pressing Cancel.
  ZafScriptedChooser chooser_;
  testsupport::WindowDriver driver_;
  // The recorded report and table calls, in the order they were made. It is not emptied during a
  // test, so a comparison with the whole vector also proves that nothing else was opened.
  std::vector<std::string> calls;
};

TEST_F(SiteWindows, TheMainWindowsEntriesLeadHere) {
  struct Case {
    int code;
    const char* window;
    int title;
    // Left empty for the window that has no RP_SITE_DIR_CURR_DIR field; the directory check is
    // then skipped.
    std::string directory;
  } cases[] = {
      {10024, "RP_SITE_DIR_WIN", 365, data_},             // open site files
      {10037, "RP_SITE_DIR_WIN", 340, data_ + "/MERGE"},  // open databases
      {10810, "RP_SITE_DIR_WIN", 340, data_ + "/MERGE"},  // the database bar's open
      {10038, "RP_SITE_DIR_WIN", 507, data_},             // delete site files
      {10039, "RP_SITE_DIR_WIN", 507, data_ + "/MERGE"},  // delete databases
      {10013, "RP_SITE_DIR_WIN", 356, data_},             // export site files
      {10813, "RP_SITE_DIR_WIN", 356, data_ + "/MERGE"},  // the database bar's export
      {10040, "DATA_DIR_WIN", 505, ""},
  };
  for (const Case& c : cases) {
    // Names the menu code in any failure below, since the cases share the same checks.
    SCOPED_TRACE(c.code);
    Menu(c.code);
    ZafWindow* w = Win(c.window);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Title(), LangText(c.title));
    if (!c.directory.empty()) {
      EXPECT_EQ(Child(c.window, "RP_SITE_DIR_CURR_DIR")->Text(), Shown(c.directory));
    }
    // Each window is closed before the next case, because several cases open the same window name
    // and would otherwise find the one left over.
    Key(c.window, Qt::Key_Escape);
    EXPECT_FALSE(Win(c.window));
  }
  // Both imports ask for a file in the site data directory; cancelled, nothing opens.
  for (int code : {10016, 10032, 10811}) Menu(code);
  // Three questions for three codes: each import asks once and a cancel ends it.
  ASSERT_EQ(chooser_.asked.size(), 3u);
  for (const auto& q : chooser_.asked) {
    EXPECT_EQ(q.kind, ZafScriptedChooser::OPEN_FILE);
    EXPECT_EQ(q.file.directory.Utf8(), data_);
  }
  EXPECT_EQ(zafWindowManager->First(), main_);
  EXPECT_TRUE(Said().empty());
}

TEST_F(SiteWindows, TypedDirectoryBecomesCurrentAndTheOpenBrowserFollows) {
  Download(data_ + "/0520.123", 10, 0);
  Menu(10024);  // open site files
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  // The file name is padded to 15 characters and the site id to 10, so "0520.123" is followed by
  // seven blanks. The padding counts Windows-1252 bytes, so a Swedish letter takes one place.
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO"), std::vector<std::string>{"0520.123       \xC5sen \xD6    B\xE4"
                                                                                  "ck \xF6st"});

  std::string north = dirs_.Path("Norr \xC3\xB6");
  testsupport::MakeDirs(north);
  Download(north + "/N\xC3\xA4s 0601.ABC", 11, 0);
  Menu(10040);
  ASSERT_TRUE(Win("DATA_DIR_WIN"));
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(data_));
  Type("DATA_DIR_WIN", "DATA_DIR_CURR", north);  // the keys of its letters
  Click("DATA_DIR_WIN", "DATA_DIR_OK_BUTT");
  EXPECT_FALSE(Win("DATA_DIR_WIN"));
  // OK also makes the MERGE folder in the new directory, where the databases go.
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(north + "/MERGE")));
  // A search that may match only at position 0 is a "starts with" test. The preference file must
  // begin with this entry, and it holds the path in UTF-8 and not in the form the window shows.
  EXPECT_EQ(ReadFile(dirs_.Home() + "/dirpref.dat").rfind("BADM,A," + north + ",", 0), 0u);
  // The browser was opened before the change and is not reopened here, so the new path and rows
  // show that it was told of the new directory.
  EXPECT_EQ(Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_CURR_DIR")->Text(), Shown(north));
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO"),
            std::vector<std::string>{"N\xE4s 0601.ABC   \xC5sen \xD6    B\xE4"
                                     "ck \xF6st"});
  EXPECT_TRUE(Said().empty());

  // An empty field is refused and the window stays; Esc leaves it.
  Menu(10040);
  Type("DATA_DIR_WIN", "DATA_DIR_CURR", "");
  Click("DATA_DIR_WIN", "DATA_DIR_OK_BUTT");
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(782)});
  ASSERT_TRUE(Win("DATA_DIR_WIN"));
  Key("DATA_DIR_WIN", Qt::Key_Escape);
  EXPECT_FALSE(Win("DATA_DIR_WIN"));
}

TEST_F(SiteWindows, KnownListAddRemoveChooseAndBrowse) {
  Menu(10040);
  std::string south = dirs_.Path(
      "S\xC3\xB6"
      "der \xC3\xA5");
  // The test does not create this directory, so Add has to take one that is not on disk yet.
  Type("DATA_DIR_WIN", "DATA_DIR_CURR", south);
  Click("DATA_DIR_WIN", "DATA_DIR_ADD_BUTT");
  ASSERT_TRUE(Win("DIR_ENTRY_WIN"));
  // The entry window starts with what stood in the field of the directory window, so the user need
  // only confirm it.
  EXPECT_EQ(Child("DIR_ENTRY_WIN", "DIR_ENTRY_DIR")->Text(), Shown(south));
  Click("DIR_ENTRY_WIN", "DIR_ENTRY_OK_BUTT");
  EXPECT_FALSE(Win("DIR_ENTRY_WIN"));
  std::vector<platform::FilePath> known = GetKnownDataDirs();
  // A new directory goes to the end of the known list; the row index used further down depends on
  // this.
  ASSERT_EQ(known.back().Utf8(), south);
  auto shownKnown = [] {
    std::vector<std::string> rows;
    for (const platform::FilePath& dir : GetKnownDataDirs()) rows.push_back(Shown(dir.Utf8()));
    return rows;
  };
  // The helper reads the known directories afresh at each call, so the same comparison serves
  // after the add and after the removal.
  EXPECT_EQ(Rows("DATA_DIR_WIN", "DATA_DIR_LIST"), shownKnown());

  // Choosing a row (a single click) fills the field; nothing is current until OK.
  Type("DATA_DIR_WIN", "DATA_DIR_CURR", "");
  // Only a click, without the Enter that ChooseRow adds: filling the field must not need more than
  // the selection.
  EXPECT_TRUE(driver_.ClickRow("DATA_DIR_WIN", "DATA_DIR_LIST", int(known.size()) - 1));
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(south));
  platform::FilePath current;
  GetDataDir(current);
  EXPECT_EQ(current.Utf8(), data_);

  // Removing the current directory leaves it shown and current.
  int at = int(std::find(known.begin(), known.end(), platform::FilePath(data_)) - known.begin());
  ASSERT_LT(at, int(known.size()));
  // The field is emptied first, so that the path found in it afterwards must have been put back by
  // the removal.
  Type("DATA_DIR_WIN", "DATA_DIR_CURR", "");
  EXPECT_TRUE(driver_.SelectRow("DATA_DIR_WIN", "DATA_DIR_LIST", at));
  Click("DATA_DIR_WIN", "DATA_DIR_REMOVE_BUTT");
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(data_)), 0);
  EXPECT_EQ(Rows("DATA_DIR_WIN", "DATA_DIR_LIST"), shownKnown());
  // Being on the known list and being current are separate: the directory is gone from the list,
  // yet it is still shown, and the check at the end of the test finds it still current.
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(data_));

  // Browse opens at the site data directory and fills the field with the choice.
  const std::string browsed = dirs_.Path(
      "Bl\xC3\xA4"
      "ddrat \xC3\xB6");
  // One answer is scripted for two clicks on Browse. The first takes it and the second finds none,
  // which makes it the cancelled one.
  chooser_.Accept(browsed);
  Click("DATA_DIR_WIN", "DATA_DIR_BROWSE");
  ASSERT_EQ(chooser_.asked.size(), 1u);
  EXPECT_EQ(chooser_.asked[0].kind, ZafScriptedChooser::FOLDER);
  EXPECT_EQ(chooser_.asked[0].folder.title.Bytes(), LangText(730));
  EXPECT_EQ(chooser_.asked[0].folder.selected.Utf8(), data_);
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(browsed));
  // Cancel keeps what the user typed; Return leaves without a change.
  Click("DATA_DIR_WIN", "DATA_DIR_BROWSE");
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(browsed));
  Click("DATA_DIR_WIN", "DATA_DIR_CANCEL");
  EXPECT_FALSE(Win("DATA_DIR_WIN"));
  GetDataDir(current);
  EXPECT_EQ(current.Utf8(), data_);
}

// A directory whose name Windows-1252 cannot show whole ("Łódź") is shown with '?' and
// still made current as it is when chosen from the list, not as the text shows it.
TEST_F(SiteWindows, ChosenDirectoryIsTakenAsItIsNotAsItShows) {
  // Windows-1252 has ó and å but neither Ł nor ź, so the window can show this name only as "?ód?
  // å". The field's text is therefore not enough to find the directory again.
  const std::string lodz = dirs_.Path(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA \xC3\xA5");
  testsupport::MakeDirs(lodz);
  ASSERT_EQ(AddKnownDataDir(platform::FilePath(lodz)), 0);
  Menu(10040);
  std::vector<platform::FilePath> known = GetKnownDataDirs();
  int row = int(std::find(known.begin(), known.end(), platform::FilePath(lodz)) - known.begin());
  ASSERT_LT(row, int(known.size()));
  ChooseRow("DATA_DIR_WIN", "DATA_DIR_LIST", row);
  EXPECT_EQ(Child("DATA_DIR_WIN", "DATA_DIR_CURR")->Text(), Shown(lodz));
  Click("DATA_DIR_WIN", "DATA_DIR_OK_BUTT");
  EXPECT_FALSE(Win("DATA_DIR_WIN"));
  platform::FilePath current;
  GetDataDir(current);
  EXPECT_EQ(current.Utf8(), lodz);
  // Had the shown text been used as the path, OK would have made a directory with question marks
  // in its name.
  EXPECT_FALSE(
      platform::IsDirectory(platform::FilePath(dirs_.Path("?\xC3\xB3"
                                                          "d? \xC3\xA5"))));

  // The same through the entry window of Add.
  Menu(10040);
  const std::string other = dirs_.Path(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA 2");
  testsupport::MakeDirs(other);
  chooser_.Accept(other);
  Click("DATA_DIR_WIN", "DATA_DIR_BROWSE");
  // The real path has to pass through two windows here, from the field Browse filled to the entry
  // window and on to the known list, without being read back from the text on the way.
  Click("DATA_DIR_WIN", "DATA_DIR_ADD_BUTT");
  Click("DIR_ENTRY_WIN", "DIR_ENTRY_OK_BUTT");
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(other)), 1);
  Key("DATA_DIR_WIN", Qt::Key_Escape);
  EXPECT_TRUE(Said().empty());
}

// A directory longer than the field's typing room is taken whole, by OK and by Add: a cut
// path would name (and make) another directory.
TEST_F(SiteWindows, ABrowsedLongDirectoryIsTakenWhole) {
  // At 400 characters the path is well past the 230 of the fixture's own data directory.
  const std::string deep = testsupport::LongDirectory(dirs_.Path("Djup \xC3\xB6"), 400);
  Menu(10040);
  chooser_.Accept(deep);
  Click("DATA_DIR_WIN", "DATA_DIR_BROWSE");
  Click("DATA_DIR_WIN", "DATA_DIR_OK_BUTT");
  EXPECT_TRUE(Said().empty());
  EXPECT_FALSE(Win("DATA_DIR_WIN"));
  platform::FilePath current;
  GetDataDir(current);
  EXPECT_EQ(current.Utf8(), deep);
  // The MERGE folder has to be made under the full path, at the far end.
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(deep + "/MERGE")));

  // This one lies below the directory that has just become current, so it is longer still.
  const std::string other = deep + "/andra \xC3\xB6";
  testsupport::MakeDirs(other);
  Menu(10040);
  chooser_.Accept(other);
  Click("DATA_DIR_WIN", "DATA_DIR_BROWSE");
  Click("DATA_DIR_WIN", "DATA_DIR_ADD_BUTT");
  Click("DIR_ENTRY_WIN", "DIR_ENTRY_OK_BUTT");
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(other)), 1);
  Key("DATA_DIR_WIN", Qt::Key_Escape);
  // Nothing was made at a cut path.
  std::vector<std::string> made;
  // The folders are collected first and judged afterwards, so the walk is over before any check
  // reports.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dirs_.Path("Djup \xC3\xB6")))
    if (entry.is_directory()) made.push_back(entry.path().string());
  // Each folder found must be on the way down to deep (its path is the beginning of deep) or be
  // deep or lie below it (deep is the beginning of its path). A cut path is itself a beginning of
  // deep, so what gives it away is a folder made under it, such as MERGE.
  for (const std::string& dir : made)
    EXPECT_TRUE(deep.compare(0, dir.size(), dir) == 0 || dir.compare(0, deep.size(), deep) == 0) << dir;
}

TEST_F(SiteWindows, DatabaseRowsOpenTheSiteWindowWithTheFilesBlocks) {
  SiteContent south;
  south.siteId = kSiteId;
  south.location = kLocation;
  // 33 readings at 1440 minutes are 33 days, so the last falls 32 days after May 3, on June 4. The
  // row below shows this as 5/3/3 - 6/4/3, the year 2003 as a single 3.
  south.channels = {Channel(4, UNIT_FT, 1440, At(2003, 5, 3, 0, 0), 33)};
  south.events = {"EVENTS:", "POWER ON", "DONE"};
  ASSERT_TRUE(WriteSite(data_ + "/MERGE/" + kDatabase, south));
  // The edit copy has the same file name as the database and lies in EDIT beside MERGE. The site
  // window is opened on the pair.
  ASSERT_TRUE(WriteSite(data_ + "/EDIT/" + kDatabase, south));
  Menu(10037);  // open databases
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  EXPECT_EQ(Win("RP_SITE_DIR_WIN")->Title(), LangText(340));
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO"),
            std::vector<std::string>{"\xC5sen \xD6    000  5/3/3    - 6/4/3    B\xE4"
                                     "ck \xF6st"});
  // With databases listed, the button for changing the folder cannot be used.
  EXPECT_TRUE(Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_MOD")->Disabled());

  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 0);
  ASSERT_TRUE(Win("SITE_MAIN_WIN"));
  // No program block: the settings message; the events button shows the events.
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(780)});
  Click("SITE_MAIN_WIN", "SITE_MAIN_EVENTS");
  // Only the line between "EVENTS:" and "DONE" is shown; the heading and the end mark of the block
  // are left out.
  EXPECT_EQ(Child("SITE_MAIN_WIN", "SITE_MAIN_INFO")->Text(), "POWER ON\n");
  Click("SITE_MAIN_WIN", "SITE_MAIN_VIEW");
  Click("SITE_MAIN_WIN", "SITE_MAIN_EDIT");
  Click("SITE_MAIN_WIN", "SITE_MAIN_REPORT");
  // View opens the database read-only, Edit opens the edit copy for changes, and Report gets both
  // paths. The list is compared whole, so opening the site window must not have caused a call of
  // its own.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "table " + data_ + "/MERGE/" + kDatabase,
                       "table " + data_ + "/EDIT/" + kDatabase + " edit",
                       "report " + data_ + "/MERGE/" + kDatabase + " 1 2 " + data_ + "/EDIT/" + kDatabase,
                   }));
  // The graph setup is not installed yet: the user is told so.
  Click("SITE_MAIN_WIN", "SITE_MAIN_GRAPH");
  EXPECT_EQ(Said(), std::vector<std::string>{"Funktion ej inlaggd"});

  // Return leaves the browser open; after a graph the user is back at the main window.
  Click("SITE_MAIN_WIN", "SITE_MAIN_RETURN");
  EXPECT_FALSE(Win("SITE_MAIN_WIN"));
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 0);
  Said();
  ZafEventStruct graphClosed = ZafEvent(EV_GRAPH_CLOSED);
  // The serial is taken while the site window is still open, since the event must reach that very
  // window.
  graphClosed.target = Win("SITE_MAIN_WIN")->Serial();
  UseSiteDatabase = 0;
  zafEventManager->Put(graphClosed);
  Drain();
  EXPECT_FALSE(Win("SITE_MAIN_WIN"));
  // Unlike Return, the end of a graph closes the browser as well as the site window.
  EXPECT_FALSE(Win("RP_SITE_DIR_WIN"));
  EXPECT_EQ(zafWindowManager->First(), main_);
}

// A site that fails to load is named with the reason.
TEST_F(SiteWindows, ASiteThatFailsToLoadIsToldWithTheReason) {
  // Opening a FIFO for reading normally waits until something writes to it. The load therefore has
  // to refuse it by its type before reading, or this test would hang.
  const std::string fifo = data_ + "/0520.123";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SiteFile file;
  // LoadSite is static and tells the user itself, so it can be tried without a site window and its
  // caller need not add a message.
  EXPECT_FALSE(SiteMainWindow::LoadSite(platform::FilePath(fifo), file));
  EXPECT_EQ(Said(), std::vector<std::string>{"Failed to load site file\n" + platform::Utf8ToCp1252(fifo) +
                                             "\nnot a regular file: a FIFO"});
}

// Realistic downloads (a flow meter, 30 channels, a year of one-minute values, a Swedish
// site id): each is listed with its site id and location under the heading's words, and
// the flow meter's site window shows its program listing.
TEST_F(SiteWindows, RealisticSitesAreListedUnderTheirHeadingAndOpen) {
  using testsupport::SiteFixture;
  for (SiteFixture f :
       {SiteFixture::FlowMeter12, SiteFixture::Channels30, SiteFixture::YearOfMinutes, SiteFixture::Swedish})
    ASSERT_FALSE(testsupport::WriteSiteFixture(f, data_).empty());
  Menu(10024);
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  const std::string heading = Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_LBL")->Text();
  const std::vector<std::string> rows = Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO");
  // The size is asserted because a row is chosen by its index below.
  ASSERT_EQ(rows.size(), 4u);
  // The column comes from the heading itself and not from a fixed number, so the widths may change
  // as long as the heading and the rows change together.
  const size_t idColumn = heading.find(LangText(428));
  for (const std::string& row : rows) {
    // The file name ends at the first blank, so this works only for fixtures whose file names have
    // no blanks in them.
    const std::string name = row.substr(0, row.find(' '));
    SCOPED_TRACE(name);
    for (SiteFixture f :
         {SiteFixture::FlowMeter12, SiteFixture::Channels30, SiteFixture::YearOfMinutes, SiteFixture::Swedish}) {
      const testsupport::SiteFixtureInfo& info = testsupport::SiteFixtureOf(f);
      if (info.fileName != name) continue;
      EXPECT_EQ(row.find(info.siteIdCp1252), idColumn);
      // The fixture keeps the location in UTF-8 but the site id already in Windows-1252, so only
      // the location is converted before the search.
      EXPECT_EQ(row.find(platform::Utf8ToCp1252(info.location)), heading.find("Placering"));
    }
  }
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 1);  // 02010800.412, the flow meter
  ASSERT_TRUE(Win("SITE_MAIN_WIN"));
  EXPECT_NE(Child("SITE_MAIN_WIN", "SITE_MAIN_INFO")->Text().find("PRIMARY DEVICE TYPE 20"), std::string::npos);
}

TEST_F(SiteWindows, SiteWindowKeysWithTheExtendedKeyboard) {
  Download(data_ + "/0520.123", 10, 0);
  Menu(10024);
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 0);
  ASSERT_TRUE(Win("SITE_MAIN_WIN"));
  Said();
  // The function keys below are tried with this global switch on: F4 shows the events, F11 only
  // gives a message and F10 opens the channel table.
  LaptopKeysActive = true;
  UseSiteDatabase = 0;
  Key("SITE_MAIN_WIN", Qt::Key_F4);
  EXPECT_EQ(Child("SITE_MAIN_WIN", "SITE_MAIN_INFO")->Text(), "POWER ON\n");
  Key("SITE_MAIN_WIN", Qt::Key_F11);
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(641)});
  Key("SITE_MAIN_WIN", Qt::Key_F10);
  // A single call, without " edit": the table of a plain site file is opened read-only, and the
  // F11 before it opened nothing.
  EXPECT_EQ(calls, std::vector<std::string>{"table " + data_ + "/0520.123"});
  Key("SITE_MAIN_WIN", Qt::Key_Escape);
  EXPECT_FALSE(Win("SITE_MAIN_WIN"));
  // Esc closes the site window alone and goes back to the list.
  EXPECT_TRUE(Win("RP_SITE_DIR_WIN"));
  EXPECT_TRUE(Said().empty());
}

TEST_F(SiteWindows, DeleteAsksDeletesAndReportsAFailure) {
  Download(data_ + "/0520.123", 10, 0);
  Download(data_ + "/0521.123", 11, 0);
  Menu(10038);  // delete site files
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  EXPECT_EQ(Win("RP_SITE_DIR_WIN")->Title(), LangText(507));

  // No keeps the file.
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 1);
  ASSERT_EQ(messages_.shown.size(), 1u);
  // The question names the full path as the window can show it, so the user sees which file will
  // go. No answer was scripted here, which counts as No.
  EXPECT_EQ(messages_.shown[0].text, std::string(LangText(507)) + "\r\n\r\n" + Shown(data_) + "/0521.123?");
  Said();
  EXPECT_TRUE(platform::FileExists(platform::FilePath(data_ + "/0521.123")));

  // A failed delete is reported and the row stays (a directory took the file's place).
  ASSERT_EQ(std::remove((data_ + "/0521.123").c_str()), 0);
  testsupport::MakeDirs(data_ + "/0521.123");
  // The file inside matters: an empty directory could be removed like a file, but one with
  // contents cannot, so the delete is sure to fail.
  testsupport::WriteFile(data_ + "/0521.123/x", "x");
  messages_.answers = {ANSWER_YES};
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 1);
  std::vector<std::string> said = Said();
  // The first message is the question and the second the failure, which must name the path.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[1].find(Shown(data_ + "/0521.123")), std::string::npos) << said[1];
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO").size(), 2u);
  // The inner file goes first, since the directory can be removed only when it is empty. The site
  // file is then written again under the same name, so the row still in the list stands for a real
  // file.
  std::remove((data_ + "/0521.123/x").c_str());
  std::remove((data_ + "/0521.123").c_str());
  Download(data_ + "/0521.123", 11, 0);

  // Yes deletes the file and its row; the row above becomes current.
  messages_.answers = {ANSWER_YES};
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 1);
  EXPECT_FALSE(platform::FileExists(platform::FilePath(data_ + "/0521.123")));
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO"), std::vector<std::string>{"0520.123       \xC5sen \xD6    B\xE4"
                                                                                  "ck \xF6st"});
  // Row 1 of two was deleted, so the current row moves to 0 and does not point past the end.
  EXPECT_EQ(dynamic_cast<ZafVtList*>(Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO"))->CurrentIndex(), 0);

  // Esc leaves the browser and the main window takes back its database mode.
  UseSiteDatabase = 1;
  Key("RP_SITE_DIR_WIN", Qt::Key_Escape);
  EXPECT_FALSE(Win("RP_SITE_DIR_WIN"));
  EXPECT_EQ(UseSiteDatabase, 0);
}

TEST_F(SiteWindows, ExportRowsOpenTheReportAndSubDirectoriesAreChosenInside) {
  ProgramSettings.useSiteSubDir = 1;
  // The number alone is set; the folder it stands for is named with "Site-" in front, here
  // Site-1234.
  ASSERT_EQ(SetSiteSubDir(platform::WinText("1234")), 0);
  Download(data_ + "/Site-1234/0520.123", 10, 0);
  Menu(10013);  // export site files to text
  ASSERT_TRUE(Win("RP_SITE_DIR_WIN"));
  EXPECT_EQ(Win("RP_SITE_DIR_WIN")->Title(), LangText(356));
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO").size(), 1u);
  ChooseRow("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO", 0);
  // One path and kind 0: an export from a site file has no edit copy to pass along.
  EXPECT_EQ(calls, std::vector<std::string>{"report " + data_ + "/Site-1234/0520.123 0"});

  // A folder outside any "Site-" folder is refused; one inside switches the list.
  chooser_.Accept(data_ + "/TEXT");
  Click("RP_SITE_DIR_WIN", "RP_SITE_DIR_MOD");
  ASSERT_EQ(chooser_.asked.size(), 1u);
  // The chooser is rooted at the data directory, so the choice is kept within it; whether the
  // folder is a site folder is checked only afterwards.
  EXPECT_EQ(chooser_.asked[0].folder.root.Utf8(), data_);
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(786)});
  testsupport::MakeDirs(data_ + "/Site-77");
  chooser_.Accept(data_ + "/Site-77");
  Click("RP_SITE_DIR_WIN", "RP_SITE_DIR_MOD");
  EXPECT_EQ(Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_CURR_DIR")->Text(), Shown(data_ + "/Site-77"));
  EXPECT_TRUE(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO").empty());

  // A site folder with Swedish letters (named in UTF-8) is listed as it is; no second
  // folder appears beside it.
  std::string vaxjo = data_ +
                      "/Site-V\xC3\x84XJ\xC3\x96 \xC3\x85"
                      "1";
  testsupport::MakeDirs(vaxjo);
  Download(vaxjo + "/0601.ABC", 11, 0);
  chooser_.Accept(vaxjo);
  Click("RP_SITE_DIR_WIN", "RP_SITE_DIR_MOD");
  EXPECT_EQ(Child("RP_SITE_DIR_WIN", "RP_SITE_DIR_CURR_DIR")->Text(), Shown(vaxjo));
  EXPECT_EQ(Rows("RP_SITE_DIR_WIN", "RP_SITE_DIR_INFO").size(), 1u);
  std::vector<std::string> siteDirs;
  for (const auto& e : std::filesystem::directory_iterator(data_))
    if (e.path().filename().string().rfind("Site-", 0) == 0) siteDirs.push_back(e.path().string());
  // A directory walk gives its entries in no fixed order, so they are sorted before the
  // comparison. In byte order the names come as 1234, 77 and V.
  std::sort(siteDirs.begin(), siteDirs.end());
  EXPECT_EQ(siteDirs, (std::vector<std::string>{data_ + "/Site-1234", data_ + "/Site-77", vaxjo}));
}

TEST_F(SiteWindows, ImportIntoTheDatabasesThroughTheChooser) {
  // Two days that follow each other, with readings from 0 and from 1000, so that the merged result
  // shows which file each value came from.
  std::string first = Download(dirs_.Path("first.abc"), 10, 0);
  std::string second = Download(dirs_.Path("second.abc"), 11, 1000);
  for (const std::string& file : {first, second}) {
    // The answer must be waiting before the menu event, because the chooser is asked while that
    // event is handled.
    chooser_.Accept(file);
    Menu(10811);  // the database bar's import
    ASSERT_TRUE(Win("MERGE_NAME_WIN"));
    // The database is named after the site id inside the file and not after first.abc or
    // second.abc, so both files go to the same one.
    EXPECT_EQ(Child("MERGE_NAME_WIN", "MERGE_NAME_DATABASE")->Text(), Shown(data_ + "/MERGE/" + kDatabase));
    Click("MERGE_NAME_WIN", "MERGE_NAME_OK");
    EXPECT_FALSE(Win("MERGE_NAME_WIN"));
    // The database is merged first and its edit copy second, each with its own message. The texts
    // are compared letter by letter, so their spelling here must stay that of the program.
    EXPECT_EQ(Said(),
              (std::vector<std::string>{"Database update successfull!!", "Edit database update successfull!!"}));
  }
  EXPECT_EQ(chooser_.asked[0].kind, ZafScriptedChooser::OPEN_FILE);
  EXPECT_EQ(chooser_.asked[0].file.directory.Utf8(), data_);
  EXPECT_EQ(chooser_.asked[0].file.title.Bytes(), LangText(613));
  // Loads the file from disk each time, so the checks see what was really saved. It gives the
  // values of the first channel, or none when there is no channel.
  auto points = [](const std::string& path) {
    SiteFile f;
    EXPECT_TRUE(f.Load(platform::FilePath(path)));
    ChannelList c;
    f.GetChannels(c);
    return c.Count() ? c.At(0)->values : std::vector<float>{};
  };
  std::vector<float> expected;
  for (int i = 0; i < 96; ++i) expected.push_back(float(i));
  for (int i = 0; i < 96; ++i) expected.push_back(1000.0f + float(i));
  // The files are joined in time order to 192 values, 0 to 95 and then 1000 to 1095. Whole numbers
  // this small are exact in a float, so comparing for equality is sound.
  EXPECT_EQ(points(data_ + "/MERGE/" + kDatabase), expected);
  EXPECT_EQ(points(data_ + "/EDIT/" + kDatabase), expected);

  // The same file again adds nothing.
  chooser_.Accept(second);
  Menu(10032);
  Click("MERGE_NAME_WIN", "MERGE_NAME_OK");
  EXPECT_EQ(points(data_ + "/MERGE/" + kDatabase), expected);
  EXPECT_EQ(points(data_ + "/EDIT/" + kDatabase), expected);

  // Cancel merges nothing; a file that is no site file opens no window.
  Said();
  chooser_.Accept(first);
  Menu(10032);
  Key("MERGE_NAME_WIN", Qt::Key_Escape);
  EXPECT_FALSE(Win("MERGE_NAME_WIN"));
  EXPECT_TRUE(Said().empty());
  testsupport::WriteFile(dirs_.Path("junk"), "junk");
  chooser_.Accept(dirs_.Path("junk"));
  Menu(10032);
  EXPECT_FALSE(Win("MERGE_NAME_WIN"));
  // One message and no window: on this way in, the file is tried before the merge window is
  // opened.
  EXPECT_EQ(Said().size(), 1u);
}

// A database's FlowLink copy that cannot be written is reported after the merge's own
// message; the merge stands and the edit file is merged and exported as usual.
TEST_F(SiteWindows, MergedFileWhoseFlowLinkCopyCannotBeWrittenIsReported) {
  ProgramSettings.flowLinkDumpEnabled = 1;
  const std::string site = Download(dirs_.Path("first.abc"), 10, 0);
  // A directory with the very name of the copy makes it impossible to create that file, while the
  // database beside it can still be written.
  testsupport::MakeDirs(data_ + "/MERGE/" + kDatabase + ".fl.csv");
  chooser_.Accept(site);
  Menu(10811);
  ASSERT_TRUE(Win("MERGE_NAME_WIN"));
  Click("MERGE_NAME_WIN", "MERGE_NAME_OK");
  // The switch is global and is turned off as soon as the merge is done, before any check can end
  // the test.
  ProgramSettings.flowLinkDumpEnabled = 0;
  EXPECT_FALSE(Win("MERGE_NAME_WIN"));
  // The order is part of the check: the failure comes between the two merge messages, so it did
  // not stop the edit copy from being merged.
  EXPECT_EQ(Said(), (std::vector<std::string>{
                        "Database update successfull!!",
                        "ERROR: Cannot create " + Shown(data_ + "/MERGE/" + kDatabase) + ".fl.csv\nIs a directory",
                        "Edit database update successfull!!"}));
  SiteFile merged;
  EXPECT_TRUE(merged.Load(platform::FilePath(data_ + "/MERGE/" + kDatabase)));
  // The edit copy gets its own export, and since nothing blocks that name the file must be there.
  EXPECT_TRUE(platform::FileExists(platform::FilePath(data_ + "/EDIT/" + kDatabase + ".fl.csv")));
}

TEST_F(SiteWindows, MergeWindowWithoutADatabaseOffersOnlyReturn) {
  // As a download window opens it on a file that cannot be loaded.
  testsupport::WriteFile(dirs_.Path("junk"), "junk");
  // Called through the bound service and not the menu. The import entry gives only a message for
  // such a file, while this way opens the window and explains the trouble in it.
  AppServices().siteData.openMergeNameWindow(platform::FilePath(dirs_.Path("junk")));
  ASSERT_TRUE(Win("MERGE_NAME_WIN"));
  EXPECT_EQ(Child("MERGE_NAME_WIN", "MERGE_NAME_INFO_MERGE")->Text(), LangText(789));
  // With OK hidden, the user cannot start a merge that has no database to go to.
  EXPECT_FALSE(Child("MERGE_NAME_WIN", "MERGE_NAME_OK")->Visible());
  // No site id can be read from the file, so the field shows its path instead.
  EXPECT_EQ(Child("MERGE_NAME_WIN", "MERGE_NAME_SITE_NAME")->Text(), Shown(dirs_.Path("junk")));
  UseSiteDatabase = 1;
  Click("MERGE_NAME_WIN", "MERGE_NAME_CANCEL");
  EXPECT_FALSE(Win("MERGE_NAME_WIN"));
  EXPECT_EQ(UseSiteDatabase, 0);  // the main window took back its database mode
  EXPECT_TRUE(Said().empty());
}

TEST_F(SiteWindows, ImportIntoTheDataDirectory) {
  std::string file = Download(dirs_.Path("M\xC3\xA4t 0520.123"), 10, 0);
  chooser_.Accept(file);
  Menu(10016);
  // The copy keeps the file's name and must match the original byte for byte. The import asks
  // again after each file, and the missing second answer ends it.
  EXPECT_EQ(ReadFile(data_ + "/M\xC3\xA4t 0520.123"), ReadFile(file));
  // The copy chosen again is in place: nothing is asked or copied; cancel ends the loop.
  chooser_.Accept(data_ + "/M\xC3\xA4t 0520.123");
  Menu(10016);
  EXPECT_TRUE(Said().empty());
  Menu(10016);
  // None of these imports may leave the program in database mode.
  EXPECT_EQ(UseSiteDatabase, 0);
}

TEST_F(SiteWindows, UnitListOnAKitList) {
  // The list stands alone, without a window around it, so the unit functions are tried on the bare
  // control.
  ZafVtList list(0, 0, 20, 5);
  FillUnitList(4, &list, UNIT_FT);
  EXPECT_EQ(list.Count(), 4);
  // Filling the list also selects the unit passed in. Feet is the third of four entries, so its
  // index is 2, and reading the selection back gives the same code again.
  EXPECT_EQ(list.CurrentIndex(), 2);
  EXPECT_EQ(UnitCodeOfListItem(&list), UNIT_FT);
  // A null list gives 0. The cast gives the null pointer the list's type.
  EXPECT_EQ(UnitCodeOfListItem(static_cast<ZafVtList*>(nullptr)), 0);
}

}  // namespace
