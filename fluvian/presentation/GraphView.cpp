/*
 * Keeps up to three plots and works out which stretch of time is shown and how the value axes run.
 * Plots go in through SetPlot; Prepare then joins their time ranges, picks a span code, aligns the
 * start to the grid and scales the axes, so it has to run after the plots are set. Zooming and
 * paging change the span code or the current time, keep the view near the data and end in a redraw
 * callback. The calendar arithmetic behind the alignment is here too.
 */
#include "fluvian/presentation/GraphView.h"

#include <cmath>
#include <cstring>

#include "platform/system/Calendar.h"

namespace {

// Rounds down where C++ division rounds towards zero. Times before 1970 are negative: -1 ms must
// fall on day -1, with a time of day of 23:59:59.999, not on day 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

struct Parts {
  int year, month, day, hour, minute;
};
Parts PartsOf(const GraphTime& t) { return {t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute()}; }

}  // namespace

// Indexed by span code and ordered from short to long; Prepare takes the first row that is long
// enough. AlignToGrid has its own rounding rule for each code, so a changed row needs its case
// there checked as well.
const GraphSpan kGraphSpanTable[kGraphSpans] = {
    {60, 5, 12, 2, 6},
    {240, 20, 12, 8, 4},
    {720, 60, 12, 20, 6},
    {1440, 120, 12, 40, 6},
    {7 * 1440, 1440, 7, 480, 7},
    {30 * 1440, 2 * 1440, 15, 1440, 5},
    {91 * 1440, 7 * 1440, 13, 2 * 1440 + 8 * 60, 13},
    {365 * 1440, 30 * 1440, 12, 10 * 1440 + 3 * 60 + 20, 6},
};

GraphTime GraphTime::FromParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                               int64_t millisecond) {
  // Month 13 becomes January of the next year and month 0 December of the year before. The smaller
  // components are simply added up in milliseconds, so day 32 or minute 1440 carries by itself.
  const int64_t m0 = month - 1;
  year += FloorDiv(m0, 12);
  month = m0 - FloorDiv(m0, 12) * 12 + 1;
  const int64_t days = platform::DaysFromCivil(year, int(month), 1) + day - 1;
  return GraphTime{days * kMsPerDay + hour * 3600000 + minute * kMsPerMinute + second * 1000 + millisecond};
}

namespace {
int64_t DayOf(const GraphTime& t) { return FloorDiv(t.ms, kMsPerDay); }
int64_t MsOfDay(const GraphTime& t) { return t.ms - DayOf(t) * kMsPerDay; }
}  // namespace

int GraphTime::Year() const {
  int y, m, d;
  platform::CivilFromDays(DayOf(*this), y, m, d);
  return y;
}
int GraphTime::Month() const {
  int y, m, d;
  platform::CivilFromDays(DayOf(*this), y, m, d);
  return m;
}
int GraphTime::Day() const {
  int y, m, d;
  platform::CivilFromDays(DayOf(*this), y, m, d);
  return d;
}
int GraphTime::Hour() const { return int(MsOfDay(*this) / 3600000); }
int GraphTime::Minute() const { return int(MsOfDay(*this) / kMsPerMinute % 60); }
int GraphTime::Second() const { return int(MsOfDay(*this) / 1000 % 60); }
int64_t GraphTime::MinuteNumber() const { return FloorDiv(ms, kMsPerMinute); }

// Scales x to between 1 and 10 and takes the next larger step: 37 becomes 3.7 and gives 40. A
// value that is itself a step moves on to the next, 50 giving 60, which leaves room above the
// data. The limits on scale end the loops for zero and infinity.
double NiceAxisValue(double x) {
  double m = x, scale = 1;
  while (m < 1 && scale > 1e-30) {
    scale *= 0.1;
    m *= 10;
  }
  while (m > 10 && scale < 1e30) {
    scale *= 10;
    m *= 0.1;
  }
  // Exactly 10 can remain after the loops, hence the step of 12: 100 gives 120.
  double factor;
  if (m >= 10)
    factor = 12;
  else if (m >= 8)
    factor = 10;
  else if (m >= 6)
    factor = 8;
  else if (m >= 5)
    factor = 6;
  else if (m >= 4)
    factor = 5;
  else if (m >= 3)
    factor = 4;
  else if (m >= 2)
    factor = 3;
  else if (m >= 1.5)
    factor = 2;
  else if (m >= 1.2)
    factor = 1.5;
  else
    factor = 1.2;
  return factor * scale;
}

// Null and empty texts both leave the pointer null, so there is one way of having no title.
GraphView::GraphView(const char* title, const char* subtitle, uint32_t flags) : flags_(flags) {
  if (title && *title) title_ = std::make_unique<std::string>(title);
  if (subtitle && *subtitle) subtitle_ = std::make_unique<std::string>(subtitle);
}

// Arrays flagged PLOT_OWNS_VALUES must come from new[], and one array may be owned by one slot
// only, or it would be deleted twice.
GraphView::~GraphView() {
  for (GraphPlot& p : plots_)
    if (p.kind != PLOT_EMPTY && (p.flags & PLOT_OWNS_VALUES)) delete[] p.values;
}

void GraphView::SetPlot(const GraphPlot& plot, int slot) {
  if (slot < 0 || slot > 2) return;
  GraphPlot& p = plots_[slot];
  // Setting a slot again with the same array must not free the values it is about to use.
  if (p.kind != PLOT_EMPTY && (p.flags & PLOT_OWNS_VALUES) && p.values != plot.values) delete[] p.values;
  p.Assign(plot);
}

namespace {
void Marks(std::vector<double>& out, const GraphTime* times, int count) {
  out.clear();
  if (count <= 0 || !times) return;
  out.reserve(size_t(count));
  for (int i = 0; i < count; ++i) out.push_back(double(times[i].MinuteNumber()));
}
}  // namespace

void GraphView::SetSuccessMarks(const GraphTime* times, int count) { Marks(successMarks_, times, count); }
void GraphView::SetFailureMarks(const GraphTime* times, int count) { Marks(failureMarks_, times, count); }

bool GraphView::HasAnyPlot() const {
  for (const GraphPlot& p : plots_)
    if (p.kind != PLOT_EMPTY) return true;
  return false;
}

// Without any plot the start and stop times stay as they were.
void GraphView::Prepare() {
  bool first = true;
  for (const GraphPlot& p : plots_) {
    if (p.kind == PLOT_EMPTY) continue;
    if (first) {
      startTime_ = p.dataStart;
      stopTime_ = p.dataStop;
      first = false;
    } else {
      if (p.dataStart < startTime_) startTime_ = p.dataStart;
      if (p.dataStop > stopTime_) stopTime_ = p.dataStop;
    }
  }
  currentTime_ = startTime_;
  // Code 7 stands for data longer than row 6, even beyond a year; the rest is then reached by
  // paging. Data of 26 hours gets code 4, as the 1440 minutes of code 3 are too few.
  spanCode_ = 7;
  const int64_t length = stopTime_ - startTime_;
  for (int code = 0; code < 7; ++code) {
    if (kGraphSpanTable[code].durationMinutes * kMsPerMinute >= length) {
      spanCode_ = code;
      break;
    }
  }
  AlignToGrid(2);
  // Needs the span code chosen above, because the rain bar length depends on it.
  for (GraphPlot& p : plots_) ScalePlot(p);
}

void GraphView::ScalePlot(GraphPlot& plot) {
  if (plot.kind == PLOT_EMPTY) return;
  if (plot.kind == PLOT_RAIN) {
    plot.dataMin = plot.dataMax = 0;
    // In minutes, so the plot's interval has to be in minutes too.
    const int64_t bar = RainBarInterval() / kMsPerMinute;
    float sum = 0;
    int64_t elapsed = 0;
    for (int32_t i = 0; plot.values && i < plot.pointCount; ++i) {
      // A value that is not finite is no data.
      if (std::isfinite(plot.values[i])) sum += plot.values[i];
      // With 15-minute values and a 40-minute bar, the third value brings this to 45, closes the
      // bar and leaves 5 for the next.
      elapsed += plot.interval;
      // The value that carries the elapsed time past the bar belongs to the bar it closes.
      if (elapsed > bar) {
        if (sum > plot.dataMax) plot.dataMax = sum;
        sum = 0;
        elapsed -= bar;
      }
    }
    // The last bar counts even if the data ends before it is full.
    if (sum > plot.dataMax) plot.dataMax = sum;
  } else if (plot.values && plot.pointCount > 0) {
    plot.dataMin = plot.dataMax = 0;
    bool any = false;
    for (int32_t i = 0; i < plot.pointCount; ++i) {
      const float v = plot.values[i];
      if (!std::isfinite(v)) continue;
      // The first finite value sets both ends; starting from 0 would pull zero into the range of 5
      // to 7.
      if (!any) {
        plot.dataMin = plot.dataMax = v;
        any = true;
      } else if (v > plot.dataMax) {
        plot.dataMax = v;
      } else if (v < plot.dataMin) {
        plot.dataMin = v;
      }
    }
  } else {
    plot.dataMin = plot.dataMax = 0;
  }
  // A plot with a fixed axis still gets its data range updated.
  if (!plot.autoScale) return;
  const double lo = plot.dataMin, hi = plot.dataMax;
  // All-zero data gets -1 to 1, so the axis has a height. Otherwise zero is always on the axis:
  // data from 3 to 7 gives 0 to 8, -3 to 7 gives -8 to 8, and -7 to -3 gives -8 to 0.
  if (std::fabs(lo) < 1e-20 && std::fabs(hi) < 1e-20) {
    plot.axisMin = -1;
    plot.axisMax = 1;
  } else if (lo >= 0) {
    plot.axisMin = 0;
    plot.axisMax = float(NiceAxisValue(hi));
  } else if (hi >= 0) {
    plot.axisMax = float(-lo <= hi ? NiceAxisValue(hi) : NiceAxisValue(-lo));
    plot.axisMin = -plot.axisMax;
  } else {
    plot.axisMax = 0;
    plot.axisMin = float(-NiceAxisValue(-lo));
  }
}

int64_t GraphView::SpanDuration() const {
  return spanCode_ >= 0 && spanCode_ < kGraphSpans ? kGraphSpanTable[spanCode_].durationMinutes * kMsPerMinute : 0;
}
int64_t GraphView::GridStep() const {
  return spanCode_ >= 0 && spanCode_ < kGraphSpans ? kGraphSpanTable[spanCode_].gridStepMinutes * kMsPerMinute : 0;
}
int64_t GraphView::RainBarInterval() const {
  return spanCode_ >= 0 && spanCode_ < kGraphSpans ? kGraphSpanTable[spanCode_].rainBarMinutes * kMsPerMinute : 0;
}

// Mode 1 rounds up, 0 to the nearest line and any other value down. Seconds are dropped first, so
// 10:05:30 counts as 10:05 even when rounding up.
GraphTime GraphView::AlignToGrid(int mode, GraphTime time) const {
  Parts t = PartsOf(time);
  const bool up = mode == 1, nearest = mode == 0;
  switch (spanCode_) {
    case 0: {
      const int rest = t.minute % 5;
      t.minute -= rest;
      if ((up && rest != 0) || (nearest && rest >= 3)) t.minute += 5;
      break;
    }
    case 1: {
      int m = t.hour * 60 + t.minute;
      const int rest = m % 20;
      m -= rest;
      if ((up && rest != 0) || (nearest && rest >= 8)) m += 20;
      // The minutes now count from midnight and FromParts spreads them again: 23:50 rounded up is
      // minute 1440, the next day's 00:00.
      t.hour = 0;
      t.minute = m;
      break;
    }
    case 2:
      if ((up && t.minute > 0) || (nearest && t.minute >= 30)) t.hour += 1;
      t.minute = 0;
      break;
    case 3: {
      const bool odd = t.hour % 2 != 0;
      // Lines are on even hours, so an odd hour is at or past the midpoint: 13:00 goes to 14:00,
      // 12:59 to 12:00.
      const bool extra = (up && (odd || t.minute > 0)) || (nearest && odd);
      t.hour -= t.hour % 2;
      if (extra) t.hour += 2;
      t.minute = 0;
      break;
    }
    case 4:
    case 5:
    case 6:
      // These spans all align to midnight, whatever their grid step.
      if ((up && (t.hour > 0 || t.minute > 0)) || (nearest && t.hour >= 12)) t.day += 1;
      t.hour = t.minute = 0;
      break;
    case 7: {
      const bool onMonth = t.day == 1 && t.hour == 0 && t.minute == 0;
      if ((up && !onMonth) || (nearest && t.day >= 15)) {
        if (++t.month > 12) {
          t.month = 1;
          ++t.year;
        }
      }
      t.day = 1;
      t.hour = t.minute = 0;
      break;
    }
    default:
      break;
  }
  return GraphTime::FromParts(t.year, t.month, t.day, t.hour, t.minute, 0, 0);
}

void GraphView::Redraw() {
  if (redraw_) redraw_();
}

// No alignment is needed as in ZoomOut: a start on a coarser grid also lies on the finer one. Only
// rain plots are rescaled, since their bar sums change with the span.
void GraphView::ZoomIn() {
  if (spanCode_ <= 0) return;
  --spanCode_;
  for (GraphPlot& p : plots_)
    if (p.kind == PLOT_RAIN) ScalePlot(p);
  if (startTime_ > currentTime_)
    Home();
  else
    Redraw();
}

void GraphView::ZoomOut() {
  if (spanCode_ >= 7) return;
  ++spanCode_;
  for (GraphPlot& p : plots_)
    if (p.kind == PLOT_RAIN) ScalePlot(p);
  if (startTime_ > currentTime_) return Home();
  AlignToGrid(0);
  Redraw();
}

void GraphView::Home() {
  currentTime_ = startTime_;
  AlignToGrid(2);
  Redraw();
}

// Rounds up so that the window still reaches the last data. Data shorter than the window goes to
// Home instead.
void GraphView::End() {
  currentTime_ = stopTime_ - SpanDuration();
  if (currentTime_ < startTime_) return Home();
  AlignToGrid(1);
  Redraw();
}

void GraphView::PageLeft() {
  currentTime_ = currentTime_ - SpanDuration();
  if (currentTime_ < startTime_) return Home();
  AlignToGrid(0);
  Redraw();
}

// Going too far lands on End, which itself falls back to Home for short data.
void GraphView::PageRight() {
  currentTime_ = currentTime_ + SpanDuration();
  if (currentTime_ > stopTime_ - SpanDuration()) return End();
  AlignToGrid(0);
  Redraw();
}

void GraphView::StepLeft() {
  currentTime_ = currentTime_ - GridStep();
  if (currentTime_ < startTime_) return Home();
  AlignToGrid(0);
  Redraw();
}

void GraphView::StepRight() {
  currentTime_ = currentTime_ + GridStep();
  if (currentTime_ + SpanDuration() > stopTime_) return End();
  AlignToGrid(0);
  Redraw();
}

bool GraphView::HandleKey(uint32_t keyState, int keyValue) {
  // Keys act when they are released; the kit marks every key message but the downs.
  if (!(keyState & 0x400)) return false;
  int base = keyValue;
  // Mapped before the prefix is stripped, since 0x82B less 0x800 would be 0x2B, which no case
  // handles.
  if (keyValue == 0x82B) base = 0x6B;  // the kit's own spellings of keypad + and -
  if (keyValue == 0x82D) base = 0x6D;
  if ((keyValue & 0x400) && !(keyValue & 0x800)) base = keyValue - 0x400;
  // Just one of the two prefix bits is removed: 0x825 and 0x425 both become 0x25 and page left.
  if ((keyValue & 0x800) && !(keyValue & 0x400) && keyValue != 0x82B && keyValue != 0x82D) base = keyValue - 0x800;
  switch (base) {
    case 0x1B:
      // The key counts as handled even when no receiver is set.
      if (post_) post_(EV_GRAPH_DONE);
      return true;
    case 0x22:
    case 0x6B:
      ZoomIn();
      return true;
    case 0x21:
    case 0x6D:
      ZoomOut();
      return true;
    case 0x24:
      Home();
      return true;
    case 0x23:
      End();
      return true;
    case 0x25:
      PageLeft();
      return true;
    case 0x27:
      PageRight();
      return true;
    default:
      return false;
  }
}
