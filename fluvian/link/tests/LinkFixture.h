#pragma once
// The link's tests on the simulator bench: a scripted peer (an instrument, a modem or a
// data transfer unit) answers on end 1 of COM1's fake pair each time the link waits.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/serial/FakePort.h"
#include "platform/system/Clock.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/instsim/bench/LinkBench.h"

namespace linktest {

// The far end: collects the link's lines (up to CR, LF dropped), answers through
// onLine, delivers timed bytes, and can send or receive an XMODEM stream.
class ScriptedPeer {
 public:
  ScriptedPeer(platform::FakePortPair& pair, platform::VirtualClock& clock) : pair_(pair), clock_(clock) {}

  std::function<void(const std::string& line)> onLine;
  // Runs at every step (endless senders, line drops).
  std::function<void()> onStep;
  std::vector<std::string> lines;
  std::vector<uint32_t> lineTicks;

  void Send(const std::string& bytes, uint32_t delayMs = 0) {
    if (delayMs == 0) {
      pair_.Inject(0, bytes);
      return;
    }
    timed_.push_back({clock_.TickCount() + delayMs, bytes});
  }

  // Sends data in 1024-byte CRC blocks once the receiver asks with 'C', then EOT;
  // `then` runs when the EOT was acknowledged. abortAfterBlocks >= 0 makes it stop
  // answering after that many blocks.
  void StartXmodemSend(std::string data, std::function<void()> then = {}) {
    xdata_ = std::move(data);
    xthen_ = std::move(then);
    xblock_ = 0;
    xsending_ = true;
  }
  bool XmodemActive() const { return xsending_; }
  int blocksSent = 0;

  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& l : lines)
      if (l.compare(0, prefix.size(), prefix) == 0) ++n;
    return n;
  }

  void Step() {
    if (onStep) onStep();
    for (auto it = timed_.begin(); it != timed_.end();) {
      if (int32_t(clock_.TickCount() - it->first) >= 0) {
        pair_.Inject(0, it->second);
        it = timed_.erase(it);
      } else {
        ++it;
      }
    }
    std::string in = pair_.TakeWritten(0);
    for (char c : in) {
      if (xsending_) {
        XmodemByte(c);
        continue;
      }
      if (c == '\r') {
        lines.push_back(partial_);
        lineTicks.push_back(clock_.TickCount());
        std::string line = partial_;
        partial_.clear();
        if (onLine) onLine(line);
      } else if (c != '\n') {
        partial_ += c;
      }
    }
  }

  static std::string Frame(int number, const std::string& data) {
    std::string f;
    f += char(0x02);
    f += char(number & 0xFF);
    f += char(255 - (number & 0xFF));
    f += data;
    uint16_t crc = 0;
    for (unsigned char ch : data) {
      crc ^= uint16_t(ch << 8);
      for (int b = 0; b < 8; ++b) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    f += char(crc >> 8);
    f += char(crc & 0xFF);
    return f;
  }

 private:
  void SendBlock() {
    int blocks = int((xdata_.size() + 1023) / 1024);
    if (xblock_ > blocks) {
      pair_.Inject(0, std::string(1, '\x04'));
      return;
    }
    std::string chunk = xdata_.substr(size_t(xblock_ - 1) * 1024, 1024);
    chunk.resize(1024, '\x1A');
    ++blocksSent;
    pair_.Inject(0, Frame(xblock_, chunk));
  }
  void XmodemByte(char c) {
    int blocks = int((xdata_.size() + 1023) / 1024);
    if (xblock_ == 0) {
      if (c != 'C') return;
      xblock_ = 1;
      SendBlock();
      return;
    }
    if (c == '\x06') {
      if (xblock_ > blocks) {
        xsending_ = false;
        if (xthen_) xthen_();
        return;
      }
      ++xblock_;
      SendBlock();
    } else if (c == '\x15') {
      SendBlock();
    } else if (c == '\x18') {
      xsending_ = false;
    }
  }

  platform::FakePortPair& pair_;
  platform::VirtualClock& clock_;
  std::string partial_;
  std::deque<std::pair<uint32_t, std::string>> timed_;
  std::string xdata_;
  std::function<void()> xthen_;
  int xblock_ = 0;
  bool xsending_ = false;
};

// The link on the bench, with the scripted peer as the far end.
class LinkFixture : public ::testing::Test {
 protected:
  LinkFixture() {
    bench.Serve([this] { peer.Step(); });
  }
  // The link closes while the test's peer is still whole (the hang-up reaches it).
  void TearDown() override { ClosePort(); }
  ~LinkFixture() override {
    bench.Serve(nullptr);
    peer.onLine = nullptr;
    peer.onStep = nullptr;
  }

  // A direct link on COM1 at 19200 baud.
  void OpenDirect() {
    ASSERT_EQ(0, bench.OpenDirect());
    ASSERT_NE(nullptr, CurrentLink());
  }
  // An instrument answering each command from a table: command -> reply lines.
  void Answer(std::function<std::string(const std::string&)> reply) {
    peer.onLine = [this, reply](const std::string& line) {
      std::string r = reply(line);
      if (!r.empty()) peer.Send(r);
    };
  }
  std::string LogPath() const { return dirs.Path("io.log"); }
  void OpenLog() { ASSERT_TRUE(IoLogOpenFile(platform::FilePath(LogPath()), 1)); }
  std::string LogText() { return testsupport::ReadFile(LogPath()); }

  simbench::LinkBench bench;
  testsupport::TestDirs& dirs = bench.dirs;
  platform::VirtualClock& clock = bench.clock;
  platform::FakePortPair& pair = bench.pair;
  simbench::RecordingLinkUi& ui = bench.ui;
  ScriptedPeer peer{pair, clock};
};

// Instrument reply lines: each ends with LF CR.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + "\n\r";
  return s;
}

}  // namespace linktest
