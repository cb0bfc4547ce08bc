/*
 * Checks the debug log by comparing its file with the exact bytes expected, which works because a
 * virtual clock fixes the time stamps. Text gathers through the Append calls and is written or
 * thrown away at Commit. The tests cover the entry format, the restart once the size limit is
 * passed, and very long entries.
 */
#include <gtest/gtest.h>

#include "fluvian/shell/DebugLog.h"
#include "platform/system/Clock.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;

namespace {
const char* kStart = "Time: 03/14/2026 09:26:53:500\r\nFluvian log started or reset - Max Size(bytes): ";
}

class DebugLogTest : public ::testing::Test {
 protected:
  testsupport::TestDirs dirs;
  platform::VirtualClock clock{platform::LocalTime{2026, 3, 14, 9, 26, 53, 500, 6}};
  // Declared after clock because it refers to it: members are destroyed in reverse order, so the
  // scope ends while the clock still exists.
  platform::ScopedClock scope{clock};
};

TEST_F(DebugLogTest, EntriesAreTimeStampedAndFlushed) {
  std::string path = dirs.Path("merge.log");
  DebugLog log;
  EXPECT_FALSE(log.Open(platform::FilePath()));
  ASSERT_TRUE(log.Open(platform::FilePath(path)));
  log.AppendText("Merging").AppendInt(-3).AppendUnsigned(4000000000u).Commit(DebugLog::COMMIT_WRITE);
  log.Commit(DebugLog::COMMIT_WRITE);  // empty: nothing
  log.AppendText("dropped").Commit(DebugLog::COMMIT_CLEAR);
  clock.Advance(1001);
  log.AppendText("second").Commit(DebugLog::COMMIT_WRITE);
  std::string expected = std::string(kStart) +
                         "1048576 \r\n\r\n"
                         "Time: 03/14/2026 09:26:53:500\r\nMerging -3 4000000000 \r\n\r\n"
                         "Time: 03/14/2026 09:26:54:501\r\nsecond \r\n\r\n";
  EXPECT_TRUE(testsupport::SameBytes(expected, ReadFile(path)));
  ASSERT_TRUE(log.Open(platform::FilePath(path)));  // the same path: kept as it is
  EXPECT_TRUE(testsupport::SameBytes(expected, ReadFile(path)));
  log.Close();
  EXPECT_TRUE(
      testsupport::SameBytes(expected + "Time: 03/14/2026 09:26:54:501\r\nLog closed \r\n\r\n", ReadFile(path)));
  // Commit empties the pending text even when no file is open, so nothing piles up after Close.
  log.AppendText("after close").Commit(DebugLog::COMMIT_WRITE);
  EXPECT_TRUE(log.Pending().empty());
}

TEST_F(DebugLogTest, RestartsAfterTheEntryThatPassesTheLimit) {
  std::string path = dirs.Path("d.log");
  DebugLog log;
  log.SetMaxSize(10);
  // A limit below 1024 is raised to 1024, which the counts below rely on.
  EXPECT_EQ(log.MaxSize(), 1024u);
  ASSERT_TRUE(log.Open(platform::FilePath(path)));
  uint64_t start = log.BytesWritten();
  EXPECT_EQ(start, 29u + 1 + 53 + 2);  // time line + 1, start text + 2
  std::string chunk(300, 'x');
  int entries = 0;
  // Each 300-character entry counts 30 + 301 + 2 = 333, so the count goes 85, 418, 751; the loop
  // stops there because 751 + 330 is over 1024.
  while (log.BytesWritten() + 330 <= 1024) {
    log.AppendText(chunk).Commit(DebugLog::COMMIT_WRITE);
    ++entries;
  }
  EXPECT_GT(entries, 0);
  log.AppendText("the last one").Commit(DebugLog::COMMIT_WRITE);  // still under the limit
  EXPECT_NE(ReadFile(path).find("the last one"), std::string::npos);
  // The short entry brought the count to 796; this one adds 334, and 1130 is over the limit.
  log.AppendText(chunk + "y").Commit(DebugLog::COMMIT_WRITE);  // passes it: written, then restart
  std::string after = ReadFile(path);
  EXPECT_EQ(after.rfind(kStart, 0), 0u);
  EXPECT_EQ(after.find("the last one"), std::string::npos);
  EXPECT_EQ(log.BytesWritten(), start);
}

TEST_F(DebugLogTest, LongEntriesKeepEveryCharacter) {
  std::string path = dirs.Path("long.log");
  DebugLog log;
  ASSERT_TRUE(log.Open(platform::FilePath(path)));
  std::string expected;
  // The numbers and their trailing spaces make 10 * 2 + 90 * 3 + 600 * 4 = 2690 characters in one
  // entry.
  for (int i = 0; i < 700; ++i) {
    log.AppendInt(i);
    expected += std::to_string(i) + " ";
  }
  EXPECT_EQ(log.Pending(), expected);
  log.Commit(DebugLog::COMMIT_WRITE);
  EXPECT_NE(ReadFile(path).find(expected + "\r\n\r\n"), std::string::npos);
  EXPECT_FALSE(DebugLog().Open(platform::FilePath(dirs.Path("no/such/dir/x.log"))));
}
