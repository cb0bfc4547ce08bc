// The item windows' rows over an image: what each row shows, what OK checks and what it
// writes back, without a window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fluvian/programming/ItemWindowRows.h"

namespace {

// One window's rows over an image, as the item table opens it.
struct Form {
  Form(int event, int model) : model(model) {
    const ItemEditor* editor = FindItemEditor(event, model, true);
    EXPECT_NE(editor, nullptr);
    spec = editor ? FindItemWindowSpec(editor->windowClass) : nullptr;
    EXPECT_NE(spec, nullptr);
    if (editor) args = ResolveItemArguments(*editor, image, model, &reset);
  }
  void Load() { values = LoadItemValues(*spec, args); }
  int Row(const char* child) const {
    for (size_t i = 0; i < spec->rows.size(); ++i)
      if (std::strcmp(spec->rows[i].child, child) == 0) return int(i);
    ADD_FAILURE() << child;
    return 0;
  }
  // The value of a row; a list's entry set through it counts as the user's choice.
  double& Value(const char* child) {
    ItemValue& v = values[size_t(Row(child))];
    v.chosen = true;
    return v.number;
  }
  bool Passes() const { return CheckItemValues(*spec, args, values).row < 0; }
  bool Store() { return StoreItemValues(*spec, args, values); }

  int model;
  ProgramImage image;
  int16_t reset = 0;
  const ItemWindowSpec* spec = nullptr;
  std::vector<ItemArgument> args;
  std::vector<ItemValue> values;
};

constexpr int kPacing = 10017, kComm = 10013, kLevel = 10015, kVelocity = 10008;

// A stored value with no entry shows the entry the window falls back on, and OK writes
// that entry's value.
TEST(ItemWindowRows, ListsMapStoredValuesToEntries) {
  struct Case {
    int event, model;
    const char* child;
    int32_t ProgramFields::*field;
    int32_t stored;
    int entry;
    int32_t written;
  } cases[] = {
      {kPacing, 7, "RP_PACE_UM", &ProgramFields::SamplePaceTriggerUnits, 1, 0, 2},
      {kPacing, 7, "RP_PACE_UM", &ProgramFields::SamplePaceTriggerUnits, 5, 3, 5},
      {kPacing, 7, "RP_PACE_PWR", &ProgramFields::PaceEnabled, -1, 0, 0},
      {kVelocity, 7, "RP_VEL_PROBE_DIR_COMBO", &ProgramFields::VelocityDir, 5, 1, 1},
      {kVelocity, 7, "RP_VEL_PROBE_DIR_COMBO", &ProgramFields::VelocityDir, -1, 1, 1},
      {kVelocity, 4, "RP_VEL_MULT_DIR_COMBO1", &ProgramFields::VelocityDir, -1, 0, 0},
      {kVelocity, 4, "RP_VEL_MULT_DIR_COMBO1", &ProgramFields::VelocityDir, 2, 2, 2},
      {kLevel, 7, "RP_LEVSENS_DB_UM", &ProgramFields::UltraSonicDeadBandUnits, 8, 1, 8},
      {kLevel, 7, "RP_LEVSENS_SUB_ORIENT", &ProgramFields::Orientation, -3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.child) + " " + std::to_string(c.stored));
    Form f(c.event, c.model);
    f.image.UltraSonicDeadBand = 20;  // in the range of either unit
    f.image.*c.field = c.stored;
    f.Load();
    EXPECT_EQ(f.Value(c.child), c.entry);
    ASSERT_TRUE(f.Passes());
    ASSERT_TRUE(f.Store());
    EXPECT_EQ(f.image.*c.field, c.written);
  }
}

TEST(ItemWindowRows, AnUnknownBaudRateShowsAndStores19200) {
  Form f(kComm, 2);
  f.image.BaudRate = 300;
  f.Load();
  EXPECT_EQ(f.Value("RP_BAUD_BAUD"), 4);
  ASSERT_TRUE(f.Store());
  EXPECT_EQ(f.image.BaudRate, 19200);
}

// The range follows the unit chosen in the window (dead band) or the unit the input
// logs in (velocity); the value is never converted.
TEST(ItemWindowRows, RangesFollowTheUnit) {
  struct Case {
    int event, model;
    const char* field;
    const char* unitList;  // nullptr: the unit comes from the program
    int unit;              // list entry, or the unit code logged
    double value;
    bool passes;
  } cases[] = {
      {kLevel, 7, "RP_LEVSENS_DB", "RP_LEVSENS_DB_UM", 0, 99.0, true},
      {kLevel, 7, "RP_LEVSENS_DB", "RP_LEVSENS_DB_UM", 0, 99.01, false},
      {kLevel, 7, "RP_LEVSENS_DB", "RP_LEVSENS_DB_UM", 1, 15.24, true},
      {kLevel, 7, "RP_LEVSENS_DB", "RP_LEVSENS_DB_UM", 1, 15.23, false},
      {kLevel, 7, "RP_LEVSENS_DB", "RP_LEVSENS_DB_UM", 1, 10.0, false},
      {kLevel, 7, "RP_LEVSENS_PURGE_INTV", nullptr, 0, 4, false},
      {kLevel, 7, "RP_LEVSENS_PURGE_INTV", nullptr, 0, 31, false},
      {kLevel, 7, "RP_LEVSENS_PURGE_INTV", nullptr, 0, 30, true},
      {kVelocity, 7, "RP_VEL_PROBE_DEF", nullptr, 45, -99.99, true},
      {kVelocity, 7, "RP_VEL_PROBE_DEF", nullptr, 45, 99.95, false},
      {kVelocity, 7, "RP_VEL_PROBE_CUT", nullptr, 45, 99.99, true},
      {kVelocity, 7, "RP_VEL_PROBE_CUT", nullptr, 45, -99.95, false},
      {kVelocity, 7, "RP_VEL_PROBE_DEF", nullptr, 46, -99.95, false},
      {kVelocity, 7, "RP_VEL_PROBE_CUT", nullptr, 46, -99.99, true},
      {kVelocity, 5, "RP_VEL_MULT_CUT3", nullptr, 46, -99.99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    Form f(c.event, c.model);
    f.image.AutoPurgeInterval = 10;
    f.image.UltraSonicDeadBand = 12;
    f.image.LogUnits[4] = int32_t(c.unitList ? 45 : c.unit);
    f.image.DataLogUnits2[3] = f.image.LogUnits[4];
    const ItemEditor* editor = FindItemEditor(c.event, c.model, true);
    f.args = ResolveItemArguments(*editor, f.image, c.model, &f.reset);
    f.Load();
    if (c.unitList) f.Value(c.unitList) = c.unit;
    f.Value(c.field) = c.value;
    EXPECT_EQ(f.Passes(), c.passes);
  }
}

// The storm list joins the switch and the trigger: off leaves the trigger as it was.
TEST(ItemWindowRows, TheStormListJoinsModeAndTrigger) {
  struct Case {
    int32_t mode, trigger;
    int entry, chosen;  // chosen -1: as shown
    int32_t writtenMode, writtenTrigger;
  } cases[] = {
      {0, 2, 0, -1, 0, 2}, {1, 7, 0, -1, 0, 7}, {2, 1, 0, -1, 0, 1},
      {1, 3, 4, -1, 1, 3}, {1, 0, 1, -1, 1, 0}, {0, 0, 0, 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.trigger));
    Form f(10009, 7);
    f.image.StormMode = c.mode;
    f.image.StormTrigger = c.trigger;
    f.image.StormPeriod[0] = 2;
    f.image.StormPeriod[1] = 30;
    f.Load();
    EXPECT_EQ(f.Value("RP_STORM_MODE"), c.entry);
    EXPECT_EQ(f.Value("RP_STORM_PERIOD"), 150);
    if (c.chosen >= 0) f.Value("RP_STORM_MODE") = c.chosen;
    f.Value("RP_STORM_PERIOD") = 61;
    ASSERT_TRUE(f.Store());
    EXPECT_EQ(f.image.StormMode, c.writtenMode);
    EXPECT_EQ(f.image.StormTrigger, c.writtenTrigger);
    EXPECT_EQ(f.image.StormPeriod[0], 1);
    EXPECT_EQ(f.image.StormPeriod[1], 1);
    // Rain follows entries 1, 3 and 4, level entries 2, 3 and 4.
    const int entry = int(f.Value("RP_STORM_MODE"));
    EXPECT_EQ(ItemRowEnabled(*f.spec, f.args, f.values, size_t(f.Row("RP_STORM_RAIN"))),
              entry == 1 || entry == 3 || entry == 4);
    EXPECT_EQ(ItemRowEnabled(*f.spec, f.args, f.values, size_t(f.Row("RP_STORM_LEV"))), entry >= 2);
  }
}

// A channel's interval or unit that no entry holds shows the first entry, and OK writes
// the first entry's value; the level channel edits LevelUnits.
TEST(ItemWindowRows, ChannelLogListsFallBackOnTheirFirstEntry) {
  struct Case {
    const char* windowClass;
    int channel;
    int32_t unit, interval;
    int32_t writtenUnit, writtenInterval;
  } cases[] = {
      {"ChannelLog2Window", 5, 38, 15, 38, 15},
      {"ChannelLog2Window", 6, 99, 7, 33, 1},
      {"PhLog2Window", 2, 12, 60, 31, 60},
      {"LevelLog2Window", 3, 10, 4, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.windowClass) + " " + std::to_string(c.unit));
    ProgramImage image;
    const bool level = c.channel == 3;
    (level ? image.LevelUnits : image.LogUnits[c.channel]) = c.unit;
    image.LogInterval[c.channel] = int16_t(c.interval);
    const ItemWindowSpec& spec = *FindChannelLogSpec(c.windowClass);
    const std::vector<ItemArgument> args = ChannelLogArguments(image, c.channel, level);
    const std::vector<ItemValue> values = LoadItemValues(spec, args);
    ASSERT_TRUE(StoreItemValues(spec, args, values));
    EXPECT_EQ(level ? image.LevelUnits : image.LogUnits[c.channel], c.writtenUnit);
    EXPECT_EQ(image.LogInterval[c.channel], c.writtenInterval);
  }
  ProgramImage image;
  EXPECT_TRUE(ChannelLogArguments(image, 12, false).empty());
}

// The priority lists are written together: entry 0 of a later priority is free, a free
// second priority frees the third, and a model with two inputs has no third.
TEST(ItemWindowRows, PrioritiesAreWrittenTogether) {
  struct Case {
    int event, model;
    const char* stored;  // four bytes
    int entries[3];      // chosen; -1: as shown
    const char* written;
    bool reset;
  } cases[] = {
      // level: "1".."5", velocity: "3".."5"
      {kLevel, 5, "3\0\0\0", {-1, -1, -1}, "3\0\0\0", false},
      {kLevel, 5, "1\0\0\0", {1, 0, -1}, "2\0\0\0", true},
      {kLevel, 5, "12\0\0", {-1, 0, 1}, "1\0\0\0", true},
      {kLevel, 5, "123\0", {-1, -1, -1}, "123\0", false},
      {kLevel, 4, "123\0", {-1, -1, -1}, "12\0\0", true},
      {kVelocity, 5, "43\0\0", {-1, 0, -1}, "4\0\0\0", true},
      {kVelocity, 6, "345\0", {-1, -1, 2}, "34\0\0", true},
      // An unassigned first priority left as shown stays unassigned; the entry it shows,
      // chosen, is stored.
      {kVelocity, 4, "\0\0\0\0", {-1, -1, -1}, "\0\0\0\0", false},
      {kLevel, 4, "\0\0\0\0", {0, 2, -1}, "12\0\0", true},
      {kLevel, 4, "\0\0\0\0", {0, -1, -1}, "1\0\0\0", true},
      {kVelocity, 4, "\0\0\0\0", {0, -1, -1}, "3\0\0\0", true},
  };
  const char* lists[2][3] = {{"RP_LEVSENS2_PRI1", "RP_LEVSENS2_PRI2", "RP_LEVSENS2_PRI3"},
                             {"RP_VEL_MULT_PRI1", "RP_VEL_MULT_PRI2", "RP_VEL_MULT_PRI3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.model) + " " + std::string(c.stored, 4));
    Form f(c.event, c.model);
    char* field = c.event == kLevel ? f.image.LevelPriorities : f.image.VelocityPriorities;
    std::memcpy(field, c.stored, 4);
    f.Load();
    for (int p = 0; p < 3; ++p)
      if (c.entries[p] >= 0) f.Value(lists[c.event == kLevel ? 0 : 1][p]) = c.entries[p];
    ASSERT_TRUE(f.Passes());
    ASSERT_TRUE(f.Store());
    EXPECT_EQ(std::string(field, 4), std::string(c.written, 4));
    EXPECT_EQ(f.reset, c.reset ? 1 : 0);
  }
}

// The dead band of an ultrasonic sensor that no priority uses is neither checked nor
// written; a changed dead band alone raises no reset.
TEST(ItemWindowRows, AnUnusedDeadBandIsLeftAlone) {
  Form f(kLevel, 5);
  std::memcpy(f.image.LevelPriorities, "3\0\0\0", 4);
  f.image.UltraSonicDeadBand2 = 500;  // out of every range
  f.Load();
  f.Value("RP_LEVSENS2_DB1") = 1000;
  EXPECT_TRUE(f.Passes());
  ASSERT_TRUE(f.Store());
  EXPECT_EQ(f.image.UltraSonicDeadBand, 10.0f);
  EXPECT_EQ(f.image.UltraSonicDeadBand2, 500.0f);

  f.Value("RP_LEVSENS2_PRI1") = 1;  // ultrasonic B
  EXPECT_FALSE(f.Passes());
  f.Value("RP_LEVSENS2_DB2") = 20;
  EXPECT_TRUE(f.Passes());
  f.reset = 0;
  std::memcpy(f.image.LevelPriorities, "2\0\0\0", 4);
  ASSERT_TRUE(f.Store());
  EXPECT_EQ(f.image.UltraSonicDeadBand2, 20.0f);
  EXPECT_EQ(f.reset, 0);
}

}  // namespace

// The input lines of the data-logging windows: fixed columns, texts from the language table
// (one byte a character).
TEST(ItemWindowRows, LogLinesKeepTheirColumns) {
  struct Case {
    const char* name;
    int logged, interval, unit;
    bool installed;
    const char* line;
  } cases[] = {
      {"Regn", 1, 15, 7, true, "Regn                 15 min   in."},
      {"Niv\xE5 1", 1, 5, 10, true, "Niv\xE5 1               5  min   m"},
      {"Hastighet 2", 2, 60, 46, true, "Hastighet 2          60 min   m/s"},
      {"Batteri", 0, 15, 44, true, "Batteri              ej inl\xE4st"},
      {"Niv\xE5 3", 1, 15, 7, false, "Niv\xE5 3               Ej installerad"},
      {"-5", 1, -5, 33, true, "-5                   -5 min   ppm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatLogLine(c.name, c.logged, c.interval, c.unit, c.installed), c.line) << c.name;
}
