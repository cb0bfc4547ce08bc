// Instrument work on a noisy line: no run that succeeds may hold anything but what a
// clean run of the same equipment gets. Failing loudly (and retrying) is allowed. Each
// work runs 200 times at each rate, in virtual time; the benchmark bench/noise reports
// the counts.
#include <gtest/gtest.h>

#include "tools/instsim/bench/NoisyRuns.h"

namespace {

using noisyruns::Work;

TEST(NoisyLine, NoRunSucceedsWithOtherData) {
  for (Work work : {Work::kWholeDownload, Work::kProgramRead, Work::kRainGaugeDownload}) {
    ASSERT_FALSE(noisyruns::CleanResult(work).empty()) << noisyruns::WorkName(work);
    for (double rate : {0.0003, 0.001}) {
      SCOPED_TRACE(std::string(noisyruns::WorkName(work)) + " at " + std::to_string(rate * 100) + "%");
      const noisyruns::Counts c = noisyruns::RunNoisy(work, rate, 200);
      EXPECT_EQ(c.silent, 0) << "first silent seed " << c.silentSeeds.front();
      EXPECT_GT(c.exact, 0);
      EXPECT_GT(c.damagedBytes, 0);
    }
  }
}

// Every 1150th byte of the instrument's text replies damaged (the simulator's --noise):
// the download never succeeds with less than the instrument holds (it used to lose every
// channel to a damaged channel count).
TEST(NoisyLine, EveryNthReplyByteDamagedNeverGivesLessData) {
  for (int every : {1150, 700, 300}) {
    SCOPED_TRACE(every);
    const noisyruns::Counts c = noisyruns::RunNoisy(Work::kWholeDownload, 0, 1, 1, every);
    EXPECT_EQ(c.silent, 0);
  }
}

}  // namespace
