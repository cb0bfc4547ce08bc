// The report window, the report viewer and the channel table editor driven through the
// kit as a user drives them, offscreen.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>

#include "fluvian/presentation/ReportChoices.h"
#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/presentation/tests/ReportFixtures.h"
#include "fluvian/presentation/windows/ChannelTableWindow.h"
#include "fluvian/presentation/windows/PresentationServices.h"
#include "fluvian/presentation/windows/ReportViewerWindow.h"
#include "fluvian/presentation/windows/ReportWindow.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/testsupport/SiteFixtures.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/fixtures/SiteBuilder.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using testsupport::Shown;

using testsupport::ClippedTexts;

// The site file of the tests, named as our users' files may be: "Näs 0131.SIT".
const std::string kSiteName = "N\xC3\xA4s 0131.SIT";

class PresentationWindows : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    setenv("TZ", "UTC", 1);
    clock_ = std::make_unique<platform::VirtualClock>(platform::LocalTime{2007, 3, 1, 12, 0, 0, 0, 4});
    platform::SetClock(clock_.get());
    ProgramSettings.flowLinkDumpEnabled = 0;
    ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")), 0);
    // A data directory as our users can have it: Swedish letters, a blank, 200+ characters.
    data_ = testsupport::LongDirectory(dirs_.Path("M\xC3\xA4t data"), 230);
    ASSERT_EQ(SetDataDir(platform::FilePath(data_)), 0);
    SetZafChooser(&chooser_);
    site_ = data_ + "/" + kSiteName;
    ASSERT_TRUE(WriteFixture(Fixture::Mixed, site_));
    ReportWindowOpen = 0;
    LoadUserChannelNames();
  }
  void TearDown() override {
    SetTableDialogRunner(nullptr);
    SetZafChooser(nullptr);
    ShellTest::TearDown();
    platform::SetClock(nullptr);
  }
  ZafWindow* Win(const char* name) { return zafWindowManager->GetObject(name); }
  template <class T>
  T* Child(const char* window, const char* child) {
    ZafWindow* w = Win(window);
    return w ? dynamic_cast<T*>(w->GetObject(child)) : nullptr;
  }
  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const auto& m : messages_.shown) out.push_back(m.text);
    messages_.shown.clear();
    return out;
  }

  std::unique_ptr<platform::VirtualClock> clock_;
  std::string data_, site_;
  ZafScriptedChooser chooser_;
  testsupport::WindowDriver driver_;
};

// Answers the editor's modal dialogs in order.
struct DialogScript {
  std::deque<std::function<int(ZafDialogWindow&)>> steps;
  std::vector<std::string> titles;
  DialogScript() {
    SetTableDialogRunner([this](ZafDialogWindow& d) {
      titles.push_back(d.Title());
      if (steps.empty()) return int(ANSWER_RETURN);
      auto step = steps.front();
      steps.pop_front();
      return step(d);
    });
  }
};

TEST_F(PresentationWindows, TableEditorGoesToATimeChangesASpanAndSaves) {
  const std::string before = ReadFile(site_);
  DialogScript script;
  std::vector<std::string> channels;
  script.steps.push_back([&](ZafDialogWindow& d) {
    auto* list = d.Get<ZafComboBox>("CHANNEL_LIST");
    for (int i = 0; list && i < list->Count(); ++i) channels.push_back(list->Item(i)->Text());
    list->SetCurrentIndex(0);
    return int(ANSWER_YES);
  });
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  ASSERT_EQ(channels.size(), 3u);
  EXPECT_EQ(channels[0].substr(50), "1");
  EXPECT_EQ(channels[2].substr(0, 50).find("Niv"), 0u);
  auto* window = dynamic_cast<ChannelTableWindow*>(Win("CHANNEL_TABLE"));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Title(), Shown(kSiteName));
  ChannelValueTable* table = window->Table();
  ASSERT_EQ(table->RowCount(), 96);
  EXPECT_EQ(table->CellText(3, 2), "4.3000");
  EXPECT_EQ(table->CellText(0, 1), "12:15");
  EXPECT_LT(table->RowsLoaded(), 96);  // rows are built as they are shown

  // Go to 18:07 on the first day: the nearest row is 18:00.
  script.steps.push_back([](ZafDialogWindow& d) {
    d.Get<ZafDate>("GOTO_DATE")->SetDateValue({2007, 1, 31});
    d.Get<ZafTime>("GOTO_TIME")->SetTimeValue({18, 7, 0});
    return -2999;
  });
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_GOTO"));
  driver_.Run();
  EXPECT_EQ(table->CurrentRow(), 23);

  // Subtract 1.5 from 18:00 to 19:00; the return button changes nothing.
  script.steps.push_back([](ZafDialogWindow& d) {
    d.Get<ZafDate>("FROM_DATE")->SetDateValue({2007, 1, 31});
    d.Get<ZafTime>("FROM_TIME")->SetTimeValue({18, 0, 0});
    d.Get<ZafDate>("TO_DATE")->SetDateValue({2007, 1, 31});
    d.Get<ZafTime>("TO_TIME")->SetTimeValue({19, 0, 0});
    d.Get<ZafReal>("VALUE_FIELD")->SetRealValue(1.5);
    return int(ANSWER_SUBTRACT);
  });
  script.steps.push_back([](ZafDialogWindow& d) {
    d.Get<ZafReal>("VALUE_FIELD")->SetRealValue(100);
    return int(ANSWER_RETURN);
  });
  const std::vector<float> old = window->Model().Values();
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_MODIFY"));
  driver_.Run();
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_MODIFY"));
  driver_.Run();
  for (size_t i = 0; i < old.size(); ++i)
    EXPECT_FLOAT_EQ(window->Model().Value(i), i >= 23 && i <= 27 ? float(-1.5 + double(old[i])) : old[i]) << i;
  EXPECT_EQ(table->CellText(23, 2), "2.8000");
  // One value typed into its cell.
  ASSERT_TRUE(table->SetCellText(0, 2, "12.5"));
  EXPECT_EQ(window->Model().Value(0), 12.5f);
  EXPECT_EQ(window->Model().Value(1), old[1]);

  ProgramSettings.flowLinkDumpEnabled = 1;
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_SAVE"));
  driver_.Run();
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(326)});
  // The FlowLink export is renewed with the saved values.
  EXPECT_NE(ReadFile(site_ + ".fl.csv").find("12.5"), std::string::npos);
  SiteFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(site_)));
  ChannelList list;
  ASSERT_TRUE(file.GetChannels(list));
  EXPECT_EQ(list.At(0)->values, window->Model().Values());
  std::string after = ReadFile(site_), expected = before;
  ASSERT_EQ(after.size(), before.size());
  const size_t offset = window->Model().DataOffset();
  after.erase(offset, 96 * 4);
  expected.erase(offset, 96 * 4);
  EXPECT_EQ(after, expected);
  EXPECT_EQ(script.titles, (std::vector<std::string>{LangText(606), LangText(603), LangText(605), LangText(605)}));

  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_CLOSE"));
  driver_.Run();
  EXPECT_FALSE(Win("CHANNEL_TABLE"));
}

// A FlowLink copy that cannot be written is reported with its path and reason before the
// save's own message; the values are saved all the same.
TEST_F(PresentationWindows, TableSaveWhoseFlowLinkCopyCannotBeWrittenIsReported) {
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow& d) {
    d.Get<ZafComboBox>("CHANNEL_LIST")->SetCurrentIndex(0);
    return int(ANSWER_YES);
  });
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  auto* window = dynamic_cast<ChannelTableWindow*>(Win("CHANNEL_TABLE"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Table()->SetCellText(0, 2, "12.5"));
  testsupport::MakeDirs(site_ + ".fl.csv");
  ProgramSettings.flowLinkDumpEnabled = 1;
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_SAVE"));
  driver_.Run();
  EXPECT_EQ(Said(), (std::vector<std::string>{"ERROR: Cannot create " + Shown(site_) + ".fl.csv\nIs a directory",
                                              LangText(326)}));
  SiteFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(site_)));
  ChannelList list;
  ASSERT_TRUE(file.GetChannels(list));
  EXPECT_EQ(list.At(0)->values[0], 12.5f);
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_CLOSE"));
  driver_.Run();
}

// The table's title is the file's name as a window shows it ("Mät 0131.SIT").
TEST_F(PresentationWindows, TableTitleIsTheFileNameAsTheWindowShowsIt) {
  const std::string site = data_ + "/M\xC3\xA4t 0131.SIT";
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, site));
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(site), false);
  driver_.Run();
  ASSERT_TRUE(Win("CHANNEL_TABLE"));
  EXPECT_EQ(Win("CHANNEL_TABLE")->Title(), "M\xE4t 0131.SIT");
  EXPECT_TRUE(driver_.PressKey("CHANNEL_TABLE", "TABLE_CLOSE", Qt::Key_Space));
  driver_.Run();
}

TEST_F(PresentationWindows, TableViewerHasNoSaveAndFailuresOpenNothing) {
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(site_), false);
  driver_.Run();
  ASSERT_TRUE(Win("CHANNEL_TABLE"));
  EXPECT_FALSE(Child<ZafButton>("CHANNEL_TABLE", "TABLE_SAVE"));
  EXPECT_FALSE(Child<ZafButton>("CHANNEL_TABLE", "TABLE_MODIFY"));
  EXPECT_TRUE(Child<ZafButton>("CHANNEL_TABLE", "TABLE_GOTO"));
  EXPECT_TRUE(driver_.PressKey("CHANNEL_TABLE", "TABLE_CLOSE", Qt::Key_Space));
  driver_.Run();
  EXPECT_FALSE(Win("CHANNEL_TABLE"));

  // The return button of the chooser: nothing opens, nothing is said.
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  EXPECT_FALSE(Win("CHANNEL_TABLE"));
  EXPECT_TRUE(Said().empty());

  ShowChannelTable(platform::FilePath(data_ + "/none.SIT"), false);
  EXPECT_EQ(Said(), std::vector<std::string>{std::string(LangText(789)) + "\n" + Shown(data_) +
                                             "/none.SIT\nNo such file or directory"});
  EXPECT_FALSE(Win("CHANNEL_TABLE"));
}

TEST_F(PresentationWindows, EditCopyIsMadeFromTheMergeFileOnce) {
  testsupport::MakeDirs(data_ + "/EDIT");
  testsupport::MakeDirs(data_ + "/MERGE");
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, data_ + "/MERGE/" + kSiteName));
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(data_ + "/EDIT/" + kSiteName), true);
  driver_.Run();
  ASSERT_TRUE(Win("CHANNEL_TABLE"));
  EXPECT_EQ(ReadFile(data_ + "/EDIT/" + kSiteName), ReadFile(data_ + "/MERGE/" + kSiteName));
}

// The pages of a PDF as text.
std::string PdfText(const std::string& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  if (!p.waitForFinished(30000)) return {};
  return p.readAllStandardOutput().toStdString();
}

std::string Squeeze(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ') out += c;
  return out;
}

TEST_F(PresentationWindows, ViewerPagesALongReportAndPrintsEveryLine) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "Rad %03d  niv\345 %7.3f%s", i, i * 0.125, i % 7 ? "" : "  kontroll");
    lines.push_back(line);
    text += lines.back() + "\r\n";
  }
  const std::string report = data_ + "/TEXT/lang.txt";
  WriteFile(report, text);
  auto* viewer = new ReportViewerWindow(platform::FilePath(report), 80);
  zafWindowManager->Add(viewer);
  driver_.Run();
  ASSERT_EQ(viewer->Table()->RowCount(), 300);
  EXPECT_EQ(viewer->Table()->CellText(299, 0), lines[299]);
  EXPECT_EQ(viewer->Table()->CellText(0, 0), lines[0]);
  EXPECT_LT(viewer->Table()->RowsLoaded(), 300);
  // The working copy is private and not in the way of another viewer.
  EXPECT_NE(viewer->File().WorkingPath().Utf8().find("/TEXT/"), std::string::npos);
  EXPECT_EQ(ReadFile(viewer->File().WorkingPath().Utf8()).size(), 300u * 248);

  ZafPrinter printer;
  const std::string pdf = dirs_.Path("report.pdf");
  printer.SetOutputFile(platform::FilePath(pdf));
  chooser_.AcceptPrint(1, false);
  const int pages = viewer->Print(&printer);
  EXPECT_GT(pages, 1);
  // pdftotext places the words by their positions, so blanks are compared as one.
  const std::string printed = Squeeze(PdfText(pdf));
  for (const std::string& line : lines) {
    std::string utf8 = line;
    const size_t a = utf8.find('\345');
    if (a != std::string::npos) utf8.replace(a, 1, "\xc3\xa5");
    EXPECT_NE(printed.find(Squeeze(utf8) + "\n"), std::string::npos) << line;
  }

  // A report wider than the page asks first; no prints nothing.
  auto* wide = new ReportViewerWindow(platform::FilePath(report), 400);
  zafWindowManager->Add(wide);
  driver_.Run();
  ZafPrinter second;
  second.SetOutputFile(platform::FilePath(dirs_.Path("wide.pdf")));
  chooser_.AcceptPrint(1, false);
  EXPECT_EQ(wide->Print(&second), 0);
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(316)});
  EXPECT_FALSE(platform::FileExists(platform::FilePath(dirs_.Path("wide.pdf"))));
  ZafEventStruct close = ZafEvent(ReportViewerWindow::EV_VIEWER_CLOSE);
  close.target = wide->Serial();
  zafEventManager->Put(close);
  driver_.Run();

  const std::string working = viewer->File().WorkingPath().Utf8();
  EXPECT_TRUE(driver_.PressKey("VIEWER", "", Qt::Key_Escape));
  driver_.Run();
  EXPECT_FALSE(Win("VIEWER"));
  EXPECT_FALSE(std::filesystem::exists(working));
}

// A data directory whose name Windows-1252 cannot show whole ("Łódź") gets its report where
// the destination field's path points, not at the path its shown text would name.
TEST_F(PresentationWindows, ReportGoesWhereTheDestinationPointsNotWhereItsTextWould) {
  const std::string lodz = dirs_.Path(
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA \xC3\xA5");
  testsupport::MakeDirs(lodz);
  ASSERT_EQ(SetDataDir(platform::FilePath(lodz)), 0);
  const std::string site = lodz + "/0131.SIT";
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, site));
  zafWindowManager->Add(new ReportWindow(platform::FilePath(site), 1, false, platform::FilePath(), false));
  driver_.Run();
  EXPECT_EQ(Child<ZafString>("REP3_WIN", "REP_DEST_FILE")->Text(), Shown(lodz + "/TEXT/0131.SIT.txt"));
  messages_.answers.push_back(ANSWER_YES);
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_CREATE"));
  driver_.Run();
  EXPECT_TRUE(platform::FileExists(platform::FilePath(lodz + "/TEXT/0131.SIT.txt")));
  EXPECT_TRUE(Win("VIEWER"));
  EXPECT_EQ(Said(),
            std::vector<std::string>{std::string(LangText(364)) + ":\r\n   " + Shown(lodz + "/TEXT/0131.SIT.txt")});
}

// The browse dialog's filter names the destination's extension as windows show texts and
// matches file names by it as they are named.
TEST_F(PresentationWindows, BrowseFilterTakesTheDestinationsExtension) {
  zafWindowManager->Add(new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false));
  driver_.Run();
  EXPECT_TRUE(driver_.Type("REP3_WIN", "REP_DEST_FILE", data_ + "/rapport.\xC3\xA5r"));  // "rapport.år"
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_MODIFY"));
  driver_.Run();
  ASSERT_EQ(chooser_.asked.size(), 1u);
  ASSERT_EQ(chooser_.asked[0].file.filters.size(), 1u);
  EXPECT_EQ(chooser_.asked[0].file.filters[0].description.Bytes(), "Report files (*.\xE5r)");
  EXPECT_EQ(chooser_.asked[0].file.filters[0].pattern, "*.\xC3\xA5r");
}

TEST_F(PresentationWindows, ReportFromTheWindowEqualsTheEnginesReport) {
  ProgramSettings.reportKind = 0;
  ProgramSettings.reportHeaderFlags = HEADER_DESCRIPTION | HEADER_SITE_ID;
  auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(window);
  driver_.Run();
  EXPECT_TRUE(IsReportBusy());
  ASSERT_EQ(window->RowCount(), 3);
  // The rows hold the file's channels with their units current.
  EXPECT_EQ(Child<ZafButton>("REP3_WIN", "REP_CH1")->Text(), LangText(148));
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_CH3_UM")->Text(), "ft");
  EXPECT_FALSE(Child<ZafButton>("REP3_WIN", "REP_CH4"));                             // no logged flow, no flow rows
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_INTVAVG")->Count(), 4);              // none, 15, 30, 60
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_MISC_TOT_UM")->CurrentIndex(), 2);   // the program's gal
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_MISC_TOT_EXP")->CurrentIndex(), 3);  // x1000
  EXPECT_EQ(Child<ZafString>("REP3_WIN", "REP_HEADER_DESC")->Text(), "Bron vid kvarnen");
  EXPECT_TRUE(Child<ZafString>("REP3_WIN", "REP_HEADER_TITLE")->Disabled());

  // The rows below the first may lie outside the list's visible part.
  for (const char* row : {"REP_CH2", "REP_CH3"}) Child<ZafButton>("REP3_WIN", row)->SetSelected(true);
  for (const char* box :
       {"REP_CH1", "REP_CHKBOX_SPAN", "REP_MISC_CHKBOX_EVENTS", "REP_INCLUDE_HEADER", "REP_HEADER_CHKBOX_TITLE"})
    EXPECT_TRUE(driver_.Click("REP3_WIN", box)) << box;
  driver_.Run();
  EXPECT_FALSE(Child<ZafString>("REP3_WIN", "REP_HEADER_TITLE")->Disabled());
  EXPECT_TRUE(driver_.Type("REP3_WIN", "REP_STR1", "Temp"));
  EXPECT_TRUE(driver_.Type("REP3_WIN", "REP_STR2", "Regn"));
  EXPECT_TRUE(driver_.Type("REP3_WIN", "REP_STR3", "Niv\xc3\xa5"));  // keys are Unicode
  EXPECT_TRUE(driver_.Type("REP3_WIN", "REP_HEADER_TITLE", "Veckorapport"));
  Child<ZafDate>("REP3_WIN", "REP_DATA_START_DATE")->SetDateValue({2007, 1, 31});
  Child<ZafTime>("REP3_WIN", "REP_DATA_START_TIME")->SetTimeValue({12, 0, 0});
  for (auto [list, row] : {std::pair{"REP_DATA_SPAN", 4},
                           {"REP_DAY_START", 6},
                           {"REP_DAY_END", 18},
                           {"REP_INTVAVG", 1},
                           {"REP_MISC_COLWID", 1}})
    EXPECT_TRUE(driver_.ChooseRow("REP3_WIN", list, row)) << list;
  driver_.Run();

  messages_.answers.push_back(ANSWER_YES);
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_CREATE"));
  driver_.Run();
  const std::string written = data_ + "/TEXT/" + kSiteName + ".txt";  // the site file's extension is kept
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, std::string(LangText(364)) + ":\r\n   " + Shown(written));
  ASSERT_TRUE(Win("VIEWER"));  // the report is shown
  EXPECT_EQ(ProgramSettings.reportHeaderFlags, HEADER_DESCRIPTION | HEADER_SITE_ID | HEADER_TITLE);
  std::string name;
  GetUserChannelName(4, name);
  EXPECT_EQ(name, "Niv\345");

  // The engine on its own with the same settings.
  TextReportWriter writer{platform::FilePath(site_)};
  std::vector<ChannelSummary> channels(6);
  const int types[6] = {1, 2, 4, 49, 50, 51}, units[6] = {41, 7, 9, 0, 0, 0};
  const char* names[6] = {"Temp", "Regn", "Niv\345", "", "", ""};
  for (int i = 0; i < 6; ++i) {
    channels[size_t(i)].channelType = int16_t(types[i]);
    channels[size_t(i)].included = i < 3;
    channels[size_t(i)].unitCode = units[i];
    channels[size_t(i)].SetName(names[i]);
  }
  ReportHeaderRecord header;
  header.flags = HEADER_DESCRIPTION | HEADER_SITE_ID | HEADER_TITLE;
  header.description = "Bron vid kvarnen";
  header.title = "Veckorapport";
  ReportSettings settings;
  settings.startTime = DateTime(1, 31, 7, 12, 0);
  settings.endTime = DateTime(2, 1, 7, 12, 0);
  settings.dayStart = DateTime(0, 0, 0, 6, 0);
  settings.dayEnd = DateTime(0, 0, 0, 18, 0);
  settings.sections = REPORT_DATA | REPORT_SPAN | REPORT_EVENTS | REPORT_HEADER;
  settings.header = &header;
  settings.averagingInterval = 15;
  settings.channels = channels.data();
  settings.columnWidth = 10;
  settings.totalizerUnit = 4;
  settings.totalizerMultiplier = 1000;
  settings.outputPath = platform::FilePath(dirs_.Path("engine.txt"));
  ASSERT_EQ(writer.Generate(&settings, false), 0);
  const std::string expected = ReadFile(settings.outputPath.Utf8());
  EXPECT_NE(expected.find("Veckorapport"), std::string::npos);
  EXPECT_TRUE(testsupport::SameBytes(expected, ReadFile(written)));
}

// A report that fails is told with its file and reason; no viewer opens (it would show the
// previous report, or the site file itself) and the previous report stays as it was.
TEST_F(PresentationWindows, AFailedReportOpensNoViewerAndKeepsThePreviousReport) {
  const std::string written = data_ + "/TEXT/" + kSiteName + ".txt";
  testsupport::MakeDirs(data_ + "/TEXT");
  const std::string previous = "the previous report\r\n";
  const std::string siteBytes = ReadFile(site_);
  struct Case {
    const char* what;
    std::function<void(PresentationWindows&)> choose;
    std::string file, reason;  // named in the failure
  } const cases[] = {
      {"edited data without an edit copy",
       [](PresentationWindows& t) { EXPECT_TRUE(t.driver_.ChooseRow("REP3_WIN", "REP_MISC_COMBO_SRC", 1)); },
       data_ + "/EDIT/" + kSiteName, "No such file or directory"},
      {"the site file as the destination",
       [this](PresentationWindows& t) { EXPECT_TRUE(t.driver_.Type("REP3_WIN", "REP_DEST_FILE", site_)); }, site_,
       "its own site file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(written, previous);
    auto* window =
        new ReportWindow(platform::FilePath(site_), 1, true, platform::FilePath(data_ + "/EDIT/" + kSiteName), false);
    zafWindowManager->Add(window);
    driver_.Run();
    c.choose(*this);
    driver_.Run();
    messages_.shown.clear();
    messages_.answers.push_back(ANSWER_YES);
    EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_CREATE"));
    driver_.Run();
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 2u);  // the destination question, then the failure
    EXPECT_NE(said[1].find(Shown(c.file)), std::string::npos) << said[1];
    EXPECT_NE(said[1].find(c.reason), std::string::npos) << said[1];
    EXPECT_FALSE(Win("VIEWER"));
    EXPECT_EQ(ReadFile(written), previous);
    EXPECT_TRUE(testsupport::SameBytes(siteBytes, ReadFile(site_)));
    EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_DONE"));
    driver_.Run();
  }
}

TEST_F(PresentationWindows, AutomaticCsvReportIsWrittenUnaskedAndTheWindowCloses) {
  std::vector<std::string> log;
  OpenReportWindow(platform::FilePath(site_), 0, false, platform::FilePath(), true,
                   [&](const std::string& m) { log.push_back(m); });
  EXPECT_TRUE(IsReportBusy());
  driver_.Run();
  EXPECT_FALSE(Win("REP3_WIN"));
  EXPECT_FALSE(Win("VIEWER"));
  EXPECT_FALSE(IsReportBusy());
  EXPECT_TRUE(messages_.shown.empty());
  const std::string csv = data_ + "/TEXT/" + kSiteName + ".csv";
  ASSERT_TRUE(platform::FileExists(platform::FilePath(csv)));
  EXPECT_FALSE(platform::FileExists(platform::FilePath(data_ + "/TEXT/" + kSiteName + ".txt")));
  QProcess check;
  check.start("python3", {QString::fromStdString(testsupport::SourcePath("fluvian/presentation/tests/check_csv.py")),
                          QString::fromStdString(csv), ","});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString() << ReadFile(csv);
  // Every channel is in, the sample history too.
  const std::string bytes = ReadFile(csv);
  EXPECT_NE(bytes.find("\"Date\",\"Time\",\"Bottle\",\"Result\""), std::string::npos) << bytes.substr(0, 400);
}

TEST_F(PresentationWindows, TheBusyFlagFollowsTheWindowsLife) {
  struct Way {
    const char* what;
    std::function<void(PresentationWindows&, ZafWindow*)> close;
  } const ways[] = {
      {"the return button",
       [](PresentationWindows& t, ZafWindow*) { EXPECT_TRUE(t.driver_.Click("REP3_WIN", "REP_BUTT_DONE")); }},
      {"the kit's close",
       [](PresentationWindows&, ZafWindow* w) {
         ZafEventStruct close = ZafEvent(S_CLOSE);
         close.target = w->Serial();
         zafEventManager->Put(close);
       }},
      {"taken off the screen", [](PresentationWindows&, ZafWindow* w) { delete zafWindowManager->Subtract(w); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
    zafWindowManager->Add(window);
    driver_.Run();
    ASSERT_TRUE(IsReportBusy());
    way.close(*this, window);
    driver_.Run();
    EXPECT_FALSE(Win("REP3_WIN"));
    EXPECT_FALSE(IsReportBusy());
  }
  // Two windows: busy until both are gone.
  auto* first = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(first);
  zafWindowManager->Add(new ReportWindow(platform::FilePath(site_), 0, false, platform::FilePath(), false));
  driver_.Run();
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_DONE"));
  driver_.Run();
  EXPECT_TRUE(IsReportBusy());
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_DONE"));
  driver_.Run();
  EXPECT_FALSE(IsReportBusy());
}

TEST_F(PresentationWindows, NoToTheQuestionWritesNothingAndLaptopKeysWork) {
  LaptopKeysActive = true;
  auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(window);
  driver_.Run();
  EXPECT_EQ(Child<ZafButton>("REP3_WIN", "REP_BUTT_CREATE")->Text(), std::string(LangText(639)) + " (F2)");
  messages_.answers.push_back(ANSWER_NO);
  EXPECT_TRUE(driver_.PressKey("REP3_WIN", "", Qt::Key_F2));
  driver_.Run();
  EXPECT_EQ(messages_.shown.size(), 1u);
  EXPECT_FALSE(platform::FileExists(platform::FilePath(data_ + "/TEXT/" + kSiteName + ".txt")));
  EXPECT_FALSE(Win("VIEWER"));
  EXPECT_TRUE(driver_.PressKey("REP3_WIN", "", Qt::Key_Escape));
  driver_.Run();
  EXPECT_FALSE(Win("REP3_WIN"));
  EXPECT_FALSE(IsReportBusy());
}

TEST_F(PresentationWindows, TheDayWindowIsCheckedAndTheServicesAreBound) {
  PresentationServices services;
  BindPresentationServices(services);
  ASSERT_TRUE(services.openReportWindow && services.reportWindowOpen && services.showChannelTable);
  services.openReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  driver_.Run();
  EXPECT_TRUE(services.reportWindowOpen());
  EXPECT_TRUE(driver_.ChooseRow("REP3_WIN", "REP_DAY_START", 6));
  driver_.Run();
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_CREATE"));
  driver_.Run();
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(718)});
  EXPECT_FALSE(platform::FileExists(platform::FilePath(data_ + "/TEXT/" + kSiteName + ".txt")));
  EXPECT_FALSE(Win("VIEWER"));
}

}  // namespace

namespace {

// The Mixed site with its level logged as the flow channel (type 12) and a velocity.
void WriteFlowSite(const std::string& path) {
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, path));
  SiteFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(path)));
  ChannelList channels;
  ASSERT_TRUE(file.GetChannels(channels));
  ChannelList changed;
  for (size_t i = 0; i < channels.Count(); ++i) {
    ChannelRecord c = *channels.At(i);
    if (c.channelType == 4) {
      c.channelType = 12;
      changed.Add(c);
      c.channelType = 19;
      c.unitCode = 45;
    }
    changed.Add(c);
  }
  ASSERT_TRUE(file.SetChannels(std::move(changed)));
  SetSiteIdentity(file, "RIVER01", "Bron vid kvarnen");
  ASSERT_TRUE(file.Save(platform::FilePath(path)));
}

TEST_F(PresentationWindows, ComputedFlowsGetTheirRowsGroupsAndTheDeviceChooser) {
  ASSERT_NO_FATAL_FAILURE(WriteFlowSite(site_));
  std::vector<PrimaryDeviceRef> opened;
  AppServices().flow.openDeviceChooser = [&](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    EXPECT_EQ(mask, nullptr);
    opened.push_back(ref);
  };
  auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(window);
  driver_.Run();
  // Temperature, rain, level (the logged flow), velocity 1, then flows 1 to 3.
  EXPECT_EQ(window->RowCount(), 4);
  EXPECT_EQ(Child<ZafButton>("REP3_WIN", "REP_CH3")->Text(), LangText(176));
  EXPECT_EQ(Child<ZafButton>("REP3_WIN", "REP_CH5")->Text(), std::string(LangText(170)) + " 1");
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_CH5_UM")->Text(), "cfs");  // the file's flow unit
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_FLOW_LEVEL2")->Count(), 1);
  EXPECT_EQ(Child<ZafComboBox>("REP3_WIN", "REP_FLOW_VELOCITY3")->Current()->Value(), 19);
  auto* description = Child<ZafVtList>("REP3_WIN", "REP_FLOW_DEVICE1");
  ASSERT_TRUE(description && description->Count() > 0);
  EXPECT_EQ(window->Device(1).type, 1);  // every flow starts with the file's device
  EXPECT_FALSE(Child<ZafButton>("REP3_WIN", "REP_MISC_CHKBOX_PD")->Disabled());  // the program is stored

  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_FLOW_CHANGE2"));
  driver_.Run();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].type, &window->Device(1).type);
  // The chooser stores a head/flow table into flow 2 and says so.
  *opened[0].type = 17;
  *opened[0].tablePoints = 2;
  opened[0].table[0] = 0.5f, opened[0].table[1] = 1.0f, opened[0].table[100] = 2.0f, opened[0].table[101] = 4.0f;
  ZafEventStruct changed = ZafEvent(DEVICE_CHANGED);
  changed.target = window->Serial();
  zafEventManager->Put(changed);
  driver_.Run();
  EXPECT_EQ(window->Device(1).pointCount, 2);
  std::vector<std::string> rows;
  auto* list = Child<ZafVtList>("REP3_WIN", "REP_FLOW_DEVICE2");
  for (int i = 0; i < list->Count(); ++i) rows.push_back(list->Row(i)->Text());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[rows.size() - 2], "1   0.50      = 2.00     ");
  EXPECT_EQ(rows.back(), "2   1.00      = 4.00     ");
  EXPECT_EQ(window->Device(0).type, 1);  // the other flows keep theirs

  // The return button ends the window and its busy flag.
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_BUTT_DONE"));
  driver_.Run();
  EXPECT_FALSE(IsReportBusy());
}

// Every caption, list entry, date and number of the report window can be read whole:
// no child is narrower than it asks to be, and no child of a group covers its title.
TEST_F(PresentationWindows, TheReportWindowShowsItsTextsWhole) {
  ASSERT_NO_FATAL_FAILURE(WriteFlowSite(site_));
  auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(window);
  driver_.Run();
  QWidget* top = window->Widget();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(ClippedTexts(top), std::vector<std::string>{});
}

// The 24- and 12-hour buttons are a pair: choosing one clears the other, on the screen
// and in what the report takes.
TEST_F(PresentationWindows, TheHourFormatsExcludeEachOther) {
  auto* window = new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false);
  zafWindowManager->Add(window);
  driver_.Run();
  auto* h24 = Child<ZafButton>("REP3_WIN", "REP_MISC_CHKBOX_24H");
  auto* h12 = Child<ZafButton>("REP3_WIN", "REP_MISC_CHKBOX_12H");
  ASSERT_TRUE(h24 && h12);
  auto checked = [](ZafButton* b) { return qobject_cast<QAbstractButton*>(b->Widget())->isChecked(); };
  EXPECT_TRUE(checked(h24));
  EXPECT_FALSE(checked(h12));
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_MISC_CHKBOX_12H"));
  driver_.Run();
  EXPECT_TRUE(checked(h12) && h12->Selected());
  EXPECT_FALSE(checked(h24) || h24->Selected());
  EXPECT_TRUE(driver_.Click("REP3_WIN", "REP_MISC_CHKBOX_24H"));
  driver_.Run();
  EXPECT_TRUE(checked(h24) && h24->Selected());
  EXPECT_FALSE(checked(h12) || h12->Selected());
}

// The channel choice shows its current channel: the list is one line high and lies
// wholly inside its frame.
TEST_F(PresentationWindows, TheChannelChoiceShowsItsCurrentChannel) {
  DialogScript script;
  bool seen = false;
  script.steps.push_back([&](ZafDialogWindow& d) {
    auto* list = d.Get<ZafComboBox>("CHANNEL_LIST");
    EXPECT_NE(list, nullptr);
    if (!list) return int(ANSWER_RETURN);
    QWidget* w = list->Widget();
    QWidget* frame = w->parentWidget();
    EXPECT_LE(w->height(), w->sizeHint().height());
    EXPECT_LE(w->geometry().bottom(), frame->contentsRect().bottom());
    EXPECT_EQ(qobject_cast<QComboBox*>(w)->currentText().toStdString().substr(0, 10), "Temperatur");
    seen = true;
    return int(ANSWER_RETURN);
  });
  ShowChannelTable(platform::FilePath(site_), false);
  driver_.Run();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Win("CHANNEL_TABLE"), nullptr);  // return: nothing opens
}

// On a flow meter's twelve channels the choice shows each entry whole, its type numbers
// in one column (the fixed-pitch font), and the dialog stands in the middle of the screen.
TEST_F(PresentationWindows, TheChannelChoiceLinesUpItsTypeNumbersAndIsCentred) {
  const std::string site = testsupport::WriteSiteFixture(testsupport::SiteFixture::FlowMeter12, data_);
  DialogScript script;
  int entries = 0;
  script.steps.push_back([&](ZafDialogWindow& d) {
    auto* list = d.Get<ZafComboBox>("CHANNEL_LIST");
    if (!list) return int(ANSWER_RETURN);
    entries = list->Count();
    EXPECT_TRUE(QFontInfo(list->Widget()->font()).fixedPitch());
    EXPECT_EQ(testsupport::ClippedText(list->Widget()), "");
    int left, top, width, height;
    d.PixelRegion(left, top, width, height);
    EXPECT_GE(width, d.Client()->minimumWidth());
    const CenteredRegion r = CenterRegion(zafDisplay->Width(), zafDisplay->Height(), width, height);
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    return int(ANSWER_RETURN);
  });
  ShowChannelTable(platform::FilePath(site), false);
  driver_.Run();
  EXPECT_EQ(entries, 12);
}

// The channel choice takes Return for OK (the current channel's table opens) and Esc for
// its return button (nothing opens); Esc closes the table as its close button does.
TEST_F(PresentationWindows, TheChannelChoiceTakesReturnAndEsc) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    DialogScript script;
    script.steps.push_back([&](ZafDialogWindow& d) {
      QWidget* list = d.GetObject("CHANNEL_LIST")->Widget();
      QTimer::singleShot(0, [list, key] { QTest::keyClick(list, Qt::Key(key)); });
      return int(d.Control());
    });
    ShowChannelTable(platform::FilePath(site_), false);
    driver_.Run();
    EXPECT_EQ(Win("CHANNEL_TABLE") != nullptr, key == Qt::Key_Return) << key;
    if (Win("CHANNEL_TABLE")) {
      EXPECT_TRUE(driver_.PressKey("CHANNEL_TABLE", "TABLE", Qt::Key_Escape));
    }
    EXPECT_EQ(Win("CHANNEL_TABLE"), nullptr);
  }
}

// Esc in the open span list ("Tidsomr för data") closes the list and keeps the window
// with its choices.
TEST_F(PresentationWindows, EscInAnOpenListKeepsTheReportWindow) {
  LaptopKeysActive = true;
  zafWindowManager->Add(new ReportWindow(platform::FilePath(site_), 1, false, platform::FilePath(), false));
  driver_.Run();
  auto* span = qobject_cast<QComboBox*>(Child<ZafComboBox>("REP3_WIN", "REP_DATA_SPAN")->Widget());
  span->showPopup();
  ASSERT_TRUE(span->view()->isVisible());
  QTest::keyClick(span->view(), Qt::Key_Escape);
  driver_.Run();
  EXPECT_FALSE(span->view()->isVisible());
  EXPECT_TRUE(Win("REP3_WIN"));
}

// The channel list scrolls over its rows (rows + 2 lines past 8 rows, else 10): on a flow
// meter of twelve channels "Flöde 3", the last row, comes into view with the focus and
// can be ticked.
TEST_F(PresentationWindows, TheChannelListScrollsToItsLastRow) {
  ASSERT_NO_FATAL_FAILURE(WriteFlowSite(site_));
  const std::string meter = testsupport::WriteSiteFixture(testsupport::SiteFixture::FlowMeter12, data_);
  struct Case {
    std::string site;
    int rows, range;
    bool belowTheFrame;  // the last row lies past the list's frame at first
  } cases[] = {{site_, 7, 10, false}, {meter, 15, 17, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    auto* window = new ReportWindow(platform::FilePath(c.site), 1, false, platform::FilePath(), false);
    zafWindowManager->Add(window);
    driver_.Run();
    auto* list = Child<ZafScrolledWindow>("REP3_WIN", "REP_CHAN_WIN");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ScrollRange(), c.range);
    const std::string name = "REP_CH" + std::to_string(c.rows);
    auto* last = Child<ZafButton>("REP3_WIN", name.c_str());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Text(), std::string(LangText(170)) + " 3");
    auto* area = qobject_cast<QScrollArea*>(list->Widget());
    QWidget* box = last->Widget();
    auto inView = [&] {
      const QRect shown(QPoint(0, 0), area->viewport()->size());
      return shown.contains(QRect(box->mapTo(area->viewport(), QPoint(0, 0)), box->size()));
    };
    QCoreApplication::processEvents();
    EXPECT_EQ(inView(), !c.belowTheFrame);
    box->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(inView());
    EXPECT_TRUE(driver_.PressFocusKey("REP3_WIN", Qt::Key_Space));
    EXPECT_TRUE(last->Selected());
    zafWindowManager->CloseWindow(window);
  }
}

// Every column of the table shows its dates, times and values whole, on a year of
// one-minute values too: the window is as wide as its row numbers (to 525600) and columns
// need, nothing is scrolled sideways, and the table fills the window.
TEST_F(PresentationWindows, TheTableOfAYearFitsItsRowNumbersAndFillsItsWindow) {
  const std::string site = testsupport::WriteSiteFixture(testsupport::SiteFixture::YearOfMinutes, data_);
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(site), false);
  driver_.Run();
  auto* window = dynamic_cast<ChannelTableWindow*>(Win("CHANNEL_TABLE"));
  ASSERT_NE(window, nullptr);
  auto* view = qobject_cast<QTableView*>(window->Table()->Widget());
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(window->Table()->RowCount(), 525600);
  QApplication::processEvents();
  EXPECT_EQ(window->Table()->CellText(525599, 0).substr(0, 5), "Dec31");
  EXPECT_GE(view->verticalHeader()->width(), view->verticalHeader()->fontMetrics().horizontalAdvance("525600"));
  for (int c = 0; c < 3; ++c)
    EXPECT_GE(view->columnWidth(c), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c)) << c;
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view->geometry().bottom(), window->Client()->height() - 1);
  EXPECT_EQ(view->geometry().right(), window->Client()->width() - 1);
  // A taller window: the table follows it.
  int l, t, w, h;
  window->PixelRegion(l, t, w, h);
  window->SetPixelRegion(l, t, w, h + 40);
  QApplication::processEvents();
  EXPECT_EQ(view->geometry().bottom(), window->Client()->height() - 1);
}

// The go-to and change dialogs of the table show their dates, times and buttons whole.
TEST_F(PresentationWindows, TheTableDialogsShowTheirTextsWhole) {
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  std::vector<std::string> titles, clipped;
  auto look = [&](ZafDialogWindow& d) {
    titles.push_back(d.Title());
    for (const std::string& c : ClippedTexts(d.Widget())) clipped.push_back(d.Title() + ": " + c);
    return int(ANSWER_CANCEL);
  };
  script.steps.push_back(look);
  script.steps.push_back(look);
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  ASSERT_NE(Win("CHANNEL_TABLE"), nullptr);
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_GOTO"));
  driver_.Run();
  EXPECT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_MODIFY"));
  driver_.Run();
  EXPECT_EQ(titles.size(), 2u);
  EXPECT_EQ(clipped, std::vector<std::string>{});
}

// Every button of the editable table is reached with the keyboard: Tab leaves the table
// for the tool bar and goes along it, and Space presses the button that has the focus.
TEST_F(PresentationWindows, TheTableButtonsAreReachedWithTab) {
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  ZafWindow* window = Win("CHANNEL_TABLE");
  ASSERT_NE(window, nullptr);
  window->GetObject("TABLE")->Widget()->setFocus(Qt::TabFocusReason);
  for (const char* name : {"TABLE_GOTO", "TABLE_MODIFY"}) {
    QWidget* button = window->GetObject(name)->Widget();
    for (int i = 0; i < 8 && driver_.FocusWidget("CHANNEL_TABLE") != button; ++i)
      EXPECT_TRUE(driver_.PressFocusKey("CHANNEL_TABLE", Qt::Key_Tab));
    EXPECT_EQ(driver_.FocusWidget("CHANNEL_TABLE"), button) << name;
    EXPECT_TRUE(driver_.PressFocusKey("CHANNEL_TABLE", Qt::Key_Space));
  }
  EXPECT_EQ(script.titles, (std::vector<std::string>{LangText(606), LangText(603), LangText(605)}));
}

// A value still being typed into its cell when a tool-bar button is chosen is taken
// first: the save writes it, a change over a span starts from it.
TEST_F(PresentationWindows, AValueBeingTypedIsTakenByTheToolBarButtons) {
  DialogScript script;
  script.steps.push_back([](ZafDialogWindow&) { return int(ANSWER_YES); });
  ShowChannelTable(platform::FilePath(site_), true);
  driver_.Run();
  auto* window = dynamic_cast<ChannelTableWindow*>(Win("CHANNEL_TABLE"));
  ASSERT_NE(window, nullptr);
  auto* view = qobject_cast<QTableView*>(window->Table()->Widget());
  ASSERT_NE(view, nullptr);
  auto typeInto = [&](int row, const char* text) {
    const QModelIndex cell = view->model()->index(row, 2);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
  };
  typeInto(0, "12.5");
  ASSERT_TRUE(driver_.Click("CHANNEL_TABLE", "TABLE_SAVE"));
  EXPECT_EQ(Said(), std::vector<std::string>{LangText(326)});
  SiteFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(site_)));
  ChannelList list;
  ASSERT_TRUE(file.GetChannels(list));
  EXPECT_EQ(list.At(0)->values[0], 12.5f);

  typeInto(1, "20");
  script.steps.push_back([](ZafDialogWindow& d) {
    d.Get<ZafReal>("VALUE_FIELD")->SetRealValue(1.5);
    return int(ANSWER_ADD);
  });
  window->Modify();
  driver_.Run();
  EXPECT_FLOAT_EQ(window->Model().Value(1), 21.5f);
}

// A report wider than the screen stays inside the viewer's window, and its table scrolls
// sideways to the end of its longest line.
TEST_F(PresentationWindows, TheViewerScrollsAWideReportSideways) {
  const std::string line = "Datum" + std::string(230, ' ') + "SLUTKOLUMN";
  const std::string report = data_ + "/TEXT/bred.txt";
  WriteFile(report, line + "\r\n" + line + "\r\n");
  auto* viewer = new ReportViewerWindow(platform::FilePath(report), 246);
  zafWindowManager->Add(viewer);
  driver_.Run();
  QWidget* client = viewer->Client();
  auto* view = qobject_cast<QTableView*>(viewer->Table()->Widget());
  ASSERT_TRUE(client && view);
  client->window()->resize(640, 480);
  QCoreApplication::processEvents();
  driver_.Run();
  EXPECT_LE(client->window()->width(), 640);
  EXPECT_LE(view->geometry().right(), client->width());
  EXPECT_GE(view->columnWidth(0), view->fontMetrics().horizontalAdvance(QString::fromStdString(line)));
  EXPECT_GE(view->horizontalScrollBar()->maximum() + view->viewport()->width(), view->columnWidth(0));
}

}  // namespace
