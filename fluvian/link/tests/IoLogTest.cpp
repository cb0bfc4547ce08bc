// The I/O log's lines, its open modes and the masking of passwords on every path.
#include <gtest/gtest.h>

#include <regex>

#include "fluvian/link/IoLog.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;

namespace {

struct IoLogFixture : ::testing::Test {
  testsupport::TestDirs dirs;
  std::string path = IoLogPathIn(platform::FilePath(dirs.Home())).Utf8();
  IoLogFixture() { IoLogResetRun(); }
  ~IoLogFixture() override {
    IoLogClose();
    IoLogForgetSecrets();
  }
  // The log's text with every time stamp replaced by "T".
  std::string Text() {
    static const std::regex stamp(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d:\d{1,3})");
    return std::regex_replace(ReadFile(path), stamp, "T");
  }
};

using IoLog = IoLogFixture;

TEST_F(IoLog, LineForms) {
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 1));
  IoLogBeginCommand();
  IoLogSent(std::string("?RP\021X\r\n"));
  IoLogResponse("OK\n\r");
  IoLogChar('A');
  IoLogChar('B');
  IoLogText("Retry Attempt: 1");
  IoLogCommandComplete(0);
  std::string block(20, '\0');
  for (int i = 0; i < 20; ++i) block[size_t(i)] = char(i);
  IoLogBlock(reinterpret_cast<const uint8_t*>(block.data()), 20);
  IoLogClose();
  const std::string stars(56, '*');
  std::string expected = "\r\n\r\n" + stars + "\r\nT - Starting command\r\n" +
                         "T - Sent Command: \"?RP 0x11 X<CR><LF>\"\r\n" + "T - Resp: \"OK<LF><CR>\"\r\n" + "A B " +
                         "T - Retry Attempt: 1\r\n" + "T - Command Complete: " + GetErrorText(0) + "\r\n" + stars +
                         "\r\n\r\n" + "T.....\r\n" +
                         "0x00 0x01 0x02 0x03 0x04 0x05 0x06 0x07 0x08 0x09 0x0A 0x0B 0x0C 0x0D 0x0E 0x0F \r\n" +
                         "0x10 0x11 0x12 0x13 \r\n\r\n\r\n";
  EXPECT_EQ(expected, Text());
}

TEST(IoLogEscape, SizeLimits) {
  EXPECT_EQ("ab<CR>", IoLogEscape("ab\r", 10));
  EXPECT_EQ("", IoLogEscape("abcdef", 5));    // longer than the room: nothing
  EXPECT_EQ("ab", IoLogEscape("ab\001", 6));  // " 0x01 " would not fit in 5
  EXPECT_EQ(" 0xE4 ", IoLogEscape("\xE4", 10));
}

TEST_F(IoLog, OpenModesFollowTheSetting) {
  testsupport::WriteFile(path, "older run\r\n");
  // Off: no file is created or touched.
  EXPECT_FALSE(IoLogOpenFile(platform::FilePath(path), 0));
  EXPECT_EQ("older run\r\n", ReadFile(path));
  // 2: every connection appends.
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 2));
  IoLogText("two");
  IoLogClose();
  EXPECT_EQ(0u, Text().find("older run\r\nT - two\r\n"));
  // 1: the first open of a run starts a new file, later ones append.
  IoLogResetRun();
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 1));
  IoLogText("first");
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 1));
  IoLogText("second");
  IoLogClose();
  EXPECT_EQ("T - first\r\nT - second\r\n", Text());
  // Writers do nothing while no log is open.
  IoLogText("nowhere");
  EXPECT_EQ("T - first\r\nT - second\r\n", Text());
  // A log that cannot be opened stays off.
  EXPECT_FALSE(IoLogOpenFile(platform::FilePath(dirs.Path("no/such/dir/log.txt")), 1));
  EXPECT_FALSE(IoLogIsOpen());
}

TEST_F(IoLog, OpensBesideTheProgramAsTheSettingSays) {
  uint32_t saved = ProgramSettings.ioLogEnabled;
  ProgramSettings.ioLogEnabled = 0;
  IoLogOpen();
  EXPECT_FALSE(IoLogIsOpen());
  EXPECT_FALSE(platform::FileExists(platform::FilePath(path)));
  ProgramSettings.ioLogEnabled = 1;
  IoLogOpen();
  IoLogText("beside the program");
  IoLogClose();
  ProgramSettings.ioLogEnabled = saved;
  EXPECT_EQ("T - beside the program\r\n", Text());
}

TEST_F(IoLog, PasswordCommandsAreMaskedByForm) {
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 1));
  IoLogSent("?SECURE=73516248,1");
  IoLogSent("?SETPW=11223344\n\r");
  IoLogSent("?GETPW");
  IoLogResponse("\n\rSECURE,1,ZXCVBNMQ\n\r");
  IoLogResponse("DONE\n\r");
  IoLogClose();
  EXPECT_EQ(
      "T - Sent Command: \"?SECURE=********,1\"\r\n"
      "T - Sent Command: \"?SETPW=********<LF><CR>\"\r\n"
      "T - Sent Command: \"?GETPW\"\r\n"
      "T - Resp: \"<LF><CR>SECURE,1,********<LF><CR>\"\r\n"
      "T - Resp: \"DONE<LF><CR>\"\r\n",
      Text());
}

// Whatever path carries it - retries, echoes, raw reads, blocks, results - a password
// once seen (or registered by the security session) never reaches the file.
TEST_F(IoLog, NoPasswordInTheClearOnAnyPath) {
  const std::string plain = "73516248", transfer = "QWERTYUI", typed = "99887766";
  IoLogAddSecret(plain);
  ASSERT_TRUE(IoLogOpenFile(platform::FilePath(path), 1));
  for (int attempt = 0; attempt < 2; ++attempt) {
    IoLogBeginCommand();
    if (attempt) IoLogText("Retry Attempt: 1");
    IoLogSent("?GETPW");
    IoLogResponse("ID0042,1," + transfer + "\n\r");
    IoLogCommandComplete(0);
  }
  IoLogSent("?SETPW=" + typed);
  IoLogResponse("?SETPW=" + typed + "\r\n");     // an echo of the command
  IoLogResponse("?SECURE=" + plain + ",0\r\n");  // the password in a reply
  IoLogText("echo " + transfer + " and " + typed);
  IoLogResult("Failed " + plain, 59);
  for (char c : "x" + plain + "y" + transfer.substr(0, 3)) IoLogChar(uint8_t(c));
  IoLogText("after raw bytes");
  std::string block = "AAAA" + plain + "BBBB" + typed;
  IoLogBlock(reinterpret_cast<const uint8_t*>(block.data()), int(block.size()));
  IoLogClose();

  std::string log = ReadFile(path);
  for (const std::string& secret : {plain, transfer, typed, transfer.substr(0, 3)}) {
    EXPECT_EQ(std::string::npos, log.find(secret)) << secret << "\n" << log;
  }
  std::string hexOfPlain;
  for (char c : plain) hexOfPlain += "0x" + std::to_string(c - '0' + 30) + " ";
  EXPECT_EQ(std::string::npos, log.find(hexOfPlain));
  EXPECT_NE(std::string::npos, log.find("x * * * * * * * * y * * * "));
}

}  // namespace
