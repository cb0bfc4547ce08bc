#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/Units.h"
#include "fluvian/sitedata/UserChannelNames.h"

namespace {

std::vector<uint16_t> UnitsOf(const ChannelTypeRow& row) { return {row.units.begin(), row.units.end()}; }

// The columns of one row must agree with each other and with the other tables that are
// keyed by channel type: a row copied without its numbers changed shows here.
TEST(ChannelTypes, EveryRowAgreesWithItself) {
  for (int code = kFirstLoggedChannelType; code <= kLastLoggedChannelType; ++code)
    EXPECT_NE(FindLoggedChannelType(code), nullptr) << code;
  for (int code : {0, 24, 49, 50, 51, 52, -1}) EXPECT_EQ(FindLoggedChannelType(code), nullptr) << code;

  const std::vector<uint16_t> temperature = {UNIT_C, UNIT_F}, velocity = {UNIT_FPS, UNIT_MPS};
  for (const ChannelTypeRow& row : ChannelTypeRows()) {
    const int code = ChannelCode(row.type);
    SCOPED_TRACE(code);
    EXPECT_EQ(FindChannelType(code), &row);  // one row per type
    EXPECT_FALSE(row.units.empty());
    EXPECT_EQ(row.temperature, UnitsOf(row) == temperature);
    EXPECT_EQ(row.velocity != 0, UnitsOf(row) == velocity);
    if (row.level) {
      EXPECT_EQ(UnitsOf(row), UnitsForChannelType(ChannelCode(ChannelType::Level1)));
    }
    if (row.computedFlow) {
      EXPECT_EQ(row.units.front(), UNIT_AFD);
    }
    // Shown as a logged type that is shown as itself, whose user name has a slot.
    const ChannelTypeRow* shown = FindChannelType(ChannelCode(row.shownAs));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->shownAs, shown->type);
    EXPECT_NE(UserChannelSlot(ChannelCode(row.shownAs)), 0);
    EXPECT_NE(UserChannelSlot(code), 0);
    if (!row.logged) continue;
    EXPECT_NE(row.listSlot, 0);
    if (row.programUnit == ProgramUnit::Log) {
      EXPECT_TRUE(row.logUnit >= 0 && row.logUnit < 12);
    }
  }
}

// Levels, velocities and computed flows are numbered 1 to 3, each number naming one type.
TEST(ChannelTypes, NumberedChannelsNameOneTypeEach) {
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    int levels = 0, velocities = 0, flows = 0, reportLevels = 0;
    for (const ChannelTypeRow& row : ChannelTypeRows()) {
      levels += row.level == n;
      velocities += row.velocity == n;
      flows += row.computedFlow == n;
      reportLevels += row.reportFlowLevel == n;
    }
    EXPECT_EQ(levels, 1);
    EXPECT_EQ(velocities, 1);
    EXPECT_EQ(flows, 1);
    EXPECT_EQ(reportLevels, 1);
    EXPECT_EQ(VelocityNumber(ChannelCode(VelocityType(n))), n);
    EXPECT_EQ(ComputedFlowNumber(ChannelCode(ComputedFlowType(n))), n);
    // A report's level of computed flow n is a level, or the logged flow that stands for level 1.
    const int reportLevel = ChannelCode(ReportFlowLevelType(n));
    EXPECT_EQ(LevelNumber(ShownChannelType(reportLevel)), n);
  }
  EXPECT_EQ(ComputedFlowType(0), ChannelType::Unknown);
  EXPECT_EQ(ComputedFlowType(4), ChannelType::Unknown);
}

}  // namespace
