#pragma once
// The unattended run of the weekly schedule: once a second the run window hands it a
// tick; it works out the entry due next by its time in the week, counts down to it, and
// at its time dials the site through the modem, passes its security, downloads the whole
// instrument, hangs up, retries a failed call and appends every call to the download log.
// It runs one pass through the rest of the week, or week after week in continuous mode.
//
// The run keeps its own copy of the entries: whatever the schedule window does to its list
// later (or closing it) changes nothing here.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "fluvian/consoles/Schedule.h"
#include "fluvian/shell/Support.h"
#include "platform/system/PathText.h"

inline constexpr const char* kSchedModeKey = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Fluvian\\SchedMode";
inline constexpr int32_t kWeekSeconds = 604800;

// The "SchedMode" settings; each is 0 when missing or not a DWORD.
struct ScheduleRunSettings {
  uint32_t retries = 0;
  uint32_t retryInterval = 0;  // minutes
  int continuous = 0;
};
ScheduleRunSettings LoadScheduleRunSettings();
// "Schedule Since Last Enabled", read at every call.
bool ScheduleSinceLastEnabled();

// The modem settings a call uses.
struct ScheduleModem {
  int port = 0;
  int baud = 9600;
  std::string init = "ATE1";  // as stored, with its leading "AT"
  int timeoutSeconds = 90;
};
ScheduleModem SavedScheduleModem();

platform::FilePath ScheduledDownloadsLogPath();
// One line of the download log (with its line feed). Quoted fields double their quotes;
// the site file is quoted only when it holds a comma, quote or line end.
std::string FormatScheduleLogLine(FileTime end, int64_t durationSeconds, const std::string& phone,
                                  const std::string& status, const std::string& description,
                                  const std::string& siteFile);
// Appends the line, with the header line first when the file is new. False when the log
// cannot be opened or written.
bool AppendScheduleLog(const platform::FilePath& path, const std::string& line);

// What the run shows and whom it asks; every entry may be left empty.
struct ScheduleRunHooks {
  std::function<void(const std::string& line)> addLine;       // "ACT_VLIST"
  std::function<void(const std::string& text)> setCountdown;  // "ACT_GAUGE"
  std::function<void(bool on)> activity;                      // busy display round a call
  std::function<bool()> reportBusy;                           // a report window is open
  // The unattended CSV report of a new site file; its messages go to `log`.
  std::function<void(const platform::FilePath& siteFile, const std::function<void(const std::string&)>& log)>
      autoCsvReport;
  // Whether "Auto Generate Brisel CSV" is set (the setting by default).
  std::function<bool()> autoCsvEnabled;
};

class ScheduleRun {
 public:
  ScheduleRun(ScheduleList entries, const ScheduleRunSettings& settings, const ScheduleModem& modem,
              ScheduleRunHooks hooks);

  // One timer tick. False when the run has ended (its timer stays off). A tick while a
  // report window is open, or while another run's call is under way, does nothing and
  // keeps the run going.
  bool Tick();
  // One pass; 0 ends the run.
  int Step();
  int ContinuousStep();
  // Dials the due entry, downloads it and hangs up; the site file's path (or the path of
  // the file a failed download removed) goes to `path`.
  int CallSite(platform::FilePath& path, const platform::GuardedSecret& password);

  const ScheduleList& Entries() const { return entries_; }
  uint32_t Index() const { return index_; }
  bool Retrying() const { return retrying_ != 0; }
  uint32_t RetryNo() const { return retryNo_; }
  uint32_t Target() const { return target_; }

  // Week seconds of the local clock now.
  static int32_t NowWeekSeconds();
  // Number of the calendar week (Sunday to Saturday) of the local clock now.
  static int64_t CurrentWeek();

 private:
  void Line(const std::string& text);
  void Countdown(uint32_t remaining, int day, int32_t now);
  int Wait(int32_t now, const ScheduleEntry& shown);
  int Call(const ScheduleEntry& entry);
  void MissedEntry(const ScheduleEntry& e);
  // Aims at the first entry from index_ on whose time has not passed, reporting the
  // passed ones as missed where asked; false when every one has passed.
  bool NextEntry(int32_t now, bool reportMissed);
  // Passes the retries whose time has gone, each reported; true when the entry's retries
  // are spent and the run has moved on to the next entry.
  bool PassMissedRetries(int32_t now);

  ScheduleList entries_;
  ScheduleRunSettings settings_;
  ScheduleModem modem_;
  ScheduleRunHooks hooks_;
  std::string phone_;
  int announced_ = 0;
  uint32_t index_ = 0;
  uint32_t count_ = 0;
  int retrying_ = 0;
  uint32_t target_ = 0;
  uint32_t retryNo_ = 0;
  int weekWrap_ = 0;
  uint32_t firstEntryTime_ = 0;
  int hasCalled_ = 0;
  int64_t wrapWeek_ = 0;                 // calendar week in which the run passed the week's last entry
  int64_t lastWeek_ = -1;                // calendar week of the previous continuous step
  std::string securityFailure_;          // set by a call whose security could not be switched on again
  std::string securityNote_;             // set by a call that secured an instrument an earlier call left open
  std::set<std::string> leftUnsecured_;  // phone numbers of instruments left unsecured
};
