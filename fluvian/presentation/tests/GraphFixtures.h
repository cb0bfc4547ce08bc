#pragma once
// Times and line plots for the graph tests.
#include <cstdint>
#include <vector>

#include "fluvian/presentation/GraphView.h"

inline GraphTime T(int y, int mo, int d, int h, int mi) { return GraphTime::FromParts(y, mo, d, h, mi); }

// A line plot over [start, start + (n-1) * interval] holding `values`.
inline GraphPlot LinePlot(GraphTime start, int interval, std::vector<float>& values, int32_t autoScale = 1) {
  GraphPlot p;
  p.kind = PLOT_LINE;
  p.autoScale = autoScale;
  p.dataStart = start;
  p.interval = interval;
  p.pointCount = int32_t(values.size());
  p.dataStop = start + int64_t(values.size() - 1) * interval * kMsPerMinute;
  p.values = values.data();
  return p;
}
