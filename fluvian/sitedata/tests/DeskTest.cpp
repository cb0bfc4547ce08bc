// The logic behind the site-data windows: unit lists, the site browser's rows, the
// data-directory actions and the merge name step with the import loops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirActions.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/MergeName.h"
#include "fluvian/sitedata/SiteBrowser.h"
#include "fluvian/sitedata/SiteWindowText.h"
#include "fluvian/sitedata/UnitList.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/SiteBuilder.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using testsupport::Shown;

// Keeps the rows in memory. The current row starts at -1, meaning none, and rows.at throws on a
// bad index, so reading a row that does not exist fails the test instead of going unnoticed.
struct FakeList : UnitListControl {
  std::vector<std::string> rows;
  int current = -1;
  int Count() const override { return int(rows.size()); }
  void AddText(const std::string& text) override { rows.push_back(text); }
  void SetCurrentIndex(int index) override { current = index; }
  int CurrentIndex() const override { return current; }
  std::string RowText(int index) const override { return rows.at(size_t(index)); }
};

TEST(UnitListTest, FillsTheChannelsUnitsAndReadsTheCurrentOne) {
  struct Case {
    int type;
    uint16_t current;
    std::vector<std::string> rows;
    int currentRow;
    uint16_t read;
  } cases[] = {
      {4, UNIT_FT, {"in.", "cm", "ft", "m"}, 2, UNIT_FT},   // level: the current unit
      {4, UNIT_CFS, {"in.", "cm", "ft", "m"}, 0, UNIT_IN},  // not offered: the first
      {2, UNIT_MM, {"in.", "cm", "mm"}, 2, UNIT_MM},        // rain: "mm" third
      {0, UNIT_FT, {}, -1, 0},
      {52, UNIT_FT, {}, -1, 0},
  };
  // Filling and reading back are checked together: a type without units leaves the list empty with
  // no current row, and reading such a list gives unit 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeList list;
    FillUnitList(c.type, list, c.current);
    EXPECT_EQ(list.rows, c.rows);
    EXPECT_EQ(list.current, c.currentRow);
    EXPECT_EQ(UnitCodeOfListItem(&list), c.read);
  }
  // Rows already in the list stay in front; the current row is among the new ones.
  FakeList list;
  list.rows = {"x"};
  // The new rows are C and F at 1 and 2, so F is current at 2. An index counted from the first
  // added row would give 1 and select C.
  FillUnitList(1, list, UNIT_F);
  EXPECT_EQ(list.current, 2);
  EXPECT_EQ(UnitCodeOfListItem(&list), UNIT_F);
  list.current = 0;  // "x" is no unit
  EXPECT_EQ(UnitCodeOfListItem(&list), 0);
  // Reading from no list at all gives 0 as well, the same as a row that names no unit.
  EXPECT_EQ(UnitCodeOfListItem(nullptr), 0);
}

// Gives each test its own home and a current data directory with a long, non-ASCII path, and
// records what the user is told in ui_. Paths in data_ are UTF-8, so expected paths can be built
// by appending to it.
class Desk : public ::testing::Test {
 protected:
  // The program directory and the directory list must be set up before SetDataDir, which changes
  // that list and its file. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ProgramSettings.useSiteSubDir = 0;
    ProgramSettings.flowLinkDumpEnabled = 0;
    SetProgramDir(platform::FilePath(dirs_.Home() + "/fluvian"));
    ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")), 0);
    // Swedish letters and a blank, 200+ characters, as our users' data directories can be.
    data_ = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 230);
    ASSERT_EQ(SetDataDir(platform::FilePath(data_)), 0);
  }
  // ProgramSettings is global and outlives the test, so an option that a test turned on would
  // otherwise reach the next one.
  void TearDown() override {
    ProgramSettings.useSiteSubDir = 0;
    ProgramSettings.flowLinkDumpEnabled = 0;
  }
  // Reads back the first channel of a site file. It is returned by value because the list it
  // stands in dies with this function; a file without channels gives a default record, so callers
  // check pointCount before they index values.
  static ChannelRecord Points(const std::string& path) {
    SiteFile f;
    EXPECT_TRUE(f.Load(platform::FilePath(path))) << path;
    ChannelList c;
    f.GetChannels(c);
    return c.Count() ? *c.At(0) : ChannelRecord{};
  }
  // Texts in the order they were shown. Tests clear ui_.messages between steps, so a comparison
  // covers the messages of one step and also fails on an unexpected extra one.
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& m : ui_.messages) out.push_back(m.text);
    return out;
  }
  testsupport::TestDirs dirs_;
  RecordingUi ui_;
  std::string data_;
};

TEST_F(Desk, BrowserRowsForSiteFilesAndDatabases) {
  SiteContent north;
  // 33 readings one day apart span 32 days, which from 3 May ends on 4 June; the database rows
  // below show these as 5/3/3 and 6/4/3.
  north.channels = {Channel(4, UNIT_FT, 1440, At(2003, 5, 3, 0, 0), 33)};  // to 4 June
  SiteContent south = north;
  south.siteId = "12345678";
  // The first channel lies in 2004 and the second is the level channel of 2003. The row is
  // expected to show the second one's dates, so neither the first channel nor the span of both
  // will do.
  south.channels = {Channel(7, UNIT_FT, 15, At(2004, 1, 2, 0, 0), 4), north.channels[0]};
  ASSERT_TRUE(WriteSite(data_ + "/0520.123", north));
  ASSERT_TRUE(WriteSite(data_ + "/0601.ABC", south));
  WriteFile(data_ + "/notes.txt", "not a site file");
  ASSERT_TRUE(WriteSite(data_ + "/MERGE/12345678.001", south));
  SiteContent none;
  // A database without a logged channel still gets a row, with 0/0/0 for both dates.
  none.channels = {Channel(50, UNIT_CFS, 15, At(2004, 1, 2, 0, 0), 4)};  // no logged channel
  ASSERT_TRUE(WriteSite(data_ + "/MERGE/9.000", none));
  // Swedish letters and blanks take one column each: the file is named in UTF-8, the site
  // id and location are Windows-1252 in the file, the row is Windows-1252.
  SiteContent vaxjo = north;
  // The literal is broken after \xC5 because a hex escape takes in all hex digits that follow:
  // \xC51 would be read as one number, too large for a char.
  vaxjo.siteId =
      "V\xC4XJ\xD6 \xC5"
      "1";
  vaxjo.location = "\xC5n \xF6st";
  ASSERT_TRUE(WriteSite(data_ + "/\xC3\x85"
                                "by \xC3\xA4.123",
                        vaxjo));
  ASSERT_TRUE(WriteSite(data_ + "/MERGE/\xC3\x85"
                                "by \xC3\xA4.001",
                        vaxjo));

  struct Row {
    std::string text, path, editPath;
  };
  // An empty editDirectory asks for the rows of site files, which carry no edit path. With one
  // given, the rows are databases with number and dates, and editPath is the same file name under
  // that directory.
  struct Case {
    std::string directory, editDirectory;
    std::vector<Row> rows;
  } cases[] = {
      {data_,
       "",
       {{"0520.123       1234      Loc", data_ + "/0520.123", ""},
        {"0601.ABC       12345678  Loc", data_ + "/0601.ABC", ""},
        {"\xC5"
         "by \xE4.123      V\xC4XJ\xD6 \xC5"
         "1  \xC5n \xF6st",
         data_ + "/\xC3\x85"
                 "by \xC3\xA4.123",
         ""}}},
      {data_ + "/MERGE",
       data_ + "/EDIT",
       {{"12345678  001  5/3/3    - 6/4/3    Loc", data_ + "/MERGE/12345678.001", data_ + "/EDIT/12345678.001"},
        {"9         000  0/0/0    - 0/0/0    Loc", data_ + "/MERGE/9.000", data_ + "/EDIT/9.000"},
        {"\xC5"
         "by \xE4     001  5/3/3    - 6/4/3    \xC5n \xF6st",
         data_ + "/MERGE/\xC3\x85"
                 "by \xC3\xA4.001",
         data_ + "/EDIT/\xC3\x85"
                 "by \xC3\xA4.001"}}},
      {dirs_.Path("missing"), "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::vector<SiteDirRow> rows =
        ListSiteDirRows(platform::FilePath(c.directory), platform::FilePath(c.editDirectory));
    // The loop indexes both vectors with i, so a difference in length has to end the test here. It
    // also shows that notes.txt gives no row and that a missing directory gives an empty list.
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text.Bytes(), c.rows[i].text);
      EXPECT_EQ(rows[i].path.Utf8(), c.rows[i].path);
      EXPECT_EQ(rows[i].editPath.Utf8(), c.rows[i].editPath);
    }
  }
  // Each word of the heading starts where its column starts in the rows above.
  std::string location = LangText(427);
  // The heading is searched for the word without the last character of this text.
  location.pop_back();
  const struct {
    bool databases;
    std::string word, row, value;
  } columns[] = {
      {false, LangText(539), cases[0].rows[0].text, "0520.123"},
      {false, LangText(428), cases[0].rows[0].text, "1234"},
      {false, location, cases[0].rows[0].text, "Loc"},
      {true, LangText(428), cases[1].rows[0].text, "12345678"},
      {true, LangText(93), cases[1].rows[0].text, "5/3/3"},
      {true, location, cases[1].rows[0].text, "Loc"},
  };
  for (const auto& c : columns) {
    SCOPED_TRACE(c.word);
    // Equal offsets mean equal columns, as Windows-1252 takes one byte for each character. In the
    // site-file rows the id starts at 15 and the location at 25; in the database rows the dates
    // start at 15 and the location at 35.
    EXPECT_EQ(SiteDirHeading(c.databases).find(c.word), c.row.find(c.value)) << SiteDirHeading(c.databases);
  }
}

TEST_F(Desk, RowsKeepPathsTheirTextCannotHold) {
  // A long name is cut in no column: the row's path is the file's own.
  SiteContent site;
  site.channels = {Channel(4, UNIT_FT, 15, At(2004, 1, 2, 0, 0), 4)};
  // The name has 33 characters, far more than the 15 columns that stand before the site id in a
  // row.
  std::string name = "download-from-the-north-weir.site";
  ASSERT_TRUE(WriteSite(data_ + "/" + name, site));
  std::vector<SiteDirRow> rows = ListSiteDirRows(platform::FilePath(data_));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path.Utf8(), data_ + "/" + name);
  // rfind with position 0 looks at the start alone, so this asks that the text begins with the
  // whole name.
  EXPECT_EQ(rows[0].text.Bytes().rfind(name, 0), 0u);
}

TEST_F(Desk, DeletingARow) {
  // The text is left empty because deleting goes by the two paths, not by what the row shows.
  auto databaseRow = [](const std::string& merge, const std::string& edit) {
    return SiteDirRow{platform::WinText(), platform::FilePath(merge), platform::FilePath(edit)};
  };
  SiteDirRow row = databaseRow(data_ + "/MERGE/1234.000", data_ + "/EDIT/1234.000");
  WriteFile(row.path.Utf8(), "m");
  WriteFile(row.editPath.Utf8(), "e");
  std::string error;
  EXPECT_TRUE(DeleteSiteRowFiles(row, error));
  EXPECT_FALSE(platform::FileExists(row.path));
  EXPECT_FALSE(platform::FileExists(row.editPath));
  // Already gone counts as deleted.
  EXPECT_TRUE(DeleteSiteRowFiles(row, error));

  // A file the system will not remove (here a directory that took the file's place) is
  // reported with its path and reason, and the database stays whole with its edit copy,
  // whichever of the two is stuck.
  for (bool editStuck : {false, true}) {
    SCOPED_TRACE(editStuck ? "edit copy stuck" : "database stuck");
    SiteDirRow stuck = databaseRow(data_ + "/MERGE/1235.000", data_ + "/EDIT/1235.000");
    // The two paths swap roles between the rounds: bad is the one that cannot be removed, good the
    // one that must survive.
    const std::string& bad = editStuck ? stuck.editPath.Utf8() : stuck.path.Utf8();
    const std::string& good = editStuck ? stuck.path.Utf8() : stuck.editPath.Utf8();
    testsupport::MakeDirs(bad);
    // The file inside matters: an empty directory could be removed by std::remove, and then the
    // deletion would succeed.
    WriteFile(bad + "/x", "x");
    WriteFile(good, "kept");
    EXPECT_FALSE(DeleteSiteRowFiles(stuck, error));
    EXPECT_NE(error.find(Shown(bad)), std::string::npos) << error;
    EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
    EXPECT_EQ(testsupport::ReadFile(good), "kept");
    // A refused deletion must not leave a file with the temporary prefix in either directory,
    // where it would stay behind unseen.
    for (const char* dir : {"/MERGE", "/EDIT"})
      for (const auto& e : std::filesystem::directory_iterator(data_ + dir))
        EXPECT_EQ(e.path().filename().string().find(platform::kTempFilePrefix), std::string::npos) << e.path();
    // The next round uses the same two paths the other way round, so both must be gone first.
    std::filesystem::remove_all(bad);
    std::filesystem::remove_all(good);
  }

  // The row that moves up into the gap becomes current; after the last row was deleted it is the
  // new last one. Deleting row 2 with 2 left gives 1, and an empty list gives -1.
  struct Case {
    int deleted, remaining, current;
  } cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 1}, {0, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(RowAfterDelete(c.deleted, c.remaining), c.current);
}

TEST_F(Desk, SiteSubDirectoryChoice) {
  // The prefix is matched without regard to case, and a folder deeper down still belongs to its
  // site. The data directory itself, a bare "Site-", another folder such as TEXT and a site folder
  // under some other directory name no site.
  struct Case {
    std::string chosen;
    bool ok;
    std::string id;
  } cases[] = {
      {data_ + "/Site-1234", true, "1234"},
      {data_ + "/site-1234", true, "1234"},
      {data_ + "/Site-1234/deeper", true, "1234"},
      // Folder names are UTF-8, site ids Windows-1252 (VÄXJÖ Å1); a name no site id can
      // hold (Łódź) names no site.
      {data_ + "/Site-V\xC3\x84XJ\xC3\x96 \xC3\x85"
               "1",
       true,
       "V\xC4XJ\xD6 \xC5"
       "1"},
      {data_ + "/Site-\xC5\x81\xC3\xB3"
               "d\xC5\xBA",
       false, ""},
      {data_, false, ""},
      {data_ + "/Site-", false, ""},
      {data_ + "/TEXT", false, ""},
      {dirs_.Path("other/Site-1234"), false, ""},
  };
  for (const Case& c : cases) {
    platform::WinText id;
    EXPECT_EQ(SiteIdOfSubDir(platform::FilePath(data_), platform::FilePath(c.chosen), id), c.ok) << c.chosen;
    // The id is compared just on success; what it holds after a refusal is not fixed by this test.
    if (c.ok) {
      EXPECT_EQ(id.Bytes(), c.id) << c.chosen;
    }
  }
}

TEST_F(Desk, DataDirectoryActions) {
  std::string north = dirs_.Path("North");
  // The directory does not exist yet: saving it creates it with its MERGE folder, makes it current
  // and writes it to dirpref.dat, all without a message.
  EXPECT_EQ(SaveNewCurrDir(platform::FilePath(north)), 0);
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(north + "/MERGE")));
  EXPECT_EQ(CurrentDataDirText().Utf8(), north);
  // Fields in dirpref.dat are separated by commas, so the leading comma makes the match begin at
  // the start of a field.
  EXPECT_NE(ReadFile(dirs_.Home() + "/dirpref.dat").find("," + north), std::string::npos);
  EXPECT_TRUE(ui_.messages.empty());

  // Both refusals return 62, so the message is what tells an empty path from one that is a file.
  struct Case {
    std::string directory;
    int gives;
    std::string message;
  } cases[] = {
      {"", 62, LangText(782)},
      {dirs_.Path("file"), 62, LangText(527)},
  };
  WriteFile(dirs_.Path("file"), "x");
  for (const Case& c : cases) {
    ui_.messages.clear();
    EXPECT_EQ(SaveNewCurrDir(platform::FilePath(c.directory)), c.gives);
    EXPECT_EQ(Said(), std::vector<std::string>{c.message});
  }
  // The refused choices have left the current directory alone.
  EXPECT_EQ(CurrentDataDirText().Utf8(), north);

  ui_.messages.clear();
  std::string south = dirs_.Path("South");
  EXPECT_TRUE(AddDataDirEntry(platform::FilePath(south)));
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(south)), 1);
  EXPECT_FALSE(AddDataDirEntry(platform::FilePath()));
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(394)});
  EXPECT_TRUE(RemoveDataDirEntry(platform::FilePath(south)));
  EXPECT_EQ(IsKnownDataDir(platform::FilePath(south)), 0);
  // The entry went in the call before, so a second removal finds nothing and returns false.
  EXPECT_FALSE(RemoveDataDirEntry(platform::FilePath(south)));

  // A full list: adding says so and leaves the list; OK still makes the directory current.
  for (int i = int(GetKnownDataDirs().size()); i < kMaxKnownDataDirs; ++i)
    ASSERT_TRUE(AddDataDirEntry(platform::FilePath(dirs_.Path("d" + std::to_string(i)))));
  ui_.messages.clear();
  EXPECT_FALSE(AddDataDirEntry(platform::FilePath(dirs_.Path("one-more"))));
  // The reason follows the general text for a failed addition. Compare the empty path above, which
  // gets the general text alone.
  EXPECT_EQ(Said(), std::vector<std::string>{std::string(LangText(394)) + ":  " + LangText(99)});
  ui_.messages.clear();
  EXPECT_EQ(SaveNewCurrDir(platform::FilePath(dirs_.Path("one-more"))), 0);
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(302)});
  EXPECT_EQ(CurrentDataDirText().Utf8(), dirs_.Path("one-more"));
  EXPECT_EQ(GetKnownDataDirs().size(), size_t(kMaxKnownDataDirs));
}

class MergeStep : public Desk {
 protected:
  // 96 readings 15 minutes apart fill exactly one day, so downloads of neighbouring days meet
  // without gap or overlap. f gives the value for each index, which lets a test see from which
  // file a reading came. The file lies outside the data directory, as an imported one would.
  std::string Download(const std::string& name, int day, std::function<float(uint32_t)> f) {
    SiteContent site;
    site.channels = {Channel(4, UNIT_FT, 15, At(2003, 3, day, 0, 0), 96, f)};
    std::string path = dirs_.Path(name);
    EXPECT_TRUE(WriteSite(path, site));
    return path;
  }
};

TEST_F(MergeStep, MergesIntoDatabaseAndEditCopy) {
  std::string first = Download("first.abc", 10, [](uint32_t i) { return float(i); });
  std::string second = Download("second.abc", 11, [](uint32_t i) { return 1000.0f + float(i); });
  // Both files carry the same site id and so lead to the same database 1234.000: the first round
  // creates it and its edit copy, the second adds to them.
  for (const std::string& site : {first, second}) {
    MergeNameStep step{platform::FilePath(site)};
    ASSERT_TRUE(step.Found());
    EXPECT_EQ(step.DatabasePath().Utf8(), data_ + "/MERGE/1234.000");
    EXPECT_EQ(step.EditPath().Utf8(), data_ + "/EDIT/1234.000");
    step.Merge(true);
  }
  EXPECT_EQ(Said(), (std::vector<std::string>{"Database update successfull!!", "Edit database update successfull!!",
                                              "Database update successfull!!", "Edit database update successfull!!"}));
  for (const char* db : {"/MERGE/1234.000", "/EDIT/1234.000"}) {
    ChannelRecord c = Points(data_ + db);
    // values[191] is read below, so a wrong count must stop the test first.
    ASSERT_EQ(c.pointCount, 192u) << db;
    EXPECT_EQ(c.values[0], 0.0f);
    // Indexes 95 and 96 are the seam between the two days: 95 is the last reading of the first
    // file, 1000 the first of the second.
    EXPECT_EQ(c.values[95], 95.0f);
    EXPECT_EQ(c.values[96], 1000.0f);
    EXPECT_EQ(c.values[191], 1095.0f);
  }
  // The same file again adds nothing.
  std::string before = ReadFile(data_ + "/MERGE/1234.000");
  MergeNameStep again{platform::FilePath(second)};
  again.Merge(true);
  // Merging again keeps both copies alike at 192 readings, and the check on 1234.001 shows that no
  // second database was begun for the same site.
  EXPECT_EQ(Points(data_ + "/MERGE/1234.000").values, Points(data_ + "/EDIT/1234.000").values);
  EXPECT_EQ(Points(data_ + "/MERGE/1234.000").pointCount, 192u);
  EXPECT_FALSE(platform::FileExists(platform::FilePath(data_ + "/MERGE/1234.001")));
}

TEST_F(MergeStep, MessagesExportsAndRefusals) {
  std::string site = Download("first.abc", 10, [](uint32_t i) { return float(i); });
  {
    MergeNameStep step{platform::FilePath(site)};
    // With false nothing is merged: the user gets one message and no database file appears.
    step.Merge(false);
    EXPECT_EQ(Said(), std::vector<std::string>{LangText(326)});
    EXPECT_FALSE(platform::FileExists(step.DatabasePath()));
  }
  ui_.messages.clear();
  // With this option on, a merge also writes a .fl.csv file beside the database and another beside
  // the edit copy.
  ProgramSettings.flowLinkDumpEnabled = 1;
  {
    MergeNameStep step{platform::FilePath(site)};
    step.Merge(true);
  }
  EXPECT_TRUE(platform::FileExists(platform::FilePath(data_ + "/MERGE/1234.000.fl.csv")));
  EXPECT_TRUE(platform::FileExists(platform::FilePath(data_ + "/EDIT/1234.000.fl.csv")));

  // A failed edit merge is reported after the database's success (the edit file's place
  // was taken by a directory after the window found it).
  ui_.messages.clear();
  std::string site2 = Download("second.abc", 11, [](uint32_t i) { return float(i); });
  {
    // The order counts: the step must find the edit file first, and a directory takes its place
    // afterwards. The file inside keeps that directory from being removed like an empty one.
    MergeNameStep step{platform::FilePath(site2)};
    ASSERT_EQ(step.EditPath().Utf8(), data_ + "/EDIT/1234.000");
    ASSERT_EQ(std::remove(step.EditPath().c_str()), 0);
    testsupport::MakeDirs(step.EditPath().Utf8());
    WriteFile(step.EditPath().Utf8() + "/x", "x");
    step.Merge(true);
  }
  // The failure of the edit copy does not take back the message about the database, which was
  // merged before it.
  EXPECT_EQ(Said(), (std::vector<std::string>{"Database update successfull!!",
                                              "Error merging with edit file:\n" + Shown(data_ + "/EDIT/1234.000")}));

  // A database chosen as the file to import is never merged into itself.
  ui_.messages.clear();
  std::string beforeDb = ReadFile(data_ + "/MERGE/1234.000");
  {
    // The chosen file carries site id 1234, so the database found for it is the file itself.
    MergeNameStep step{platform::FilePath(data_ + "/MERGE/1234.000")};
    ASSERT_TRUE(step.Found());
    ASSERT_EQ(step.DatabasePath().Utf8(), data_ + "/MERGE/1234.000");
    step.Merge(true);
  }
  ASSERT_FALSE(ui_.messages.empty());
  // The start of the message is compared; what follows the path is left open. The ASSERT above
  // guards the access to the first message.
  EXPECT_EQ(ui_.messages[0].text.rfind("Error merging with database file:\n" + Shown(data_ + "/MERGE/1234.000"), 0),
            0u);
  EXPECT_EQ(ReadFile(data_ + "/MERGE/1234.000"), beforeDb);

  // No database for a file that is no site file.
  WriteFile(dirs_.Path("junk"), "junk");
  MergeNameStep junk{platform::FilePath(dirs_.Path("junk"))};
  EXPECT_FALSE(junk.Found());
  EXPECT_TRUE(junk.EditPath().empty());
}

TEST_F(MergeStep, ImportToDirectoryLoop) {
  std::string site = Download("0520.123", 10, [](uint32_t i) { return float(i); });
  WriteFile(dirs_.Path("junk"), "junk");
  std::vector<std::string> answers = {dirs_.Path("junk"), site};
  size_t next = 0;
  // Stands in for the file chooser: it hands out the answers in turn and returns false, as for a
  // cancelled choice, once they are used up. It captures by reference, so the steps below can
  // replace answers and set next back to 0.
  auto choose = [&](platform::FilePath& path) {
    if (next == answers.size()) return false;
    path = platform::FilePath(answers[next++]);
    return true;
  };
  // The junk file is refused and the chooser asked again; the site file is copied.
  EXPECT_EQ(RunImportToDirectory(choose), ImportCopyResult::Copied);
  // Both answers were taken, which shows that the refused junk file led to a second question.
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(ReadFile(data_ + "/0520.123"), ReadFile(site));
  // The copy chosen again lies in place: nothing is copied onto itself.
  answers = {data_ + "/0520.123"};
  next = 0;
  EXPECT_EQ(RunImportToDirectory(choose), ImportCopyResult::InPlace);
  answers.clear();
  next = 0;
  // Cancelling at once gives no result at all, distinct from the results for a copied file and one
  // already in place.
  EXPECT_EQ(RunImportToDirectory(choose), std::nullopt);
}

}  // namespace

namespace {

TEST(SiteWindowTextTest, BlocksStatusAndInfo) {
  auto list = [](std::initializer_list<const char*> lines) {
    StringList l;
    for (const char* s : lines) l.Add(s);
    return l;
  };
  // Heading and end mark are recognised in either case, and both may be absent. A list with
  // nothing but DONE is shown as an empty text, while an empty list returns false and leaves out
  // untouched, hence its start value "kept".
  struct Case {
    StringList lines;
    bool shown;
    std::string text;
  } cases[] = {
      {list({"PGM:", "UNITS=1", "DONE"}), true, "UNITS=1\r\n"},
      {list({"pgm:", "UNITS=1", "done"}), true, "UNITS=1\r\n"},
      {list({"UNITS=1", "MODE=2"}), true, "UNITS=1\r\nMODE=2\r\n"},
      {list({"DONE"}), true, ""},
      {list({}), false, "kept"},
  };
  for (const Case& c : cases) {
    std::string out = "kept";
    EXPECT_EQ(BlockText(c.lines, "PGM:", out), c.shown);
    EXPECT_EQ(out, c.text);
  }
  StatusList status;
  // Two characters are cut from the front of each status line: "  FLOW 4" becomes "FLOW 4", and
  // "ab" has nothing left and gives no line. The heading and DONE are dropped.
  for (const char* s : {"CURR:", "  LEVEL 1.23", "ab", "  FLOW 4", "DONE"}) status.Add(s);
  EXPECT_EQ(StatusText(status), "LEVEL 1.23\r\nFLOW 4\r\n");
  EXPECT_EQ(StatusText(StatusList{}), "");
  SoftwareRecord software;
  software.templateVersion = 2;
  software.loggerType = 7;
  software.fileVersion = 5;
  // The file version is printed as a decimal number with six places, unlike the two whole numbers
  // before it.
  EXPECT_EQ(InfoText(software), "Schablon:  2\r\nLogger typ:  7\r\nFil vers:  5.000000");
}

}  // namespace
