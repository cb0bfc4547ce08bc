// The link end to end against the simulated instruments on the bench: COM1 is end 0 of a fake port
// pair in virtual time; the simulator serves end 1, on a direct cable or behind the
// simulated modem.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fluvian/link/CallInReport.h"
#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/bench/LinkBench.h"
#include "tools/instsim/instrument/CallingInstrument.h"

namespace {

using instsim::Model;

// A calling instrument behind the modem: plays its call script once connected.
class Simulated : public ::testing::Test {
 protected:
  // An instrument on a direct cable; the link opened on it.
  int Direct(const instsim::InstrumentOptions& options) {
    // The instrument is on the cable before the port opens, because the open waits for the line
    // signals of the far end.
    bench.Direct(options);
    return bench.OpenDirect();
  }

  simbench::LinkBench bench;
};

TEST_F(Simulated, IdentifiesEveryModel) {
  struct Case {
    Model model;
    LoggerType type;
  } cases[] = {{Model::kQ1A, LOGGER_Q1A}, {Model::kQ1D, LOGGER_Q1D}, {Model::kQ2A, LOGGER_Q2A},
               {Model::kQ2B, LOGGER_Q2B}, {Model::kQ3A, LOGGER_Q3A}, {Model::kQ4A, LOGGER_Q4A},
               {Model::kQ5A, LOGGER_Q5A}, {Model::kQ6A, LOGGER_Q6A}, {Model::kQ9A, LOGGER_Q9A}};
  for (const auto& c : cases) {
    instsim::InstrumentOptions o;
    o.model = c.model;
    ASSERT_EQ(Direct(o), 0) << instsim::ModelName(c.model);
    // Starts as a type that is not among the cases, so a match shows that IdentifyLogger() set it.
    LoggerType type = LOGGER_Q7A;
    EXPECT_EQ(IdentifyLogger(type), 0) << instsim::ModelName(c.model);
    EXPECT_EQ(type, c.type) << instsim::ModelName(c.model);
    // A logger is no PdxI, and the query answers 3 rather than 0.
    EXPECT_EQ(IdentifyPdxI(), 3);
    ClosePort();
  }
  instsim::InstrumentOptions o;
  o.model = Model::kPdxI;
  ASSERT_EQ(Direct(o), 0);
  EXPECT_EQ(IdentifyPdxI(), 0);
  ClosePort();
  o.model = Model::kPdxII;
  ASSERT_EQ(Direct(o), 0);
  EXPECT_EQ(IdentifyPdxII(), 0);
}

TEST_F(Simulated, SecurityWithAShuffledTransferForm) {
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Fluvian\\Security";
  platform::SettingsStore::WriteString(key, "Password Permutation", "30716254");
  platform::SettingsStore::WriteString(key, "Password Offsets", "1,2,3,0,4,1,2,3");
  instsim::InstrumentOptions o;
  o.secured = true;
  o.password = "24681357";
  ASSERT_EQ(Direct(o), 0);
  SecuritySession session;
  ASSERT_EQ(session.QueryState(), 0);
  EXPECT_EQ(session.State(), SECURITY_SECURED);
  // The session gives the password in the form the instrument was set up with, although a shuffled
  // digit order and offsets are in force for the transfer.
  EXPECT_EQ(session.Password(), "24681357");
  EXPECT_EQ(session.SetSecure(false), 0);
  // The simulated instrument is asked directly, so the change is seen at the far end and not just
  // in the session. State() is read again only after a new QueryState().
  EXPECT_FALSE(bench.model->Secured());
  EXPECT_EQ(session.QueryState(), 0);
  EXPECT_EQ(session.State(), SECURITY_UNSECURED);
  EXPECT_EQ(session.SetPassword("11223344"), 0);
  EXPECT_EQ(bench.model->Password(), "11223344");
  EXPECT_EQ(session.SetSecure(true), 0);
  EXPECT_TRUE(bench.model->Secured());
}

TEST_F(Simulated, MemoryDownloadOfADataTransferUnitLoadsClean) {
  for (bool chall : {true, false}) {
    instsim::InstrumentOptions o;
    o.model = Model::kPdxII;
    o.answersChall = chall;
    ASSERT_EQ(Direct(o), 0);
    // Each pass has its own directory, so the single file expected below can only come from that
    // pass.
    std::string dir = bench.dirs.Path(chall ? "chall" : "all");
    std::filesystem::create_directories(dir);
    ASSERT_EQ(CurrentLink()->SendCellCommand(0), 0);
    ASSERT_EQ(CurrentLink()->DownloadMemory(platform::FilePath(dir), 1, 2), 0) << chall;
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path().string());
    // Fatal, since the first entry is used next and an empty list has none.
    ASSERT_EQ(files.size(), 1u);
    SiteFile f;
    ASSERT_TRUE(f.Load(platform::FilePath(files[0]))) << files[0];
    EXPECT_EQ(f.LastValidationSeverity(), 0);
    ChannelList channels;
    ASSERT_TRUE(f.GetChannels(channels));
    EXPECT_GT(channels.Count(), 0u);
    SoftwareRecord sw;
    ASSERT_TRUE(f.GetSoftware(sw));
    ClosePort();
  }
  // Covers both passes: neither the downloads nor the loading may put up a message.
  EXPECT_TRUE(bench.messages.shown.empty());
}

// The upload's temporary file lives in TMPDIR; the transfer takes its path whole, so a
// blank, comma, semicolon or tab in it changes nothing.
TEST_F(Simulated, UploadsAProgramWhateverTheTemporaryDirectoryHolds) {
  const std::string tmp = bench.dirs.Path("tmp dir,one;two\tthree");
  testsupport::MakeDirs(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);  // TestDirs puts it back
  instsim::InstrumentOptions options;
  ASSERT_EQ(Direct(options), 0);
  // A copy taken before the upload. The instrument is sent its own program and must hold the same
  // bytes afterwards.
  const std::vector<uint8_t> program = bench.model->Program().Bytes();
  EXPECT_EQ(0, CurrentLink()->SendProgram(program.data(), uint32_t(program.size()), options.programRevision));
  EXPECT_EQ(program, bench.model->Program().Bytes());
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

TEST_F(Simulated, ThroughTheModem) {
  instsim::InstrumentOptions o;
  o.model = Model::kQ4A;
  // Kept as a reference so that faults can be switched on while the call is up.
  instsim::InstrumentModel& model = bench.ThroughModem(o);
  ASSERT_EQ(bench.OpenModem("&FS7=90S37=9S11=50"), 0);
  LoggerType type = LOGGER_Q7A;
  EXPECT_EQ(IdentifyLogger(type), 0);
  EXPECT_EQ(type, LOGGER_Q4A);
  // The instrument drops the call in the middle of an exchange: the line is gone.
  instsim::FaultSwitches drop;
  drop.drop = instsim::LineDrop::kCarrier;
  model.SetFaults(drop);
  // 41 is RC_NOT_CONNECTED, and the call is gone with it, so the next step has to dial again.
  EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 30000, "DONE", true), 41);
  ASSERT_EQ(bench.OpenModem("&FS7=90S37=9S11=50"), 0);
  // The carrier goes while a reply is awaited and no modem text tells of it: the loss
  // ends the wait at once, not the reply's time-out.
  instsim::FaultSwitches silent;
  silent.reply = instsim::ReplyFault::kSilent;
  model.SetFaults(silent);
  const uint32_t start = bench.clock.TickCount();
  // Runs while the link waits. After 1000 ms it takes the carrier away; the 90-second reply
  // time-out against the 5-second bound shows which of the two ended the wait.
  bench.ui.onPump = [&] {
    if (bench.clock.TickCount() - start >= 1000) bench.pair.SetDrivenLine(1, platform::kLineCd, false);
  };
  EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 90000, "DONE", true), 41);
  EXPECT_LT(bench.clock.TickCount() - start, 5000u);
  // Cleared before the port closes and the next call begins, or it would go on dropping the
  // carrier at every wait.
  bench.ui.onPump = nullptr;
  ClosePort();
  EXPECT_EQ(bench.pair.ModemLines(0) & platform::kLineCd, 0u);  // hung up

  // Without modem lines the carrier always reads present: the modem's "NO CARRIER" line
  // tells of the dropped call.
  bench.WithoutModemLines();
  ASSERT_EQ(bench.OpenModem("&FS7=90S37=9S11=50"), 0);
  const uint32_t quietStart = bench.clock.TickCount();
  // The instrument is still set to stay silent, so no reply can end this wait before the modem
  // hangs up.
  bench.ui.onPump = [&] {
    if (bench.clock.TickCount() - quietStart >= 1000) bench.modem->RemoteHangUp();
  };
  EXPECT_EQ(CurrentLink()->SendCommand("?CURR", 90000, "DONE", true), 41);
  EXPECT_LT(bench.clock.TickCount() - quietStart, 5000u);
  bench.ui.onPump = nullptr;
  ClosePort();
  // Gives the port its modem lines back for the dial that follows.
  bench.pair.SetNoModemLines(0, false);

  bench.modem->SetDialOutcome(instsim::DialOutcome::kBusy);
  EXPECT_EQ(bench.OpenModem(), 50);
  EXPECT_EQ(CurrentLink(), nullptr);
}

TEST_F(Simulated, CallInThroughTheModemKeepsFiftyEvents) {
  instsim::CallInScript script = instsim::DefaultCallInScript();
  script.events.clear();
  // One event more than the report keeps. Each carries its number in the float value, for example
  // 50.5 for the fiftieth, so a kept event can be told from its neighbours.
  for (int i = 1; i <= 51; ++i) {
    instsim::CallInEvent e;
    e.eventId = i;
    e.ints = "1,15," + std::to_string(i % 2);
    e.floats = std::to_string(i) + ".5";
    script.events.push_back(e);
  }
  instsim::CallingInstrumentSim caller(instsim::CallSteps(script));
  instsim::HayesModemSim& modem = bench.Modem(&caller);
  ASSERT_EQ(OpenAnswerPort(0, 9600, "&F", 45), 0);
  modem.IncomingCall();
  // The simulated modem is polled by hand after each half second of virtual time. The 100 rounds
  // limit the wait to 50 seconds; the assertion after the loop catches a call that never
  // connected.
  for (int i = 0; i < 100 && !CurrentLink()->CarrierPresent(); ++i) bench.clock.Sleep(500), modem.Poll();
  ASSERT_TRUE(CurrentLink()->CarrierPresent());
  CallInReport report;
  int count = 0;
  EXPECT_EQ(CurrentLink()->ReadCallInReport(report, count), 0);
  EXPECT_EQ(count, 50);
  EXPECT_NE(report.siteId.find("00000042"), std::string::npos) << report.siteId;
  // Index 49 is the fiftieth event. Its number shows that the fifty-first was the one dropped, not
  // an earlier one.
  EXPECT_NE(report.events[49].eventId.find("50"), std::string::npos) << report.events[49].eventId;
  EXPECT_NE(report.events[49].floatValue.find("50.5"), std::string::npos) << report.events[49].floatValue;
  EXPECT_EQ(CurrentLink()->StopAnswerMode(), 0);
}

// Each way of opening a link (cable, dial-out, answer mode) writes its opening, its
// exchange and its close to the I/O log.
TEST_F(Simulated, EveryWayOfOpeningWritesTheIoLog) {
  ProgramSettings.ioLogEnabled = 1;
  // Makes the first open start a new log file; the two later opens append to it, which the counts
  // of three below rely on.
  IoLogResetRun();
  instsim::InstrumentOptions o;
  o.model = Model::kQ4A;
  LoggerType type = LOGGER_Q7A;
  bench.Direct(o);
  ASSERT_EQ(bench.OpenDirect(), 0);
  EXPECT_EQ(IdentifyLogger(type), 0);
  ClosePort();
  bench.ThroughModem(o);
  ASSERT_EQ(bench.OpenModem("&F"), 0);
  EXPECT_EQ(IdentifyLogger(type), 0);
  ClosePort();
  instsim::CallingInstrumentSim caller(instsim::CallSteps(instsim::DefaultCallInScript()));
  instsim::HayesModemSim& modem = bench.Modem(&caller);
  ASSERT_EQ(OpenAnswerPort(0, 9600, "&F", 45), 0);
  modem.IncomingCall();
  // Waits for CallComing() and not for the carrier: ReadCallInReport() takes the call from there.
  for (int i = 0; i < 100 && !CurrentLink()->CallComing(); ++i) bench.Run(500);
  CallInReport report;
  int count = 0;
  EXPECT_EQ(CurrentLink()->ReadCallInReport(report, count), 0);
  // Closed before the log is read, so that the third Port Closed line is in it.
  ClosePort();

  const std::string log = testsupport::ReadFile(IoLogPathIn(platform::FilePath(bench.dirs.Home())).Utf8());
  for (const char* line :
       {"Opening Port: 0 - Baud: 19200  TimeOut(secs): 90\r\n",
        "Opening Port: 0 - Baud: 9600  Modem: Modem  Init: &F  Phone#: 5551234 TimeOut(secs): 60\r\n",
        "Opening Port: 0 - Baud: 9600  Modem: Generic  Init: &F  Answer TimeOut(secs): 45\r\n",
        "Sent Command: \"BROOKLETII<CR><LF>\""})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Counts every occurrence, stepping on by one character after each match.
  auto count_of = [&](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  // One ?WHO for each IdentifyLogger() call, over the cable and over the dialled line; the
  // answered call sends none.
  EXPECT_EQ(count_of("Sent Command: \"?WHO"), 2);
  EXPECT_EQ(count_of("Port Opened\r\n"), 3);
  EXPECT_EQ(count_of("Port Closed\r\n"), 3);
}

}  // namespace
