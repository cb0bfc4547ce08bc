/*
 * Drives the schedule from a timer: each Tick makes one step, which waits and updates the
 * countdown, passes over what is too late, or makes a call. Step goes once through the sorted
 * entries and ends, while ContinuousStep starts again at entry 0 in the next week. index_ names
 * the current entry, target_ the week second it is due, and retrying_ holds the run on that entry
 * until a call succeeds or the retries are used up. Call runs CallSite, which dials, deals with
 * security and downloads, then decides on a retry, logs and moves on.
 */
#include "fluvian/consoles/ScheduleRun.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "fluvian/consoles/WholeDownload.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Clock.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

namespace {

// Calls under way in any run. A call pumps the events of the activity display, so the
// timer of another run window can tick in the middle of it.
int callsUnderWay = 0;

// Counts a call for as long as the object lives, so the count also falls when the call is left by
// an exception. A copy would count down without having counted up, hence no copying.
struct CallUnderWay {
  CallUnderWay() { ++callsUnderWay; }
  ~CallUnderWay() { --callsUnderWay; }
  CallUnderWay(const CallUnderWay&) = delete;
  CallUnderWay& operator=(const CallUnderWay&) = delete;
};

uint32_t Dword(const char* name) { return platform::SettingsStore::ReadDword(kSchedModeKey, name).value_or(0); }

// Formats twice: the first pass only measures, the second writes into a string of that size. A
// formatting error gives an empty string. Strings must be passed as c_str(), as the arguments go
// straight to snprintf.
std::string Printf(const char* format, auto... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string EntryLine(const char* head, const ScheduleEntry& e) {
  return Printf("%s: %s %s %s %s", head, e.dayName.c_str(), e.timeText.c_str(), e.phone.c_str(), e.description.c_str());
}

std::string RetryLine(const char* head, uint32_t retryNo, const char* separator, const ScheduleEntry& e) {
  return Printf("%s%s(%u): %s %s %s %s", head, separator, retryNo, e.dayName.c_str(), e.timeText.c_str(),
                e.phone.c_str(), e.description.c_str());
}

}  // namespace

ScheduleRunSettings LoadScheduleRunSettings() {
  ScheduleRunSettings s;
  s.retries = Dword("Retries");
  s.retryInterval = Dword("Retry Interval (min)");
  s.continuous = Dword("Continuous") != 0 ? 1 : 0;
  return s;
}

bool ScheduleSinceLastEnabled() { return Dword("Schedule Since Last Enabled") != 0; }

ScheduleModem SavedScheduleModem() {
  ScheduleModem m;
  m.port = GetModemPort();
  m.baud = GetModemBaud();
  m.init = GetModemInit();
  m.timeoutSeconds = GetCommTimeout();
  return m;
}

platform::FilePath ScheduledDownloadsLogPath() {
  return platform::JoinPath(GetProgramDir(), "ScheduledDownloadsLog.csv");
}

std::string FormatScheduleLogLine(FileTime end, int64_t durationSeconds, const std::string& phone,
                                  const std::string& status, const std::string& description,
                                  const std::string& siteFile) {
  // The clock may be set back during a call; the duration is then logged as 0. As an example of
  // the format below, 3725 seconds are written as 1:02:05.
  if (durationSeconds < 0) durationSeconds = 0;
  const bool quoteFile = siteFile.find_first_of(",\"\r\n") != std::string::npos;
  return Printf("%s,%d:%02d:%02d,%s,%s,%s,%s\n", FormatFileTime(end).c_str(), int(durationSeconds / 3600),
                int(durationSeconds / 60 % 60), int(durationSeconds % 60), Quoted(phone).c_str(),
                Quoted(status).c_str(), Quoted(description).c_str(), (quoteFile ? Quoted(siteFile) : siteFile).c_str());
}

bool AppendScheduleLog(const platform::FilePath& path, const std::string& line) {
  std::FILE* f = std::fopen(path.c_str(), "a+");
  if (!f) return false;
  bool ok = true;
  // In "a+" mode the position before the first write need not be the end, so it is moved there;
  // ftell then gives the file's size, and 0 means that the header line is due.
  std::fseek(f, 0, SEEK_END);
  if (std::ftell(f) == 0) ok = std::fputs("Time,Duration(HH:MM:SS),Phone#,Status,Description,SiteFile\n", f) >= 0;
  ok = ok && std::fputs(line.c_str(), f) >= 0;
  // fclose comes first in the expression so that it runs even after a failed write. Its result
  // counts too, because buffered text may reach the disk only here.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

ScheduleRun::ScheduleRun(ScheduleList entries, const ScheduleRunSettings& settings, const ScheduleModem& modem,
                         ScheduleRunHooks hooks)
    : entries_(std::move(entries)), settings_(settings), modem_(modem), hooks_(std::move(hooks)) {
  // NextEntry and the wrap to entry 0 rely on this order. The entries are not changed afterwards,
  // so count_ stays right.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const ScheduleEntry& a, const ScheduleEntry& b) { return CompareScheduleEntries(a, b) < 0; });
  count_ = uint32_t(entries_.size());
}

// The number changes at midnight before Sunday: Saturday 1970-01-03 is day 2 and gives (2 + 4) / 7
// = 0, Sunday is day 3 and gives 1.
int64_t ScheduleRun::CurrentWeek() {
  // Day 0 of the calendar count (1970-01-01) was a Thursday: weeks start on Sunday.
  return (platform::MsFromLocalTime(platform::CurrentClock().Now()) / 86400000 + 4) / 7;
}

int32_t ScheduleRun::NowWeekSeconds() {
  platform::LocalTime t = platform::CurrentClock().Now();
  return WeekSeconds(t.dayOfWeek, t.hour, t.minute, t.second);
}

void ScheduleRun::Line(const std::string& text) {
  if (hooks_.addLine) hooks_.addLine(text);
}

bool ScheduleRun::Tick() {
  if (hooks_.reportBusy && hooks_.reportBusy()) return true;
  // Another run's call holds the modem: wait for it to end rather than dial into it.
  if (callsUnderWay > 0) return true;
  return (settings_.continuous ? ContinuousStep() : Step()) != 0;
}

void ScheduleRun::Countdown(uint32_t remaining, int day, int32_t now) {
  if (!hooks_.setCountdown) return;
  uint32_t hours = remaining / 3600, minutes = (remaining - hours * 3600) / 60, seconds = remaining % 60;
  int32_t inDay = now % 86400;
  hooks_.setCountdown(Printf("%s %02d:%02d:%02d       %s:%02u:%02u:%02u", LangText(LANG_WEEKDAYS + day),
                             int(inDay / 3600), int(inDay / 60 % 60), int(inDay % 60), LangText(LANG_TIME_REMAINING),
                             hours, minutes, seconds));
}

void ScheduleRun::MissedEntry(const ScheduleEntry& e) { Line(EntryLine(LangText(LANG_TRANSFER_FAILED), e)); }

// Counts down to target_ (or, after the week's last entry in continuous mode, to entry 0
// of the next week). 1 while waiting, 0 when the call is due.
int ScheduleRun::Wait(int32_t now, const ScheduleEntry& shown) {
  // During a week wrap the rest of this week is added to the first entry's time. On Saturday at
  // 23:00:00 (601200) with a first entry on Monday at 02:00 (93600), 3600 + 93600 = 97200 seconds
  // remain, shown as 27:00:00.
  uint32_t remaining;
  if (weekWrap_)
    remaining = uint32_t(kWeekSeconds - now) + firstEntryTime_;
  else if (int64_t(now) < int64_t(target_))
    remaining = target_ - uint32_t(now);
  else
    return 0;
  // The line is written once and not at every tick; Call clears the flag for the next wait.
  if (announced_ == 0) {
    announced_ = 1;
    Line(retrying_ ? RetryLine(LangText(LANG_NEXT_READING), retryNo_, "", shown)
                   : EntryLine(LangText(LANG_NEXT_READING), shown));
  }
  Countdown(remaining, now / 86400, now);
  return 1;
}

bool ScheduleRun::NextEntry(int32_t now, bool reportMissed) {
  // An entry can still be called in its own second and counts as passed one second later. index_
  // moves on with the match, so an entry reported as missed is not reported again at the next
  // tick.
  for (uint32_t i = index_; i < count_; ++i) {
    if (now <= entries_[i].WeekSeconds()) {
      index_ = i;
      target_ = uint32_t(entries_[i].WeekSeconds());
      return true;
    }
    if (reportMissed) MissedEntry(entries_[i]);
  }
  return false;
}

bool ScheduleRun::PassMissedRetries(int32_t now) {
  // A long call can outlast the interval, as retries are timed from the last target and not from
  // the end of the call. With 3 retries 5 minutes apart, target_ 1300 and now 1400, retry 1 is
  // reported as missed and retry 2 is aimed at 1600.
  while (retryNo_ <= settings_.retries && int64_t(target_) < int64_t(now)) {
    Line(RetryLine("Missed Retry", retryNo_, " ", entries_[index_]));
    ++retryNo_;
    target_ += settings_.retryInterval * 60;
  }
  if (retryNo_ <= settings_.retries) return false;
  retrying_ = 0;
  ++index_;
  return true;
}

int ScheduleRun::Step() {
  if (count_ == 0 || index_ >= count_) {
    Line(LangText(LANG_FINISHED));
    return 0;
  }
  const int32_t now = NowWeekSeconds();
  if (!retrying_ && !NextEntry(now, true)) {
    Line(LangText(LANG_FINISHED));
    return 0;
  }
  // The run has moved to the next entry here; its time is looked up at the next tick, where a
  // finished list is noticed too.
  if (retrying_ && PassMissedRetries(now)) return 1;
  if (Wait(now, entries_[index_])) return 1;
  return Call(entries_[index_]);
}

int ScheduleRun::ContinuousStep() {
  if (count_ == 0) {
    Line(LangText(LANG_FINISHED));
    return 0;
  }
  const int32_t now = NowWeekSeconds();
  // The new week has begun once the clock is before the first entry again, or (with an
  // entry at Sunday 00:00:00, which the clock is never before, or after a long call or a
  // pause of the computer) once the calendar is in a later week.
  const int64_t week = CurrentWeek();
  // All entries of this week are done. The run waits with weekWrap_ set until the new week begins,
  // since by the clock entry 0 would otherwise look long past.
  if (index_ >= count_) {
    index_ = 0;
    weekWrap_ = 1;
    firstEntryTime_ = uint32_t(entries_[0].WeekSeconds());
    wrapWeek_ = week;
  }
  if (weekWrap_ && (int64_t(now) < int64_t(firstEntryTime_) || week > wrapWeek_)) weekWrap_ = 0;
  // A retry set past the week's end falls in the new week.
  if (lastWeek_ >= 0 && week > lastWeek_ && retrying_ && target_ >= uint32_t(kWeekSeconds)) target_ -= kWeekSeconds;
  // Kept so that the next step can notice a new week. A retry due 5 minutes after Saturday 23:58
  // has target_ 604980; the step above takes off 604800, leaving 180, which is Sunday 00:03.
  lastWeek_ = week;

  // Entries past before the first call of the run are not reported as missed.
  if (!weekWrap_ && !retrying_ && !NextEntry(now, hasCalled_ != 0)) {
    // Nothing is left in this week, and index_ at count_ makes the next tick start the wrap.
    index_ = count_;
    return 1;
  }
  if (retrying_ && PassMissedRetries(now)) return 1;
  if (Wait(now, entries_[weekWrap_ ? 0 : index_])) return 1;
  int result = Call(entries_[index_]);
  hasCalled_ = 1;
  return result;
}

int ScheduleRun::Call(const ScheduleEntry& entry) {
  phone_ = entry.phone;
  const FileTime start = LocalNowFileTime();
  platform::FilePath path;
  securityFailure_.clear();
  securityNote_.clear();
  int result;
  {
    CallUnderWay busy;
    result = CallSite(path, entry.password);
  }
  std::string text = GetErrorText(result);
  // An instrument whose security could not be switched back on is remembered, so that
  // the next call that gets through switches it on again.
  if (!securityFailure_.empty()) leftUnsecured_.insert(phone_);

  if (result == 0) {
    retrying_ = 0;
    retryNo_ = 0;
    const bool autoCsv = hooks_.autoCsvEnabled ? hooks_.autoCsvEnabled() : IsAutoCsvEnabled();
    if (autoCsv && hooks_.autoCsvReport) hooks_.autoCsvReport(path, [this](const std::string& m) { Line(m); });
  } else if (settings_.retries != 0) {
    // The first failure starts retry 1; later ones count on. With 2 retries, the second failure
    // has failed = 1 and sets a new target, the third has failed = 2 and ends the retrying, so an
    // entry gets at most three calls.
    if (!retrying_) {
      retryNo_ = 1;
      target_ += settings_.retryInterval * 60;
      retrying_ = 1;
    } else {
      const uint32_t failed = retryNo_++;
      if (failed >= settings_.retries)
        retrying_ = 0;
      else
        target_ += settings_.retryInterval * 60;
    }
  }

  std::string status = text;
  if (!securityFailure_.empty()) status += "; " + securityFailure_;
  if (!securityNote_.empty()) status += "; " + securityNote_;
  const FileTime end = LocalNowFileTime();
  // The result is not looked at, so a log that cannot be written does not stop the run.
  AppendScheduleLog(ScheduledDownloadsLogPath(), FormatScheduleLogLine(end, FileTimeDiffSeconds(start, end), phone_,
                                                                       status, entry.description, path.Utf8()));
  Line(text);
  if (!securityFailure_.empty()) Line(securityFailure_);
  if (!securityNote_.empty()) Line(securityNote_);
  announced_ = 0;
  // While a retry is pending index_ stays on this entry. After a success or the last failure the
  // run goes on to the next one.
  if (!retrying_) ++index_;
  return 1;
}

int ScheduleRun::CallSite(platform::FilePath& path, const platform::GuardedSecret& password) {
  path = {};
  if (hooks_.activity) hooks_.activity(true);
  // Drops the leading "AT" of the stored text: "ATE1" is passed on as "E1", and a text of two
  // characters or fewer as an empty one.
  const std::string init = modem_.init.size() > 2 ? modem_.init.substr(2) : std::string();
  int result = OpenModemPort(modem_.port, modem_.baud, "Generic", init, phone_, modem_.timeoutSeconds);
  if (hooks_.activity) hooks_.activity(false);
  if (result != 0) return result;

  if (hooks_.activity) hooks_.activity(true);
  {
    // The inner block ends the session, and any SecurityOffScope within it, before ClosePort hangs
    // up.
    SecuritySession session;
    int state = SECURITY_UNKNOWN;
    result = session.GetState(state);
    if (result == 0) {
      if (state == SECURITY_UNSECURED && leftUnsecured_.count(phone_)) {
        // An earlier call left this instrument unsecured: it is secured again now.
        result = DownloadQxAG(path, ScheduleSinceLastEnabled() ? 0 : 1);
        // A user abort during the download is cleared first, because security is to be switched on
        // whatever the download gave. A failure here goes to securityFailure_ and leaves the
        // download's result as it is.
        if (CurrentLink() && CurrentLink()->UserAbort()) CurrentLink()->ClearAbort();
        if (int rc = session.SetSecure(true); rc != 0) {
          securityFailure_ = "Security not switched on again: " + GetErrorText(rc);
        } else {
          leftUnsecured_.erase(phone_);
          securityNote_ = "Security switched on again (left off by an earlier call)";
        }
      } else if (state == SECURITY_UNSECURED || state == SECURITY_NOT_SUPPORTED) {
        leftUnsecured_.erase(phone_);
        result = DownloadQxAG(path, ScheduleSinceLastEnabled() ? 0 : 1);
      } else if (state == SECURITY_SECURED) {
        leftUnsecured_.erase(phone_);
        // The entry's password is compared with the session's before anything is switched off, so
        // a mismatch ends the call without a download.
        if (!session.Password().Use([&password](std::string_view p) { return password.PrefixEquals(p, 8); })) {
          result = RC_SECURITY_REPLY_ERROR;
        } else {
          // Security goes back on whatever the download gave; a failure to do so is
          // kept for the log, since nobody is there to see a message.
          SecurityOffScope off(session, [this](int code) {
            securityFailure_ = "Security not switched on again: " + GetErrorText(code);
          });
          result = off.SwitchOff();
          if (result == 0) result = DownloadQxAG(path, 1);
          // Restore is called even when SwitchOff failed and the download was skipped. Its failure
          // is noted apart from result, and Call then adds the phone number to leftUnsecured_.
          if (int rc = off.Restore(); rc != 0) securityFailure_ = "Security not switched on again: " + GetErrorText(rc);
        }
      } else {
        result = RC_SECURITY_REPLY_ERROR;
      }
    }
  }
  if (hooks_.activity) hooks_.activity(false);
  ClosePort();
  return result;
}
