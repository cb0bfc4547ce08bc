// The data-logging settings without a window: what the lists show for the stored values,
// what OK writes, when it raises the reset-needed flag, and the input lines of each model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fluvian/programming/DataLogModel.h"
#include "platform/system/TextCodec.h"

namespace {

constexpr int kDataLogItem = 10014;

// The texts are Windows-1252.
std::string W(const char* utf8) { return platform::Utf8ToCp1252(utf8); }
// Packs into a zeroed area of the full template size, so that two images can be compared byte by
// byte, including fields no test names.
std::vector<uint8_t> Packed(const ProgramImage& image) {
  std::vector<uint8_t> area(kTemplateAreaSize);
  EXPECT_EQ(image.Pack(area), 0);
  return area;
}
// Width must be at least the text's length, since the unsigned subtraction would wrap otherwise.
// It counts bytes, so the text has to be in Windows-1252 already: "Nivå" is 4 bytes there and 5 in
// UTF-8.
std::string Pad(const std::string& text, size_t width) { return text + std::string(width - text.size(), ' '); }

// The fields of an image as the item table hands them to the data-logging window.
std::vector<ItemArgument> Arguments(ProgramImage& image, int model, int16_t* reset) {
  const ItemEditor* editor = FindItemEditor(kDataLogItem, model, true);
  EXPECT_NE(editor, nullptr);
  return editor ? ResolveItemArguments(*editor, image, model, reset) : std::vector<ItemArgument>{};
}

// A Q6A program whose every value lies in its list and whose intervals agree.
ProgramImage Q6AImage() {
  // The channel intervals equal the shared interval of 15, which is entry 7 of the interval list,
  // so OK on an untouched program has nothing to rewrite.
  ProgramImage p;
  std::fill(std::begin(p.LogInterval), std::end(p.LogInterval), int16_t(15));
  std::fill(std::begin(p.Enabled), std::end(p.Enabled), 1);
  p.MemoryMode = 1;
  p.ExtendedPowerModeEnable = 0;
  p.PowerModeIntervalEnable = 15;
  p.FlowUnits = 27;
  p.TotalizerFlowUnits = 4;
  p.TotalizerFlowMultiplier = 100;
  return p;
}

// Keeps the image, the flag and the model together, because the model works through pointers to
// the first two. Members are initialised in declaration order, so image and reset must stand
// before model. A copied or moved struct would have a model that still points at the source's
// fields.
struct Q6A {
  explicit Q6A(ProgramImage p) : image(std::move(p)), model(*DataLog2FieldsFrom(Arguments(image, 7, &reset))) {}
  ProgramImage image;
  int16_t reset = 0;
  DataLog2Model model;
};

// Lookups fall back to the first entry instead of failing: 4 minutes is not in the interval list
// and gives entry 0, and indexes -1 and 11 both give 1 minute. Unit lists do the same with codes:
// in the flow list code 30 is entry 15, while 7 and 31 give entry 0.
TEST(DataLogModelTest, TablesShowTheFirstEntryForAValueTheyLack) {
  EXPECT_EQ(TableEntryOf(LoggingIntervalTable, 15), 7);
  EXPECT_EQ(TableEntryOf(LoggingIntervalTable, 4), 0);
  EXPECT_EQ(TableEntryOf(TotalizerMultiplierTable, 1000000), 6);
  EXPECT_EQ(TableEntryOf(TotalizerMultiplierTable, 50), 0);
  EXPECT_EQ(TableValueAt(LoggingIntervalTable, 10), 60);
  EXPECT_EQ(TableValueAt(LoggingIntervalTable, -1), 1);
  EXPECT_EQ(TableValueAt(LoggingIntervalTable, 11), 1);
  EXPECT_EQ(UnitEntryOf(kFlowUnitList, 30), 15);
  EXPECT_EQ(UnitEntryOf(kFlowUnitList, 7), 0);
  EXPECT_EQ(UnitEntryOf(kFlowUnitList, 31), 0);
  EXPECT_EQ(UnitEntryOf(kTotalizerUnitList, 1), 0);
  EXPECT_EQ(UnitAt(kTotalizerUnitList, 4), 6);
  EXPECT_EQ(UnitAt(kTotalizerUnitList, -1), 2);
}

// The fields are compared by address because the model must write into the image itself, not into
// copies. Each of the two readers must also refuse the argument list of the other model family.
TEST(DataLogModelTest, Q6AFieldsComeFromTheItemTableInOrder) {
  ProgramImage image;
  int16_t reset = 0;
  const auto f = DataLog2FieldsFrom(Arguments(image, 7, &reset));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->memoryMode, &image.MemoryMode);
  EXPECT_EQ(f->logInterval, image.LogInterval);
  EXPECT_EQ(f->enabled, image.Enabled);
  EXPECT_EQ(f->logUnits, image.LogUnits);
  EXPECT_EQ(f->powerModeIntervalEnable, &image.PowerModeIntervalEnable);
  EXPECT_EQ(f->levelUnits, &image.LevelUnits);
  EXPECT_EQ(f->totalizerFlowMultiplier, &image.TotalizerFlowMultiplier);
  EXPECT_EQ(f->resetNeeded, &reset);
  EXPECT_FALSE(DataLog2FieldsFrom(Arguments(image, 5, &reset))) << "the older models' arguments";

  const auto g = DataLogFieldsFrom(Arguments(image, 5, &reset));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->dataLogInterval2, image.DataLogInterval2);
  EXPECT_EQ(g->dataLogUnits2, image.DataLogUnits2);
  EXPECT_EQ(g->totalizerFlowUnits, &image.TotalizerFlowUnits);
  EXPECT_EQ(g->modelCode, 5);
  EXPECT_EQ(g->resetNeeded, &reset);
  EXPECT_FALSE(DataLogFieldsFrom(Arguments(image, 7, &reset)));
}

// OK over what the lists show: which fields it rewrites and whether the flag goes up.
TEST(DataLogModelTest, Q6AOkWritesTheListsAndRaisesTheFlagForTheDestructiveBlock) {
  // One row is one visit to the window: prepare alters the program before the model is built,
  // choose alters what the lists show, and meanwhile alters the image just before OK. A null step
  // is left out; a null expect demands that OK leaves the packed image as it was.
  struct Case {
    const char* what;
    void (*prepare)(ProgramImage&);
    void (*choose)(DataLogChoices&);
    void (*meanwhile)(ProgramImage&);  // a channel window's OK while the window is open
    int16_t reset;
    void (*expect)(const ProgramImage&);
  } cases[] = {
      {"nothing changed", nullptr, nullptr, nullptr, 0, nullptr},
      {"totaliser unit and multiplier only", nullptr,
       [](DataLogChoices& c) {
         c.totalizerUnit = 0;
         c.multiplier = 6;
       },
       nullptr, 0,
       [](const ProgramImage& p) {
         EXPECT_EQ(p.TotalizerFlowUnits, 2);
         EXPECT_EQ(p.TotalizerFlowMultiplier, 1000000);
       }},
      {"a channel's unit in its window", nullptr, nullptr, [](ProgramImage& p) { p.LevelUnits = 9; }, 0, nullptr},
      {"a channel's logged flag in its window", nullptr, nullptr, [](ProgramImage& p) { p.Enabled[7] = 0; }, 1,
       nullptr},
      {"flow unit", nullptr, [](DataLogChoices& c) { c.flowUnit = 1; }, nullptr, 1,
       [](const ProgramImage& p) { EXPECT_EQ(p.FlowUnits, 16); }},
      {"memory mode", nullptr,
       [](DataLogChoices& c) {
         c.slate = true;
         c.wrap = false;
       },
       nullptr, 1, [](const ProgramImage& p) { EXPECT_EQ(p.MemoryMode, 0); }},
      {"neither memory button keeps the mode", nullptr,
       [](DataLogChoices& c) {
         c.slate = false;
         c.wrap = false;
       },
       nullptr, 0, [](const ProgramImage& p) { EXPECT_EQ(p.MemoryMode, 1); }},
      {"values without an entry are stored as the first",
       [](ProgramImage& p) {
         // None of the four values is in its list. OK stores what the lists displayed, so unit
         // codes 1 and 7 become 2 and 15, multiplier 5 becomes 1 and interval 4 becomes 1 minute,
         // although the user chose nothing.
         p.TotalizerFlowUnits = 1;
         p.FlowUnits = 7;
         p.TotalizerFlowMultiplier = 5;
         p.PowerModeIntervalEnable = 4;
       },
       nullptr, nullptr, 1,
       [](const ProgramImage& p) {
         EXPECT_EQ(p.TotalizerFlowUnits, 2);
         EXPECT_EQ(p.FlowUnits, 15);
         EXPECT_EQ(p.TotalizerFlowMultiplier, 1);
         EXPECT_EQ(p.PowerModeIntervalEnable, 1);
       }},
      {"power save sets every interval, unlogged channels too",
       [](ProgramImage& p) {
         // Channel 2 is not logged and has its own 1-minute interval, yet power save must
         // overwrite it; entry 9 of the interval list is 30 minutes.
         p.Enabled[2] = 0;
         p.LogInterval[2] = 1;
       },
       [](DataLogChoices& c) {
         c.powerSave = 1;
         c.interval = 9;
       },
       nullptr, 1,
       [](const ProgramImage& p) {
         EXPECT_EQ(p.ExtendedPowerModeEnable, 1);
         EXPECT_TRUE(
             std::all_of(std::begin(p.LogInterval), std::end(p.LogInterval), [](int16_t i) { return i == 30; }));
       }},
      {"power save already on with the intervals agreeing", [](ProgramImage& p) { p.ExtendedPowerModeEnable = 1; },
       nullptr, nullptr, 0, nullptr},
      {"power save on while the intervals differ",
       [](ProgramImage& p) {
         // Power save is already on, so OK brings the odd 60 in channel 11 back to the shared 15,
         // and that correction alone raises the flag.
         p.ExtendedPowerModeEnable = 1;
         p.LogInterval[11] = 60;
       },
       nullptr, nullptr, 1, [](const ProgramImage& p) { EXPECT_EQ(p.LogInterval[11], 15); }},
      {"a logged level gives velocity its interval", [](ProgramImage& p) { p.LogInterval[4] = 5; }, nullptr, nullptr, 1,
       [](const ProgramImage& p) { EXPECT_EQ(p.LogInterval[4], 15); }},
      {"an unlogged level leaves velocity's interval",
       [](ProgramImage& p) {
         // Channel 3 is the level and 4 the velocity. With the level unlogged its interval is not
         // passed on, so velocity keeps 5 and the flag stays down, in contrast to the case above.
         p.LogInterval[4] = 5;
         p.Enabled[3] = 0;
       },
       nullptr, nullptr, 0, [](const ProgramImage& p) { EXPECT_EQ(p.LogInterval[4], 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramImage start = Q6AImage();
    if (c.prepare) c.prepare(start);
    Q6A q(start);
    DataLogChoices choices = q.model.Shown();
    if (c.choose) c.choose(choices);
    // This change comes after the model was built, yet a cleared logged flag must still raise the
    // reset flag. OK therefore has to compare with the program as it was before this step, not as
    // it finds it.
    if (c.meanwhile) c.meanwhile(q.image);
    ProgramImage expected = q.image;
    q.model.Apply(choices);
    EXPECT_EQ(q.reset, c.reset);
    if (c.expect)
      c.expect(q.image);
    else
      EXPECT_EQ(Packed(q.image), Packed(expected)) << "OK writes back what it showed";
  }
}

// OK may raise the flag but must leave a 1 it finds there, even when this visit changed nothing.
TEST(DataLogModelTest, Q6AFlagIsNeverCleared) {
  Q6A q(Q6AImage());
  q.reset = 1;
  q.model.Apply(q.model.Shown());
  EXPECT_EQ(q.reset, 1);
}

// An unlogged channel shows the not-logged text in place of interval and unit. The level line
// takes its unit from LevelUnits, where 9 shows ft, and the minutes are padded to two places.
// Index 12 is past the twelve lines and gives an empty text.
TEST(DataLogModelTest, Q6ALinesShowTheChannelAndItsUnit) {
  ProgramImage p = Q6AImage();
  p.LogUnits[0] = 41;
  p.Enabled[1] = 0;
  p.LogUnits[3] = 33;  // not the level line's unit
  p.LevelUnits = 9;
  p.LogInterval[3] = 5;
  Q6A q(p);
  EXPECT_EQ(q.model.LineText(0), Pad("Temperatur", 21) + "15 min   C");
  EXPECT_EQ(q.model.LineText(1), Pad("Regn", 21) + W("ej inläst"));
  EXPECT_EQ(q.model.LineText(3), Pad(W("Nivå (Flöde)"), 21) + "5  min   ft");
  EXPECT_EQ(q.model.LineText(11), Pad(W("KAN 7/Kond. Temp."), 21) + "15 min   ppm");
  EXPECT_EQ(q.model.LineText(12), "");
  EXPECT_EQ(DataLog2Lines().size(), 12u);
}

// ---- Models 1 to 6 ----

struct Older {
  // In the initialiser list "model" is the int parameter, which hides the member of that name. As
  // in Q6A, image and reset must be declared before the model that points to them.
  Older(ProgramImage p, int model) : image(std::move(p)), model(*DataLogFieldsFrom(Arguments(image, model, &reset))) {}
  ProgramImage image;
  int16_t reset = 0;
  DataLogModel model;
};

// An older program whose values lie in their lists and whose inputs log at the shared interval.
ProgramImage OlderImage() {
  // The arrays ending in 2 hold the inputs numbered 12 to 15, so input 14 is at index 2.
  ProgramImage p = Q6AImage();
  std::fill(std::begin(p.DataLogInterval2), std::end(p.DataLogInterval2), int16_t(15));
  std::fill(std::begin(p.DataLogEnable2), std::end(p.DataLogEnable2), 1);
  return p;
}

// An unknown number fails the test but still returns the first input, since ADD_FAILURE does not
// stop the function and a reference must refer to something.
const DataLogInput& Input(int number) {
  for (const DataLogInput& i : DataLogInputs())
    if (i.number == number) return i;
  ADD_FAILURE() << number;
  return DataLogInputs()[0];
}

TEST(DataLogModelTest, OlderModelsShowTheInputsTheyHave) {
  const std::string notInstalled = W("Ej installerad");
  const std::string level = W("Nivå"), velocity = "Hastighet";
  struct Line {
    int input;
    std::string text;
    bool enabled;
  };
  // Three outcomes are told apart: an input the model has, one shown as not installed, and the
  // battery of model 1, whose line is empty. On model 5 the first level and velocity carry the
  // number 1, which models 1 and 2 leave out.
  struct Case {
    int model;
    std::vector<Line> lines;
  } cases[] = {
      {1,
       {{1, Pad("Regn", 21) + notInstalled, false},
        {3, Pad(level, 21) + "15 min   in.", true},
        {4, Pad(velocity, 21) + "15 min   fps", true},
        {9, "", false},
        {12, Pad(level + " 2", 21) + notInstalled, false},
        {13, Pad(velocity + " 2", 21) + notInstalled, false},
        {14, Pad(level + " 3", 21) + notInstalled, false},
        {15, Pad(velocity + " 3", 21) + notInstalled, false}}},
      {2, {{9, Pad("Batteri", 21) + "15 min   volt", true}, {3, Pad(level, 21) + "15 min   in.", true}}},
      {5,
       {{1, Pad("Regn", 21) + "15 min   in.", true},
        {3, Pad(level + " 1", 21) + "15 min   in.", true},
        {4, Pad(velocity + " 1", 21) + "15 min   fps", true},
        {9, Pad("Batteri", 21) + "15 min   volt", true},
        {12, Pad(level + " 2", 21) + "15 min   in.", true},
        {13, Pad(velocity + " 2", 21) + "15 min   fps", true},
        {14, Pad(level + " 3", 21) + "15 min   in.", true},
        {15, Pad(velocity + " 3", 21) + "15 min   fps", true}}},
      {6, {{1, Pad("Regn", 21) + notInstalled, false}, {14, Pad(level + " 3", 21) + notInstalled, false}}},
  };
  for (const Case& c : cases) {
    ProgramImage p = OlderImage();
    p.LogUnits[1] = 7;
    p.LogUnits[4] = 45;
    p.LogUnits[9] = 3;  // the battery always shows volt
    p.LevelUnits = 7;
    Older o(p, c.model);
    for (const Line& l : c.lines) {
      SCOPED_TRACE("model " + std::to_string(c.model) + " input " + std::to_string(l.input));
      EXPECT_EQ(o.model.LineText(Input(l.input)), l.text);
      EXPECT_EQ(o.model.LineEnabled(Input(l.input)), l.enabled);
      // A line's event opens its window only where the input exists.
      EXPECT_EQ(o.model.InputOfEvent(Input(l.input).event) != nullptr, l.enabled);
    }
  }
}

TEST(DataLogModelTest, OlderModelsSecondInputsFollowTheUnitOfTheFirst) {
  ProgramImage p = OlderImage();
  // One unit serves the levels and one the velocities: code 10 shows m on input 12 and code 46
  // shows m/s on input 15. The 7 stored below would show "in." if DataLogUnits2 were used.
  p.LevelUnits = 10;
  p.LogUnits[4] = 46;
  p.DataLogUnits2[0] = 7;  // neither shown nor edited here
  p.DataLogEnable2[2] = 0;
  Older o(p, 5);
  EXPECT_EQ(o.model.LineText(Input(12)), Pad(W("Nivå 2"), 21) + "15 min   m");
  EXPECT_EQ(o.model.LineText(Input(15)), Pad("Hastighet 3", 21) + "15 min   m/s");
  EXPECT_EQ(o.model.LineText(Input(14)), Pad(W("Nivå 3"), 21) + W("ej inläst"));
}

TEST(DataLogModelTest, OlderModelsOkSharesTheIntervalAndRaisesTheFlagForTheDestructiveBlock) {
  // The steps are those of the Q6A cases, but here OK writes one interval to all the inputs. An
  // input stored at 60 is therefore pulled back to 15 and raises the flag, and a shared interval
  // of 4 is stored as 1 everywhere.
  struct Case {
    const char* what;
    void (*prepare)(ProgramImage&);
    void (*choose)(DataLogChoices&);
    void (*meanwhile)(ProgramImage&);
    int16_t reset;
  } cases[] = {
      {"nothing changed", nullptr, nullptr, nullptr, 0},
      {"totaliser unit and multiplier only", nullptr,
       [](DataLogChoices& c) {
         c.totalizerUnit = 4;
         c.multiplier = 0;
       },
       nullptr, 0},
      {"level unit in a level window", nullptr, nullptr, [](ProgramImage& p) { p.LevelUnits = 8; }, 0},
      {"a second input's logged flag in its window", nullptr, nullptr, [](ProgramImage& p) { p.DataLogEnable2[3] = 0; },
       1},
      {"flow unit", nullptr, [](DataLogChoices& c) { c.flowUnit = 0; }, nullptr, 1},
      {"shared interval", nullptr, [](DataLogChoices& c) { c.interval = 10; }, nullptr, 1},
      {"an input at another interval", [](ProgramImage& p) { p.DataLogInterval2[1] = 60; }, nullptr, nullptr, 1},
      {"a shared interval without an entry", [](ProgramImage& p) { p.PowerModeIntervalEnable = 4; }, nullptr, nullptr,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramImage start = OlderImage();
    if (c.prepare) c.prepare(start);
    Older o(start, 5);
    DataLogChoices choices = o.model.Shown();
    if (c.choose) c.choose(choices);
    if (c.meanwhile) c.meanwhile(o.image);
    o.model.Apply(choices);
    EXPECT_EQ(o.reset, c.reset);
    const int16_t interval = o.image.PowerModeIntervalEnable;
    EXPECT_EQ(interval, TableValueAt(LoggingIntervalTable, choices.interval));
    // Channels 1, 3, 4 and 9 are rain, level, velocity and battery. With entry 10 chosen they
    // become 60, while channel 0 below stays at 15.
    for (int channel : {1, 3, 4, 9}) EXPECT_EQ(o.image.LogInterval[channel], interval) << channel;
    for (int16_t i : o.image.DataLogInterval2) EXPECT_EQ(i, interval);
    // The channels these models lack keep their intervals.
    EXPECT_EQ(o.image.LogInterval[0], start.LogInterval[0]);
  }
}

TEST(DataLogModelTest, OlderModelsStoreValuesWithoutAnEntryAsTheFirst) {
  ProgramImage p = OlderImage();
  p.PowerModeIntervalEnable = 4;
  p.FlowUnits = 7;
  p.TotalizerFlowUnits = 0;
  p.TotalizerFlowMultiplier = 3;
  Older o(p, 4);
  // Shown already answers entry 0 for values the lists lack; applying it unchanged is what turns 4
  // minutes into 1 and flow unit 7 into 15.
  const DataLogChoices shown = o.model.Shown();
  EXPECT_EQ(shown.interval, 0);
  EXPECT_EQ(shown.flowUnit, 0);
  o.model.Apply(shown);
  EXPECT_EQ(o.image.PowerModeIntervalEnable, 1);
  EXPECT_EQ(o.image.LogInterval[3], 1);
  EXPECT_EQ(o.image.DataLogInterval2[2], 1);
  EXPECT_EQ(o.image.FlowUnits, 15);
  EXPECT_EQ(o.image.TotalizerFlowUnits, 2);
  EXPECT_EQ(o.image.TotalizerFlowMultiplier, 1);
}

// The refresh after a channel window opened writes the interval list's entry into every
// input at once, and leaves the shared interval and the flag to OK.
TEST(DataLogModelTest, OlderModelsRefreshWritesTheIntervalsOnly) {
  Older o(OlderImage(), 5);
  // The argument is a list entry, not minutes: entry 2 stands for 3 minutes.
  o.model.WriteSharedInterval(2);
  EXPECT_EQ(o.image.PowerModeIntervalEnable, 15);
  EXPECT_EQ(o.image.LogInterval[9], 3);
  EXPECT_EQ(o.image.LogInterval[4], 3);
  EXPECT_EQ(o.image.DataLogInterval2[3], 3);
  EXPECT_EQ(o.image.LogInterval[0], 15);
  EXPECT_EQ(o.reset, 0);
}

}  // namespace
