/*
 * Checks what the kit draws by reading pixels, and what it prints by turning the PDF back into
 * text with pdftotext, which must be installed. The layout functions for lines, page starts, copy
 * order and margins are tested by themselves with plain numbers. The text printing tests then run
 * the whole path, from the print dialog through ZafTextPrinter to the file. Their fixture puts a
 * scripted chooser in place of the dialogs and collects error messages in a list, so no test waits
 * for a user.
 */
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "platform/kit/ZafChooser.h"
#include "platform/kit/ZafTextPrinter.h"
#include "platform/kit/tests/KitTestSupport.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

namespace {

class KitDrawTest : public KitTest {};

TEST_F(KitDrawTest, DrawsWithPaletteAndRegisteredColoursFontsAndClipping) {
  // A colour is registered at index 254 and its index kept for drawing; the request for index 1 is
  // refused with -1.
  int blue = zafDisplay->ColorRequest(254, 0, 0, 200);
  EXPECT_EQ(zafDisplay->ColorRequest(1, 0, 0, 0), -1);
  int courier = zafDisplay->RegisterFont("courier", 8);
  EXPECT_TRUE(zafDisplay->FontOf(courier).fixedPitch());

  QImage image(100, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  // Drawing calls go to the bound painter, so everything up to UnbindPainter lands in this image.
  zafDisplay->BindPainter(&p);
  // The setter answers the colour it replaces, which is black at the start.
  int old = zafDisplay->SetForeground(ZAF_CLR_DARKGRAY);
  EXPECT_EQ(old, ZAF_CLR_BLACK);
  zafDisplay->Rectangle(10, 10, 50, 40, 1, false);
  zafDisplay->SetBackground(blue);
  zafDisplay->Fill(60, 10, 70, 20);
  // The clip ends at column 79 while the line below runs to 99, so the line must show at column 70
  // and be missing at 90.
  zafDisplay->SetClip(0, 0, 79, 59);
  zafDisplay->SetForeground(ZAF_CLR_BLACK);
  zafDisplay->Line(0, 55, 99, 55);
  zafDisplay->ClearClip();
  zafDisplay->SetFont(courier);
  EXPECT_EQ(zafDisplay->TextWidth("WWW"), zafDisplay->TextWidth("iii"));  // fixed pitch
  // Unbound before the painter ends, so that the display is not left with a painter that can no
  // longer draw.
  zafDisplay->UnbindPainter();
  p.end();

  EXPECT_EQ(image.pixelColor(10, 10), QColor(0x80, 0x80, 0x80));
  // The far corner is part of the rectangle: both pairs of coordinates are inclusive.
  EXPECT_EQ(image.pixelColor(50, 40), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(image.pixelColor(30, 25), QColor(Qt::white));  // not filled
  EXPECT_EQ(image.pixelColor(65, 15), QColor(0, 0, 200));
  EXPECT_EQ(image.pixelColor(70, 55), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(90, 55), QColor(Qt::white));  // clipped
  zafDisplay->FreeColor(blue);
  // An index that has been freed reads as black.
  EXPECT_EQ(zafDisplay->ColorOf(blue), QColor(Qt::black));
}

TEST_F(KitDrawTest, PrintsTextToAPdfFile) {
  testsupport::TestDirs dirs;
  std::string pdf = dirs.Path("out.pdf");
  ZafPrinter printer;
  // The file is set first, since it is what lets PrintDialog succeed without showing anything.
  printer.SetOutputFile(platform::FilePath(pdf));
  ASSERT_TRUE(printer.PrintDialog(nullptr));  // no dialog for a file
  ASSERT_TRUE(printer.BeginJob("Rapport"));
  printer.SetFont(zafDisplay->RegisterFont("courier", 10));
  // The resolution is in dots per inch, so this asks for a page more than eight inches high.
  EXPECT_GT(printer.PageHeight(), printer.Resolution() * 8);
  printer.Text(printer.Resolution() / 2, printer.Resolution() / 2, "Niv\345 1   12.5000");
  printer.Rectangle(10, 10, 400, 400);
  ASSERT_TRUE(printer.NewPage());
  printer.Text(100, 100, "Sida 2");
  printer.EndJob();

  QProcess p;
  // The layout option keeps the run of blanks between the columns, and the final dash sends the
  // text to standard output.
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QString::fromUtf8("Nivå 1   12.5000"))) << text.toStdString();
  EXPECT_TRUE(text.contains("Sida 2"));
  // pdftotext writes a form feed after each page, the last one included.
  EXPECT_EQ(text.count('\f'), 2);  // two pages
}

TEST_F(KitDrawTest, AFocusFrameIsDottedAndAForgottenFileTakesNoLaterJob) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  zafDisplay->BindPainter(&p);
  zafDisplay->FocusRectangle(5, 5, 35, 25);
  zafDisplay->UnbindPainter();
  p.end();
  int black = 0, white = 0;
  // Walks the 31 pixels of the top edge. A solid line would give no white ones and a missing line
  // no black ones, so both counts must pass five.
  for (int x = 5; x <= 35; ++x) (image.pixelColor(x, 5) == QColor(Qt::black) ? black : white) += 1;
  EXPECT_GT(black, 5);
  EXPECT_GT(white, 5);
  EXPECT_EQ(image.pixelColor(20, 15), QColor(Qt::white));

  testsupport::TestDirs dirs;
  const std::string pdf = dirs.Path("första utskrift.pdf");
  ZafPrinter printer;
  printer.SetOutputFile(platform::FilePath(pdf));
  printer.ForgetOutputFile();
  // Without a file the job may or may not start, depending on the machine's printers. Only a
  // started job is ended, and in both cases the forgotten file must not exist.
  if (printer.BeginJob("Graf")) printer.EndJob();
  EXPECT_FALSE(platform::FileExists(platform::FilePath(pdf)));
}

// --------------------------------------------------------------------------------------
// The pages a PDF holds, as text.
std::vector<std::string> PdfPages(const std::string& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
  // No answer within 30 seconds gives no pages, which then fails the caller's page count.
  if (!p.waitForFinished(30000)) return {};
  std::vector<std::string> pages;
  for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split('\f'))
    pages.push_back(page.toStdString());
  // The form feed after the last page leaves one empty piece at the end of the split. Only that
  // one is dropped, so three empty pages, split into four pieces, still count as three.
  if (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

TEST(KitTextPrintLayout, LinesPagesOrderAndMargins) {
  EXPECT_EQ(ZafTextLines("", 255), std::vector<std::string>{});
  // A carriage return before the line end is dropped, and an empty line between two others is
  // kept.
  EXPECT_EQ(ZafTextLines("a\r\n\nb", 255), (std::vector<std::string>{"a", "", "b"}));
  // A line longer than the width goes on in pieces of that width: seven characters at three give
  // 3, 3 and 1. The line end after them adds no empty line.
  EXPECT_EQ(ZafTextLines("abcdefg\n", 3), (std::vector<std::string>{"abc", "def", "g"}));

  struct Case {
    size_t lines;
    int top, bottom, height;
    std::vector<size_t> starts;
  } cases[] = {
      {0, 0, 100, 10, {0}},       // an empty text gives one empty page
      {10, 0, 100, 10, {0}},      // 0..100 holds ten lines of 10
      {11, 0, 100, 10, {0, 10}},  // the eleventh would pass the bottom
      {25, 5, 54, 10, {0, 4, 8, 12, 16, 20, 24}},
      {3, 0, 5, 10, {0, 1, 2}},  // a page too small for a line still ends
  };
  // The expected starts follow from how many whole lines fit between top and bottom, with one as
  // the least. From 5 to 54 there are 49 dots, room for four lines of 10, so the pages start at 0,
  // 4, 8 and so on; from 0 to 5 none fits and each page takes one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(ZafPageStarts(c.lines, c.top, c.bottom, c.height), c.starts);
  }
  // Collated copies repeat the whole run of pages; otherwise each page is repeated before the
  // next.
  EXPECT_EQ(ZafPrintOrder(3, 2, true), (std::vector<size_t>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(ZafPrintOrder(3, 2, false), (std::vector<size_t>{0, 0, 1, 1, 2, 2}));
  // A count of zero copies still prints one.
  EXPECT_EQ(ZafPrintOrder(2, 0, false), (std::vector<size_t>{0, 1}));

  // A4 at 600 dpi with a sixth of an inch that the device cannot print on each side.
  ZafPrinterMetrics m{4960, 7016, 4760, 6816, 100, 100, 600, 600};
  ZafPageMargins r = ZafHalfInchMargins(m);
  // Half an inch at 600 dpi is 300 dots, added to the 100 that the device cannot print: left and
  // top are 400. The right edge comes to 4359 and the bottom to 6415.
  EXPECT_EQ(r.left, 100 + 300);
  EXPECT_EQ(r.right, 100 + 4760 - 200 - 1 - 300);
  EXPECT_EQ(r.top, 100 + 300);
  EXPECT_EQ(r.bottom, 100 + 6816 - 200 - 1 - 300);
}

class KitTextPrintTest : public KitTest {
 protected:
  // The chooser and the reporter are installed for the whole program but refer to members of this
  // fixture, so TearDown has to take them out again before the fixture is destroyed.
  void SetUp() override {
    KitTest::SetUp();
    SetZafChooser(&chooser);
    SetZafErrorReporter(
        [this](const std::string& title, const std::string& text) { errors.push_back(title + ": " + text); });
  }
  void TearDown() override {
    SetZafChooser(nullptr);
    SetZafErrorReporter(nullptr);
    KitTest::TearDown();
  }
  // What a text window does: the print dialog with its presets, then the job.
  int PrintLines(const std::string& pdf, const std::vector<std::string>& lines, bool singlePage = false) {
    // Answers what Print answers: the number of sheets, or -1 when the job cannot start. A
    // cancelled dialog gives 0 before any printing is tried.
    ZafPrinter printer;
    printer.SetOutputFile(platform::FilePath(pdf));
    ZafTextPrintJob job{"Event Log", singlePage, {}};
    // The options go in as presets and come back as the user's choice, so the job printed below
    // carries the scripted copies and order.
    if (!ZafChoosers().Print(nullptr, printer, job.options)) return 0;
    ZafTextPrinter text(printer);
    // Must come before the line width is asked for, as it measures the font on this printer.
    text.Prepare();
    charsPerLine = text.CharsPerLine();
    return text.Print(lines, job);
  }
  // How many lines a page holds: the paper and the fixed font differ between machines.
  int LinesPerPage() {
    ZafPrinter printer;
    printer.SetOutputFile(platform::FilePath(dirs.Path("probe.pdf")));
    ZafTextPrinter text(printer);
    text.Prepare();
    // The second page starts at the index of the first line that did not fit on the first, which
    // is the number of lines a page holds. With 10000 lines there is a second page to ask about.
    return int(ZafPageStarts(10000, text.Margins().top, text.Margins().bottom, text.LineHeight())[1]);
  }
  ZafScriptedChooser chooser;
  std::vector<std::string> errors;
  int charsPerLine = 0;
  testsupport::TestDirs dirs;
};

TEST_F(KitTextPrintTest, CopiesComeOutCollatedOrPageByPage) {
  // Two full pages and five lines more; with two copies that makes the six sheets expected below.
  const int count = 2 * LinesPerPage() + 5;  // three pages a copy
  std::vector<std::string> lines;
  // The blanks and the carriage return at the end of each line must not reach the paper.
  for (int i = 1; i <= count; ++i) lines.push_back("Rad " + std::to_string(i) + "   \r");
  for (bool collate : {true, false}) {
    SCOPED_TRACE(collate);
    std::string pdf = dirs.Path(collate ? "collated.pdf" : "pages.pdf");
    chooser.AcceptPrint(2, collate);
    ASSERT_EQ(PrintLines(pdf, lines), 6);
    std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 6u);
    // Which page a sheet is shows in its first line.
    std::vector<int> firsts;
    // Skips the four characters of "Rad " and reads the number after them.
    for (const std::string& p : pages) firsts.push_back(std::stoi(p.substr(p.find("Rad") + 4)));
    // Picks one copy out of the six sheets: the first three when collated, every second one when
    // not.
    std::vector<int> set =
        collate ? std::vector<int>{firsts[0], firsts[1], firsts[2]} : std::vector<int>{firsts[0], firsts[2], firsts[4]};
    EXPECT_EQ(set[0], 1);
    EXPECT_LT(set[1], set[2]);
    if (collate)
      EXPECT_EQ(firsts, (std::vector<int>{set[0], set[1], set[2], set[0], set[1], set[2]}));
    else
      EXPECT_EQ(firsts, (std::vector<int>{set[0], set[0], set[1], set[1], set[2], set[2]}));
    // Every line once per copy, without its trailing blanks.
    std::string all;
    for (size_t i = 0; i < 3; ++i) all += pages[collate ? i : 2 * i];
    // The line end right after the number shows that the blanks are gone, and keeps "Rad 1" from
    // being found in "Rad 10".
    for (int i = 1; i <= count; ++i) EXPECT_NE(all.find("Rad " + std::to_string(i) + "\n"), std::string::npos) << i;
  }
  // The window's presets reached the dialog.
  ASSERT_EQ(chooser.asked.size(), 2u);
  EXPECT_EQ(chooser.asked[0].kind, ZafScriptedChooser::PRINT);
  // The script answered two copies; the record holds the question as it was asked, before the
  // answer.
  EXPECT_EQ(chooser.asked[0].print.copies, 1);
  EXPECT_FALSE(chooser.asked[0].print.collate);
  EXPECT_GT(charsPerLine, 60);  // A4 or Letter in Courier 10 less an inch
  EXPECT_TRUE(errors.empty());
}

TEST_F(KitTextPrintTest, AnEmptyTextPrintsOneEmptyPagePerCopyAndOnePageCutsTheRest) {
  chooser.AcceptPrint(3, false);
  EXPECT_EQ(PrintLines(dirs.Path("empty.pdf"), {}), 3);
  EXPECT_EQ(PdfPages(dirs.Path("empty.pdf")).size(), 3u);

  // Far more lines than a page holds, with the first and last marked to show where the text was
  // cut.
  std::vector<std::string> lines(200, "x");
  lines[0] = "first";
  lines[199] = "last";
  chooser.AcceptPrint(1, false);
  EXPECT_EQ(PrintLines(dirs.Path("one.pdf"), lines, true), 1);
  std::vector<std::string> pages = PdfPages(dirs.Path("one.pdf"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("first"), std::string::npos);
  EXPECT_EQ(pages[0].find("last"), std::string::npos);
}

TEST_F(KitTextPrintTest, ACancelledDialogPrintsNothingAndAJobThatCannotStartIsReported) {
  chooser.Cancel();
  EXPECT_EQ(PrintLines(dirs.Path("none.pdf"), {"a"}), 0);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(dirs.Path("none.pdf"))));

  chooser.AcceptPrint();
  // The folder does not exist, so the job cannot open its file. That gives -1 and one message,
  // unlike a cancelled dialog, which gives 0 and no message.
  EXPECT_EQ(PrintLines(dirs.Path("missing/dir/out.pdf"), {"a"}), -1);
  EXPECT_EQ(errors, std::vector<std::string>{"Error: Uanble to initialize print job."});
}

TEST_F(KitTextPrintTest, FileAndFolderQuestionsAreAnsweredFromTheScript) {
  // Each answer is scripted just before its question and serves that one question only.
  chooser.Accept("/data/site/0520.evt");
  const platform::FilePath data("/data");
  ZafFileRequest save{platform::WinText("Spara som"),
                      platform::FilePath("/data/TEXT"),
                      {},
                      {{platform::WinText("Event files (*.evt)"), "*.evt"}},
                      true};
  platform::FilePath path;
  ASSERT_TRUE(ZafChoosers().SaveFile(nullptr, save, path));
  EXPECT_EQ(path.Utf8(), "/data/site/0520.evt");
  chooser.Accept("/data/Site-0520");
  ASSERT_TRUE(ZafChoosers().Folder(nullptr, {platform::WinText("Master Dir - /data"), data, {}}, path));
  EXPECT_EQ(path.Utf8(), "/data/Site-0520");
  // Unscripted questions are cancelled; every question is on record.
  EXPECT_FALSE(ZafGetOpenFileName(nullptr, platform::WinText("\xD6ppna"), data,
                                  platform::WinText("Template files (*.Q6A)"), path));
  ASSERT_EQ(chooser.asked.size(), 3u);
  EXPECT_EQ(chooser.asked[0].file.filters[0].pattern, "*.evt");
  EXPECT_EQ(chooser.asked[1].folder.root.Utf8(), "/data");
  // The free function goes through the installed chooser too, so its question is on the same
  // record.
  EXPECT_EQ(chooser.asked[2].kind, ZafScriptedChooser::OPEN_FILE);
  EXPECT_EQ(chooser.asked[2].file.directory.Utf8(), "/data");
}

}  // namespace
