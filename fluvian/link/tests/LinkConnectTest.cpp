// Opening the current link: the direct cable and the modem dial-out against a scripted
// Hayes modem, in virtual time.
#include "LinkFixture.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "platform/system/Settings.h"

using namespace linktest;

namespace {

// Plays the modem at the far end. A test sets the answers before Open() and reads the counts and
// ticks afterwards; Modem() runs for each command line the link ends with CR.
class ModemLink : public LinkFixture {
 protected:
  ModemLink() {
    // Carrier comes with "CONNECT" and goes with the hang-up.
    pair.SetDrivenLines(1, platform::kLineCts | platform::kLineDsr);
    peer.onLine = [this](const std::string& line) { Modem(line); };
  }

  // The order of the tests matters: ATH0 is searched anywhere in the line, and ATDT must be caught
  // before the general AT branch, which would acknowledge it like a set-up command. The silent
  // switch mutes that last branch alone; hang-ups and dialling are still answered.
  void Modem(const std::string& line) {
    if (line.find("ATH0") != std::string::npos) {
      ++hangUps;
      pair.SetDrivenLine(1, platform::kLineCd, false);
      peer.Send("\r\n" + ack + "\r\n");
      return;
    }
    if (line.rfind("ATDT", 0) == 0) {
      dialBaud = pair.LineHistory(0).back().baud;
      dialTick = clock.TickCount();
      peer.Send(line + "\r");
      if (dialAnswer.empty()) return;
      // The answer is due 20 seconds later in virtual time, while the carrier for a CONNECT rises
      // at once.
      peer.Send("\r\n" + dialAnswer + "\r\n", 20000);
      if (dialAnswer.rfind("CONNECT", 0) == 0) pair.SetDrivenLine(1, platform::kLineCd, true);
      return;
    }
    if (line.rfind("AT", 0) == 0 && !silent)
      peer.Send(line + "\r\r\n" + (line == refused ? std::string("ERROR") : ack) + "\r\n");
  }

  int Open(const std::string& number = "5551234", int baud = 9600) {
    return OpenModemPort(0, baud, "Office modem", "&FS7=90S37=9S11=50", number, 60);
  }

  std::string ack = "OK";
  std::string dialAnswer = "CONNECT 9600";
  bool silent = false;
  std::string refused;  // the command line answered "ERROR"
  int hangUps = 0;
  uint32_t dialBaud = 0;
  // Tick of the last dial command; 0 until one was sent.
  uint32_t dialTick = 0;
};

TEST_F(ModemLink, ConnectSendsTheSetUpLinesInOrderEachFollowedByASecondOfSilence) {
  // The digit 0 is the Hayes numeric result code for OK, so both forms must pass the same set-up.
  for (const char* answer : {"OK", "0"}) {
    SCOPED_TRACE(answer);
    ack = answer;
    peer.lines.clear();
    peer.lineTicks.clear();
    ASSERT_EQ(0, Open());
    ASSERT_NE(nullptr, CurrentLink());
    EXPECT_TRUE(CurrentLink()->IsOnline());
    EXPECT_EQ(1, CurrentLink()->IsConnected());
    const std::vector<std::string> expected = {"ATZ",
                                               "AT&FS7=90S37=9S11=50E1V1",
                                               "AT&F",
                                               "ATE1V1",
                                               "AT&FS7=90S37=9S11=50E1V1",
                                               "ATN1",
                                               "ATS37=0",
                                               "ATS7=60",
                                               "ATDT5551234"};
    // Compared before the port closes, since the hang-up adds its own line.
    EXPECT_EQ(expected, peer.lines);
    // The bound is written as i + 1 < size() because size() - 1 would wrap on an empty list.
    for (size_t i = 0; i + 1 < peer.lineTicks.size(); ++i) EXPECT_GE(peer.lineTicks[i + 1] - peer.lineTicks[i], 1000u);
    ClosePort();
    EXPECT_EQ(nullptr, CurrentLink());
    pair.SetDrivenLine(1, platform::kLineCd, false);
  }
  EXPECT_EQ(2, hangUps);  // one per call, at the close
}

TEST_F(ModemLink, ActivityLinesShowEachCommandAndItsAcknowledgement) {
  ASSERT_EQ(0, Open());
  // Seven commands with their answers. ATZ and the first sending of the init string, which the
  // modem also receives, are not shown, and CONNECT 9600 appears as OK.
  const std::vector<std::string> expected = {"AT&F",    "OK",   "ATE1V1",      "OK",      "AT&FS7=90S37=9S11=50E1V1",
                                             "OK",      "ATN1", "OK",          "ATS37=0", "OK",
                                             "ATS7=60", "OK",   "ATDT5551234", "OK"};
  EXPECT_EQ(expected, ui.lines);
}

TEST_F(ModemLink, SlowSpeedsSetTheModulationRegister) {
  struct Case {
    int baud;
    const char* line;
  };
  // At these speeds a value for the speed goes into S37 and ATN1 is left out; at 9600 the link
  // sends ATN1 and S37=0 instead.
  for (Case c : {Case{1200, "ATS37=5"}, Case{2400, "ATS37=6"}, Case{300, "ATS37=11"}}) {
    SCOPED_TRACE(c.baud);
    peer.lines.clear();
    ASSERT_EQ(0, Open("5551234", c.baud));
    EXPECT_EQ(1, peer.Count(c.line));
    EXPECT_EQ(0, peer.Count("ATN1"));
    ClosePort();
    pair.SetDrivenLine(1, platform::kLineCd, false);
  }
}

TEST_F(ModemLink, DialFailuresHangUpOnceAndLeaveNoLink) {
  struct Case {
    const char* answer;
    int result;
  };
  // The empty answer plays a modem that echoes the dial command and then says nothing. The link
  // waits at least 90 seconds before it gives the same code as for NO CARRIER.
  for (Case c : {Case{"BUSY", RC_LINE_BUSY}, Case{"NO DIALTONE", RC_NO_DIAL_TONE}, Case{"NO CARRIER", RC_NO_CARRIER},
                 Case{"", RC_NO_CARRIER}}) {
    SCOPED_TRACE(c.answer);
    dialAnswer = c.answer;
    hangUps = 0;
    EXPECT_EQ(c.result, Open());
    EXPECT_EQ(nullptr, CurrentLink());
    EXPECT_EQ(1, hangUps);
    if (!*c.answer) {
      EXPECT_GE(clock.TickCount() - dialTick, 90000u);
    }
  }
}

TEST_F(ModemLink, SilentModemGives54) {
  silent = true;
  EXPECT_EQ(RC_MODEM_SETUP_FAILED, Open());
  EXPECT_EQ(nullptr, CurrentLink());
  EXPECT_EQ(0, peer.Count("ATE1V1"));
}

TEST_F(ModemLink, OnlyAWholeOkOrZeroLineAcknowledges) {
  // The echo of the refused init line holds zeros; it is no acknowledgement.
  refused = "AT&FS7=90S37=9S11=50E1V1";
  EXPECT_EQ(RC_MODEM_SETUP_FAILED, Open());
  EXPECT_EQ(0, peer.Count("ATN1"));
  refused.clear();
  peer.lines.clear();
  ack = "OK NOW";
  EXPECT_EQ(RC_MODEM_SETUP_FAILED, Open());
  // OK NOW begins with OK but the line does not end there, so set-up stops before ATE1V1.
  EXPECT_EQ(0, peer.Count("ATE1V1"));
}

TEST_F(ModemLink, FastRequestsRunTheLineAt19200) {
  ASSERT_EQ(0, Open("5551234", 38400));
  EXPECT_EQ(19200u, dialBaud);
}

TEST_F(ModemLink, RefusedArgumentsTouchNoPort) {
  pair.SetDrivenLines(1, platform::kLineCts | platform::kLineDsr | platform::kLineCd);
  // An open direct link serves as the witness: a refused call must leave the same link current and
  // send nothing.
  ASSERT_EQ(0, OpenDirectPort(0, 19200, 90));
  InstrumentLink* open = CurrentLink();
  struct Case {
    const char* init;
    std::string number;
  };
  // Refused are the number 911, an empty number, an empty init string and a number of 38 digits.
  // Only 911 as a whole is barred: 0911 is dialled below.
  const Case cases[] = {{"&F", "911"}, {"&F", ""}, {"", "5551234"}, {"&F", std::string(38, '5')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(RC_MODEM_SETUP_FAILED, OpenModemPort(0, 9600, "m", c.init, c.number, 60));
    EXPECT_EQ(open, CurrentLink());
  }
  EXPECT_TRUE(peer.lines.empty());
  ClosePort();
  pair.SetDrivenLines(1, platform::kLineCts | platform::kLineDsr);
  EXPECT_EQ(0, Open("0911"));
  EXPECT_EQ(1, peer.Count("ATDT0911"));
}

TEST_F(ModemLink, EscWhileWaitingForConnectHangsUpAndGives43) {
  dialAnswer = "";
  // The check for 0 holds Esc back until the dial command. Without it the second condition could
  // come true during set-up, whose eight lines before the dial each take a second or more.
  ui.escWhen = [this] { return dialTick != 0 && clock.TickCount() - dialTick > 5000; };
  EXPECT_EQ(RC_USER_ABORT, Open());
  EXPECT_EQ(nullptr, CurrentLink());
  EXPECT_EQ(1, hangUps);
  EXPECT_LT(clock.TickCount() - dialTick, 20000u);
}

using DirectLink = LinkFixture;

TEST_F(DirectLink, UnpluggedInstrumentGives42AfterTwentySeconds) {
  pair.SetDrivenLines(1, 0);
  uint32_t start = clock.TickCount();
  EXPECT_EQ(RC_NO_RESPONSE, OpenDirectPort(0, 19200, 90));
  EXPECT_EQ(nullptr, CurrentLink());
  uint32_t took = clock.TickCount() - start;
  EXPECT_GE(took, 20000u);
  EXPECT_LT(took, 22000u);
}

// A port that cannot be opened is reported at once, naming the device and the system's
// reason, on the cable and for the modem alike; no link remains.
TEST_F(DirectLink, PortThatCannotBeOpenedIsReportedAtOnceWithDeviceAndReason) {
  platform::SettingsStore::WriteString("Ports", "COM1", "/dev/ttyUSB7");
  struct Case {
    int err;
    const char* reason;
    const char* advice;
  } cases[] = {{EACCES, "Permission denied", "dialout group"},
               {EBUSY, "Device or resource busy", "Another program"},
               {ENOENT, "No such file or directory", "connected"}};
  for (const Case& c : cases) {
    for (bool modem : {false, true}) {
      SCOPED_TRACE(std::string(c.reason) + (modem ? " modem" : " direct"));
      // Takes the place of the system's open call: it fails with the case's error number, so no
      // real device is needed.
      platform::SetComDeviceOpener([&](int, int& err) -> std::unique_ptr<platform::SerialDevice> {
        err = c.err;
        return nullptr;
      });
      // A new recorder for each pass, so exactly one message belongs to this open.
      RecordingMessageUi messages;
      const uint32_t start = clock.TickCount();
      const int rc = modem ? OpenModemPort(0, 9600, "Office modem", "&F", "5551234", 60) : OpenDirectPort(0, 19200, 90);
      EXPECT_EQ(RC_COM_PORT_ERROR, rc);
      EXPECT_EQ(nullptr, CurrentLink());
      // A failed open must not run into the 20-second wait of an unplugged instrument.
      EXPECT_LT(clock.TickCount() - start, 1000u);
      ASSERT_EQ(1u, messages.shown.size());
      const std::string& text = messages.shown[0].text;
      EXPECT_NE(std::string::npos, text.find("/dev/ttyUSB7")) << text;
      EXPECT_NE(std::string::npos, text.find(c.reason)) << text;
      EXPECT_NE(std::string::npos, text.find(c.advice)) << text;
      EXPECT_EQ(text, LastPortOpenFailure());
    }
  }
}

TEST_F(DirectLink, OpenSetsTheLineAndPulsesDtr) {
  ASSERT_EQ(0, OpenDirectPort(0, 9600, 90));
  EXPECT_EQ(9600u, pair.LineHistory(0).back().baud);
  EXPECT_EQ(RC_NO_RESPONSE, CurrentLink()->NoResponseCode());
  EXPECT_NE(0u, pair.ModemLines(0) & platform::kLineDtr);
  // A second open replaces the first link.
  ASSERT_EQ(0, OpenDirectPort(0, 19200, 90));
  EXPECT_EQ(19200u, CurrentLink()->Baud());
}

TEST_F(DirectLink, OpenAndCloseAreLogged) {
  ProgramSettings.ioLogEnabled = 1;
  // Setting 1 starts a new file at the first open of a run, so the run is reset to make this open
  // the first.
  IoLogResetRun();
  ASSERT_EQ(0, OpenDirectPort(0, 19200, 90));
  ClosePort();
  std::string log = testsupport::ReadFile(IoLogPathIn(platform::FilePath(dirs.Home())).Utf8());
  for (const char* line : {"Opening Port: 0 - Baud: 19200  TimeOut(secs): 90\r\n", "Opening port\r\n",
                           "Port Opened\r\n", "Port Closed\r\n"})
    EXPECT_NE(std::string::npos, log.find(line)) << line;
}

}  // namespace
