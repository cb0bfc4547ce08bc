/*
 * Joins two serial ports in memory, so that code written for SerialDevice can run against a peer
 * played by a test. Bytes written at one end go through an optional filter to the input queue of
 * the other, or are held back until the test releases them. A FakeEnd keeps no data itself: it
 * works on its End record in the pair, under the pair's one mutex, so the pair must outlive the
 * devices it hands out. Time passes only in Wait, which also runs the hook that lets the peer
 * answer.
 */
#include "platform/serial/FakePort.h"

#include <algorithm>
#include <cerrno>

#include "platform/system/Clock.h"

namespace platform {

namespace {
// How often a wait serves the peer.
constexpr uint32_t kPeerStepMs = 10;
}  // namespace

class FakeEnd : public SerialDevice {
 public:
  FakeEnd(FakePortPair& pair, int end) : pair_(pair), end_(end) {}
  // Frees the end for another Take. Its queues, settings and counters stay in the pair, so the
  // next device on this end finds them as they were.
  ~FakeEnd() override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    pair_.ends_[end_].taken = false;
  }

  // Does not block: it takes what is there, up to n bytes, and answers 0 when the queue is empty.
  long Read(uint8_t* buf, size_t n) override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    auto& q = self().in;
    size_t k = std::min(n, q.size());
    std::copy_n(q.begin(), k, buf);
    q.erase(q.begin(), q.begin() + long(k));
    return long(k);
  }

  long Write(const uint8_t* buf, size_t n) override {
    std::function<void(std::string&)> filter;
    {
      std::lock_guard<std::mutex> lock(pair_.mu_);
      filter = self().writeFilter;
    }
    std::string bytes(reinterpret_cast<const char*>(buf), n);
    std::lock_guard<std::mutex> lock(pair_.mu_);
    auto& e = self();
    if (e.hold) {
      // The limit may have been lowered below what is already held; the test keeps the unsigned
      // subtraction from wrapping. With a limit of 10 and 7 bytes held, a write of 5 takes 3 and
      // answers 3.
      size_t room = e.queueLimit > e.held.size() ? e.queueLimit - e.held.size() : 0;
      size_t k = std::min(n, room);
      e.held.insert(e.held.end(), buf, buf + k);
      return long(k);
    }
    if (filter) filter(bytes);
    pair_.Deliver(end_, std::move(bytes));
    // The caller's own count, even when the filter has made the bytes longer or shorter.
    return long(n);
  }

  long InputCount() override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    return long(self().in.size());
  }
  // Counts held bytes only. Without a hold a write is delivered at once, so nothing is ever
  // waiting.
  long OutputCount() override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    return long(self().held.size());
  }
  int SetLine(const LineParams& p) override {
    // Refused settings leave no trace in the history, so LineHistory shows only those that were
    // accepted.
    if (p.dataBits < 5 || p.dataBits > 8 || p.stopBits < 1 || p.stopBits > 2 || p.baud == 0) return -EINVAL;
    std::lock_guard<std::mutex> lock(pair_.mu_);
    self().lines.push_back(p);
    return 0;
  }
  int SetFlow(const FlowParams& f) override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    self().flows.push_back(f);
    return 0;
  }
  unsigned ModemLines() override { return pair_.ModemLines(end_); }
  bool HasModemLines() override { return pair_.HasModemLines(end_); }
  int SetModemLine(unsigned bit, bool on) override {
    // A port sets only its own two outputs, one per call; the other lines are inputs and are set
    // through the pair.
    if (bit != kLineDtr && bit != kLineRts) return -EINVAL;
    std::lock_guard<std::mutex> lock(pair_.mu_);
    auto& e = self();
    e.own = on ? (e.own | bit) : (e.own & ~bit);
    return 0;
  }
  int Purge(bool input, bool output) override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    auto& e = self();
    if (input) e.in.clear();
    if (output) e.held.clear();
    // Counts the calls, whichever queues they name. The peer's queues are not touched.
    ++e.purges;
    return 0;
  }
  int SetBreak(bool on) override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    self().breakOn = on;
    return 0;
  }
  // Reading clears: each error bit is reported once.
  unsigned TakeLineErrors() override {
    std::lock_guard<std::mutex> lock(pair_.mu_);
    unsigned e = self().errors;
    self().errors = 0;
    return e;
  }
  // Returns early only when the input was empty at the start and bytes have come since. With bytes
  // already waiting, the full time passes.
  void Wait(uint32_t ms, bool) override {
    std::function<void()> hook;
    bool wasEmpty;
    {
      std::lock_guard<std::mutex> lock(pair_.mu_);
      ++self().waits;
      hook = self().waitHook;
      wasEmpty = self().in.empty();
    }
    // The peer is served, and time moves, in short steps: a peer that answers after a
    // while is heard at its time however long the wait.
    for (uint32_t left = ms;;) {
      // Called without the lock, because a hook that injects an answer takes the same mutex, which
      // cannot be locked twice by one thread.
      if (hook) hook();
      {
        std::lock_guard<std::mutex> lock(pair_.mu_);
        if (wasEmpty && !self().in.empty()) return;  // the peer answered
      }
      // A wait of 25 ms sleeps 10, 10 and 5, with the hook called before each. A wait of 0 still
      // calls the hook once.
      const uint32_t step = std::min(left, kPeerStepMs);
      CurrentClock().Sleep(step);
      left -= step;
      if (left == 0) return;
    }
  }
  std::string Path() const override { return "fake:" + std::to_string(end_); }

 private:
  FakePortPair::End& self() { return pair_.ends_[end_]; }
  FakePortPair& pair_;
  int end_;
};

FakePortPair::FakePortPair() = default;

// Each end can be held by one device at a time. The error here is a positive errno value, while
// the device's own methods answer negative ones.
std::unique_ptr<SerialDevice> FakePortPair::Take(int end, int& err) {
  std::lock_guard<std::mutex> lock(mu_);
  if (ends_[end].taken) {
    err = EBUSY;
    return nullptr;
  }
  ends_[end].taken = true;
  err = 0;
  return std::make_unique<FakeEnd>(*this, end);
}

// The caller must hold the mutex already. The bytes are recorded as written by the sender and put
// in the input of the other end, which is 1 - from, so ends are numbered 0 and 1.
void FakePortPair::Deliver(int from, std::string bytes) {
  End& e = ends_[from];
  e.written += bytes;
  ends_[1 - from].in.insert(ends_[1 - from].in.end(), bytes.begin(), bytes.end());
}

// Sets the lines that this end drives on its peer: they show in ModemLines of the other end. Bits
// other than these four are dropped.
void FakePortPair::SetDrivenLines(int end, unsigned bits) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].driven = bits & (kLineCts | kLineDsr | kLineRi | kLineCd);
}

void FakePortPair::SetDrivenLine(int end, unsigned bit, bool on) {
  std::lock_guard<std::mutex> lock(mu_);
  unsigned& d = ends_[end].driven;
  d = on ? (d | bit) : (d & ~bit);
  d &= kLineCts | kLineDsr | kLineRi | kLineCd;
}

unsigned FakePortPair::DrivenLines(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].driven;
}

unsigned FakePortPair::ModemLines(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  // An end without modem lines reports CTS, DSR and CD as on, so code waiting for them goes ahead;
  // RI is left out, and what the peer drives is ignored.
  if (ends_[end].noModemLines) return ends_[end].own | kLineCts | kLineDsr | kLineCd;
  return ends_[end].own | ends_[1 - end].driven;
}

void FakePortPair::SetNoModemLines(int end, bool none) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].noModemLines = none;
}

bool FakePortPair::HasModemLines(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return !ends_[end].noModemLines;
}

// Puts bytes straight into this end's own input, past filter and hold, and leaves no trace in what
// the peer has written.
void FakePortPair::Inject(int end, const std::string& bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].in.insert(ends_[end].in.end(), bytes.begin(), bytes.end());
}

std::string FakePortPair::TakeWritten(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  std::string s;
  // The swap empties the record, so each call gives only what was sent since the last.
  s.swap(ends_[end].written);
  return s;
}

size_t FakePortPair::Pending(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].in.size();
}

void FakePortPair::HoldOutput(int end, bool hold) {
  std::lock_guard<std::mutex> lock(mu_);
  End& e = ends_[end];
  e.hold = hold;
  if (!hold && !e.held.empty()) {
    std::string bytes(e.held.begin(), e.held.end());
    // Cleared before the delivery, which hands the bytes over in the order they were written.
    e.held.clear();
    Deliver(end, std::move(bytes));
  }
}

// Matters only while output is held; bytes already held stay even if the new limit is lower.
void FakePortPair::SetSendQueueLimit(int end, size_t limit) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].queueLimit = limit;
}

void FakePortPair::AddLineErrors(int end, unsigned bits) {
  std::lock_guard<std::mutex> lock(mu_);
  // Bits add up until TakeLineErrors collects them.
  ends_[end].errors |= bits;
}

void FakePortPair::SetWaitHook(int end, std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].waitHook = std::move(hook);
}

void FakePortPair::SetWriteFilter(int end, std::function<void(std::string&)> filter) {
  std::lock_guard<std::mutex> lock(mu_);
  ends_[end].writeFilter = std::move(filter);
}

// A copy made under the lock, so the caller can go through it while the device is still in use.
std::vector<LineParams> FakePortPair::LineHistory(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].lines;
}
std::vector<FlowParams> FakePortPair::FlowHistory(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].flows;
}
bool FakePortPair::BreakOn(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].breakOn;
}
int FakePortPair::PurgeCount(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].purges;
}
// Counts calls of Wait, not the short steps inside them.
uint64_t FakePortPair::WaitCount(int end) {
  std::lock_guard<std::mutex> lock(mu_);
  return ends_[end].waits;
}

}  // namespace platform
