// The schedule run against the simulated instrument behind the simulated modem, a week
// in virtual time: missed entries, the call at its time, retries, the log, continuous
// mode across the week's end, and security back on after every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fluvian/consoles/ScheduleRun.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/bench/LinkBench.h"

namespace {

using platform::LocalTime;

// 2026-01-07 is a Wednesday.
constexpr LocalTime kWednesdayNoon{2026, 1, 7, 12, 0, 0, 0, 3};

// Keeps the numeric time and its text in step: 8 and 0 give "8:00", with a zero put in only below
// ten minutes. The activity lines show this text, so the tests look for it there.
ScheduleEntry Entry(int day, int hour, int minute, const std::string& phone, const std::string& password = "") {
  ScheduleEntry e;
  e.inUse = 1;
  e.day = day;
  e.hour = hour;
  e.minute = minute;
  e.phone = phone;
  e.dayName = LangText(LANG_WEEKDAYS + day);
  e.timeText = std::to_string(hour) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute);
  e.description = "Site " + phone;
  e.password = password;
  return e;
}

size_t Count(const std::vector<std::string>& lines, const std::string& start) {
  return size_t(std::count_if(lines.begin(), lines.end(),
                              [&](const std::string& l) { return l.compare(0, start.size(), start) == 0; }));
}

// Puts the simulated instrument behind the simulated modem on a virtual clock and collects what a
// run reports through its hooks. Nothing happens by itself: a test moves the clock, calls Tick and
// then reads the lines, the countdown, the reports and the log.
struct RunBench : simbench::LinkBench {
  explicit RunBench(const LocalTime& start, const instsim::InstrumentOptions& options = {}) : LinkBench(start) {
    ThroughModem(options);
    SetProgramDir(platform::FilePath());  // FLUVIAN_HOME of the test directories
    EXPECT_EQ(SetDataDir(platform::FilePath(dirs.Path("data"))), 0);
  }

  // The hooks point back into this bench, so it must outlive each run made from it. Runs made from
  // one bench share its lines, reports and log file. The settings are retries, minutes between
  // them and continuous mode: {2, 10, 0} is two retries ten minutes apart in a single pass.
  ScheduleRun Make(ScheduleList entries, ScheduleRunSettings settings = {},
                   std::function<void(bool)> activity = nullptr) {
    ScheduleRunHooks hooks;
    hooks.activity = std::move(activity);
    hooks.addLine = [this](const std::string& l) { lines.push_back(l); };
    hooks.setCountdown = [this](const std::string& t) { countdown = t; };
    hooks.reportBusy = [this] { return reportBusy; };
    hooks.autoCsvEnabled = [] { return true; };
    // Only notes the path, so a test can tell whether a call led to a report.
    hooks.autoCsvReport = [this](const platform::FilePath& path, const std::function<void(const std::string&)>&) {
      reports.push_back(path);
    };
    ScheduleModem modem;
    modem.port = 0;
    modem.init = "AT&F";
    modem.timeoutSeconds = 60;
    return ScheduleRun(std::move(entries), settings, modem, std::move(hooks));
  }

  // The log's lines, header first.
  std::vector<std::string> Log() {
    // Takes only lines closed by a newline; text after the last one is left out. The header
    // counts, so one logged call gives two lines.
    std::vector<std::string> out;
    std::string text = testsupport::ReadFile(ScheduledDownloadsLogPath().Utf8());
    size_t from = 0;
    for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
      out.push_back(text.substr(from, nl - from));
    return out;
  }

  // Moves the clock to a time of day counted from the clock's present date, not from the test's
  // start: on Saturday, a dayOffset of 2 is Monday. A target already past would turn into a huge
  // unsigned step, so the check comes before the clock is moved.
  void AdvanceTo(int dayOffset, int hour, int minute) {
    LocalTime now = clock.Now();
    int64_t target = platform::MsFromLocalTime(LocalTime{now.year, now.month, now.day, hour, minute, 0, 0, 0}) +
                     int64_t(dayOffset) * 86400000;
    int64_t at = platform::MsFromLocalTime(now);
    ASSERT_GE(target, at);
    clock.Advance(uint64_t(target - at));
  }

  std::vector<std::string> lines;
  std::vector<platform::FilePath> reports;
  std::string countdown;
  bool reportBusy = false;
};

}  // namespace

TEST(ScheduleRun, WednesdayNoonMissesTheEarlierEntriesThenCallsTheNextAtItsTime) {
  instsim::InstrumentOptions secured;
  secured.secured = true;
  secured.password = "24681357";
  RunBench bench(kWednesdayNoon, secured);
  // The entries are out of week order, yet the first line must be Monday's: the run sorts them
  // itself.
  ScheduleList list = {Entry(2, 9, 0, "5550002"), Entry(1, 8, 0, "5550001"), Entry(3, 14, 0, "5550003", "24681357"),
                       Entry(4, 10, 0, "5550004")};
  ScheduleRun run = bench.Make(list);
  list.clear();  // the schedule window goes away: the run keeps its own entries

  // One tick lists Monday 8:00 and Tuesday 9:00 as missed and announces Wednesday 14:00, which
  // makes three lines; the countdown reads two hours from noon.
  ASSERT_TRUE(run.Tick());
  ASSERT_EQ(bench.lines.size(), 3u);
  EXPECT_EQ(bench.lines[0],
            std::string(LangText(285)) + ": " + LangText(LANG_WEEKDAYS + 1) + " 8:00 5550001 Site 5550001");
  EXPECT_EQ(Count(bench.lines, LangText(285)), 2u);
  EXPECT_EQ(bench.lines[2],
            std::string(LangText(602)) + ": " + LangText(LANG_WEEKDAYS + 3) + " 14:00 5550003 Site 5550003");
  EXPECT_EQ(bench.countdown,
            std::string(LangText(LANG_WEEKDAYS + 3)) + " 12:00:00       " + LangText(331) + ":02:00:00");

  bench.clock.Advance(3600 * 1000);
  ASSERT_TRUE(run.Tick());
  EXPECT_EQ(bench.lines.size(), 3u) << "the next call is announced once";
  EXPECT_EQ(bench.Log().size(), 0u);

  // The call runs inside the next Tick: when it returns, the download, the log line and the report
  // are done and the link is closed.
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(run.Tick());
  EXPECT_EQ(bench.modem->LastDialled(), "5550003");
  ASSERT_EQ(bench.lines.size(), 4u);
  EXPECT_EQ(bench.lines[3], GetErrorText(0));
  EXPECT_TRUE(bench.model->Secured()) << "security is on again after the download";
  EXPECT_EQ(CurrentLink(), nullptr);

  auto log = bench.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "Time,Duration(HH:MM:SS),Phone#,Status,Description,SiteFile");
  EXPECT_NE(log[1].find(",\"5550003\",\"" + GetErrorText(0) + "\",\"Site 5550003\","), std::string::npos) << log[1];
  ASSERT_EQ(bench.reports.size(), 1u);
  EXPECT_TRUE(platform::FileExists(bench.reports[0]));
  EXPECT_NE(log[1].find(bench.reports[0].Utf8()), std::string::npos);
  // Index counts in sorted order from 0: two missed entries and one call leave it at Thursday's,
  // number 3.
  EXPECT_EQ(run.Index(), 3u);

  // A report window still open holds the schedule.
  bench.reportBusy = true;
  bench.AdvanceTo(1, 10, 0);
  EXPECT_TRUE(run.Tick());
  EXPECT_EQ(bench.Log().size(), 2u);
  bench.reportBusy = false;
  // The clock has been left at 10:00, so the held entry is still due and is called now.
  ASSERT_TRUE(run.Tick());
  EXPECT_EQ(bench.Log().size(), 3u);
  EXPECT_FALSE(run.Tick()) << "a single pass ends after the week's last entry";
  EXPECT_EQ(bench.lines.back(), LangText(284));
}

TEST(ScheduleRun, FailedCallsAreRetriedAtTheIntervalAndEachTryIsLogged) {
  struct Case {
    const char* name;
    bool busy;
    int result;
  };
  for (const Case& c : {Case{"busy line", true, RC_LINE_BUSY}, Case{"silent instrument", false, -1}}) {
    SCOPED_TRACE(c.name);
    RunBench bench(kWednesdayNoon);
    if (c.busy) {
      bench.modem->SetDialOutcome(instsim::DialOutcome::kBusy);
    } else {
      instsim::FaultSwitches faults;
      faults.reply = instsim::ReplyFault::kSilent;
      bench.model->SetFaults(faults);
    }
    ScheduleRun run = bench.Make({Entry(3, 14, 0, "5550003"), Entry(3, 16, 0, "5550004")}, {2, 10, 0});
    ASSERT_TRUE(run.Tick());
    // The call at 14:00 and the retries at 14:10 and 14:20 make three tries, so the log holds four
    // lines with its header.
    for (int minute : {0, 10, 20}) {
      bench.AdvanceTo(0, 14, minute);
      ASSERT_TRUE(run.Tick());
      ASSERT_TRUE(run.Tick());  // the retry is announced (a slow failure may pass the time itself)
    }
    auto log = bench.Log();
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 1; i < log.size(); ++i) {
      EXPECT_NE(log[i].find("\"5550003\""), std::string::npos);
      if (c.result >= 0) {
        EXPECT_NE(log[i].find("\"" + GetErrorText(c.result) + "\""), std::string::npos) << log[i];
      }
      EXPECT_EQ(log[i].find(GetErrorText(0)), std::string::npos);
    }
    // The retry number stands between the text and the colon, so these counts leave out the plain
    // announcement of a first try.
    EXPECT_EQ(Count(bench.lines, std::string(LangText(602)) + "(1): "), 1u);
    EXPECT_EQ(Count(bench.lines, std::string(LangText(602)) + "(2): "), 1u);
    EXPECT_FALSE(run.Retrying());
    EXPECT_EQ(run.Index(), 1u) << "the next entry follows the last retry";
    EXPECT_EQ(bench.lines.back().find(LangText(602)), 0u);
    EXPECT_NE(bench.lines.back().find("16:00 5550004"), std::string::npos);
    EXPECT_EQ(CurrentLink(), nullptr);
  }
}

// A second run window (Start chosen twice) ticks while the first one's call pumps the
// activity display: it must not dial into that call, log a failure or spend a retry.
TEST(ScheduleRun, ATickDuringAnotherRunsCallWaitsForTheCallToEnd) {
  RunBench bench(kWednesdayNoon);
  // Made before the first run because that run's activity hook uses it. Its one retry matters: a
  // call wrongly tried and failed would show up in Retrying().
  ScheduleRun second = bench.Make({Entry(3, 14, 0, "5550003")}, {1, 10, 0});
  std::vector<size_t> logDuringCall;
  bool ticked = false;
  ScheduleRun first = bench.Make({Entry(3, 14, 0, "5550003")}, {}, [&](bool on) {
    // Lets the second run tick once, and only while a link is open; before that there is no call
    // to disturb.
    if (!on || ticked || CurrentLink() == nullptr) return;
    ticked = true;
    EXPECT_TRUE(second.Tick());
    logDuringCall.push_back(bench.Log().size());
  });
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(first.Tick());
  ASSERT_TRUE(ticked) << testing::PrintToString(bench.lines);
  // The first run logs its call only after this point, so the log must still be empty; a line in
  // it would be the second run's.
  EXPECT_EQ(logDuringCall, std::vector<size_t>{0u}) << "the second run logged a call of its own";
  EXPECT_FALSE(second.Retrying());
  auto log = bench.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("\"" + GetErrorText(0) + "\""), std::string::npos) << log[1];
}

TEST(ScheduleRun, RetryTimesPassedDuringALongWaitEachGetAMissedRetryLine) {
  RunBench bench(kWednesdayNoon);
  bench.modem->SetDialOutcome(instsim::DialOutcome::kBusy);
  ScheduleRun run = bench.Make({Entry(3, 14, 0, "5550003"), Entry(5, 9, 0, "5550005")}, {2, 10, 0});
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(run.Tick());
  ASSERT_TRUE(run.Retrying());
  // The failed call at 14:00 leaves retries for 14:10 and 14:20. At 15:00 both have passed, so one
  // Tick lists the two and moves on to Friday's entry.
  bench.AdvanceTo(0, 15, 0);
  ASSERT_TRUE(run.Tick());
  EXPECT_EQ(Count(bench.lines, "Missed Retry (1): "), 1u);
  EXPECT_EQ(Count(bench.lines, "Missed Retry (2): "), 1u);
  EXPECT_FALSE(run.Retrying());
  EXPECT_EQ(run.Index(), 1u);
  // Missed retries appear in the activity lines only: the file holds the header and the one call
  // made.
  EXPECT_EQ(bench.Log().size(), 2u);
}

TEST(ScheduleRun, ContinuousModeWrapsTheWeekAndCountsDownToTheFirstEntry) {
  // Saturday 2026-01-10 23:00; the only entry is on Monday at 08:00.
  RunBench bench(LocalTime{2026, 1, 10, 23, 0, 0, 0, 6});
  ScheduleRun run = bench.Make({Entry(1, 8, 0, "5550001")}, {0, 0, 1});
  ASSERT_TRUE(run.Tick());
  EXPECT_TRUE(bench.lines.empty()) << "entries missed before the first call are not listed";
  // From Saturday 23:00 to Monday 8:00 is 1 + 24 + 8 = 33 hours, counted across the week's end.
  ASSERT_TRUE(run.Tick());
  ASSERT_EQ(bench.lines.size(), 1u);
  EXPECT_EQ(bench.lines[0].find(LangText(602)), 0u);
  EXPECT_NE(bench.countdown.find(":33:00:00"), std::string::npos) << bench.countdown;

  for (int week = 0; week < 2; ++week) {
    // Two days on from Saturday for the first Monday, then a full week from the Monday just
    // called.
    bench.AdvanceTo(week == 0 ? 2 : 7, 8, 0);  // Monday
    ASSERT_TRUE(run.Tick());
    EXPECT_EQ(bench.Log().size(), size_t(week) + 2);
    // Two ticks after the call carry the run past the week's end to the same entry again. Seven
    // days are 168 hours; the time the call itself took brings the countdown down to 167 and some
    // minutes.
    ASSERT_TRUE(run.Tick());
    ASSERT_TRUE(run.Tick());
    // A week less the length of the call.
    EXPECT_TRUE(bench.countdown.find(":167:") != std::string::npos ||
                bench.countdown.find(":168:00:00") != std::string::npos)
        << bench.countdown;
  }
  EXPECT_EQ(Count(bench.lines, LangText(284)), 0u) << "continuous mode never ends by itself";
}

TEST(ScheduleRun, SecurityThatCannotBeSwitchedBackOnIsLogged) {
  instsim::InstrumentOptions secured;
  secured.secured = true;
  RunBench bench(kWednesdayNoon, secured);
  instsim::FaultSwitches faults;
  faults.password = instsim::PasswordFault::kWrongSecureFlag;
  bench.model->SetFaults(faults);
  ScheduleRun run = bench.Make({Entry(3, 14, 0, "5550003", secured.password)});
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(run.Tick());
  auto log = bench.Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[1].find("Security not switched on again"), std::string::npos) << log[1];
  EXPECT_EQ(Count(bench.lines, "Security not switched on again"), 1u);
  // An instrument not secured again counts against the call: no report is made.
  EXPECT_TRUE(bench.reports.empty());
}

// A call that dies after switching security off leaves the instrument open; the run
// remembers it and the next call that gets through secures it again, in the log too.
TEST(ScheduleRun, AnInstrumentLeftUnsecuredIsSecuredAgainAtTheNextCall) {
  instsim::InstrumentOptions secured;
  secured.secured = true;
  RunBench bench(kWednesdayNoon, secured);
  instsim::FaultSwitches faults;
  faults.reply = instsim::ReplyFault::kSilent;
  faults.afterCommands = 6;  // dies in the download, security off
  bench.model->SetFaults(faults);
  // Both entries dial one number, so the second call reaches the instrument that the first left
  // open.
  ScheduleRun run =
      bench.Make({Entry(3, 14, 0, "5550003", secured.password), Entry(3, 16, 0, "5550003", secured.password)});
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(run.Tick());
  ASSERT_FALSE(bench.model->Secured()) << "the first call leaves the instrument open";
  EXPECT_EQ(Count(bench.lines, "Security not switched on again"), 1u);

  bench.model->SetFaults({});
  bench.AdvanceTo(0, 16, 0);
  ASSERT_TRUE(run.Tick());
  EXPECT_TRUE(bench.model->Secured()) << "the next call secures it again";
  EXPECT_EQ(Count(bench.lines, "Security switched on again"), 1u);
  auto log = bench.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[2].find("Security switched on again"), std::string::npos) << log[2];
}

TEST(ScheduleRun, WrongPasswordIsRefusedAndTheInstrumentStaysSecured) {
  instsim::InstrumentOptions secured;
  secured.secured = true;
  RunBench bench(kWednesdayNoon, secured);
  ScheduleRun run = bench.Make({Entry(3, 14, 0, "5550003", "11111111")});
  bench.AdvanceTo(0, 14, 0);
  ASSERT_TRUE(run.Tick());
  EXPECT_EQ(bench.lines.back(), GetErrorText(RC_SECURITY_REPLY_ERROR));
  EXPECT_TRUE(bench.model->Secured());
  EXPECT_TRUE(bench.reports.empty());
}

TEST(ScheduleRunLog, FieldsAreQuotedWithTheirQuotesDoubled) {
  FileTime end = FileTimeFromParts(2026, 1, 7, 14, 3, 9);
  // 3 * 3600 + 189 seconds is 3 hours, 3 minutes and 9 seconds; the hours are not padded. A quote
  // inside a field is doubled, and the byte above ASCII passes unchanged.
  EXPECT_EQ(FormatScheduleLogLine(end, 3 * 3600 + 189, "555 \"1\"", "Operation utf\366rd", "Mill, north", "/d/a.b"),
            "01/07/2026 14:03:09,3:03:09,\"555 \"\"1\"\"\",\"Operation utf\366rd\",\"Mill, north\",/d/a.b\n");
  // The path stood bare in the line above; here it is quoted because its comma would otherwise
  // split the field.
  EXPECT_EQ(FormatScheduleLogLine(end, 5, "1", "x", "y", "/d/a,b"),
            "01/07/2026 14:03:09,0:00:05,\"1\",\"x\",\"y\",\"/d/a,b\"\n");
}
