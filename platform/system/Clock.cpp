/*
 * Supplies the program's time through one replaceable clock: CurrentClock() hands out whatever
 * SetClock() installed, or the built-in system clock when that is null. A wait on the system clock
 * goes to the waiter set by SetEventWaiter() and falls back to a plain sleep when there is none.
 * The virtual clock keeps a start time and an elapsed count, and turns their sum into a date
 * through the calendar conversions.
 */
#include "platform/system/Clock.h"

#include <sys/time.h>
#include <time.h>

#include <ctime>

#include "platform/system/Calendar.h"

namespace platform {

uint32_t SystemClock::TickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
  return uint32_t(ms);
}

void SystemClock::Sleep(uint32_t ms) {
  timespec ts{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  // A signal can cut the sleep short; nanosleep then leaves the remaining time in ts, so the next
  // round sleeps just the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void SystemClock::WaitForEvents(uint32_t ms) {
  if (!RunEventWaiter(-1, -1, ms)) Sleep(ms);
}

LocalTime SystemClock::Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm parts{};
  localtime_r(&secs, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec;
  t.millisecond = int(tv.tv_usec / 1000);
  t.dayOfWeek = parts.tm_wday;
  return t;
}

LocalTime LocalTimeFromMs(int64_t ms) {
  // Rounds down before 1970 too, so that rest is not negative: ms = -1 gives day -1 and rest
  // 86399999, which is 23:59:59.999 on 1969-12-31.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  LocalTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = int(rest / 3600000);
  t.minute = int(rest / 60000 % 60);
  t.second = int(rest / 1000 % 60);
  t.millisecond = int(rest % 1000);
  // Adding 11 keeps the sum positive for negative days: day -1 gives (-1 + 11) % 7 = 3, a
  // Wednesday.
  t.dayOfWeek = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return t;
}

int64_t MsFromLocalTime(const LocalTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400000 + int64_t(t.hour) * 3600000 + int64_t(t.minute) * 60000 +
         int64_t(t.second) * 1000 + t.millisecond;
}

VirtualClock::VirtualClock(const LocalTime& start, uint32_t tick) : startMs_(MsFromLocalTime(start)), tick_(tick) {}

LocalTime VirtualClock::Now() { return LocalTimeFromMs(startMs_ + int64_t(elapsed_)); }

void VirtualClock::WaitForEvents(uint32_t ms) {
  ++eventWaits_;
  const uint64_t before = elapsed_;
  if (waitHook_) waitHook_(ms);
  if (elapsed_ == before) Advance(ms);
}

void VirtualClock::Advance(uint64_t ms) {
  elapsed_ += ms;
  tick_ = uint32_t(tick_ + ms);
}

// Leaves tick_ alone, so a span being measured in ticks does not jump when the date is set.
void VirtualClock::SetNow(const LocalTime& t) {
  startMs_ = MsFromLocalTime(t);
  elapsed_ = 0;
}

namespace {
SystemClock systemClock;
Clock* current = nullptr;
}  // namespace

Clock& CurrentClock() { return current ? *current : systemClock; }

namespace {
EventWaiter& Waiter() {
  static EventWaiter waiter;
  return waiter;
}
std::function<long()>& DueIn() {
  static std::function<long()> dueIn;
  return dueIn;
}
}  // namespace

void SetEventWaiter(EventWaiter waiter, std::function<long()> dueIn) {
  Waiter() = std::move(waiter);
  DueIn() = std::move(dueIn);
}
long EventsDueIn() { return DueIn() ? DueIn()() : -1; }
bool HasEventWaiter() { return bool(Waiter()); }
bool RunEventWaiter(int readFd, int writeFd, uint32_t ms) {
  if (!Waiter()) return false;
  Waiter()(readFd, writeFd, ms);
  return true;
}
void SetClock(Clock* clock) { current = clock; }

}  // namespace platform
