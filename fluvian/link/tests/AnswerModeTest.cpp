// Answer mode against a scripted modem with an instrument calling in, in virtual time.
#include "LinkFixture.h"
#include "fluvian/link/CallInReport.h"
#include "fluvian/shell/ErrorCodes.h"

using namespace linktest;

namespace {

class AnswerMode : public LinkFixture {
 protected:
  AnswerMode() {
    pair.SetDrivenLines(1, platform::kLineCts | platform::kLineDsr);
    peer.onLine = [this](const std::string& line) {
      if (line.find("ATH0") != std::string::npos) {
        ++hangUps;
        pair.SetDrivenLine(1, platform::kLineCd, false);
      } else if (line.rfind("AT", 0) == 0) {
        peer.Send(line + "\r\r\n" + ack + "\r\n");
      } else if (line.find("BROOKLETII") != std::string::npos) {
        answered += line + "|";
      } else if (line == "DONE") {
        answered += line + "|";
        peer.Send(report);
      }
    };
    // A link that answer mode is started on step by step.
    link = std::make_unique<InstrumentLink>(0, 9600);
  }
  // The link hangs up while the peer is still whole, as closing the current link does.
  void TearDown() override {
    link->HangUp();
    link.reset();
  }

  // A call: the modem reports the connection, the caller asks who answers.
  void Ring(const std::string& question = "?WHO\n\r") {
    pair.SetDrivenLine(1, platform::kLineCd, true);
    peer.Send("\r\nRING\r\n\r\nCONNECT 9600\r\n" + question, 2000);
  }

  std::string ack = "OK";
  std::string report;
  std::string answered;
  int hangUps = 0;
  std::unique_ptr<InstrumentLink> link;
};

TEST_F(AnswerMode, StartSetsUpTheModemToAnswer) {
  struct Case {
    uint32_t baud;
    uint32_t line;
  };
  for (Case c : {Case{9600, 9600}, Case{2400, 2400}, Case{14400, 19200}, Case{38400, 19200}}) {
    SCOPED_TRACE(c.baud);
    peer.lines.clear();
    ui.lines.clear();
    EXPECT_EQ(0, link->StartAnswerMode(c.baud, 45));
    EXPECT_EQ(c.line, pair.LineHistory(0).back().baud);
    const std::vector<std::string> sent = {
        "ATZ", "AT&FS7=90S37=9S11=50", "AT&F", "ATE1V1", "AT&FS7=90S37=9S11=50", "ATS7=45", "ATS0=1"};
    EXPECT_EQ(sent, peer.lines);
    const std::vector<std::string> shown = {"AT&F", "OK",      "ATE1V1", "OK",     "AT&FS7=90S37=9S11=50",
                                            "OK",   "ATS7=45", "OK",     "ATS0=1", "OK"};
    EXPECT_EQ(shown, ui.lines);
  }
}

TEST_F(AnswerMode, NumericAcknowledgementCountsAndSilenceGives54) {
  ack = "0";
  EXPECT_EQ(0, link->StartAnswerMode(9600, 45));
  EXPECT_EQ(0, link->StopAnswerMode());
  EXPECT_EQ("ATS0=0", peer.lines.back());
  ack = "ERROR";
  EXPECT_EQ(RC_MODEM_SETUP_FAILED, link->StartAnswerMode(9600, 45));
  EXPECT_EQ(RC_MODEM_SETUP_FAILED, link->StopAnswerMode());
}

TEST_F(AnswerMode, ACallIsAnsweredAndItsReportFiled) {
  ASSERT_EQ(0, link->StartAnswerMode(9600, 45));
  EXPECT_EQ(0, link->CarrierPresent());
  report = Lines({"SITEID=NORTH01", "INT=5 before any event", "LOGGERID=Q6A-77", "EVENTTIME=05/20/26 10:15"});
  for (int i = 1; i <= 51; ++i) {
    std::string id = "EVENTID=" + std::to_string(i);
    std::string value = "FLOAT=" + std::to_string(i) + ".5";
    report += Lines({id.c_str(), value.c_str()});
  }
  report += Lines({"DONE"});
  Ring();
  CallInReport record;
  record.siteId = "left over from an earlier caller";
  int count = -1;
  EXPECT_EQ(0, link->ReadCallInReport(record, count));
  EXPECT_EQ("BROOKLETII|DONE|", answered);
  EXPECT_EQ(50, count);
  EXPECT_EQ("SITEID=NORTH01", record.siteId);
  EXPECT_EQ("LOGGERID=Q6A-77", record.loggerId);
  EXPECT_EQ("EVENTID=50", record.events[49].eventId);
  EXPECT_EQ("FLOAT=50.5", record.events[49].floatValue);
  EXPECT_EQ("", record.events[0].intValue);  // the INT line came before any event
  EXPECT_EQ(1, hangUps);
}

TEST_F(AnswerMode, CallsThatEndEarly) {
  ASSERT_EQ(0, link->StartAnswerMode(9600, 45));
  CallInReport record;
  int count = -1;
  // A caller that asks nothing: no answer, an empty record, result 0.
  Ring("HELLO\n\r");
  EXPECT_EQ(0, link->ReadCallInReport(record, count));
  EXPECT_EQ("", answered);
  EXPECT_EQ("", record.siteId);
  EXPECT_EQ(0, count);
  // A caller that drops after the answer keeps what came so far.
  report = Lines({"SITEID=EAST"});
  Ring();
  EXPECT_EQ(1, link->ReadCallInReport(record, count));
  EXPECT_EQ("SITEID=EAST", record.siteId);
  // Nobody calls.
  EXPECT_EQ(1, link->ReadCallInReport(record, count));
  EXPECT_EQ(3, hangUps);
}

// A port without modem lines reads the carrier as always present: the call check goes by
// the modem's own text, never waits, and leaves the caller's first line for the read.
TEST_F(AnswerMode, WithoutModemLinesACallIsFoundByTheModemsText) {
  pair.SetNoModemLines(0, true);
  ASSERT_EQ(0, link->StartAnswerMode(9600, 45));
  report = Lines({"SITEID=WEST", "DONE"});
  const uint32_t start = clock.TickCount();
  EXPECT_EQ(0, link->CallComing()) << "nothing rings: the carrier alone says nothing";
  peer.Send("\r\nRI");
  EXPECT_EQ(0, link->CallComing()) << "half a line";
  EXPECT_EQ(start, clock.TickCount()) << "the check never waits";
  peer.Send("NG\r\n");
  EXPECT_EQ(1, link->CallComing());
  // The modem answered while the window was busy: "CONNECT" and the caller's question
  // came together.
  peer.Send("\r\nCONNECT 9600\r\n?WHO\n\r");
  ASSERT_EQ(1, link->CallComing());
  CallInReport record;
  int count = -1;
  EXPECT_EQ(0, link->ReadCallInReport(record, count));
  EXPECT_EQ("BROOKLETII|DONE|", answered);
  EXPECT_EQ("SITEID=WEST", record.siteId);
}

}  // namespace
