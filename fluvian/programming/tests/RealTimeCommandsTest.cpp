/*
 * Checks the command lines built for an instrument and the parsing of its replies. A builder
 * returns a RealTimeCommand with the text to send, the marker that ends the reply and a line
 * timeout, so the tests compare these together. The parsers are fed literal reply strings,
 * including malformed ones, and no connection is opened. The last test covers packing one block of
 * settings, which needs a ProgramImage.
 */
#include <gtest/gtest.h>

#include <string>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/programming/RealTimeCommands.h"

TEST(RealTimeCommands, IdLine) {
  struct Case {
    // The number is zero-padded to eight digits but never cut, so 123456789 keeps all nine.
    int32_t id;
    // The location ends at an embedded zero byte. Control characters and DEL refuse the whole
    // command, as a carriage return would otherwise start a second command line; bytes above 0x7f
    // pass.
    std::string location;
    const char* text;  // nullptr: refused
  } cases[] = {
      {42, "Bron", "?ID=00000042,Bron"},
      {123456789, "Bron", "?ID=123456789,Bron"},
      {0, "", "?ID=00000000,"},
      {7, std::string("Kvarn\0rest", 10), "?ID=00000007,Kvarn"},
      {7, "Kvarn\r?RP002=00000003", nullptr},
      {7, "tab\there", nullptr},
      {7, "del\x7f", nullptr},
      {7, "Älvkarleby", "?ID=00000007,Älvkarleby"},
  };
  for (const Case& c : cases) {
    auto cmd = IdCommand(c.id, c.location);
    if (!c.text) {
      EXPECT_FALSE(cmd) << c.location;
      // A refused command has no text to compare, so the remaining checks are skipped.
      continue;
    }
    ASSERT_TRUE(cmd) << c.location;
    EXPECT_EQ(cmd->text, c.text);
    EXPECT_EQ(cmd->endMarker, "SUCCESS");
    EXPECT_EQ(cmd->lineTimeoutMs, 30000);
  }
}

TEST(RealTimeCommands, Clock) {
  RealTimeCommand c = ClockCommand(2005, 12, 31, 7, 5);
  EXPECT_EQ(c.text, "?RP001=12/31/05,07:05");
  // Seven characters of "?RP001=" plus fourteen of date and time make 21, which holds only while
  // each part keeps its leading zero.
  EXPECT_EQ(c.text.size(), 21u);
  EXPECT_EQ(c.endMarker, "RP001");
  EXPECT_EQ(ClockCommand(2099, 1, 2, 23, 59).text, "?RP001=01/02/99,23:59");

  // Two-digit years turn over between 93 and 94: 93 is read as 2093, 94 as 1994 and 00 as 2000.
  struct Case {
    const char *date, *time;
    int year, month, day, hour, minute;
  } cases[] = {
      {"12/31/93", "23:58", 2093, 12, 31, 23, 58},
      {"12/31/94", "00:00", 1994, 12, 31, 0, 0},
      {"01/05/00", "07:05", 2000, 1, 5, 7, 5},
  };
  for (const Case& c : cases) {
    InstrumentClock k = ParseInstrumentClock(c.date, c.time);
    EXPECT_EQ(k.year, c.year) << c.date;
    EXPECT_EQ(k.month, c.month) << c.date;
    EXPECT_EQ(k.day, c.day) << c.date;
    EXPECT_EQ(k.hour, c.hour) << c.time;
    EXPECT_EQ(k.minute, c.minute) << c.time;
  }
}

TEST(RealTimeCommands, LoggerStateAndSampler) {
  EXPECT_EQ(LoggerStateCommand(kStateRunning).text, "?RP002=00000002");
  EXPECT_EQ(LoggerStateCommand(kStateComplete).text, "?RP002=00000003");
  EXPECT_EQ(LoggerStateCommand(kStateReady).endMarker, "RP002");
  // The state is read with or without a line ending. An unknown number such as 7, or a reply with
  // no number, gives -1.
  EXPECT_EQ(ParseLoggerState("RP002=1\r\n"), 1);
  EXPECT_EQ(ParseLoggerState("RP002=3"), 3);
  EXPECT_EQ(ParseLoggerState("RP002=7"), -1);
  EXPECT_EQ(ParseLoggerState("RP002"), -1);
  EXPECT_EQ(ToggleSamplerCommand().text, "?RP003= ");
  EXPECT_EQ(ToggleSamplerCommand().endMarker, "RP003");
}

TEST(RealTimeCommands, LevelReadWriteByMode) {
  struct Case {
    // The code selects the command family as well as its argument: 0 and 1 use RP004, 10 and 20
    // use RP019 with 0 and 1, and 30 and 50 use RP006 with 0 and 2.
    int code;
    // The RP007 write is ended by DONE, while the other writes end with their own command name.
    const char *read, *readEnd, *write, *writeEnd;
    int readTimeout;
  } cases[] = {
      {0, "?RP004=0", "RP004", "?RP005=30.480000", "RP005", 20000},
      {1, "?RP004=1", "RP004", "?RP005=30.480000", "RP005", 20000},
      {10, "?RP019=0", "RP019", "?RP011=30.480000", "RP011", 20000},
      {20, "?RP019=1", "RP019", "?RP011=30.480000", "RP011", 20000},
      {30, "?RP006=0", "RP006", "?RP007=30.480000", "DONE", 10000},
      {50, "?RP006=2", "RP006", "?RP007=30.480000", "DONE", 10000},
  };
  for (const Case& c : cases) {
    RealTimeCommand r = LevelReadCommand(c.code);
    EXPECT_EQ(r.text, c.read) << c.code;
    EXPECT_EQ(r.endMarker, c.readEnd) << c.code;
    EXPECT_EQ(r.lineTimeoutMs, c.readTimeout) << c.code;
    // The level is sent with six decimals, so 30.48 becomes 30.480000.
    RealTimeCommand w = LevelWriteCommand(c.code, 30.48);
    EXPECT_EQ(w.text, c.write) << c.code;
    EXPECT_EQ(w.endMarker, c.writeEnd) << c.code;
    EXPECT_EQ(w.lineTimeoutMs, 30000);
  }
}

TEST(RealTimeCommands, LevelReplies) {
  // The number after the comma is the level. Unlike the temperature below, it may have a leading
  // blank or a minus sign.
  EXPECT_DOUBLE_EQ(*ParseLevelReply("RP004=0, 12.7\r\n"), 12.7);
  EXPECT_DOUBLE_EQ(*ParseLevelReply("RP006,-3.25"), -3.25);
  EXPECT_FALSE(ParseLevelReply("RP004=0 12.7"));
  // "RP004=" and nine zeros put the comma at index 15.
  EXPECT_FALSE(ParseLevelReply("RP004=000000000,1"));  // the comma lies past 14 characters
  EXPECT_TRUE(IsErrorReply("ERROR 7"));
  EXPECT_FALSE(IsErrorReply("DONE"));

  // The temperature reads the unsigned number after the comma; a sign or blank gives 0.
  EXPECT_DOUBLE_EQ(*ParseTemperatureReply("RP008=0,21.5"), 21.5);
  EXPECT_DOUBLE_EQ(*ParseTemperatureReply("RP008=0,-3.0"), 0.0);
  EXPECT_DOUBLE_EQ(*ParseTemperatureReply("RP008=0, 4"), 0.0);
  EXPECT_DOUBLE_EQ(*ParseTemperatureReply("RP008=0,x1A"), 0.0);
  EXPECT_FALSE(ParseTemperatureReply("RP008"));
  EXPECT_EQ(TemperatureReadCommand(11).text, "?RP008=0");
  EXPECT_EQ(TemperatureReadCommand(0).text, "?RP008=-1");
  EXPECT_EQ(TemperatureWriteCommand(21.5).text, "?RP009=21.500000");
}

TEST(RealTimeCommands, PressureBoundsAndCalibration) {
  // Both bounds are exclusive: for 7, exactly 6.0 and 999.99 are outside, while 6.01 is inside.
  EXPECT_FALSE(InPressureRange(6.0, 7));
  EXPECT_FALSE(InPressureRange(999.99, 7));
  EXPECT_TRUE(InPressureRange(6.01, 7));
  EXPECT_TRUE(InPressureRange(16.0, 8));
  EXPECT_FALSE(InPressureRange(15.24f, 8));
  EXPECT_NEAR(PressureRange(9).low, 0.5, 1e-6);

  // The digit is multiplied by ten, and a zero character gives 0 rather than a negative number.
  EXPECT_EQ(CalibrationValue('4'), 40);
  EXPECT_EQ(CalibrationValue('\0'), 0);
  EXPECT_EQ(PressurePrepareCommand(40).text, "?RP012=1");
  EXPECT_EQ(PressurePrepareCommand(40).endMarker, "RP012");
  EXPECT_TRUE(PressurePrepareAccepted("RP012=1"));
  // A second number is optional, but when present 2 is accepted and 3 is not.
  EXPECT_TRUE(PressurePrepareAccepted("RP012=1,2"));
  EXPECT_FALSE(PressurePrepareAccepted("RP012=1,3"));
}

TEST(RealTimeCommands, DestructiveBlockAndRevision) {
  ProgramImage image;
  // This snapshot is taken before any change, so the later comparisons show which settings belong
  // to the block.
  const std::string read = PackedDestructiveBlock(image);
  EXPECT_EQ(read.size(), size_t(kDestructiveSizeV2));
  image.SiteId = 4711;  // a setting of the other block
  EXPECT_EQ(PackedDestructiveBlock(image), read);
  // Switching between '1' and '2' guarantees a different byte whatever the default is.
  image.LevelPriorities[0] = image.LevelPriorities[0] == '1' ? '2' : '1';
  EXPECT_NE(PackedDestructiveBlock(image), read);
  image.revision = 1;
  EXPECT_EQ(PackedDestructiveBlock(image).size(), size_t(kDestructiveSizeV1));

  // The echoed "RPVER" has no "=" after it, so only the "VER=0002" line supplies the revision;
  // without that line the result is -1.
  EXPECT_EQ(InstrumentRevisionOf("RPVER\r\nVER=0002\r\nDONE"), 2);
  EXPECT_EQ(InstrumentRevisionOf("RPVER\r\nDONE"), -1);
}
