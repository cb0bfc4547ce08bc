/*
 * Checks the text lines that a ProgramImage and a model number are turned into, both whole against
 * golden files and piece by piece. The tests pass through List, which hands ProgramSettingsListing
 * the stub Describe in place of a real device describer, and then pick lines out with Has or From.
 * Pad builds the expected columns, so widths are part of what is tested. AlarmLineText is called
 * directly, without a full listing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "fluvian/programming/ProgramListing.h"
#include "fluvian/programming/tests/Golden.h"
#include "fluvian/programming/tests/TestImages.h"

namespace {

// Stands in for the device describer: a name line and one parameter line, and for the
// table devices the column header and rule that the describer ends them with.
void Describe(PrimaryDevice type, std::array<std::string, 6>& lines, int width, const float (&params)[6],
              const int32_t (&units)[6], int, int, int stored) {
  lines[0] = "<device " + std::to_string(StoredNumber(type)) + ">";
  char buf[100];
  // The name is left-aligned in `width` columns, so the caller decides where the value starts; the
  // bound keeps the line within buf.
  std::snprintf(buf, sizeof buf, "%-*s%.2f <unit %d/%d>", width, "<p1>", double(params[0]), units[0], stored);
  lines[1] = buf;
  if (type == PrimaryDevice::HeadFlowTable || type == PrimaryDevice::AreaVelocityTable) {
    lines[2] = "#     <head>   <flow>";
    lines[3] = "--- --------- ---------";
  }
}

// The last line gets a newline too, so a golden file must end with one.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::vector<std::string> List(const ProgramImage& image, int model) {
  return ProgramSettingsListing(image, model, Describe);
}

// Whole lines are compared, so trailing blanks count and the expected text has to be padded
// exactly.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The lines from the first one that starts with `prefix`, `count` of them.
std::vector<std::string> From(const std::vector<std::string>& lines, const std::string& prefix, size_t count) {
  // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  // Without a match the result is empty, so a comparison with expected lines fails instead of
  // reading past the end.
  if (it == lines.end()) return {};
  // The count is cut to what is left: asking for 7 lines with 3 remaining gives 3.
  return std::vector<std::string>(it, it + std::min<ptrdiff_t>(count, lines.end() - it));
}

// Longer text is returned uncut. The test before subtracting keeps the unsigned difference from
// wrapping to a huge count. Width is counted in bytes, so a letter must take one byte for the
// columns to line up.
std::string Pad(const std::string& s, size_t width) {
  return s + std::string(width > s.size() ? width - s.size() : 0, ' ');
}

}  // namespace

TEST(ProgramListing, GoldenListings) {
  // The defaults are listed for models 0 to 8, the image with everything on for 5, 7 and 8 only.
  const ProgramImage defaults;
  for (int model = 0; model <= 8; ++model)
    EXPECT_TRUE(MatchesGolden("listing_default_model" + std::to_string(model) + ".txt", Joined(List(defaults, model))));
  const ProgramImage on = EverythingOnImage();
  for (int model : {5, 7, 8})
    EXPECT_TRUE(MatchesGolden("listing_all_on_model" + std::to_string(model) + ".txt", Joined(List(on, model))));
}

TEST(ProgramListing, SectionsByModel) {
  const ProgramImage p;
  const auto sampler = List(p, 0);
  EXPECT_EQ(sampler[0], "Tavro Q1A Provtagare");
  EXPECT_EQ(sampler[3], Pad("Objektbeskrivning:", 30) + "ledig");
  EXPECT_EQ(sampler[5], Pad("Minnesfunktion:", 30) + "fast");
  // The octal escapes give single Latin-1 bytes, \366 being ö. They end after three digits,
  // whereas a hex escape would run on into the "de" that follows.
  EXPECT_EQ(sampler[7], Pad("Fl\366desenhet", 30) + "mg/d");  // no logged channel before it
  EXPECT_EQ(sampler.back(), " ");

  const auto q1d = List(p, 1);
  EXPECT_EQ(q1d[0], "Tavro Q1D Fl\366desm\344tare");
  // A channel row has a 30-wide name, a 9-wide unit, a 14-wide logging state and then the
  // interval, which is a single blank when the channel is not logged.
  EXPECT_EQ(q1d[7], Pad("Niv\345", 30) + Pad("in.", 9) + Pad("ej inl\344st", 14) + " ");
  EXPECT_EQ(q1d.back(), " ");  // none of the later sections

  // Model 8 has no power-saving line, model 7 has.
  EXPECT_FALSE(Has(List(p, 8), Pad("Sparl\344ge:", 30) + "OFF"));
  EXPECT_TRUE(Has(List(p, 7), Pad("Sparl\344ge:", 30) + "OFF"));
}

TEST(ProgramListing, SensorPriorities) {
  ProgramImage p;
  const auto none = List(p, 4);
  EXPECT_EQ(none[5], " ");  // the level section is one blank line
  EXPECT_EQ(none[6], Pad("Minnesfunktion:", 30) + "fast");

  // The copied lengths include the terminating zero. The characters are sensor codes in order of
  // priority: '2' is listed as Ultraljudsgivare B, '4' as Tryckgivare B and '5' as Tryckgivare C.
  std::memcpy(p.LevelPriorities, "245", 4);
  std::memcpy(p.VelocityPriorities, "31", 3);
  const auto q3a = List(p, 4);
  // Four lines end at the blank separator, which shows that model 4 lists two sensors and leaves
  // out the third code, '5'. Model 5 lists it below.
  EXPECT_EQ(From(q3a, "Niv\345", 4),
            (std::vector<std::string>{"Niv\345", "     " + Pad("Prim\344r givare", 25) + "Ultraljudsgivare B",
                                      "     " + Pad("Givare#2", 25) + "Tryckgivare B", " "}));
  const auto q4a = List(p, 5);
  EXPECT_TRUE(Has(q4a, "     " + Pad("Givare#3", 25) + "Tryckgivare C"));
  EXPECT_TRUE(Has(q4a, "     " + Pad("Givare#2", 25) + "ok\344nnt"));  // velocity sensor '1'
}

TEST(ProgramListing, LoggedChannelLines) {
  ProgramImage p;
  p.Enabled[3] = 1;
  p.LogInterval[3] = 15;
  p.LevelUnits = 10;
  p.LogUnits[3] = 9;  // not the level rows' unit
  const auto lines = List(p, 7);
  EXPECT_TRUE(Has(lines, Pad("Niv\345", 30) + Pad("m", 9) + Pad("inl\344st", 14) + "15 min"));
  // Only index 3 was enabled, so the velocity row stays unlogged and has a blank interval.
  EXPECT_TRUE(Has(lines, Pad("Hastighet", 30) + Pad("fps", 9) + Pad("ej inl\344st", 14) + " "));
}

TEST(ProgramListing, HeadFlowTable) {
  ProgramImage p;
  p.PrimaryDev = 17;
  // Three points are refused with an error line, while four, set below, produce the table.
  p.HFTablePoints = 3;
  auto lines = List(p, 2);
  EXPECT_TRUE(Has(lines, "FEL 0015: Ogiltig tabell"));
  p.HFTablePoints = 4;
  // Index 3 is printed as row 4, because rows are numbered from 1.
  p.HFTableHead[3] = 1.5f;
  p.HFTableFlow[3] = 20.25f;
  lines = List(p, 2);
  // Seven lines cover the header, two rules and four rows. Describe supplies the header and one
  // rule; the second rule comes from the listing itself.
  const auto table = From(lines, "#     <head>", 7);
  EXPECT_EQ(table,
            (std::vector<std::string>{"#     <head>   <flow>", "--- --------- ---------", "--- --------- ---------",
                                      "1   0.00      = 0.00     ", "2   0.00      = 0.00     ",
                                      "3   0.00      = 0.00     ", "4   1.50      = 20.25    "}));
  p.HFTablePoints = 30000;  // no row beyond the hundredth
  lines = List(p, 2);
  EXPECT_TRUE(Has(lines, "100 0.00      = 0.00     "));
  EXPECT_FALSE(Has(lines, "101 0.00      = 0.00     "));
}

// Odd values are covered beside the ordinary ones. Direction 3, storm trigger 5 and a pager count
// of 0 are listed as unknown, while PaceEnabled 2 simply leaves out the sampler output line.
TEST(ProgramListing, WordsForValues) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(ProgramImage&);
    int model;
    std::vector<std::string> expected;  // consecutive lines
  } cases[] = {
      {"direction 2", [](ProgramImage& p) { p.VelocityDir = 2; }, 1, {Pad("Givarriktning", 30) + "alltid positiv"}},
      {"direction 3", [](ProgramImage& p) { p.VelocityDir = 3; }, 1, {Pad("Givarriktning", 30) + "ok\344nnt"}},
      {"modem off", [](ProgramImage&) {}, 4, {Pad("Modem", 30) + "ej vald", " "}},
      {"two pagers",
       [](ProgramImage& p) {
         // The pager lines need both the modem board power and the pager option; NumPagers then
         // decides how many numbers are listed.
         p.ModemBoardPower = 1;
         p.PagerOption = 1;
         p.NumPagers = 2;
         std::strcpy(p.PagerNumber2, "123");
       },
       4,
       {"     " + Pad("Minicall service:", 25) + "5555555", "     " + Pad("Minicall #1", 25) + "5555555",
        "     " + Pad("Minicall #2", 25) + "123", " "}},
      {"no pagers counted",
       [](ProgramImage& p) {
         p.ModemBoardPower = 1;
         p.PagerOption = 1;
         p.NumPagers = 0;
       },
       4,
       {"     " + Pad("Minicall service:", 25) + "5555555", "     ok\344nnt", " "}},
      {"purge off",
       [](ProgramImage& p) { p.AutoPurge = 0; },
       7,
       {"     " + Pad("Auto-renbl\345sning:", 25) + "ej vald", "Ultraljudsgivare"}},
      {"storm on level",
       [](ProgramImage& p) {
         // StormTrigger selects the lines that follow: 1 gives the level start alone, 0 gives the
         // rain start and its period.
         p.StormMode = 1;
         p.StormTrigger = 1;
       },
       4,
       {Pad("Stormwater start", 30) + "Endast niv\345", Pad("Niv\345-start:", 30) + "1000.00 in.", " "}},
      {"storm unknown trigger",
       [](ProgramImage& p) {
         p.StormMode = 1;
         p.StormTrigger = 5;
       },
       4,
       {"ok\344nnt", " ", "Larm (Kanal)"}},
      {"rain period 0:00",
       [](ProgramImage& p) {
         p.StormMode = 1;
         p.StormTrigger = 0;
         // The period is hours, then minutes. Hours are printed without padding and minutes with
         // two digits, so zeros read 0:00.
         p.StormPeriod[0] = 0;
         p.StormPeriod[1] = 0;
       },
       4,
       {Pad("Regn-start:", 30) + "100.00 in.", Pad("Regnperiod", 30) + "0:00 (hh:mm)", " "}},
      {"pacing 2 is off",
       [](ProgramImage& p) { p.PaceEnabled = 2; },
       4,
       {Pad("Givarriktning", 30) + "uppstr\366ms", " ", Pad("Modem", 30) + "ej vald"}},
      {"pacing on",
       [](ProgramImage& p) { p.PaceEnabled = 1; },
       4,
       {Pad("Provtagarutg\345ng", 30) + "100 gal", " ", Pad("Modem", 30) + "ej vald"}},
  };
  for (const Case& c : cases) {
    // A fresh image for each case keeps one change from leaking into the next.
    ProgramImage p;
    c.change(p);
    const auto lines = List(p, c.model);
    // The first expected line is also the search prefix, so it must not match the start of an
    // earlier line in the listing.
    EXPECT_EQ(From(lines, c.expected[0], c.expected.size()), c.expected) << c.what;
  }
}

TEST(ProgramListing, AlarmLines) {
  ProgramImage p;
  // This gives the flow alarms on channel 11 their "cfs"; the level alarms show the default "in.".
  p.FlowUnits = 16;
  struct Case {
    int channel;
    // The action is a bit mask, and the lowest set bit names it: 0x03 reads as the modem report,
    // although 0x02 alone means relay #1. With 0 the line stops after the word for unused.
    uint16_t action;
    // For level and flow 0 is low, 1 high and 2 variation, but rain on channel 1 shows variation
    // for 1. The unknown channel 40 gets neither a trigger word nor a unit.
    int trigger;
    std::string expected;
  } cases[] = {
      {3, 0, 0, Pad("1)", 4) + Pad("ledig", 20)},
      {3, 0x03, 1,
       Pad("1)", 4) + Pad("rapport via modem", 20) + Pad("Niv\345 (h\366g)", 22) + Pad("1.50", 10) + Pad("0.25", 10) +
           "in."},
      {11, 0x04, 2,
       Pad("1)", 4) + Pad("aktivera rel\344 #2", 20) + Pad("Fl\366de (variation)", 22) + Pad("1.50", 10) +
           Pad("0.25", 10) + "cfs"},
      {11, 0x08, 0,
       Pad("1)", 4) + Pad("aktivera rel\344 #3", 20) + Pad("Fl\366de (l\345g)", 22) + Pad("1.50", 10) +
           Pad("0.25", 10) + "cfs"},
      {1, 0x20, 1,
       Pad("1)", 4) + Pad("start Provtagn ", 20) + Pad("Regn (Variation)", 22) + Pad("1.50", 10) + Pad("0.25", 10) +
           "in."},
      {21, 0x10, 0,
       Pad("1)", 4) + Pad("aktivera rel\344 #4", 20) + Pad("Niv\345 3 (l\345g)", 22) + Pad("1.50", 10) +
           Pad("0.25", 10) + "in."},
      {17, 0x02, 1,
       Pad("1)", 4) + Pad("aktivera rel\344 #1", 20) + Pad("Kond. Temp. (h\366g)", 22) + Pad("1.50", 10) +
           Pad("0.25", 10) + "ppm"},
      {40, 0x01, 1,
       Pad("1)", 4) + Pad("rapport via modem", 20) + Pad("ok\344nnt", 22) + Pad("1.50", 10) + Pad("0.25", 10)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AlarmLineText(p, 1, c.channel, c.action, 1.5f, 0.25f, c.trigger), c.expected) << c.channel;
}
