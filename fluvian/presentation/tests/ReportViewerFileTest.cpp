/*
 * Checks the working copy that a viewer makes of a text report. Load cuts the report into rows of
 * at most 246 characters and stores each as a 248 byte record ending in CR LF, from which Row and
 * Rows give the text back without padding. The tests compare those rows with the working file's
 * size and follow that file's life: it belongs to one viewer object and disappears with it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fluvian/presentation/ReportViewerFile.h"
#include "platform/testsupport/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TestDirs;
using testsupport::WriteFile;

// Equal records make a row's place a matter of arithmetic: row 999 starts at 999 * 248 = 247752.
TEST(ReportViewerFileTest, OneRecordPerLineWithDirectRows) {
  TestDirs dirs;
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    std::string line = "Rad " + std::to_string(i);
    line.resize(80, '.');
    text += line + "\r\n";
  }
  WriteFile(dirs.Path("report.txt"), text);
  ReportViewerFile file;
  std::vector<int> shown;
  ASSERT_TRUE(file.Load(platform::FilePath(dirs.Path("report.txt")), platform::FilePath(dirs.Path("")), nullptr,
                        [&](int p) { shown.push_back(p); }));
  EXPECT_EQ(file.LineCount(), 1000u);
  const std::string working = ReadFile(file.WorkingPath().Utf8());
  EXPECT_EQ(working.size(), 248000u);
  EXPECT_EQ(working.substr(246, 2), "\r\n");
  EXPECT_EQ(file.Row(999).substr(0, 8), "Rad 999.");
  EXPECT_EQ(file.Row(999).size(), 80u);
  // A row number past the end yields an empty string, not an error.
  EXPECT_EQ(file.Row(1000), "");
  EXPECT_EQ(file.Rows().size(), 1000u);
  EXPECT_EQ(file.Rows()[500], file.Row(500));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  // Progress moves in steps of at least 5. The last step is left out of the loop because the
  // closing 100 may follow its predecessor more closely.
  for (size_t i = 1; i + 1 < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1] + 4);
}

// Bare line feeds end lines too, and a last line without one still counts. The 600 characters
// become rows of 246, 246 and 108, which makes six records in total. An empty report loads
// successfully with no rows.
TEST(ReportViewerFileTest, EmptyLongAndUnterminatedLines) {
  TestDirs dirs;
  const std::string longLine(600, 'x');
  WriteFile(dirs.Path("r.txt"), "a\n\n" + longLine + "\nlast");
  ReportViewerFile file;
  ASSERT_TRUE(file.Load(platform::FilePath(dirs.Path("r.txt")), platform::FilePath(dirs.Path(""))));
  // A long line continues in further rows, so every later row keeps its own line.
  EXPECT_EQ(file.Rows(), (std::vector<std::string>{"a", "", std::string(246, 'x'), std::string(246, 'x'),
                                                   std::string(108, 'x'), "last"}));
  EXPECT_EQ(ReadFile(file.WorkingPath().Utf8()).size(), 6 * 248u);

  WriteFile(dirs.Path("empty.txt"), "");
  ReportViewerFile empty;
  ASSERT_TRUE(empty.Load(platform::FilePath(dirs.Path("empty.txt")), platform::FilePath(dirs.Path(""))));
  EXPECT_EQ(empty.LineCount(), 0u);
}

// Both viewers load the same report into the same directory, so distinct paths show that neither
// can overwrite or remove the other's file.
TEST(ReportViewerFileTest, EachViewerHasItsOwnPrivateFileRemovedWithIt) {
  TestDirs dirs;
  WriteFile(dirs.Path("r.txt"), "one\n");
  std::string path;
  {
    ReportViewerFile a, b;
    ASSERT_TRUE(a.Load(platform::FilePath(dirs.Path("r.txt")), platform::FilePath(dirs.Path(""))));
    ASSERT_TRUE(b.Load(platform::FilePath(dirs.Path("r.txt")), platform::FilePath(dirs.Path(""))));
    EXPECT_NE(a.WorkingPath(), b.WorkingPath());
    // Copied out because the viewer is gone when the path is checked after the block.
    path = a.WorkingPath().Utf8();
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  EXPECT_FALSE(std::filesystem::exists(path));

  ReportViewerFile missing;
  platform::FilePath failed;
  // The last argument receives the path that failed: the report itself when it cannot be read, and
  // a path in the working directory when the copy cannot be created there.
  EXPECT_FALSE(missing.Load(platform::FilePath(dirs.Path("none.txt")), platform::FilePath(dirs.Path("")), &failed));
  EXPECT_EQ(failed.Utf8(), dirs.Path("none.txt"));
  EXPECT_EQ(missing.LineCount(), 0u);
  EXPECT_FALSE(
      missing.Load(platform::FilePath(dirs.Path("r.txt")), platform::FilePath(dirs.Path("no/such/dir")), &failed));
  EXPECT_NE(failed.Utf8().find("no/such/dir"), std::string::npos);
}

}  // namespace
