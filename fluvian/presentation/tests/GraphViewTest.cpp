/*
 * Checks the graph's time arithmetic, axis limits, choice of span, grid alignment and navigation
 * without drawing anything. Most view tests hand a LinePlot to a GraphView and then either call
 * Prepare, which picks the span and the start from the data, or set the span code themselves and
 * call one method directly. The navigation tests go through NavigationView, which counts redraws
 * and collects posted events through the view's callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fluvian/presentation/GraphView.h"
#include "fluvian/presentation/tests/GraphFixtures.h"

namespace {

// Parts beyond their range carry into the next larger one: 23:60 on 28 February 2008 becomes 00:00
// on the 29th because 2008 is a leap year, while 24:00 on 28 February 2007 becomes 1 March.
TEST(GraphTimeTest, CarriesComponentsAndReadsThemBack) {
  struct Case {
    GraphTime t;
    int y, mo, d, h, mi;
  } cases[] = {
      {T(2008, 2, 28, 23, 60), 2008, 2, 29, 0, 0},     {T(2007, 2, 28, 24, 0), 2007, 3, 1, 0, 0},
      {T(2007, 13, 1, 0, 0), 2008, 1, 1, 0, 0},        {T(2007, 12, 32, 0, 0), 2008, 1, 1, 0, 0},
      {T(1999, 12, 31, 23, 59), 1999, 12, 31, 23, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.t.Year(), c.y);
    EXPECT_EQ(c.t.Month(), c.mo);
    EXPECT_EQ(c.t.Day(), c.d);
    EXPECT_EQ(c.t.Hour(), c.h);
    EXPECT_EQ(c.t.Minute(), c.mi);
  }
  EXPECT_EQ(T(2007, 1, 2, 0, 0).MinuteNumber() - T(2007, 1, 1, 0, 0).MinuteNumber(), 1440);
}

TEST(GraphTimeTest, OneYearFromLeapDayEndsOnTheTwentyEighth) {
  GraphView view(nullptr, nullptr, 0);
  view.SetSpanCode(7);
  // Span 7 lasts a fixed 365 days and is not a calendar year, so the leap day leads to 28 February
  // and not to 1 March.
  const GraphTime end = T(2008, 2, 29, 0, 0) + view.SpanDuration();
  EXPECT_EQ(end.Year(), 2009);
  EXPECT_EQ(end.Month(), 2);
  EXPECT_EQ(end.Day(), 28);
}

// The result lies strictly above the value: 8 gives 10 and 1 gives 1.2, though both are steps
// themselves. The steps repeat for each power of ten, so 15000 gives 20000 just as 1.5 would give
// 2.
TEST(NiceAxisValueTest, StepsAboveTheValue) {
  const std::pair<double, double> cases[] = {{7.3, 8},    {8, 10},  {10, 12},   {250, 300},
                                             {0.45, 0.5}, {1, 1.2}, {1.3, 1.5}, {15000, 20000}};
  // The tolerance is relative, so 0.5 and 20000 are held to the same precision.
  for (auto [x, want] : cases) EXPECT_NEAR(NiceAxisValue(x), want, want * 1e-9) << x;
}

// The upper limit of a span is inclusive: 60 minutes still fit span 0 and 61 need span 1, and 91
// days fit span 6 until one more minute is added. Span 7 is the largest and is also chosen for 400
// days, which it cannot show at once.
TEST(GraphViewTest, PrepareChoosesTheSmallestSpanThatHoldsTheData) {
  struct Case {
    int minutes;
    int span;
  } cases[] = {{60, 0}, {61, 1}, {240, 1}, {1440, 3}, {1441, 4}, {91 * 1440, 6}, {91 * 1440 + 1, 7}, {400 * 1440, 7}};
  for (const Case& c : cases) {
    std::vector<float> v = {1, 2};
    GraphView view("t", "", 0);
    // Two values lie one interval apart, so the data lasts exactly c.minutes.
    GraphPlot p = LinePlot(T(2007, 3, 10, 10, 7), c.minutes, v);
    view.SetPlot(p, 0);
    view.Prepare();
    EXPECT_EQ(view.SpanCode(), c.span) << c.minutes;
    EXPECT_EQ(view.Subtitle(), nullptr);
    ASSERT_NE(view.Title(), nullptr);
  }
}

// The left plot runs from 10:00 to 12:00 and the right one from 08:00 to 09:00. Together they
// cover 240 minutes, which is just what span 1 can hold, so a plot on the right axis counts for
// the times as well.
TEST(GraphViewTest, StartAndStopSpanEveryPlot) {
  std::vector<float> a = {1, 2, 3}, b = {4, 5};
  GraphView view(nullptr, nullptr, 0);
  view.SetPlot(LinePlot(T(2007, 3, 10, 10, 0), 60, a), 0);
  GraphPlot right = LinePlot(T(2007, 3, 10, 8, 0), 60, b);
  right.flags = PLOT_RIGHT_AXIS;
  view.SetPlot(right, 1);
  view.Prepare();
  EXPECT_EQ(view.StartTime(), T(2007, 3, 10, 8, 0));
  EXPECT_EQ(view.StopTime(), T(2007, 3, 10, 12, 0));
  EXPECT_EQ(view.SpanCode(), 1);
  EXPECT_EQ(view.CurrentTime(), T(2007, 3, 10, 8, 0));
}

// Values of one sign keep zero as one end of the axis, so -7 and -2 give -8 to 0. Mixed signs give
// a symmetric axis from the larger magnitude: for 1 and -12 it is 12, stepped up to 15 on both
// sides. With nothing but zeros or no finite value the axis falls back to -1 to 1.
TEST(GraphViewTest, AutoScaleAxes) {
  struct Case {
    std::vector<float> values;
    float axisMin, axisMax;
  } cases[] = {
      {{0, 0, 0}, -1, 1},
      {{-3, 2}, -4, 4},
      {{-7, -2}, -8, 0},
      {{0.2f, 7.3f}, 0, 8},
      {{1, -12}, -15, 15},
      // Values that are not finite are no data.
      {{std::nanf(""), 0.2f, INFINITY, 7.3f, -INFINITY}, 0, 8},
      {{std::nanf(""), std::nanf("")}, -1, 1},
  };
  for (Case& c : cases) {
    GraphView view(nullptr, nullptr, 0);
    GraphPlot p = LinePlot(T(2007, 1, 1, 0, 0), 15, c.values);
    view.ScalePlot(p);
    EXPECT_FLOAT_EQ(p.axisMin, c.axisMin);
    EXPECT_FLOAT_EQ(p.axisMax, c.axisMax);
  }
  // Without automatic scaling the axis limits stay as the caller set them, even when the data
  // exceeds them, but the data's own maximum is still measured.
  std::vector<float> fixed = {5, 50};
  GraphView view(nullptr, nullptr, 0);
  GraphPlot p = LinePlot(T(2007, 1, 1, 0, 0), 15, fixed, 0);
  p.axisMin = 1;
  p.axisMax = 2;
  view.ScalePlot(p);
  EXPECT_EQ(p.axisMax, 2);
  EXPECT_EQ(p.dataMax, 50);
}

TEST(GraphViewTest, RainBarsSumUpToTheSpansBarInterval) {
  // Span 0 has 2-minute bars: with 1-minute values the third value closes each bar.
  std::vector<float> rain = {1, 2, 4, 1, 1, 3};
  GraphView view(nullptr, nullptr, 0);
  // ScalePlot takes the bar length from the current span, so the span must be set before it is
  // called.
  view.SetSpanCode(0);
  GraphPlot p = LinePlot(T(2007, 1, 1, 0, 0), 1, rain);
  p.kind = PLOT_RAIN;
  view.ScalePlot(p);
  EXPECT_EQ(p.dataMin, 0);
  EXPECT_EQ(p.dataMax, 7);  // bars 1+2+4, 1+1, then 3 left over
  // An interval longer than the bar makes every value a bar of its own.
  GraphPlot q = LinePlot(T(2007, 1, 1, 0, 0), 5, rain);
  q.kind = PLOT_RAIN;
  view.ScalePlot(q);
  EXPECT_EQ(q.dataMax, 4);
  // A value that is not finite adds nothing to its bar.
  std::vector<float> gaps = {1, std::nanf(""), 4, INFINITY, 1, 3};
  // A skipped value still takes up its place in the bar. The bars are 1 + 4 = 5 and 1 + 3 = 4; if
  // the gap were left out of the count, the first bar would be 1 + 4 + 1 = 6.
  GraphPlot g = LinePlot(T(2007, 1, 1, 0, 0), 1, gaps);
  g.kind = PLOT_RAIN;
  view.ScalePlot(g);
  EXPECT_EQ(g.dataMax, 5);
}

// Mode 1 goes up to the next grid time and mode 2 goes down, while mode 0 picks one of the two by
// how far the time is into the step. A time already on the grid stays put in mode 1, but one
// minute past 1 December goes on to 1 January. The grid grows with the span: 5 minutes on span 0,
// 20 on span 1, an hour on span 2, two hours on span 3, and calendar months on span 7.
TEST(GraphViewTest, AlignToGrid) {
  struct Case {
    int span, mode;
    GraphTime in, out;
  } cases[] = {
      {1, 0, T(2007, 5, 1, 10, 7), T(2007, 5, 1, 10, 0)},    {1, 0, T(2007, 5, 1, 10, 8), T(2007, 5, 1, 10, 20)},
      {1, 1, T(2007, 5, 1, 23, 41), T(2007, 5, 2, 0, 0)},    {0, 0, T(2007, 5, 1, 10, 58), T(2007, 5, 1, 11, 0)},
      {0, 2, T(2007, 5, 1, 10, 59), T(2007, 5, 1, 10, 55)},  {2, 0, T(2007, 5, 1, 10, 30), T(2007, 5, 1, 11, 0)},
      {3, 0, T(2007, 5, 1, 1, 0), T(2007, 5, 1, 2, 0)},      {3, 1, T(2007, 5, 1, 2, 1), T(2007, 5, 1, 4, 0)},
      {4, 0, T(2007, 5, 31, 12, 0), T(2007, 6, 1, 0, 0)},    {6, 1, T(2007, 5, 1, 0, 0), T(2007, 5, 1, 0, 0)},
      {7, 0, T(2007, 5, 15, 0, 0), T(2007, 6, 1, 0, 0)},     {7, 0, T(2007, 12, 20, 0, 0), T(2008, 1, 1, 0, 0)},
      {7, 1, T(2007, 12, 1, 0, 0), T(2007, 12, 1, 0, 0)},    {7, 1, T(2007, 12, 1, 0, 1), T(2008, 1, 1, 0, 0)},
      {7, 2, T(2007, 12, 31, 23, 59), T(2007, 12, 1, 0, 0)},
  };
  for (const Case& c : cases) {
    GraphView view(nullptr, nullptr, 0);
    view.SetSpanCode(c.span);
    const GraphTime got = view.AlignToGrid(c.mode, c.in);
    EXPECT_EQ(got, c.out) << "span " << c.span << " mode " << c.mode << " got " << got.Year() << "-" << got.Month()
                          << "-" << got.Day() << " " << got.Hour() << ":" << got.Minute();
  }
}

// A prepared view with hourly data and recording callbacks. The callbacks capture this and the
// plot points into values, so an instance must not be copied or moved.
struct NavigationView {
  std::vector<float> values;
  GraphView view{"t", "s", 0};
  int redraws = 0;
  std::vector<int> posted;

  // Data from 3 May 2007 09:13 over `minutes`.
  explicit NavigationView(int minutes) : values(size_t(minutes / 60 + 1), 1.0f) {
    // The point count is minutes / 60 + 1, so 20 days give 481 points. Anything under an hour
    // gives a single point, whose start and stop are the same.
    view.SetPlot(LinePlot(GraphTime::FromParts(2007, 5, 3, 9, 13), 60, values), 0);
    view.Prepare();
    // Set after Prepare, so redraws counts only what the test itself triggers.
    view.SetRedraw([this] { ++redraws; });
    view.SetPostEvent([this](int e) { posted.push_back(e); });
  }
};

TEST(GraphViewNavigationTest, StopsAtTheData) {
  NavigationView n(20 * 1440);  // span 5 (30 days)
  GraphView& v = n.view;
  EXPECT_EQ(v.SpanCode(), 5);
  // The data starts at 09:13, but the view starts at the midnight before it, so that the first
  // value is visible.
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 3, 0, 0));

  v.PageLeft();  // before the data: Home
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 3, 0, 0));
  // Paging left at the start still redraws once, although the time does not change.
  EXPECT_EQ(n.redraws, 1);

  v.ZoomIn();  // 7 days
  EXPECT_EQ(v.SpanCode(), 4);
  v.PageRight();
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 10, 0, 0));
  v.PageRight();  // 17 May + 7 days passes the stop (23 May 09:13): End
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 17, 0, 0));
  v.End();
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 17, 0, 0));  // 16 May 09:13 rounded up
  // On the 7-day span a step is one day, while a page is the whole span.
  v.StepLeft();
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 16, 0, 0));
  v.StepRight();
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 17, 0, 0));
  v.Home();
  EXPECT_EQ(v.CurrentTime(), T(2007, 5, 3, 0, 0));
}

TEST(GraphViewNavigationTest, ZoomLimitsDoNothing) {
  NavigationView n(30);
  GraphView& v = n.view;
  EXPECT_EQ(v.SpanCode(), 0);
  v.ZoomIn();
  EXPECT_EQ(v.SpanCode(), 0);
  EXPECT_EQ(n.redraws, 0);
  for (int i = 0; i < 7; ++i) v.ZoomOut();
  EXPECT_EQ(v.SpanCode(), 7);
  // At either limit a zoom returns without a redraw, unlike a page at the edge of the data.
  const int before = n.redraws;
  v.ZoomOut();
  EXPECT_EQ(n.redraws, before);
}

TEST(GraphViewNavigationTest, EndOnTheYearSpanRoundsUpToAMonth) {
  NavigationView n(500 * 1440);
  GraphView& v = n.view;
  EXPECT_EQ(v.SpanCode(), 7);
  v.End();
  // stop = 3 May 2007 09:13 + 500 days (14 Sep 2008 09:13); less 365 days is 16 Sep 2007.
  EXPECT_EQ(v.CurrentTime(), T(2007, 10, 1, 0, 0));
}

// The same key does nothing with message 0 and acts with 0x400. The return value tells whether the
// key was used, so the up and down arrows give false even on release.
TEST(GraphViewNavigationTest, KeysActWhenReleased) {
  NavigationView n(20 * 1440);
  GraphView& v = n.view;
  EXPECT_FALSE(v.HandleKey(0, 0x22));  // pressed: nothing
  EXPECT_EQ(v.SpanCode(), 5);
  struct Case {
    int key;
    // Each row starts from the span the row before it left, beginning at 5, so the order of the
    // rows matters: three keys zoom in to 2 and three zoom out again.
    int span;
  } zooms[] = {{0x22, 4}, {0x46B, 3}, {0x82B, 2}, {0x21, 3}, {0x86D, 4}, {0x82D, 5}};
  for (const Case& c : zooms) {
    EXPECT_TRUE(v.HandleKey(0x400, c.key));
    EXPECT_EQ(v.SpanCode(), c.span) << std::hex << c.key;
  }
  EXPECT_FALSE(v.HandleKey(0x400, 0x26));  // arrow up
  EXPECT_FALSE(v.HandleKey(0x400, 0x28));  // arrow down
  EXPECT_TRUE(v.HandleKey(0x400, 0x1B));
  EXPECT_EQ(n.posted, std::vector<int>{EV_GRAPH_DONE});
}

TEST(GraphViewTest, OwnedValuesAreFreedAndMarksKept) {
  auto* values = new float[3]{1, 2, 3};
  GraphView view(nullptr, nullptr, GRAPH_SCATTER);
  GraphPlot p;
  p.kind = PLOT_LINE;
  // With this flag the view takes over the array, so the test must not delete it, and the array
  // has to come from new[].
  p.flags = PLOT_OWNS_VALUES;
  p.pointCount = 3;
  p.values = values;
  view.SetPlot(p, 0);
  const GraphTime marks[] = {T(2007, 1, 1, 0, 1), T(2007, 1, 1, 0, 2)};
  view.SetSuccessMarks(marks, 2);
  // The count decides and not the pointer: a valid array with count 0 leaves no marks.
  view.SetFailureMarks(marks, 0);
  ASSERT_EQ(view.SuccessMarks().size(), 2u);
  // Subtracting two stored marks gives minutes, so 00:01 and 00:02 are 1.0 apart.
  EXPECT_EQ(view.SuccessMarks()[1] - view.SuccessMarks()[0], 1.0);
  EXPECT_TRUE(view.FailureMarks().empty());
}

}  // namespace
