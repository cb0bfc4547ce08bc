/*
 * Gathers small helpers: a port probe, text checks and layout, and arithmetic on 64-bit time
 * stamps. The stamps pass through one integer form: FileTimeToInt64 joins the halves, comparisons
 * and differences work on the result, and FileTimeFromParts and FormatFileTime convert from and to
 * calendar fields. No time zone is applied, so local parts go in and the same parts come out.
 */
#include "fluvian/shell/Support.h"

#include <cstdio>

#include "platform/serial/PortMap.h"
#include "platform/system/Calendar.h"
#include "platform/system/Clock.h"
#include "platform/system/ProgramDirectory.h"

bool ComPortExists(int portIndex) { return platform::ComDeviceUsable(portIndex); }

std::string CenterText(const std::string& text, int width) {
  std::string t = text.size() > 199 ? text.substr(0, 199) : text;
  // Both halves are rounded down: width 40 with 11 characters gives 20 - 5 = 15 blanks.
  int blanks = width / 2 - int(t.size()) / 2;
  if (blanks < 1) blanks = 1;
  return std::string(size_t(blanks), ' ') + t;
}

bool IsValidPhoneNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    // Blanks and '+' are not in the set, so a number written with either is refused.
    bool ok = (c >= '0' && c <= '9') || c == '(' || c == ')' || c == '-' || c == ',' || c == '*';
    if (!ok) return false;
  }
  return true;
}

platform::FilePath GetExeDirectory() {
  std::string dir = platform::ProgramDirectoryFor(platform::ExecutablePath()).Utf8();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return platform::FilePath(std::move(dir));
}

namespace {
constexpr uint64_t kTicksPerSecond = 10000000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays1601 = 134774;
}  // namespace

uint64_t FileTimeToInt64(FileTime t) { return (uint64_t(t.high) << 32) | t.low; }
FileTime MakeFileTime(uint32_t low, uint32_t high) { return FileTime{low, high}; }
FileTime FileTimeFromInt64(uint64_t v) { return FileTime{uint32_t(v), uint32_t(v >> 32)}; }

bool FileTimeGreater(FileTime a, FileTime b) { return FileTimeToInt64(a) > FileTimeToInt64(b); }
bool FileTimeLess(FileTime a, FileTime b) { return FileTimeToInt64(a) < FileTimeToInt64(b); }
bool FileTimeLessEqual(FileTime a, FileTime b) { return FileTimeToInt64(a) <= FileTimeToInt64(b); }

FileTime FileTimeFromParts(int year, int month, int day, int hour, int minute, int second, int ms) {
  // For 1970-01-01 this gives 134774 days, which the next line turns into 11644473600 seconds.
  int64_t days = platform::DaysFromCivil(year, month, day) + kEpochDays1601;
  uint64_t secs = uint64_t(days) * 86400 + uint64_t(hour) * 3600 + uint64_t(minute) * 60 + uint64_t(second);
  return FileTimeFromInt64(secs * kTicksPerSecond + uint64_t(ms) * 10000);
}

FileTime LocalNowFileTime() {
  platform::LocalTime t = platform::CurrentClock().Now();
  return FileTimeFromParts(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

int64_t FileTimeDiffSeconds(FileTime a, FileTime b) {
  // The unsigned difference wraps when b is earlier and the cast makes it negative: b 1.5 seconds
  // before a gives -1.
  int64_t diff = int64_t(FileTimeToInt64(b) - FileTimeToInt64(a));
  return diff / int64_t(kTicksPerSecond);
}

std::string FormatFileTime(FileTime t) {
  uint64_t v = FileTimeToInt64(t);
  uint64_t secs = v / kTicksPerSecond;
  // The day count is signed because stamps before 1970 fall below zero: a zero stamp gives -134774
  // and is shown as 01/01/1601 00:00:00.
  int64_t days = int64_t(secs / 86400) - kEpochDays1601;
  uint64_t rest = secs % 86400;
  int year, month, day;
  platform::CivilFromDays(days, year, month, day);
  char buf[100];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%4d %02d:%02d:%02d", month, day, year, int(rest / 3600),
                int(rest / 60 % 60), int(rest % 60));
  return buf;
}

std::string FormatFileTimeParts(uint32_t low, uint32_t high) { return FormatFileTime(MakeFileTime(low, high)); }
