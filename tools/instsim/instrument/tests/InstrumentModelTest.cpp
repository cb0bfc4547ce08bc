/*
 * Checks the simulated instruments against the program's own reply decoders, so that a reply
 * passes only if the real reading side understands it. Most tests build a model, send commands
 * through Ask or HandleLine, and decode the text with Value or Who. HandleLine is used where the
 * steps matter, since data blocks and uploads are steps of their own beside the text. Models keep
 * their clock, read marks, selected cell and program between commands, so the order of commands
 * within a test counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LineAssembler.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;
using namespace simtest;

namespace {

class ReplyFormats : public SimTest {};

// The logger type the program derives from the "?WHO" model text: the first of these
// substrings that occurs decides.
int IdentifiedType(const std::string& modelText) {
  // The order matters only for a text that holds more than one of these names; the earlier entry
  // then wins.
  static const std::pair<const char*, int> kOrder[] = {{"Q9A", 9}, {"Q6A", 7}, {"Q5A", 6}, {"Q4A", 5}, {"Q3A", 4},
                                                       {"Q2A", 2}, {"Q1D", 1}, {"Q1A", 0}, {"Q2B", 3}};
  for (const auto& [text, type] : kOrder)
    if (modelText.find(text) != std::string::npos) return type;
  return -1;
}

// Kept apart from the table in IdentifiedType so that the two can check each other. Models without
// a case give -1, the same value IdentifiedType gives for an unknown text.
int ExpectedType(Model m) {
  switch (m) {
    case Model::kQ1A:
      return 0;
    case Model::kQ1D:
      return 1;
    case Model::kQ2A:
      return 2;
    case Model::kQ2B:
      return 3;
    case Model::kQ3A:
      return 4;
    case Model::kQ4A:
      return 5;
    case Model::kQ5A:
      return 6;
    case Model::kQ6A:
      return 7;
    case Model::kQ9A:
      return 9;
    default:
      return -1;
  }
}

// Decodes one program value and returns its text, or the return code in angle brackets when
// decoding fails. A failure thus shows up in a text comparison, while std::atoi reads such a text
// as 0. The parameter n picks the channel, counted from 1, and rc receives the code when a caller
// needs to check it.
std::string Value(int selector, const std::string& text, int n = 1, int* rc = nullptr) {
  ReplyBuffer buf;
  const int r = ParseProgramValue(buf, selector, text, n);
  if (rc) *rc = r;
  return r == 0 ? buf.Text() : "<" + std::to_string(r) + ">";
}

// The counterpart of Value for the fields of a "?WHO" or "?FAWHO" reply, with the same bracketed
// form for a failure.
std::string Who(int selector, const std::string& text) {
  ReplyBuffer buf;
  const int r = ParseWhoField(buf, selector, text);
  return r == 0 ? buf.Text() : "<" + std::to_string(r) + ">";
}

// The length test keeps the subtraction from wrapping round on a text shorter than the six bytes
// of the marker.
bool EndsWithDone(const std::string& text) {
  return text.size() >= 6 && text.compare(text.size() - 6, 6, "DONE\n\r") == 0;
}

}  // namespace

// Walks the whole-instrument download's decoding for every model: identification, the
// "?FAWHO" fields, the stored texts, the primary device and every channel.
TEST_F(ReplyFormats, WholeInstrumentDownloadDecodesForEveryModel) {
  for (Model m : MeterModels()) {
    SCOPED_TRACE(ModelName(m));
    InstrumentModel model(Options(m));

    EXPECT_EQ(IdentifiedType(Who(WHO_MODEL, Ask(model, "?WHO"))), ExpectedType(m));

    const std::string fawho = Ask(model, "?FAWHO");
    // The reply pads the site id with spaces, as "      42" in ExactLayouts shows; the decoder
    // gives it back padded with zeros.
    EXPECT_EQ(Who(WHO_STATUS, fawho), "00000042");
    EXPECT_EQ(Who(WHO_DATE, fawho), "05/20/26");
    EXPECT_EQ(Who(WHO_TIME, fawho), "14:05");
    EXPECT_EQ(Who(WHO_NUMBER, fawho), "123");
    EXPECT_EQ(Who(WHO_LOCATION, fawho), "NORTH CREEK AT MILL RD");
    EXPECT_LE(Who(WHO_MODEL, fawho).size(), 11u);

    for (const char* tag : {"PGM", "EVENTS", "SAMP", "CURR"}) {
      const std::string text = Ask(model, std::string("?") + tag);
      // Searching backwards from position 0 can match only at the start, so this is a test for the
      // prefix.
      EXPECT_EQ(text.rfind(std::string(tag) + ":\n\r", 0), 0u) << tag;
      EXPECT_TRUE(EndsWithDone(text)) << tag;
      // The first "DONE" is also the last six bytes, so the marker cannot end the reply early.
      EXPECT_EQ(text.find("DONE"), text.size() - 6) << tag;
    }

    const std::string famem = Ask(model, "?FAMEM");
    int rc = 0;
    const std::string type = Value(PV_PRIM_TYPE, famem, 1, &rc);
    // This model has no primary device, and the decoder has to say so by its code; the device
    // fields are checked for the others only.
    if (m == Model::kQ1A) {
      EXPECT_EQ(rc, RC_NO_PRIMARY_DEVICE);
    } else {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(std::atoi(type.c_str()), model.Program().PrimaryDevice());
      float p[6];
      ParseSixFloats(Value(PV_PRIM_PARAMS, famem), p);
      for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(p[k], model.Program().Arg(k));
      // The flow unit of channel 12 goes into the file as a number.
      EXPECT_EQ(std::atoi(Value(PV_CH12_UNITS, famem).c_str()), model.Program().FlowUnits());
      EXPECT_EQ(Value(PV_CH12_SET_LOW, famem), "2.500,N");
      EXPECT_EQ(Value(PV_CH12_SET_HIGH, famem), "N");
      EXPECT_EQ(Value(PV_LEVEL_CONV, famem), "1.000");
      EXPECT_EQ(Value(PV_VEL_CONV, famem), "1.000");
    }

    const auto channels = model.Channels();
    // The order counts as well as the number: the n-th channel of the reply, counted from 1, must
    // be channels[n - 1].
    EXPECT_EQ(std::atoi(Value(PV_CHANNEL_COUNT, famem).c_str()), static_cast<int>(channels.size()));
    for (size_t n = 1; n <= channels.size(); ++n) {
      const ChannelInfo& c = channels[n - 1];
      SCOPED_TRACE(c.type);
      EXPECT_EQ(std::atoi(Value(PV_CHANNEL_ID, famem, static_cast<int>(n)).c_str()), c.type);

      const Response r = model.HandleLine("?FADATC=" + std::to_string(c.type) + "\n\r");
      // A channel read has three steps: the description, the data block and a closing line. The
      // assertion protects the indexes used below.
      ASSERT_EQ(r.steps.size(), 3u);
      ASSERT_EQ(r.steps[1].kind, ReplyStep::Kind::kSendBlock);
      const std::string text = r.steps[0].bytes;
      EXPECT_TRUE(EndsWithDone(text));
      EXPECT_EQ(r.steps[2].bytes, "DONE\n\r");  // the closing line after the transfer
      EXPECT_EQ(std::atoi(Value(PV_CHANNEL_ID, text).c_str()), c.type);
      EXPECT_EQ(Value(PV_INTERVAL, text), "15");
      // The flow channel reports its head's unit.
      EXPECT_EQ(std::atoi(Value(PV_UNITS, text).c_str()), c.type == 12 ? c.levelUnit : c.unit);
      EXPECT_EQ(Value(PV_SET_LOW, text, 1, &rc).empty(), false);
      EXPECT_EQ(rc, 0);
      Value(PV_SET_HIGH, text, 1, &rc);
      EXPECT_EQ(rc, 0);
      const int points = std::atoi(Value(PV_POINT_COUNT, text).c_str());
      // A point every 15 minutes makes 96 a day, and both ends of the seven days are included: 7 *
      // 96 + 1 = 673. At four bytes a point the block holds 2,692 bytes. The clock stands at
      // 14:05, so the newest point is the one of 14:00.
      EXPECT_EQ(points, 7 * 96 + 1);
      EXPECT_EQ(r.steps[1].bytes.size(), static_cast<size_t>(points) * 4);
      EXPECT_EQ(Value(PV_START, text), "05/13/26 14:00");
      EXPECT_EQ(Value(PV_END, text), "05/20/26 14:00");
    }
  }
}

TEST_F(ReplyFormats, HeadFlowTableOfTableDevice) {
  InstrumentModel model(Options(Model::kQ9A));
  const std::string famem = Ask(model, "?FAMEM");
  EXPECT_EQ(Value(PV_PRIM_TYPE, famem), "17");
  const std::string table = Value(PV_HEADFLOW, famem);
  int pairs = 0;
  // Each pair is written as head=flow, so counting the equals signs counts the pairs.
  for (char c : table) pairs += c == '=';
  EXPECT_EQ(pairs, 100);
  EXPECT_EQ(table.rfind("0=0,1.5=", 0), 0u);
  EXPECT_EQ(Value(PV_HEAD_UNITS, famem), "7");
  EXPECT_EQ(Value(PV_FLOW_UNITS, famem), "30");
  // Other devices carry no table.
  InstrumentModel meter(Options(Model::kQ6A));
  EXPECT_EQ(Value(PV_HEADFLOW, Ask(meter, "?FAMEM")), "");
}

TEST_F(ReplyFormats, CurrentStatusFormatsIntoHeaderAndReadings) {
  InstrumentModel model(Options(Model::kQ6A));
  const std::string curr = Ask(model, "?CURR");
  for (std::string_view line : SplitReplyLines(curr)) EXPECT_LT(line.size(), 41u) << line;
  // FormatCurrentStatus rewrites the string it is given, so the header and the readings each start
  // from a fresh copy. Its return value is the number of lines it produced, here compared with 7
  // and with the number of channels.
  std::string header = curr, readings = curr;
  EXPECT_EQ(FormatCurrentStatus(header, 0), 7);
  EXPECT_NE(header.find("05/20/26  14:05"), std::string::npos);
  EXPECT_NE(header.find("Q6A"), std::string::npos);
  EXPECT_EQ(FormatCurrentStatus(readings, 1), static_cast<int>(model.Channels().size()));
  EXPECT_EQ(readings.rfind("LEVEL              ", 0), 0u);
}

TEST_F(ReplyFormats, SampleHistoryLines) {
  InstrumentModel model(Options(Model::kQ1A, 3));
  model.HandleLine("?RP003= ");  // a sample on demand joins the history
  const std::string samp = Ask(model, "?SAMP");
  const auto lines = SplitReplyLines(samp);
  ASSERT_GE(lines.size(), 4u);
  // The site file's sample counter starts reading at character 36: a line starts there.
  EXPECT_EQ(samp.substr(34, 2), "\n\r");
  EXPECT_EQ(lines[1][0], 'T');
  int successes = 0;
  // Starts after the title and the column line and stops before the closing "DONE".
  for (size_t i = 2; i + 1 < lines.size(); ++i) {
    const std::string_view l = lines[i];
    // Guards the fixed positions below. In "14:05", tab, "05/20/26", tab, "01", tab, "SUCCESS" the
    // tabs fall on 5, 14 and 17 and the result starts at 18.
    ASSERT_GT(l.size(), 20u) << l;
    EXPECT_EQ(l[2], ':');
    EXPECT_EQ(l[5], '\t');
    EXPECT_EQ(l[8], '/');
    EXPECT_EQ(l[11], '/');
    EXPECT_EQ(l[14], '\t');
    EXPECT_EQ(l[17], '\t');
    successes += l.substr(18, 7) == "SUCCESS";
  }
  EXPECT_GT(successes, 0);
  // The last line is "DONE", so the newest sample is the one before it. It carries the current
  // clock, because the sample was taken on demand and the clock has not moved since.
  EXPECT_EQ(lines[lines.size() - 2], FormatTime(model.Clock()) + "\t" + FormatDate(model.Clock()) + "\t01\tSUCCESS");
}

TEST_F(ReplyFormats, ProgramReportCarriesIdentity) {
  InstrumentModel model(Options(Model::kQ2A));
  const std::string pgm = Ask(model, "?PGM");
  ReplyBuffer buf;
  // The selector picks the field: 0 gives the serial number, 1 the site id and 2 the location. The
  // same buffer serves all three calls, so each result must replace the one before.
  ASSERT_EQ(FindSiteIdInReport(buf, 0, pgm), 0);
  EXPECT_EQ(buf.Text(), "123");
  ASSERT_EQ(FindSiteIdInReport(buf, 1, pgm), 0);
  EXPECT_EQ(buf.Text(), "00000042");
  ASSERT_EQ(FindSiteIdInReport(buf, 2, pgm), 0);
  EXPECT_EQ(buf.Text(), "NORTH CREEK AT MILL RD");
}

TEST_F(ReplyFormats, SinceLastReadGivesOnlyNewPoints) {
  InstrumentModel model(Options(Model::kQ2B));
  // Reading all the data also sets this channel's mark, which is why the "?LSTDATC" that follows
  // finds no points.
  const std::string all = Ask(model, "?FADATC=4");
  EXPECT_EQ(Value(PV_END, all), "05/20/26 14:00");
  EXPECT_EQ(Value(PV_POINT_COUNT, Ask(model, "?LSTDATC=4")), "0");

  // The clock goes from 14:05 to 15:05, which adds the points of 14:15, 14:30, 14:45 and 15:00.
  model.AdvanceClock(60);
  const Response r = model.HandleLine("?LSTDATC=4");
  const std::string text = r.Text();
  EXPECT_EQ(Value(PV_POINT_COUNT, text), "4");
  EXPECT_EQ(Value(PV_START, text), "05/20/26 14:15");
  EXPECT_EQ(Value(PV_END, text), "05/20/26 15:00");
  // The new points are the tail of what an all-data read now gives.
  const auto recent = Floats(r.Blocks().at(0));
  const auto whole = Floats(model.HandleLine("?FADATC=4").Blocks().at(0));
  // Must hold before the comparison, which steps back exactly four values from the end of the
  // whole data.
  ASSERT_EQ(recent.size(), 4u);
  EXPECT_TRUE(std::equal(recent.begin(), recent.end(), whole.end() - 4));
  // Another channel keeps its own mark.
  EXPECT_NE(Value(PV_POINT_COUNT, Ask(model, "?LSTDATC=1")), "4");
  EXPECT_EQ(Ask(model, "?FADATC=19"), "INVALID\n\rDONE\n\r");  // not logged by this model
}

TEST_F(ReplyFormats, ProgramReadAndUpload) {
  for (int revision : {1, 2}) {
    SCOPED_TRACE(revision);
    InstrumentOptions o = Options(Model::kQ6A);
    o.programRevision = revision;
    InstrumentModel model(o);
    ReplyBuffer buf;
    ParseVersionOrLength(buf, Ask(model, "?RPVER"), 0);
    EXPECT_EQ(std::atoi(buf.Text().c_str()), revision);

    const Response read = model.HandleLine("?RPALL");
    ParseVersionOrLength(buf, read.Text(), 1);
    // Header and blocks together: 8 + 82 + 1640 = 1730 for revision 1 and 8 + 114 + 1666 = 1788
    // for revision 2.
    const size_t length = revision == 1 ? 1730 : 1788;
    EXPECT_EQ(std::atol(buf.Text().c_str()), static_cast<long>(length));
    ASSERT_EQ(read.Blocks().size(), 1u);
    std::string bytes = read.Blocks()[0];
    ASSERT_EQ(bytes.size(), length);
    EXPECT_EQ(read.steps.back().bytes, "DONE\n\r");

    // Change a non-destructive field (the storm rain threshold) and send the program back
    // the way the program does: "?RPTOYOU", ACK, header lines, the bytes padded with 0xFF.
    const size_t n = 8 + (revision == 1 ? 82 : 114);
    const float storm = 2.5f;
    std::memcpy(bytes.data() + n + 1468, &storm, 4);
    const Response ack = model.HandleLine("?RPTOYOU\r\n");
    EXPECT_EQ(ack.Text(), "\x06");
    LineAssembler lines;
    char header[64];
    std::snprintf(header, sizeof header, "VER=%04d\n\rLEN=%08zu\n\rDONE\n\r", revision, length);
    std::vector<Response> answers;
    // The header goes through the assembler as one piece, so the model sees three separate lines.
    // The version line gets no answer, and only the closing "DONE" asks for the transfer.
    for (const std::string& l : lines.Feed(header)) answers.push_back(model.HandleLine(l));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0].steps.empty());
    ASSERT_EQ(answers[2].steps.size(), 1u);
    EXPECT_EQ(answers[2].steps[0].kind, ReplyStep::Kind::kReceiveUpload);
    std::vector<uint8_t> upload(bytes.begin(), bytes.end());
    // Both lengths round up to two blocks of 1,024 bytes. The model has to cut the padding off by
    // the announced length, or the bytes read back below would not be equal.
    upload.resize(2048, 0xFF);
    // Taken before the upload so that the test can show the logged points survive a change outside
    // the destructive block.
    const size_t pointsBefore = model.Channel(4, false).count;
    ASSERT_TRUE(model.AcceptUpload(upload));
    EXPECT_EQ(model.HandleLine("?RPALL").Blocks().at(0), bytes);
    EXPECT_EQ(model.Channel(4, false).count, static_cast<int64_t>(pointsBefore));  // logging goes on
  }
}

TEST_F(ReplyFormats, UploadOfDestructiveChangeClearsMemoryAndBadUploadsAreRefused) {
  InstrumentModel model(Options(Model::kQ3A));
  std::vector<uint8_t> program = model.Program().Bytes();
  // Announces an upload with the given version and length, then hands over the bytes padded to
  // full blocks of 1,024: 1,788 becomes 2,048. Version and length are separate parameters so that
  // a test can announce something other than what it sends.
  auto upload = [&](const std::vector<uint8_t>& bytes, int version, size_t length) {
    model.HandleLine("?RPTOYOU\r\n");
    model.HandleLine("VER=" + std::to_string(version));
    model.HandleLine("LEN=" + std::to_string(length));
    model.HandleLine("DONE");
    std::vector<uint8_t> padded = bytes;
    padded.resize((bytes.size() + 1023) / 1024 * 1024, 0xFF);
    return model.AcceptUpload(padded);
  };
  EXPECT_FALSE(upload(program, 1, program.size()));      // another revision
  EXPECT_FALSE(upload(program, 2, program.size() - 1));  // another length
  std::vector<uint8_t> broken = program;
  // Clears the low byte of the second length, turning 1666 into 1536. The header then describes 8
  // + 114 + 1536 = 1658 bytes instead of 1788.
  broken[4] = 0;  // block lengths that do not add up
  EXPECT_FALSE(upload(broken, 2, program.size()));
  // Each upload above used up its own announcement, even though it was refused.
  EXPECT_FALSE(model.AcceptUpload(program));  // no upload announced
  EXPECT_EQ(model.Program().Bytes(), program);

  // Byte 8 follows the two lengths and is the low byte of the first channel's logging interval.
  program[8] = 5;  // channel 0 logs every 5 minutes: a destructive change
  ASSERT_TRUE(upload(program, 2, program.size()));
  // Logging starts afresh with a single point.
  EXPECT_EQ(model.Channel(4, false).count, 1);
}

TEST_F(ReplyFormats, DefaultProgramHoldsFactoryValues) {
  InstrumentModel model(Options(Model::kQ6A));
  const PackedProgram& p = model.Program();
  EXPECT_EQ(p.DestructiveLength(), 114u);
  EXPECT_EQ(p.NonDestructiveLength(), 1666u);
  EXPECT_EQ(p.LogUnits(0), 42);
  EXPECT_EQ(p.LogUnits(4), 45);
  EXPECT_EQ(p.LogUnits(11), 33);
  EXPECT_EQ(p.FlowUnits(), 30);
  EXPECT_EQ(p.LevelUnits(), 7);
  EXPECT_FLOAT_EQ(p.Arg(0), 12.0f);
  EXPECT_FLOAT_EQ(p.Arg(5), 24.0f);
  EXPECT_EQ(p.ArgUnits(3), 7);
  // Identity is the exception here: the defaults hold site 1 and serial "000", and the model has
  // written its own values over them.
  EXPECT_EQ(p.SiteId(), 42u);
  EXPECT_EQ(p.SerialNumber(), "123");
  const auto& b = p.Bytes();
  const size_t n = 8 + 114;
  float f;
  // Copied rather than read through a float pointer, because the field lies at 122 + 1660 = 1782,
  // which is not a multiple of four.
  std::memcpy(&f, &b[n + 1660], 4);
  EXPECT_FLOAT_EQ(f, 10.0f);  // dead band of ultrasonic sensor B
  EXPECT_EQ(b[n + 1488] | (b[n + 1489] << 8), 19200);
  // Reads up to the first zero byte, which SetText guarantees within the field's 17 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[n + 1490])), "5555555");
  EXPECT_EQ(b[n + 1476], 1);  // storm period: one hour
}

TEST_F(ReplyFormats, NumberedSettings) {
  InstrumentModel model(Options(Model::kQ6A));
  // Every setting reply holds the end marker the program waits for.
  struct Case {
    const char* command;
    const char* marker;
  } cases[] = {{"?RP001=06/01/26,09:30", "RP001"},
               {"?RP002=00000001", "RP002"},
               {"?RP003= ", "RP003"},
               {"?RP004=1", "RP004"},
               {"?RP005=30.480000", "RP005"},
               {"?RP006=2", "RP006"},
               {"?RP007=15.265400", "DONE"},
               {"?RP008=-1", "RP008"},
               {"?RP009=21.500000", "RP009"},
               {"?RP011=152.400000", "RP011"},
               {"?RP012=1", "RP012"},
               {"?RP019=0", "RP019"},
               {"?ID=00000077,WEST WEIR", "SUCCESS"}};
  // The cases run on one model, and their effects add up: the clock, the identity, setting 9 and
  // the single sample checked below all come from this loop.
  for (const Case& c : cases) {
    const std::string reply = Ask(model, c.command);
    EXPECT_NE(reply.find(c.marker), std::string::npos) << c.command << " -> " << reply;
  }
  // The clock and identity settings show in "?FAWHO".
  const std::string fawho = Ask(model, "?FAWHO");
  EXPECT_EQ(Who(WHO_DATE, fawho), "06/01/26");
  EXPECT_EQ(Who(WHO_TIME, fawho), "09:30");
  EXPECT_EQ(Who(WHO_STATUS, fawho), "00000077");
  EXPECT_EQ(Who(WHO_LOCATION, fawho), "WEST WEIR");
  EXPECT_EQ(model.Setting(9), "21.500000");
  EXPECT_EQ(model.SamplesTaken(), 1);
}

TEST_F(ReplyFormats, LevelReadingsAndAdjustment) {
  InstrumentModel model(Options(Model::kQ6A));
  // The reading is the number after the comma within the first 14 characters.
  auto reading = [&](const std::string& command) {
    const std::string reply = Ask(model, command).substr(0, 14);
    const size_t comma = reply.find(',');
    EXPECT_NE(comma, std::string::npos) << reply;
    return std::atof(reply.c_str() + comma + 1);
  };
  const double before = reading("?RP004=1");
  EXPECT_GT(before, 0.0);
  Ask(model, "?RP005=30.480000");
  // The adjustment for 30.48 must show in the next reading of input 1, within the rounding of the
  // printed value.
  EXPECT_NEAR(reading("?RP004=1"), 30.48, 0.01);
  EXPECT_NEAR(reading("?RP004=0"), reading("?RP004=0"), 1e-9);  // input 0 untouched and stable
  EXPECT_GT(reading("?RP008=0"), 0.0);

  EXPECT_EQ(Ask(model, "?RP007=10.0").substr(0, 5), "ERROR");  // shallower than 6 in.
  EXPECT_EQ(Ask(model, "?RP012=2"), "RP012=2,2\n\r");
  // "?RP002=99" is read as eight raw bytes with the state at index 6.
  EXPECT_EQ(Ask(model, "?RP002=99").substr(0, 8), "RP002=2\n");
}

TEST_F(ReplyFormats, ResetLoggerClearsMemory) {
  InstrumentModel model(Options(Model::kQ1D));
  // More than one point must exist beforehand, or the count of 1 below would prove nothing.
  EXPECT_GT(model.Channel(4, false).count, 1);
  // The reset takes two commands, state 3 and then state 2; the memory is looked at only after
  // both.
  Ask(model, "?RP002=00000003");
  Ask(model, "?RP002=00000002");
  EXPECT_EQ(model.LoggerState(), 2);
  EXPECT_EQ(model.Channel(4, false).count, 1);
  // The value 99 asks for the state and leaves it as it is.
  EXPECT_EQ(Ask(model, "?RP002=99").substr(0, 7), "RP002=2");
}

TEST_F(ReplyFormats, TransferUnitCellsAndMemoryDump) {
  InstrumentOptions o = Options(Model::kPdxI, 5);
  // The three cells lie apart, so that a reply listing cells by position instead of by number
  // would be noticed.
  o.cells = {2, 5, 9};
  InstrumentModel unit(o);
  EXPECT_EQ(Who(WHO_MODEL, Ask(unit, "?WHO")).substr(0, 4), "PDX1");
  std::vector<int> cells(9, 0);
  EXPECT_EQ(ParseCellsReply(cells, Ask(unit, "?CELLS")), 0);
  // A listed cell is marked with 2 at its number minus one, so cells 2, 5 and 9 appear at indexes
  // 1, 4 and 8.
  EXPECT_EQ(cells, (std::vector<int>{0, 2, 0, 0, 2, 0, 0, 0, 2}));
  EXPECT_EQ(Ask(unit, "?CHALL"), "INVALID\n\r");

  for (int cell : {2, 5, 9}) {
    SCOPED_TRACE(cell);
    // Selecting a cell has no reply; its only effect is that the later commands speak for the
    // logger stored there.
    EXPECT_TRUE(unit.HandleLine("?CELL0" + std::to_string(cell) + "\n\r").steps.empty());
    EXPECT_EQ(unit.SelectedCell(), cell);
    const std::string mem = Ask(unit, "?MEM");
    const int count = std::atoi(Value(PV_CHANNEL_COUNT, mem).c_str());
    ASSERT_GT(count, 0);
    int rc = 0;
    // Only the code is of interest here, since a stored logger may be of a kind without a primary
    // device.
    Value(PV_PRIM_TYPE, mem, 1, &rc);
    EXPECT_TRUE(rc == 0 || rc == RC_NO_PRIMARY_DEVICE) << rc;
    Value(PV_END, mem, 1, &rc);
    EXPECT_EQ(rc, 0);

    const Response all = unit.HandleLine("?ALL");
    const std::string dump = all.steps.at(0).bytes;
    EXPECT_LT(dump.size(), 35000u);
    EXPECT_EQ(dump.find("DONE"), dump.size() - 6);  // one reply up to its only "DONE"
    ReplyBuffer pgm, hist, data;
    ASSERT_EQ(CopyMemorySection(pgm, 0, dump), 0);
    ASSERT_EQ(CopyMemorySection(hist, 1, dump), 0);
    ASSERT_EQ(CopyMemorySection(data, 2, dump), 0);
    ReplyBuffer serial;
    ASSERT_EQ(FindSiteIdInReport(serial, 0, pgm.Text()), 0);
    // Each stored logger has a serial number of its own, 202 for cell 2, which shows that the dump
    // belongs to the selected cell.
    EXPECT_EQ(serial.Text(), std::to_string(200 + cell));
    EXPECT_EQ(hist.Text().rfind("SAMP:", 0), 0u);
    // Channel blocks: one transfer per channel with a "DONE" line between them.
    const auto blocks = all.Blocks();
    ASSERT_EQ(static_cast<int>(blocks.size()), count);
    // Step 0 is the text. Blocks then stand at the odd steps 1, 3, 5, with a "DONE" line between
    // two of them and none after the last. For three channels that is 1 + 3 + 2 = 6 steps, twice
    // the count.
    size_t step = 1;
    for (int n = 1; n <= count; ++n) {
      EXPECT_EQ(blocks[n - 1].size(), 4u * std::atoi(Value(PV_POINT_COUNT, data.Text(), n).c_str()));
      ASSERT_EQ(all.steps.at(step).kind, ReplyStep::Kind::kSendBlock);
      if (n < count) {
        EXPECT_EQ(all.steps.at(step + 1).bytes, "DONE\n\r");
      }
      step += 2;
    }
    EXPECT_EQ(all.steps.size(), static_cast<size_t>(2 * count));
  }
}

TEST_F(ReplyFormats, SecondTransferUnitChallDump) {
  InstrumentModel unit(Options(Model::kPdxII, 8));
  EXPECT_EQ(Who(WHO_MODEL, Ask(unit, "?FAWHO")).substr(0, 4), "PDX2");
  std::vector<int> cells(20, 0);
  ParseCellsReply(cells, Ask(unit, "?CELLS"));
  EXPECT_EQ(std::count(cells.begin(), cells.end(), 2), 4);
  for (int cell = 1; cell <= 20; ++cell) {
    // Cells not marked 2 hold no logger, so there is nothing to dump.
    if (cells[cell - 1] != 2) continue;
    SCOPED_TRACE(cell);
    // Just large enough: "?CELL20" has seven characters and a closing zero.
    char select[8];
    std::snprintf(select, sizeof select, "?CELL%02d", cell);
    unit.HandleLine(select);
    const Response r = unit.HandleLine("?CHALL");
    const std::string dump = r.steps.at(0).bytes;
    EXPECT_LT(dump.size(), 35000u);
    // Unlike the "?ALL" dump, this one holds two "DONE" lines, so a reader may not stop at the
    // first.
    int doneLines = 0;
    for (std::string_view line : SplitReplyLines(dump)) doneLines += line.substr(0, 4) == "DONE";
    EXPECT_EQ(doneLines, 2);
    for (int selector = 0; selector <= 4; ++selector) {
      ReplyBuffer section;
      EXPECT_EQ(ExtractMemorySection(section, selector, dump), 0) << selector;
    }
    ReplyBuffer status;
    ExtractMemorySection(status, 4, dump);
    // A copy, because FormatCurrentStatus changes the string it works on.
    std::string header = status.Text();
    EXPECT_GT(FormatCurrentStatus(header, 0), 0);
    // Every channel ends with a "DONE" line; a 2048-byte block follows the last.
    const auto blocks = r.Blocks();
    const int count = std::atoi(Value(PV_CHANNEL_COUNT, Ask(unit, "?MEM")).c_str());
    ASSERT_EQ(static_cast<int>(blocks.size()), count + 1);
    EXPECT_EQ(blocks.back().size(), 2048u);
    // The step before the final block closes the last channel.
    EXPECT_EQ(r.steps.at(r.steps.size() - 2).bytes, "DONE\n\r");
  }
  // A unit that does not know "?CHALL" refuses it even with a cell selected.
  InstrumentOptions o = Options(Model::kPdxII);
  o.answersChall = false;
  InstrumentModel older(o);
  older.HandleLine("?CELL01");
  EXPECT_EQ(Ask(older, "?CHALL"), "INVALID\n\r");
  EXPECT_EQ(older.HandleLine("?ALL").Blocks().size(), older.HandleLine("?ALL").Blocks().size());
}

TEST(LineAssembler, CutsCommandsAtAnyLineEnd) {
  LineAssembler a;
  // An unfinished command is held back, and the next piece completes it.
  EXPECT_TRUE(a.Feed("?WH").empty());
  // Both orders of the two line-end characters end one command and leave no empty one behind. The
  // unfinished "LEN=" stays pending.
  EXPECT_EQ(a.Feed("O\n\r?RPTOYOU\r\nVER=0002\n\rLEN="), (std::vector<std::string>{"?WHO", "?RPTOYOU", "VER=0002"}));
  EXPECT_EQ(a.Pending(), "LEN=");
  EXPECT_EQ(a.Feed("00001788\n\r"), (std::vector<std::string>{"LEN=00001788"}));
}

TEST_F(ReplyFormats, MalformedCommandsChangeNothing) {
  InstrumentModel model(Options(Model::kQ6A));
  // The state is recorded before the bad commands and compared afterwards. The reply to "?WHO"
  // includes the clock and the location, so a wrongly accepted time or name would show there.
  const std::string who = Ask(model, "?WHO");
  const std::vector<uint8_t> program = model.Program().Bytes();
  struct Case {
    const char* command;
    const char* reply;
  } cases[] = {
      {"?RP001=13/01/26,09:30", "RP001 ERROR\n\r"},
      {"?RP001=06/01/26 09:30", "RP001 ERROR\n\r"},
      {"?RP002=7", "RP002 ERROR\n\r"},
      {"?RP002=00000009", "RP002 ERROR\n\r"},
      {"?RP004=3", "RP004 ERROR\n\r"},
      {"?RP004=", "INVALID\n\rDONE\n\r"},
      {"?RP019=2", "RP019 ERROR\n\r"},
      {"?RP008=-2", "RP008 ERROR\n\r"},
      {"?RP006=1x", "RP006 ERROR\n\r"},
      {"?RP005=ten", "RP005 ERROR\n\r"},
      {"?RP007=", "INVALID\n\rDONE\n\r"},
      {"?RP007=1e", "ERROR\n\rDONE\n\r"},
      {"?RPX01=1", "INVALID\n\rDONE\n\r"},
      {"?RP01=1", "INVALID\n\rDONE\n\r"},
      {"?ID=", "INVALID\n\rDONE\n\r"},
      {"?ID=123456789,TOO BIG", "INVALID\n\rDONE\n\r"},
      {"?ID=12A,X", "INVALID\n\rDONE\n\r"},
      {"?FADATC=", "INVALID\n\rDONE\n\r"},
      {"?CELLS", "INVALID\n\rDONE\n\r"},
      {"?SECURE=,", "INVALID\n\rDONE\n\r"},
      {"?SETPW=", "INVALID\n\rDONE\n\r"},
      {"WHO", "INVALID\n\rDONE\n\r"},
      {"?who", "INVALID\n\rDONE\n\r"},
  };
  // Two kinds of refusal are told apart: a known setting with a bad value names itself before
  // "ERROR", while a command that cannot be read gets "INVALID". Setting 7 answers a bad number
  // with a plain "ERROR" and a "DONE" line.
  for (const Case& c : cases) EXPECT_EQ(Ask(model, c.command), c.reply) << c.command;
  EXPECT_EQ(Ask(model, "?WHO"), who);
  EXPECT_EQ(model.Program().Bytes(), program);
  EXPECT_EQ(model.LoggerState(), 2);
  // A bare line end is not a command and gets no reply at all.
  EXPECT_EQ(model.HandleLine("\n\r").steps.size(), 0u);

  // A transfer unit has data to give only for an occupied cell, so both the missing selection and
  // the empty cell are refused.
  InstrumentModel unit(Options(Model::kPdxI));
  EXPECT_EQ(Ask(unit, "?MEM"), "INVALID\n\rDONE\n\r");  // no cell selected
  unit.HandleLine("?CELL07");                           // an empty cell
  EXPECT_EQ(Ask(unit, "?ALL"), "INVALID\n\rDONE\n\r");
  EXPECT_EQ(Ask(unit, "?FADATC=4"), "INVALID\n\rDONE\n\r");
}

TEST_F(ReplyFormats, ExactLayouts) {
  InstrumentModel meter(Options(Model::kQ6A));
  InstrumentModel unit(Options(Model::kPdxI));
  // Holds a reference, so the cases for one instrument share its state. The settings sent here
  // repeat the values already in force, which keeps the later replies unchanged.
  struct Case {
    InstrumentModel& model;
    const char* command;
    const char* reply;
  } cases[] = {
      {meter, "?WHO", "Q6A V4.01,0000000000,05/20/26,14:05,123,NORTH CREEK AT MILL RD\n\rDONE\n\r"},
      {meter, "?FAWHO", "Q6A V4.01,      42,05/20/26,14:05,123,NORTH CREEK AT MILL RD\n\rDONE\n\r"},
      {meter, "?RPVER", "RPVER\n\rVER=0002\n\rDONE\n\r"},
      {meter, "?RPALL", "RPALL\n\rLEN=1788\n\rDONE\n\rDONE\n\r"},
      {meter, "?FADATC=12",
       "FADATC=12\n\rID=12\n\rINTERVAL=15\n\rUM=30\n\rSETPT=2.500,N\n\rLEVELUM=7\n\rLEVELSETPT=N,N\n\r#PTS=673\n\r"
       "START=05/13/26 14:00\n\rEND=05/20/26 14:00\n\rDONE\n\rDONE\n\r"},
      {meter, "?GETPW", "GETPW,12345678\n\rDONE\n\r"},
      {meter, "?RP002=00000002", "RP002=00000002\n\r"},
      {meter, "?RP001=05/20/26,14:05", "RP001\n\r"},
      {meter, "?PULSE", "PULSE\n\rDONE\n\r"},
      {unit, "?WHO", "PDX1 V1.20,00000000,05/20/26,14:05,123,NORTH CREEK AT MILL RD\n\rDONE\n\r"},
      {unit, "?CELLS", "CELLS:\n\r01\n\r02\n\r05\n\rDONE\n\r"},
  };
  // Ask joins the text steps of a reply; that is why the data commands show a second "DONE", the
  // line sent after the block.
  for (const Case& c : cases) EXPECT_EQ(Ask(c.model, c.command), c.reply) << c.command;
  // The function is called on the spot, so the options can be altered before the model is built
  // from them.
  InstrumentModel empty([] {
    InstrumentOptions o = Options(Model::kPdxII);
    o.cells = {0};  // no cell in range: the unit is empty
    return o;
  }());
  EXPECT_EQ(Ask(empty, "?CELLS"), "CELLS:\n\rNONE\n\rDONE\n\r");
  std::vector<int> cells(20, 0);
  // The decoder must accept "NONE" as a valid answer and mark no cell.
  EXPECT_EQ(ParseCellsReply(cells, Ask(empty, "?CELLS")), 0);
  EXPECT_EQ(std::count(cells.begin(), cells.end(), 2), 0);
  InstrumentModel sampler(Options(Model::kQ1A));
  EXPECT_EQ(Ask(sampler, "?PULSE"), "INVALID\n\rDONE\n\r");  // the flow pulse is the Q6A's alone
}
