/*
 * Draws a prepared GraphView onto a GraphCanvas, for the screen or for a printer page. DrawGraph
 * and DrawGraphOnPrinter choose the style and the regions, and DrawChart does the work for both.
 * It measures text first, derives the plot area from those sizes, draws frame, grid, axes and
 * legends around it, and then maps the data into it. Slots 0 and 1 hold the left and right plots
 * and slot 2 the rain; in a scatter graph slot 0 gives y and slot 1 gives x. The canvas keeps
 * colour, font, dotting and clip between calls, so the order of the drawing steps matters.
 */
#include "fluvian/presentation/GraphDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramSettings.h"

namespace {

// Month and day names are fixed here and do not follow the language table, unlike the captions.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Time label lines of each span, and the word and count of its caption.
constexpr const char* kLabelLines[8][3] = {
    {"%H:%M %a", "%b %d", "%Y"}, {"%H:%M %a", "%b %d", "%Y"}, {"%H:%M %a", "%b %d", "%Y"}, {"%H:%M %a", "%b %d", "%Y"},
    {"%a", "%b %d", "%Y"},       {"%b %d", "%Y", nullptr},    {"%b %d", "%Y", nullptr},    {"%b", "%Y", nullptr},
};
// Read together with kCaptionSlot: spans 1 and 2 share one word and differ in the count, 4 and 12.
constexpr int kCaptionCount[8] = {1, 4, 12, 1, 1, 1, 3, 1};
constexpr int kCaptionSlot[8] = {32, 33, 33, 35, 36, 37, 38, 39};

// Rounds down where C++ division rounds toward zero: -7 / 2 gives -4 and not -3. DrawChart needs
// this when the data starts after the window ends and the difference is negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Turns a computed position into a pixel, with halves going up: 2.5 gives 3 and -2.5 gives -2.
// Points far outside the chart are held at the limit, so the conversion to int cannot overflow.
int Clamp30000(double v) {
  if (std::isnan(v)) return 30000;  // callers skip values that are not finite; never UB
  if (v > 30000) return 30000;
  if (v < -30000) return -30000;
  return int(std::floor(v + 0.5));
}

// Whether a slot gets its own value axis and legend. In a scatter graph that is slot 0 alone; slot
// 1 becomes the x axis and is drawn separately.
bool DrawnSlot(const GraphView& view, int slot) {
  if (view.Plot(slot).kind == PLOT_EMPTY) return false;
  return slot == 0 || !(view.Flags() & GRAPH_SCATTER);
}

// With left 100, right 300 and a text 50 wide, the text starts at 175. A text wider than the space
// sticks out on both sides.
void Centred(GraphCanvas& c, int left, int right, int y, const std::string& text) {
  c.Text(left + (right - left - c.TextWidth(text)) / 2, y, text);
}

// Slot 0 gets a triangle and slot 1 a square, so the two lines differ by more than colour. Other
// slots return before the clip is pushed, which keeps push and pop in pairs.
void LegendMark(GraphCanvas& c, int slot, int x, int y, const GraphRect& clip) {
  if (slot > 1) return;
  c.SetColour(GRAPH_WHITE);
  c.PushClip(clip);
  if (slot == 0) {
    c.Line(x - 3, y + 3, x, y - 3, 1);
    c.Line(x, y - 3, x + 3, y + 3, 1);
    c.Line(x + 3, y + 3, x - 3, y + 3, 1);
  } else {
    c.Rectangle({x - 3, y - 3, x + 3, y + 3});
  }
  c.PopClip();
}

}  // namespace

// An index outside the two known backgrounds falls back to 0, the black one.
int GraphBackgroundIndex(uint32_t setting) { return setting < 2 ? int(setting) : 0; }

int GetGraphBackgroundIndex() { return GraphBackgroundIndex(ProgramSettings.graphBackgroundIndex); }

// Slot 2 depends on the background: background 1 is filled with light grey, where a light grey
// plot would vanish.
int PlotPalette(int slot, int backgroundIndex) {
  switch (slot) {
    case 0:
      return GRAPH_BLUE;
    case 1:
      return GRAPH_RED;
    default:
      return backgroundIndex == 1 ? GRAPH_DARK_GREY : GRAPH_LIGHT_GREY;
  }
}

// The number of decimals follows the magnitude of the whole axis and not the single value, so the
// labels of one axis match. On an axis from 0 to 250 the value 25 prints as "25.00". A magnitude
// of zero falls through to the last format.
std::string FormatAxisLabel(double value, double magnitude) {
  const char* format;
  if (magnitude >= 1000000)
    format = "%e";
  else if (magnitude >= 10000)
    format = "%.0f";
  else if (magnitude >= 1000)
    format = "%.1f";
  else if (magnitude >= 100)
    format = "%.2f";
  else if (magnitude >= 0.01)
    format = "%.3f";
  else if (magnitude >= 0.001)
    format = "%.4f";
  else if (magnitude >= 0.0001)
    format = "%.5f";
  else if (magnitude >= 0.00001)
    format = "%.6f";
  else
    format = "%e";
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Expands a small set of percent codes; other characters are copied as they are.
std::string FormatGraphTime(const GraphTime& t, const char* format) {
  std::string out;
  char buf[16];
  for (const char* p = format; *p; ++p) {
    // A percent sign at the very end has no code after it and is copied as text.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'H':
        std::snprintf(buf, sizeof buf, "%02d", t.Hour());
        out += buf;
        break;
      case 'M':
        std::snprintf(buf, sizeof buf, "%02d", t.Minute());
        out += buf;
        break;
      case 'd':
        std::snprintf(buf, sizeof buf, "%02d", t.Day());
        out += buf;
        break;
      case 'Y':
        std::snprintf(buf, sizeof buf, "%d", t.Year());
        out += buf;
        break;
      case 'b':
        // Month 1 gives index 0 and month 12 gives 11. The remainder keeps a month of 0 inside the
        // table.
        out += kMonths[(t.Month() + 11) % 12];
        break;
      case 'a': {
        // 1970-01-01 was a Thursday.
        const int64_t days = (t.ms >= 0 ? t.ms : t.ms - kMsPerDay + 1) / kMsPerDay;
        // Day 0 gives index 4, Thursday. The day before, -1, gives 3, Wednesday; adding 7 before
        // the second remainder keeps earlier days from giving a negative index.
        out += kDays[((days + 4) % 7 + 7) % 7];
        break;
      }
      // An unknown code prints its letter without the percent sign, so "%%" gives a single one.
      default:
        out += *p;
        break;
    }
  }
  return out;
}

namespace {

// What differs between screen and paper. The background matters on the screen, and the resolution
// sets tick and legend lengths on paper.
struct Style {
  bool printer = false;
  int background = 0;  // screen background index
  int resolution = 300;
};

// Paper uses dark colours for all three slots, and the background setting plays no part there.
int PlotColour(const Style& st, int slot) {
  if (!st.printer) return PlotPalette(slot, st.background);
  return slot == 0 ? GRAPH_DARK_BLUE : slot == 1 ? GRAPH_DARK_RED : GRAPH_DARK_GREEN;
}

// The shapes match LegendMark, with the size given by the caller so that it can follow the
// printer's text height. Slot 2 draws nothing.
void PrinterMark(GraphCanvas& c, int size, int slot, int x, int y) {
  if (slot == 0) {
    c.Line(x - size, y + size, x, y - size, 1);
    c.Line(x, y - size, x + size, y + size, 1);
    c.Line(x + size, y + size, x - size, y + size, 1);
  } else if (slot == 1) {
    c.Rectangle({x - size, y - size, x + size, y + size});
  }
}

// The length is limited to the array, so a label that fills it without a closing zero is still
// read correctly.
std::string LabelOf(const GraphPlot& p) { return std::string(p.label, strnlen(p.label, sizeof p.label)); }

// The chart on the screen (D the drawing region, V the view's region) or on a printer
// page (both the page area).
void DrawChart(const GraphView& view, GraphCanvas& c, const GraphRect& D, const GraphRect& V, const Style& st) {
  const bool pr = st.printer;
  const int bg = st.background;
  const bool scatter = (view.Flags() & GRAPH_SCATTER) != 0;
  const int ink = pr ? GRAPH_BLACK : GRAPH_WHITE;
  const int greyInk = pr ? GRAPH_BLACK : GRAPH_DARK_GREY;
  // Paper is not filled; the page itself is the background.
  if (!pr) c.Fill(V, bg == 1 ? GRAPH_LIGHT_GREY : GRAPH_BLACK);

  // Titles.
  c.SetFont(GRAPH_FONT_TITLE);
  c.SetColour(ink);
  // A missing title is replaced by a space, so there is still a text to measure and the layout
  // below keeps its line.
  const std::string title = view.Title() ? *view.Title() : " ";
  const std::string subtitle = view.Subtitle() ? *view.Subtitle() : " ";
  int titleHeight = c.TextHeight(title), subtitleHeight = c.TextHeight(subtitle);
  if (pr) {
    // Paper gets wider line spacing. A title 40 high counts as 60, and the subtitle starts 54
    // below the top.
    titleHeight = int(1.5 * titleHeight);
    subtitleHeight = int(1.5 * subtitleHeight);
    Centred(c, D.left, D.right, D.top, title);
    Centred(c, D.left, D.right, D.top + int(0.9 * titleHeight), subtitle);
  } else {
    Centred(c, D.left, D.right, D.top + 3, title);
    Centred(c, D.left, D.right, D.top + 6 + titleHeight, subtitle);
  }

  // Everything measured from here on uses the text font. The title height below is therefore taken
  // again in this font and differs from titleHeight.
  c.SetFont(GRAPH_FONT_TEXT);
  if (!pr && !scatter) {
    const int h = c.TextHeight(title);
    if (!view.SuccessMarks().empty()) {
      c.SetColour(GRAPH_DARK_GREEN);
      c.Text(D.left + 155, D.top + 16 + h, LangText(LANG_SAMPLE_OK));
      c.Line(D.left + 120, D.top + 37, D.left + 150, D.top + 37, 1);
    }
    if (!view.FailureMarks().empty()) {
      c.SetColour(GRAPH_YELLOW);
      c.Text(D.left + 355, D.top + 16 + h, LangText(LANG_SAMPLE_FAILED));
      c.Line(D.left + 320, D.top + 37, D.left + 350, D.top + 37, 1);
    }
  }
  // W is the width set aside for the labels of one value axis and L the height of one text line.
  // Nearly all later positions are multiples of these two.
  const int W = pr ? c.TextWidth("99999.99999") : c.TextWidth("9999.999 ") + 5;
  const int L = pr ? int(1.5 * c.TextHeight("0")) : c.TextHeight("9999.999 ");
  // Tick and legend line lengths for paper: at a resolution of 300 they are 10 and 100 pixels.
  const int T = st.resolution / 30, S3 = st.resolution / 3;

  // Plot area.
  GraphRect P{V.left + W / 6, 0, V.right - W / 6, 0};
  // Each drawn slot takes one W from its side. With left and rain on the left axis and one plot on
  // the right, the left side gives up 2 W and the right side one W, besides the margin of W / 6.
  bool anyLeft = false, anyRight = false;
  for (int s = 0; s < 3; ++s) {
    if (!DrawnSlot(view, s)) continue;
    if (view.Plot(s).flags & PLOT_RIGHT_AXIS) {
      P.right -= W;
      anyRight = true;
    } else {
      P.left += W;
      anyLeft = true;
    }
  }
  // A side without an axis still gives up one W, so the frame keeps a margin where time labels can
  // stick out.
  if (!anyRight) P.right -= W;
  if (!anyLeft) P.left += W;
  // The two extra lines above the frame hold the legend row and, on paper, the sample legend below
  // it. The four lines under the frame hold up to three lines of axis labels, which begin one line
  // below it.
  P.top = pr ? D.top + int(0.9 * titleHeight) + int(0.9 * subtitleHeight) + 2 * L
             : D.top + 14 + titleHeight + subtitleHeight + 2 * L;
  P.bottom = D.bottom - 4 * L;

  // Two rectangles, one inside the other, make a frame two pixels thick. P shrinks after each, so
  // it ends as the area inside the frame.
  c.SetColour(ink);
  c.Rectangle(P);
  P = {P.left + 1, P.top + 1, P.right - 1, P.bottom - 1};
  c.Rectangle(P);
  P = {P.left + 1, P.top + 1, P.right - 1, P.bottom - 1};
  const int left = P.left, right = P.right, top = P.top, bottom = P.bottom;
  // Both edges belong to the area, hence the added 1.
  const int width = right - left + 1, height = bottom - top + 1;
  // The span indexes several tables of fixed length below, so it is held inside them here.
  const int span = std::clamp(view.SpanCode(), 0, kGraphSpans - 1);

  // On paper the sample legend has its own row between the plot legends and the frame. Both lines
  // are black, so the dotting is what tells failures from successes.
  if (pr) {
    const int y = top - L;
    const double sum = double(left + right);
    if (!view.SuccessMarks().empty()) {
      const int x1 = int(sum / 6.0), len = (left + right) / 23;
      c.SetColour(GRAPH_BLACK);
      c.Line(x1, y + L / 2, x1 + len, y + L / 2, 1);
      c.Text(x1 + 40 + len, y, LangText(LANG_SAMPLE_OK));
    }
    if (!view.FailureMarks().empty()) {
      const int x2 = int(sum / 1.9), len = (left + right) / 20;
      c.SetColour(GRAPH_BLACK);
      c.SetDotted(true);
      c.Line(x2, y + L / 2, x2 + len, y + L / 2, 1);
      c.SetDotted(false);
      c.Text(x2 + 40 + len, y, LangText(LANG_SAMPLE_FAILED));
    }
  }

  if (!(view.Flags() & GRAPH_NO_GRID)) {
    c.SetColour(pr ? GRAPH_BLACK : bg == 1 ? GRAPH_WHITE : GRAPH_DARK_GREY);
    // Multiplying before dividing keeps rounding errors from adding up. With a height of 405 the
    // third line is at 121, where three steps of 40 would give 120.
    for (int i = 1; i <= 9; ++i) c.Line(left, top + height * i / 10, right, top + height * i / 10, 1);
    const int n = scatter ? 10 : kGraphSpanTable[span].gridCells;
    for (int i = 1; i < n; ++i) c.Line(left + width * i / n, top, left + width * i / n, bottom, 1);
  }
  c.SetColour(greyInk);
  // Eleven ticks on both sides, outside the frame, at the same heights as the ten grid rows and
  // their ends.
  for (int i = 0; i <= 10; ++i) {
    const int y = top + height * i / 10;
    if (pr) {
      c.Line(left - 3, y, left - 3 - T, y, 1);
      c.Line(right + 3, y, right + 3 + T, y, 1);
    } else {
      c.Line(left - 3, y, left - 5, y, 1);
      c.Line(right + 3, y, right + 5, y, 1);
    }
  }

  // Value axes and legends.
  int nextLeftEnd = pr ? left - 2 * T : left - 6, nextRightStart = pr ? right + 5 * T / 2 : right + 8;
  // The row for legends and the range caption, two lines above the plot area.
  const int R0 = top - 2 * L;
  int nextLeftEntry = left + 4, nextRightEntry = right - 4;
  for (int s = 0; s < 3; ++s) {
    if (!DrawnSlot(view, s)) continue;
    const GraphPlot& p = view.Plot(s);
    c.SetColour(PlotColour(st, s));
    const bool rightAxis = (p.flags & PLOT_RIGHT_AXIS) != 0;
    const double magnitude = std::max(std::fabs(double(p.axisMax)), std::fabs(double(p.axisMin)));
    // Labels on the left end at the running position and labels on the right start there. The
    // lambda captures by reference, so it follows nextLeftEnd and nextRightStart as each axis
    // moves them outwards.
    auto label = [&](double value, int y) {
      const std::string text = FormatAxisLabel(value, magnitude);
      c.Text(rightAxis ? nextRightStart + 2 : nextLeftEnd - 2 - c.TextWidth(text), y, text);
    };
    // Both ends print the axis limits themselves, and the nine values between them are
    // interpolated upwards from the bottom. An axis from 0 to 5 has 1.5 at k = 3.
    label(p.axisMax, top - L / 2);
    for (int k = 1; k <= 9; ++k)
      label(p.axisMin + (double(p.axisMax) - p.axisMin) * k * 0.1, int(bottom - (bottom - top) * k * 0.1 - 0.5 * L));
    label(p.axisMin, bottom - L / 2);
    // Moves to the next label column, so a second axis on the same side stands outside the first.
    if (rightAxis)
      nextRightStart += W;
    else
      nextLeftEnd -= W;
    if (p.kind != PLOT_LINE) continue;
    const std::string text = LabelOf(p);
    const int w = c.TextWidth(text);
    int x;
    if (rightAxis) {
      // Entries on the right are placed from right to left, so their width is taken off before
      // drawing. Entries on the left advance after drawing.
      nextRightEntry -= pr ? 6 * S3 / 5 + w : w + 36;
      x = nextRightEntry;
    } else {
      x = nextLeftEntry;
    }
    // A scatter graph joins no points, so its legend is the text without a sample line.
    if (scatter) {
      c.Text(x, R0, text);
      continue;
    }
    if (pr) {
      const int y = R0 + 4 * L / 9;
      c.Line(x, y, x + S3, y, 1);
      c.Text(x + 6 * S3 / 5, R0, text);
      c.SetColour(GRAPH_BLACK);
      PrinterMark(c, L / 4, s, x + S3 / 2, y);
      if (rightAxis)
        nextRightEntry -= 4 * S3 / 5;
      else
        nextLeftEntry += 2 * S3 + w;
    } else {
      const int y = R0 + 1 + L / 2;
      c.Line(x, y, x + 30, y, 1);
      c.Text(x + 36, R0, text);
      LegendMark(c, s, x + 15, y, V);
      if (rightAxis)
        nextRightEntry -= 20;
      else
        nextLeftEntry += 56 + w;
    }
  }
  // Rain labels, of the rain that is drawn (a scatter graph draws none).
  for (int s = 0; s < 3; ++s) {
    const GraphPlot& p = view.Plot(s);
    if (p.kind != PLOT_RAIN || !DrawnSlot(view, s)) continue;
    // On paper the rain label is dark green whatever slot it is in.
    c.SetColour(pr ? GRAPH_DARK_GREEN : PlotColour(st, s));
    c.Text(pr ? 250 : 26, R0, LabelOf(p));
  }

  // Time axis, or the scatter graph's x axis.
  const GraphPlot& x1 = view.Plot(1);
  // The end of the window is aligned to the grid before it is used. The data below is placed by
  // its distance from this time, so data and grid share the same right edge.
  const GraphTime E = view.AlignToGrid(0, view.CurrentTime() + view.SpanDuration());
  const int64_t Em = E.MinuteNumber();
  const int tickEnd = pr ? bottom + 3 + T : bottom + 5;
  if (!scatter) {
    c.SetColour(ink);
    char caption[128], amount[64];
    std::snprintf(amount, sizeof amount, "%d %s", kCaptionCount[span], LangText(kCaptionSlot[span]));
    std::snprintf(caption, sizeof caption, "%s:  %s ", LangText(LANG_GRAPH_RANGE), amount);
    Centred(c, left, right, R0, caption);
    const int n = kGraphSpanTable[span].timeLabels;
    // Grid cells per time label. The label time moves on by that many grid steps each round.
    const int g = kGraphSpanTable[span].gridCells / n;
    GraphTime t = view.CurrentTime();
    for (int k = 0; k <= n; ++k) {
      if (k > 0) t = t + g * view.GridStep();
      // This span is labelled at four places. The test comes after the time has been advanced, so
      // skipped labels still count towards the time of the next one.
      if (span == 6 && k != 0 && k != 4 && k != 8 && k != 13) continue;
      const int x = left + width * k / n;
      t = view.AlignToGrid(0, t);
      if (!pr) {
        c.SetColour(greyInk);
        c.Line(x, bottom + 3, x, tickEnd, 1);
      }
      c.SetColour(ink);
      int y = bottom + L;
      // Spans with two label lines end their list with a null pointer.
      for (const char* format : kLabelLines[span]) {
        if (!format) break;
        const std::string text = FormatGraphTime(t, format);
        c.Text(x - c.TextWidth(text) / 2, y, text);
        y += L;
      }
      if (pr) {
        c.SetColour(greyInk);
        c.Line(x, bottom + 3, x, tickEnd, 1);
      }
    }
  } else {
    // Slot 1 supplies the x axis: its label goes under the tick labels and its limits are spread
    // over eleven ticks from left to right.
    c.SetColour(PlotColour(st, 1));
    Centred(c, left, right, bottom + 3 * L, LabelOf(x1));
    const double magnitude = std::max(std::fabs(double(x1.axisMax)), std::fabs(double(x1.axisMin)));
    for (int k = 0; k <= 10; ++k) {
      const int x = left + width * k / 10;
      c.SetColour(greyInk);
      c.Line(x, bottom + 3, x, tickEnd, 1);
      c.SetColour(PlotColour(st, 1));
      const std::string text = FormatAxisLabel(x1.axisMin + (double(x1.axisMax) - x1.axisMin) * k * 0.1, magnitude);
      c.Text(x - c.TextWidth(text) / 2, bottom + L, text);
    }
  }

  // Data, clipped to where the plot area and the view's region overlap (on paper, from
  // the first line plot on).
  const GraphRect clip{std::max(left, V.left), std::max(top, V.top), std::min(right, V.right),
                       std::min(bottom, V.bottom)};
  // Nothing of the plot area can be seen, so the data is skipped. No clip has been pushed yet, so
  // there is none to take back.
  if (clip.left > clip.right || clip.top > clip.bottom) return;
  // Remembers whether a clip has been pushed. On paper that happens later or not at all, and the
  // single PopClip at the end depends on it.
  bool clipped = false;
  if (!pr) {
    c.PushClip(clip);
    clipped = true;
  }
  // Pixels count downwards, so values are taken off the bottom. With bottom 500, height 400 and an
  // axis from 0 to 10, the value 2.5 lands on 400. An axis without range divides by 1 instead of
  // 0.
  auto yOf = [&](const GraphPlot& p, double v) {
    const double range = double(p.axisMax) - p.axisMin;
    return Clamp30000(bottom - (v - p.axisMin) * height / (range != 0 ? range : 1));
  };
  if (!scatter) {
    const int64_t S = view.CurrentTime().MinuteNumber();
    const double across = double(Em - S != 0 ? Em - S : 1);
    // Positions are measured back from the right edge. With right 899, width 800 and a window of
    // 1440 minutes, a point 720 minutes before the end lands on 499.
    auto xOf = [&](double m) { return Clamp30000(right - (double(Em) - m) * width / across); };
    // Marks hang from the top edge and differ in length as well as colour: with 330 pixels between
    // top and bottom a success is 22 long and a failure 30. Times outside the window are skipped.
    auto marks = [&](const std::vector<double>& list, int colour, int divisor, bool dotted) {
      c.SetColour(pr ? GRAPH_BLACK : colour);
      if (pr && dotted) c.SetDotted(true);
      for (double m : list)
        if (m >= double(S) && m <= double(Em)) c.Line(xOf(m), top, xOf(m), top + (bottom - top) / divisor, 1);
      if (pr && dotted) c.SetDotted(false);
    };
    marks(view.SuccessMarks(), GRAPH_DARK_GREEN, 15, false);
    marks(view.FailureMarks(), GRAPH_YELLOW, 11, true);
    // Runs from slot 2 down to 0, so rain lies behind the lines and the left plot ends up on top.
    for (int s = 2; s >= 0; --s) {
      const GraphPlot& p = view.Plot(s);
      // The interval is a divisor below and the step of the loops, so it has to be positive.
      if (p.kind == PLOT_EMPTY || !p.values || p.interval <= 0) continue;
      if (pr && p.kind == PLOT_LINE && !clipped) {
        c.PushClip(clip);
        clipped = true;
      }
      c.SetColour(PlotColour(st, s));
      const int64_t D0 = p.dataStart.MinuteNumber();
      // Starts at the last point at or before the left edge, so the line comes in from outside the
      // window. With data from minute 0 every 15 minutes and a window from minute 100, that is
      // point 6 at minute 90. Data that starts later begins at point 0.
      int64_t i = std::max<int64_t>(0, (S - D0) / p.interval);
      int64_t t = D0 + p.interval * i;
      if (p.kind == PLOT_LINE) {
        // Per pixel column one stroke from the column's lowest to its highest point,
        // joined to the column before through the points where the line leaves that one
        // and enters this one: the picture of joining every point, with one or two lines
        // a column however many points fall on it. A value that is not finite is no
        // data: the line breaks there.
        std::vector<std::pair<int, int>> marks;  // printer: the line's points, a few a column
        // open means a column is being collected. joined means the column before it has a point
        // that the next one must be connected to.
        bool open = false, joined = false;
        int cx = 0, entry = 0, exit = 0, lo = 0, hi = 0;
        // Finishes the current column. A column one pixel high needs no stroke, since the joining
        // lines pass through it.
        auto close = [&] {
          if (!open) return;
          if (lo < hi) c.Line(cx, lo, cx, hi, 1);
          if (pr && exit != entry) marks.emplace_back(cx, exit);
          joined = true;
          open = false;
        };
        // A run of points on one column: where the line enters it, its lowest and highest
        // pixel and where it leaves.
        auto add = [&](int x, int in, int low, int high, int out) {
          if (open && x == cx) {
            exit = out;
            lo = std::min(lo, low);
            hi = std::max(hi, high);
            return;
          }
          // The old column's position is saved before it is overwritten. close() must run before
          // joined is tested, because it is what sets it for a column that was open.
          const int fromX = cx, fromY = exit;
          close();
          if (joined) c.Line(fromX, fromY, x, in, 1);
          open = true;
          cx = x, entry = in, lo = low, hi = high, exit = out;
          if (pr) marks.emplace_back(x, in);
        };
        // The points up to the first one after the window's right edge.
        const int64_t end = std::min<int64_t>(p.pointCount, FloorDiv(Em - D0 - 1, p.interval) + 2);
        auto timeOf = [&](int64_t k) { return double(D0 + p.interval * k); };
        // Minutes covered by one pixel column, used to guess where a column's points end.
        const double perColumn = across / width;
        while (i < end) {
          // The column's points: up to the first whose pixel column differs, found from
          // the column's right edge and made exact with the drawing rule itself.
          const int x = xOf(timeOf(i));
          // The guess avoids testing each point when many share a column; the two loops after it
          // correct rounding in either direction. The lower limit of i + 1 makes each round take
          // at least one point, so the outer loop ends.
          int64_t j = std::clamp<int64_t>(int64_t(std::ceil((Em - (right - x - 0.5) * perColumn - D0) / p.interval)),
                                          i + 1, end);
          while (j > i + 1 && xOf(timeOf(j - 1)) != x) --j;
          while (j < end && xOf(timeOf(j)) == x) ++j;
          float low = INFINITY, high = -INFINITY;
          bool finite = true;
          for (int64_t k = i; k < j; ++k) {
            const float v = p.values[k];
            // One missing value is enough to send the whole column through the slower path below,
            // which can break the line in the middle of a column.
            if (!std::isfinite(v)) {
              finite = false;
              break;
            }
            low = std::min(low, v);
            high = std::max(high, v);
          }
          if (finite) {
            // y falls (or rises) steadily with the value: the extremes give the stroke.
            const int y1 = yOf(p, low), y2 = yOf(p, high);
            // The column goes in as one run: it enters at its first point and leaves at its last.
            // Taking min and max of the two pixels is needed because the highest value has the
            // smallest y.
            add(x, yOf(p, p.values[i]), std::min(y1, y2), std::max(y1, y2), yOf(p, p.values[j - 1]));
          } else {
            // Here each point is a run of its own, and add merges those on the same column. At a
            // gap the column is closed and joined is cleared, so the next point starts a new line.
            for (int64_t k = i; k < j; ++k) {
              if (!std::isfinite(p.values[k])) {
                close();
                joined = false;
                continue;
              }
              const int y = yOf(p, p.values[k]);
              add(x, y, y, y, y);
            }
          }
          i = j;
        }
        // The last column is still open when the loop ends and would be missing without this.
        close();
        // Four marks identify the line on paper: at the first and last collected points and at a
        // third and two thirds of the way. Nine points give indexes 0, 8, 3 and 6.
        if (pr && !marks.empty()) {
          c.SetColour(GRAPH_BLACK);
          const size_t m = marks.size();
          for (size_t j : {size_t(0), m - 1, m / 3, 2 * m / 3})
            PrinterMark(c, L / 4, s, marks[j].first, marks[j].second);
        }
      } else {
        // A point within three columns of the bar before adds to that bar. Each bar is
        // drawn once, from the base to the farthest its running sum reached either way.
        int b = -10;
        float sum = 0;
        bool bar = false;
        int up = 0, down = 0;
        // Used on paper, where rain in slot 2 is drawn before any clip is set. Limiting the values
        // keeps its bars inside the plot area.
        auto limit = [&](float v) {
          return std::clamp(v, std::min(p.axisMin, p.axisMax), std::max(p.axisMin, p.axisMax));
        };
        // Draws what the bar reached above the base and, for negative sums, below it. A sum that
        // never left the base gives a single dot there, so a recorded zero can be seen.
        auto drawBar = [&] {
          if (!bar) return;
          const int w = pr ? 1 : 2;
          if (up < bottom) c.Line(b, bottom, b, up, w);
          if (down > bottom) c.Line(b, bottom, b, down, w);
          if (up >= bottom && down <= bottom) c.Line(b, bottom, b, bottom, w);
          bar = false;
        };
        // Goes one interval past the right edge, so the first point at or after it is included.
        // Both counters step in the loop header and stay in step when a missing value is skipped.
        for (; t < Em + p.interval && i < p.pointCount; ++i, t += p.interval) {
          if (!std::isfinite(p.values[i])) continue;  // no data
          const int x = xOf(double(t));
          const float v = pr ? limit(p.values[i]) : p.values[i];
          // A bar begun at column 100 collects points up to column 103, and one at 104 starts the
          // next. The bar stays at the column of its first point.
          if (x > b + 3) {
            drawBar();
            sum = v;
            b = x;
            bar = true;
            up = down = yOf(p, sum);
          } else {
            // On paper the running sum is limited as well, since several limited values can still
            // add up to more than the axis.
            sum = pr ? limit(sum + v) : sum + v;
            const int y = yOf(p, sum);
            up = std::min(up, y);
            down = std::max(down, y);
          }
        }
        // The last bar has no later point to trigger its drawing.
        drawBar();
      }
    }
  } else {
    const GraphPlot& yp = view.Plot(0);
    if (pr && !clipped) {
      c.PushClip(clip);
      clipped = true;
    }
    c.SetColour(PlotColour(st, 0));
    // Points pair up by index as far as the shorter plot reaches.
    const int count = x1.values ? std::min(yp.pointCount, x1.pointCount) : 0;
    const double range = double(x1.axisMax) - x1.axisMin;
    bool first = true;
    int px = 0, py = 0;
    // Points already drawn inside the plot area: a point that lands on one again is
    // not drawn twice (long records cross the same points over and over).
    const int areaW = std::max(0, right - left + 1), areaH = std::max(0, bottom - top + 1);
    // One flag per pixel of the plot area, row by row; no space is taken when there are no pairs
    // to draw.
    std::vector<bool> drawn(count > 0 ? size_t(areaW) * size_t(areaH) : 0);
    for (int i = 0; yp.values && i < count; ++i) {
      if (!std::isfinite(x1.values[i]) || !std::isfinite(yp.values[i])) continue;  // no data
      const int x = Clamp30000(left + (x1.values[i] - double(x1.axisMin)) * width / (range != 0 ? range : 1));
      const int y = yOf(yp, yp.values[i]);
      // A point on the same pixel as the one before is skipped even outside the plot area. The
      // flags cover the plot area alone, so the bounds are tested before they are indexed.
      bool fresh = first || x != px || y != py;
      if (fresh && x >= left && x <= right && y >= top && y <= bottom) {
        // With vector<bool> this is a reference to the stored bit and not a copy, so setting it
        // marks the pixel in the table. It has to be read before it is set.
        auto seen = drawn[size_t(y - top) * size_t(areaW) + size_t(x - left)];
        fresh = !seen;
        seen = true;
      }
      if (fresh) {
        // One printer pixel would hardly show, so a point on paper is a square of two by two
        // pixels.
        if (pr) {
          c.Line(x, y, x + 1, y, 1);
          c.Line(x + 1, y, x + 1, y - 1, 1);
          c.Line(x + 1, y - 1, x, y - 1, 1);
          c.Line(x, y - 1, x, y, 1);
        } else {
          c.Line(x, y, x, y, 1);
        }
      }
      px = x, py = y;
      first = false;
    }
  }
  // Takes back the clip pushed above, so the canvas returns to the caller with the clip it had.
  if (clipped) c.PopClip();
}

}  // namespace

// D sets where titles and frame go, while V is the area that is filled and that limits the data. A
// view without plots clears V to the window colour, so an earlier picture does not stay behind.
void DrawGraph(const GraphView& view, GraphCanvas& c, const GraphRect& D, const GraphRect& V, int bg, bool minimised) {
  if (minimised) return;
  if (!view.HasAnyPlot()) {
    c.Fill(V, GRAPH_WINDOW_BACKGROUND);
    return;
  }
  Style st;
  st.background = bg;
  DrawChart(view, c, D, V, st);
}

// Both edges are inclusive, hence the final 1. A page 2480 wide with 2400 printable and an offset
// of 40 gives left 40 and right 40 + 2400 - 80 - 1 = 2359.
GraphRect GraphPageArea(const GraphPage& p) {
  GraphRect r;
  r.left = (p.physicalWidth - p.printableWidth) / 2;
  r.top = (p.physicalHeight - p.printableHeight) / 2;
  r.right = r.left + p.printableWidth - 2 * p.offsetX - 1;
  r.bottom = r.top + p.printableHeight - 2 * p.offsetY - 1;
  return r;
}

// A view without plots draws nothing on the page. A resolution of zero or less is replaced by 300,
// since tick and legend lengths would otherwise shrink to nothing or turn negative.
void DrawGraphOnPrinter(const GraphView& view, GraphCanvas& c, const GraphPage& page) {
  if (!view.HasAnyPlot()) return;
  Style st;
  st.printer = true;
  st.resolution = page.resolution > 0 ? page.resolution : 300;
  const GraphRect area = GraphPageArea(page);
  DrawChart(view, c, area, area, st);
}
