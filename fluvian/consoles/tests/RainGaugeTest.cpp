/*
 * Runs the rain gauge logger's exchanges, its download and its site file writer against a
 * simulated logger. In the fixture's tests the program holds end 0 of a port pair and the
 * simulator end 1, and waits pass in virtual time, so time-outs can be measured. A typical test
 * loads records into the simulator, runs an exchange or a whole download, then compares the
 * result, the simulator's command log, the messages shown and the files left in the data
 * directory. One test goes over a pseudo-terminal in real time instead, and the last one damages
 * the logger's answers byte by byte.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "fluvian/consoles/RainGaugeDownload.h"
#include "fluvian/consoles/RainGaugeLogger.h"
#include "fluvian/consoles/tests/ConsoleTestSupport.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/PtyMasterDevice.h"
#include "tools/instsim/bench/LinkBench.h"

using platform::LocalTime;

namespace {

// DateTime takes the year in two digits, so 2026 becomes 26; seconds are dropped.
DateTime ToDateTime(const LocalTime& t) {
  return DateTime(uint16_t(t.month), uint16_t(t.day), uint16_t(t.year % 100), uint16_t(t.hour), uint16_t(t.minute));
}

// The whole text must equal the table's entry, so a message with a path or other text added to it
// is not found.
bool HasMessage(const RecordingMessageUi& ui, int slot) {
  return std::any_of(ui.shown.begin(), ui.shown.end(),
                     [&](const RecordingMessageUi::Shown& m) { return m.text == LangText(slot); });
}

// Esc pressed after a number of pumps.
struct EscAfter : RainGaugeUi {
  // Pumps left before the abort. The test is for below zero, so EscAfter(1500) asks to stop from
  // pump 1501 on.
  int pumps;
  explicit EscAfter(int n) : pumps(n) {}
  void Pump() override { --pumps; }
  bool AbortRequested() override { return pumps < 0; }
};

// The simulated logger on the bench's COM1, in virtual time.
class RainGauge : public ::testing::Test {
 protected:
  // The download compares its data with the logger's clock, so tests whose records must end "now"
  // count back from this time.
  RainGauge() : bench_(LocalTime{2026, 5, 20, 12, 0, 0, 0, 3}) {}

  instsim::RainGaugeSim& Sim(const instsim::RainGaugeConfig& config = {}) { return bench_.RainGauge(config); }

  // Call this before the download. The returned path is what the tests use to name the expected
  // file or to show that none was left.
  std::string DataDir() {
    std::string dir = bench_.dirs.Path("data");
    EXPECT_EQ(SetDataDir(platform::FilePath(dir)), 0);
    return dir;
  }

  simbench::LinkBench bench_;
};

TEST_F(RainGauge, OpensTheLineAtFourThousandEightHundredOddTwoStopBits) {
  Sim();
  {
    // The inner scope ends the logger's life, and with it closes the port, before the line history
    // is read again below.
    RainGaugeLogger logger(0);
    ASSERT_EQ(logger.OpenError(), 0);
    auto lines = bench_.pair.LineHistory(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (platform::LineParams{4800, 'O', 8, 2}));
  }
  // Closing puts the line back as it was before.
  auto lines = bench_.pair.LineHistory(0);
  EXPECT_NE(lines.back(), (platform::LineParams{4800, 'O', 8, 2}));

  // A port that cannot be opened: every exchange fails at once, and the user learns
  // the device and the system's reason instead of a silent logger.
  for (auto [err, reason] : {std::pair{ENOENT, "No such file or directory"}, std::pair{EACCES, "dialout group"}}) {
    SCOPED_TRACE(reason);
    // The init capture copies `err`, since a structured binding cannot be captured by its plain
    // name before C++20.
    platform::SetComDeviceOpener([err = err](int, int& e) {
      e = err;
      return std::unique_ptr<platform::SerialDevice>();
    });
    bench_.messages.shown.clear();
    // Port numbers count from 0, so 3 is the device /dev/ttyS3.
    RainGaugeLogger missing(3);
    EXPECT_NE(missing.OpenError(), 0);
    EXPECT_EQ(missing.WakeUp(), -1);
    const uint32_t start = bench_.clock.TickCount();
    EXPECT_EQ(missing.Download(), -1);
    EXPECT_EQ(missing.ClearMemory(), 1);
    // Three exchanges together take under a second of virtual time, while a silent logger alone
    // costs at least four: with no open port nothing may wait for a beacon.
    EXPECT_LT(bench_.clock.TickCount() - start, 1000u);
    // Opening and the three failed calls give two messages in all, the first being the reason for
    // the failed opening. ClearMemory reports failure as 1, the other two as -1.
    ASSERT_EQ(bench_.messages.shown.size(), 2u);
    EXPECT_EQ(bench_.messages.shown[0].text, missing.OpenFailureText());
    EXPECT_NE(bench_.messages.shown[0].text.find("/dev/ttyS3"), std::string::npos) << bench_.messages.shown[0].text;
    EXPECT_NE(bench_.messages.shown[0].text.find(reason), std::string::npos) << bench_.messages.shown[0].text;
  }
}

TEST_F(RainGauge, WakeUpNeedsTheBeaconAndTheAwakeAnswer) {
  struct Case {
    const char* name;
    bool silent;
    uint8_t answer;
    int result;
  } cases[] = {{"awake", false, 0x11, 0}, {"silent", true, 0x11, -1}, {"wrong answer", false, 0x12, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& sim = Sim();
    sim.SetSilent(c.silent);
    sim.SetWakeAnswer(c.answer);
    RainGaugeLogger logger(0);
    // Taking the written bytes also empties the store, so `sent` below holds just what this WakeUp
    // wrote.
    bench_.pair.TakeWritten(0);
    uint32_t t0 = bench_.clock.TickCount();
    EXPECT_EQ(logger.WakeUp(), c.result);
    uint32_t took = bench_.clock.TickCount() - t0;
    std::string sent = bench_.pair.TakeWritten(0);
    if (c.silent) {
      EXPECT_EQ(sent, "");  // nothing is sent to a logger that never beaconed
      EXPECT_GE(took, 4000u);
    } else {
      // The beacon is answered with a single zero byte. The "wrong answer" case gets this far too
      // and fails only on what comes back.
      EXPECT_EQ(sent, std::string(1, '\0'));
    }
    // Success or not, the call is over within 5.5 seconds.
    EXPECT_LT(took, 5500u);
  }
}

// The logger's exchanges are exchanges like the link's: while one serves the windows no
// window can start a link exchange, and none starts while another serves them.
TEST_F(RainGauge, OneExchangeAtATimeWithTheLink) {
  struct PumpOpens : RainGaugeUi {
    int opened = -1;
    void Pump() override {
      // Tries the link once, at the first pump, which runs while WakeUp is still waiting. Later
      // pumps leave the first result standing.
      if (opened == -1) opened = OpenDirectPort(0, 19200, 90);
    }
  } pump;
  Sim();
  {
    RainGaugeLogger logger(0, &pump);
    EXPECT_EQ(logger.WakeUp(), 0);
    EXPECT_EQ(pump.opened, RC_EXCHANGE_RUNNING);
    EXPECT_EQ(CurrentLink(), nullptr);
    EXPECT_TRUE(bench_.messages.shown.empty());  // the port was never tried

    bench_.pair.TakeWritten(0);
    // Stands for another exchange that is serving the windows. WakeUp must then refuse before it
    // writes a single byte.
    ServingWindows serving;
    EXPECT_EQ(logger.WakeUp(), -1);
    EXPECT_EQ(bench_.pair.TakeWritten(0), "");
  }
}

TEST_F(RainGauge, StatusBlockWithADoubledDleKeepsItsFields) {
  instsim::RainGaugeConfig config;
  // The literal is in two parts because a hex escape takes every hex digit after it: "\x10dal"
  // would be read as the escape \x10da followed by "l".
  config.siteText = std::string("Bro\x10") + "dal \366st";
  config.startMode = 'B';
  config.intervalLetter = 'E';
  config.memoryMode = 'B';
  config.furtherMode = 'Z';
  Sim(config);
  RainGaugeLogger logger(0);

  ASSERT_EQ(logger.ReadStatus(), 0);
  // 0x10 also begins the frame marks 0x10 0x02 and 0x10 0x03, so a 0x10 among the data is sent
  // twice and must come back as one.
  EXPECT_NE(bench_.pair.TakeWritten(1).find("\x10\x10"), std::string::npos);  // doubled on the wire
  const RainGaugeStatus& s = logger.Status();
  EXPECT_EQ(s.siteText, config.siteText);
  EXPECT_EQ(s.startModeText, "1");
  // Status() gives the interval in minutes, 5 for the letter 'E'. StatusField gives "3" for the
  // same letter, so the two values must not be mixed.
  EXPECT_EQ(s.interval, 5);
  EXPECT_EQ(s.memoryModeText, "1");
  EXPECT_EQ(s.furtherModeText, "1");

  uint8_t raw[kRainRawStatusBytes];
  ASSERT_EQ(logger.ReadStatusRaw(raw), 0);
  std::string text;
  // The result is 0 for the site text and 1 for the coded fields below.
  EXPECT_EQ(RainGaugeLogger::StatusField(raw, RSF_SITE_TEXT, text), 0);
  EXPECT_EQ(text, config.siteText);
  struct Field {
    int selector;
    const char* want;
  } fields[] = {{RSF_START_MODE, "1"}, {RSF_INTERVAL, "3"}, {RSF_MEMORY_MODE, "1"}, {RSF_FURTHER_MODE, "1"}};
  for (const Field& f : fields) {
    EXPECT_EQ(RainGaugeLogger::StatusField(raw, f.selector, text), 1);
    EXPECT_EQ(text, f.want) << "selector " << f.selector;
  }
  // The site text gets a line of its own under its heading, and the interval is shown in minutes
  // again. The texts are in a single-byte character set, where \366 is one letter.
  std::vector<std::string> lines = RainGaugeInfoLines(raw);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Id  no.:");
  EXPECT_EQ(lines[1], "  " + config.siteText);
  EXPECT_EQ(lines[2], "Start villkor  Starta vid f\366rsta regn");
  EXPECT_EQ(lines[3], "Intervall  5 min");
  EXPECT_EQ(lines[4], "Minnesfunktion:  rullande.");

  // A missing tag gives an empty text; selectors without a field leave the text alone.
  raw[3 + 97] = 'X';
  // The result is still 1 when the tag is missing, so a caller can tell this case only by the
  // empty text.
  EXPECT_EQ(RainGaugeLogger::StatusField(raw, RSF_INTERVAL, text), 1);
  EXPECT_EQ(text, "");
  text = "kept";
  RainGaugeLogger::StatusField(raw, 6, text);
  EXPECT_EQ(text, "kept");
}

TEST_F(RainGauge, ClockIsSentLowDigitFirstAndReadBack) {
  struct Case {
    int month, day, year, hour, minute;
    // Each pair is a number with its low digit first: minute 45 is "54", hour 23 is "32", year 98
    // is "89". A leading zero goes out as a zero byte, not as '0', so minute 5 is '5' and then 0.
    // The pairs are separate literals because "\0" directly followed by a digit such as 5 would be
    // one octal escape, and the length 14 is given because the text holds zero bytes.
    std::string field;  // the 14 data bytes of the '@' frame
    int year2;
  } cases[] = {
      {3, 9, 2003, 7, 5,
       std::string("\0\0"
                   "5\0"
                   "7\0"
                   "9\0"
                   "3\0"
                   "\0\0"
                   "3\0",
                   14),
       3},
      {12, 31, 1998, 23, 45,
       std::string("\0\0"
                   "54"
                   "32"
                   "13"
                   "21"
                   "\0\0"
                   "89",
                   14),
       98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    auto& sim = Sim();
    // The memory must hold something first, or finding it empty at the end would prove nothing
    // about the clearing.
    sim.LoadMemory({LocalTime{2026, 5, 1, 0, 0}, 1, 100});
    RainGaugeLogger logger(0);
    bench_.pair.TakeWritten(0);
    ASSERT_EQ(logger.SetClock(c.month, c.day, c.year, c.hour, c.minute), 0);
    std::string sent = bench_.pair.TakeWritten(0);
    // A command travels as 0x10 0x02, its letter, its data and 0x10 0x03.
    std::string frame = std::string("\x10\x02@", 3) + c.field + "\x10\x03";
    EXPECT_NE(sent.find(frame), std::string::npos);
    EXPECT_NE(sent.find("\x10\x02H\x10\x03"), std::string::npos);  // a new clock clears the memory
    EXPECT_TRUE(HasMessage(bench_.messages, 323));
    // The answer to the clearing is not awaited; let it pass before the next exchange.
    sim.Service();
    bench_.clock.Advance(2000);
    sim.Service();
    DateTime read;
    ASSERT_EQ(logger.ReadClock(read), 0);
    EXPECT_EQ(read,
              DateTime(uint16_t(c.month), uint16_t(c.day), uint16_t(c.year2), uint16_t(c.hour), uint16_t(c.minute)));
    // The logger keeps two year digits; the century is put back on reading, 3 giving 2003 and 98
    // giving 1998.
    EXPECT_EQ(RainFourDigitYear(read.year), c.year);
    EXPECT_TRUE(sim.MemoryBytes().empty());
    // Otherwise message 323 of this case would satisfy the check in the next one.
    bench_.messages.shown.clear();
  }
}

TEST_F(RainGauge, ProgrammingSendsFourExchangesAndClearing) {
  auto& sim = Sim();
  sim.LoadMemory({LocalTime{2026, 5, 1, 0, 0}, 1, 500});
  RainGaugeLogger logger(0);
  ASSERT_EQ(logger.ClearMemory(), 0);
  EXPECT_TRUE(sim.MemoryBytes().empty());
  ASSERT_EQ(logger.SendProgram("Kv\344rn 7", RainMemoryModeLetter(1), RainStartModeLetter(0), RainIntervalLetter(4)),
            0);
  // H is the clearing; D, B, A and C are the four exchanges of SendProgram, in the order in which
  // they are sent.
  EXPECT_EQ(sim.CommandLog(), "HDBAC");
  EXPECT_EQ(sim.Config().siteText, "Kv\344rn 7");
  EXPECT_EQ(sim.Config().memoryMode, 'B');
  EXPECT_EQ(sim.Config().startMode, 'A');
  // The letter functions take list positions counted from 0: interval 4 is 'J', memory mode 1 is
  // 'B' and start mode 0 is 'A'.
  EXPECT_EQ(sim.Config().intervalLetter, 'J');

  sim.SetSilent(true);
  EXPECT_EQ(logger.ClearMemory(), 1);
  EXPECT_TRUE(HasMessage(bench_.messages, 295));
  EXPECT_EQ(logger.SendProgram("x", 'A', 'A', 'A'), -1);
}

// Memories in each of the layouts the reader distinguishes.
TEST_F(RainGauge, DownloadReadsEveryMemoryLayout) {
  // The expected layout follows from the size and mode of the memory. At one record a minute a
  // week is 10080 records, so the rolling memory of 10000 stays under it and the one of 12000 is
  // past it.
  struct Case {
    const char* name;
    int interval;
    size_t records;
    bool rolling;
    int layout;
  } cases[] = {
      {"small", 5, 3000, false, 1},
      {"fixed, large", 1, 15000, false, 2},
      {"rolling, under a week", 1, 10000, true, 3},
      {"rolling, past a week", 1, 12000, true, 4},
      {"rolling, wrapped", 1, 40000, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& sim = Sim();
    instsim::RainMemoryPlan plan;
    plan.start = LocalTime{2026, 4, 2, 9, 30};
    plan.intervalMinutes = c.interval;
    plan.records = c.records;
    plan.rolling = c.rolling;
    plan.seed = 11;
    sim.LoadMemory(plan);
    const auto& records = sim.Records();
    const auto& memory = sim.MemoryBytes();
    // Without a 0x10 in the memory the run would not exercise the removal of doubled bytes.
    ASSERT_GT(std::count(memory.begin(), memory.end(), uint8_t(0x10)), 0);

    RainGaugeLogger logger(0);
    ASSERT_EQ(logger.Download(), 0);
    EXPECT_EQ(logger.LastLayout(), c.layout);
    const RainGaugeData& d = logger.Data();
    size_t kept = std::min<size_t>(records.size(), kRainMaxValues);
    // Layouts 4 and 5 keep the newest records when there are more than kRainMaxValues, so the
    // comparison starts that many before the end; the other layouts start at record 0.
    size_t first = c.layout >= 4 ? records.size() - kept : 0;
    ASSERT_EQ(d.values.size(), kept);
    // The count covers the records cut off by the limit as well, so it can be larger than the
    // number of values.
    EXPECT_EQ(d.recordCount, int(records.size()));
    EXPECT_EQ(d.interval, c.interval);
    // Records count hundredths: 16 becomes 0.16. The exact comparison works because the product is
    // formed in double and then narrowed to float; another order of rounding could differ in the
    // last bit.
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(d.values[i], float(records[first + i].value * 0.01)) << "value " << i;
    EXPECT_EQ(d.start, ToDateTime(records[first].time));
    // The end lies one interval past the last kept record's time, since it is the start plus the
    // number of values times the interval.
    DateTime end = d.start;
    AddMinutes(end, int32_t(kept) * c.interval);
    EXPECT_EQ(d.end, end);
    EXPECT_EQ(d.memoryModeText, c.rolling ? "1" : "0");
    EXPECT_TRUE(bench_.messages.shown.empty());
  }
}

TEST_F(RainGauge, EmptyMemoryEndsWithNoDataAndNoMemoryRead) {
  auto& sim = Sim();
  RainGaugeLogger logger(0);
  platform::FilePath path;
  EXPECT_EQ(RunRainGaugeDownload(logger, "00000001", path), -1);
  // A full download sends F, E and G. With an empty memory it must stop after F, with message 311
  // and no path.
  EXPECT_EQ(sim.CommandLog(), "F");
  EXPECT_TRUE(HasMessage(bench_.messages, 311));
  EXPECT_TRUE(path.empty());
}

TEST_F(RainGauge, DownloadWritesASiteFileThatReadsBackClean) {
  std::string dir = DataDir();
  auto& sim = Sim();
  instsim::RainMemoryPlan plan;
  plan.start = LocalTime{2026, 3, 1, 0, 0};
  plan.intervalMinutes = 2;
  plan.records = 2000;  // ends 3 March 18:40
  plan.seed = 5;
  sim.LoadMemory(plan);
  RainGaugeLogger logger(0);
  platform::FilePath path;
  ASSERT_EQ(RunRainGaugeDownload(logger, "SITE0042", path), 0);
  // The name is the end time as month, day, hour and minute. 2000 records of 2 minutes are 4000
  // minutes, or 2 days 18:40, which from 1 March 00:00 gives 03031840.
  EXPECT_EQ(path.Utf8(), dir + "/03031840.000");
  EXPECT_TRUE(HasMessage(bench_.messages, 326));

  SiteFile f;
  ASSERT_TRUE(f.Load(platform::FilePath(path)));
  std::string message;
  int severity = 0;
  EXPECT_TRUE(f.Validate(message, severity));
  EXPECT_EQ(severity, 0) << message;
  EXPECT_EQ(f.LastValidationSeverity(), 0);
  SiteStrings site;
  ASSERT_TRUE(f.GetSiteStrings(site));
  EXPECT_EQ(site.siteId, "SITE0042");
  // The site file takes at most 30 characters of the logger's site text.
  EXPECT_EQ(site.location, sim.Config().siteText.substr(0, 30));
  TraceList trace;
  ASSERT_TRUE(f.GetTrace(trace));
  ASSERT_EQ(trace.Count(), 1u);
  // The trace entry is the file's own name without the dot.
  EXPECT_STREQ(trace.At(0), "03031840000");
  SoftwareRecord sw;
  ASSERT_TRUE(f.GetSoftware(sw));
  EXPECT_EQ(sw.loggerType, 111);
  EXPECT_FALSE(f.HasPrimaryDevice());
  EXPECT_FALSE(f.HasTemplate());
  ChannelList channels;
  ASSERT_TRUE(f.GetChannels(channels));
  ASSERT_EQ(channels.Count(), 1u);
  const ChannelRecord& c = *channels.At(0);
  EXPECT_EQ(c.channelType, 2);
  EXPECT_EQ(c.unitCode, 7);
  EXPECT_EQ(c.logInterval, 2);
  ASSERT_EQ(c.pointCount, 2000u);
  // Channel times are month, day, year, hour, minute, with the year in four digits, unlike
  // DateTime.
  EXPECT_EQ(c.start, (ChannelTime{3, 1, 2026, 0, 0}));
  EXPECT_EQ(c.end, (ChannelTime{3, 3, 2026, 18, 40}));
  for (size_t i = 0; i < 2000; ++i) ASSERT_EQ(c.values[i], float(sim.Records()[i].value * 0.01)) << i;
  ProgramList program;
  ASSERT_TRUE(f.GetProgram(program));
  EXPECT_NE(program.Join().find("Placering: Regnmatare Norra\r\n"), std::string::npos) << program.Join();
  EXPECT_NE(program.Join().find("Antal matpunkter 2000"), std::string::npos) << program.Join();
  for (const auto& m : bench_.messages.shown) EXPECT_EQ(m.text.find("Site File"), std::string::npos) << m.text;

  // The same data again: the name is taken, so the next free fallback; the first file stays.
  std::string first = testsupport::ReadFile(path.Utf8());
  platform::FilePath second;
  ASSERT_EQ(RunRainGaugeDownload(logger, "SITE0042", second), 0);
  EXPECT_EQ(second.Utf8(), dir + "/03031840.#01");
  EXPECT_TRUE(testsupport::SameBytes(first, testsupport::ReadFile(path.Utf8())));
}

// The message that names the destination comes only once the file there is whole.
TEST_F(RainGauge, TheDestinationIsToldOnlyOnceItsFileIsWhole) {
  // Tries to load the file at the moment a message names it, while the download call is still
  // running. A message shown too early would find no file or a partial one and end up in
  // `unloadable`.
  struct LoadAtDestination : MessageUi {
    std::vector<std::string> loaded, unloadable;
    void Message(const std::string&, const std::string& text, bool, int) override {
      const size_t at = text.find(":\n  ");
      // Only a message with a path after ":\n  " is of interest; those four characters are skipped
      // below.
      if (at == std::string::npos) return;
      // The message shows the path as window text.
      const std::string path = platform::TypedPath(platform::WinText(text.substr(at + 4))).Utf8();
      SiteFile f;
      (f.Load(platform::FilePath(path)) ? loaded : unloadable).push_back(path);
    }
    int Question(const std::string&, const std::string&, bool) override { return ANSWER_NO; }
  } check;
  const std::string dir = bench_.dirs.Path("M\303\244t data \303\245");
  testsupport::MakeDirs(dir);
  ASSERT_EQ(SetDataDir(platform::FilePath(dir)), 0);
  instsim::RainMemoryPlan plan;
  plan.start = LocalTime{2026, 3, 1, 0, 0};
  plan.intervalMinutes = 2;
  plan.records = 200;
  Sim().LoadMemory(plan);
  RainGaugeLogger logger(0);
  platform::FilePath path;
  SetMessageUi(&check);
  const int rc = RunRainGaugeDownload(logger, "SITE0042", path);
  // Put back before the first ASSERT, because a failed one leaves the test at once and `check` is
  // a local object.
  SetMessageUi(&bench_.messages);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(check.loaded, std::vector<std::string>{path.Utf8()});
  EXPECT_TRUE(check.unloadable.empty());
  // The finished file is alone in the directory, so the temporary one is gone too.
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{platform::FileNameOfPath(path).Utf8()});
}

TEST_F(RainGauge, WrappedMemoryWithoutTimeStampsGivesNoFile) {
  std::string dir = DataDir();
  auto& sim = Sim();
  instsim::RainMemoryPlan plan;
  plan.records = 40000;
  plan.rolling = true;
  plan.stampEveryMinutes = 0;  // only the first record, which the memory has lost
  sim.LoadMemory(plan);
  RainGaugeLogger logger(0);
  platform::FilePath path;
  EXPECT_EQ(RunRainGaugeDownload(logger, "00000000", path), -1);
  EXPECT_EQ(logger.LastLayout(), 5);
  // The layout is recognised, but no record left in the memory has a time to count from. The user
  // gets message 395 instead of 326, which reports a finished download.
  EXPECT_TRUE(HasMessage(bench_.messages, 395));
  EXPECT_FALSE(HasMessage(bench_.messages, 326));
  FileList files;
  ASSERT_TRUE(files.Fill(platform::FilePath(dir), "*"));
  EXPECT_TRUE(files.Entries().empty());
}

TEST_F(RainGauge, TimeOutMidMemoryFailsAndLeavesNoFile) {
  std::string dir = DataDir();
  auto& sim = Sim();
  sim.LoadMemory({LocalTime{2026, 4, 2, 0, 0}, 1, 4000});
  RainGaugeLogger logger(0);
  // A good download first, so that there are values which the failed one could spoil.
  ASSERT_EQ(logger.Download(), 0);
  const size_t before = logger.Data().values.size();

  sim.SetStallAfter(1500);
  platform::FilePath path;
  uint32_t t0 = bench_.clock.TickCount();
  EXPECT_EQ(RunRainGaugeDownload(logger, "00000000", path), -1);
  EXPECT_LT(bench_.clock.TickCount() - t0, 60000u);  // bounded by the record time-out
  EXPECT_TRUE(HasMessage(bench_.messages, 297));
  // The failed download leaves the values of the earlier one in place.
  EXPECT_EQ(logger.Data().values.size(), before);
  FileList files;
  ASSERT_TRUE(files.Fill(platform::FilePath(dir), "*"));
  EXPECT_TRUE(files.Entries().empty());
}

TEST_F(RainGauge, EscDuringTheMemoryReadLeavesNoFile) {
  std::string dir = DataDir();
  auto& sim = Sim();
  sim.LoadMemory({LocalTime{2026, 4, 2, 0, 0}, 1, 8000});
  // The number of pumps has to fall within the memory read; the command log below proves it by
  // already holding G, the last command.
  EscAfter esc(1500);
  RainGaugeLogger logger(0, &esc);
  platform::FilePath path;
  EXPECT_EQ(RunRainGaugeDownload(logger, "00000000", path), -1);
  EXPECT_EQ(sim.CommandLog(), "FEG");  // stopped while the memory came
  EXPECT_TRUE(HasMessage(bench_.messages, 297));
  FileList files;
  ASSERT_TRUE(files.Fill(platform::FilePath(dir), "*"));
  EXPECT_TRUE(files.Entries().empty());
}

TEST(RainGaugeFile, RefusesWhatCannotBeWrittenSoundly) {
  testsupport::TestDirs dirs;
  std::string dir = dirs.Path("d");
  testsupport::MakeDirs(dir);
  // Gives the name base 03031405, used for the files made below.
  DateTime end(3, 3, 26, 14, 5);

  // Every name taken: nothing is overwritten.
  testsupport::WriteFile(dir + "/03031405.000", "keep");
  for (int k = 1; k <= 99; ++k)
    testsupport::WriteFile(dir + "/03031405.#" + (k < 10 ? "0" : "") + std::to_string(k), "keep");
  platform::FilePath path;
  {
    // The temporary file lives in the same directory and goes with its scope, before the files are
    // looked at again.
    platform::PrivateTempFile temp(platform::FilePath(dir), "raingauge");
    EXPECT_EQ(PublishRainGaugeFile(temp.Path(), platform::FilePath(dir), end, path), -1);
  }
  EXPECT_EQ(testsupport::ReadFile(dir + "/03031405.000"), "keep");
  EXPECT_EQ(testsupport::ReadFile(dir + "/03031405.#99"), "keep");

  // A memory without a time stamp has no time base: nothing is written.
  RainGaugeData d;
  d.interval = 1;
  d.values = {0.01f, 0.02f};
  // Counted before the temporary file exists, so the equal count afterwards also shows that it was
  // removed.
  const size_t before = FilesIn(dir).size();
  {
    platform::PrivateTempFile temp(platform::FilePath(dir), "raingauge");
    EXPECT_EQ(WriteRainGaugeSiteFile(temp.Path(), "00000000", d), -1);
  }
  EXPECT_EQ(FilesIn(dir).size(), before);
}

}  // namespace

namespace {

// The same exchanges over a real terminal device, the logger served on its own thread.
TEST(RainGaugePty, DownloadsOverATerminalDevice) {
  testsupport::TestDirs dirs;
  RecordingMessageUi ui;
  int master = -1, slave = -1;
  // The test holds `slave` open to the end: on Linux, reads of the master fail with EIO while no
  // slave end is open, as before the logger opens the device or after it closes it.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char name[256];
  ASSERT_EQ(::ttyname_r(slave, name, sizeof name), 0);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  // The logger's port 1 is COM2, which this setting points to the terminal device.
  platform::SettingsStore::WriteString("Ports", "COM2", name);

  instsim::PtyMasterDevice device(master);
  instsim::RainGaugeConfig config;
  // Time is real in this test, so a short beacon period keeps the wait for the wake-up short.
  config.beaconPeriodMs = 100;
  config.bytesPerSecond = 0;
  instsim::RainGaugeSim sim(device, config);
  instsim::RainMemoryPlan plan;
  plan.start = LocalTime{2026, 6, 1, 10, 0};
  plan.records = 1500;
  sim.LoadMemory(plan);
  std::atomic<bool> stop{false};
  std::thread serve([&] { sim.Serve(stop); });
  {
    RainGaugeLogger logger(1);
    ASSERT_EQ(logger.OpenError(), 0);
    EXPECT_EQ(logger.Download(), 0);
    EXPECT_EQ(logger.Data().values.size(), 1500u);
    EXPECT_EQ(logger.Data().start, DateTime(6, 1, 26, 10, 0));
  }
  // The serving thread has to stop and be joined before the command log is read, because it works
  // on the simulator until then.
  stop = true;
  serve.join();
  EXPECT_EQ(sim.CommandLog(), "FEG");
  ::close(slave);
  ::close(master);
}

}  // namespace

// Line noise during a download: the protocol has no checksum, but its framing, the
// record layouts, the memory count, the time stamps and the logger's clock leave a
// damaged byte nowhere to hide where it would lose or move values. A byte of the
// logger's answers flipped (each of its bits, and all of them) or dropped, at every
// position: the download either fails with the transfer message and keeps no values,
// or gives every value at its time, with at most the damaged record (and the one a
// damaged first byte runs into) differing.
TEST_F(RainGauge, NoisyDownloadFailsOrKeepsEveryValueInPlace) {
  // Five-minute values up to the logger's clock (12:00), stamped now and then and at
  // the end; values that make 2-byte records and doubled DLE bytes among them.
  std::vector<instsim::RainRecord> records;
  // Sixty values of five minutes make 300 minutes, so data from 7:00 ends exactly at the logger's
  // 12:00.
  const int64_t first = platform::MsFromLocalTime(LocalTime{2026, 5, 20, 7, 0, 0, 0, 3});
  for (int i = 0; i < 60; ++i) {
    instsim::RainRecord r;
    r.time = platform::LocalTimeFromMs(first + int64_t(i) * 5 * 60000);
    // The first condition that fits wins. 16 is the byte 0x10 itself and 272 is 0x110, whose low
    // byte is 0x10, so both need doubling; 100 + i gives larger values and the rest are 0 to 4.
    // For example 3 gives 16, 4 gives 272, 5 gives 105, and 17 gives 16 although it fits the 272
    // case as well.
    r.value = i % 7 == 3 ? 16 : i % 11 == 5 ? uint32_t(100 + i) : i % 13 == 4 ? 272 : uint32_t(i % 5);
    // Stamps fall on records 0, 11, 22, 33, 44, 55 and the last one, 59.
    r.stamped = i % 11 == 0 || i == 59;
    records.push_back(r);
  }

  const std::string dir = DataDir();
  // One download with the byte at position `at` of the logger's answers changed: mask 0 drops it,
  // any other mask is XORed onto it. A position of -1 matches nothing and gives a clean run.
  // Returns the download's result and the number of bytes the logger wrote.
  auto run = [&](long at, int mask, std::vector<float>& values, DateTime& start, DateTime& end) {
    bench_.clock.SetNow(LocalTime{2026, 5, 20, 12, 0, 0, 0, 3});  // the logger's clock for every run
    instsim::RainGaugeConfig config;
    config.intervalLetter = 'E';  // five minutes
    auto& sim = Sim(config);
    sim.LoadRecords(records);
    long pos = 0;
    bench_.pair.SetWriteFilter(1, [&](std::string& bytes) {
      std::string out;
      for (char c : bytes) {
        // The position runs on over all writes of the run and counts the dropped byte too, so it
        // refers to the logger's own stream.
        if (pos++ != at)
          out += c;
        else if (mask != 0)
          out += char(c ^ mask);
      }
      bytes = out;
    });
    bench_.messages.shown.clear();
    RainGaugeLogger logger(0);
    platform::FilePath path;
    int rc = RunRainGaugeDownload(logger, "00000001", path);
    // The filter holds references to `pos` and the parameters, so it must be gone before the
    // lambda returns.
    bench_.pair.SetWriteFilter(1, nullptr);
    values = logger.Data().values;
    start = logger.Data().start;
    end = logger.Data().end;
    if (rc != 0) {
      EXPECT_TRUE(HasMessage(bench_.messages, 297) || HasMessage(bench_.messages, 395));
      FileList files;
      EXPECT_TRUE(files.Fill(platform::FilePath(dir), "*") && files.Entries().empty());
    } else {
      // The next run must find the directory empty, both for its file name and for the check after
      // a failure.
      std::remove(path.c_str());
    }
    return std::make_pair(rc, pos);
  };

  std::vector<float> clean;
  DateTime cleanStart, cleanEnd;
  // The clean run supplies the values to compare with and the number of byte positions to go
  // through.
  auto [rc, total] = run(-1, 0, clean, cleanStart, cleanEnd);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(clean.size(), records.size());
  EXPECT_EQ(cleanEnd, (DateTime{5, 20, 26, 12, 0}));
  ASSERT_GT(total, 200);

  int failed = 0;
  for (int mask : {0, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
    for (long at = 0; at < total; ++at) {
      SCOPED_TRACE("byte " + std::to_string(at) + (mask ? " flipped by " + std::to_string(mask) : " dropped"));
      std::vector<float> values;
      DateTime start, end;
      // A failed download is an accepted outcome; its message and the empty directory were checked
      // inside `run`.
      if (run(at, mask, values, start, end).first != 0) {
        ++failed;
        continue;
      }
      ASSERT_EQ(values.size(), clean.size());
      EXPECT_EQ(start, cleanStart);
      EXPECT_EQ(end, cleanEnd);
      // One damaged byte reaches at most its own record and the one it runs into.
      size_t firstBad = values.size(), lastBad = 0;
      for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != clean[i]) {
          firstBad = std::min(firstBad, i);
          lastBad = i;
        }
      // `firstBad` still equals the size when no value differs. The guard also keeps the unsigned
      // subtraction from wrapping, as `lastBad` is then 0.
      if (firstBad < values.size()) {
        EXPECT_LE(lastBad - firstBad, 1u);
      }
    }
  }
  // If no run had failed, the filter would probably not have touched the answers at all.
  EXPECT_GT(failed, 0);
}
