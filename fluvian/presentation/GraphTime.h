#pragma once
// The graph's time values: a point in time to the millisecond, built from calendar
// components (a component out of its range carries into the next larger one), read back
// by component, moved by durations and compared. Minute numbers (whole minutes from a
// fixed origin) place times on the graph.
#include <cstdint>

struct GraphTime {
  int64_t ms = 0;  // milliseconds since 1970-01-01 00:00 of the civil calendar, no zone

  static GraphTime FromParts(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second = 0,
                             int64_t millisecond = 0);
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // Whole minutes from the origin.
  int64_t MinuteNumber() const;

  GraphTime operator+(int64_t durationMs) const { return GraphTime{ms + durationMs}; }
  GraphTime operator-(int64_t durationMs) const { return GraphTime{ms - durationMs}; }
  int64_t operator-(const GraphTime& other) const { return ms - other.ms; }
  auto operator<=>(const GraphTime&) const = default;
};

constexpr int64_t kMsPerMinute = 60000;
constexpr int64_t kMsPerDay = 1440 * kMsPerMinute;
