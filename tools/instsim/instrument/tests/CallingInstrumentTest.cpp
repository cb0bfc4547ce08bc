/*
 * Checks the script by which an instrument calls in and reports its events, by playing the
 * answering side. CallSteps turns a script into send, expect and hang-up steps; Read feeds the
 * sent bytes through a LineAssembler and sorts the lines into a Record, which the tests compare
 * with the expected text. The last test builds its script from a live model instead of the default
 * one.
 */
#include <gtest/gtest.h>

#include <map>

#include "tools/instsim/instrument/CallingInstrument.h"
#include "tools/instsim/instrument/InstrumentModel.h"
#include "tools/instsim/instrument/LineAssembler.h"
#include "tools/instsim/instrument/tests/SimTestSupport.h"

using namespace instsim;

namespace {

// The report record as the answering side fills it: every key found anywhere in a line
// stores the whole line.
struct Record {
  std::string siteId, loggerId, eventTime;
  std::vector<std::map<std::string, std::string>> events;
};

Record Read(const std::vector<CallStep>& steps) {
  Record r;
  // Kept outside the loop so that a line split over two send steps is still joined.
  LineAssembler lines;
  for (const CallStep& s : steps) {
    if (s.kind != CallStep::Kind::kSend) continue;
    for (const std::string& l : lines.Feed(s.bytes)) {
      if (l.find("SITEID") != std::string::npos) r.siteId = l;
      if (l.find("LOGGERID") != std::string::npos) r.loggerId = l;
      if (l.find("EVENTTIME") != std::string::npos) r.eventTime = l;
      // Each EVENTID line opens a new event, and this test stands before the key loop, so the keys
      // that follow go to the newest event. A key line before the first EVENTID is dropped.
      if (l.find("EVENTID") != std::string::npos) r.events.emplace_back()["EVENTID"] = l;
      for (const char* key : {"INT", "FLOAT", "STRING1", "STRING2", "STRING3", "STRING4", "STRING5", "STRING6"})
        if (l.find(key) != std::string::npos && !r.events.empty()) r.events.back()[key] = l;
    }
  }
  return r;
}

}  // namespace

TEST(CallingInstrument, AsksWhoWaitsForTheBaseAndReports) {
  const CallInScript script = DefaultCallInScript();
  const auto steps = CallSteps(script);
  // Stops the test before the fixed indexes below could run past the end.
  ASSERT_GE(steps.size(), 5u);
  EXPECT_EQ(steps[0].kind, CallStep::Kind::kSend);
  EXPECT_EQ(steps[0].bytes, "?WHO\n\r");
  EXPECT_EQ(steps[1].kind, CallStep::Kind::kExpect);
  EXPECT_EQ(steps[1].bytes, "BROOKLETII");
  EXPECT_EQ(steps[2].bytes, "DONE");
  EXPECT_EQ(steps[steps.size() - 2].bytes, "DONE\n\r");
  EXPECT_EQ(steps.back().kind, CallStep::Kind::kHangUp);

  // Each line lands in its own field only, so the report window splits it as meant.
  const Record r = Read(steps);
  EXPECT_EQ(r.siteId, "SITEID=00000042");
  EXPECT_EQ(r.loggerId, "LOGGERID=Q6A");
  EXPECT_EQ(r.eventTime, "EVENTTIME=05/20/26,14:05");
  ASSERT_EQ(r.events.size(), 2u);
  // EVENTID and four keys; a key matched by accident inside another line would raise the count.
  EXPECT_EQ(r.events[0].size(), 5u);
  EXPECT_EQ(r.events[0].at("INT"), "INT=4,0,1");
  EXPECT_EQ(r.events[0].at("FLOAT"), "FLOAT=18.000,0");
  EXPECT_EQ(r.events[1].at("STRING1"), "STRING1=RAIN");
  EXPECT_EQ(r.events[1].at("STRING2"), "STRING2=in.,");
}

TEST(CallingInstrument, ScriptVariants) {
  CallInScript many = DefaultCallInScript();
  // The default script has two events, so this adds 49 copies of the first.
  many.events.resize(51, many.events[0]);
  EXPECT_EQ(Read(CallSteps(many)).events.size(), 51u);

  CallInScript drops = DefaultCallInScript();
  drops.hangUpAfterLines = 4;
  const auto cut = CallSteps(drops);
  // One question, two expected texts, four report lines and the hang-up. The lines take indexes 3
  // to 6, so the fourth is cut[6], and no closing "DONE" is sent.
  ASSERT_EQ(cut.size(), 3u + 4u + 1u);
  EXPECT_EQ(cut[6].bytes, "EVENTID=1\n\r");
  EXPECT_EQ(cut.back().kind, CallStep::Kind::kHangUp);

  CallInScript stranger = DefaultCallInScript();
  stranger.asksWho = false;
  const auto other = CallSteps(stranger);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other[0].bytes.find("?WHO"), std::string::npos);
  EXPECT_TRUE(Read(other).siteId.empty());
  EXPECT_EQ(ReportLines(DefaultCallInScript()).rfind("SITEID=", 0), 0u);
}

class CallingModel : public simtest::SimTest {};

TEST_F(CallingModel, ReportsWithTheInstrumentsIdentity) {
  InstrumentModel model(simtest::Options(Model::kQ4A));
  model.HandleLine("?ID=00000107,EAST INLET");
  // 125 minutes back from 14:05 is 12:00, so the event time must come from the model's clock.
  model.AdvanceClock(-125);
  const Record r = Read(CallSteps(CallInScriptFor(model)));
  EXPECT_EQ(r.siteId, "SITEID=00000107");
  EXPECT_EQ(r.loggerId, "LOGGERID=Q4A");
  EXPECT_EQ(r.eventTime, "EVENTTIME=05/20/26,12:00");
}
