/*
 * Checks the converter at three levels: direct calls that convert one site file or run a batch
 * list, the built program started through a shell, and the model behind the dialog. Conversions
 * work on copies of fixture files in a test directory, and each output is looked for beside its
 * input under the input's full name plus .csv, .fl.csv or .xml. A RecordingSink collects the
 * messages, which are compared in order with the expected text. The settings test stores its
 * values before it builds the model that has to show them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "pellix/Converter.h"
#include "pellix/tests/Fixtures.h"
#include "platform/system/Files.h"
#include "platform/system/Settings.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/TestSupport.h"

using namespace pellix;
using pellix::test::RecordingSink;
using platform::FileExists;
using platform::FilePath;
using platform::SettingsStore;

// Each failing call adds one error, in call order, and the successful XML conversion adds none, so
// entries 0 to 3 belong to the four EXPECT_FALSE conversions.
TEST(Converter, ConvertReportsEachFailure) {
  testsupport::TestDirs dirs;
  const std::string good = test::CopyFixture("v4.123", dirs.Root());
  const std::string differ = test::CopyFixture("differ.123", dirs.Root());
  std::string broken = testsupport::ReadFile(good);
  // Losing only the last three bytes leaves the file recognisable as a site file, so it gets past
  // the "not supported" check that stops text.123 and fails while its lines are parsed.
  broken.resize(broken.size() - 3);
  testsupport::WriteFile(dirs.Path("broken.123"), broken);
  testsupport::WriteFile(dirs.Path("text.123"), "not a site file at all");

  RecordingSink sink;
  EXPECT_TRUE(ConvertSiteFileToXml(FilePath(good), kAllBlocks, false, sink));
  EXPECT_TRUE(FileExists(FilePath(good + ".xml")));
  EXPECT_FALSE(ConvertSiteFileToCsv(FilePath(dirs.Path("text.123")), kAllBlocks, false, sink));
  EXPECT_FALSE(ConvertSiteFileToCsv(FilePath(dirs.Path("nothing.123")), kAllBlocks, false, sink));
  EXPECT_FALSE(ConvertSiteFileToCsv(FilePath(dirs.Path("broken.123")), kAllBlocks, false, sink));
  EXPECT_FALSE(ConvertSiteFileToFlowLinkCsv(FilePath(differ), false, sink));
  // This has to stop the test on a mismatch, because the checks below index the vector up to 3.
  ASSERT_EQ(sink.errors.size(), 4u);
  // text.123 exists and can be read, so its message has no Reason line; the absent file in the
  // next check carries the system's text for it.
  EXPECT_EQ(sink.errors[0], "ERROR: File: " + dirs.Path("text.123") + " not supported or not found");
  EXPECT_EQ(sink.errors[1], "ERROR: File: " + dirs.Path("nothing.123") +
                                " not supported or not found\nReason: No such file or directory");
  // With start position 0, rfind can match only at index 0, which makes this a "starts with" test.
  // What follows the prefix is left open.
  EXPECT_EQ(sink.errors[2].rfind(
                "ERROR: Failed to load file: " + dirs.Path("broken.123") + "\nError 4 parsing file line: ", 0),
            0u)
      << sink.errors[2];
  EXPECT_EQ(sink.errors[3],
            "Failed to convert " + differ + " to FlowLink CSV\nReason: Channel data has different logging intervals");
  EXPECT_FALSE(FileExists(FilePath(dirs.Path("text.123.csv"))));
}

// One list covers the forms a line can take: path alone, path with format, empty path, unknown
// format and missing file. Formats are matched without regard to case, as flcsv and Csv,xml lines
// mixed with the upper-case names in the error text show.
TEST(Converter, BatchListFile) {
  testsupport::TestDirs dirs;
  for (const char* f : {"v4.123", "v5t1.123", "v5t2.123", "v5t3.123"}) test::CopyFixture(f, dirs.Root());
  const std::string d = dirs.Root() + "/";
  testsupport::WriteFile(dirs.Path("list.txt"),
                         d + "v4.123\r\n" +                // no format: CSV with every block
                             d + "v5t1.123, flcsv \r\n" +  // blanks around the format
                             d + "v5t2.123,PDF\n" +        // unknown format: reported, nothing written
                             "\n" +                        // empty path: skipped
                             ",xml\n" +                    // empty path: skipped
                             d + "v5t3.123,Csv,xml\n" +    // the format after the last comma
                             d + "missing.123,csv\n" +     // reported, the run goes on
                             d + "v5t2.123,\n");           // nothing after the comma: CSV
  RecordingSink sink;
  EXPECT_EQ(RunBatchFile("  " + dirs.Path("list.txt") + " \n", "pellix", false, sink), 2);
  EXPECT_TRUE(FileExists(FilePath(d + "v4.123.csv")));
  EXPECT_NE(testsupport::ReadFile(d + "v4.123.csv").find("ChannelsBlk:,3"), std::string::npos);
  // FlowLink output has its own ending, .fl.csv, so it does not take the name of a plain CSV of
  // the same site file.
  EXPECT_TRUE(FileExists(FilePath(d + "v5t1.123.fl.csv")));
  EXPECT_FALSE(FileExists(FilePath(d + "v5t1.123.csv")));
  // The path ends at the first comma and the format starts after the last: "v5t3.123,Csv,xml"
  // gives the path v5t3.123 and the format xml, and the Csv between them has no effect.
  EXPECT_TRUE(FileExists(FilePath(d + "v5t3.123.xml")));
  EXPECT_FALSE(FileExists(FilePath(d + "v5t3.123.csv")));
  EXPECT_TRUE(FileExists(FilePath(d + "v5t2.123.csv")));
  EXPECT_FALSE(FileExists(FilePath(d + "v5t2.123.pdf")));
  // Comparing the whole vector also proves that the skipped lines leave no message. The line
  // number in the text counts from 1, and the format is quoted as it was written.
  EXPECT_EQ(sink.errors,
            (std::vector<std::string>{
                "Unknown format \"PDF\" in line 3 of " + dirs.Path("list.txt") + ": " + d +
                    "v5t2.123 was not converted (use XML, CSV or FLCSV)",
                "ERROR: File: " + d + "missing.123 not supported or not found\nReason: No such file or directory"}));

  RecordingSink usage;
  // A list that cannot be opened gives 1, the same value as a run with one failed file, so only
  // the message tells the two apart. The program name passed in appears in the usage text.
  EXPECT_EQ(RunBatchFile(dirs.Path("nolist.txt"), "pellix", false, usage), 1);
  EXPECT_EQ(usage.errors, std::vector<std::string>{"Unable to open input file: " + dirs.Path("nolist.txt") +
                                                   "\nUsage: pellix fileOfSiteFilesToProcess"
                                                   "\nReason: No such file or directory"});
}

// A list written in Windows-1252 names the same files as one in UTF-8; a site file
// whose name Windows-1252 cannot hold is found through a UTF-8 list.
TEST(Converter, BatchListInEitherEncoding) {
  testsupport::TestDirs dirs;
  // The directory name has non-ASCII letters too, so decoding must be right for the whole path and
  // not only for the file name.
  const std::string d = dirs.Root() + "/Mätplats Ö/";
  testsupport::MakeDirs(d);
  const std::string site = testsupport::ReadFile(test::FixtureDir() + "/v4.123");
  for (const char* name : {"Ärtöå.123", "Łódź.123"}) testsupport::WriteFile(d + name, site);
  // The first line is written in Windows-1252 and the second in UTF-8, within one list. A single
  // choice of encoding for the whole file would get one of the two paths wrong, so the choice has
  // to be made line by line.
  testsupport::WriteFile(dirs.Path("list.txt"),
                         platform::Utf8ToCp1252(d + "Ärtöå.123,xml") + "\r\n" + d + "Łódź.123\r\n");
  RecordingSink sink;
  EXPECT_EQ(RunBatchFile(dirs.Path("list.txt"), "pellix", false, sink), 0);
  EXPECT_EQ(sink.errors, std::vector<std::string>{});
  EXPECT_TRUE(FileExists(FilePath(d + "Ärtöå.123.xml")));
  EXPECT_TRUE(FileExists(FilePath(d + "Łódź.123.csv")));
}

// Inputs and outputs that are not regular files, and an output that is its input: each
// is refused with its reason, nothing waits, and the run goes on.
TEST(Converter, DamagedInputsAndOutputs) {
  testsupport::TestDirs dirs;
  const std::string d = dirs.Root() + "/";
  for (const char* f : {"v4.123", "v5t1.123", "v5t2.123", "v5t3.123"}) test::CopyFixture(f, dirs.Root());
  // Kept for the comparison after the loop: v5t3.123.csv will be a link to this site file, and
  // writing through it would overwrite the input.
  const std::string original = testsupport::ReadFile(d + "v5t3.123");
  // Nothing holds the other end of these FIFOs, so an ordinary blocking open would hang the test
  // instead of failing.
  ASSERT_EQ(mkfifo((d + "fifo.123").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((d + "v5t1.123.csv").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((d + "v5t2.123.xml").c_str(), 0700), 0);
  ASSERT_EQ(symlink((d + "v5t3.123").c_str(), (d + "v5t3.123.csv").c_str()), 0);
  testsupport::MakeDirs(d + "dir.123");

  // The line is appended to the test directory to form the first list entry; the error is the
  // complete message expected for it.
  struct Case {
    const char* line;
    std::string error;
  } cases[] = {
      {"fifo.123", "ERROR: File: " + d + "fifo.123 not supported or not found\nReason: not a regular file"},
      {"dir.123,xml", "ERROR: File: " + d + "dir.123 not supported or not found\nReason: Is a directory"},
      {"v5t1.123,csv",
       "Failed to convert " + d + "v5t1.123 to CSV\nReason: cannot create " + d + "v5t1.123.csv: not a regular file"},
      {"v5t2.123,xml",
       "Failed to convert " + d + "v5t2.123 to XML\nReason: cannot create " + d + "v5t2.123.xml: Is a directory"},
      {"v5t3.123", "Failed to convert " + d + "v5t3.123 to CSV\nReason: " + d + "v5t3.123.csv is the site file itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The bad entry comes first and a good one second, so the good file's output shows that the
    // run went on after the refusal.
    testsupport::WriteFile(d + "list.txt", d + c.line + "\n" + d + "v4.123\n");
    // The CSV of the previous round must go, or the existence check below would pass without this
    // run having written anything. In the first round there is nothing to remove, which does no
    // harm.
    std::remove((d + "v4.123.csv").c_str());
    RecordingSink sink;
    EXPECT_EQ(RunBatchFile(d + "list.txt", "pellix", false, sink), 1);
    EXPECT_EQ(sink.errors, std::vector<std::string>{c.error});
    EXPECT_TRUE(FileExists(FilePath(d + "v4.123.csv")));
  }
  EXPECT_EQ(testsupport::ReadFile(d + "v5t3.123"), original);

  // A link at an output name is replaced by the output; what it pointed at is untouched.
  testsupport::WriteFile(d + "victim.txt", "mine");
  // Unlike the link in the table above, this one does not lead back to the input, so the
  // conversion goes ahead instead of being refused.
  ASSERT_EQ(symlink((d + "victim.txt").c_str(), (d + "v4.123.xml").c_str()), 0);
  RecordingSink linked;
  EXPECT_TRUE(ConvertSiteFileToXml(FilePath(d + "v4.123"), kAllBlocks, false, linked));
  EXPECT_EQ(testsupport::ReadFile(d + "victim.txt"), "mine");
  struct stat st {};
  // lstat looks at the name itself. stat would follow a link to victim.txt, also a regular file,
  // and the check below would pass even if the link were still there.
  ASSERT_EQ(lstat((d + "v4.123.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_NE(testsupport::ReadFile(d + "v4.123.xml").find("<SiteFile"), std::string::npos);

  // A list that is a directory or a FIFO.
  for (const char* list : {"dir.123", "fifo.123"}) {
    RecordingSink sink;
    EXPECT_EQ(RunBatchFile(d + list, "pellix", false, sink), 1);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].rfind("Unable to open input file: " + d + list + "\nUsage: pellix", 0), 0u);
    // The reason differs between a directory and a FIFO, so only its presence is checked.
    EXPECT_NE(sink.errors[0].find("\nReason: "), std::string::npos);
  }
}

// The program itself in a script: errors on standard error and a failing exit status
// when there is no display.
TEST(Converter, BatchProgramWithoutDisplay) {
  testsupport::TestDirs dirs;
  // FLUVIAN_BINARY_DIR must be set in the environment of the test; the executable is looked up
  // below it.
  const std::string exe = std::string(std::getenv("FLUVIAN_BINARY_DIR")) + "/pellix/pellix";
  test::CopyFixture("v4.123", dirs.Root());
  testsupport::WriteFile(dirs.Path("good.txt"), dirs.Path("v4.123") + ",xml\n");
  testsupport::WriteFile(dirs.Path("bad.txt"), dirs.Path("v4.123") + ",xml\n" + dirs.Path("gone.123") + "\n");
  // With both display variables removed and Qt set to offscreen, HasDisplay in main returns false.
  // As an argument is given, main then skips the dialog and the message boxes and reports through
  // StderrSink.
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ";
  const std::string err = dirs.Path("stderr.txt");
  // Each run reopens the same file with 2>, which empties it first, so every later read sees the
  // messages of the latest run only.
  EXPECT_EQ(test::Run(env + "'" + exe + "' '" + dirs.Path("good.txt") + "' 2>'" + err + "'"), 0);
  EXPECT_EQ(testsupport::ReadFile(err), "");
  EXPECT_TRUE(FileExists(FilePath(dirs.Path("v4.123.xml"))));
  // The first line of bad.txt converts and the second fails. main turns any count other than 0
  // into exit status 1.
  EXPECT_EQ(test::Run(env + "'" + exe + "' '" + dirs.Path("bad.txt") + "' 2>'" + err + "'"), 1);
  EXPECT_NE(testsupport::ReadFile(err).find("ERROR: File: " + dirs.Path("gone.123") + " not supported or not found"),
            std::string::npos);
  EXPECT_EQ(test::Run(env + "'" + exe + "' '" + dirs.Path("none.txt") + "' 2>'" + err + "'"), 1);
  EXPECT_NE(testsupport::ReadFile(err).find("Unable to open input file"), std::string::npos);
  // A directory as the list file.
  EXPECT_EQ(test::Run(env + "'" + exe + "' '" + dirs.Root() + "' 2>'" + err + "'"), 1);
  EXPECT_NE(testsupport::ReadFile(err).find("Reason: Is a directory"), std::string::npos);

  // A write that fails half-way (the file size limit stands in for a full disk): the
  // file is named with the system's reason and no truncated output is left.
  std::remove(dirs.Path("v4.123.xml").c_str());
  // The words after the quoted script become $0 and $1, here the program and its list. exec puts
  // the program in the shell's place with the limit still in force. main ignores SIGXFSZ, so the
  // oversized write returns an error that can be reported; by default the signal would end the
  // program before any message or cleanup.
  EXPECT_EQ(test::Run(env + "bash -c 'ulimit -f 1; exec \"$0\" \"$1\"' '" + exe + "' '" + dirs.Path("good.txt") +
                      "' 2>'" + err + "'"),
            1);
  EXPECT_NE(
      testsupport::ReadFile(err).find("Failed to convert " + dirs.Path("v4.123") + " to XML\nReason: cannot write " +
                                      dirs.Path("v4.123.xml") + ": File too large"),
      std::string::npos)
      << testsupport::ReadFile(err);
  // The XML of the earlier runs was removed before this one, so a file found here would be a
  // truncated leftover.
  EXPECT_FALSE(FileExists(FilePath(dirs.Path("v4.123.xml"))));
}

// A remembered directory is a path: kept whole however long.
TEST(Converter, LastDirectoryIsKeptWhole) {
  testsupport::TestDirs dirs;
  // The string is 311 bytes long: 11 up to the blank, with the a-umlaut taking two in UTF-8, and
  // 300 for the x's. That is more than a fixed buffer of 260 would hold.
  const std::string stored = "/data/M\xC3\xA4t " + std::string(300, 'x');
  ASSERT_TRUE(SettingsStore::WriteString(kPellixKey, "Last Directory", stored));
  ConverterModel model(FilePath("/cwd"));
  EXPECT_EQ(model.Settings().lastDirectory.Utf8(), stored);
  const std::string deep = testsupport::LongDirectory(dirs.Path("M\xC3\xA4t"), 400);
  // Adding a file makes its parent the last directory. The test never creates 0520.123, so the
  // path alone is enough.
  model.AddFiles({FilePath(deep + "/0520.123")});
  EXPECT_EQ(model.Settings().lastDirectory.Utf8(), deep);
}

TEST(Converter, SettingsAndDialogState) {
  testsupport::TestDirs dirs;
  {
    // With nothing stored, the model falls back to the directory it is given and starts with "All"
    // on, which is flag 0 and keeps the block boxes disabled.
    ConverterModel fresh(FilePath("/work/here"));
    EXPECT_EQ(fresh.Settings().lastDirectory.Utf8(), "/work/here");
    EXPECT_FALSE(fresh.Settings().flowLinkButton);
    EXPECT_TRUE(fresh.Flags()[0]);
    EXPECT_FALSE(fresh.BlockBoxesEnabled());
  }
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "Dump ALL", 1));
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "Dump TimeSerial", 0));
  // 5 here and 2 for the site name line count as on just as 1 would. The unusual 5 also lets the
  // last check see whether the stored value was rewritten.
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "FlowLink Dump Enabled", 5));
  ASSERT_TRUE(SettingsStore::WriteString(kPellixKey, "Dump Program", "1"));  // not a DWORD: default stays
  ASSERT_TRUE(SettingsStore::WriteString(kPellixKey, "Last Directory", ""));
  ASSERT_TRUE(SettingsStore::WriteDword(kPellixKey, "FlowLink Dump Site Name Line Enabled", 2));
  EXPECT_TRUE(ReadSiteNameFlag());

  ConverterModel model(FilePath("/cwd"));
  EXPECT_TRUE(model.Settings().flowLinkButton);
  EXPECT_EQ(model.Settings().lastDirectory.Utf8(), "/cwd");  // an empty stored value is ignored
  // "All" sets every block even though "Dump TimeSerial" reads 0.
  EXPECT_EQ(model.Blocks(), kAllBlocks);
  EXPECT_FALSE(model.BlockBoxesEnabled());
  DumpFlags some{};
  // Flag 0 is "All", so flag n stands for block n - 1: flags 2 and 7 become entries 1 and 6 of
  // Blocks(). Flag 0 stays false here, which enables the block boxes.
  some[2] = some[7] = true;
  model.SetFlags(some);
  EXPECT_TRUE(model.BlockBoxesEnabled());
  EXPECT_EQ(model.Blocks(), (BlockFlags{false, true, false, false, false, false, true, false}));

  // The same file twice is listed and converted twice.
  const std::string site = test::CopyFixture("v4.123", dirs.Root());
  // other.123 is never created; it supplies the single error expected from Dump.
  model.AddFiles({FilePath(site), FilePath(site), FilePath(dirs.Path("other.123"))});
  EXPECT_EQ(model.Paths().size(), 3u);
  EXPECT_EQ(ConverterModel::DisplayText(FilePath(site)).Utf8(), ".../v4.123");
  EXPECT_EQ(model.Settings().lastDirectory.Utf8(), dirs.Root());
  RecordingSink sink;
  std::vector<int> progress;
  model.Dump(ConvertKind::Csv, false, sink, [&](int done) { progress.push_back(done); });
  // The callback receives the number of files done so far, and the failing third file counts as
  // well, so a progress bar reaches its end even when files fail.
  EXPECT_EQ(progress, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(sink.errors.size(), 1u);
  const std::string csv = testsupport::ReadFile(site + ".csv");
  EXPECT_NE(csv.find("ProgramBlk:"), std::string::npos);
  EXPECT_EQ(csv.find("TimeSerialBlk:"), std::string::npos);

  // The positions are given highest first, so taking out 2 does not shift 0. The second copy of
  // the site file remains.
  model.Remove({2, 0});
  EXPECT_EQ(model.Paths(), std::vector<FilePath>{FilePath(site)});
  EXPECT_TRUE(model.DumpEnabled());
  model.Exit();
  // One file was enough to enable dumping before Exit; afterwards it is off.
  EXPECT_FALSE(model.DumpEnabled());
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump ALL"), 0u);
  // Stored above as the string "1", this value now reads as a DWORD, so saving replaced the type
  // as well as the content.
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump Program"), 1u);
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "Dump Channel Data"), 1u);
  EXPECT_EQ(SettingsStore::ReadString(kPellixKey, "Last Directory"), dirs.Root());
  // The two FlowLink values belong to whoever administers the program.
  EXPECT_EQ(SettingsStore::ReadDword(kPellixKey, "FlowLink Dump Enabled"), 5u);
}
