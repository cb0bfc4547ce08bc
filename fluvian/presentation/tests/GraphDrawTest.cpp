/*
 * Draws views onto Recorder, a canvas that notes each call instead of painting, and then searches
 * the notes. Plots fills a view's slots; Prepare follows, and after it some tests set span,
 * current time or sample marks before drawing. The first rectangle recorded is taken as the frame,
 * and the plotting area lies two pixels inside it, which turns expected times and values into
 * expected pixels. The dense line and rain tests rebuild the strokes by a plain point-by-point
 * rule and compare the covered pixels, so drawing may merge strokes but not change the picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

#include "fluvian/presentation/GraphDraw.h"
#include "fluvian/presentation/tests/GraphFixtures.h"

namespace {

// Records what is drawn; texts are 6 pixels a character, 10 high (14 in the title font).
class Recorder : public GraphCanvas {
 public:
  // a to d hold x1, y1, x2, y2 for a line and left, top, right, bottom for a rectangle, fill or
  // clip; a text uses a and b alone. For a line, text is "dotted" or empty.
  struct Op {
    char kind;  // 'L' line, 'R' rectangle, 'F' fill, 'T' text, 'C' clip, 'P' pop
    int colour;
    int a, b, c, d, width;
    std::string text;
  };
  std::vector<Op> ops;
  // The colour starts at -99, so anything drawn before the first SetColour stands out in the
  // record.
  int colour = -99, font = 0;

  void SetColour(int c) override { colour = c; }
  void SetFont(int f) override { font = f; }
  // Fixed character sizes let the tests work out the layout by arithmetic, whatever fonts the
  // machine has.
  int TextWidth(const std::string& t) override { return 6 * int(t.size()); }
  int TextHeight(const std::string&) override { return font == GRAPH_FONT_TITLE ? 14 : 10; }
  void Text(int x, int y, const std::string& t) override { ops.push_back({'T', colour, x, y, 0, 0, 0, t}); }
  void Line(int x1, int y1, int x2, int y2, int w) override {
    ops.push_back({'L', colour, x1, y1, x2, y2, w, dotted ? "dotted" : ""});
  }
  void SetDotted(bool d) override { dotted = d; }
  bool dotted = false;
  void Rectangle(const GraphRect& r) override { ops.push_back({'R', colour, r.left, r.top, r.right, r.bottom, 1, ""}); }
  void Fill(const GraphRect& r, int c) override { ops.push_back({'F', c, r.left, r.top, r.right, r.bottom, 0, ""}); }
  void PushClip(const GraphRect& r) override { ops.push_back({'C', colour, r.left, r.top, r.right, r.bottom, 0, ""}); }
  void PopClip() override { ops.push_back({'P', colour, 0, 0, 0, 0, 0, ""}); }

  int Count(char kind, int colour) const {
    int n = 0;
    for (const Op& o : ops) n += o.kind == kind && o.colour == colour;
    return n;
  }
  bool HasText(const std::string& t) const {
    for (const Op& o : ops)
      if (o.kind == 'T' && o.text == t) return true;
    return false;
  }
  // The pointer leads into ops, so it holds only until the next draw call or the end of the
  // recorder. It is null when nothing of that kind was drawn.
  const Op* First(char kind) const {
    for (const Op& o : ops)
      if (o.kind == kind) return &o;
    return nullptr;
  }
};

const GraphRect kRegion{0, 0, 799, 599};

// Lines in a colour between the data clip and its pop.
std::vector<Recorder::Op> DataLines(const Recorder& r, int colour) {
  std::vector<Recorder::Op> lines;
  bool inside = false;
  for (const auto& o : r.ops) {
    if (o.kind == 'C') inside = true;
    if (o.kind == 'P') inside = false;
    if (inside && o.kind == 'L' && o.colour == colour) lines.push_back(o);
  }
  return lines;
}

struct Plots {
  // The view's plots point at these vectors, so a Plots has to stay in place once a slot is set.
  // They are declared before the view and are therefore destroyed after it.
  std::vector<float> a, b, rain;
  GraphView view;
  explicit Plots(uint32_t flags = 0) : view("Titel", "Under", flags) {}
  void Line(int slot, GraphTime start, int interval, std::vector<float> values, float lo, float hi, bool right) {
    // The values move into the struct before the plot is built from them, so they outlive this
    // call. Slot 0 uses a and any other slot b.
    std::vector<float>& v = slot == 0 ? a : b;
    v = std::move(values);
    GraphPlot p = LinePlot(start, interval, v, 0);
    p.flags = right ? uint32_t(PLOT_RIGHT_AXIS) : 0u;
    p.axisMin = lo;
    p.axisMax = hi;
    std::snprintf(p.label, sizeof p.label, "Plot %d", slot);
    view.SetPlot(p, slot);
  }
  // Rain of two hours from 2007-01-01 00:00 in slot 2.
  void Rain(const char* label = "") {
    rain = {0.5f, 0.2f};
    GraphPlot p;
    p.kind = PLOT_RAIN;
    p.dataStart = T(2007, 1, 1, 0, 0);
    p.dataStop = T(2007, 1, 1, 1, 0);
    p.interval = 60;
    p.pointCount = 2;
    p.values = rain.data();
    p.autoScale = 1;
    std::snprintf(p.label, sizeof p.label, "%s", label);
    view.SetPlot(p, 2);
  }
};

TEST(GraphDrawTest, EmptyViewShowsOnlyTheWindowBackground) {
  GraphView view(nullptr, nullptr, 0);
  Recorder r;
  DrawGraph(view, r, kRegion, kRegion, 0);
  ASSERT_EQ(r.ops.size(), 1u);
  EXPECT_EQ(r.ops[0].kind, 'F');
  EXPECT_EQ(r.ops[0].colour, GRAPH_WINDOW_BACKGROUND);
  Recorder minimised;
  Plots p;
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2}, 0, 2, false);
  // The last argument marks the window as minimised: then not even the background is painted.
  DrawGraph(p.view, minimised, kRegion, kRegion, 0, true);
  EXPECT_TRUE(minimised.ops.empty());
}

TEST(GraphDrawTest, OneLeftPlotKeepsAnEmptyRightColumn) {
  Plots p;
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2, 3}, 0, 15000, false);
  p.view.Prepare();
  Recorder r;
  DrawGraph(p.view, r, kRegion, kRegion, 0);
  // W is the label column: nine characters of 6 pixels plus 5, or 59. With W / 6 = 9 the frame
  // runs from x = 68 to 731, the same margin on both sides although only the left has a plot. L is
  // the 10-pixel text height, which puts the frame from y = 62 to 559.
  const int W = 6 * 9 + 5, L = 10;
  const Recorder::Op* frame = r.First('R');
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->colour, GRAPH_WHITE);
  EXPECT_EQ(frame->a, W / 6 + W);
  EXPECT_EQ(frame->c, 799 - W / 6 - W);
  EXPECT_EQ(frame->b, 14 + 14 + 14 + 2 * L);
  EXPECT_EQ(frame->d, 599 - 4 * L);
  // Axis labels in the plot's colour, without decimals on a 15,000 axis.
  EXPECT_TRUE(r.HasText("15000"));
  EXPECT_TRUE(r.HasText("1500"));
  // The data covers two hours, but the window shown is the four-hour one.
  EXPECT_TRUE(r.HasText("Graf omr:  4 timmar "));
}

TEST(GraphDrawTest, AxisLabelForms) {
  struct Case {
    // The magnitude picks the form: no decimals at 15000, one at 1500, two at 250, three at 1.2
    // and four at 0.005, with exponents at 2000000 and 3e-6. The value 1500 thus reads "1500.0"
    // here but "1500" on an axis that reaches 15000.
    double value, magnitude;
    const char* text;
  } cases[] = {{12345, 15000, "12345"},     {1.2, 1.2, "1.200"},      {2000000, 2000000, "2.000000e+06"},
               {1500, 1500, "1500.0"},      {0.005, 0.005, "0.0050"}, {250, 250, "250.00"},
               {3e-6, 3e-6, "3.000000e-06"}};
  for (const Case& c : cases) EXPECT_EQ(FormatAxisLabel(c.value, c.magnitude), c.text);
}

TEST(GraphDrawTest, NinetyOneDaysLabelEveryFourthWeek) {
  Plots p;
  // 80 daily points reach over 79 days, which makes Prepare choose span code 6, the 91-day window.
  std::vector<float> v(80, 1.0f);
  p.Line(0, T(2007, 1, 1, 0, 0), 1440, v, 0, 2, false);
  p.view.Prepare();
  ASSERT_EQ(p.view.SpanCode(), 6);
  Recorder r;
  DrawGraph(p.view, r, kRegion, kRegion, 0);
  const Recorder::Op* frame = r.First('R');
  const int bottom = frame->d - 2;
  int ticks = 0, gridVerticals = 0;
  for (const auto& o : r.ops) {
    if (o.kind != 'L') continue;
    // Ticks are the short strokes from 3 to 5 pixels below the plotting area; grid verticals run
    // its full height.
    if (o.b == bottom + 3 && o.d == bottom + 5 && o.a == o.c) ++ticks;
    if (o.colour == GRAPH_DARK_GREY && o.a == o.c && o.b == frame->b + 2 && o.d == bottom) ++gridVerticals;
  }
  // 91 days are 13 weeks: 12 week lines fall inside the window, and ticks at weeks 0, 4, 8 and 12
  // make four.
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(gridVerticals, 12);
  EXPECT_TRUE(r.HasText("Jan 01"));
  EXPECT_TRUE(r.HasText("Jan 29"));
}

TEST(GraphDrawTest, BackgroundIndexColours) {
  struct Case {
    uint32_t setting;
    int background, grid, rain;
  } cases[] = {{0, GRAPH_BLACK, GRAPH_DARK_GREY, GRAPH_LIGHT_GREY},
               {1, GRAPH_LIGHT_GREY, GRAPH_WHITE, GRAPH_DARK_GREY},
               {2, GRAPH_BLACK, GRAPH_DARK_GREY, GRAPH_LIGHT_GREY}};
  for (const Case& c : cases) {
    Plots p;
    p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2}, 0, 2, false);
    p.Rain();
    p.view.Prepare();
    Recorder r;
    const int bg = GraphBackgroundIndex(c.setting);
    DrawGraph(p.view, r, kRegion, kRegion, bg);
    // The background fill has to come before everything else, or it would cover the graph.
    EXPECT_EQ(r.ops[0].colour, c.background);
    const Recorder::Op* frame = r.First('R');
    bool gridSeen = false, rainSeen = false;
    for (const auto& o : r.ops) {
      if (o.kind != 'L') continue;
      // Horizontal grid lines are known by their full width, rain bars by their stroke width of 2.
      // One line in the expected colour is enough.
      if (o.b == o.d && o.a == frame->a + 2 && o.c == frame->c - 2) gridSeen = gridSeen || o.colour == c.grid;
      if (o.width == 2) rainSeen = rainSeen || o.colour == c.rain;
    }
    EXPECT_TRUE(gridSeen) << c.setting;
    EXPECT_TRUE(rainSeen) << c.setting;
  }
}

TEST(GraphDrawTest, SampleMarksInsideTheWindowOnly) {
  Plots p;
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 0, 20, false);
  p.view.Prepare();  // 12 hours: span 2, window 00:00 to 12:00
  // The first two lie exactly on the window's edges and count as inside; the other two miss it by
  // one minute.
  const GraphTime marks[] = {T(2007, 1, 1, 0, 0), T(2007, 1, 1, 12, 0), T(2007, 1, 1, 12, 1), T(2006, 12, 31, 23, 59)};
  p.view.SetSuccessMarks(marks, 4);
  // marks + 2 is 12:01, just outside, so no yellow line may appear in the graph itself.
  p.view.SetFailureMarks(marks + 2, 1);
  Recorder r;
  DrawGraph(p.view, r, kRegion, kRegion, 0);
  const Recorder::Op* frame = r.First('R');
  const int left = frame->a + 2, right = frame->c - 2;
  std::vector<int> xs;
  for (const auto& o : r.ops)
    if (o.kind == 'L' && o.colour == GRAPH_DARK_GREEN && o.a == o.c && o.b == frame->b + 2) xs.push_back(o.a);
  // The window spans right - left + 1 pixels, so its left edge maps one pixel before left.
  EXPECT_EQ(xs, (std::vector<int>{left - 1, right}));
  EXPECT_TRUE(r.HasText("Provtagning (OK)"));
  EXPECT_TRUE(r.HasText("Provtagning (FEL)"));
  EXPECT_EQ(r.Count('L', GRAPH_YELLOW), 1);  // the legend line only
}

// A scatter graph pairs the two plots' values; a rain plot chosen as well is not drawn,
// and neither is its label, which would run into the y plot's label.
TEST(GraphDrawTest, ScatterPairsUpToTheShorterPlot) {
  Plots p(GRAPH_SCATTER);
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2, 3, 4, 5}, 0, 10, false);
  p.Line(1, T(2007, 1, 1, 0, 0), 60, {1, 2, 3}, 0, 10, true);
  p.Rain("Regn (in.)");
  p.view.Prepare();
  Recorder r;
  DrawGraph(p.view, r, kRegion, kRegion, 0);
  int points = 0;
  // On the screen a scatter point is a line of no length, its start and end on one pixel. Five
  // values against three give three points.
  for (const auto& o : DataLines(r, GRAPH_BLUE)) points += o.a == o.c && o.b == o.d;
  EXPECT_EQ(points, 3);
  EXPECT_FALSE(r.HasText("Provtagning (OK)"));
  EXPECT_TRUE(r.HasText("Plot 0"));
  EXPECT_TRUE(r.HasText("Plot 1"));
  EXPECT_FALSE(r.HasText("Regn (in.)"));
  // Compares all pairs of texts at the same height: one must end, at 6 pixels a character, no
  // later than the other starts.
  for (const auto& a : r.ops)
    for (const auto& b : r.ops)
      if (&a != &b && a.kind == 'T' && b.kind == 'T' && a.b == b.b) {
        EXPECT_TRUE(a.a + 6 * int(a.text.size()) <= b.a || b.a + 6 * int(b.text.size()) <= a.a)
            << a.text << " runs into " << b.text;
      }
}

// 48 hourly points 0, 1, 2, ... from `first`, drawn with span code 2 at the current time `now`.
Recorder DrawHourly(GraphTime first, GraphTime now) {
  Plots p;
  std::vector<float> v;
  for (int i = 0; i < 48; ++i) v.push_back(float(i));
  p.Line(0, first, 60, v, 0, 50, false);
  // Prepare chooses a span of its own for the 47 hours of data, so the 12-hour code and the start
  // time are set after it.
  p.view.Prepare();
  p.view.SetSpanCode(2);
  p.view.SetCurrentTime(now);
  Recorder r;
  DrawGraph(p.view, r, kRegion, kRegion, 0);
  return r;
}

TEST(GraphDrawTest, LineEntersFromThePointBeforeTheWindow) {
  // Points fall on the half hours while the window runs from 06:00 to 18:00, so no point lies on
  // an edge.
  const Recorder r = DrawHourly(T(2007, 1, 1, 0, 30), T(2007, 1, 1, 6, 0));
  const Recorder::Op* frame = r.First('R');
  const int left = frame->a + 2, right = frame->c - 2, width = right - left + 1;
  std::vector<int> starts;
  for (const auto& o : DataLines(r, GRAPH_BLUE)) starts.push_back(o.a);
  // Points 05:30 .. 18:30: from one before the left edge to one after the right edge.
  ASSERT_EQ(starts.size(), 13u);
  EXPECT_EQ(starts.front(), int(std::floor(right - 750.0 * width / 720 + 0.5)));  // 05:30 is 750 minutes before 18:00
}

TEST(GraphDrawTest, LineLeavesThroughTheFirstPointAfterTheWindow) {
  // Points on the grid: the window 00:00 to 12:00 draws 00:00 .. 12:00 and no further.
  const Recorder r = DrawHourly(T(2007, 1, 1, 0, 0), T(2007, 1, 1, 0, 0));
  // 13 points from 00:00 to 12:00 give 12 lines; a line on to 13:00 would make it 13.
  EXPECT_EQ(DataLines(r, GRAPH_BLUE).size(), 12u);
}

// A letter page at 300 dpi: 2550 x 3300 physical, 2400 x 3150 printable, offsets 75.
const GraphPage kPage{2550, 3300, 2400, 3150, 75, 75, 300};

// The view drawn in the screen region, or on the letter page when `printer`.
Recorder Draw(const GraphView& view, bool printer) {
  Recorder r;
  if (printer)
    DrawGraphOnPrinter(view, r, kPage);
  else
    DrawGraph(view, r, kRegion, kRegion, 0);
  return r;
}

TEST(GraphDrawTest, ValuesThatAreNotFiniteAreNotDrawn) {
  const float nan = std::nanf(""), inf = INFINITY;
  for (bool printer : {false, true}) {
    Plots p;
    p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2, nan, 4, 5, -inf}, 0, 10, false);
    p.view.Prepare();
    const Recorder r = Draw(p.view, printer);
    // 1-2 and 4-5: the line breaks at the gap and never reaches for the bad values.
    const auto lines = DataLines(r, printer ? GRAPH_DARK_BLUE : GRAPH_BLUE);
    ASSERT_EQ(lines.size(), 2u) << printer;
    for (const auto& o : lines) {
      EXPECT_LE(std::abs(o.b), 30000);
      EXPECT_LE(std::abs(o.d), 30000);
      EXPECT_GT(o.c, o.a);
    }
  }
  Plots scatter(GRAPH_SCATTER);
  scatter.Line(0, T(2007, 1, 1, 0, 0), 60, {1, nan, 3, 4}, 0, 10, false);
  scatter.Line(1, T(2007, 1, 1, 0, 0), 60, {1, 2, inf, 4}, 0, 10, true);
  scatter.view.Prepare();
  Recorder r;
  DrawGraph(scatter.view, r, kRegion, kRegion, 0);
  EXPECT_EQ(DataLines(r, GRAPH_BLUE).size(), 2u);  // only the pairs 0 and 3
}

// The pixels a set of lines covers, each line stepped along its longer side.
std::set<std::pair<int, int>> Pixels(const std::vector<Recorder::Op>& lines) {
  // A line of no length has zero steps and gives one pixel, without a division by zero. The set
  // drops pixels covered twice, so strokes may overlap freely and two drawings are equal when they
  // look the same.
  std::set<std::pair<int, int>> out;
  for (const auto& o : lines) {
    const int steps = std::max(std::abs(o.c - o.a), std::abs(o.d - o.b));
    for (int k = 0; k <= steps; ++k) {
      const double f = steps ? double(k) / steps : 0;
      out.emplace(int(std::lround(o.a + (o.c - o.a) * f)), int(std::lround(o.b + (o.d - o.b) * f)));
    }
  }
  return out;
}

TEST(GraphDrawTest, DenseLinesDrawOneStrokeAColumnWithTheSamePixels) {
  Plots p;
  // Seven days of minute values: a slow wave between 1 and 9, a spike of 3 at each 97th point so
  // that single extremes matter within a column, and a gap of 100 points.
  std::vector<float> v;
  for (int i = 0; i < 7 * 1440; ++i)
    v.push_back(i >= 3000 && i < 3100 ? NAN : 5 + 4 * std::sin(i / 50.0f) + (i % 97 == 0 ? 3 : 0));
  p.Line(0, T(2007, 1, 1, 0, 0), 1, v, 0, 15, false);
  p.view.Prepare();
  ASSERT_EQ(p.view.SpanCode(), 4);
  for (bool printer : {false, true}) {
    const Recorder r = Draw(p.view, printer);
    const auto lines = DataLines(r, printer ? GRAPH_DARK_BLUE : GRAPH_BLUE);
    // Every point joined to the next, with the positions of the drawing rule.
    const Recorder::Op* frame = r.First('R');
    const int left = frame->a + 2, right = frame->c - 2, top = frame->b + 2, bottom = frame->d - 2;
    const int width = right - left + 1, height = bottom - top + 1;
    const int64_t S = p.view.CurrentTime().MinuteNumber();
    const int64_t Em = p.view.AlignToGrid(0, p.view.CurrentTime() + p.view.SpanDuration()).MinuteNumber();
    std::vector<Recorder::Op> every;
    bool first = true;
    int px = 0, py = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!std::isfinite(v[i])) {
        // A gap makes the next point start afresh, with no line across it.
        first = true;
        continue;
      }
      const int64_t m = p.view.Plot(0).dataStart.MinuteNumber() + int64_t(i);
      // Time Em falls on right and earlier minutes to its left, with Em - S minutes sharing width
      // pixels; adding 0.5 before floor rounds to the nearest pixel. In the same way y puts 0 at
      // bottom and 15 at bottom - height.
      const int x = int(std::floor(right - double(Em - m) * width / double(Em - S) + 0.5));
      const int y = int(std::floor(bottom - v[i] * height / 15.0 + 0.5));
      if (!first) every.push_back({'L', 0, px, py, x, y, 1, ""});
      px = x, py = y, first = false;
    }
    EXPECT_EQ(Pixels(lines), Pixels(every)) << printer;
    // Ties the number of lines to columns rather than points: 10080 points must fit in about two
    // lines a column.
    EXPECT_LE(lines.size(), size_t(2 * width + 4)) << printer;
    // The page is up to 2250 pixels wide, so its columns get far fewer points each, and the factor
    // of 5 is asked of the screen only.
    if (!printer) {
      EXPECT_GT(every.size(), 5 * lines.size());  // some 15 points a column
    }
  }
}

TEST(GraphDrawTest, DenseRainDrawsOneBarAColumnGroupWithTheSamePixels) {
  Plots p;
  // Small amounts that add up within a bar, some negative ones that lower the running sum, and a
  // gap of 40 points.
  for (int i = 0; i < 7 * 1440; ++i)
    p.rain.push_back(i >= 5000 && i < 5040 ? NAN : i % 7 == 0 ? 0.01f : i % 11 == 0 ? -0.004f : 0.f);
  GraphPlot rain;
  rain.kind = PLOT_RAIN;
  rain.dataStart = T(2007, 1, 1, 0, 0);
  rain.dataStop = rain.dataStart + int64_t(p.rain.size() - 1) * kMsPerMinute;
  rain.interval = 1;
  rain.pointCount = int32_t(p.rain.size());
  rain.values = p.rain.data();
  rain.axisMin = 0;
  rain.axisMax = 0.5f;
  p.view.SetPlot(rain, 2);
  p.view.Prepare();
  ASSERT_EQ(p.view.SpanCode(), 4);
  for (bool printer : {false, true}) {
    const Recorder r = Draw(p.view, printer);
    const int colour = printer ? GRAPH_DARK_GREEN : PlotPalette(2, 0);
    const Recorder::Op* frame = r.First('R');
    const int left = frame->a + 2, right = frame->c - 2, top = frame->b + 2, bottom = frame->d - 2;
    const int width = right - left + 1, height = bottom - top + 1;
    std::vector<Recorder::Op> lines;
    for (const auto& o : r.ops)
      if (o.kind == 'L' && o.colour == colour && o.a == o.c && o.b == bottom) lines.push_back(o);
    // Every point's bar: a point within three columns of the bar before adds to it.
    const int64_t S = p.view.CurrentTime().MinuteNumber();
    const int64_t Em = p.view.AlignToGrid(0, p.view.CurrentTime() + p.view.SpanDuration()).MinuteNumber();
    std::vector<Recorder::Op> every;
    int b = -10;
    float sum = 0;
    for (size_t i = 0; i < p.rain.size(); ++i) {
      // A missing value adds nothing and, unlike in a line plot, does not end the bar.
      if (!std::isfinite(p.rain[i])) continue;
      const int64_t m = rain.dataStart.MinuteNumber() + int64_t(i);
      const int x = int(std::floor(right - double(Em - m) * width / double(Em - S) + 0.5));
      // The printer holds both the single value and the running sum between 0 and 0.5; the screen
      // keeps them as they are.
      const float v = printer ? std::clamp(p.rain[i], 0.f, 0.5f) : p.rain[i];
      // A bar at column 100 collects points up to column 103; a point at 104 opens the next bar.
      if (x > b + 3) {
        sum = v;
        b = x;
      } else {
        sum = printer ? std::clamp(sum + v, 0.f, 0.5f) : sum + v;
      }
      // The bar is noted after each added point, so its pixels cover the highest sum reached even
      // when a negative value lowers it again.
      every.push_back({'L', 0, b, bottom, b, int(std::floor(bottom - sum * height / 0.5 + 0.5)), 1, ""});
    }
    EXPECT_EQ(Pixels(lines), Pixels(every)) << printer;
    EXPECT_LE(lines.size(), size_t(2 * (width / 4 + 2))) << printer;
  }
}

TEST(GraphDrawTest, DenseScatterDrawsEachPixelOnce) {
  // Two sawtooth channels that cross the same points over and over, as a year of
  // one-minute data does.
  Plots p(GRAPH_SCATTER);
  std::vector<float> a, b;
  // The values repeat after 200 and 300 minutes, so the pairs repeat every 600: about 17 passes
  // over the same points in 10080 minutes.
  for (int i = 0; i < 7 * 1440; ++i) {
    a.push_back(float(i % 200) * 0.05f);
    b.push_back(float(i % 300) * 0.03f);
  }
  p.Line(0, T(2007, 1, 1, 0, 0), 1, a, 0, 10, false);
  p.Line(1, T(2007, 1, 1, 0, 0), 1, b, 0, 10, true);
  p.view.Prepare();
  for (bool printer : {false, true}) {
    const Recorder r = Draw(p.view, printer);
    const auto lines = DataLines(r, printer ? GRAPH_DARK_BLUE : GRAPH_BLUE);
    // The squares (or dots) as their lower left corners: each one drawn once.
    std::set<std::pair<int, int>> corners;
    int drawn = 0;
    for (const auto& o : lines) {
      // On paper a point is a square, and its edge running one pixel to the right stands for the
      // whole; on the screen it is a single dot.
      if (printer ? !(o.b == o.d && o.c == o.a + 1) : !(o.a == o.c && o.b == o.d)) continue;
      corners.emplace(o.a, o.b);
      ++drawn;
    }
    // Without this the equality below would also hold for an empty drawing.
    ASSERT_GT(corners.size(), 100u) << printer;
    EXPECT_EQ(size_t(drawn), corners.size()) << printer;
  }
}

TEST(GraphPrintTest, PageAreaFromTheDeviceCapabilities) {
  // The offset comes off at both sides: 2400 - 150 pixels starting at 75 give 2324 as the last
  // column, and the last row is 3074.
  EXPECT_EQ(GraphPageArea(kPage), (GraphRect{75, 75, 75 + 2400 - 150 - 1, 75 + 3150 - 150 - 1}));
}

TEST(GraphPrintTest, SinglePointGetsAllFourMarks) {
  Plots p;
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {5}, 0, 10, false);
  p.view.Prepare();
  Recorder r;
  DrawGraphOnPrinter(p.view, r, kPage);
  // A mark's first edge runs from (x - s, y + s) up to (x, y - s), s = L / 4 = 3 with
  // L = 1.5 x 10: four on the point and one in the legend.
  int firstEdges = 0;
  for (const auto& o : r.ops)
    if (o.kind == 'L' && o.colour == GRAPH_BLACK && o.c - o.a == 3 && o.b - o.d == 6) ++firstEdges;
  EXPECT_EQ(firstEdges, 4 + 1);                                              // four on the point, one in the legend
  EXPECT_EQ(r.Count('F', GRAPH_BLACK) + r.Count('F', GRAPH_LIGHT_GREY), 0);  // no background on paper
}

TEST(GraphPrintTest, FailedSamplesAreDottedAndEverythingButDataIsBlack) {
  Plots p;
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 2, 3}, 0, 10, false);
  p.rain = {50, 50, 50};
  GraphPlot rain;
  rain.kind = PLOT_RAIN;
  rain.dataStart = T(2007, 1, 1, 0, 0);
  rain.dataStop = T(2007, 1, 1, 2, 0);
  rain.interval = 60;
  rain.pointCount = 3;
  rain.values = p.rain.data();
  rain.axisMin = 0;
  rain.axisMax = 10;
  p.view.SetPlot(rain, 2);
  p.view.Prepare();
  const GraphTime ok[] = {T(2007, 1, 1, 1, 0)};
  const GraphTime failed[] = {T(2007, 1, 1, 1, 30)};
  p.view.SetSuccessMarks(ok, 1);
  p.view.SetFailureMarks(failed, 1);
  Recorder r;
  DrawGraphOnPrinter(p.view, r, kPage);
  int dotted = 0, solidBlackMarks = 0, rainBars = 0;
  const Recorder::Op* frame = r.First('R');
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->colour, GRAPH_BLACK);
  const int top = frame->b + 2, bottom = frame->d - 2;
  for (const auto& o : r.ops) {
    if (o.kind != 'L') continue;
    // Strokes on paper are one pixel wide, rain bars included, unlike the two-pixel rain bars on
    // the screen.
    EXPECT_EQ(o.width, 1);
    if (o.text == "dotted") {
      ++dotted;
      EXPECT_EQ(o.colour, GRAPH_BLACK);
    }
    // A success mark hangs from the top edge for a fifteenth of the plotting height; empty text
    // means the line is solid.
    if (o.text.empty() && o.colour == GRAPH_BLACK && o.a == o.c && o.b == top && o.d == top + (bottom - top) / 15)
      ++solidBlackMarks;
    if (o.colour == GRAPH_DARK_GREEN && o.b == bottom) {
      ++rainBars;
      // By the scaling rule the axis maximum lands at bottom - height, which is one pixel above
      // top, hence top - 1.
      EXPECT_GE(o.d, top - 1);  // 50 on a 0..10 axis is held at the top
    }
  }
  EXPECT_EQ(dotted, 2);  // the legend line and the mark
  EXPECT_EQ(solidBlackMarks, 1);
  EXPECT_GT(rainBars, 0);
  EXPECT_TRUE(r.HasText("Provtagning (FEL)"));
}

TEST(GraphPrintTest, ScatterPointsAreSmallSquares) {
  Plots p(GRAPH_SCATTER);
  p.Line(0, T(2007, 1, 1, 0, 0), 60, {1, 9}, 0, 10, false);
  p.Line(1, T(2007, 1, 1, 0, 0), 60, {1, 9}, 0, 10, true);
  p.view.Prepare();
  Recorder r;
  DrawGraphOnPrinter(p.view, r, kPage);
  // Two points with four one-pixel edges each make 8.
  int edges = 0;
  for (const auto& o : r.ops)
    if (o.kind == 'L' && o.colour == GRAPH_DARK_BLUE && std::abs(o.c - o.a) + std::abs(o.d - o.b) == 1) ++edges;
  EXPECT_EQ(edges, 8);
}

}  // namespace
