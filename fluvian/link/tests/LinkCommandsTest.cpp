// The command layer against scripted instruments on the fake port, in virtual time.
#include <dirent.h>

#include "LinkFixture.h"
#include "fluvian/shell/ErrorCodes.h"

using namespace linktest;

namespace {

using CommandLayer = LinkFixture;

// A complete ?WHO reply. Lines() ends every entry with LF CR, the final DONE included, so
// comparing a reply text with it checks the line ends too.
const std::string kWho = Lines({"Q6A FLOW,0000000000,05/20/26,10:15,123,North weir", "Q6A V2.1", "DONE"});

TEST_F(CommandLayer, ReplyHoldsEveryLineWithItsLineEnds) {
  OpenDirect();
  Answer([](const std::string& cmd) { return cmd == "?WHO" ? kWho : std::string(); });
  pair.TakeWritten(0);
  EXPECT_EQ(0, CurrentLink()->SendCommand("?WHO", 30000, "DONE", true));
  EXPECT_EQ(kWho, CurrentLink()->ReplyText());
  EXPECT_EQ(std::vector<std::string>{"?WHO"}, peer.lines);
}

TEST_F(CommandLayer, RetryKeepsOnlyTheLastAttemptsLines) {
  OpenDirect();
  OpenLog();
  int asked = 0;
  // A first reply without DONE leaves the attempt unfinished, so the command goes out again. The
  // text must then start at SECOND: lines of the failed attempt are dropped, not joined to the new
  // ones.
  Answer([&](const std::string&) {
    // The first answer breaks off after one line.
    return ++asked == 1 ? Lines({"PARTIAL"}) : Lines({"SECOND", "DONE"});
  });
  EXPECT_EQ(0, CurrentLink()->SendCommand("?CURR", 3000, "DONE", false));
  EXPECT_EQ(Lines({"SECOND", "DONE"}), CurrentLink()->ReplyText());
  EXPECT_EQ(2, asked);
  EXPECT_NE(std::string::npos, LogText().find("Retry Attempt: 1\r\n"));
}

TEST_F(CommandLayer, AttemptsFollowTheRetrySettingOnASilentInstrument) {
  struct Case {
    uint32_t setting;
    int attempts;
  };
  // A setting of 0 still sends the command once. Otherwise the setting counts attempts, not
  // repeats after the first one: 3 gives three sends.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
    SCOPED_TRACE(c.setting);
    OpenDirect();
    ProgramSettings.numMsgRetry = c.setting;
    peer.lines.clear();
    uint32_t start = clock.TickCount();
    EXPECT_EQ(RC_NO_RESPONSE, CurrentLink()->SendCommand("?WHO", 2000, "DONE", false));
    EXPECT_EQ(c.attempts, peer.Count("?WHO"));
    // Each attempt waits its full 2000 ms, so three take at least 6000 ms of virtual time. The
    // unsigned subtraction stays right if the tick count wraps.
    EXPECT_GE(clock.TickCount() - start, uint32_t(c.attempts) * 2000);
    ClosePort();
  }
}

TEST_F(CommandLayer, EndlessReplyStopsAtTheReplyTextWith66) {
  OpenDirect();
  ProgramSettings.numMsgRetry = 1;
  // Every step adds another 1001 bytes, 999 letters and LF CR, so neither a DONE nor silence ends
  // the wait.
  peer.onStep = [this] { pair.Inject(0, std::string(999, 'x') + "\n\r"); };
  EXPECT_EQ(RC_REPLY_OVERFLOW, CurrentLink()->SendCommand("?EVENTS", 30000, "DONE", false));
  EXPECT_LE(CurrentLink()->ReplyText().size(), kReplyTextMax);
  EXPECT_GT(CurrentLink()->ReplyText().size(), kReplyTextMax - 1001);
}

TEST_F(CommandLayer, MissingCommandGives65AndSendsNothing) {
  OpenDirect();
  pair.TakeWritten(0);
  EXPECT_EQ(RC_BAD_ARGUMENT, CurrentLink()->SendCommand("", 1000, "DONE", false));
  EXPECT_EQ(RC_BAD_ARGUMENT, CurrentLink()->SendCommand(nullptr, 1000, "DONE", false));
  EXPECT_EQ("", pair.TakeWritten(0));
}

TEST_F(CommandLayer, EscGives43UntilTheResultIsReported) {
  OpenDirect();
  Answer([](const std::string& cmd) { return cmd == "?WHO" ? kWho : std::string(); });
  // Esc while the silent "?SAMP" waits for its first line.
  ui.escWhen = [this] { return peer.Count("?SAMP") == 1; };
  EXPECT_EQ(RC_USER_ABORT, CurrentLink()->SendCommand("?SAMP", 30000, "DONE", false));
  EXPECT_EQ(1, peer.Count("?SAMP"));
  EXPECT_EQ(1, ui.beeps);
  // Until reported, every command ends at once with nothing sent.
  EXPECT_EQ(RC_USER_ABORT, CurrentLink()->SendCommand("?WHO", 30000, "DONE", false));
  EXPECT_EQ(0, peer.Count("?WHO"));
  // Called for its effect, not its text: asking for the text of the abort code counts as reporting
  // it and clears the abort, which would otherwise end every later command.
  GetErrorText(RC_USER_ABORT);
  EXPECT_FALSE(CurrentLink()->UserAbort());
  EXPECT_EQ(0, CurrentLink()->SendCommand("?WHO", 30000, "DONE", false));
}

TEST_F(CommandLayer, CheckedCommandOnADroppedLineGives41) {
  OpenDirect();
  pair.SetDrivenLine(1, platform::kLineDsr, false);
  EXPECT_EQ(RC_NOT_CONNECTED, CurrentLink()->SendCommand("?WHO", 30000, "DONE", true));
  EXPECT_EQ(0, peer.Count("?WHO"));
}

TEST_F(CommandLayer, TwoDoneReplies) {
  struct Case {
    const char* name;
    std::string reply;
    int result;
    std::string text;
  };
  const std::string two = Lines({"CURR:", "DONE", "PGM:", "DATA:", "DONE"});
  // The first DONE does not end this kind of reply; the second does, and the AFTER line sent
  // behind it stays out of the text. INVALID alone ends the wait with result 0. One DONE followed
  // by silence is a time-out and leaves the text empty.
  const Case cases[] = {
      {"two DONE lines", two + Lines({"AFTER"}), 0, two},
      {"INVALID", Lines({"INVALID"}), 0, Lines({"INVALID"})},
      {"one DONE then silence", Lines({"CURR:", "DONE"}), RC_NO_RESPONSE, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDirect();
    Answer([&c](const std::string& cmd) { return cmd == "?CHALL" ? c.reply : std::string(); });
    EXPECT_EQ(c.result, CurrentLink()->SendCommandTwoDone("?CHALL", 5000, false));
    EXPECT_EQ(c.text, CurrentLink()->ReplyText());
    ClosePort();
  }
}

TEST_F(CommandLayer, TwoDoneReplyStopsAtTheReplyTextWith66) {
  OpenDirect();
  peer.onStep = [this] { pair.Inject(0, std::string(999, 'x') + "\n\r"); };
  EXPECT_EQ(RC_REPLY_OVERFLOW, CurrentLink()->SendCommandTwoDone("?CHALL", 30000, false));
  EXPECT_LE(CurrentLink()->ReplyText().size(), kReplyTextMax);
}

TEST_F(CommandLayer, SendAndReadBytes) {
  OpenDirect();
  // The length 4 is given because the third byte is zero; a string built from the literal alone
  // would stop after two bytes.
  Answer([](const std::string& cmd) { return cmd == "?PULSE" ? std::string("\x01\x02\x00\x04", 4) : std::string(); });
  EXPECT_EQ(0, CurrentLink()->SendAndReadBytes("?PULSE", 1000, 4));
  EXPECT_EQ(std::string("\x01\x02\x00\x04", 4), CurrentLink()->ReplyText());
  // A silent instrument: the no-response code after each attempt's byte time-out.
  EXPECT_EQ(RC_NO_RESPONSE, CurrentLink()->SendAndReadBytes("?SILENT", 1000, 4));
  EXPECT_EQ(3, peer.Count("?SILENT"));
  EXPECT_EQ("", CurrentLink()->ReplyText());
}

TEST_F(CommandLayer, ReceiveFileAppendsToTheHeaderAlreadyInTheFile) {
  OpenDirect();
  std::string path = dirs.Path("site.dat");
  std::string header(56, 'H');
  testsupport::WriteFile(path, header);
  std::string values(400, '\0');
  // Since 7 and 256 have no common factor, the first 256 values take in every byte value, the
  // XMODEM control bytes among them.
  for (size_t i = 0; i < values.size(); ++i) values[i] = char(i * 7);
  peer.StartXmodemSend(values);
  EXPECT_EQ(0, CurrentLink()->ReceiveFile(platform::FilePath(path), 100, true));
  // The peer fills its 1024-byte block with 624 bytes of 0x1A after the 400 values. An exact match
  // shows that this padding is cut off and the 56-byte header is kept.
  EXPECT_TRUE(testsupport::SameBytes(header + values, testsupport::ReadFile(path)));
}

int TempFilesNamed(const std::string& dir, const std::string& prefix) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) ++n;
    closedir(d);
  }
  return n;
}

TEST_F(CommandLayer, ReadWholeProgramLoadsTheStatedLength) {
  OpenDirect();
  std::string program(1024, '\0');
  for (size_t i = 0; i < program.size(); ++i) program[i] = char(255 - i % 251);
  Answer([&](const std::string& cmd) {
    if (cmd != "?RPALL") return std::string();
    // The stream is armed before the reply goes out, but the peer sends no block until the
    // receiver asks with 'C'. The closing DONE follows once the end of transmission is
    // acknowledged.
    peer.StartXmodemSend(program, [this] { peer.Send(Lines({"DONE"})); });
    return Lines({"RPALL", "VER=0002", "LEN=00000300", "DONE"});
  });
  uint32_t length = 0;
  EXPECT_EQ(0, CurrentLink()->ReadWholeProgram(length));
  // LEN is read as decimal: 300 bytes are kept of the 1024 that arrive in the block.
  EXPECT_EQ(300u, length);
  EXPECT_TRUE(testsupport::SameBytes(program.substr(0, 300), CurrentLink()->ReplyText()));
  EXPECT_EQ(0, TempFilesNamed(dirs.Root() + "/tmp", "program."));
}

TEST_F(CommandLayer, EscDuringTheProgramTransferGives43AndLeavesNoFile) {
  OpenDirect();
  Answer([&](const std::string& cmd) {
    if (cmd != "?RPALL") return std::string();
    peer.StartXmodemSend(std::string(4096, 'p'));
    return Lines({"RPALL", "LEN=00004096", "DONE"});
  });
  ui.escWhen = [this] { return peer.blocksSent == 2; };
  uint32_t length = 0;
  EXPECT_EQ(RC_USER_ABORT, CurrentLink()->ReadWholeProgram(length));
  EXPECT_EQ(0, TempFilesNamed(dirs.Root() + "/tmp", "program."));
}

TEST_F(CommandLayer, SilentProgramReadGives32) {
  OpenDirect();
  ProgramSettings.numMsgRetry = 1;
  uint32_t length = 0;
  EXPECT_EQ(RC_RPALL_UNANSWERED, CurrentLink()->ReadWholeProgram(length));
}

TEST_F(CommandLayer, ChannelDataCommandsTakeTwoCharactersOfTheId) {
  OpenDirect();
  Answer([](const std::string&) { return Lines({"DONE"}); });
  EXPECT_EQ(0, CurrentLink()->SendFadatcCommand("12xyz"));
  EXPECT_EQ(0, CurrentLink()->SendLstdatcCommand("03"));
  // Only the first two characters of 12xyz are sent. The extra parentheses keep the macro from
  // splitting the list at its comma.
  EXPECT_EQ((std::vector<std::string>{"?FADATC=12", "?LSTDATC=03"}), peer.lines);
}

}  // namespace
