/*
 * Feeds fixed reply texts to the decoders and compares result codes and extracted text. Most tests
 * are tables of cases: a selector picks the field, the decoder leaves its text in a ReplyBuffer
 * and returns 0 or a code. Code and text are checked separately because they do not always go
 * together: a missing value may be returned as found but empty, and a missing section may still
 * leave text behind. The other decoders fill a vector or an array, or rewrite the string they are
 * given.
 */
#include <gtest/gtest.h>

#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/sitedata/Units.h"

namespace {

// Reply lines end with LF CR, as the instrument sends them.
std::string Reply(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\n\r";
  return out;
}

}  // namespace

TEST(ReplyDecoders, SplitLines) {
  // LF CR, CR LF and a lone LF all end a line, and the empty lines between them are dropped, so
  // "B" is followed directly by "C".
  auto lines = SplitReplyLines("A\n\rB\r\n\nC");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "A");
  EXPECT_EQ(lines[2], "C");
  EXPECT_TRUE(SplitReplyLines("\r\n").empty());
}

TEST(ReplyDecoders, WhoFields) {
  // The fields are not returned quite as sent: the blanks before the status become zeros, "
  // 1" giving "0000000001", and "***" is read as "000". The location is everything after the fifth
  // comma, so it may contain commas itself.
  const std::string who = Reply({"Q6A FLOW,         1,05/20/26,14:05,***,North, upper weir", "DONE"});
  // A date, time or number counts only when a comma closes it, so the date at the end of this line
  // is not found. The location falls back on what follows the last comma, which here is that same
  // date.
  const std::string threeFields = Reply({"Q2A,000000000,05/20/26", "DONE"});
  struct Case {
    const std::string& text;
    int selector;
    int result;
    const char* value;
  } cases[] = {
      {who, WHO_MODEL, 0, "Q6A FLOW"},
      {who, WHO_STATUS, 0, "0000000001"},
      {who, WHO_DATE, 0, "05/20/26"},
      {who, WHO_TIME, 0, "14:05"},
      {who, WHO_NUMBER, 0, "000"},
      {who, WHO_LOCATION, 0, "North, upper weir"},
      {threeFields, WHO_DATE, RC_FIELD_NOT_FOUND, nullptr},
      {threeFields, WHO_TIME, RC_FIELD_NOT_FOUND, nullptr},
      {threeFields, WHO_NUMBER, RC_FIELD_NOT_FOUND, nullptr},
      {threeFields, WHO_LOCATION, 0, "05/20/26"},
      {threeFields, WHO_STATUS, 0, "000000000"},
  };
  for (const auto& c : cases) {
    ReplyBuffer b;
    EXPECT_EQ(ParseWhoField(b, c.selector, c.text), c.result) << c.selector;
    if (c.value) {
      EXPECT_EQ(b.Text(), c.value) << c.selector;
    }
  }
  ReplyBuffer b;
  // The closing comma is there but lies beyond the part of the line that is searched.
  EXPECT_EQ(ParseWhoField(b, WHO_MODEL, std::string(40000, 'x') + ","), RC_FIELD_NOT_FOUND);
}

TEST(ReplyDecoders, ProgramValues) {
  // Line order matters here: for most selectors n counts occurrences of a tag in the whole listing
  // and not channels. Channel 12 stands between two ordinary channels so that its special lines
  // are met in the middle of that count.
  const std::string listing = Reply({"PGM:",
                                     "#CH=03",
                                     "PRIM=   12,1.0,2.0,3.0,4.0,5.0,6.0",
                                     "HEADUM=1",
                                     "ID=01",
                                     "#PT= 1440",
                                     "INTERVAL=15",
                                     "UM=5",
                                     "SET   1.5,2.5",
                                     "STA = 05/20/26 10:00",
                                     "END=05/21/26 10:00",
                                     "ID=12",
                                     "UM=7",
                                     "SET   0.1,0.9",
                                     "LEVELSET = 3.25,7.5",
                                     "LEVELUM=21",
                                     "LEVELCONV=1.01",
                                     "VELCONV=0.99",
                                     "ID=02",
                                     "UM=8",
                                     "DONE"});
  // For channel 12 the general unit and limit selectors answer from the "LEVEL" lines, and the
  // PV_CH12 ones from its plain "UM=" and "SET" lines. A low limit is cut at the comma for channel
  // 1 only; for channel 12 it keeps the whole pair, "3.25,7.5". Asking past the last "ID=" or
  // "END=" gives a code and empty text.
  struct Case {
    int selector, n, result;
    const char* value;
  } cases[] = {
      {PV_PRIM_TYPE, 1, 0, "12"},
      {PV_PRIM_PARAMS, 1, 0, "1.0,2.0,3.0,4.0,5.0,6.0"},
      {PV_HEAD_UNITS, 1, 0, "1"},
      {PV_HEADFLOW, 1, 0, ""},  // missing: empty value, found
      {PV_FLOW_UNITS, 1, 0, ""},
      {PV_CHANNEL_COUNT, 1, 0, "03"},
      {PV_CHANNEL_ID, 2, 0, "12"},
      {PV_CHANNEL_ID, 4, DEC_CHANNEL_ID_MISSING, ""},
      {PV_POINT_COUNT, 1, 0, "1440"},
      {PV_INTERVAL, 1, 0, "15"},
      {PV_UNITS, 1, 0, "5"},
      {PV_UNITS, 2, 0, "21"},  // the second "UM=" lies in channel 12: its LEVELUM value
      {PV_UNITS, 3, 0, "8"},
      {PV_SET_LOW, 1, 0, "1.5"},
      {PV_SET_HIGH, 1, 0, "2.5"},
      {PV_SET_LOW, 2, 0, "3.25,7.5"},
      {PV_SET_HIGH, 2, 0, "7.5"},
      {PV_CH12_UNITS, 1, 0, "7"},
      {PV_CH12_SET_LOW, 1, 0, "0.1,0.9"},
      {PV_CH12_SET_HIGH, 1, 0, "0.9"},
      {PV_START, 1, 0, "05/20/26 10:00"},
      {PV_END, 1, 0, "05/21/26 10:00"},
      {PV_END, 2, DEC_END_MISSING, ""},
      {PV_LEVEL_CONV, 1, 0, "1.01"},
      {PV_VEL_CONV, 1, 0, "0.99"},
  };
  for (const auto& c : cases) {
    // A new buffer for each case, so an empty text cannot hide what the case before left.
    ReplyBuffer b;
    EXPECT_EQ(ParseProgramValue(b, c.selector, listing, c.n), c.result) << c.selector << "/" << c.n;
    EXPECT_EQ(b.Text(), c.value) << c.selector << "/" << c.n;
  }

  // A missing "PRIM=" line is an error of its own, while a missing head flow line is only an empty
  // value with result 0.
  const std::string noDevice = Reply({"PGM:", "#CH=01", "ID=01", "DONE"});
  ReplyBuffer b;
  EXPECT_EQ(ParseProgramValue(b, PV_PRIM_TYPE, noDevice), RC_NO_PRIMARY_DEVICE);
  EXPECT_EQ(b.Text(), "");
  EXPECT_EQ(ParseProgramValue(b, PV_HEADFLOW, noDevice), 0);

  // With "#CH=00" the point count is refused although an "ID=" line follows; the channel count
  // itself can still be read.
  const std::string nothingLogged = Reply({"MEM:", "#CH=00", "ID=01", "DONE"});
  EXPECT_EQ(ParseProgramValue(b, PV_POINT_COUNT, nothingLogged), RC_NO_CHANNEL_LOGGED);
  EXPECT_EQ(ParseProgramValue(b, PV_CHANNEL_COUNT, nothingLogged), 0);
  EXPECT_EQ(b.Text(), "00");

  std::string longListing = "PGM:\n\r";
  for (int i = 0; i < 250; ++i) longListing += "X=1\n\r";
  longListing += "#PT= 5\n\r";
  EXPECT_EQ(ParseProgramValue(b, PV_POINT_COUNT, longListing), DEC_POINT_COUNT_MISSING);  // past 200 lines
  EXPECT_EQ(ParseProgramValue(b, PV_PRIM_TYPE, "PGM:\n\rPRIM=   0"), 0);  // a short line gives what it holds
  EXPECT_EQ(b.Text(), "0");
}

TEST(ReplyDecoders, SixFloats) {
  float p[6];
  // An empty field and one that is not a number both give 0 and keep their place, so 0.25 still
  // lands in the sixth.
  ParseSixFloats("1.5,-2,3e2,,abc,0.25", p);
  EXPECT_FLOAT_EQ(p[0], 1.5f);
  EXPECT_FLOAT_EQ(p[1], -2.f);
  EXPECT_FLOAT_EQ(p[2], 300.f);
  EXPECT_FLOAT_EQ(p[3], 0.f);
  EXPECT_FLOAT_EQ(p[4], 0.f);
  EXPECT_FLOAT_EQ(p[5], 0.25f);
  // p still holds the values of the first call: the 0 in p[5] shows that missing fields are
  // overwritten, not left alone.
  ParseSixFloats("7", p);
  EXPECT_FLOAT_EQ(p[0], 7.f);
  EXPECT_FLOAT_EQ(p[5], 0.f);
}

TEST(ReplyDecoders, CurrentStatus) {
  const std::string reply =
      Reply({"CURR:", "#0Site\tNorth", "#1abcdef", "#1*xy", "#2Level\t1.25 ft", "#3Battery low", "#5Flow\t12.5\tcfs",
             "#8raw line", "#5This line is far too long to be shown at all", "DONE"});
  std::string header = reply;
  // The string is both input and output, and the number of lines is returned; that is why each
  // mode gets its own copy of the reply.
  EXPECT_EQ(FormatCurrentStatus(header, 0), 5);
  // Each line shown is 33 characters and a newline. s must not be longer than that, as the
  // subtraction is unsigned and would wrap.
  auto pad = [](std::string s) { return s + std::string(33 - s.size(), ' ') + "\n"; };
  EXPECT_EQ(header, pad("Site  North") + pad("abc") + pad("Level              1.25 ft") + pad("Battery low") +
                        pad("#8raw line"));
  std::string readings = reply;
  EXPECT_EQ(FormatCurrentStatus(readings, 1), 2);
  EXPECT_EQ(readings, pad("Flow               12.5 cfs") + pad("#8raw line"));
  std::string empty;
  EXPECT_EQ(FormatCurrentStatus(empty, 0), 0);
}

TEST(ReplyDecoders, VersionAndLength) {
  ReplyBuffer b;
  // Selector 0 takes the "VER=" value and 1 the "LEN=" value.
  EXPECT_EQ(ParseVersionOrLength(b, Reply({"RPVER", "VER=2", "LEN=1788", "DONE"}), 0), 0);
  EXPECT_EQ(b.Text(), "2");
  ParseVersionOrLength(b, Reply({"RPVER", "VER=2", "LEN=1788", "DONE"}), 1);
  EXPECT_EQ(b.Text(), "1788");
  ParseVersionOrLength(b, "VER=2\n\r", 0);  // the first line is never examined
  EXPECT_EQ(b.Text(), "");
  // Reading ends at "DONE", so the version after it is not taken.
  ParseVersionOrLength(b, Reply({"RPVER", "DONE", "VER=2"}), 0);
  EXPECT_EQ(b.Text(), "");
}

TEST(ReplyDecoders, Cells) {
  std::vector<int> cells(20, 0);
  // Cell numbers count from one: 01 and 05 set elements 0 and 4 to 2. The 07 after "DONE" is
  // ignored.
  EXPECT_EQ(ParseCellsReply(cells, "CELLS\n\r 01  05  DONE 07  "), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(cells[size_t(i)], i == 0 || i == 4 ? 2 : 0) << i;
  std::vector<int> few(3, 0);
  // 99 lies outside the three elements and is passed over without an error; only 02 leaves a mark.
  EXPECT_EQ(ParseCellsReply(few, "CELLS\n\r 02  99  NONE"), 0);
  EXPECT_EQ(few, (std::vector<int>{0, 2, 0}));
  // A reply that does not begin with "CELLS" gives 1.
  EXPECT_EQ(ParseCellsReply(few, "CELL 01"), 1);
}

TEST(ReplyDecoders, ChannelLabels) {
  // The expected labels are built from the same name function, so the test does not depend on the
  // wording of the channel names.
  const std::string level = ChannelTypeName(1), flow = ChannelTypeName(4);
  struct Case {
    const char* name;
    std::string reply;
    size_t maxLabels, maxLength;
    std::vector<std::string> labels;
  } cases[] = {
      {"two channels",
       Reply({"MEM:", "#CH=02", "ID=01", "#PT= 96", "STA = 05/20/26 10:00", "END=05/21/26 10:00", "ID=04",
              "STA = 05/20/26 11:00", "END=05/22/26 11:00", "DONE"}),
       12,
       54,
       {level + ", 05/20/26 10:00 - 05/21/26 10:00", flow + ", 05/20/26 11:00 - 05/22/26 11:00"}},
      // A channel without "STA"/"END": the n-th start and end are missing, the parts stay empty.
      {"missing start and end", Reply({"MEM:", "#CH=01", "ID=04", "DONE"}), 12, 54, {flow + ",  - "}},
      {"nothing logged", Reply({"MEM:", "#CH=00", "DONE"}), 12, 54, {}},
      {"cut to length",
       Reply({"MEM:", "#CH=01", "ID=01", "STA = 05/20/26 10:00", "END=05/21/26 10:00", "DONE"}),
       12,
       10,
       {(level + ", 05/20/26").substr(0, 10)}},
      {"at most the caller's lines",
       Reply({"MEM:", "#CH=03", "ID=01", "ID=04", "ID=01", "DONE"}),
       2,
       54,
       {level + ",  - ", flow + ",  - "}},
  };
  for (const auto& c : cases) {
    ReplyBuffer b;
    // The old content must be gone afterwards, also when nothing is logged and the result is 0.
    std::vector<std::string> labels{"stale"};
    EXPECT_EQ(BuildChannelLabels(b, c.reply, labels, c.maxLabels, c.maxLength), int(c.labels.size())) << c.name;
    EXPECT_EQ(labels, c.labels) << c.name;
  }
}

TEST(ReplyDecoders, SiteIdInReport) {
  // Selector 1 looks for the site ID, 0 for the serial number and 2 for the location. The site ID
  // is found by "ID" whatever word precedes it, and the dots, colons and blanks after it are
  // dropped. Without one the result is still 0 with empty text, while a missing serial number
  // gives 2. The location stands on the line after its title; it loses its leading blanks and is
  // cut to 29 characters.
  struct Case {
    int selector;
    std::string text;
    int result;
    const char* value;
  } cases[] = {
      {1, Reply({"REPORT", "junk", "SITE ID 1234", "DONE"}), 0, "1234"},
      {1, Reply({"REPORT", "PLATZ ID:  77", "DONE"}), 0, "77"},
      {1, Reply({"REPORT", "STED ID.:X9", "DONE"}), 0, "X9"},
      {1, Reply({"REPORT", "ID:A1", "DONE"}), 0, "A1"},
      {1, Reply({"SITE ID 1", "DONE"}), 0, ""},  // first line passed over
      {0, Reply({"REPORT", "S/N:   4711", "DONE"}), 0, "4711"},
      {0, Reply({"REPORT", "DONE", "S/N:4711"}), 2, ""},
      {2, Reply({"REPORT", "LOCATION:", "   Norra verket vid bron, uppstroms sidan", "DONE"}), 0,
       "Norra verket vid bron, uppstr"},
  };
  for (const auto& c : cases) {
    ReplyBuffer b;
    EXPECT_EQ(FindSiteIdInReport(b, c.selector, c.text), c.result) << c.text;
    EXPECT_EQ(b.Text(), c.value) << c.text;
  }
}

TEST(ReplyDecoders, MemorySections) {
  // Each section runs to the title of the next one, and a "DONE" is put at its end in place of
  // what followed. The exact line ends differ between sections, so the values are compared to the
  // last byte.
  const std::string all = "STATUS\n\rPGM:\n\rA=1\n\rSAMP:\n\rS1\n\rTALLY:\n\rT\n\rDATA:\n\r1,2\n\rDONE\n\rDONE\n\r";
  // CopyMemorySection does not look past the first "DONE", whereas ExtractMemorySection expects a
  // first block closed by one and finds the program sections behind it. When "TALLY:" is missing,
  // the "SAMP:" case returns RC_SECTION_MISSING and still fills the buffer, so the result, not the
  // text, tells whether a section is complete. In the last case 36000 blanks put "DATA:" out of
  // reach of the search.
  struct Case {
    bool extract;
    int selector;
    std::string dump;
    int result;
    std::string value;
  } cases[] = {
      {false, 0, all, 0, "PGM:\n\rA=1\n\rDONE"},
      {false, 1, all, 0, "SAMP:\n\rS1\n\rDONE\n\r"},
      {false, 2, all, 0, "DATA:\n\r1,2\n\rDONE"},
      {false, 0, "DONE\n\rPGM:", RC_SECTION_MISSING, ""},
      // "?CHALL": a first block ended by DONE, then the sections.
      {true, 4,
       "CURR:\n\rX\n\rEVENTS:\n\rE1\n\rFAMEM:\n\rDONE\n\rPGM:\n\rP\n\rSAMP:\n\rS\n\rTALLY:DATA:\n\rD\n\rDONE\n\r", 0,
       "CURR:\n\rX\n\r\n\rDONE\n\r"},
      {true, 3, "CURR:\n\rX\n\rEVENTS:\n\rE1\n\rFAMEM:\n\rDONE\n\rPGM:", 0, "EVENTS:\n\rE1\n\r\n\rDONE\n\r"},
      {true, 0, "CURR:\n\rDONE\n\rPGM:\n\rP\n\rSAMP:\n\rS", 0, "PGM:\n\rP\n\rDONE\n\r"},
      {true, 1, "CURR:\n\rDONE\n\rPGM:\n\rSAMP:\n\rS\n\rDONE\n\r", RC_SECTION_MISSING, "SAMP:\n\rS\n\r\n\rDONE\n\r"},
      {true, 2, "CURR:\n\rDONE\n\rDATA:\n\rD\n\rDONE\n\r", 0, "DATA:\n\rD\n\r\n\rDONE\n\r"},
      {true, 2, "CURR:\n\rDONE\n\r" + std::string(36000, ' ') + "DATA:", RC_SECTION_MISSING, ""},
  };
  for (const auto& c : cases) {
    ReplyBuffer b;
    // Both functions take the same arguments, so one table serves for both and the first column
    // chooses between them.
    int r = c.extract ? ExtractMemorySection(b, c.selector, c.dump) : CopyMemorySection(b, c.selector, c.dump);
    EXPECT_EQ(r, c.result) << c.extract << "/" << c.selector;
    EXPECT_EQ(b.Text(), c.value) << c.extract << "/" << c.selector;
  }
}
