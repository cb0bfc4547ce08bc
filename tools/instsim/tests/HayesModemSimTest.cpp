// The modem simulator driven byte by byte from the computer's end of a fake pair.
#include <gtest/gtest.h>

#include "platform/system/Clock.h"
#include "tools/instsim/bench/SimBench.h"

namespace {

using instsim::DialOutcome;

// The modem on the bench with an echo behind it; the test is the computer on end 0.
struct ModemBench : simbench::SimBench {
  // Member order matters: the base with its pair is built first, and the instrument must stand
  // before sim, whose initialiser passes its address.
  std::unique_ptr<platform::SerialDevice> computer = pair.Take(0);
  instsim::EchoInstrument instrument;
  instsim::HayesModemSim& sim = Modem(&instrument);

  void Send(const std::string& text) { computer->Write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  // Drains the port until a read gives nothing, so each call returns only what came since the last
  // one.
  std::string Out() {
    std::string s;
    uint8_t buf[256];
    long n;
    while ((n = computer->Read(buf, sizeof buf)) > 0) s.append(reinterpret_cast<char*>(buf), size_t(n));
    return s;
  }
  // Empty text sends nothing and just lets time pass, which is how the tests wait for late
  // results.
  std::string Exchange(const std::string& text, int ms = 50) {
    Send(text);
    Run(ms);
    return Out();
  }
  // Read from the line levels at the computer's end, not from the simulator's own state.
  bool Carrier() { return (pair.ModemLines(0) & platform::kLineCd) != 0; }
  bool Ring() { return (pair.ModemLines(0) & platform::kLineRi) != 0; }
};

TEST(HayesModemSim, CommandModeEchoAndResultForms) {
  ModemBench b;
  EXPECT_EQ("ATE1\r\r\nOK\r\n", b.Exchange("ATE1\r"));
  // The line that turns echo off is still echoed.
  EXPECT_EQ("ATE0\r\r\nOK\r\n", b.Exchange("ATE0\r"));
  // V0 already governs its own result: a digit and a carriage return, with no line feed. The 4
  // below is ERROR in this form.
  EXPECT_EQ("0\r", b.Exchange("ATV0\r"));
  EXPECT_EQ("4\r", b.Exchange("ATJ\r"));
  // Commands on a line act from left to right: V1 has taken effect by the time J fails, so the
  // error comes in words.
  EXPECT_EQ("\r\nERROR\r\n", b.Exchange("ATV1 Q0 J\r"));
  EXPECT_EQ("\r\nOK\r\n", b.Exchange("at x1 v1 s0=0\r"));
  EXPECT_EQ("\r\n002\r\n\r\nOK\r\n", b.Exchange("ATS0=2S0?\r"));
  // Text without "AT" is not a command.
  EXPECT_EQ("", b.Exchange("hello\r"));
}

TEST(HayesModemSim, DialOutcomes) {
  struct Case {
    DialOutcome outcome;
    const char* result;
    bool carrier;
  } cases[] = {
      {DialOutcome::kConnect, "\r\nCONNECT\r\n", true},
      {DialOutcome::kBusy, "\r\nBUSY\r\n", false},
      {DialOutcome::kNoDialTone, "\r\nNO DIAL TONE\r\n", false},
      {DialOutcome::kNoCarrier, "\r\nNO CARRIER\r\n", false},
      {DialOutcome::kSilence, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    // A new bench for each case, since a connected call would otherwise leave the next one online.
    ModemBench b;
    b.Exchange("ATE0\r");
    b.sim.SetDialOutcome("5551234", c.outcome);
    // No result may come within the first second; it is due in the ten that follow. The hyphen is
    // dropped from the number, so the outcome set for 5551234 applies.
    EXPECT_EQ("", b.Exchange("ATDT555-1234\r", 1000));
    EXPECT_EQ(c.result, b.Exchange("", 10000));
    EXPECT_EQ(c.carrier, b.Carrier());
    EXPECT_EQ("5551234", b.sim.LastDialled());
  }
}

TEST(HayesModemSim, EscapeNeedsGuardTimesAndHangUpDropsCarrier) {
  ModemBench b;
  b.Exchange("ATE0\r");
  b.Exchange("ATD1\r", 5000);
  ASSERT_TRUE(b.Carrier());
  // Online, the instrument answers; "+++" inside data is data.
  EXPECT_EQ("abc+++def", b.Exchange("abc+++def", 200));
  // This silence is the guard time before the escape. After "+++", 500 ms is still too short for
  // an answer, and OK comes within the next 1000 ms.
  b.Run(1500);
  // Guard time, "+++", guard time: command mode with the call still up.
  EXPECT_EQ("", b.Exchange("+++", 500));
  EXPECT_EQ("\r\nOK\r\n", b.Exchange("", 1000));
  EXPECT_TRUE(b.Carrier());
  EXPECT_EQ("\r\nOK\r\n", b.Exchange("ATH0\r"));
  EXPECT_FALSE(b.Carrier());
  EXPECT_FALSE(b.sim.Connected());
}

TEST(HayesModemSim, AnswerModeRingsAndConnectsOnAta) {
  ModemBench b;
  b.Exchange("ATE0\r");
  b.sim.IncomingCall();
  EXPECT_EQ("\r\nRING\r\n", b.Exchange("", 100));
  EXPECT_TRUE(b.Ring());
  // Exactly one more ring in six seconds; a shorter ring interval would put a second one here and
  // fail the test.
  EXPECT_EQ("\r\nRING\r\n", b.Exchange("", 6000));
  EXPECT_EQ("", b.Exchange("ATA\r", 1000));
  EXPECT_EQ("\r\nCONNECT\r\n", b.Exchange("", 1000));
  EXPECT_TRUE(b.Carrier());
  EXPECT_FALSE(b.Ring());
  b.sim.RemoteHangUp();
  // Read without running the bench: the hang-up reports its result at once.
  EXPECT_EQ("\r\nNO CARRIER\r\n", b.Out());
  EXPECT_FALSE(b.Carrier());
}

TEST(HayesModemSim, AutoAnswerAfterS0RingsAndDtrDropHangsUp) {
  ModemBench b;
  b.Exchange("ATE0S0=2\r");
  b.sim.IncomingCall();
  // S0=2 answers after the second ring with no ATA sent, all within the eight seconds.
  EXPECT_EQ("\r\nRING\r\n\r\nRING\r\n\r\nCONNECT\r\n", b.Exchange("", 8000));
  ASSERT_TRUE(b.Carrier());
  b.computer->SetModemLine(platform::kLineDtr, false);
  EXPECT_EQ("\r\nNO CARRIER\r\n", b.Exchange("", 20));
  EXPECT_FALSE(b.Carrier());
}

}  // namespace
