/*
 * Switches faults on in a model and checks what its replies become: silence, noise, an endless
 * line, a dropped line or damaged bytes. FaultSwitches is copied into the model's behaviour by
 * SetFaults, so a change to the local switches counts only after the next call. The delayed faults
 * depend on how many commands have been handled, which makes the order of HandleLine calls part of
 * each test.
 */
#include <gtest/gtest.h>

#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;
using namespace simtest;

namespace {

class Faults : public SimTest {};

// What the program collects from a reply that repeats a line: whole lines until the
// 35,000-byte reply text would overflow. True when no collected line held the marker.
bool OverflowsWithoutMarker(const ReplyStep& step, const std::string& marker) {
  // The line must not be empty, or the held size would never grow and the loop would not end. With
  // a 70-byte line the loop stops at 499 lines: 34,930 + 70 is no longer below 35,000.
  size_t held = 0;
  while (held + step.bytes.size() < 35000) {
    if (step.bytes.find(marker) != std::string::npos) return false;
    held += step.bytes.size();
  }
  return true;
}

}  // namespace

TEST_F(Faults, ReplyFaults) {
  for (Model m : {Model::kQ6A, Model::kPdxII}) {
    SCOPED_TRACE(ModelName(m));
    InstrumentModel model(Options(m));
    FaultSwitches f;

    f.reply = ReplyFault::kSilent;
    model.SetFaults(f);
    const Response silent = model.HandleLine("?WHO");
    EXPECT_TRUE(silent.steps.empty());
    EXPECT_EQ(silent.drop, LineDrop::kNone);

    f.reply = ReplyFault::kGarbage;
    model.SetFaults(f);
    // Two equal questions must give different noise, and neither may hold text that a reader would
    // take for an end marker.
    const std::string a = model.HandleLine("?WHO").Text(), b = model.HandleLine("?WHO").Text();
    EXPECT_GE(a.size(), 64u);
    EXPECT_NE(a, b);
    for (const std::string& noise : {a, b}) {
      EXPECT_EQ(noise.find("DONE"), std::string::npos);
      EXPECT_EQ(noise.find("RP0"), std::string::npos);
    }

    f.reply = ReplyFault::kEndless;
    model.SetFaults(f);
    const Response endless = model.HandleLine("?CURR");
    ASSERT_EQ(endless.steps.size(), 1u);
    EXPECT_EQ(endless.steps[0].kind, ReplyStep::Kind::kRepeatLine);
    EXPECT_EQ(endless.steps[0].bytes.substr(endless.steps[0].bytes.size() - 2), "\n\r");
    for (const char* marker : {"DONE", "SUCCESS", "RP002", "INVALID"})
      EXPECT_TRUE(OverflowsWithoutMarker(endless.steps[0], marker));

    model.SetFaults(FaultSwitches{});
    EXPECT_NE(model.HandleLine("?WHO").Text().find("DONE"), std::string::npos);
  }
}

TEST_F(Faults, LineDropIsAskedOnceAfterTheGivenCommands) {
  for (LineDrop drop : {LineDrop::kDsr, LineDrop::kCarrier}) {
    InstrumentModel model(Options(Model::kQ2A));
    FaultSwitches f;
    f.drop = drop;
    // The first two commands are answered and the third is dropped without a reply. The switch
    // then clears itself, so the repeated "?PGM" is answered as usual.
    f.afterCommands = 2;
    model.SetFaults(f);
    EXPECT_EQ(model.HandleLine("?WHO").drop, LineDrop::kNone);
    EXPECT_EQ(model.HandleLine("?FAWHO").drop, LineDrop::kNone);
    const Response dropped = model.HandleLine("?PGM");
    EXPECT_EQ(dropped.drop, drop);
    EXPECT_TRUE(dropped.steps.empty());
    EXPECT_EQ(model.Faults().drop, LineDrop::kNone);
    EXPECT_NE(model.HandleLine("?PGM").Text().find("PGM:"), std::string::npos);
  }
}

TEST_F(Faults, ReplyFaultStartsMidDownload) {
  InstrumentModel model(Options(Model::kQ6A));
  FaultSwitches f;
  f.reply = ReplyFault::kSilent;
  // Three commands get through and the fourth and fifth stay silent: unlike a line drop, a reply
  // fault lasts until it is switched off.
  f.afterCommands = 3;
  model.SetFaults(f);
  for (const char* command : {"?WHO", "?FAWHO", "?FAWHO"}) EXPECT_FALSE(model.HandleLine(command).steps.empty());
  for (const char* command : {"?PGM", "?WHO"}) EXPECT_TRUE(model.HandleLine(command).steps.empty());
}

TEST_F(Faults, LineNoiseDamagesEveryNthByteAcrossReplies) {
  InstrumentModel clean(Options(Model::kQ5A)), noisy(Options(Model::kQ5A));
  FaultSwitches f;
  f.corruptEvery = 7;
  noisy.SetFaults(f);
  std::string sent, received;
  for (const char* command : {"?WHO", "?FAWHO", "?RPVER"}) {
    sent += clean.HandleLine(command).Text();
    received += noisy.HandleLine(command).Text();
  }
  // Guards the indexing below; damage changes bytes but neither adds nor removes them.
  ASSERT_EQ(sent.size(), received.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    // The count runs on from one reply to the next, so the damaged places in the joined text are
    // 6, 13, 20 and so on.
    if (i % 7 == 6) {
      // The exclusive-or yields an int, so the cast is needed: where char is signed, 'A' becomes
      // 193 as an int but -63 as a char.
      EXPECT_EQ(received[i], static_cast<char>(sent[i] ^ 0x80)) << i;
    } else {
      EXPECT_EQ(received[i], sent[i]) << i;
    }
  }
  // The data blocks go out whole: the glue damages XMODEM frames on the wire.
  EXPECT_EQ(noisy.HandleLine("?FADATC=4").Blocks(), clean.HandleLine("?FADATC=4").Blocks());
}
