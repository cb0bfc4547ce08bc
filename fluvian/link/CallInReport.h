#pragma once
// One alarm report received from an instrument that called in. Every text is the whole
// received line (key, separator and value), cut to 99 characters.
#include <array>
#include <string>

struct CallInEvent {
  std::string eventId, intValue, floatValue;
  std::array<std::string, 6> strings;
};

struct CallInReport {
  static constexpr int kMaxEvents = 50;
  static constexpr size_t kMaxText = 99;

  std::string siteId, loggerId, eventTime;
  std::array<CallInEvent, kMaxEvents> events;
  int eventCount = 0;

  // Files one report line under every key it contains; true when it holds "DONE" (the
  // report ends after it).
  bool AddLine(const std::string& line);

 private:
  bool dropping_ = false;  // after the 50th event, the further events' lines are not kept
};
