// Every path that opens a site file refuses what is not a regular file at once, with a
// reason, and never waits on it: a FIFO (which a blocking open would wait on for good), a
// directory and a link that leads nowhere.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "fluvian/presentation/ChannelTable.h"
#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/presentation/tests/ReportFixtures.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/Merge.h"
#include "fluvian/sitedata/SiteBrowser.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/SiteImport.h"
#include "fluvian/sitedata/tests/RecordingUi.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using testsupport::MakeDirs;
using testsupport::TestDirs;

using testsupport::UnreadableKind;
using testsupport::UnreadableKinds;

// The name is used in the failure trace. A refusal has to come back as false, so each entry
// translates its own result type into that answer.
struct Opener {
  const char* name;
  // Opens `path` the way its path does; false when it was refused.
  std::function<bool(const std::string& path)> open;
};

// The entries use the classes as their callers would, with any output placed beside the given path
// under an added suffix. Adding a way to open a site file means adding an entry here, since the
// test below loops over this list.
std::vector<Opener> Openers() {
  return {
      {"stream",
       [](const std::string& p) {
         SiteFileStream s(platform::FilePath(p), SiteFileStream::READ);
         return s.OpenError() == 0;
       }},
      {"browser",
       [](const std::string& p) {
         // Browsing works on directories, so the parent is listed. The odd file must be the sole
         // entry there, because any other row would count as opened.
         const platform::FilePath dir(p.substr(0, p.rfind('/')));
         return !ListSiteDirRows(dir).empty() || !ListSiteDirRows(dir, dir).empty();
       }},
      {"import check", [](const std::string& p) { return CheckSiteFileForImport(platform::FilePath(p)).ok; }},
      {"import copy",
       [](const std::string& p) { return ImportSiteFileCopy(platform::FilePath(p)) != ImportCopyResult::AskAgain; }},
      {"merge", [](const std::string& p) { return MergeFiles(platform::FilePath(p), platform::FilePath(p + ".db")); }},
      {"report",
       [](const std::string& p) {
         // The sink discards the writer's messages; just the return code of Generate decides.
         TextReportWriter w(platform::FilePath(p), [](const std::string&) {});
         ReportSettings settings;
         settings.outputPath = platform::FilePath(p + ".txt");
         return w.Generate(&settings, false) == 0;
       }},
      {"graph",
       [](const std::string& p) {
         SiteFile f;
         return f.Load(platform::FilePath(p));
       }},
      {"table",
       [](const std::string& p) {
         ChannelTable t;
         // Either listing the channel types or opening the table counts as success, so both have
         // to refuse.
         return !ChannelTable::ChannelTypes(platform::FilePath(p)).empty() ||
                t.Open(platform::FilePath(p), 1) == ChannelTable::OPEN_OK;
       }},
  };
}

// There is no timeout: an opener that waits on the FIFO hangs the test. Each pair gets a new
// directory, which keeps files left by one opener out of the next one's listing.
TEST(SiteFileOpening, EveryPathRefusesWhatIsNotARegularFileWithoutWaiting) {
  for (const UnreadableKind& odd : UnreadableKinds()) {
    for (const Opener& opener : Openers()) {
      SCOPED_TRACE(std::string(opener.name) + " on a " + odd.name);
      TestDirs dirs;
      RecordingUi ui;
      const std::string dir = dirs.Path("data å");
      MakeDirs(dir);
      const std::string path = dir + "/0520.123";
      odd.make(path);
      EXPECT_FALSE(opener.open(path));
    }
  }
}

// The reason is checked at three levels: on the stream, on the SiteFile that loads it, and in the
// message shown to the user, which must name the file as well.
TEST(SiteFileOpening, RefusalsNameTheFileAndTheReason) {
  for (const UnreadableKind& odd : UnreadableKinds()) {
    SCOPED_TRACE(odd.name);
    TestDirs dirs;
    const std::string path = dirs.Path("0520.123");
    odd.make(path);
    {
      // The inner block closes the stream before the same path is loaded again.
      SiteFileStream s(platform::FilePath(path), SiteFileStream::READ);
      EXPECT_NE(s.OpenReason().find(odd.reason), std::string::npos) << s.OpenReason();
    }
    SiteFile file;
    EXPECT_FALSE(file.Load(platform::FilePath(path)));
    EXPECT_NE(file.LastErrorReason().find(odd.reason), std::string::npos) << file.LastErrorReason();
    // Created after the two direct attempts, so the single message expected comes from the import
    // check.
    RecordingUi ui;
    EXPECT_FALSE(CheckSiteFileForImport(platform::FilePath(path)).ok);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(testsupport::Shown(path)), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find(odd.reason), std::string::npos) << ui.messages[0].text;
  }
}

// The counterpart to the refusals: code that turned down every file would pass the tests above but
// fail here.
TEST(SiteFileOpening, ARegularFileStillOpensOnEveryReadingPath) {
  TestDirs dirs;
  const std::string path = dirs.Path("0520.123");
  ASSERT_TRUE(WriteFixture(Fixture::Mixed, path));
  SiteFileStream s(platform::FilePath(path), SiteFileStream::READ);
  EXPECT_EQ(s.OpenError(), 0);
  SiteFile f;
  EXPECT_TRUE(f.Load(platform::FilePath(path)));
  EXPECT_FALSE(ChannelTable::ChannelTypes(platform::FilePath(path)).empty());
  EXPECT_FALSE(ListSiteDirRows(platform::FilePath(dirs.Root())).empty());
}

}  // namespace
