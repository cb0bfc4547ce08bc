// instsim's command line: good ones set what they name, bad ones are refused with a
// message that names the option, whatever else the line holds.
#include <gtest/gtest.h>

#include "tools/instsim/CommandLine.h"

using instsim::CommandLine;

namespace {

// Parses into a fresh object, so nothing carries over from an earlier parse. The checks are
// non-fatal: when a line is refused, its message is printed and the test goes on with whatever was
// set.
CommandLine Parsed(const std::vector<std::string>& args) {
  CommandLine c;
  std::string error;
  EXPECT_TRUE(instsim::ParseCommandLine(args, c, error)) << error;
  EXPECT_EQ(error, "");
  return c;
}

}  // namespace

TEST(InstsimCommandLine, TakesEveryOption) {
  // One line with an option from each group. The link path holds a space and a non-ASCII letter
  // and must come through unchanged as a single argument.
  CommandLine c = Parsed({"--modem",      "--instrument", "PDX-I",   "--link",  "/tmp/å x", "--dial",   "no-carrier",
                          "--call-after", "30",           "--cells", "2,5",     "--fault",  "endless",  "--drop",
                          "carrier",      "--after",      "3",       "--noise", "40",       "--xmodem", "damage",
                          "--damage",     "2.5",          "--seed",  "9"});
  EXPECT_TRUE(c.modem && c.withModel && !c.rainGauge && !c.help);
  EXPECT_EQ(c.options.model, instsim::Model::kPdxI);
  EXPECT_EQ(c.link, "/tmp/å x");
  EXPECT_EQ(c.outcome, instsim::DialOutcome::kNoCarrier);
  EXPECT_EQ(c.callAfter, 30);
  EXPECT_EQ(c.options.cells, (std::vector<int>{2, 5}));
  EXPECT_EQ(c.faults.reply, instsim::ReplyFault::kEndless);
  EXPECT_EQ(c.faults.drop, instsim::LineDrop::kCarrier);
  EXPECT_EQ(c.faults.afterCommands, 3);
  EXPECT_EQ(c.faults.corruptEvery, 40);
  EXPECT_EQ(c.transferFault, instsim::TransferFault::kDamage);
  // 2.5 has an exact binary form, so comparing for equality is sound here; a value such as 0.1
  // could depend on the field's type.
  EXPECT_EQ(c.damagePercent, 2.5);
  EXPECT_EQ(c.damageSeed, 9);

  // A value may be joined to its option with '=' or follow as the next argument; both forms are
  // mixed here. Zero is a real stall count, while -1 is refused in the table below.
  c = Parsed({"--rain-gauge", "--rain-records=10", "--rain-rolling", "--rain-silent", "--rain-stall-after", "0"});
  EXPECT_TRUE(c.rainGauge && c.rainSilent && c.rainPlan.rolling);
  EXPECT_EQ(c.rainPlan.records, 10u);
  EXPECT_EQ(c.rainStallAfter, 0);

  // The defaults: a direct instrument that never calls, the rain gauge's 2000 records.
  c = Parsed({"--instrument", "Q6A"});
  EXPECT_TRUE(!c.modem && c.withModel);
  EXPECT_EQ(c.callAfter, -1);
  EXPECT_EQ(c.outcome, instsim::DialOutcome::kConnect);
  EXPECT_EQ(c.rainPlan.records, 2000u);

  // Help is accepted on its own, although a line that names no instrument is otherwise refused.
  EXPECT_TRUE(Parsed({"--help"}).help);
}

TEST(InstsimCommandLine, RefusesBadValues) {
  struct Case {
    std::vector<std::string> args;
    // Searched for as a substring, so the rest of the wording is free to change.
    const char* named;  // a part of the message
  };
  // Each bad value sits on an otherwise valid line, so that value is what gets refused: the
  // --call-after rows carry --modem, for example. 4294967296 is 2^32, which would wrap to 0 in 32
  // bits, and "nan" compares false with every bound, so a plain range check can miss it. The last
  // four rows hold no bad value; there the combination is wrong, or nothing is chosen.
  const Case cases[] = {
      {{"--modem", "--call-after", "xyz"}, "--call-after 'xyz'"},
      {{"--modem", "--call-after", "-5"}, "--call-after '-5'"},
      {{"--modem", "--call-after", "5s"}, "--call-after '5s'"},
      {{"--modem", "--call-after", "99999999999999999999"}, "--call-after"},
      {{"--modem", "--call-after", ""}, "--call-after ''"},
      {{"--modem", "--call-after"}, "call-after"},
      {{"--instrument", "Q7A"}, "--instrument 'Q7A'"},
      {{"--instrument", "Q6A", "--dial", "maybe"}, "--dial 'maybe'"},
      {{"--instrument", "PDX-II", "--cells", "2,,5"}, "--cells '2,,5'"},
      {{"--instrument", "PDX-II", "--cells", "21"}, "--cells '21'"},
      {{"--instrument", "Q6A", "--fault", "loud"}, "--fault 'loud'"},
      {{"--instrument", "Q6A", "--drop", "cts"}, "--drop 'cts'"},
      {{"--instrument", "Q6A", "--after", "4294967296"}, "--after '4294967296'"},
      {{"--instrument", "Q6A", "--noise", "1.5"}, "--noise '1.5'"},
      {{"--instrument", "Q6A", "--xmodem", "long"}, "--xmodem 'long'"},
      {{"--instrument", "Q6A", "--damage", "101"}, "--damage '101'"},
      {{"--instrument", "Q6A", "--damage", "nan"}, "--damage 'nan'"},
      {{"--instrument", "Q6A", "--seed", "x"}, "--seed 'x'"},
      {{"--rain-gauge", "--rain-records", "many"}, "--rain-records 'many'"},
      {{"--rain-gauge", "--rain-stall-after", "-1"}, "--rain-stall-after '-1'"},
      {{"--instrument", "Q6A", "--colour"}, "colour"},
      {{"--instrument", "Q6A", "extra"}, "'extra'"},
      {{}, "--instrument"},
      {{"--rain-gauge", "--modem"}, "--rain-gauge"},
      {{"--instrument", "Q6A", "--cells", "2"}, "--cells"},
      {{"--instrument", "Q6A", "--call-after", "5"}, "--call-after needs --modem"},
  };
  for (const Case& c : cases) {
    // All rows share the same two checks, so the trace tells which arguments failed.
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandLine parsed;
    std::string error;
    EXPECT_FALSE(instsim::ParseCommandLine(c.args, parsed, error));
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}
