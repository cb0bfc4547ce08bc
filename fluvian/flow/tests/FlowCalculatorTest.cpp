/*
 * Checks how a flow calculator creates, replaces and loses its equation, and how it counts and
 * keeps head/flow tables. Create returns a code for the outcome, and Flow then computes with the
 * equation held, or gives 0 and shows "Error" when there is none to use. Table equations read a
 * block with all heads first and the flows behind them, which the calculator copies into a table
 * of its own. Messages go to the interface given to the constructor, or otherwise to the recorder
 * in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "fluvian/flow/ChannelEquations.h"
#include "fluvian/flow/FlowCalculator.h"
#include "fluvian/flow/tests/FlowTestSupport.h"

using namespace flowtest;

namespace {

// A head/flow table block whose heads are given from index 0 on (flows = 10 x head).
std::vector<float> TableBlock(std::initializer_list<float> heads) {
  // Zero-filled, so a list shorter than the table is ended by a zero head without the caller
  // adding one.
  std::vector<float> block(kTableBlockSize, 0.0f);
  int i = 0;
  for (float h : heads) {
    block[i] = h;
    block[kTablePoints + i] = 10.0f * h;
    ++i;
  }
  return block;
}

// Gives -1 when there is no equation or it is not a table, which no expected count can equal.
int TableCount(const FlowCalculator& calc) {
  auto* table = dynamic_cast<const TableEquation*>(calc.Equation());
  return table ? table->Count() : -1;
}

}  // namespace

TEST(FlowCalculatorCreate, TypesWithoutEquationGiveTwo) {
  // Negative and extreme numbers must come back as "no equation" just like the unused ones, with
  // nothing shown to the user.
  for (int type : {14, 15, 22, 100, -1, INT_MIN, INT_MAX}) {
    RecordingMessages messages;
    FlowCalculator calc;
    EXPECT_EQ(calc.Create(PrimaryDeviceOf(type), 1, 1, 1, 1, 1, 1, nullptr), FLOW_CREATE_NO_EQUATION) << type;
    EXPECT_EQ(calc.Equation(), nullptr);
    EXPECT_TRUE(messages.shown.empty());
  }
}

TEST(FlowCalculatorCreate, LevelOnlyGivesThreeAndFlowShowsError) {
  RecordingMessages messages;
  FlowCalculator calc;
  EXPECT_EQ(calc.Create(PrimaryDevice::LevelOnly, 1, 1, 1, 1, 1, 1, nullptr), FLOW_CREATE_NO_DEVICE);
  EXPECT_EQ(calc.Equation(), nullptr);
  // Without an equation the head does not matter: the flow is 0 and a message is shown.
  EXPECT_EQ(calc.Flow(1.0f, 0.0f), 0.0f);
  EXPECT_EQ(calc.Flow(2.0f, 0.0f), 0.0f);
  ASSERT_EQ(messages.shown.size(), 2u);  // each call reports again
  EXPECT_EQ(messages.shown[0].text, "Error");
  EXPECT_TRUE(messages.shown[0].beep);
  EXPECT_EQ(messages.shown[0].icon, ICON_EXCLAMATION);
}

TEST(FlowCalculatorCreate, RejectedParametersLeaveNoEquation) {
  RecordingMessages messages;
  FlowCalculator calc;
  // A Parshall flume of 5 in does not exist.
  EXPECT_EQ(calc.Create(PrimaryDevice::ParshallFlume, 5, 0, 0, 0, 0, 0, nullptr), FLOW_CREATE_INVALID);
  EXPECT_EQ(calc.Equation(), nullptr);
  EXPECT_TRUE(messages.shown.empty());  // the caller reports rejected parameters
  EXPECT_EQ(calc.Flow(1.0f, 0.0f), 0.0f);
  // This one message comes from Flow, as Create had shown none.
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(FlowCalculatorCreate, SecondCreateReplacesTheEquation) {
  FlowCalculator calc;
  ASSERT_EQ(calc.Create(PrimaryDevice::ParshallFlume, 12, 0, 0, 0, 0, 0, nullptr), FLOW_CREATE_OK);
  // 12 in gives 4 x 2^1.522, about 11.49. The exponent is a float widened to double, so that the
  // expected value carries the same rounding.
  EXPECT_FLOAT_EQ(calc.Flow(2.0f, 0.0f), float(4.0 * std::pow(2.0, double(1.522f))));
  ASSERT_EQ(calc.Create(PrimaryDevice::HFlume, 1.0f, 0, 0, 0, 0, 0, nullptr), FLOW_CREATE_OK);
  // The 1-ft H flume caps the head at 1 ft where the Parshall flume went on to 3 ft.
  EXPECT_FLOAT_EQ(calc.Flow(2.0f, 0.0f), calc.Flow(1.0f, 0.0f));

  RecordingMessages messages;
  // A refused Create also drops the equation from before. Otherwise the Flow below would go on
  // answering for the 1-ft flume.
  EXPECT_EQ(calc.Create(PrimaryDevice::HFlume, 0.7f, 0, 0, 0, 0, 0, nullptr), FLOW_CREATE_INVALID);
  EXPECT_EQ(calc.Flow(1.0f, 0.0f), 0.0f);
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(FlowCalculatorTable, PointCountAndValidity) {
  struct Case {
    std::vector<float> block;
    int count;
  };
  // Heads run from 0.5 to 50 and flows from 5 to 500. No head is zero, so the count has to stop at
  // the end of the table, before it reads flows as heads.
  std::vector<float> full(kTableBlockSize, 0.0f);
  for (int i = 0; i < kTablePoints; ++i) {
    full[i] = 0.5f * float(i + 1);
    full[kTablePoints + i] = 10.0f * full[i];
  }
  // In the first block the zero at index 0 is a valid point, the zero at index 4 ends the table,
  // and the 5 and 6 behind it are ignored, leaving 4 points.
  const Case cases[] = {
      {TableBlock({0, 1, 2, 99, 0, 5, 6}), 4},  // the first zero head after index 0 ends it
      {TableBlock({3, 4, 5, 6}), 4},
      {full, 100},
  };
  for (const Case& c : cases) {
    for (PrimaryDevice type : {PrimaryDevice::HeadFlowTable, PrimaryDevice::AreaVelocityTable}) {
      FlowCalculator calc;
      ASSERT_EQ(calc.Create(type, 1, 1, 0, 0, 0, 0, c.block.data()), FLOW_CREATE_OK);
      EXPECT_EQ(TableCount(calc), c.count);
    }
  }
  // Above the last head the last point holds: 100 points read the flow at index 99.
  FlowCalculator calc;
  ASSERT_EQ(calc.Create(PrimaryDevice::HeadFlowTable, 1, 1, 0, 0, 0, 0, full.data()), FLOW_CREATE_OK);
  EXPECT_FLOAT_EQ(calc.Flow(60.0f, 0.0f), 500.0f);
}

TEST(FlowCalculatorTable, TooFewPointsShowInvalidTable) {
  // The zero at index 3 leaves three points, one below the minimum; the 7 behind it must not be
  // counted as the fourth.
  const auto three = TableBlock({0, 1, 2, 0, 7});
  for (PrimaryDevice type : {PrimaryDevice::HeadFlowTable, PrimaryDevice::AreaVelocityTable}) {
    RecordingMessages messages;
    FlowCalculator calc;
    EXPECT_EQ(calc.Create(type, 1, 1, 0, 0, 0, 0, three.data()), FLOW_CREATE_INVALID);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "FEL 0015: Ogiltig tabell");
    EXPECT_TRUE(messages.shown[0].beep);
    EXPECT_EQ(messages.shown[0].icon, ICON_EXCLAMATION);
    // The rejected table equation stays but computes nothing.
    EXPECT_EQ(calc.Flow(1.0f, 1.0f), 0.0f);
    // Flow adds its own message after the one about the table, hence the look at the last entry.
    EXPECT_EQ(messages.shown.back().text, "Error");
  }
}

TEST(FlowCalculatorTable, MessagesGoToTheCallersInterface) {
  RecordingMessages window;  // stands for the program's message window
  struct Log : MessageUi {
    void Message(const std::string&, const std::string& text, bool, int) override { lines.push_back(text); }
    int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
    std::vector<std::string> lines;
  } log;
  const auto three = TableBlock({0, 1, 2, 0, 7});
  // The calculator uses log in both Create and Flow, so log is declared first and outlives it.
  FlowCalculator calc(&log);
  EXPECT_EQ(calc.Create(PrimaryDevice::HeadFlowTable, 1, 1, 0, 0, 0, 0, three.data()), FLOW_CREATE_INVALID);
  EXPECT_EQ(calc.Flow(1.0f, 0.0f), 0.0f);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"FEL 0015: Ogiltig tabell", "Error"}));
  EXPECT_TRUE(window.shown.empty());
}

TEST(FlowCalculatorTable, NullTableUsesTheCalculatorsOwn) {
  RecordingMessages messages;
  FlowCalculator calc;
  // After construction the calculator's table is all zeros.
  EXPECT_EQ(calc.Create(PrimaryDevice::HeadFlowTable, 1, 1, 0, 0, 0, 0, nullptr), FLOW_CREATE_INVALID);
  EXPECT_EQ(messages.shown.size(), 1u);

  auto block = TableBlock({0, 1, 2, 3});
  ASSERT_EQ(calc.Create(PrimaryDevice::HeadFlowTable, 1, 1, 0, 0, 0, 0, block.data()), FLOW_CREATE_OK);
  // The calculator copied the table: the caller's block is free to change.
  FlowCalculator::ClearTable(block.data());
  // The head lies midway between 1 and 2, whose flows are 10 and 20, so the result is 15.
  EXPECT_FLOAT_EQ(calc.Flow(1.5f, 0.0f), 15.0f);
  // A later Create without a table keeps the copy.
  ASSERT_EQ(calc.Create(PrimaryDevice::HeadFlowTable, 1, 2, 0, 0, 0, 0, nullptr), FLOW_CREATE_OK);
  // The second parameter scales the flow: the same point read with a factor of 2 gives 30.
  EXPECT_FLOAT_EQ(calc.Flow(1.5f, 0.0f), 30.0f);
}

TEST(FlowCalculatorTable, ClearTableSetsExactlyTheBlock) {
  // One spare element on each side holds 7, so a write before or past the block shows up. The
  // block itself is therefore at indices 1 to kTableBlockSize.
  std::vector<float> buffer(kTableBlockSize + 2, 7.0f);
  FlowCalculator::ClearTable(buffer.data() + 1);
  EXPECT_EQ(buffer.front(), 7.0f);
  EXPECT_EQ(buffer.back(), 7.0f);
  for (int i = 1; i <= kTableBlockSize; ++i) ASSERT_EQ(buffer[i], 0.0f) << i;

  FlowCalculator calc;
  for (int i = 0; i < kTablePoints; ++i) ASSERT_TRUE(calc.Heads()[i] == 0.0f && calc.Flows()[i] == 0.0f);
}
