// XMODEM receiver and sender against scripted peers on the fake port, in virtual time.
#include <gtest/gtest.h>

#include "FakeLink.h"
#include "XmodemPeers.h"
#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::SameBytes;
using testsupport::WriteFile;

namespace {

// A linear congruential sequence in wrapping 32-bit arithmetic, so the same length and seed give
// the same bytes on every run. Bits 16 to 23 are taken, since the low bits of such a sequence
// repeat after a short cycle.
std::string Pattern(size_t n, uint32_t seed = 7) {
  std::string s(n, '\0');
  uint32_t x = seed;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 16);
  }
  return s;
}

class RecordingMonitor : public TransferMonitor {
 public:
  void Message(const std::string& text) override { messages += text + "\n"; }
  std::string messages;
};

// The files are sent by their paths, as the program sends its own files; a file spec (a list
// split at blanks, with wildcards) is the disk engine's, tested with it.
struct XmodemFixture : ::testing::Test {
  testsupport::TestDirs dirs;
  FakeLink link;
  RecordingMonitor monitor;
  // Built from dirs, so it has to stay declared after it: members are initialised in that order.
  std::string file = dirs.Path("in.bin");

  // Hooks the peer into end 0's waits. The hook holds only a reference, so the peer has to outlive
  // any transfer that may still call it.
  template <class Peer>
  void RunPeer(Peer& peer) {
    link.pair.SetWaitHook(0, [&peer] { peer.Step(); });
  }
};

using XmodemReceive = XmodemFixture;

// 5000 bytes go out as 5 blocks of 1024, 5120 bytes in all; the known size is what tells the
// receiver to leave out the last 120.
TEST_F(XmodemReceive, CrcOneKBlocksKnownSizeDropsPadding) {
  std::string data = Pattern(5000);
  xpeer::Sender sender(link.pair, data);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(0, rx.ReceiveKnownSize(file.c_str(), 5000));
  EXPECT_TRUE(SameBytes(data, ReadFile(file)));
}

// 300 bytes fill 3 blocks of 128, or 384 bytes, of which the last 84 are padding.
TEST_F(XmodemReceive, KnownSizeWritesOnlyTheTotalOf128ByteBlocks) {
  std::string data = Pattern(300);
  xpeer::SenderOptions o;
  o.blockSize = 128;
  xpeer::Sender sender(link.pair, data, o);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(0, rx.ReceiveKnownSize(file.c_str(), 300));
  EXPECT_EQ(3, sender.blocksSent);
  EXPECT_TRUE(SameBytes(data, ReadFile(file)));
}

// Blocks are acknowledged before they are stored: data that cannot be stored (a full
// disk, here /dev/full, whose writes fail once the buffer goes out) still fails the
// transfer instead of ending it with success.
TEST_F(XmodemReceive, DataThatCannotBeStoredFailsTheTransfer) {
  xpeer::Sender sender(link.pair, Pattern(300));
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(XFER_ERR_FILE_WRITE, rx.ReceiveKnownSize("/dev/full", 300));
}

// A known-size transfer is complete only with every announced byte: an EOT in place of
// any block fails it (the partial data stays for the caller to remove), while the EOT
// after the last block ends it with 0. Unknown size still ends at any EOT.
TEST_F(XmodemReceive, KnownSizeFailsOnAnEotBeforeEveryByteArrived) {
  // 8000 bytes make 8 blocks, so eotAt 9 is the regular end and 1 to 8 each cut the transfer
  // short.
  const std::string data = Pattern(8000);
  for (int eotAt = 1; eotAt <= 9; ++eotAt) {
    SCOPED_TRACE(eotAt);
    // The file left by the round before must go: the size expected below counts this round's
    // blocks alone.
    std::remove(file.c_str());
    xpeer::SenderOptions o;
    o.eotAt = eotAt;
    xpeer::Sender sender(link.pair, data, o);
    RunPeer(sender);
    TransferMonitor m;
    DownloadTransfer rx(link.stream.get(), &m);
    int rc = rx.ReceiveKnownSize(file.c_str(), 8000);
    if (eotAt == 9) {
      EXPECT_EQ(0, rc);
      EXPECT_TRUE(SameBytes(data, ReadFile(file)));
    } else {
      EXPECT_EQ(XFER_ERR_INCOMPLETE, rc);
      EXPECT_EQ(size_t(eotAt - 1) * 1024, ReadFile(file).size());
      EXPECT_TRUE(sender.done);  // the cancel sequence reached it
    }
    // The hook refers to this round's sender, which ends with the loop body.
    link.pair.SetWaitHook(0, nullptr);
  }
}

// The EOT comes in place of block 2 of 3, so one block of 1024 bytes is stored and the call still
// succeeds.
TEST_F(XmodemReceive, UnknownSizeEndsAtTheSendersEot) {
  xpeer::SenderOptions o;
  o.eotAt = 2;
  xpeer::Sender sender(link.pair, Pattern(3000), o);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(0, rx.Receive(file.c_str()));
  EXPECT_EQ(1024u, ReadFile(file).size());
}

// Senders that stray from the plain run still leave exactly their data in the file,
// after what it held before.
TEST(XmodemReceiveQuirks, TheFileGetsExactlyTheSentData) {
  testsupport::TestDirs dirs;
  // The rows differ in the sender's options and in what must show afterwards. With duplicateAfter
  // 2 it is block 2 that comes twice, yet the message names 3, the block due when the copy
  // arrives.
  const struct {
    const char* what;
    size_t size;
    xpeer::SenderOptions options;
    const char* before;   // the file's bytes before the transfer
    const char* message;  // a message the monitor must have shown
    int errors;           // the monitor's error count, -1 unchecked
  } cases[] = {
      {"appends to an existing file", 256, {.blockSize = 128}, "HEAD", nullptr, -1},
      {"a block repeated after a lost ACK is acked and written once",
       3 * 1024,
       {.duplicateAfter = 2},
       "",
       "Duplicate block 3",
       -1},
      {"a bad CRC is NAKed and the resent block accepted",
       2 * 1024,
       {.badCrcBlock = 2},
       "",
       "Bad checksum value on block number 2",
       1},
      {"a single CAN is treated as silence", 2 * 1024, {.singleCanAt = 2}, "", nullptr, -1},
      {"block 0 of a batch sender is survived", 2048, {.blockZero = true}, "", nullptr, -1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new file for each row: the transfer appends, so a shared one would carry data over from
    // the row before.
    const std::string file = dirs.Path("in" + std::to_string(n++) + ".bin");
    if (*c.before) WriteFile(file, c.before);
    const std::string data = Pattern(c.size);
    FakeLink link;
    xpeer::Sender sender(link.pair, data, c.options);
    link.pair.SetWaitHook(0, [&sender] { sender.Step(); });
    RecordingMonitor monitor;
    DownloadTransfer rx(link.stream.get(), &monitor);
    EXPECT_EQ(0, rx.Receive(file.c_str()));
    // Each size is a whole number of blocks, such as 2 of 128 for 256, so no padding follows the
    // data here.
    EXPECT_TRUE(SameBytes(c.before + data, ReadFile(file)));
    if (c.message) {
      EXPECT_NE(std::string::npos, monitor.messages.find(c.message));
    }
    if (c.errors >= 0) {
      EXPECT_EQ(uint32_t(c.errors), monitor.totalErrors);
    }
  }
}

TEST_F(XmodemReceive, CanCanEndsWithCancelledAndSendsTheCancelSequence) {
  xpeer::SenderOptions o;
  o.cancelAt = 2;
  xpeer::Sender sender(link.pair, Pattern(3 * 1024), o);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(XFER_ERR_CANCELLED, rx.Receive(file.c_str()));
  // The sender is done after its CAN CAN and takes nothing more from the port, so what the
  // receiver wrote since then is still there to read. The last 20 bytes must be ten CAN and ten
  // backspaces.
  std::string out = link.pair.TakeWritten(0);
  ASSERT_GE(out.size(), 20u);
  EXPECT_TRUE(SameBytes(std::string(10, '\x18') + std::string(10, '\x08'), out.substr(out.size() - 20)));
  // The block received before the cancel stays in the file.
  EXPECT_EQ(1024u, ReadFile(file).size());
}

// The sender passes over each C and starts at the first NAK, which comes after three waits of 5
// seconds: hence at least 15000 ms, with 2000 to spare for the transfer itself.
TEST_F(XmodemReceive, NakOnlySenderIsServedInChecksumModeAfterThreeSilences) {
  std::string data = Pattern(1024);
  xpeer::SenderOptions o;
  o.ignoreC = true;
  o.blockSize = 128;
  xpeer::Sender sender(link.pair, data, o);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  uint32_t start = link.Now();
  EXPECT_EQ(0, rx.Receive(file.c_str()));
  EXPECT_TRUE(SameBytes(data, ReadFile(file)));
  EXPECT_FALSE(rx.CrcMode());
  EXPECT_EQ(1u, monitor.blockCheckKind);
  EXPECT_GE(link.Now() - start, 15000u);
  EXPECT_LT(link.Now() - start, 17000u);
}

// Ten waits of 5 seconds make the 50000 ms. The silent sender returns before it takes anything
// from the port, so every byte written in that time is still there for the comparison at the end.
TEST_F(XmodemReceive, TenSilencesGiveTimeoutAfterFiftySeconds) {
  xpeer::SenderOptions o;
  o.silent = true;
  xpeer::Sender sender(link.pair, "", o);
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  uint32_t start = link.Now();
  EXPECT_EQ(XFER_ERR_TIMEOUT, rx.Receive(file.c_str()));
  uint32_t took = link.Now() - start;
  EXPECT_GE(took, 50000u);
  EXPECT_LT(took, 53000u);  // plus the cancel's one-second pause
  std::string out = link.pair.TakeWritten(0);
  // Three "C", then NAK from the fall-back on; ten start characters before the cancel.
  EXPECT_TRUE(
      SameBytes(std::string("CCC") + std::string(8, '\x15') + std::string(10, '\x18') + std::string(10, '\x08'), out));
}

TEST_F(XmodemReceive, OnePercentLineNoiseStillGivesAnExactFile) {
  std::string data = Pattern(64 * 1024);
  // Two sources with seeds of their own garble the two directions: toUs the sender's blocks inside
  // Put, toPeer the replies through the write filter. Fixed seeds make the run repeatable.
  xpeer::Noise toUs(1.0, 11), toPeer(1.0, 23);
  xpeer::SenderOptions o;
  o.noise = &toUs;
  xpeer::Sender sender(link.pair, data, o);
  link.pair.SetWriteFilter(0, [&toPeer](std::string& bytes) { toPeer.Apply(bytes); });
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(0, rx.ReceiveKnownSize(file.c_str(), uint32_t(data.size())));
  EXPECT_TRUE(SameBytes(data, ReadFile(file)));
  // About 1% of what the sender sent (retries included) arrived garbled.
  EXPECT_GT(toUs.corrupted, int(data.size() / 200));
  if (HasFailure()) std::cerr << monitor.messages.substr(0, 3000);
}

// The expected values are base + next block * span / blocks with the fraction cut: after block 1
// the next is 2, so 10 + 2 * 50 / 4 = 35; then come 47, 60 and 72. The last 72 is reported twice.
TEST_F(XmodemReceive, MovesTheActivityGaugeByTheNextBlockExpected) {
  xpeer::Sender sender(link.pair, Pattern(4 * 1024));
  RunPeer(sender);
  std::vector<int> percents;
  SetTransferGaugeHook([&percents](int p) { percents.push_back(p); });
  TransferGaugeBase = 10;
  TransferGaugeSpan = 50;
  TransferGaugeBlocks = 4;
  DownloadTransfer rx(link.stream.get(), &monitor);
  EXPECT_EQ(0, rx.Receive(file.c_str()));
  // The hook refers to the local vector and the gauge values are global, so both are put back
  // before the test ends.
  SetTransferGaugeHook({});
  TransferGaugeBase = TransferGaugeSpan = TransferGaugeBlocks = 0;
  EXPECT_EQ((std::vector<int>{35, 47, 60, 72, 72}), percents);
}

TEST_F(XmodemReceive, UnwritableFileFailsToOpen) {
  xpeer::Sender sender(link.pair, Pattern(128));
  RunPeer(sender);
  DownloadTransfer rx(link.stream.get(), &monitor);
  std::string bad = dirs.Path("missing/dir/x.bin");
  EXPECT_EQ(XFER_ERR_FILE_OPEN, rx.Receive(bad.c_str()));
}

using XmodemSend = XmodemFixture;

TEST_F(XmodemSend, TwoKiBGoesAsTwoStxBlocksThenEot) {
  std::string data = Pattern(2048);
  WriteFile(file, data);
  xpeer::Receiver receiver(link.pair);
  RunPeer(receiver);
  UploadTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
  EXPECT_EQ(std::string("\x02\x02"), receiver.headers);
  EXPECT_EQ(std::string("\x01\x02"), receiver.numbers);
  EXPECT_EQ(1, receiver.eots);
  EXPECT_TRUE(SameBytes(data, receiver.data));
}

TEST(XmodemSendSizes, BlockSizesFollowWhatRemains) {
  testsupport::TestDirs dirs;
  std::string file = dirs.Path("out.bin");
  // 1000 bytes go in one padded block of 1024, while 896 still go in 7 of 128. With 1224, one
  // block of 1024 leaves 200, which take 2 of 128.
  struct Case {
    size_t size;
    const char* headers;  // 1 = SOH, 2 = STX
  } cases[] = {{1000, "\x02"}, {896, "\x01\x01\x01\x01\x01\x01\x01"}, {1024 + 200, "\x02\x01\x01"}, {128, "\x01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    FakeLink l2;
    std::string data = Pattern(c.size);
    WriteFile(file, data);
    xpeer::Receiver receiver(l2.pair);
    l2.pair.SetWaitHook(0, [&receiver] { receiver.Step(); });
    UploadTransfer tx(l2.stream.get(), nullptr);
    EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
    EXPECT_EQ(std::string(c.headers), receiver.headers);
    // The upload fills its last block with zero bytes: 1000 bytes arrive as 1024, the last 24 of
    // them zero.
    std::string padded = data;
    padded.resize(receiver.data.size(), '\0');
    EXPECT_TRUE(SameBytes(padded, receiver.data));
  }
}

TEST_F(XmodemSend, PlainXmodemSends128ByteBlocks) {
  std::string data = Pattern(2048);
  WriteFile(file, data);
  xpeer::Receiver receiver(link.pair);
  RunPeer(receiver);
  XmodemTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
  EXPECT_EQ(std::string(16, '\x01'), receiver.headers);
  EXPECT_TRUE(SameBytes(data, receiver.data));
}

TEST_F(XmodemSend, NakStartFallsBackToChecksum) {
  std::string data = Pattern(1500);
  WriteFile(file, data);
  xpeer::ReceiverOptions o;
  o.checksumOnly = true;
  xpeer::Receiver receiver(link.pair, o);
  RunPeer(receiver);
  UploadTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
  EXPECT_FALSE(tx.CrcMode());
  EXPECT_NE(std::string::npos, monitor.messages.find("Falling back to checksum mode"));
  // Only the sent length is compared, as padding follows it in the receiver's data.
  EXPECT_EQ(data, receiver.data.substr(0, data.size()));
}

// The receiver counts the first EOT but gives no ACK; the upload has to wait its 10 seconds, count
// one error and send EOT again.
TEST_F(XmodemSend, LostFinalAckResendsEotAfterTheTimeout) {
  WriteFile(file, Pattern(1024));
  xpeer::ReceiverOptions o;
  o.dropFirstEotAck = true;
  xpeer::Receiver receiver(link.pair, o);
  RunPeer(receiver);
  UploadTransfer tx(link.stream.get(), &monitor);
  uint32_t start = link.Now();
  EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
  EXPECT_EQ(2, receiver.eots);
  EXPECT_GE(link.Now() - start, 10000u);
  EXPECT_EQ(1u, monitor.totalErrors);
}

// The receiver does not store the copy it refuses, so its data is right only if block 2 comes once
// more.
TEST_F(XmodemSend, NakedBlockGoesAgain) {
  std::string data = Pattern(3000);
  WriteFile(file, data);
  xpeer::ReceiverOptions o;
  o.nakOnce = 2;
  xpeer::Receiver receiver(link.pair, o);
  RunPeer(receiver);
  UploadTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(0, tx.SendFile(platform::FilePath(file)));
  EXPECT_EQ(data, receiver.data.substr(0, data.size()));
  EXPECT_EQ(1u, monitor.totalErrors);
}

TEST_F(XmodemSend, CanCanFromTheReceiverCancels) {
  WriteFile(file, Pattern(3000));
  xpeer::ReceiverOptions o;
  o.cancelAt = 2;
  xpeer::Receiver receiver(link.pair, o);
  RunPeer(receiver);
  UploadTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(XFER_ERR_CANCELLED, tx.SendFile(platform::FilePath(file)));
}

// One upload object runs all three cases in turn. The receiver is hooked up for the empty file, so
// that result comes from the file and not from a silent line; it is unhooked before the wait for a
// start.
TEST_F(XmodemSend, ErrorsAndTimeouts) {
  UploadTransfer tx(link.stream.get(), &monitor);
  EXPECT_EQ(XFER_ERR_NO_FILE, tx.SendFile(platform::FilePath(dirs.Path("nothing.bin"))));

  WriteFile(file, "");
  xpeer::Receiver receiver(link.pair);
  RunPeer(receiver);
  EXPECT_EQ(XFER_ERR_NOTHING_TO_SEND, tx.SendFile(platform::FilePath(file)));

  // Nobody starts the transfer: ten rounds of ten seconds.
  link.pair.SetWaitHook(0, {});
  WriteFile(file, "x");
  uint32_t start = link.Now();
  EXPECT_EQ(XFER_ERR_TIMEOUT, tx.SendFile(platform::FilePath(file)));
  EXPECT_GE(link.Now() - start, 100000u);
}

// Crc16 here is the transfer code's own, not xpeer::Crc16. The nine codes 0x31 to 0x39 add up to
// 477, or 0x1DD, of which the checksum keeps 0xDD.
TEST(XmodemChecks, CrcAndChecksumOfKnownTexts) {
  const std::string text = "123456789";
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(0x31C3u, Crc16().Compute(p, text.size(), 0));
  EXPECT_EQ(uint32_t((0x31 + 0x32 + 0x33 + 0x34 + 0x35 + 0x36 + 0x37 + 0x38 + 0x39) & 0xFF),
            Checksum().Compute(p, text.size(), 0));
}

}  // namespace
