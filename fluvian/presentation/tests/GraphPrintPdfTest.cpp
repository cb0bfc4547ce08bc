/*
 * Draws one and the same kind of graph through two canvases, into an in-memory image and through a
 * printer into a PDF, and checks the rough outcome rather than exact pixels. Each test builds a
 * Graph, whose constructor has already set the plots and called Prepare, so the view is ready to
 * draw.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "fluvian/presentation/GraphKitCanvas.h"
#include "fluvian/presentation/tests/GraphFixtures.h"
#include "platform/kit/ZafKit.h"
#include "platform/kit/tests/KitTestSupport.h"
#include "platform/testsupport/TestSupport.h"

namespace {

class GraphKitTest : public KitTest {};

struct Graph {
  // The plots get raw pointers into these vectors, so they must not grow after SetPlot. Declared
  // before the view, they are also destroyed after it.
  std::vector<float> level, rain;
  GraphView view{"Bron vid kvarnen", "Niv\345 och regn", 0};
  Graph() {
    for (int i = 0; i < 96; ++i) {
      level.push_back(0.5f + 0.2f * float(i % 24) / 24);
      rain.push_back(i % 7 == 0 ? 0.1f : 0.0f);
    }
    GraphPlot p;
    p.kind = PLOT_LINE;
    p.autoScale = 1;
    p.dataStart = T(2007, 6, 4, 0, 0);
    p.interval = 15;
    p.pointCount = 96;
    // 96 points span 95 intervals: 95 * 15 = 1425 minutes, so the last point is at 23:45.
    p.dataStop = p.dataStart + 95 * 15 * kMsPerMinute;
    p.values = level.data();
    std::snprintf(p.label, sizeof p.label, "Niv\345 1 (ft)");
    view.SetPlot(p, 0);
    GraphPlot r = p;
    r.kind = PLOT_RAIN;
    r.values = rain.data();
    std::snprintf(r.label, sizeof r.label, "Regn (in.)");
    view.SetPlot(r, 2);
    const GraphTime marks[] = {T(2007, 6, 4, 8, 0)};
    view.SetSuccessMarks(marks, 1);
    view.Prepare();
  }
};

TEST_F(GraphKitTest, DrawsOnTheKitsSurface) {
  Graph g;
  QImage image(640, 480, QImage::Format_RGB32);
  // Magenta is neither black nor blue, so an area left unpainted cannot pass the checks below.
  image.fill(Qt::magenta);
  QPainter painter(&image);
  zafDisplay->BindPainter(&painter);
  GraphKitCanvas canvas(*zafDisplay, ZAF_FONT_DIALOG, zafDisplay->RegisterFont("arial", 8));
  DrawGraph(g.view, canvas, {0, 0, 639, 479}, {0, 0, 639, 479}, 0);
  zafDisplay->UnbindPainter();
  painter.end();
  EXPECT_EQ(image.pixelColor(2, 470), QColor(Qt::black));  // the background
  int blue = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) blue += image.pixelColor(x, y) == QColor(0, 0, 255);
  EXPECT_GT(blue, 50);  // the level line and its axis labels
}

TEST_F(GraphKitTest, PrintsAGraphToPdf) {
  testsupport::TestDirs dirs;
  Graph g;
  const std::string pdf = dirs.Path("graph.pdf");
  ZafPrinter printer;
  printer.SetOutputFile(platform::FilePath(pdf));
  ASSERT_TRUE(printer.BeginJob("Graf"));
  GraphKitCanvas canvas(printer, zafDisplay->RegisterFont("arial", 14), zafDisplay->RegisterFont("arial", 8));
  DrawGraphOnPrinter(g.view, canvas, GraphPageOf(printer));
  printer.EndJob();
  const std::string bytes = testsupport::ReadFile(pdf);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
}

}  // namespace
