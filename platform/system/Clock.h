#pragma once
// The process clock: tick count, sleep and local time. Code that measures time-outs or
// stamps times asks CurrentClock(), so tests can run it in virtual time.
#include <cstdint>
#include <functional>
#include <utility>

namespace platform {

struct LocalTime {
  int year = 1970;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 4;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, a 32-bit count that wraps at 2^32: spans are
  // measured by unsigned subtraction.
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual LocalTime Now() = 0;
  // Waits up to ms while the program's events are served: returns early when the GUI has
  // events to handle (see SetEventWaiter). Without a GUI it sleeps the time.
  virtual void WaitForEvents(uint32_t ms) = 0;
};

// What the GUI installs so that waits wake for its events: blocks up to ms until the GUI
// has events, readFd is readable or writeFd writable (-1: not watched).
using EventWaiter = std::function<void(int readFd, int writeFd, uint32_t ms)>;
// An empty waiter restores the default (no GUI). dueIn gives the milliseconds until the
// GUI next has work of its own (a timer), -1 for none.
void SetEventWaiter(EventWaiter waiter, std::function<long()> dueIn = {});
bool HasEventWaiter();
// Milliseconds until the GUI next has work of its own, -1 for none: a wait on something
// that cannot wake for the GUI (a test's fake port) ends by then.
long EventsDueIn();
// Runs the installed waiter; false (having done nothing) when none is installed.
bool RunEventWaiter(int readFd, int writeFd, uint32_t ms);

class SystemClock : public Clock {
 public:
  uint32_t TickCount() override;
  void Sleep(uint32_t ms) override;
  LocalTime Now() override;
  void WaitForEvents(uint32_t ms) override;
};

// Time that moves only when told to (Sleep or Advance). Now() is the start time plus the
// elapsed virtual milliseconds.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(const LocalTime& start = LocalTime{2026, 1, 1, 0, 0, 0, 0, 4}, uint32_t tick = 1000);
  uint32_t TickCount() override { return tick_; }
  void Sleep(uint32_t ms) override { Advance(ms); }
  LocalTime Now() override;
  // Runs the wait hook (a test's stand-in for the user acting during the wait), then
  // moves time on by ms unless the hook already moved it.
  void WaitForEvents(uint32_t ms) override;
  void Advance(uint64_t ms);
  void SetNow(const LocalTime& t);
  void SetWaitHook(std::function<void(uint32_t ms)> hook) { waitHook_ = std::move(hook); }
  uint64_t EventWaits() const { return eventWaits_; }

 private:
  std::function<void(uint32_t ms)> waitHook_;
  uint64_t eventWaits_ = 0;
  int64_t startMs_;  // milliseconds since 1970-01-01 of start_, as a calendar count (no zone)
  uint64_t elapsed_ = 0;
  uint32_t tick_;
};

Clock& CurrentClock();
// nullptr restores the system clock. The clock is not owned.
void SetClock(Clock* clock);

class ScopedClock {
 public:
  explicit ScopedClock(Clock& c) { SetClock(&c); }
  ~ScopedClock() { SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

LocalTime LocalTimeFromMs(int64_t msSinceEpoch);  // calendar count, no zone
int64_t MsFromLocalTime(const LocalTime& t);

}  // namespace platform
