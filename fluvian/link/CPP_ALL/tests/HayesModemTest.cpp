// The Hayes modem class over the fake port, alone and against the modem simulator.
#include <gtest/gtest.h>

#include "FakeLink.h"
#include "fluvian/link/CPP_ALL/COMLINK/HayesModem.h"
#include "tools/instsim/HayesModemSim.h"

namespace {

class Modem : public HayesModem {};

// Initialization is left to each test through Ready, so a test can look at the modem before it or
// pass its own description. The modem is declared after the link and is destroyed first, while the
// stream it was given still exists.
struct ModemFixture : ::testing::Test {
  FakeLink link;
  Modem modem;
  void Ready() { ASSERT_EQ(0, modem.Initialize(link.stream.get(), nullptr)); }
};

using HayesModemAlone = ModemFixture;

TEST_F(HayesModemAlone, ComposesCommandsAndTimesPauses) {
  // Before Initialize there is no stream to write to: the commands report not ready and
  // QueryRegister returns null.
  EXPECT_EQ(COMM_ERR_MODEM_NOT_READY, modem.SendCommand("Z", true));
  EXPECT_EQ(COMM_ERR_MODEM_NOT_READY, modem.Reset());
  EXPECT_EQ(COMM_ERR_MODEM_NOT_READY, modem.HangUp());
  EXPECT_EQ(COMM_ERR_MODEM_NOT_READY, modem.SetSpeaker(1));
  EXPECT_EQ(nullptr, modem.QueryRegister(0));
  Ready();
  // Drops whatever Initialize sent, so the next comparison sees only the command.
  link.pair.TakeWritten(0);
  EXPECT_EQ(0, modem.SendCommand("Z", true));
  EXPECT_EQ("ATZ\r", link.pair.TakeWritten(0));
  uint32_t start = link.Now();
  // A tilde is a pause and is not sent: three of them take at least 1500 ms of virtual time, about
  // 500 each. Passing false leaves off the "AT" prefix, so only "AB" and the CR go out.
  EXPECT_EQ(0, modem.SendCommand("~A~~B", false));
  EXPECT_EQ("AB\r", link.pair.TakeWritten(0));
  EXPECT_GE(link.Now() - start, 1500u);
  EXPECT_LT(link.Now() - start, 1600u);
  EXPECT_EQ(COMM_ERR_NOT_SUPPORTED, modem.SendCommand("", true));
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.SetSpeaker(5));
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.SetSpeaker(3));  // no entry
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.SetResultSet(10));
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.SetDialMode(8));
  // The longest number taken is 37 digits; 38 are refused.
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.Dial(std::string(38, '5').c_str()));
  link.pair.TakeWritten(0);
  EXPECT_EQ(0, modem.Dial(std::string(37, '5').c_str()));
  EXPECT_EQ("ATDT" + std::string(37, '5') + "\r", link.pair.TakeWritten(0));
  // Success returns the mode itself, not 0. Mode 9 changes the prefix from ATDT to ATDP, and
  // Redial applies it to the number kept from the last accepted Dial.
  EXPECT_EQ(9, modem.SetDialMode(9));
  EXPECT_EQ(0, modem.Redial());
  EXPECT_EQ("ATDP" + std::string(37, '5') + "\r", link.pair.TakeWritten(0));
}

TEST_F(HayesModemAlone, RegisterFormatsFromTheModemListAreChecked) {
  ModemDescription d = HAYES_DEFAULT_DESCRIPTION;
  // A list entry may hold only conversions that fit the integers passed: %s would read a number as
  // a pointer, and %n would write to memory. Initialize accepts the description; the refusal comes
  // when a format is used, and nothing is sent.
  d.setRegister = "S%s=%d";
  d.queryRegister = "S%d?%n";
  ASSERT_EQ(0, modem.Initialize(link.stream.get(), &d));
  link.pair.TakeWritten(0);
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.SetRegister(0, 1));
  EXPECT_EQ(nullptr, modem.QueryRegister(0));
  EXPECT_EQ("", link.pair.TakeWritten(0));
  // No second Initialize is needed, since the modem reads the caller's description in place. So d
  // must stay alive for as long as the modem uses it.
  d.setRegister = "S%d=%d";
  EXPECT_EQ(0, modem.SetRegister(7, 45));
  EXPECT_EQ("ATS7=45\r", link.pair.TakeWritten(0));
}

TEST_F(HayesModemAlone, ReadLineEndsAtCrAndCountsIdleTime) {
  Ready();
  char line[64];
  // The CR ends the line and the LF before it is left out of the text. A positive result means a
  // complete line.
  link.pair.Inject(0, "OK\n\rNEXT");
  EXPECT_GT(modem.ReadLine(line, sizeof line, 1000), 0);
  EXPECT_STREQ("OK", line);
  uint32_t start = link.Now();
  EXPECT_EQ(0, modem.ReadLine(line, sizeof line, 100));
  EXPECT_STREQ("NEXT", line);  // the partial line stays
  EXPECT_GE(link.Now() - start, 100u);
  EXPECT_LT(link.Now() - start, 130u);
  // A buffer of one byte has room for the terminator alone.
  EXPECT_EQ(COMM_ERR_BAD_ARGUMENT, modem.ReadLine(line, 1, 100));
}

TEST_F(HayesModemAlone, ExpectedAnswerMustMatchExactly) {
  Ready();
  // The negative delay makes SendCommand wait up to 5000 ms for the expected answer; the blank
  // after "OK" below is enough to miss it, and the whole time passes.
  modem.SetCommandDelay(-5000);
  modem.SetExpectedAnswer("OK");
  link.pair.Inject(0, "\r\nOK \r\n");
  uint32_t start = link.Now();
  EXPECT_EQ(COMM_ERR_MODEM_NO_RESPONSE, modem.SendCommand("E0", true));
  EXPECT_GE(link.Now() - start, 5000u);
  // The echo and the empty line are passed over until a line equals "OK". The answer is queued
  // before the command goes out, so this also relies on SendCommand not purging pending input.
  link.pair.Inject(0, "ATE0\r\r\nOK\r\n");
  EXPECT_EQ(0, modem.SendCommand("E0", true));
}

TEST_F(HayesModemAlone, HangUpWithCarrierStillUpFails) {
  Ready();
  EXPECT_EQ(COMM_ERR_GENERAL, modem.HangUp());  // the fake cable keeps CD on
  // End 1 drives the lines that the port on end 0 sees, so this takes CD away from the modem
  // class.
  link.pair.SetDrivenLine(1, platform::kLineCd, false);
  EXPECT_EQ(0, modem.HangUp());
}

struct HayesModemAndSimulator : ModemFixture {
  instsim::FakeSimLine simLine{link.pair};
  instsim::HayesModemSim sim{simLine};
  instsim::EchoInstrument instrument;
  HayesModemAndSimulator() {
    sim.SetInstrument(&instrument);
    // The simulator gets its turns from the port's waits, on the test's own thread, so it answers
    // while the code under test is waiting.
    link.pair.SetWaitHook(0, [this] { sim.Poll(); });
  }
  // Answer lines until one of the given results or the time runs out.
  std::string WaitResult(int ms) {
    char line[256];
    int left = ms;
    while (left > 0) {
      // ReadLine returns the time left, so ms covers all the lines together, not each one. At 0
      // the loop still compares the partial text before it ends. The match is exact: "CONNECT
      // 9600" would not count as "CONNECT".
      left = modem.ReadLine(line, sizeof line, left);
      std::string text = line;
      for (const char* r : {"OK", "CONNECT", "BUSY", "NO CARRIER", "NO DIAL TONE", "ERROR", "RING"})
        if (text == r) return text;
    }
    return "";
  }
};

TEST_F(HayesModemAndSimulator, InitialiseDialTalkAndHangUp) {
  Ready();
  EXPECT_TRUE(modem.EchoSeen());
  // The OK to the initialization is still unread. Left there, the WaitResult after Dial would
  // return it in place of CONNECT.
  EXPECT_EQ("OK", WaitResult(1000));
  EXPECT_EQ(0, modem.Dial("5551234"));
  EXPECT_EQ("CONNECT", WaitResult(10000));
  EXPECT_EQ(1, link.port->LineControl(LINE_CD, -1));
  link.stream->PurgeInput(0);
  // The ending -3 adds CR LF, so four characters become the six that the instrument echoes.
  link.stream->WriteLine("?WHO", -3);
  char reply[32];
  EXPECT_EQ(6, link.stream->ReadUntil(reply, 31, '\n', 1000));
  EXPECT_STREQ("?WHO\r\n", reply);
  uint32_t start = link.Now();
  EXPECT_EQ(0, modem.HangUp());
  EXPECT_GE(link.Now() - start, 3000u);  // guard times around "+++"
  EXPECT_EQ(0, link.port->LineControl(LINE_CD, -1));
  EXPECT_FALSE(sim.Connected());
}

TEST_F(HayesModemAndSimulator, DialFailuresAndAnswerMode) {
  Ready();
  WaitResult(500);
  sim.SetDialOutcome("1", instsim::DialOutcome::kBusy);
  sim.SetDialOutcome("2", instsim::DialOutcome::kNoDialTone);
  EXPECT_EQ(0, modem.Dial("1"));
  EXPECT_EQ("BUSY", WaitResult(10000));
  EXPECT_EQ(0, modem.Dial("2"));
  EXPECT_EQ("NO DIAL TONE", WaitResult(10000));

  EXPECT_EQ(0, modem.AutoAnswerOff());
  // Takes the answer to AutoAnswerOff, which would otherwise be returned in place of RING.
  WaitResult(500);
  sim.IncomingCall();
  EXPECT_EQ("RING", WaitResult(1000));
  EXPECT_EQ(1, link.port->LineControl(LINE_RI, -1));
  EXPECT_EQ(0, modem.Answer());
  EXPECT_EQ("CONNECT", WaitResult(5000));
  EXPECT_EQ(1, link.port->LineControl(LINE_CD, -1));
}

TEST_F(HayesModemAndSimulator, QueryRegisterDropsTheEcho) {
  Ready();
  WaitResult(500);
  EXPECT_EQ(0, modem.SetRegister(0, 3));
  WaitResult(500);
  const char* answer = modem.QueryRegister(0);
  ASSERT_NE(nullptr, answer);
  // With position 0, rfind matches only at the start, so an echo left in front of the value fails
  // the test. The stored 3 comes back as three digits.
  EXPECT_EQ(0, std::string(answer).rfind("003", 0)) << answer;
}

}  // namespace
