#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LoggedData.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;
using namespace simtest;

namespace {

class LoggedData : public SimTest {};

SimMinutes Day(int day) { return MinutesFromCivil(2026, 5, day, 0, 0); }

double Mean(const std::vector<float>& v, size_t from, size_t count) {
  return std::accumulate(v.begin() + from, v.begin() + from + count, 0.0) / count;
}

}  // namespace

TEST_F(LoggedData, SameSeedSameReplies) {
  InstrumentModel a(Options(Model::kQ6A, 11)), b(Options(Model::kQ6A, 11)), c(Options(Model::kQ6A, 12));
  for (const char* command : {"?FAMEM", "?EVENTS", "?SAMP", "?CURR", "?FADATC=4", "?FADATC=2"}) {
    const Response ra = a.HandleLine(command), rb = b.HandleLine(command);
    EXPECT_EQ(ra.Text(), rb.Text()) << command;
    EXPECT_EQ(ra.Blocks(), rb.Blocks()) << command;
  }
  EXPECT_NE(a.HandleLine("?FADATC=4").Blocks(), c.HandleLine("?FADATC=4").Blocks());
  // A point reads the same whichever read asks for it.
  for (int type : {1, 2, 4, 19}) {
    const auto early = ChannelValues(11, type, 15, Day(10), 200);
    const auto late = ChannelValues(11, type, 15, Day(10) + 100 * 15, 100);
    EXPECT_TRUE(std::equal(late.begin(), late.end(), early.begin() + 100)) << type;
  }
}

TEST_F(LoggedData, ValuesStayInRealisticRanges) {
  struct Range {
    int type;
    double lo, hi;
  } ranges[] = {{1, 20, 100}, {2, 0, 1.0}, {3, 6.5, 7.7},  {4, 1, 40},   {12, 1, 40}, {13, 50, 200},
                {14, 37, 41}, {15, 5, 12}, {17, 100, 800}, {19, 0.5, 4}, {20, 1, 40}, {21, 0.4, 4}};
  for (const Range& r : ranges) {
    const auto v = ChannelValues(3, r.type, 15, Day(1), 30 * 96);
    for (float x : v) {
      ASSERT_TRUE(std::isfinite(x)) << r.type;
      ASSERT_GE(x, r.lo) << r.type;
      ASSERT_LE(x, r.hi) << r.type;
    }
  }
}

TEST_F(LoggedData, DailyShapes) {
  // Over a month, afternoons are warmer than early mornings and the dissolved oxygen
  // does the opposite; levels follow the daily use of water.
  double warm = 0, cold = 0, levelDay = 0, levelNight = 0, oxygenDay = 0, oxygenNight = 0;
  for (int day = 1; day <= 30; ++day) {
    auto at = [&](int type, int hour) { return ChannelValue(9, type, 15, Day(day) + hour * 60); };
    warm += at(1, 15);
    cold += at(1, 4);
    levelDay += at(4, 13);
    levelNight += at(4, 3);
    oxygenDay += at(15, 15);
    oxygenNight += at(15, 3);
  }
  EXPECT_GT(warm, cold + 30 * 8);
  EXPECT_GT(levelDay, levelNight);
  EXPECT_LT(oxygenDay, oxygenNight);
}

TEST_F(LoggedData, RainFallsInTipsDuringStormsAndLevelsRespond) {
  int stormDays = 0, loneStorms = 0;
  const SimMinutes march1 = MinutesFromCivil(2026, 3, 1, 0, 0);
  for (int day = 0; day < 60; ++day) {
    const SimMinutes midnight = march1 + day * 1440;
    const auto storms = StormsOfDay(21, midnight);
    if (storms.empty()) {
      // A dry day has no rain, unless yesterday's storm ran past midnight.
      const auto before = StormsOfDay(21, midnight - 1440);
      if (!before.empty() && before[0].start + before[0].duration > midnight) continue;
      for (float r : ChannelValues(21, 2, 15, midnight + 15, 96)) EXPECT_EQ(r, 0.0f) << day;
      continue;
    }
    ++stormDays;
    const Storm& s = storms[0];
    // The storm's own tips, on the quarter hours that cover it: whole 0.01 in. tips that
    // add up to its depth. Storms of neighbouring days may overlap it; only lone ones count.
    const auto before = StormsOfDay(21, midnight - 1440), after = StormsOfDay(21, midnight + 1440);
    const bool alone = (before.empty() || before[0].start + before[0].duration < s.start - 15) &&
                       (after.empty() || after[0].start > s.start + s.duration + 30);
    if (alone) {
      ++loneStorms;
      const SimMinutes first = (s.start / 15 + 1) * 15;
      const auto rain = ChannelValues(21, 2, 15, first, (s.duration + 30) / 15 + 1);
      double total = 0;
      for (float r : rain) {
        EXPECT_NEAR(r * 100, std::round(r * 100), 1e-3);
        total += r;
      }
      EXPECT_NEAR(total, std::floor(s.depth * 100 + 1e-9) / 100, 1e-4) << day;
    }
    // The level three hours into a storm stands above the level a day earlier at that hour.
    const double rise = ChannelValue(21, 4, 15, s.start + 180) - ChannelValue(21, 4, 15, s.start + 180 - 1440);
    EXPECT_GT(rise, 2.0 * s.depth) << day;
    EXPECT_GT(ChannelValue(21, 19, 15, s.start + 180), ChannelValue(21, 19, 15, s.start - 1440 + 180) - 0.05);
  }
  EXPECT_GT(stormDays, 5);
  EXPECT_LT(stormDays, 40);
  EXPECT_GT(loneStorms, 3);
}

TEST_F(LoggedData, FlowChannelLogsItsHeadInTheLevelUnit) {
  InstrumentModel model(Options(Model::kQ2A, 4));
  const ChannelInfo level = model.Channel(4, false), head = model.Channel(12, false);
  EXPECT_EQ(head.levelUnit, 7);
  EXPECT_EQ(model.Values(level), model.Values(head));
  const auto values = model.Values(level);
  EXPECT_GT(Mean(values, 0, 96), 1.0);
}
