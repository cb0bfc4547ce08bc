#pragma once
// The large site files of the site-data benchmark and of the peak-memory driver.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/Paths.h"

inline constexpr uint32_t kBenchPoints = 525600;  // a year of one-minute points
inline constexpr int kBenchChannels = 12;
inline const ChannelTime kBenchStart{1, 1, 2003, 0, 0};
// The second file starts half a year later, on the same one-minute grid.
inline const ChannelTime kBenchSecondStart =
    ChannelTimeFromTicks(ChannelTimeTicks(kBenchStart) + 262800LL * kTicksPerMinute);

struct SilentUi : MessageUi {
  void Message(const std::string&, const std::string&, bool, int) override {}
  int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
};

inline platform::FilePath MakeBenchDir(const platform::FilePath& base) {
  std::string pattern = platform::JoinPath(base, "sitebench.XXXXXX").Utf8();
  return mkdtemp(pattern.data()) ? platform::FilePath(pattern) : platform::FilePath();
}

inline bool WriteYearFile(const platform::FilePath& path, ChannelTime start) {
  SiteFile f;
  f.SetSiteStrings(SiteStrings{"1234", "Bench", true, true});
  TraceList trace;
  trace.Add("ABC12345678");
  f.SetTrace(trace);
  ChannelList list;
  for (int c = 0; c < kBenchChannels; ++c) {
    ChannelRecord r;
    r.channelType = static_cast<uint16_t>(c + 1);
    r.unitCode = 7;
    r.logInterval = 1;
    r.pointCount = kBenchPoints;
    r.start = start;
    r.end = ChannelTimeFromTicks(ChannelTimeTicks(start) + int64_t(kBenchPoints - 1) * kTicksPerMinute);
    r.hasStatus = 1;
    r.values.resize(kBenchPoints);
    r.status.assign(kBenchPoints, 0);
    for (uint32_t i = 0; i < kBenchPoints; ++i) r.values[i] = float(i % 1000) * 0.01f + c;
    list.Add(std::move(r));
  }
  f.SetChannels(std::move(list));
  return f.Save(path);
}

// Where each channel's values and status bytes lie in a file, and how many there are.
struct ChannelSize {
  uint64_t offset = 0;
  uint32_t count = 0;
  bool hasStatus = false;
};

inline std::vector<ChannelSize> ChannelLayout(const platform::FilePath& path) {
  SiteFile f;
  ChannelList list;
  std::vector<ChannelSize> out;
  if (!f.Load(path) || !f.GetChannels(list)) return out;
  for (const auto& c : list.Records()) out.push_back({uint64_t(c.dataOffset), c.pointCount, c.hasStatus != 0});
  return out;
}

// Reads the file's channel bytes into fresh arrays of the sizes a load allocates.
inline bool ReadIntoChannelBuffers(const platform::FilePath& path, const std::vector<ChannelSize>& layout) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  bool ok = true;
  // All arrays live together, as in a loaded file.
  std::vector<std::vector<float>> values;
  std::vector<std::vector<uint8_t>> status;
  values.reserve(layout.size());
  status.reserve(layout.size());
  for (const auto& c : layout) {
    values.emplace_back(c.count);
    status.emplace_back(c.hasStatus ? c.count : 0);
    ok = ok && std::fseek(in, long(c.offset), SEEK_SET) == 0 &&
         std::fread(values.back().data(), 4, c.count, in) == c.count &&
         std::fread(status.back().data(), 1, status.back().size(), in) == status.back().size();
  }
  std::fclose(in);
  return ok;
}
