/*
 * Holds the instrument model table against a second copy of its contents written out here. In both
 * row tables the position is the model code, so the loops look each model up by index and compare
 * field by field. Separate checks cover codes outside the table, the order in which models are
 * identified, and what the settings listing shows for each model. A model added to the table needs
 * a row in both lists, at the same position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fluvian/shell/InstrumentModels.h"

namespace {

// Turns a null text into a visible word. Building a std::string from null is undefined, and
// comparing the bare pointers would compare addresses instead of characters.
std::string Text(const char* s) { return s ? s : "(none)"; }

}  // namespace

// Every row against the texts and rules that name the models.
TEST(InstrumentModels, EveryRow) {
  // One expected model; a null product, title or extension means that the model has none.
  struct Row {
    const char *name, *product;
    bool sampler;
    const char *title, *extension;
    bool remote, offline, sinceLast, carrier, pulse;
  } rows[] = {
      {"Q1A", "Tavro Q1A", true, "%s Q1A", ".Q1A", false, false, true, true, false},
      {"Q1D", "Tavro Q1D", false, "%s Q1D", ".Q1D", true, true, false, true, false},
      {"Q2A", "Tavro Q2A", false, "%s Q2A", ".Q2A", true, true, true, true, false},
      {"Q2B", "Tavro Q2B", false, "%s Q2B", ".Q2B", true, true, true, true, false},
      {"Q3A", "Tavro Q3A", false, "%s Q3A", ".Q3A", true, true, true, true, false},
      {"Q4A", "Tavro Q4A", false, "%s Q4A", ".Q4A", true, true, true, true, false},
      {"Q5A", "Tavro Q5A", false, "%s Q5A", ".Q5A", true, true, true, false, false},
      {"Q6A", "Tavro Q6A", false, "%s Q6A", ".Q6A", true, true, true, true, true},
      {"Q7A", "Tavro Q7A", false, nullptr, ".Q7A", true, false, true, true, false},
      {"Q9A", nullptr, false, "%s Q9A", nullptr, true, false, true, true, false},
  };
  // Stops the test on a size mismatch, so a model added without a row here can't go unnoticed.
  ASSERT_EQ(InstrumentModels().size(), std::size(rows));
  for (int code = 0; code < int(std::size(rows)); ++code) {
    const Row& r = rows[code];
    const InstrumentModel* m = FindInstrumentModel(code);
    // Must be an ASSERT, since the lines below dereference m.
    ASSERT_NE(m, nullptr) << code;
    SCOPED_TRACE(r.name);
    EXPECT_EQ(m->code, code);
    EXPECT_EQ(Text(m->name), r.name);
    EXPECT_EQ(Text(m->productName), Text(r.product));
    EXPECT_EQ(m->sampler, r.sampler);
    EXPECT_EQ(Text(m->consoleTitle), Text(r.title));
    EXPECT_EQ(Text(m->templateExtension), Text(r.extension));
    EXPECT_EQ(m->remoteProgram, r.remote);
    EXPECT_EQ(m->offlineEditor, r.offline);
    EXPECT_EQ(m->sinceLastDownload, r.sinceLast);
    EXPECT_EQ(m->modemCarrierCheck, r.carrier);
    EXPECT_EQ(m->flowPulse, r.pulse);
  }
  EXPECT_EQ(FindInstrumentModel(-1), nullptr);
  // The codes run from 0 to 9, so 10 is the first one past the end.
  EXPECT_EQ(FindInstrumentModel(10), nullptr);
  EXPECT_EQ(FindInstrumentModel(111), nullptr);  // the rain-gauge logger's number in site files
}

// Models with a whoOrder above 0 are sorted by it, lowest first, and their names are joined into
// one string. The order is compared as a whole, so a swapped, missing or extra model shows up in a
// single failure message.
TEST(InstrumentModels, IdentificationOrder) {
  std::vector<const InstrumentModel*> reported;
  for (const InstrumentModel& m : InstrumentModels())
    if (m.whoOrder > 0) reported.push_back(&m);
  // std::sort leaves the order of equal keys open, so the expected string can be relied on only
  // while the whoOrder values differ.
  std::sort(reported.begin(), reported.end(), [](auto* a, auto* b) { return a->whoOrder < b->whoOrder; });
  std::string order;
  for (const InstrumentModel* m : reported) order += std::string(m->name) + " ";
  EXPECT_EQ(order, "Q9A Q6A Q5A Q4A Q3A Q2A Q1D Q1A Q2B ");
  EXPECT_EQ(FindInstrumentModel(LOGGER_Q7A)->whoOrder, 0);  // offline programs only
}

// What the all-settings listing shows by model.
TEST(InstrumentModels, ListingSections) {
  using R = LoggedRow;
  // Expected listing for one model. The sensor counts and the logged rows are separate facts: the
  // fifth entry lists no velocity sensors, yet it logs Velocity1 and Velocity2.
  struct Row {
    int levelSensors, velocitySensors;
    bool totaliser, extended, rs232;
    std::vector<LoggedRow> logged;
  } rows[] = {
      {0, 0, false, false, false, {}},
      {0, 0, false, false, false, {R::Level, R::Velocity}},
      {0, 0, false, false, false, {R::Level, R::Velocity}},
      {0, 0, false, false, false, {R::Level, R::Velocity}},
      {2, 0, false, true, false, {R::Rain, R::Temperature, R::Ph, R::Level1, R::Level2, R::Velocity1, R::Velocity2}},
      {3,
       3,
       false,
       true,
       false,
       {R::Rain, R::Temperature, R::Ph, R::Level1, R::Level2, R::Level3, R::Velocity1, R::Velocity2, R::Velocity3}},
      {0,
       0,
       false,
       true,
       false,
       {R::Temperature, R::Ph, R::Level1, R::Level2, R::Level3, R::Velocity1, R::Velocity2, R::Velocity3}},
      {0,
       0,
       true,
       true,
       true,
       {R::Rain, R::Temperature, R::Ph, R::Level, R::Velocity, R::Channel1, R::Channel2, R::Channel3, R::Channel4,
        R::Channel5, R::Channel6, R::Channel7, R::Blank}},
      {0,
       0,
       false,
       true,
       true,
       {R::Rain, R::Temperature, R::Ph, R::Channel1, R::Channel2, R::Channel3, R::Channel4, R::Channel5, R::Channel6,
        R::Channel7, R::Blank}},
      {0, 0, false, false, false, {}},
  };
  for (int code = 0; code < int(std::size(rows)); ++code) {
    const Row& r = rows[code];
    // Dereferenced without a check, so each row here needs a model with that code.
    const InstrumentModel& m = *FindInstrumentModel(code);
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.levelSensorsListed, r.levelSensors);
    EXPECT_EQ(m.velocitySensorsListed, r.velocitySensors);
    EXPECT_EQ(m.totaliserAndPowerSave, r.totaliser);
    EXPECT_EQ(m.extendedSettings, r.extended);
    EXPECT_EQ(m.rs232AndBubbler, r.rs232);
    // Copied into a vector so that one comparison covers the length, the contents and the order of
    // the rows.
    EXPECT_EQ(std::vector<LoggedRow>(m.loggedRows.begin(), m.loggedRows.end()), r.logged);
  }
}
