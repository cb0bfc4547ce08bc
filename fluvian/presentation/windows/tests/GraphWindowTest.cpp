#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fluvian/presentation/windows/GraphSetupWindow.h"
#include "fluvian/presentation/windows/GraphWindow.h"
#include "fluvian/presentation/windows/PresentationServices.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/SiteFixtures.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/fixtures/SiteBuilder.h"

namespace {

const ChannelTime kStart = At(2007, 6, 4, 0, 0);

// A day of level (cm), velocity and rain every 15 minutes, a 90-degree V-notch weir and
// a sample history.
void WriteSite(const std::string& path) {
  SiteFile out;
  SetSiteIdentity(out,
                  "\xC5SEN \xD6"
                  "1",
                  "Bron vid kvarnen \xE5  ");  // "ÅSEN Ö1", "... å"
  std::vector<float> level, velocity, rain;
  for (int i = 0; i < 96; ++i) {
    level.push_back(10.0f + float(i % 24));
    velocity.push_back(0.5f + 0.01f * float(i));
    rain.push_back(i % 5 == 0 ? 0.02f : 0);
  }
  ChannelList channels;
  channels.Add(Channel(4, UNIT_CM, 15, kStart, level));
  channels.Add(Channel(19, UNIT_FPS, 15, kStart, velocity));
  channels.Add(Channel(2, UNIT_IN, 15, kStart, rain));
  out.SetChannels(channels);
  PrimaryDeviceRecord weir;
  weir.type = 1;
  weir.parameters[0] = 90;
  weir.flowUnits = UNIT_GPM;
  out.SetPrimaryDevice(weir);
  HistoryList history;
  history.Add("08:00 06/04/07    SUCCESS   bottle 1");
  out.SetHistory(history);
  ASSERT_TRUE(out.Save(platform::FilePath(path)));
}

class GraphWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    BindPresentationServices(AppServices().presentation);
    path_ = dirs_.Path("N\xC3\xA4s 0604.SIT");  // "Näs 0604.SIT"
    WriteSite(path_);
  }
  void TearDown() override {
    SetZafChooser(nullptr);
    ShellTest::TearDown();
  }
  GraphSetupWindow* OpenSetup() {
    if (!AppServices().presentation.openGraphSetup(platform::FilePath(path_), platform::FilePath())) return nullptr;
    return dynamic_cast<GraphSetupWindow*>(WindowManager->First());
  }
  // Chooses the computed flow 1 as the right plot.
  void RightPlotIsTheComputedFlow(GraphSetupWindow* setup) {
    auto* right = setup->Get<ZafComboBox>("GPH_RIGHT_PLOT");
    for (int i = 0; i < right->Count(); ++i)
      if (right->Item(i)->Text() == GetChannelTypeName(12)) right->SetCurrentIndex(i);
  }
  GraphWindow* MakeGraph(GraphSetupWindow* setup) {
    ZafEventStruct e = ZafEvent(EV_OK);
    e.target = setup->Serial();
    zafEventManager->Put(e);
    driver_.Run();
    return dynamic_cast<GraphWindow*>(WindowManager->First());
  }
  // A graph of the site from a new setup, named "GRAPH" for the driver.
  GraphWindow* OpenGraph() {
    GraphSetupWindow* setup = OpenSetup();
    GraphWindow* graph = setup ? MakeGraph(setup) : nullptr;
    if (graph) graph->SetStringID("GRAPH");
    return graph;
  }
  std::string path_;
  testsupport::WindowDriver driver_;
};

TEST_F(GraphWindowTest, SetupOffersTheFileChannelsAndComputedFlows) {
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  EXPECT_EQ(setup->Title(), LangText(352));
  // Level 1 on the left, velocity 1 on the right, the rain channel in the rain list.
  EXPECT_EQ(setup->Get<ZafComboBox>("GPH_LEFT_PLOT")->Current()->Text(), GetChannelTypeName(4));
  EXPECT_EQ(setup->Get<ZafComboBox>("GPH_RIGHT_PLOT")->Current()->Text(), GetChannelTypeName(19));
  EXPECT_EQ(setup->Get<ZafComboBox>("GPH_RAIN_PLOT")->Current()->Text(), GetChannelTypeName(2));
  EXPECT_EQ(setup->Get<ZafComboBox>("GPH_LEFT_PLOT")->Count(), 1 + 2 + 3);  // "visas ej", 2 channels, 3 flows
  EXPECT_EQ(setup->Get<ZafString>("GPH_TITLE")->Text(), "Bron vid kvarnen \xE5");
  EXPECT_EQ(setup->Get<ZafComboBox>("GPH_SETUP_SOURCE")->Count(), 1);
  EXPECT_EQ(setup->FlowDevice(1).type, 1);
  // Auto-scale: unchecking enables the range fields, checking disables them again.
  EXPECT_TRUE(setup->GetObject("GPH_PLOT1_MIN")->Disabled());
  ASSERT_TRUE(driver_.Click("GPH3_WIN", "GPH_PLOT1_AUTO"));
  EXPECT_FALSE(setup->GetObject("GPH_PLOT1_MIN")->Disabled());
  EXPECT_FALSE(setup->GetObject("GPH_PLOT1_MAX")->Disabled());
  ASSERT_TRUE(driver_.Click("GPH3_WIN", "GPH_PLOT1_AUTO"));
  EXPECT_TRUE(setup->GetObject("GPH_PLOT1_MAX")->Disabled());
  EXPECT_EQ(
      AppServices().presentation.openGraphSetup(platform::FilePath(dirs_.Path("missing.SIT")), platform::FilePath()),
      false);
}

// A site that cannot be loaded for a graph is named with the reason; no setup opens.
TEST_F(GraphWindowTest, ASiteThatFailsToLoadIsToldWithTheReason) {
  testsupport::WriteFile(path_, "not a site file");
  EXPECT_FALSE(AppServices().presentation.openGraphSetup(platform::FilePath(path_), platform::FilePath()));
  ASSERT_FALSE(messages_.shown.empty());
  const std::string& text = messages_.shown.back().text;
  EXPECT_EQ(text.rfind(std::string(LangText(705)) + "\n" + platform::Utf8ToCp1252(path_) + "\n", 0), 0u) << text;
  EXPECT_GT(text.size(), std::string(LangText(705)).size() + path_.size() + 2) << text;  // with a reason
}

TEST_F(GraphWindowTest, ChooserChangesOnlyTheFlowItWasOpenedFor) {
  AppServices().flow.openDeviceChooser = [](const PrimaryDeviceRef& ref, const PrimaryDeviceMask* mask) {
    EXPECT_EQ(mask, nullptr);
    *ref.params[0] = 60;
    zafEventManager->Put(ZafEvent(DEVICE_CHANGED));
  };
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  ZafEventStruct e = ZafEvent(EV_FLOW1_DEVICE + 1);
  e.target = setup->Serial();
  zafEventManager->Put(e);
  driver_.Run();
  EXPECT_EQ(setup->FlowDevice(1).p[0], 90.0f);
  EXPECT_EQ(setup->FlowDevice(2).p[0], 60.0f);
  EXPECT_EQ(setup->FlowDevice(3).p[0], 90.0f);
}

// What one navigation does, through the bar's button and (where it has one) its key.
struct Navigation {
  const char* button;
  int qtKey;
  void (GraphView::*op)();
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
const Navigation kNavigation[] = {
    {"GPH_NAV_1", Qt::Key_Home, &GraphView::Home},
    {"ARROW_DOUBLE_LEFT_16_32", Qt::Key_Left, &GraphView::PageLeft},
    {"ARROW_LEFT_16_16", 0, &GraphView::StepLeft},
    {"ARROW_RIGHT_16_16", 0, &GraphView::StepRight},
    {"ARROW_DOUBLE_RIGHT_16_32", Qt::Key_Right, &GraphView::PageRight},
    {"GPH_NAV_6", Qt::Key_End, &GraphView::End},
    {"PLUS_16_16", Qt::Key_PageDown, &GraphView::ZoomIn},
    {"MINUS_16_16", Qt::Key_PageUp, &GraphView::ZoomOut},
    {"PLUS_16_16", Qt::Key_Plus, &GraphView::ZoomIn, Qt::KeypadModifier},
    {"MINUS_16_16", Qt::Key_Minus, &GraphView::ZoomOut, Qt::KeypadModifier},
};

TEST_F(GraphWindowTest, GraphOfTwoChannelsAndAComputedFlowNavigatesPrintsAndDumps) {
  ProgramSettings.graphDebugEnabled = 1;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dirs_.Root().c_str()), 0);
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  RightPlotIsTheComputedFlow(setup);
  GraphWindow* graph = MakeGraph(setup);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_NE(graph, nullptr);
  graph->SetStringID("GRAPH");
  EXPECT_EQ(graph->Title(), "Line Graph");
  GraphView& view = *graph->View();
  EXPECT_EQ(view.Plot(0).kind, PLOT_LINE);
  EXPECT_EQ(view.Plot(1).kind, PLOT_LINE);
  EXPECT_EQ(view.Plot(2).kind, PLOT_RAIN);
  EXPECT_GT(view.Plot(1).dataMax, 0);  // flows from the weir
  EXPECT_EQ(view.SuccessMarks().size(), 1u);
  EXPECT_TRUE(messages_.shown.empty()) << messages_.shown[0].text;

  // The debug dump in the current directory.
  std::ifstream dump(dirs_.Path("GraphDebug.txt"));
  std::stringstream text;
  text << dump.rdbuf();
  EXPECT_NE(text.str().find("Title: Bron vid kvarnen \xE5  SubTitle: Id  no.: \xC5SEN \xD6"
                            "1    Filnamn: N\xE4s 0604.SIT"),
            std::string::npos);
  EXPECT_NE(text.str().find("\tType: 1  Scale: 1"), std::string::npos);

  // Every operation through its button and its key does what the view's own does.
  GraphView twin(nullptr, nullptr, 0);
  for (int s = 0; s < 3; ++s) {
    GraphPlot p = view.Plot(s);
    p.flags &= ~uint32_t(PLOT_OWNS_VALUES);
    twin.SetPlot(p, s);
  }
  twin.Prepare();
  auto reset = [&](GraphView& v) {
    v.SetSpanCode(1);
    v.SetCurrentTime(GraphTime::FromParts(2007, 6, 4, 10, 0));
  };
  for (const Navigation& n : kNavigation) {
    for (bool key : {false, true}) {
      if (key && !n.qtKey) continue;
      reset(view);
      reset(twin);
      (twin.*n.op)();
      if (key)
        ASSERT_TRUE(driver_.PressKey("GRAPH", "", n.qtKey, n.modifiers)) << n.button;
      else
        ASSERT_TRUE(driver_.Click("GRAPH", n.button)) << n.button;
      EXPECT_EQ(view.SpanCode(), twin.SpanCode()) << n.button << key;
      EXPECT_EQ(view.CurrentTime(), twin.CurrentTime()) << n.button << key;
    }
  }

  // The help button shows the key summary; the window stays.
  ASSERT_TRUE(driver_.Click("GRAPH", "GPH_NAV_HELP"));
  ASSERT_FALSE(messages_.shown.empty());
  EXPECT_EQ(messages_.shown.back().text, LangText(704));
  EXPECT_EQ(WindowManager->First(), graph);

  // Printing to a PDF: the page holds the drawn graph and its axis labels.
  ZafScriptedChooser chooser;
  SetZafChooser(&chooser);
  chooser.AcceptPrint();
  const std::string pdf = dirs_.Path("graph.pdf");
  GraphPrinterObject().SetOutputFile(platform::FilePath(pdf));
  view.Home();
  ASSERT_TRUE(driver_.Click("GRAPH", "GPH_NAV_0"));
  ASSERT_EQ(chooser.asked.size(), 1u);
  EXPECT_EQ(chooser.asked[0].print.copies, 1);
  const std::string prefix = dirs_.Path("page");
  ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + prefix + "'").c_str()), 0);
  QImage page(QString::fromStdString(prefix + ".png"));
  ASSERT_FALSE(page.isNull());
  EXPECT_GT(page.width(), page.height());  // landscape
  int coloured = 0;
  for (int y = page.height() / 6; y < 5 * page.height() / 6; ++y)
    for (int x = page.width() / 6; x < 5 * page.width() / 6; ++x) {
      const QColor c = page.pixelColor(x, y);
      coloured += c.saturation() > 80;  // the dark blue, red and green plots
    }
  EXPECT_GT(coloured, 200);
  ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + prefix + ".txt'").c_str()), 0);
  std::ifstream words(prefix + ".txt");
  std::stringstream labels;
  labels << words.rdbuf();
  EXPECT_NE(labels.str().find("Graf omr"), std::string::npos);
  EXPECT_NE(labels.str().find("Jun 04"), std::string::npos);
  EXPECT_NE(labels.str().find("Bron vid kvarnen \xC3\xA5"), std::string::npos) << labels.str();
  EXPECT_NE(labels.str().find("\xC3\x85SEN \xC3\x96"
                              "1"),
            std::string::npos)
      << labels.str();
  EXPECT_NE(labels.str().find("N\xC3\xA4s 0604.SIT"), std::string::npos) << labels.str();

  // Esc closes the graph; the set-up stays.
  ASSERT_TRUE(driver_.PressKey("GRAPH", "", Qt::Key_Escape));
  EXPECT_EQ(WindowManager->First(), setup);
  EXPECT_EQ(WindowManager->Count(), 1u);
}

TEST_F(GraphWindowTest, GraphOutlivesTheSetupWhoseDoneButtonTellsTheOpener) {
  RecordingWindow* opener = new RecordingWindow("OPENER");
  WindowManager->Add(opener);
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  GraphWindow* graph = MakeGraph(setup);
  ASSERT_NE(graph, nullptr);
  ZafEventStruct done = ZafEvent(EV_GRAPH_SETUP_DONE);
  done.target = setup->Serial();
  zafEventManager->Put(done);
  driver_.Run();
  EXPECT_FALSE(WindowManager->Contains(setup));
  ASSERT_TRUE(WindowManager->Contains(graph));
  EXPECT_EQ(graph->View()->Plot(0).kind, PLOT_LINE);
  EXPECT_EQ(opener->seen, std::vector<int>{EV_GRAPH_CLOSED});
}

// Esc in an open drop-down list closes the list alone; Esc on the setup does what its
// return button does, in either keyboard mode: the setup closes and its opener hears of it.
TEST_F(GraphWindowTest, EscClosesAnOpenListThenReturnsAsTheButtonDoes) {
  for (bool laptop : {false, true}) {
    SCOPED_TRACE(laptop ? "laptop keys" : "plain keys");
    LaptopKeysActive = laptop;
    auto* opener = new RecordingWindow("OPENER");
    WindowManager->Add(opener);
    GraphSetupWindow* setup = OpenSetup();
    ASSERT_NE(setup, nullptr);
    auto* plot = qobject_cast<QComboBox*>(setup->GetObject("GPH_LEFT_PLOT")->Widget());
    plot->showPopup();
    ASSERT_TRUE(plot->view()->isVisible());
    QTest::keyClick(plot->view(), Qt::Key_Escape);
    driver_.Run();
    EXPECT_FALSE(plot->view()->isVisible());
    ASSERT_TRUE(WindowManager->Contains(setup));
    EXPECT_TRUE(driver_.PressFocusKey("GPH3_WIN", Qt::Key_Escape));
    EXPECT_FALSE(WindowManager->Contains(setup));
    EXPECT_EQ(opener->seen, std::vector<int>{EV_GRAPH_CLOSED});
    WindowManager->CloseWindow(opener);
  }
}

// A key acts in the graph when it is released, but only a key pressed in the graph: an
// Esc that closed another window on its press, its release then landing on the graph,
// leaves the graph open and its span as it was.
TEST_F(GraphWindowTest, AReleaseWhosePressWentElsewhereDoesNothing) {
  GraphWindow* graph = OpenGraph();
  ASSERT_NE(graph, nullptr);
  const int span = graph->View()->SpanCode();
  for (int key : {Qt::Key_PageDown, Qt::Key_Escape}) {
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(graph->Frame(), &release);
    driver_.Run();
  }
  ASSERT_TRUE(WindowManager->Contains(graph));
  EXPECT_EQ(graph->View()->SpanCode(), span);
  // Pressed in the graph, the same keys act on their release.
  ASSERT_TRUE(driver_.PressKey("GRAPH", "", Qt::Key_PageDown));
  EXPECT_NE(graph->View()->SpanCode(), span);
  ASSERT_TRUE(driver_.PressKey("GRAPH", "", Qt::Key_Escape));
  EXPECT_FALSE(WindowManager->Contains(graph));
}

// On a site of 30 channels the channel page scrolls: its last row is reached by the
// keyboard focus and by the page's scroll bar.
TEST_F(GraphWindowTest, TheChannelPageScrollsToItsLastRow) {
  path_ = testsupport::WriteSiteFixture(testsupport::SiteFixture::Channels30, dirs_.Path("data"));
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  auto* pages = setup->Get<ZafNotebook>("GPH_PAGES");
  auto* page = setup->Get<ZafWindow>("GPH_CHAN_WIN");
  ASSERT_TRUE(pages && page);
  for (int i = 0; i < pages->PageCount(); ++i)
    if (pages->Page(i) == page) pages->SetCurrentPage(i);
  QCoreApplication::processEvents();
  auto* area = qobject_cast<QScrollArea*>(page->Frame()->centralWidget());
  ASSERT_TRUE(area);
  const QRect shown(QPoint(0, 0), area->viewport()->size());
  auto inView = [&](ZafWindowObject* o) {
    QWidget* w = o->Widget();
    return shown.contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
  };
  ZafWindowObject* last = setup->GetObject("GPH_CH29_UM");
  ASSERT_TRUE(last);
  EXPECT_FALSE(inView(last));
  last->Widget()->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_TRUE(inView(last));
  area->verticalScrollBar()->setValue(0);
  EXPECT_FALSE(inView(last));
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  EXPECT_TRUE(inView(last));
}

// The pages are turned from the keyboard, from the tool bar (where the focus is when the
// window opens) as from a page: Ctrl+Tab and Ctrl+PgDn go to the next page,
// Ctrl+Shift+Tab and Ctrl+PgUp to the one before, round from the last page to the first
// and back. A list with the focus keeps its choice.
TEST_F(GraphWindowTest, CtrlTabAndCtrlPageKeysTurnThePages) {
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  auto* pages = setup->Get<ZafNotebook>("GPH_PAGES");
  ASSERT_TRUE(pages);
  const int count = pages->PageCount();
  ASSERT_GE(count, 3);
  auto* left = setup->Get<ZafComboBox>("GPH_LEFT_PLOT");
  const std::string chosen = left->Current()->Text();
  struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    int step;
  } const keys[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                    {Qt::Key_PageDown, Qt::ControlModifier, 1},
                    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
                    {Qt::Key_PageUp, Qt::ControlModifier, -1}};
  for (const char* from : {"GPH_BUTT_GPH", "GPH_LEFT_PLOT"}) {
    for (const Key& k : keys) {
      SCOPED_TRACE(std::string(from) + " " + std::to_string(k.key));
      pages->SetCurrentPage(0);
      setup->GetObject(from)->Widget()->setFocus(Qt::TabFocusReason);
      for (int i = 0; i < count; ++i) {
        const int before = pages->CurrentPage();
        EXPECT_TRUE(driver_.PressFocusKey("GPH3_WIN", k.key, k.modifiers));
        EXPECT_EQ(pages->CurrentPage(), (before + k.step + count) % count);
      }
    }
  }
  EXPECT_EQ(left->Current()->Text(), chosen);
}

TEST_F(GraphWindowTest, ScatterGraphHasOnlyPrintAndReturn) {
  GraphSetupWindow* setup = OpenSetup();
  ASSERT_NE(setup, nullptr);
  setup->Get<ZafComboBox>("GPH_SETUP_TYPE")->SetCurrentIndex(1);
  GraphWindow* graph = MakeGraph(setup);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->Title(), "Scatter Graph");
  EXPECT_NE(graph->GetObject("GPH_NAV_0"), nullptr);
  EXPECT_NE(graph->GetObject("GPH_NAV_RETURN"), nullptr);
  for (const Navigation& n : kNavigation) EXPECT_EQ(graph->GetObject(n.button), nullptr) << n.button;
  EXPECT_EQ(graph->GetObject("GPH_NAV_HELP"), nullptr);
  // Printing a graph with no plot asks nothing.
  ZafScriptedChooser chooser;
  SetZafChooser(&chooser);
  GraphView empty(nullptr, nullptr, 0);
  EXPECT_FALSE(PrintGraph(empty, graph));
  EXPECT_TRUE(chooser.asked.empty());
}

// The print dialog of the real chooser comes up at every print, also after a print to a
// file that the dialog chose: the program's one graph printer keeps no destination of a
// dialog for the next print.
TEST_F(GraphWindowTest, EveryPrintAsksForThePrinter) {
  GraphWindow* graph = OpenGraph();
  ASSERT_NE(graph, nullptr);
  SetZafChooser(nullptr);
  const std::string pdf = dirs_.Path("chosen.pdf");
  int dialogs = 0;
  bool accept = true;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    if (!dialog) {
      if (modal) modal->close();  // an error message would hold the test
      return;
    }
    ++dialogs;
    if (!accept) return dialog->reject();
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      if (edit->objectName() == "filename") edit->setText(QString::fromStdString(pdf));
    dialog->accept();
  });
  watch.start(10);
  ASSERT_TRUE(driver_.Click("GRAPH", "GPH_NAV_0"));
  EXPECT_EQ(dialogs, 1);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::filesystem::remove(pdf);
  accept = false;
  ASSERT_TRUE(driver_.Click("GRAPH", "GPH_NAV_0"));
  EXPECT_EQ(dialogs, 2);
  EXPECT_FALSE(std::filesystem::exists(pdf));  // cancelled: nothing printed
}

}  // namespace
