// A year of one-minute data on 12 channels with status bytes (about 32 MB): load and
// validate, save, and the merge of two such files, each beside the plain file work it
// cannot avoid. Every pair runs in the same directory, once on the disk ($TMPDIR) and
// once on a memory file system (/dev/shm), where flushing to disk costs nothing and the
// program's own work shows.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/sitedata/SiteDataFixture.h"
#include "fluvian/sitedata/Merge.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/Files.h"

namespace {

struct Files {
  platform::FilePath dir, a, b, db, copy;
  std::vector<ChannelSize> layout;
  explicit Files(const platform::FilePath& base) {
    static SilentUi ui;
    SetMessageUi(&ui);
    // Large blocks always come fresh from the system, as in a new process: otherwise the
    // allocator's history (which earlier run freed what) decides whether a pair's two
    // sides find warm memory, and the ratios measure that instead of the work.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    dir = MakeBenchDir(base);
    a = platform::JoinPath(dir, "1234.000");
    b = platform::JoinPath(dir, "download.abc");
    db = platform::JoinPath(dir, "db.000");
    copy = platform::JoinPath(dir, "copy");
    if (!WriteYearFile(a, kBenchStart) || !WriteYearFile(b, kBenchSecondStart)) std::abort();
    layout = ChannelLayout(a);
  }
  ~Files() {
    for (const auto& p : {a, b, db, copy}) std::remove(p.c_str());
    rmdir(dir.c_str());
  }
};

Files& On(bool memory) {
  static std::unique_ptr<Files> disk, shm;
  auto& f = memory ? shm : disk;
  if (!f) {
    const char* tmp = std::getenv("TMPDIR");
    f = std::make_unique<Files>(platform::FilePath(memory ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp"));
  }
  return *f;
}

std::string ReadAll(const platform::FilePath& path) {
  std::string out;
  platform::ReadWholeFile(path, out);
  return out;
}

// The bytes of the file read into freshly allocated buffers of the sizes a load builds
// (one value array and one status array per channel): what any load must pay.
void PlainRead(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  for (auto _ : state) {
    if (!ReadIntoChannelBuffers(f.a, f.layout)) state.SkipWithError("read failed");
  }
}
BENCHMARK_CAPTURE(PlainRead, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainRead, shm, true)->Unit(benchmark::kMillisecond);

void LoadAndValidate(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  for (auto _ : state) {
    SiteFile s;
    if (!s.Load(f.a)) state.SkipWithError("load failed");
  }
}
BENCHMARK_CAPTURE(LoadAndValidate, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAndValidate, shm, true)->Unit(benchmark::kMillisecond);

void PlainWrite(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  std::string bytes = ReadAll(f.a);
  for (auto _ : state) {
    if (!platform::WriteFileAtomic(f.copy, bytes)) state.SkipWithError("write failed");
  }
}
BENCHMARK_CAPTURE(PlainWrite, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainWrite, shm, true)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  SiteFile s;
  s.Load(f.a);
  for (auto _ : state) {
    if (!s.Save(f.copy)) state.SkipWithError("save failed");
  }
}
BENCHMARK_CAPTURE(Save, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Save, shm, true)->Unit(benchmark::kMillisecond);

// The file input and output a merge cannot avoid: both files read into fresh arrays as
// a load makes them, the result's bytes made in fresh memory and written atomically.
void PlainMergeIo(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  std::string a = ReadAll(f.a);
  platform::WriteFileAtomic(f.db, a);
  MergeFiles(f.b, f.db);
  size_t resultSize = ReadAll(f.db).size();
  auto layoutB = ChannelLayout(f.b);
  for (auto _ : state) {
    if (!ReadIntoChannelBuffers(f.a, f.layout) || !ReadIntoChannelBuffers(f.b, layoutB))
      state.SkipWithError("read failed");
    std::string out(resultSize, '\0');
    if (!platform::WriteFileAtomic(f.copy, out)) state.SkipWithError("write failed");
  }
}
BENCHMARK_CAPTURE(PlainMergeIo, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainMergeIo, shm, true)->Unit(benchmark::kMillisecond);

void MergeTwoFiles(benchmark::State& state, bool memory) {
  auto& f = On(memory);
  std::string a = ReadAll(f.a);
  for (auto _ : state) {
    state.PauseTiming();
    platform::WriteFileAtomic(f.db, a);
    state.ResumeTiming();
    if (!MergeFiles(f.b, f.db)) state.SkipWithError("merge failed");
  }
}
BENCHMARK_CAPTURE(MergeTwoFiles, disk, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MergeTwoFiles, shm, true)->Unit(benchmark::kMillisecond);

}  // namespace
