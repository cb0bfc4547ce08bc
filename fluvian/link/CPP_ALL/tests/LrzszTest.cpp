// Interoperability with lrzsz over a socat pty pair: our receiver against sx, sx -k and
// sb, our sender against rx -c and rx. The transfers run in real time but end as soon
// as the peers do; the peers are killed at the end whatever happened.
#include <gtest/gtest.h>

#include <chrono>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "platform/serial/SerialDevice.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"
#include "tools/fixtures/PtyPeers.h"

using testsupport::ReadFile;
using testsupport::SameBytes;
using testsupport::WriteFile;

namespace {

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 99;
  for (auto& c : s) {
    x = x * 1664525u + 1013904223u;
    c = char(x >> 24);
  }
  return s;
}

// rx clears its line as it exits, and its acknowledgement of the EOT can go with it
// when socat has not passed it on yet; the sender would then send EOT again for a
// hundred seconds. The monitor stops the sender once rx has ended well after the EOT.
constexpr int kPeerEnded = -1;

class RecordingMonitor : public TransferMonitor {
 public:
  explicit RecordingMonitor(ptypeers::Process* peer = nullptr) : peer_(peer) {}
  void Message(const std::string& text) override { messages += text + "\n"; }
  int CheckAbort() override {
    bool eotSent = messages.find("File transmission complete") != std::string::npos;
    return eotSent && peer_ && peer_->Wait(0) == 0 ? kPeerEnded : 0;
  }
  std::string messages;

 private:
  ptypeers::Process* peer_;
};

void ExpectDoneOrFinalAckLost(int rc, const std::string& messages) {
  if (rc == 0) return;
  EXPECT_EQ(kPeerEnded, rc) << messages;
  size_t last = messages.rfind("Sending block");
  EXPECT_EQ(messages.find("File transmission complete"), messages.find("File transmission complete", last));
}

class Lrzsz : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"socat", "sx", "sb", "rx"})
      if (!ptypeers::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh)";
    work = dirs.Path("work");
    testsupport::MakeDirs(work);
    socat = std::make_unique<ptypeers::SocatPair>(dirs.Root());
    ASSERT_TRUE(socat->Ok());
    platform::SettingsStore::WriteString("Ports", "COM1", socat->a);
    port = std::make_unique<SerialPort>(0, 4096, 2048);
    ASSERT_EQ(0, port->LastError());
    stream = std::make_unique<PortStream>(port.get());
  }
  void TearDown() override {
    platform::SetIdlePump({});
    peer.Kill();
    stream.reset();
    port.reset();
    socat.reset();
  }
  // The peer starts at the first wait of the transfer, after its purge of the input.
  void StartPeerOnFirstWait(std::vector<std::string> argv) {
    platform::SetIdlePump([this, argv, started = false]() mutable {
      if (started) return;
      started = true;
      ASSERT_TRUE(peer.Start(argv, work, socat->b));
    });
  }

  testsupport::TestDirs dirs;
  std::string work;
  std::unique_ptr<ptypeers::SocatPair> socat;
  std::unique_ptr<SerialPort> port;
  std::unique_ptr<PortStream> stream;
  ptypeers::Process peer;
};

TEST_F(Lrzsz, OurReceiverTakesFilesFromSxSxkAndSb) {
  struct Case {
    std::vector<std::string> argv;
    size_t size;
    bool knownSize;
  } cases[] = {
      {{"sx", "data.bin"}, 4096, false},
      {{"sx", "-k", "data.bin"}, 100000 + 37, true},
      {{"sb", "data.bin"}, 3000, true},  // opens with a header block 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv[0] + (c.argv.size() > 2 ? " " + c.argv[1] : ""));
    std::string data = Pattern(c.size);
    WriteFile(work + "/data.bin", data);
    std::string out = dirs.Path("got.bin");
    std::remove(out.c_str());
    StartPeerOnFirstWait(c.argv);
    DownloadTransfer rx(stream.get(), nullptr);
    int rc = c.knownSize ? rx.ReceiveKnownSize(out.c_str(), uint32_t(c.size)) : rx.Receive(out.c_str());
    EXPECT_EQ(0, rc) << peer.WaitStderr(0);
    EXPECT_TRUE(SameBytes(data, ReadFile(out)));
    peer.Kill();
    stream->PurgeInput(0);
  }
}

TEST_F(Lrzsz, OurSenderFeedsRxWithCrcAndWithChecksum) {
  {
    std::string data = Pattern(64 * 1024);
    WriteFile(dirs.Path("up.bin"), data);
    StartPeerOnFirstWait({"rx", "-c", "got.bin"});
    RecordingMonitor monitor(&peer);
    UploadTransfer tx(stream.get(), &monitor);
    ExpectDoneOrFinalAckLost(tx.SendFile(platform::FilePath(dirs.Path("up.bin"))), monitor.messages);
    EXPECT_EQ(0, peer.Wait(5000)) << peer.WaitStderr(0);
    EXPECT_TRUE(SameBytes(data, ReadFile(work + "/got.bin")));
    EXPECT_TRUE(tx.CrcMode());
  }
  {
    std::string data = Pattern(1000);
    WriteFile(dirs.Path("up.bin"), data);
    std::remove((work + "/got.bin").c_str());
    StartPeerOnFirstWait({"rx", "got.bin"});
    RecordingMonitor monitor(&peer);
    XmodemTransfer tx(stream.get(), &monitor);
    ExpectDoneOrFinalAckLost(tx.SendFile(platform::FilePath(dirs.Path("up.bin"))), monitor.messages);
    EXPECT_EQ(0, peer.Wait(5000)) << peer.WaitStderr(0);
    EXPECT_FALSE(tx.CrcMode());
    // Eight 128-byte blocks; the last is padded with zeros.
    EXPECT_TRUE(SameBytes(data + std::string(24, '\0'), ReadFile(work + "/got.bin")));
  }
}

}  // namespace
