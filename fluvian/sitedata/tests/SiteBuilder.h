#pragma once
// Builds small site files through the model's setters for tests.
#include <functional>
#include <string>
#include <vector>

#include "fluvian/sitedata/SiteFile.h"

inline ChannelTime At(int year, int month, int day, int hour, int minute) {
  return ChannelTime{uint16_t(month), uint16_t(day), uint16_t(year), uint16_t(hour), uint16_t(minute)};
}

// A channel of n points from `start` every `interval` minutes; value i is f(i).
inline ChannelRecord Channel(uint16_t type, uint16_t units, uint16_t interval, ChannelTime start, uint32_t n,
                             std::function<float(uint32_t)> f = [](uint32_t i) { return float(i); },
                             bool withStatus = false) {
  ChannelRecord c;
  c.channelType = type;
  c.unitCode = units;
  c.logInterval = interval;
  c.start = start;
  c.end = ChannelTimeFromTicks(ChannelTimeTicks(start) + int64_t(n ? n - 1 : 0) * interval * kTicksPerMinute);
  c.pointCount = n;
  c.values.resize(n);
  for (uint32_t i = 0; i < n; ++i) c.values[i] = f(i);
  if (withStatus) {
    c.hasStatus = 1;
    c.status.assign(n, 0);
  }
  return c;
}

// A channel holding `values` from `start` every `interval` minutes.
inline ChannelRecord Channel(uint16_t type, uint16_t units, uint16_t interval, ChannelTime start,
                             std::vector<float> values) {
  ChannelRecord c;
  c.channelType = type;
  c.unitCode = units;
  c.logInterval = interval;
  c.start = start;
  c.pointCount = uint32_t(values.size());
  c.end = ChannelTimeFromTicks(ChannelTimeTicks(start) + (int64_t(values.size()) - 1) * interval * kTicksPerMinute);
  c.values = std::move(values);
  return c;
}

// The site id and location, and the one-line trace "TRACE".
inline void SetSiteIdentity(SiteFile& f, const std::string& siteId, const std::string& location) {
  f.SetSiteStrings(SiteStrings{siteId, location, true, true});
  TraceList trace;
  trace.Add("TRACE");
  f.SetTrace(trace);
}

struct SiteContent {
  std::string siteId = "1234";  // Windows-1252, as the file holds them
  std::string location = "Loc";
  std::vector<std::string> serials = {"ABC12345678"};
  std::vector<std::string> events;
  std::vector<ChannelRecord> channels;
  PrimaryDeviceRecord device;
};

inline bool WriteSite(const std::string& path, const SiteContent& content) {
  SiteFile f;
  f.SetSiteStrings(SiteStrings{content.siteId, content.location, true, true});
  TraceList trace;
  for (const auto& s : content.serials) trace.Add(s);
  f.SetTrace(trace);
  EventList events;
  for (const auto& e : content.events) events.Add(e);
  f.SetEvents(events);
  f.SetPrimaryDevice(content.device);
  ChannelList list;
  for (const auto& c : content.channels) list.Add(c);
  f.SetChannels(list);
  return f.Save(platform::FilePath(path));
}
