/*
 * Exercises the program settings, which live in a global record and are stored partly in the text
 * file ba.dat and partly in registry values. ba.dat has a header and then one value per line, so a
 * value is known only by its line number, and many tests guard against lines shifting. The setters
 * change the record and write the file at once, while LoadSettings fills the record from both
 * stores. Because the record and the write-report state are global, the fixture resets them before
 * each test. The last tests cover files that can't be written or read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "platform/system/Files.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The header and 20 values, one per line, with LF ends. The order is the file format, so a new
// value can't be put in the middle without changing the meaning of the lines after it.
const char* kDefaultBaDat =
    "BA,J\n19200\n1\n0\n.\nNOFILE\n3\n1\n9600\n1\nATE1\n90\n----------\nunassigned\n1\n0\n0\n0\n0\n0\n12\n";

class ProgramSettingsTest : public ::testing::Test {
 protected:
  // Restores the defaults and lets a write failure be reported again, then points the program
  // directory into this test's own home so that no real ba.dat is touched.
  void SetUp() override {
    ProgramSettings = ProgramSettingsRecord{};
    ResetSettingsWriteReport();
    SetProgramDir(platform::FilePath(dirs.Home() + "/fluvian"));
  }
  // A ba.dat with the given value lines after the header.
  void WriteBaDat(const std::string& header, std::initializer_list<std::string> lines) {
    // Fewer than 20 value lines are allowed; the parser keeps the defaults for the rest.
    std::string text = header + "\n";
    for (const auto& l : lines) text += l + "\n";
    WriteFile(BaDatPath().Utf8(), text);
  }
  testsupport::TestDirs dirs;
};

}  // namespace

TEST_F(ProgramSettingsTest, MissingFileIsWrittenWithDefaults) {
  LoadSettings();
  EXPECT_TRUE(testsupport::SameBytes(kDefaultBaDat, ReadFile(BaDatPath().Utf8())));
  EXPECT_EQ(GetMessageRetryCount(), 3);
  EXPECT_FALSE(ReorgReminderDone());
}

TEST_F(ProgramSettingsTest, EveryValueRoundTrips) {
  SaveModemDialSettings(4, 14400, 2, "ATE1V1", 120, "9,555-1234", "Norra verket");
  SetDirectPort(3);
  SetDirectBaud(4800);
  SetReportHeaderFlags(0x7d);
  SetToolBarBits(2);
  SetLaptopKeys(0);
  SetDatabaseMode(0);
  std::string written = ReadFile(BaDatPath().Utf8());
  ProgramSettingsRecord saved = ProgramSettings;
  // Back to defaults, so that the values checked below can come only from the file.
  ProgramSettings = ProgramSettingsRecord{};
  LoadSettings();
  EXPECT_EQ(ReadFile(BaDatPath().Utf8()), written);  // a good file is not rewritten at load
  // Comparing the formatted text covers every value the file holds, not just those with a getter
  // below.
  EXPECT_EQ(FormatBaDat(ProgramSettings), FormatBaDat(saved));
  EXPECT_EQ(GetModemBaud(), 14400);
  EXPECT_EQ(GetLastPhoneDescription(), "Norra verket");
  EXPECT_EQ(GetComPort(), 3);
  EXPECT_EQ(GetToolBarBitsSetting(), 2);
}

// The first two characters must be BA, the third can be anything, and the fourth must be J or
// later: "BAxZ" passes and "BA,I" does not. A refused file is neither used nor overwritten.
TEST_F(ProgramSettingsTest, HeaderLine) {
  struct Case {
    const char* header;
    bool accepted;
  } cases[] = {{"BA,J", true},  {"BA,K", true},  {"BAxZ", true}, {"BA,I", false},
               {"BB,J", false}, {"AB,J", false}, {"BA,", false}, {"", false}};
  for (const auto& c : cases) {
    ProgramSettings = ProgramSettingsRecord{};
    WriteBaDat(c.header, {"2400"});
    LoadSettings();
    // 2400 shows that the value line was read, 19200 that the default stayed.
    EXPECT_EQ(GetBaudRate(), c.accepted ? 2400 : 19200) << c.header;
    if (!c.accepted) {
      EXPECT_EQ(ReadFile(BaDatPath().Utf8()), std::string(c.header) + "\n2400\n") << "left unchanged";
    }
  }
}

// Changes one line at a time in an otherwise valid file. Numbers are read from their leading
// digits, so " 4800xyz" gives 4800 and "abc" gives 0, and too large a number stops at 2147483647.
// The permitted values depend on the line: 14400 is refused as the direct baud rate but accepted
// for the modem.
TEST_F(ProgramSettingsTest, ValuesAreCheckedOnReading) {
  struct Case {
    int line;  // 2..21
    std::string text;
    // A pointer to member lets one loop check a different field for each case.
    int ProgramSettingsRecord::*field;
    int expected;
  } cases[] = {
      {2, "300", &ProgramSettingsRecord::directBaud, 19200},
      {2, "14400", &ProgramSettingsRecord::directBaud, 19200},
      {2, " 4800xyz", &ProgramSettingsRecord::directBaud, 4800},
      {9, "14400", &ProgramSettingsRecord::modemBaud, 14400},
      {9, "57600", &ProgramSettingsRecord::modemBaud, 19200},
      {12, "0", &ProgramSettingsRecord::timeoutSecs, 0},
      {12, "1000", &ProgramSettingsRecord::timeoutSecs, 1000},
      {12, "1001", &ProgramSettingsRecord::timeoutSecs, 60},
      {12, "-1", &ProgramSettingsRecord::timeoutSecs, 60},
      {4, "10", &ProgramSettingsRecord::directPort, 0},
      {4, "9", &ProgramSettingsRecord::directPort, 9},
      {10, "-1", &ProgramSettingsRecord::modemPort, 0},
      {3, "7", &ProgramSettingsRecord::laptopKeys, 1},
      {7, "-2", &ProgramSettingsRecord::toolBarBits, 3},
      {8, "-4", &ProgramSettingsRecord::modemType, 0},
      {15, "5", &ProgramSettingsRecord::databaseMode, 1},
      {16, "2", &ProgramSettingsRecord::reportKind, 1},
      {20, "-9", &ProgramSettingsRecord::spareValue, -9},
      {21, "abc", &ProgramSettingsRecord::reportHeaderFlags, 0},
      {21, "99999999999999", &ProgramSettingsRecord::reportHeaderFlags, 2147483647},
  };
  for (const auto& c : cases) {
    std::string lines[20] = {"19200", "1",          "0",          ".", "NOFILE", "3", "1", "9600", "1", "ATE1",
                             "90",    "----------", "unassigned", "1", "0",      "0", "0", "0",    "0", "12"};
    lines[c.line - 2] = c.text;
    std::string text = "BA,J\n";
    for (const auto& l : lines) text += l + "\n";
    ProgramSettingsRecord r;
    ASSERT_TRUE(ParseBaDat(text, r));
    EXPECT_EQ(r.*c.field, c.expected) << "line " << c.line << " \"" << c.text << "\"";
  }
}

TEST_F(ProgramSettingsTest, DamagedFilesNeverShiftLaterValues) {
  std::string longPath(300, 'p');
  std::string phone50(50, '5');
  // A 300-character path, a 50-character phone number and CR LF line ends.
  std::string text = "BA,J\r\n2400\r\n0\r\n4\r\n" + longPath + "\r\nfile\r\n1\r\n2\r\n4800\r\n3\r\nATZ\r\n30\r\n" +
                     phone50 + "\r\ndesc\r\n0\r\n1\r\n";
  ProgramSettingsRecord r;
  ASSERT_TRUE(ParseBaDat(text, r));
  // The path is cut to 259 characters and the rest of its line is skipped. If the remaining 41
  // were left to be read, they would become lastFile and push every later value down a line.
  EXPECT_EQ(r.lastPath, longPath.substr(0, 259));
  // Also shows that the CR of a CR LF line end is not kept in the text.
  EXPECT_EQ(r.lastFile, "file");
  EXPECT_EQ(r.toolBarBits, 1);
  EXPECT_EQ(r.modemInit, "ATZ");
  EXPECT_EQ(r.phoneNumber, phone50.substr(0, 39));
  EXPECT_EQ(r.phoneDescription, "desc");
  EXPECT_EQ(r.reportKind, 1);
  // The file ended after line 16: the rest keep their defaults.
  EXPECT_EQ(r.reportHeaderFlags, 12);
  EXPECT_EQ(r.spareCounts[0], 0);

  // Garbage: accepted header, then bytes of every kind.
  std::string garbage = "BA,J\n";
  // 37 is odd, so i * 37 modulo 256 runs through all 256 byte values before repeating, line ends
  // and zeros among them.
  for (int i = 0; i < 2000; ++i) garbage += char((i * 37) % 256);
  ProgramSettingsRecord g;
  EXPECT_TRUE(ParseBaDat(garbage, g));
  // The exact result doesn't matter here; whatever the bytes, the baud rate must be one of the
  // accepted values or the default.
  EXPECT_TRUE(g.directBaud == 19200 || g.directBaud == 1200 || g.directBaud == 2400 || g.directBaud == 4800 ||
              g.directBaud == 9600);
  EXPECT_LE(g.lastPath.size(), 259u);
  // The length is passed because a string built from the bare literal would end at its first zero
  // and be empty.
  EXPECT_FALSE(ParseBaDat(std::string("\0\0\0\0", 4), g));
}

TEST_F(ProgramSettingsTest, TextsWithLineEndsStayOnTheirLine) {
  SaveModemInit("AT\nE1", 90);
  ProgramSettingsRecord r;
  ASSERT_TRUE(ParseBaDat(ReadFile(BaDatPath().Utf8()), r));
  EXPECT_EQ(r.modemInit, "AT E1");
  EXPECT_EQ(r.timeoutSecs, 90);
}

// Each value has its own rule: the IO log value keeps any number, the merge value turns 9 into 1,
// and a value stored with the wrong type counts as absent. A retry count of 0 is a real setting
// and isn't replaced by the default of 3.
TEST_F(ProgramSettingsTest, RegistryValues) {
  const std::string key = platform::kFluvianKey;
  using platform::SettingsStore;
  SettingsStore::WriteDword(key, "IO Log Enabled", 2);
  SettingsStore::WriteDword(key, "Merge Debug Enabled", 9);
  SettingsStore::WriteDword(key, "Use Site Sub Dir", 1);
  SettingsStore::WriteDword(key, "Num Msg Retry", 0);
  SettingsStore::WriteString(key, "FlowLink Dump Enabled", "1");  // not a DWORD: ignored
  LoadSettings();
  EXPECT_EQ(ProgramSettings.ioLogEnabled, 2u);  // kept as stored
  EXPECT_EQ(ProgramSettings.mergeDebugEnabled, 1u);
  EXPECT_TRUE(UseSiteSubDirSetting());
  EXPECT_FALSE(IsFlowLinkDumpEnabled());
  EXPECT_EQ(GetMessageRetryCount(), 0);
}

TEST_F(ProgramSettingsTest, ReminderCounting) {
  using platform::SettingsStore;
  const std::string key = platform::kFluvianKey;
  struct Case {
    // An empty optional means that the value is absent, which is different from a stored 0.
    std::optional<uint32_t> complete, count;
    bool keyExists;
    bool doneAtStart;
    std::optional<uint32_t> countAfterExit;
  } cases[] = {
      {0u, 0u, true, false, 1u},
      {0u, 5u, true, false, 6u},
      {0u, 6u, true, true, 6u},
      {1u, 0u, true, true, 0u},
      {2u, 3u, true, false, 3u},  // another value than 0 or 1: shown every time, count stays
      {std::nullopt, std::nullopt, false, false, std::nullopt},  // no key: nothing written
  };
  for (const auto& c : cases) {
    // Removes what the previous case stored, so an absent value really is absent.
    SettingsStore::DeleteKey(key);
    if (c.keyExists) SettingsStore::CreateKey(key);
    if (c.complete) SettingsStore::WriteDword(key, "Reorg Complete", *c.complete);
    if (c.count) SettingsStore::WriteDword(key, "PXRTA Warn Count", *c.count);
    ProgramSettings = ProgramSettingsRecord{};
    LoadSettings();
    // The reminder is done when "Reorg Complete" is 1 or the count has reached 6. A count of 5
    // still shows it, and the exit then raises the count to 6.
    EXPECT_EQ(ReorgReminderDone(), c.doneAtStart);
    SaveSettingsAtExit();
    EXPECT_EQ(SettingsStore::ReadDword(key, "PXRTA Warn Count"), c.countAfterExit);
  }
  // Five starts and exits from zero: the sixth start shows no reminder.
  SettingsStore::DeleteKey(key);
  SettingsStore::WriteDword(key, "Reorg Complete", 0);
  int shown = 0;
  // The first six starts find counts 0 to 5 and show the reminder, and the exit after each adds
  // one. Starts seven and eight find 6 and show nothing.
  for (int start = 0; start < 8; ++start) {
    ProgramSettings = ProgramSettingsRecord{};
    LoadSettings();
    if (!ReorgReminderDone()) ++shown;
    SaveSettingsAtExit();
  }
  EXPECT_EQ(shown, 6);
}

TEST_F(ProgramSettingsTest, WriteFailureIsReportedOnce) {
  RecordingMessageUi ui;
  // A directory that does not exist, "saknas å" in UTF-8; the message shows it in the
  // window's Windows-1252.
  ::setenv("FLUVIAN_HOME", (dirs.Home() + "/saknas \xC3\xA5").c_str(), 1);
  SetProgramDir(platform::FilePath("/usr/bin/fluvian"));
  // The first failed write shows the message. The setter below fails to write as well but stays
  // silent, so the count is still 1.
  EXPECT_FALSE(WriteSettingsFile());
  SetToolBarBits(1);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].text, "ERROR: Cannot create " + testsupport::Shown(dirs.Home() + "/saknas \xC3\xA5/ba.dat"));
  EXPECT_EQ(GetToolBarBitsSetting(), 1);  // kept in memory
}

namespace {

// A ba.dat that could not be read: the exit leaves it, a setting the user changes asks
// before replacing it, and a yes replaces it with the run's values.
TEST_F(ProgramSettingsTest, AnUnreadableBaDatIsReplacedOnlyWhenTheUserAgrees) {
  // Clears what other tests left behind about files that couldn't be read; the call at the end
  // does the same for the tests that follow.
  ForgetKeptFiles();
  RecordingMessageUi ui;
  // A directory in the file's place makes the read fail whatever rights the test runs with.
  testsupport::MakeDirs(BaDatPath().Utf8());
  LoadSettings();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_NE(ui.shown[0].text.find("not a regular file: a directory"), std::string::npos) << ui.shown[0].text;
  SaveSettingsAtExit();
  EXPECT_EQ(ui.shown.size(), 1u);  // nothing asked at exit
  EXPECT_TRUE(platform::IsDirectory(BaDatPath()));

  ::rmdir(BaDatPath().Utf8().c_str());
  ASSERT_EQ(::mkfifo(BaDatPath().Utf8().c_str(), 0600), 0);  // still unreadable, but replaceable
  // No answer is scripted, so the question counts as not agreed and the pipe must still be there
  // afterwards.
  SetDirectBaud(9600);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_EQ(ui.shown[1].icon, 0);  // the question; answered no
  struct stat st {};
  ASSERT_EQ(::lstat(BaDatPath().Utf8().c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ui.answers = {ANSWER_YES};
  SetDirectBaud(4800);
  // The first 10 characters are the header and the direct baud rate, each with its line end. 4800
  // shows that the current record was written.
  EXPECT_EQ(ReadFile(BaDatPath().Utf8()).substr(0, 10), "BA,J\n4800\n");
  ForgetKeptFiles();
}

}  // namespace
