// A year of one-minute data on 12 channels with status bytes (about 32 MB): load and
// validate, save, and the merge of two such files, each beside a plain read or write of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Merge.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/Files.h"

namespace {

constexpr uint32_t kPoints = 525600;
constexpr int kChannels = 12;

struct SilentUi : MessageUi {
  void Message(const std::string&, const std::string&, bool, int) override {}
  int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
};

struct Files {
  std::string dir, a, b, db;
  Files() {
    static SilentUi ui;
    SetMessageUi(&ui);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp ? tmp : "/tmp") + "/sitebench.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    dir = mkdtemp(buf.data());
    a = dir + "/1234.000";
    b = dir + "/download.abc";
    db = dir + "/db.000";
    Write(a, ChannelTime{1, 1, 2003, 0, 0});
    // The second file starts half a year later, on the same one-minute grid.
    Write(b, ChannelTimeFromTicks(ChannelTimeTicks(ChannelTime{1, 1, 2003, 0, 0}) + 262800LL * kTicksPerMinute));
  }
  ~Files() {
    for (const auto& p : {a, b, db, dir + "/copy"}) std::remove(p.c_str());
    rmdir(dir.c_str());
  }
  static void Write(const std::string& path, ChannelTime start) {
    SiteFile f;
    f.SetSiteStrings(SiteStrings{"1234", "Bench", true, true});
    TraceList trace;
    trace.Add("ABC12345678");
    f.SetTrace(trace);
    ChannelList list;
    for (int c = 0; c < kChannels; ++c) {
      ChannelRecord r;
      r.channelType = static_cast<uint16_t>(c + 1);
      r.unitCode = 7;
      r.logInterval = 1;
      r.pointCount = kPoints;
      r.start = start;
      r.end = ChannelTimeFromTicks(ChannelTimeTicks(start) + int64_t(kPoints - 1) * kTicksPerMinute);
      r.hasStatus = 1;
      r.values.resize(kPoints);
      r.status.assign(kPoints, 0);
      for (uint32_t i = 0; i < kPoints; ++i) r.values[i] = float(i % 1000) * 0.01f + c;
      list.Add(std::move(r));
    }
    f.SetChannels(list);
    if (!f.Save(path)) std::abort();
  }
};

Files& TheFiles() {
  static Files files;
  return files;
}

std::string ReadAll(const std::string& path) {
  std::string out;
  platform::ReadWholeFile(path, out);
  return out;
}

void PlainRead(benchmark::State& state) {
  auto& f = TheFiles();
  for (auto _ : state) {
    FILE* in = std::fopen(f.a.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    std::string buf(static_cast<size_t>(std::ftell(in)), '\0');
    std::fseek(in, 0, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), in));
    std::fclose(in);
    state.SetBytesProcessed(state.bytes_processed() + int64_t(buf.size()));
  }
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

void LoadAndValidate(benchmark::State& state) {
  auto& f = TheFiles();
  for (auto _ : state) {
    SiteFile s;
    if (!s.Load(f.a)) state.SkipWithError("load failed");
  }
}
BENCHMARK(LoadAndValidate)->Unit(benchmark::kMillisecond);

void PlainWrite(benchmark::State& state) {
  auto& f = TheFiles();
  std::string bytes = ReadAll(f.a);
  for (auto _ : state) {
    if (!platform::WriteFileAtomic(f.dir + "/copy", bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK(PlainWrite)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state) {
  auto& f = TheFiles();
  SiteFile s;
  s.Load(f.a);
  for (auto _ : state) {
    if (!s.Save(f.dir + "/copy")) state.SkipWithError("save failed");
  }
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

// The file input and output a merge cannot avoid: read both files, write the result.
void PlainMergeIo(benchmark::State& state) {
  auto& f = TheFiles();
  std::string a = ReadAll(f.a);
  SiteFile merged;
  platform::WriteFileAtomic(f.db, a);
  MergeFiles(f.b, f.db);
  size_t resultSize = ReadAll(f.db).size();
  for (auto _ : state) {
    std::string x = ReadAll(f.a), y = ReadAll(f.b);
    std::string out(resultSize, '\0');
    if (!platform::WriteFileAtomic(f.dir + "/copy", out)) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(x.size() + y.size());
  }
}
BENCHMARK(PlainMergeIo)->Unit(benchmark::kMillisecond);

void MergeTwoFiles(benchmark::State& state) {
  auto& f = TheFiles();
  std::string a = ReadAll(f.a);
  for (auto _ : state) {
    state.PauseTiming();
    platform::WriteFileAtomic(f.db, a);
    state.ResumeTiming();
    if (!MergeFiles(f.b, f.db)) state.SkipWithError("merge failed");
  }
}
BENCHMARK(MergeTwoFiles)->Unit(benchmark::kMillisecond);

}  // namespace
