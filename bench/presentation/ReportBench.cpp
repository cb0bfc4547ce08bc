// One year of twelve channels logged every minute, reported with 15-minute averages and
// every statistics table.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Paths.h"

namespace {

platform::FilePath MakeYearSite(const platform::FilePath& dir) {
  const platform::FilePath path = platform::JoinPath(dir, "year.SIT");
  SiteFile file;
  SiteStrings site;
  site.siteId = "BENCH";
  site.hasId = true;
  file.SetSiteStrings(site);
  TraceList trace;
  trace.Add("TRACE");
  file.SetTrace(trace);
  ChannelList channels;
  const int types[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
  const uint32_t points = 365 * 1440;
  for (int c = 0; c < 12; ++c) {
    ChannelRecord r;
    r.channelType = uint16_t(types[c]);
    // The first unit the channel type offers, so that the file loads as a real one does.
    r.unitCode = UnitsForChannelType(types[c]).front();
    r.logInterval = 1;
    r.start = ChannelTime{1, 1, 2007, 0, 1};
    r.pointCount = points;
    r.end = ChannelTimeFromTicks(ChannelTimeTicks(r.start) + int64_t(points - 1) * kTicksPerMinute);
    r.values.resize(points);
    for (uint32_t i = 0; i < points; ++i) r.values[i] = float(c) + float(std::sin(i / 500.0));
    channels.Add(std::move(r));
  }
  file.SetChannels(channels);
  if (!file.Save(path)) std::abort();
  // The fixture must be a file the site data loader accepts without a critical error.
  SiteFile check;
  std::string message;
  int severity = 0;
  if (!check.Load(path) || !check.Validate(message, severity)) {
    std::fprintf(stderr, "bench fixture rejected: %s\n", message.c_str());
    std::abort();
  }
  return path;
}

void BM_YearReport(benchmark::State& state) {
  char dir[] = "/tmp/fluvian-bench-XXXXXX";
  if (!mkdtemp(dir)) std::abort();
  const platform::FilePath site = MakeYearSite(platform::FilePath(dir));
  const platform::FilePath out = platform::JoinPath(platform::FilePath(dir), "year.txt");
  for (auto _ : state) {
    TextReportWriter writer{site};
    int count = 0;
    writer.GetChannelSummaries(count, nullptr);
    std::vector<ChannelSummary> channels(size_t(count) + 3);
    writer.GetChannelSummaries(count, channels.data());
    for (int i = 0; i < count; ++i) {
      channels[size_t(i)].included = 1;
      channels[size_t(i)].SetName("Kanal");
    }
    ReportSettings settings;
    settings.startTime = DateTime(1, 1, 7, 0, 0);
    settings.endTime = DateTime(12, 31, 7, 23, 59);
    settings.sections = REPORT_DATA | REPORT_DAILY | REPORT_MONTHLY | REPORT_SPAN;
    settings.averagingInterval = 15;
    settings.channels = channels.data();
    settings.outputPath = out;
    // A report that ends early (a file the loader refuses) must not pass for a fast one.
    if (writer.Generate(&settings, false) != 0 || !writer.HasData()) std::abort();
  }
  std::remove(out.c_str());
  std::remove(site.c_str());
  rmdir(dir);
}
BENCHMARK(BM_YearReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
