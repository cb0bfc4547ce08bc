// A year of one-minute data on both axes of a graph, redrawn on the kit's display (a
// 1280 x 800 picture): the graph's own redraw beside two bare loops over the same points
// that draw only the data, one line per point pair whose pixel changes (the old way) and
// one stroke per pixel column (the yardstick the redraw is held to).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <vector>

#include "fluvian/presentation/GraphKitCanvas.h"
#include "platform/kit/ZafKit.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "graph_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

constexpr int kPoints = 365 * 1440;
constexpr int kWidth = 1280, kHeight = 800;

struct YearGraph {
  std::vector<float> level, flow;
  GraphView view{"Bron vid kvarnen", "Id  no.: RIVER01", 0};
  YearGraph() {
    level.resize(kPoints);
    flow.resize(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      level[size_t(i)] = 0.5f + 0.3f * float(std::sin(i / 700.0)) + 0.05f * float(std::sin(i * 0.37));
      flow[size_t(i)] = 40 + 30 * float(std::sin(i / 3000.0)) + float(i % 61) * 0.1f;
    }
    for (int slot : {0, 1}) {
      GraphPlot p;
      p.kind = PLOT_LINE;
      p.autoScale = 1;
      p.flags = slot == 1 ? uint32_t(PLOT_RIGHT_AXIS) : 0u;
      p.dataStart = GraphTime::FromParts(2007, 1, 1, 0, 0);
      p.dataStop = p.dataStart + int64_t(kPoints - 1) * kMsPerMinute;
      p.interval = 1;
      p.pointCount = kPoints;
      p.values = slot == 0 ? level.data() : flow.data();
      std::snprintf(p.label, sizeof p.label, slot == 0 ? "Niv\345 1 (ft)" : "Fl\366de 1 (l/s)");
      view.SetPlot(p, slot);
    }
    view.Prepare();
  }
};

// The kit's display painting into a picture.
struct Screen {
  ZafKitScope kit;
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  QPainter painter{&image};
  GraphKitCanvas canvas{*zafDisplay, ZAF_FONT_DIALOG, zafDisplay->RegisterFont("arial", 8)};
  Screen() { zafDisplay->BindPainter(&painter); }
  ~Screen() { zafDisplay->UnbindPainter(); }
};

// The data loops draw over the whole picture, one x per minute of the year.
template <class Draw>
void DataOnly(benchmark::State& state, Draw draw) {
  App();
  static YearGraph g;
  Screen screen;
  int64_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (int slot : {0, 1}) {
      const GraphPlot& p = g.view.Plot(slot);
      screen.canvas.SetColour(slot == 0 ? 9 : 12);
      lines += draw(screen.canvas, p);
    }
  }
  state.counters["lines"] = double(lines);
}

int XOf(int i) { return int(int64_t(i) * (kWidth - 1) / (kPoints - 1)); }
int YOf(const GraphPlot& p, float v) {
  return int(std::lround(kHeight - 1 - (v - p.axisMin) * (kHeight - 1) / (p.axisMax - p.axisMin)));
}

void BM_GraphYearPerPointLines(benchmark::State& state) {
  DataOnly(state, [](GraphCanvas& c, const GraphPlot& p) {
    int64_t n = 0;
    int px = XOf(0), py = YOf(p, p.values[0]);
    for (int i = 1; i < p.pointCount; ++i) {
      const int x = XOf(i), y = YOf(p, p.values[i]);
      if (x == px && y == py) continue;
      c.Line(px, py, x, y, 1);
      ++n;
      px = x, py = y;
    }
    return n;
  });
}
BENCHMARK(BM_GraphYearPerPointLines)->Unit(benchmark::kMillisecond);

void BM_GraphYearPerColumnYardstick(benchmark::State& state) {
  DataOnly(state, [](GraphCanvas& c, const GraphPlot& p) {
    int64_t n = 0;
    int cx = XOf(0), lo = YOf(p, p.values[0]), hi = lo, exit = lo;
    for (int i = 1; i <= p.pointCount; ++i) {
      const int x = i < p.pointCount ? XOf(i) : -1;
      const int y = i < p.pointCount ? YOf(p, p.values[i]) : 0;
      if (x == cx) {
        lo = std::min(lo, y), hi = std::max(hi, y), exit = y;
        continue;
      }
      if (lo < hi) c.Line(cx, lo, cx, hi, 1), ++n;
      if (x < 0) break;
      c.Line(cx, exit, x, y, 1), ++n;
      cx = x, lo = hi = exit = y;
    }
    return n;
  });
}
BENCHMARK(BM_GraphYearPerColumnYardstick)->Unit(benchmark::kMillisecond);

void BM_GraphYearRedraw(benchmark::State& state) {
  App();
  static YearGraph g;
  Screen screen;
  const GraphRect all{0, 0, kWidth - 1, kHeight - 1};
  for (auto _ : state) DrawGraph(g.view, screen.canvas, all, all, 0);
}
BENCHMARK(BM_GraphYearRedraw)->Unit(benchmark::kMillisecond);

// A year of one-minute rain under the two lines: lines_per_column counts the data's
// strokes against the picture's width (the bars come one per four columns at most).
struct CountingCanvas : GraphKitCanvas {
  using GraphKitCanvas::GraphKitCanvas;
  int64_t lines = 0;
  void Line(int x1, int y1, int x2, int y2, int width) override {
    ++lines;
    GraphKitCanvas::Line(x1, y1, x2, y2, width);
  }
};

void BM_GraphYearRainRedraw(benchmark::State& state) {
  App();
  static YearGraph g;
  static std::vector<float> rain = [] {
    std::vector<float> v(kPoints);
    for (int i = 0; i < kPoints; ++i) v[size_t(i)] = i % 7 == 0 ? 0.01f : 0.f;
    return v;
  }();
  static bool once = [] {
    GraphPlot p;
    p.kind = PLOT_RAIN;
    p.dataStart = GraphTime::FromParts(2007, 1, 1, 0, 0);
    p.dataStop = p.dataStart + int64_t(kPoints - 1) * kMsPerMinute;
    p.interval = 1;
    p.pointCount = kPoints;
    p.values = rain.data();
    p.axisMin = 0;
    p.axisMax = 0.1f;
    g.view.SetPlot(p, 2);
    g.view.Prepare();
    return true;
  }();
  (void)once;
  Screen screen;
  CountingCanvas canvas{*zafDisplay, ZAF_FONT_DIALOG, zafDisplay->RegisterFont("arial", 8)};
  const GraphRect all{0, 0, kWidth - 1, kHeight - 1};
  for (auto _ : state) {
    canvas.lines = 0;
    DrawGraph(g.view, canvas, all, all, 0);
  }
  state.counters["lines_per_column"] = double(canvas.lines) / kWidth;
}
BENCHMARK(BM_GraphYearRainRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
