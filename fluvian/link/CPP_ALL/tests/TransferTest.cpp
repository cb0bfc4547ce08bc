// The transfer framework: the disk engine, the buffered writes and the carrier check.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeLink.h"
#include "XmodemPeers.h"
#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// The name starts after the last slash, backslash or drive colon, so both Unix and DOS paths work.
TEST(BufferedTransfer, BaseName) {
  struct Case {
    const char* path;
    const char* base;
  } cases[] = {{"/data/site/0520.123", "0520.123"},
               {"C:\\DATA\\PROG.BIN", "PROG.BIN"},
               {"A:PROG.BIN", "PROG.BIN"},
               {"PROG.BIN", "PROG.BIN"}};
  for (const auto& c : cases) EXPECT_EQ(c.base, BufferedTransfer::BaseName(c.path)) << c.path;
}

TEST(DiskFileEngine, OpenModesAndErrors) {
  testsupport::TestDirs dirs;
  std::string path = dirs.Path("f.bin");
  DiskFileEngine e;
  EXPECT_EQ(FILE_ERR_NOT_OPEN, e.Close());
  ASSERT_EQ(0, e.Open(path, "ab"));  // created
  EXPECT_EQ(FILE_ERR_ALREADY_OPEN, e.Open(path, "ab"));
  EXPECT_EQ(3, e.Write(reinterpret_cast<const uint8_t*>("abc"), 3));
  EXPECT_EQ(0, e.Close());
  ASSERT_EQ(0, e.Open(path, "ab"));  // kept, and written at its end
  EXPECT_EQ(2, e.Write(reinterpret_cast<const uint8_t*>("de"), 2));
  // Three bytes kept from the first opening plus the two just written, counted before Close.
  EXPECT_EQ(5, e.GetFileSize());
  EXPECT_EQ(0, e.Close());
  EXPECT_EQ("abcde", ReadFile(path));
  ASSERT_EQ(0, e.Open(path, "rb"));
  uint8_t buf[8];
  // A read past the end returns the bytes there are, 5 of the 8 asked for.
  EXPECT_EQ(5, e.Read(buf, 8));
  EXPECT_EQ(0, e.Close());
  // Mode "ab" creates a file but not the missing directory above it.
  EXPECT_EQ(FILE_ERR_OPEN, e.Open(dirs.Path("none/x"), "ab"));
}

TEST(DiskFileEngine, FindsFilesOfAPatternListInOrder) {
  testsupport::TestDirs dirs;
  testsupport::MakeDirs(dirs.Path("d/sub"));
  for (const char* name : {"d/b.BIN", "d/a.bin", "d/c.txt", "d/sub/e.bin"}) WriteFile(dirs.Path(name), "x");
  DiskFileEngine e;
  // Runs the current search to its end and gives the base names in the order found.
  auto all = [&e] {
    std::vector<std::string> names;
    while (e.FindNext()) names.push_back(BufferedTransfer::BaseName(e.CurrentName()));
    return names;
  };
  // A blank separates the specs of a list, so the specs are given from the test's directory.
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dirs.Root());
  // Specs are served in list order and names sorted within each, although b.BIN was written first.
  // The pattern matches whatever the case.
  e.BeginSearch("d/*.bin; d/c.txt", 0);
  EXPECT_EQ((std::vector<std::string>{"a.bin", "b.BIN", "c.txt"}), all());
  // The files of the directory itself come before those of its subdirectory.
  e.BeginSearch("d/*.bin", FileEngine::kSearchRecursive);
  EXPECT_EQ((std::vector<std::string>{"a.bin", "b.BIN", "e.bin"}), all());
  e.BeginSearch("d/*.xyz", 0);
  EXPECT_TRUE(all().empty());
  // The working directory belongs to the whole process, so it is put back for the later tests.
  std::filesystem::current_path(cwd);
  // One path is taken whole, blanks and all.
  e.BeginSearch(dirs.Path("d/a.bin").c_str(), FileEngine::kSearchOnePath);
  EXPECT_EQ((std::vector<std::string>{"a.bin"}), all());
}

// Gives Send and Receive empty bodies, so that a test can call the base's WriteChar without
// running a protocol.
struct Sink : BufferedTransfer {
  Sink(PortStream* s, TransferMonitor* m) : BufferedTransfer(s, m) {}
  int Send(const char*) override { return 0; }
  int Receive(const char*) override { return 0; }
};

TEST(BufferedTransfer, WriteCharGivesUpAfterThirtySecondsOfFullQueue) {
  FakeLink link;
  link.pair.HoldOutput(0, true);
  // With output held and the queue limit and buffer sizes at zero, no attempt can place the byte,
  // and WriteChar retries until its time is up.
  link.pair.SetSendQueueLimit(0, 0);
  link.port->SetBufferSizes(0, 0, 0);
  TransferMonitor monitor;
  Sink sink(link.stream.get(), &monitor);
  uint32_t start = link.Now();
  EXPECT_EQ(COMM_ERR_WRITE_INCOMPLETE, sink.WriteChar('x'));
  // The monitor gets the transfer's own error code, while the caller gets the port's.
  EXPECT_EQ(XFER_ERR_WRITE_CHAR, monitor.status);
  EXPECT_GE(link.Now() - start, 30000u);
  // The upper bound catches a wait that overshoots the 30 s by 100 ms or more; the time is
  // virtual, so the test does not really take that long.
  EXPECT_LT(link.Now() - start, 30100u);
}

TEST(BufferedTransfer, LostCarrierEndsATransferWhenChecked) {
  testsupport::TestDirs dirs;
  FakeLink link;
  std::string data(4096, 'd');
  xpeer::Sender sender(link.pair, data);
  int waits = 0;
  // The sender advances at the receiver's waits. Carrier drops at the third one, while the 4096
  // bytes are still under way.
  link.pair.SetWaitHook(0, [&] {
    sender.Step();
    if (++waits == 3) link.pair.SetDrivenLine(1, platform::kLineCd, false);
  });
  DownloadTransfer rx(link.stream.get(), nullptr);
  // The transfer looks at CD because this switches the check on.
  rx.SetCarrierCheck(true);
  EXPECT_EQ(XFER_ERR_CARRIER_LOST, rx.Receive(dirs.Path("in.bin").c_str()));
  // Blocks stored before the loss may stay in the file, but it must be shorter than the data.
  EXPECT_LT(ReadFile(dirs.Path("in.bin")).size(), data.size());
}

}  // namespace
