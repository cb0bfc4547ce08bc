/*
 * Checks how a stored channel alarm is mapped to the rows offered for a model. The first test
 * fixes the rows of several models, and the other two look up stored action bits and stored kind
 * and trigger pairs in such rows. A lookup yields an index into the row vector, so the tests
 * compare the row found there and not the index.
 */
#include <gtest/gtest.h>

#include "fluvian/programming/ChannelAlarms.h"
#include "fluvian/shell/LanguageTable.h"

namespace {

TEST(ChannelAlarms, RowsByModel) {
  struct Case {
    int model;
    size_t actions, channels;
  } cases[] = {{4, 3, 12}, {5, 3, 16}, {6, 3, 11}, {7, 7, 38}};
  for (const Case& c : cases) {
    EXPECT_EQ(AlarmActionRows(c.model).size(), c.actions) << c.model;
    EXPECT_EQ(AlarmChannelRows(c.model).size(), c.channels) << c.model;
  }
  const std::vector<AlarmActionRow> q3a = AlarmActionRows(4);
  EXPECT_EQ(q3a[1].code, 0x01);
  EXPECT_EQ(q3a[2].code, 0x20);
  EXPECT_EQ(q3a[2].event, 10070);
  const std::vector<AlarmChannelRow> q6a = AlarmChannelRows(7);
  EXPECT_EQ(q6a[0].text, std::string(LangText(177)) + " (" + LangText(513) + ")");
  EXPECT_EQ(q6a[1].text, std::string(LangText(177)) + " (" + LangText(514) + ")");
  EXPECT_EQ(q6a[1].event, 10021);
  EXPECT_EQ(q6a[1].trigger, 0);
  EXPECT_EQ(q6a.back().event, 10057);
  EXPECT_EQ(q6a.back().kind, 17);
}

// Bits 0x21 match the rows for 0x01 and 0x20, and the later one wins. Bits without a row on the
// model, such as 0x02 on model 4, fall back to the row with code 0.
TEST(ChannelAlarms, ActionRowIsTheLastWithItsBitSet) {
  struct Case {
    int model;
    uint16_t bits;
    uint16_t shown;  // the code of the row shown
  } cases[] = {
      {5, 0x21, 0x20}, {4, 0x02, 0}, {7, 0x02, 0x02}, {7, 0x0c, 0x08}, {7, 0, 0}, {6, 0x01, 0x01}, {7, 0x40, 0},
  };
  for (const Case& c : cases) {
    const std::vector<AlarmActionRow> rows = AlarmActionRows(c.model);
    EXPECT_EQ(rows[size_t(AlarmActionRowOf(rows, c.bits))].code, c.shown) << c.model << " " << c.bits;
  }
}

TEST(ChannelAlarms, ChannelRowOfAStoredAlarm) {
  // The units all differ, so the result reveals which entry was read: 37 for kind 6 means index 7.
  // The row can fall back while the unit does not: rain on model 6 shows a level row yet keeps
  // unit 31 and the rate flag.
  const int32_t logUnits[12] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};
  constexpr int32_t kLevel = 8, kFlow = 12;
  struct Case {
    const char* name;
    int model, kind, trigger;
    int kindShown, triggerShown, unit;
    bool rate;
  } cases[] = {
      {"default program", 7, 3, 0, 3, 0, kLevel, false},
      {"rain stored with trigger 0", 7, 1, 0, 1, 2, 31, true},
      {"flow with trigger 5", 5, 11, 5, 11, 2, kFlow, true},
      {"flow high", 5, 11, 1, 11, 1, kFlow, false},
      {"rain on a Q5A", 6, 1, 0, 3, 1, 31, true},
      {"pH any trigger but 1 is low", 7, 2, 7, 2, 0, 32, false},
      {"channel 3 high", 7, 6, 1, 6, 1, 37, false},
      {"oxygen", 7, 14, 1, 14, 1, 38, false},
      {"level 2 on a Q6A has no row", 7, 19, 1, 3, 1, kLevel, false},
      {"velocity 3 on a Q4A", 5, 22, 0, 22, 0, 34, false},
      {"kind outside the scheme is level 1", 7, 40, 1, 3, 1, kLevel, false},
  };
  for (const Case& c : cases) {
    const std::vector<AlarmChannelRow> rows = AlarmChannelRows(c.model);
    const AlarmChannelChoice choice = AlarmChannelRowOf(rows, c.kind, c.trigger, logUnits, kLevel, kFlow);
    EXPECT_EQ(rows[size_t(choice.row)].kind, c.kindShown) << c.name;
    EXPECT_EQ(rows[size_t(choice.row)].trigger, c.triggerShown) << c.name;
    EXPECT_EQ(choice.unitCode, c.unit) << c.name;
    EXPECT_EQ(choice.rate, c.rate) << c.name;
  }
}

}  // namespace
