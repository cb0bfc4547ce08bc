#pragma once
// An in-process pair of connected serial devices for tests: what one end writes the
// other reads. Lines are settable, line and flow settings are recorded, and waits run
// on the process clock (CurrentClock), so a test on a VirtualClock never waits in real
// time. A wait hook per end lets a scripted peer or a simulator run whenever that end
// waits; the pair is also safe to use from two threads.
#include <deque>
#include <mutex>
#include <vector>

#include "platform/serial/SerialDevice.h"

namespace platform {

class FakePortPair {
 public:
  FakePortPair();
  FakePortPair(const FakePortPair&) = delete;
  FakePortPair& operator=(const FakePortPair&) = delete;

  // A device for end 0 or 1; the pair must outlive it. Each end can be taken once at a
  // time; a second take while the first lives gives null with EBUSY in err.
  std::unique_ptr<SerialDevice> Take(int end, int& err);
  std::unique_ptr<SerialDevice> Take(int end) {
    int err = 0;
    return Take(end, err);
  }

  // The CTS, DSR, RI and CD that an end reads are those its peer drives. By default both
  // ends drive CTS, DSR and CD, like a direct cable.
  void SetDrivenLines(int end, unsigned bits);
  void SetDrivenLine(int end, unsigned bit, bool on);
  unsigned DrivenLines(int end);
  // What an end reads (its own DTR/RTS and the lines its peer drives).
  unsigned ModemLines(int end);
  // An end without modem lines, as a pty or many USB adapters: it reads CTS, DSR and CD
  // as present whatever its peer drives, and says it has no lines.
  void SetNoModemLines(int end, bool none);
  bool HasModemLines(int end);

  // Bytes queued for an end to read; Inject adds to them as if the peer had sent them.
  void Inject(int end, const std::string& bytes);
  // Everything that reached the peer of an end since the last call (end's writes).
  std::string TakeWritten(int end);
  size_t Pending(int end);

  // Holds an end's output in its send queue (as CTS flow control would) and limits the
  // queue; writes beyond the room are refused.
  void HoldOutput(int end, bool hold);
  void SetSendQueueLimit(int end, size_t limit);
  void AddLineErrors(int end, unsigned bits);

  // Runs on every Wait of that end, outside the pair's lock.
  void SetWaitHook(int end, std::function<void()> hook);
  // Every write of an end passes through the filter (line noise, taps).
  void SetWriteFilter(int end, std::function<void(std::string&)> filter);

  std::vector<LineParams> LineHistory(int end);
  std::vector<FlowParams> FlowHistory(int end);
  bool BreakOn(int end);
  int PurgeCount(int end);
  // Number of Wait calls on an end.
  uint64_t WaitCount(int end);

 private:
  friend class FakeEnd;
  struct End {
    std::deque<uint8_t> in;    // bytes for this end to read
    std::deque<uint8_t> held;  // this end's output held back
    std::string written;       // this end's delivered output, for TakeWritten
    bool taken = false;
    bool noModemLines = false;
    bool hold = false;
    size_t queueLimit = SIZE_MAX;
    unsigned own = kLineDtr | kLineRts;               // DTR/RTS this end drives
    unsigned driven = kLineCts | kLineDsr | kLineCd;  // lines this end drives for its peer
    unsigned errors = 0;
    bool breakOn = false;
    int purges = 0;
    uint64_t waits = 0;
    std::vector<LineParams> lines;
    std::vector<FlowParams> flows;
    std::function<void()> waitHook;
    std::function<void(std::string&)> writeFilter;
  };
  void Deliver(int from, std::string bytes);  // lock held
  std::mutex mu_;
  End ends_[2];
};

}  // namespace platform
