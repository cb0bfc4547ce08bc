// Kestrum and Fluvian share dirpref.dat and nothing else: what Kestrum writes must read
// back in Fluvian's own reader as the same current and known directories.
#include <gtest/gtest.h>

#include "fluvian/sitedata/DataDirectories.h"
#include "kestrum/ReorgEngine.h"
#include "kestrum/tests/Fixtures.h"

namespace kestrum {
namespace {

using namespace kestrum::test;

TEST(SharedDirPref, FluvianReadsWhatKestrumWrote) {
  testsupport::TestDirs dirs;
  InstallAt(dirs.Home());
  std::vector<std::string> roots = {dirs.Path("Data/North"), dirs.Path("Data/South"), dirs.Path("Data/notes/Inner")};
  std::vector<platform::FilePath> listed;
  for (const auto& r : roots) MakeDataDir(r), listed.emplace_back(r);
  FaultOps ops;
  platform::FilePath copyName;
  ASSERT_EQ(WriteDirPrefFile(listed, 1, copyName, ops), kWriteSuccess);

  ASSERT_EQ(InitDataDirectories(platform::FilePath(dirs.Home() + "/fluvian")), 0);
  platform::FilePath current;
  ASSERT_EQ(GetDataDir(current), 0);
  EXPECT_EQ(current.Utf8(), roots[1]);
  std::vector<std::string> known;
  for (const platform::FilePath& dir : GetKnownDataDirs()) known.push_back(dir.Utf8());
  EXPECT_EQ(known, roots);
  // Nothing had to be rewritten: Fluvian's own form of the state is the same line.
  EXPECT_EQ(FormatDirPrefs(), testsupport::ReadFile(dirs.Home() + "/dirpref.dat"));
  ForgetMainProgramDir();
}

}  // namespace
}  // namespace kestrum
