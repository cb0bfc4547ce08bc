/*
 * Runs CReorgLog in a temporary program directory and compares the exact bytes it writes, its
 * counts and the codes Open returns. InstallAt must come before Open, because the log is created
 * in the program directory it names. Each test ends with ForgetMainProgramDir, so that the next
 * one does not start with this one's directory.
 */
#include <gtest/gtest.h>

#include "kestrum/ReorgLog.h"
#include "kestrum/tests/Fixtures.h"
#include "platform/system/Clock.h"

namespace kestrum {
namespace {

using testsupport::TestDirs;
using namespace kestrum::test;

TEST(ReorgLog, WritesStampedLinesAndCountsOnlyWhileOpen) {
  TestDirs dirs;
  InstallAt(dirs.Home());
  // The clock stands still, so the three lines share one stamp. The month comes first: 4 March
  // 2026 gives 03/04/2026.
  platform::VirtualClock clock(platform::LocalTime{2026, 3, 4, 5, 6, 7, 0, 3});
  platform::ScopedClock scoped(clock);
  CReorgLog log;
  log.Error("before open");
  ASSERT_EQ(log.Open(), CReorgLog::kNoError);
  EXPECT_EQ(log.GetFileName().Utf8(), dirs.Home() + "/ReorganizerLog.txt");
  log.Error("e1");
  log.Warning("w1");
  log.Info("i1");
  log.Close();
  log.Warning("after close");
  // Two errors and two warnings were logged, but "before open" and "after close" fell outside the
  // open period, so one of each counts.
  EXPECT_EQ(log.ErrorCount(), 1);
  EXPECT_EQ(log.WarningCount(), 1);
  EXPECT_TRUE(
      testsupport::SameBytes("Product: Kestrum, File Version: 1.0.0.30, Product Version: 1.0.0.30\r\n"
                             "03/04/2026 05:06:07 ERRO: e1\r\n"
                             "03/04/2026 05:06:07 WARN: w1\r\n"
                             "03/04/2026 05:06:07 INFO: i1\r\n",
                             testsupport::ReadFile(log.GetFileName().Utf8())));

  // A second run starts the file afresh and keeps the first run's log one generation back.
  const std::string first = testsupport::ReadFile(log.GetFileName().Utf8());
  CReorgLog again;
  ASSERT_EQ(again.Open(), CReorgLog::kNoError);
  again.Info("second");
  again.Close();
  std::string text = testsupport::ReadFile(again.GetFileName().Utf8());
  EXPECT_EQ(text.find("e1"), std::string::npos);
  EXPECT_NE(text.find("INFO: second"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(again.GetFileName().Utf8() + ".old"), first);
  ForgetMainProgramDir();
}

TEST(ReorgLog, OpenFailures) {
  TestDirs dirs;
  InstallAt(dirs.Path("no-such-dir"));
  CReorgLog log;
  EXPECT_EQ(log.Open(), CReorgLog::kProgramDirMissing);
  EXPECT_TRUE(log.GetFileName().empty());
  EXPECT_EQ(CReorgLog::GetErrorText(2), "Fluvian executable directory does not exist");

  testsupport::MakeDirs(dirs.Path("prog2/ReorganizerLog.txt"));  // a directory in the way
  InstallAt(dirs.Path("prog2"));
  EXPECT_EQ(log.Open(), CReorgLog::kOpenFailed);
  ForgetMainProgramDir();
}

}  // namespace
}  // namespace kestrum
