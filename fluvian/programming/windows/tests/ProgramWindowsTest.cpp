// The program windows offscreen against the simulated instrument on the bench, in
// virtual time: read, change, upload (with and without the reset question), the
// real-time windows, and the template editor with its file choosers.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/programming/TemplateFile.h"
#include "fluvian/programming/windows/LevelWindows.h"
#include "fluvian/programming/windows/ProgramEditorWindow.h"
#include "fluvian/programming/windows/ProgrammingServices.h"
#include "fluvian/programming/windows/RealTimeWindows.h"
#include "fluvian/programming/windows/RemoteProgramWindow.h"
#include "fluvian/programming/windows/tests/ShowsWholeText.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/kit/ZafChooser.h"
#include "platform/serial/SerialDevice.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/WindowDriver.h"
#include "tools/instsim/bench/LinkBench.h"
#include "tools/instsim/bench/SlowFront.h"

namespace {

using instsim::InstrumentOptions;
using instsim::Model;

// The windows' texts are Windows-1252.
std::string W(const char* utf8) { return platform::Utf8ToCp1252(utf8); }

// The image packed to the bytes of its own revision, for comparing programs whole. A Pack that
// fails is recorded as a failure, but the test goes on with whatever the area then holds.
std::string Packed(const ProgramImage& image) {
  std::array<uint8_t, kTemplateAreaSize> area{};
  EXPECT_EQ(image.Pack(area), 0);
  // The length is given explicitly because a packed program may hold zero bytes, which would
  // otherwise end the string. It also leaves out the part of the fixed-size area that the image's
  // revision does not use.
  return std::string(reinterpret_cast<const char*>(area.data()), size_t(PackedSize(image.revision)));
}

// Joins the simulated instrument, the window driver, the services and the scripted file chooser. A
// test edits image_ or the opened window's image, acts through the driver, then looks at what went
// out on the link, the messages shown and the instrument's state.
class ProgramWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    BindProgrammingServices(services_);
    SetZafChooser(&chooser_);
  }
  void TearDown() override {
    // The chooser is a member of the fixture, so the global pointer to it is cleared before the
    // fixture goes.
    SetZafChooser(nullptr);
    ShellTest::TearDown();
    // Tests that do without Connect have no link to close here.
    if (CurrentLink()) ClosePort();
  }

  // An instrument on the bench, the link open and its program read.
  void Connect(Model model = Model::kQ6A, int revision = 2) {
    InstrumentOptions options;
    options.model = model;
    options.programRevision = revision;
    // The upload tests count on these two values: BRON goes out again in the identity line, and 42
    // must still stand in image_ after a window has uploaded another id.
    options.siteId = 42;
    options.location = "BRON";
    bench.Direct(options);
    // A failed ASSERT leaves only Connect, not the test that called it.
    ASSERT_EQ(bench.OpenDirect(), 0);
    ASSERT_EQ(image_.Load(kProgramFromInstrument, {}), 0);
    // Drops the traffic of opening and reading, so that the test's first TakeSent holds only what
    // the test itself caused.
    bench.TakeSent();
  }
  // Opens the window on image_, so a test that needs other level inputs or units sets them before
  // this call. The window then edits a copy of its own, reached through Image(). The result is
  // null when the window did not open or is of another type.
  RemoteProgramWindow* OpenRemote(int modelCode = 7) {
    services_.openRemoteProgramWindow(&image_, modelCode);
    driver_.Run();
    return dynamic_cast<RemoteProgramWindow*>(driver_.Window("ONQ4A_RP_WIN"));
  }
  // The texts of a list's rows, in order and in Windows-1252. A list that is not there gives no
  // rows, just as an empty one does.
  std::vector<std::string> Rows(const char* window, const char* list) {
    std::vector<std::string> rows;
    if (auto* l = driver_.Get<ZafVtList>(window, list))
      for (int i = 0; i < l->Count(); ++i) rows.push_back(l->Row(i)->Text());
    return rows;
  }
  // The event loop runs after the click, so that windows opened or closed by it are settled when
  // the caller looks. A child that cannot be clicked is a failure, but the test goes on.
  void Click(const char* window, const char* child) {
    EXPECT_TRUE(driver_.Click(window, child)) << window << " " << child;
    driver_.Run();
  }
  // Chooses the row with this text in a list.
  void ChooseText(const char* window, const char* list, const std::string& text) {
    // The match is exact and the first one wins. Rows are Windows-1252, so a text with Swedish
    // letters must have gone through W.
    std::vector<std::string> rows = Rows(window, list);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) {
        EXPECT_TRUE(driver_.ChooseRow(window, list, int(i)));
        driver_.Run();
        return;
      }
    ADD_FAILURE() << "no row " << text;
  }
  // The messages add up over a test, so after a step that showed nothing this still gives an
  // earlier step's message. It is empty when none was shown at all.
  std::string LastMessage() const { return bench.messages.shown.empty() ? "" : bench.messages.shown.back().text; }
  // Counts the messages with icon 0, the questions, since the test began. A second question
  // therefore gives 2, not 1.
  int Questions() const {
    int n = 0;
    for (const auto& m : bench.messages.shown) n += m.icon == 0;
    return n;
  }
  bool Sent(const std::string& sent, const std::string& text) const { return sent.find(text) != std::string::npos; }

  simbench::LinkBench bench;
  // Takes the address of the bench's clock, so bench must stay declared above it: members are
  // built in this order and destroyed in the reverse one.
  testsupport::WindowDriver driver_{&bench.clock};
  ProgrammingServices services_;
  ZafScriptedChooser chooser_;
  ProgramImage image_;
};

// The number in a level item is the input's place in LevelPriorities, not its value: places 0 and
// 2 filled give the items 1 and 3 with nothing for 2. Model 2 has its level items without a number
// even with no input set, and model 7 has none although an input is set.
TEST_F(ProgramWindowsTest, RealTimeItemsFollowTheModelAndLevelInputs) {
  struct Case {
    int model;
    char levels[3];
    std::vector<std::string> rows;
  } cases[] = {
      {7, {'1', 0, 0}, {W("Ändra logger"), "Ange tid/datum", "Skifta provtagare", "Reset logger"}},
      {2, {0, 0, 0}, {"Ange tid/datum", W("Justera Nivå"), W("Kalibrera Nivå"), "Reset logger"}},
      {5,
       {'1', 0, '3'},
       {"Ange tid/datum", "Skifta provtagare", W("Justera Nivå 1"), W("Kalibrera Nivå 1"), W("Justera Nivå 3"),
        W("Kalibrera Nivå 3"), "Reset logger"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // The three bytes are copied raw, as a zero among them means an unused input and does not end
    // a string. This comes before OpenRemote because the window builds its list from the image it
    // is opened on.
    std::memcpy(image_.LevelPriorities, c.levels, 3);
    RemoteProgramWindow* w = OpenRemote(c.model);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Rows("ONQ4A_RP_WIN", "ONQ4A_RP_REAL"), c.rows);
    EXPECT_FALSE(Rows("ONQ4A_RP_WIN", "ONQ4A_RP_FIXED").empty());
    // Closed before the next case, or the lookup by name could find this case's window again.
    Click("ONQ4A_RP_WIN", "ONQ4A_RP_RETURN");
    EXPECT_EQ(driver_.Window("ONQ4A_RP_WIN"), nullptr);
  }
}

TEST_F(ProgramWindowsTest, UploadWithoutADestructiveChangeAsksNothing) {
  Connect();
  RemoteProgramWindow* w = OpenRemote();
  ASSERT_NE(w, nullptr);
  w->Image().SiteId = 4711;  // the other block
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD");
  const std::string sent = bench.TakeSent();
  EXPECT_EQ(Questions(), 0);
  EXPECT_TRUE(Sent(sent, "?RPTOYOU"));
  // The id is filled up with zeros to eight digits, so 4711 goes out as 00004711. The location is
  // the one read from the instrument.
  EXPECT_TRUE(Sent(sent, "?ID=00004711,BRON"));
  EXPECT_EQ(LastMessage(), W("Operation utförd"));
  // Only the sizes are compared here; the test of the destructive change compares the bytes.
  EXPECT_EQ(bench.model->Program().Bytes().size(), Packed(w->Image()).size());
  // The console's image is not touched.
  EXPECT_EQ(image_.SiteId, 42);
}

TEST_F(ProgramWindowsTest, ADestructiveChangeAsksBeforeTheUpload) {
  Connect();
  RemoteProgramWindow* w = OpenRemote();
  ASSERT_NE(w, nullptr);
  // A copy, not a reference, so that it still holds the old program when it is compared after the
  // refused upload.
  const std::vector<uint8_t> before = bench.model->Program().Bytes();
  // Makes sure that the value really changes whatever the instrument had: '1' becomes '2', and
  // everything else becomes '1'. Without a difference there would be no question to answer.
  w->Image().LevelPriorities[0] = w->Image().LevelPriorities[0] == '1' ? '2' : '1';

  bench.messages.answers = {ANSWER_NO};
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD");
  EXPECT_EQ(Questions(), 1);
  // Answering no must come before any traffic: nothing is sent and the instrument keeps its
  // program.
  EXPECT_EQ(bench.TakeSent(), "");
  EXPECT_EQ(bench.model->Program().Bytes(), before);

  // The change is still in the window's image after the no, so the same button asks once more and
  // the count goes from 1 to 2.
  bench.messages.answers = {ANSWER_YES};
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD");
  EXPECT_EQ(Questions(), 2);
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RPTOYOU"));
  const std::vector<uint8_t>& after = bench.model->Program().Bytes();
  EXPECT_EQ(std::string(after.begin(), after.end()), Packed(w->Image()));
}

TEST_F(ProgramWindowsTest, UploadRefusals) {
  Connect();
  RemoteProgramWindow* w = OpenRemote();
  ASSERT_NE(w, nullptr);
  // A control character in the location would end the identity line early.
  std::strcpy(w->Image().SiteLocation, "BRON\r?RP002=00000003");
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD");
  EXPECT_FALSE(Sent(bench.TakeSent(), "?RPTOYOU"));
  EXPECT_NE(LastMessage().find(W("otillåtna tecken")), std::string::npos);

  // A program of another revision than the instrument's is refused, saying why.
  std::strcpy(w->Image().SiteLocation, "BRON");
  w->Image().revision = 1;
  bench.messages.answers = {ANSWER_YES};  // the revision-1 block differs in size
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_UPLOAD");
  EXPECT_FALSE(Sent(bench.TakeSent(), "?RPTOYOU"));
  EXPECT_NE(LastMessage().find("revision 1"), std::string::npos) << LastMessage();
  EXPECT_NE(LastMessage().find("revision 2"), std::string::npos) << LastMessage();
}

TEST_F(ProgramWindowsTest, AFailedIdentityLineIsReportedAsAFailure) {
  Connect();
  RemoteProgramWindow* w = OpenRemote();
  ASSERT_NE(w, nullptr);
  w->Image().SiteId = 123456789;  // the instrument refuses an id of nine digits
  // With the laptop keys on, F2 in this window starts the upload just as its button does.
  LaptopKeysActive = true;
  EXPECT_TRUE(driver_.PressKey("ONQ4A_RP_WIN", "", Qt::Key_F2));
  driver_.Run();
  const std::string sent = bench.TakeSent();
  // The program goes out and only the identity line fails. The last message must then be neither
  // of the two success texts, although part of the upload was done.
  EXPECT_TRUE(Sent(sent, "?RPTOYOU"));
  EXPECT_TRUE(Sent(sent, "?ID=123456789,BRON"));
  EXPECT_FALSE(bench.messages.shown.empty());
  EXPECT_NE(LastMessage(), W("Operation utförd"));
  EXPECT_NE(LastMessage(), W("Logger är inställd"));
}

TEST_F(ProgramWindowsTest, ItemWindowsCloseWithTheirHost) {
  ASSERT_NE(OpenRemote(), nullptr);
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_FIXED", "Objektbeskrivning");
  ASSERT_NE(driver_.Window("RP_SITE_WIN"), nullptr);
  Click("ONQ4A_RP_WIN", "ONQ4A_RP_RETURN");
  EXPECT_EQ(driver_.Window("ONQ4A_RP_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("RP_SITE_WIN"), nullptr);
}

// The rows of both lists act on a single click (a double click opens one window), and an
// item window's Esc returns as its return button does, storing nothing.
TEST_F(ProgramWindowsTest, ListRowsActOnOneClickAndEscReturnsFromAnItem) {
  Connect();
  ASSERT_NE(OpenRemote(), nullptr);
  // The index of the row with this text. A text that is missing gives the number of rows, one past
  // the last index.
  auto rowOf = [&](const char* list, const std::string& text) {
    std::vector<std::string> rows = Rows("ONQ4A_RP_WIN", list);
    return int(std::find(rows.begin(), rows.end(), text) - rows.begin());
  };
  // Counted before the double click: the second click of the pair must not open another window, so
  // exactly one more is expected.
  const size_t windows = zafWindowManager->Count();
  ASSERT_TRUE(driver_.ClickRow("ONQ4A_RP_WIN", "ONQ4A_RP_FIXED", rowOf("ONQ4A_RP_FIXED", "Objektbeskrivning"), true));
  ASSERT_NE(driver_.Window("RP_SITE_WIN"), nullptr);
  EXPECT_EQ(zafWindowManager->Count(), windows + 1);
  auto* remote = dynamic_cast<RemoteProgramWindow*>(driver_.Window("ONQ4A_RP_WIN"));
  const std::string copied = remote->Image().SiteLocation;
  // The literal is split because a hex escape takes in all hex digits that follow it. Unsplit, the
  // "c" of "cken" would be read as part of \xa4.
  EXPECT_TRUE(driver_.Type("RP_SITE_WIN", "RP_SITE_LOC",
                           "Kvarnb\xc3\xa4"
                           "cken"));
  EXPECT_TRUE(driver_.PressFocusKey("RP_SITE_WIN", Qt::Key_Escape));
  EXPECT_EQ(driver_.Window("RP_SITE_WIN"), nullptr);
  EXPECT_EQ(std::string(remote->Image().SiteLocation), copied);

  // A single click must reach the reset question, and the no keeps everything off the link.
  bench.messages.answers = {ANSWER_NO};
  ASSERT_TRUE(driver_.ClickRow("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", rowOf("ONQ4A_RP_REAL", "Reset logger")));
  driver_.Run();
  EXPECT_EQ(Questions(), 1);
  EXPECT_EQ(bench.TakeSent(), "");
}

TEST_F(ProgramWindowsTest, CalibratingAPressureSensorPreparesItFirst) {
  Connect(Model::kQ4A);
  image_.LevelPriorities[0] = '4';  // pressure sensor B
  image_.LevelPriorities[1] = 0;
  image_.LevelPriorities[2] = 0;
  ASSERT_NE(OpenRemote(5), nullptr);
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Kalibrera " + W("Nivå") + " 1");
  const std::string sent = bench.TakeSent();
  // The sensor is prepared, then the level adjustment reads its depth.
  EXPECT_TRUE(Sent(sent, "?RP012=1"));
  // Offsets in the sent text stand for the order in time, so the smaller one went out first.
  EXPECT_LT(sent.find("?RP012=1"), sent.find("?RP006=1"));
  auto* adjust = dynamic_cast<LevelAdjustWindow*>(driver_.Window("RP_LA_WIN"));
  ASSERT_NE(adjust, nullptr);
  // Input value '4' opens the adjustment with sensor code 40.
  EXPECT_EQ(adjust->SensorCode(), 40);
}

// A window whose timer counts its ticks.
class TickingWindow : public ZafWindow {
 public:
  TickingWindow() : ZafWindow(0, 0, 200, 100) { SetStringID("TICK_WIN"); }
  ZafEventType Event(const ZafEventStruct& event) override {
    if (event.type == E_TIMER_TICK) ++ticks;
    // The tick ends here and is not passed on to the base window; all other events are.
    return event.type == E_TIMER_TICK ? event.type : ZafWindow::Event(event);
  }
  int ticks = 0;
};

// Each half minute that the sensor settles passes in the event loop with the activity
// window up: another window's timer goes on ticking, and Esc gives the calibration up.
TEST_F(ProgramWindowsTest, PressureSettlingWaitsServeTheProgramAndEscGivesUp) {
  Connect(Model::kQ4A);
  image_.LevelPriorities[0] = '4';  // pressure sensor B
  image_.LevelPriorities[1] = 0;
  ASSERT_NE(OpenRemote(5), nullptr);
  // Lets the waits inside the calibration deliver kit events, which the ticks and the Esc key
  // below depend on. It is global and is taken out again before the test ends.
  SetPumpEventsHook(PumpKitEvents);
  auto* ticking = new TickingWindow();
  zafWindowManager->Add(ticking);
  ZafTimer timer(TIMER_ON, 1000);
  zafEventManager->Add(&timer);
  timer.Event(ZafEvent(S_ADD_OBJECT, ticking));
  // Stays false once a single wait has found the activity window missing, so one look at the end
  // covers all the waits.
  bool activityUp = true;
  // The user's input comes in once a second.
  bench.clock.SetWaitHook([&](uint32_t ms) {
    activityUp = activityUp && driver_.Window("ACT_WIN") != nullptr;
    // A wait moves the clock by one second at most, so a half minute is served in about 30 steps.
    // The two waits together give about 60 ticks, and the check for 50 leaves some room.
    bench.clock.Advance(std::min(ms, 1000u));
  });
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Kalibrera " + W("Nivå") + " 1");
  EXPECT_GE(ticking->ticks, 50) << "the timer ticked through both waits";
  EXPECT_TRUE(activityUp);
  EXPECT_EQ(driver_.Window("ACT_WIN"), nullptr);
  ASSERT_NE(driver_.Window("RP_LA_WIN"), nullptr);
  // The timer is a local object, so the event manager must let go of it before the test returns.
  // Its ticks are not needed in the second run.
  zafEventManager->Subtract(&timer);
  Click("RP_LA_WIN", "RP_LA_CANCEL");
  ASSERT_EQ(driver_.Window("RP_LA_WIN"), nullptr);
  // Clears the first run's commands. Its ?RP012=1 would otherwise be found by the check after the
  // run that is given up.
  bench.TakeSent();

  // Esc a second into the first wait: nothing goes to the sensor.
  bench.clock.SetWaitHook([&](uint32_t) {
    bench.clock.Advance(1000);
    driver_.HoldInput(true);
    EXPECT_TRUE(driver_.PressKey("ACT_WIN", "", Qt::Key_Escape));
    driver_.HoldInput(false);
  });
  const uint32_t before = bench.clock.TickCount();
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Kalibrera " + W("Nivå") + " 1");
  // Taken out at once, or a later wait would go on pressing Esc in an activity window that is no
  // longer there.
  bench.clock.SetWaitHook({});
  SetPumpEventsHook(nullptr);
  // Less than 30000 ms of virtual time shows that the calibration ended within the first half
  // minute instead of sitting it out.
  EXPECT_LT(bench.clock.TickCount() - before, 30000u);
  EXPECT_FALSE(Sent(bench.TakeSent(), "?RP012=1"));
  EXPECT_EQ(driver_.Window("RP_LA_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("ACT_WIN"), nullptr);
}

// "Justera Nivå" and "Kalibrera Nivå" open together, on an instrument slow to answer: a
// tick that comes while the other window's exchange runs is skipped without a word, and
// both go on reading.
TEST_F(ProgramWindowsTest, TwoLiveWindowsAgainstALongExchangeShowNoErrors) {
  Connect(Model::kQ4A);
  image_.LevelPriorities[0] = '1';
  image_.LevelPriorities[1] = 0;
  ASSERT_NE(OpenRemote(5), nullptr);
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Justera " + W("Nivå") + " 1");
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Kalibrera " + W("Nivå") + " 1");
  ASSERT_NE(driver_.Window("RP_LA_WIN"), nullptr);
  ASSERT_NE(driver_.Window("RP_CAL_WIN"), nullptr);
  // Drops what the two windows sent on opening, so that the count at the end covers the slow
  // stretch alone.
  bench.TakeSent();
  // Each exchange serves the windows while it waits, as the program's pump does.
  SetPumpEventsHook(PumpKitEvents);
  // While an exchange waits it calls PumpEvents, which goes on to the hook set above. That is how
  // one window's tick can arrive in the middle of the other's exchange.
  platform::SetIdlePump(PumpEvents);
  simbench::SlowFront slow(*bench.instrument, bench.clock, 3500);
  bench.SetFront(&slow);
  driver_.Advance(30000, 100);
  // The slow front is a local object, so the bench is taken off it before it goes; the pumps are
  // reset as they are global.
  bench.SetFront(nullptr);
  platform::SetIdlePump({});
  SetPumpEventsHook(nullptr);
  // The text after the check is evaluated only when the check fails, and then the list has a first
  // message, so front() is not called on an empty list.
  EXPECT_TRUE(bench.messages.shown.empty()) << bench.messages.shown.front().text;
  ASSERT_NE(driver_.Window("RP_LA_WIN"), nullptr);
  ASSERT_NE(driver_.Window("RP_CAL_WIN"), nullptr);
  const std::string sent = bench.TakeSent();
  // Commands start with '?', so counting that character counts the commands sent.
  EXPECT_GE(std::count(sent.begin(), sent.end(), '?'), 4) << "both windows went on reading";
}

TEST_F(ProgramWindowsTest, ResetAndLoggerState) {
  Connect();
  ASSERT_NE(OpenRemote(), nullptr);
  bench.messages.answers = {ANSWER_NO};
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Reset logger");
  EXPECT_EQ(bench.TakeSent(), "");

  bench.messages.answers = {ANSWER_YES};
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Reset logger");
  const std::string sent = bench.TakeSent();
  EXPECT_TRUE(Sent(sent, "?RP002=00000003"));
  EXPECT_TRUE(Sent(sent, "?RP002=00000002"));
  // A reset is two state commands in a fixed order, first 3 (complete) and then 2 (running), which
  // leaves the logger in state 2.
  EXPECT_LT(sent.find("?RP002=00000003"), sent.find("?RP002=00000002"));
  EXPECT_EQ(LastMessage(), W("Logger är inställd"));
  EXPECT_EQ(bench.model->LoggerState(), 2);

  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", W("Ändra logger"));
  ASSERT_NE(driver_.Window("RP_SET_STATE_WIN"), nullptr);
  // The window opens on the state the reset left, 2, so the running option is already chosen.
  EXPECT_TRUE(driver_.Get<ZafButton>("RP_SET_STATE_WIN", "RP_SET_STATE_RUNNING")->Selected());
  Click("RP_SET_STATE_WIN", "RP_SET_STATE_COMPLETE");
  Click("RP_SET_STATE_WIN", "RP_SET_STATE_OK");
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP002=00000003"));
  EXPECT_EQ(bench.model->LoggerState(), 3);
  EXPECT_EQ(driver_.Window("RP_SET_STATE_WIN"), nullptr);
}

// There is no Connect here, so the command has no link to go out on. The user gets one message,
// and the window closes even though nothing was switched.
TEST_F(ProgramWindowsTest, SamplerSwitchWithoutAConnectionShowsWhy) {
  ASSERT_NE(OpenRemote(), nullptr);
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Skifta provtagare");
  ASSERT_NE(driver_.Window("RP_TOGGLE_SAMP_WIN"), nullptr);
  Click("RP_TOGGLE_SAMP_WIN", "RP_TOGGLE_SAMP_OK");
  EXPECT_EQ(bench.messages.shown.size(), 1u);
  EXPECT_EQ(driver_.Window("RP_TOGGLE_SAMP_WIN"), nullptr);
}

TEST_F(ProgramWindowsTest, ClockReadsOnceAndSetsTheEnteredTime) {
  Connect();
  ASSERT_NE(OpenRemote(), nullptr);
  ChooseText("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", "Ange tid/datum");
  ASSERT_NE(driver_.Window("RP_SET_TIME_WIN"), nullptr);
  driver_.Advance(3500, 100);
  const std::string reads = bench.TakeSent();
  // Compared whole and not searched, so a second reading within the 3.5 seconds would fail the
  // test.
  EXPECT_EQ(reads, "?WHO\n\r");
  auto* logger = driver_.Get<ZafDate>("RP_SET_TIME_WIN", "RP_SET_TIME_LOGGER_DATE");
  ASSERT_NE(logger, nullptr);
  EXPECT_EQ(logger->DateValue().year, 2026);
  for (const char* field :
       {"RP_SET_TIME_NEW", "RP_SET_TIME_USE_USER", "RP_SET_TIME_PC_DATE", "RP_SET_TIME_PC_TIME",
        "RP_SET_TIME_LOGGER_DATE", "RP_SET_TIME_LOGGER_TIME", "RP_SET_TIME_NEW_DATE", "RP_SET_TIME_NEW_TIME"})
    EXPECT_TRUE(ShowsWholeText(driver_.Child("RP_SET_TIME_WIN", field))) << "the whole date and time show";

  driver_.Get<ZafDate>("RP_SET_TIME_WIN", "RP_SET_TIME_NEW_DATE")->SetDateValue({2005, 12, 31});
  driver_.Get<ZafTime>("RP_SET_TIME_WIN", "RP_SET_TIME_NEW_TIME")->SetTimeValue({7, 5, 0});
  bench.messages.answers = {ANSWER_NO};
  Click("RP_SET_TIME_WIN", "RP_SET_TIME_OK");
  // After a no the window stays open with the entered values, so the second OK sends them without
  // new typing.
  EXPECT_EQ(bench.TakeSent(), "");
  ASSERT_NE(driver_.Window("RP_SET_TIME_WIN"), nullptr);
  bench.messages.answers = {ANSWER_YES};
  Click("RP_SET_TIME_WIN", "RP_SET_TIME_OK");
  // The command has the month first, a two-digit year and no seconds: 31 December 2005 at 7:05
  // becomes 12/31/05,07:05.
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP001=12/31/05,07:05"));
  EXPECT_EQ(LastMessage(), W("Logger är inställd"));
  EXPECT_EQ(driver_.Window("RP_SET_TIME_WIN"), nullptr);
}

TEST_F(ProgramWindowsTest, LevelAdjustReadsConvertsAndWrites) {
  Connect(Model::kQ4A);
  image_.LevelUnits = 9;  // feet
  image_.LevelPriorities[0] = '1';
  RemoteProgramWindow* w = OpenRemote(5);
  ASSERT_NE(w, nullptr);
  w->Image().LevelUnits = 9;
  // Rows count from 0, and for this model the clock and the sampler switch come before the first
  // level item.
  EXPECT_TRUE(driver_.ChooseRow("ONQ4A_RP_WIN", "ONQ4A_RP_REAL", 2));  // Justera Nivå 1
  driver_.Run();
  ASSERT_NE(driver_.Window("RP_LA_WIN"), nullptr);
  driver_.Advance(100);
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP004=0"));
  EXPECT_FALSE(driver_.Get<ZafReal>("RP_LA_WIN", "RP_LA_CURR")->Text().empty());
  driver_.Advance(4100, 100);
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP004=0"));  // re-read every 4 s
  EXPECT_TRUE(driver_.Type("RP_LA_WIN", "RP_LA_NEW", "1"));
  Click("RP_LA_WIN", "RP_LA_OK");
  // The entry is in the window's unit but goes out in centimetres with six decimals: 1 foot is
  // 30.48 cm.
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP005=30.480000"));
  EXPECT_EQ(driver_.Window("RP_LA_WIN"), nullptr);
}

TEST_F(ProgramWindowsTest, PressureRangeIsCheckedBeforeSending) {
  Connect(Model::kQ4A);
  int32_t inches = 7;
  OpenLevelAdjustWindow(&inches, 30);
  driver_.Advance(100);
  bench.TakeSent();
  EXPECT_TRUE(driver_.Type("RP_LA_WIN", "RP_LA_NEW", "6"));
  Click("RP_LA_WIN", "RP_LA_OK");
  // The limit is tried in inches from both sides: 6 is refused with the window left open for
  // another try, while 6.01 passes and is sent as 6.01 x 2.54 = 15.2654 cm.
  EXPECT_FALSE(Sent(bench.TakeSent(), "?RP007="));
  ASSERT_NE(driver_.Window("RP_LA_WIN"), nullptr);
  EXPECT_TRUE(driver_.Type("RP_LA_WIN", "RP_LA_NEW", "6.01"));
  Click("RP_LA_WIN", "RP_LA_OK");
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP007=15.265400"));
}

TEST_F(ProgramWindowsTest, CalibrationHandsOverToTheLevelAdjustment) {
  Connect(Model::kQ4A);
  int32_t cm = 8;
  OpenCalibrationWindow(&cm, 11);
  driver_.Advance(100);
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP008=0"));
  // Without a method the temperature is sent and the window stays.
  Click("RP_CAL_WIN", "RP_CAL_OK");
  EXPECT_TRUE(Sent(bench.TakeSent(), "?RP009="));
  EXPECT_EQ(LastMessage(), W("Välj kalibreringsmetod"));
  Click("RP_CAL_WIN", "RP_CAL_SEL_SENSOR");
  Click("RP_CAL_WIN", "RP_CAL_OK");
  auto* adjust = dynamic_cast<LevelAdjustWindow*>(driver_.Window("RP_LA_WIN"));
  ASSERT_NE(adjust, nullptr);
  // The calibration was opened with code 11 and hands on code 10, not its own.
  EXPECT_EQ(adjust->SensorCode(), 10);
  Click("RP_LA_WIN", "RP_LA_CANCEL");
  EXPECT_EQ(driver_.Window("RP_LA_WIN"), nullptr);
  EXPECT_EQ(driver_.Window("RP_CAL_WIN"), nullptr);
}

TEST_F(ProgramWindowsTest, TemplateEditorRoundTripAndRefusals) {
  services_.openTemplateModelWindow();
  driver_.Run();
  ASSERT_NE(driver_.Window("LOGGER_WIN"), nullptr);
  EXPECT_TRUE(driver_.Get<ZafButton>("LOGGER_WIN", "LOGGER_LBL_Q6A")->Selected());

  Click("LOGGER_WIN", "LOGGER_LBL_Q1A");
  Click("LOGGER_WIN", "LOGGER_OK");
  EXPECT_EQ(LastMessage(), "Funktion ej inlaggd");
  // Model Q1A has no editor, so only the message comes. The model window stays open, and another
  // model can be chosen in it at once.
  EXPECT_EQ(driver_.Window("EDIT_Q6A_WIN"), nullptr);

  Click("LOGGER_WIN", "LOGGER_LBL_Q2A");
  Click("LOGGER_WIN", "LOGGER_OK");
  auto* editor = dynamic_cast<ProgramEditorWindow*>(driver_.Window("EDIT_Q6A_WIN"));
  ASSERT_NE(editor, nullptr);
  // The editor window has the same name for all models tried here, so the model code is what tells
  // them apart.
  EXPECT_EQ(editor->ModelCode(), 2);
  EXPECT_EQ(editor->Image().LevelPriorities[0], '3');

  // Save, change, load: the saved program comes back.
  editor->Image().SiteId = 1234;
  const std::string saved = Packed(editor->Image());
  const std::string path = dirs_.Home() + "/V\xC3\xA4st d\xC3\xA4mm \xC3\xA5";  // "Väst dämm å"
  chooser_.Accept(path);
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_SAVE");
  ASSERT_EQ(chooser_.asked.size(), 1u);
  // The file pattern follows the chosen model. The path was given without an ending, and the save
  // adds .Q2A to it.
  EXPECT_EQ(chooser_.asked[0].file.filters.at(0).pattern, "*.Q2A");
  EXPECT_EQ(LastMessage(), "Data sparad till fil");
  // Changed after the save, so that the load has something to bring back; otherwise a load that
  // did nothing would pass too.
  editor->Image().SiteId = 99;
  EXPECT_TRUE(std::filesystem::is_regular_file(path + ".Q2A"));
  chooser_.Accept(path + ".Q2A");
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_LOAD");
  EXPECT_EQ(Packed(editor->Image()), saved);

  // A save that cannot be written says so; cancelling does nothing.
  const size_t shown = bench.messages.shown.size();
  // The folder does not exist, so the file cannot be written. One message is expected, naming the
  // full path with its added ending.
  chooser_.Accept(dirs_.Home() + "/saknas \xC3\xB6/V\xC3\xA4st d\xC3\xA4mm \xC3\xA5");
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_SAVE");
  ASSERT_EQ(bench.messages.shown.size(), shown + 1);
  EXPECT_NE(
      LastMessage().find(testsupport::Shown(dirs_.Home() + "/saknas \xC3\xB6/V\xC3\xA4st d\xC3\xA4mm \xC3\xA5.Q2A")),
      std::string::npos)
      << LastMessage();
  chooser_.Cancel();
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_LOAD");
  EXPECT_EQ(bench.messages.shown.size(), shown + 1);

  // The all-settings view is a snapshot and may outlive its editor.
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_VIEW");
  ASSERT_NE(driver_.Window("VIEW_Q6A_WIN"), nullptr);
  EXPECT_FALSE(Rows("VIEW_Q6A_WIN", "VIEW_Q6A_INFO").empty());
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_RETURN");
  EXPECT_EQ(driver_.Window("EDIT_Q6A_WIN"), nullptr);
  ASSERT_NE(driver_.Window("VIEW_Q6A_WIN"), nullptr);
  Click("VIEW_Q6A_WIN", "VIEW_Q6A_OK");
  EXPECT_EQ(driver_.Window("VIEW_Q6A_WIN"), nullptr);
}

// The model is chosen with the keys alone: the focus starts on the chosen option, the
// arrows move the choice, and Return opens the editor on it.
TEST_F(ProgramWindowsTest, TemplateModelIsChosenWithTheArrowsAndReturn) {
  services_.openTemplateModelWindow();
  driver_.Run();
  ASSERT_NE(driver_.Window("LOGGER_WIN"), nullptr);
  EXPECT_EQ(driver_.FocusWidget("LOGGER_WIN"), driver_.Child("LOGGER_WIN", "LOGGER_LBL_Q6A")->Widget());
  struct Step {
    int key;
    const char* chosen;
  } steps[] = {{Qt::Key_Down, "LOGGER_LBL_Q7A"}, {Qt::Key_Up, "LOGGER_LBL_Q6A"}, {Qt::Key_Up, "LOGGER_LBL_Q5A"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.chosen);
    ASSERT_TRUE(driver_.PressFocusKey("LOGGER_WIN", s.key));
    EXPECT_TRUE(driver_.Get<ZafButton>("LOGGER_WIN", s.chosen)->Selected());
    EXPECT_FALSE(driver_.Get<ZafButton>("LOGGER_WIN", "LOGGER_LBL_Q1A")->Selected());
  }
  ASSERT_TRUE(driver_.PressFocusKey("LOGGER_WIN", Qt::Key_Return));
  auto* editor = dynamic_cast<ProgramEditorWindow*>(driver_.Window("EDIT_Q6A_WIN"));
  ASSERT_NE(editor, nullptr);
  // Q5A has model code 6, so the code is not simply the digit in the name, although for Q2A the
  // two agree.
  EXPECT_EQ(editor->ModelCode(), 6);
}

// The all-settings view shows its longest line, an alarm with its unit, whole.
TEST_F(ProgramWindowsTest, SettingsViewShowsItsLinesWhole) {
  auto* editor = new ProgramEditorWindow(7);
  zafWindowManager->Add(editor);
  ProgramImage& image = editor->Image();
  image.AlarmChnlType[0] = 11;
  image.AlarmTriggerType[0] = 2;
  image.AlarmActionType[0] = 0x20;
  // Many digits make the alarm line long. The values are set before the view is opened, because it
  // shows a snapshot of the image.
  image.AlarmTripVal[0] = 123456.75f;
  image.AlarmDeadBand[0] = 12345.5f;
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_VIEW");
  ASSERT_NE(driver_.Window("VIEW_Q6A_WIN"), nullptr);
  auto* view = qobject_cast<QAbstractItemView*>(driver_.Child("VIEW_Q6A_WIN", "VIEW_Q6A_INFO")->Widget());
  ASSERT_NE(view, nullptr);
  int longest = 0;
  for (int r = 0; r < view->model()->rowCount(); ++r) {
    const QString line = view->model()->index(r, 0).data().toString().trimmed();
    longest = std::max(longest, view->fontMetrics().horizontalAdvance(line));
  }
  // The lines are measured in the view's own font against the viewport, the space really left for
  // the rows.
  EXPECT_LE(longest, view->viewport()->width());
  Click("VIEW_Q6A_WIN", "VIEW_Q6A_OK");
  Click("EDIT_Q6A_WIN", "EDIT_Q6A_RETURN");
}

TEST_F(ProgramWindowsTest, SiteWindowStoresInRangeAndRefusesControlCharacters) {
  auto* editor = new ProgramEditorWindow(7);
  zafWindowManager->Add(editor);
  editor->Image().SiteId = 5;
  ChooseText("EDIT_Q6A_WIN", "EDIT_Q6A_FIXED", "Objektbeskrivning");
  ASSERT_NE(driver_.Window("RP_SITE_WIN"), nullptr);

  // Too large an id: the location is stored, the id kept, the window stays.
  EXPECT_TRUE(driver_.Type("RP_SITE_WIN", "RP_SITE_LOC", std::string(40, 'x')));
  EXPECT_TRUE(driver_.Type("RP_SITE_WIN", "RP_SITE_ID", "100000000"));
  Click("RP_SITE_WIN", "RP_SITE_OK");
  EXPECT_EQ(editor->Image().SiteId, 5);
  // Of the 40 characters typed, 30 are stored.
  EXPECT_EQ(std::string(editor->Image().SiteLocation), std::string(30, 'x'));
  ASSERT_NE(driver_.Window("RP_SITE_WIN"), nullptr);

  // A control character in the location is refused before anything is stored.
  driver_.Get<ZafString>("RP_SITE_WIN", "RP_SITE_LOC")->SetText("SOUTH\r?RP002=00000003");
  // The id is valid this time, the largest allowed, so the refusal can only come from the
  // location; the id staying at 5 shows that nothing was stored.
  EXPECT_TRUE(driver_.Type("RP_SITE_WIN", "RP_SITE_ID", "99999999"));
  Click("RP_SITE_WIN", "RP_SITE_OK");
  EXPECT_EQ(editor->Image().SiteId, 5);
  ASSERT_NE(driver_.Window("RP_SITE_WIN"), nullptr);

  // Split as the "D" of "DRA" is a hex digit and would be taken into the \x96 before it.
  EXPECT_TRUE(driver_.Type("RP_SITE_WIN", "RP_SITE_LOC",
                           "S\xC3\x96"
                           "DRA D\xC3\x84MM \xC3\x85"));
  Click("RP_SITE_WIN", "RP_SITE_OK");
  EXPECT_EQ(editor->Image().SiteId, 99999999);
  // Typed as UTF-8, the location is stored in the image as Windows-1252.
  EXPECT_EQ(std::string(editor->Image().SiteLocation), W("S\xC3\x96"
                                                         "DRA D\xC3\x84MM \xC3\x85"));
  EXPECT_EQ(driver_.Window("RP_SITE_WIN"), nullptr);
}

}  // namespace
