/*
 * Measures how often a download or program read over a damaged line ends in a wrong result that is
 * taken for a success. RunNoisy() first gets a reference from an undamaged run, then repeats the
 * work with a new seed each time and sorts the outcomes by comparing them with it. Each run builds
 * its own bench, while the runs of one call share a data directory that is emptied before each.
 */
#include "tools/instsim/bench/NoisyRuns.h"

#include <array>
#include <filesystem>

#include "fluvian/consoles/RainGaugeDownload.h"
#include "fluvian/consoles/RainGaugeLogger.h"
#include "fluvian/consoles/WholeDownload.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/system/Files.h"
#include "platform/system/PrivateDirs.h"
#include "tools/instsim/bench/LinkBench.h"

namespace noisyruns {
namespace {

constexpr platform::LocalTime kRainClock{2026, 5, 20, 12, 0, 0, 0, 3};

// The data directory that the runs of one RunNoisy share (chosen once: choosing it is
// written to disk), emptied before each run.
class SharedDataDir {
 public:
  SharedDataDir() : dir_(dirs_.Path("data")) {
    std::filesystem::create_directories(dir_);
    ProgramSettings.useSiteSubDir = 0;
    ok_ = InitDataDirectories(platform::FilePath(dirs_.Home() + "/fluvian")) == 0 &&
          SetDataDir(platform::FilePath(dir_)) == 0;
  }
  bool Empty() const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::remove_all(entry.path(), ec);
    return ok_ && !ec;
  }

 private:
  // Declared before dir_, whose initial value is a path taken from it.
  platform::PrivateDirs dirs_;
  std::string dir_;
  bool ok_ = false;
};

// One run; `ok` false when it failed. The damage applies to every byte the far end sends.
std::string RunOnce(Work work, const SharedDataDir& data, instsim::RandomByteDamage* damage, int everyNth, bool& ok) {
  // Every early return below then counts as a failed run.
  ok = false;
  if (!data.Empty()) return {};
  simbench::LinkBench bench(work == Work::kRainGaugeDownload ? kRainClock
                                                             : platform::LocalTime{2026, 1, 1, 0, 0, 0, 0, 4});
  std::string result;
  if (work == Work::kRainGaugeDownload) {
    instsim::RainGaugeConfig config;
    config.intervalLetter = 'E';  // five minutes
    instsim::RainMemoryPlan plan;
    plan.start = platform::LocalTime{2026, 5, 19, 12, 0, 0, 0, 2};
    plan.intervalMinutes = 5;
    // 288 records at five-minute intervals span 24 hours, from noon on 19 May to the bench's clock
    // at noon on 20 May.
    plan.records = 288;
    plan.seed = 7;
    bench.RainGauge(config).LoadMemory(plan);
    if (damage) bench.pair.SetWriteFilter(1, [damage](std::string& bytes) { damage->Apply(bytes); });
    RainGaugeLogger logger(0);
    platform::FilePath path;
    if (RunRainGaugeDownload(logger, "00000001", path) == 0) {
      platform::ReadWholeFile(path, result);
      ok = true;
    }
    // Taken off before the bench closes, so bytes sent during the closing are neither damaged nor
    // counted.
    bench.pair.SetWriteFilter(1, nullptr);
    return result;
  }

  instsim::InstrumentOptions options;
  options.loggedDays = everyNth > 0 ? 7 : 1;  // as the simulator serves it by default
  bench.Direct(options);
  if (everyNth > 0) {
    instsim::FaultSwitches faults;
    faults.corruptEvery = everyNth;
    bench.model->SetFaults(faults);
  }
  if (bench.OpenDirect() != 0) return {};
  // Installed once the link is open, so opening it is not exposed to this damage.
  if (damage) bench.pair.SetWriteFilter(1, [damage](std::string& bytes) { damage->Apply(bytes); });
  if (work == Work::kWholeDownload) {
    platform::FilePath path;
    if (DownloadQxAG(path, 1) == 0) {
      platform::ReadWholeFile(path, result);
      ok = true;
    }
  } else {
    ProgramImage image;
    if (image.Load(kProgramFromInstrument, {}) == RC_OK) {
      std::array<uint8_t, kTemplateAreaSize> area{};
      if (image.Pack(area) == RC_OK) {
        // Only the packed part of the area is kept, its length depending on the revision; both
        // tails follow, so a difference in them counts too.
        result.assign(reinterpret_cast<const char*>(area.data()), size_t(PackedSize(image.revision)));
        result.append(image.destructiveTail.begin(), image.destructiveTail.end());
        result.append(image.nonDestructiveTail.begin(), image.nonDestructiveTail.end());
        ok = true;
      }
    }
  }
  bench.pair.SetWriteFilter(1, nullptr);
  return result;
}

}  // namespace

const char* WorkName(Work work) {
  switch (work) {
    case Work::kWholeDownload:
      return "whole download";
    case Work::kProgramRead:
      return "program read";
    case Work::kRainGaugeDownload:
      return "rain-gauge download";
  }
  return "";
}

std::string CleanResult(Work work) {
  SharedDataDir data;
  bool ok = false;
  std::string clean = RunOnce(work, data, nullptr, 0, ok);
  return ok ? clean : std::string();
}

Counts RunNoisy(Work work, double rate, int runs, uint64_t first, int everyNth) {
  Counts counts;
  // The reference run comes before the shared directory is set up: CleanResult() chooses a
  // directory of its own, which would otherwise replace the shared one as the data directory.
  const std::string clean = CleanResult(work);
  SharedDataDir data;
  for (int i = 0; i < runs; ++i) {
    // Seeds count up from first, so a run can be repeated alone: with first at 100, the third run
    // uses 102.
    const uint64_t seed = first + uint64_t(i);
    instsim::RandomByteDamage damage(rate, seed);
    bool ok = false;
    const std::string got = RunOnce(work, data, rate > 0 ? &damage : nullptr, everyNth, ok);
    counts.damagedBytes += damage.Damaged();
    if (!ok) {
      // A run that failed in any way is loud. A success is exact only when it equals a non-empty
      // reference; with an empty one, every success counts as silent.
      ++counts.loud;
    } else if (got == clean && !clean.empty()) {
      ++counts.exact;
    } else {
      ++counts.silent;
      counts.silentSeeds.push_back(seed);
    }
  }
  return counts;
}

}  // namespace noisyruns
