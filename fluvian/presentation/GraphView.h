#pragma once
// The chart object of the graph display: up to three time series of one site, a window
// of one of eight spans over them, the sample marks, and the rules that scale the axes
// and move the window. Drawing on screen and printer works from this model.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fluvian/presentation/GraphTime.h"

enum GraphViewFlag : uint32_t { GRAPH_NO_GRID = 0x1, GRAPH_SCATTER = 0x2 };
enum GraphPlotFlag : uint32_t { PLOT_RIGHT_AXIS = 0x1, PLOT_OWNS_VALUES = 0x2 };
enum GraphPlotKind : int32_t { PLOT_EMPTY = 0, PLOT_LINE = 1, PLOT_RAIN = 2 };

// The event the view posts when Esc is released (the graph window closes on it).
constexpr int EV_GRAPH_DONE = 10500;

struct GraphPlot {
  int32_t kind = PLOT_EMPTY;
  int32_t autoScale = 0;
  float axisMin = 0;
  float axisMax = 0;
  int32_t units = 0;
  uint32_t flags = 0;
  GraphTime dataStart;
  GraphTime dataStop;
  int32_t pointCount = 0;
  int32_t interval = 0;  // minutes
  // pointCount values; allocated with new[] when flags has PLOT_OWNS_VALUES.
  float* values = nullptr;
  float dataMin = 0;
  float dataMax = 0;
  char label[40] = {};

  // Copies every field, the values pointer (not the values) and the label whole.
  void Assign(const GraphPlot& other) { *this = other; }
};

struct GraphSpan {
  int64_t durationMinutes;
  int64_t gridStepMinutes;
  int32_t gridCells;
  int64_t rainBarMinutes;
  int32_t timeLabels;
};
constexpr int kGraphSpans = 8;
extern const GraphSpan kGraphSpanTable[kGraphSpans];

// A value a little above x (x > 0), on the steps 1.2, 1.5, 2, 3, 4, 5, 6, 8, 10, 12.
double NiceAxisValue(double x);

class GraphView {
 public:
  // Title and subtitle are copied when given and not empty.
  GraphView(const char* title, const char* subtitle, uint32_t flags);
  ~GraphView();
  GraphView(const GraphView&) = delete;
  GraphView& operator=(const GraphView&) = delete;

  // Slot 0 left-axis plot, 1 right-axis plot (the x values of a scatter graph), 2 rain.
  // Ownership of the values passes with PLOT_OWNS_VALUES.
  void SetPlot(const GraphPlot& plot, int slot);
  void SetSuccessMarks(const GraphTime* times, int count);
  void SetFailureMarks(const GraphTime* times, int count);
  void Prepare();
  void ScalePlot(GraphPlot& plot);

  // Durations of the current span in milliseconds (0 for a code out of range).
  int64_t SpanDuration() const;
  int64_t GridStep() const;
  int64_t RainBarInterval() const;
  // mode 0 nearest, 1 up, anything else down.
  GraphTime AlignToGrid(int mode, GraphTime time) const;
  void AlignToGrid(int mode) { currentTime_ = AlignToGrid(mode, currentTime_); }

  void ZoomIn();
  void ZoomOut();
  void Home();
  void End();
  void PageLeft();
  void PageRight();
  void StepLeft();
  void StepRight();

  // A key message: keyState carries the kit's 0x400 mark on release; the key value may
  // carry 0x400 or 0x800. Returns true when the view acted on it.
  bool HandleKey(uint32_t keyState, int keyValue);

  // The drawing and the kit's queue, as the window that holds the view installs them.
  void SetRedraw(std::function<void()> redraw) { redraw_ = std::move(redraw); }
  void SetPostEvent(std::function<void(int)> post) { post_ = std::move(post); }

  uint32_t Flags() const { return flags_; }
  const std::string* Title() const { return title_.get(); }
  const std::string* Subtitle() const { return subtitle_.get(); }
  int SpanCode() const { return spanCode_; }
  void SetSpanCode(int code) { spanCode_ = code; }
  GraphTime StartTime() const { return startTime_; }
  GraphTime StopTime() const { return stopTime_; }
  GraphTime CurrentTime() const { return currentTime_; }
  void SetCurrentTime(GraphTime t) { currentTime_ = t; }
  const std::vector<double>& SuccessMarks() const { return successMarks_; }
  const std::vector<double>& FailureMarks() const { return failureMarks_; }
  const GraphPlot& Plot(int slot) const { return plots_[slot]; }
  bool HasAnyPlot() const;

 private:
  void Redraw();

  uint32_t flags_;
  std::unique_ptr<std::string> title_;
  std::unique_ptr<std::string> subtitle_;
  int spanCode_ = 7;
  GraphTime startTime_, stopTime_, currentTime_;
  std::vector<double> successMarks_, failureMarks_;
  GraphPlot plots_[3];
  std::function<void()> redraw_;
  std::function<void(int)> post_;
};
