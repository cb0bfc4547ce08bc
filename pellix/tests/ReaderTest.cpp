/*
 * Checks how the site file reader decodes good files and how it reports bad ones. The helpers read
 * and patch raw bytes at file offsets, so a test can take a fixture, change one field, write it
 * under a new name and load it. Results show in three places: the return value of Load, the error
 * code, and the .errlog beside the input. These need not agree, since a load may succeed with a
 * code set or fail with code 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "pellix/SiteFile.h"
#include "pellix/tests/Fixtures.h"
#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

using namespace pellix;
using pellix::test::CopyFixture;
using platform::FilePath;

namespace {

// Copies four bytes with memcpy because offsets in the file need not be aligned. The value is
// taken in the machine's own byte order, and o + 4 must not pass the end of b.
uint32_t U32(const std::string& b, size_t o) {
  uint32_t v;
  std::memcpy(&v, b.data() + o, 4);
  return v;
}
void Put16(std::string& b, size_t o, uint16_t v) { std::memcpy(b.data() + o, &v, 2); }
void Put32(std::string& b, size_t o, uint32_t v) { std::memcpy(b.data() + o, &v, 4); }
// The index table starts at byte 16, right after the count at byte 12, with four bytes per entry;
// entry 6 is thus read from byte 40. The value is the offset of that entry's block.
size_t Entry(const std::string& b, int k) { return U32(b, 16 + 4 * k); }

// A missing log reads as empty text, so tests that care whether the file exists ask for that
// themselves.
std::string ErrLog(const std::string& path) {
  return platform::FileExists(platform::FilePath(path + ".errlog")) ? testsupport::ReadFile(path + ".errlog")
                                                                    : std::string();
}

}  // namespace

TEST(SiteFileReader, LoadsVersion4File) {
  testsupport::TestDirs dirs;
  const std::string path = CopyFixture("v4.123", dirs.Root());
  CSiteFile site;
  ASSERT_TRUE(site.Load(FilePath(path))) << ErrLog(path);
  EXPECT_EQ(site.Version(), 4);
  EXPECT_EQ(site.Year(), 2004);
  EXPECT_EQ(site.SiteId(), "SITE1");
  EXPECT_EQ(site.SiteLocation(), "Bridge \"North\", A&B <\344>");
  EXPECT_EQ(site.SerialNumbers(), (std::vector<std::string>{"1234-5678", "S\"2"}));
  // Lines are trimmed, empty ones kept, and the NUL after the last line end ends one more.
  EXPECT_EQ(site.ProgramLines(), (std::vector<std::string>{"PROGRAM REV 5", "", "Flow, meter", ""}));
  EXPECT_EQ(site.PrimaryDevice().type, 1);
  EXPECT_EQ(site.PrimaryDevice().hi, 2.5f);
  ASSERT_EQ(site.Channels().size(), 3u);
  const ChannelRecord& flow = site.Channels()[1];
  EXPECT_EQ(flow.type, 12);
  EXPECT_EQ(flow.count, 5u);  // bit 31 only flags the status bytes
  EXPECT_TRUE(flow.hasStatus);
  EXPECT_EQ(flow.status, (std::vector<uint8_t>{0, 1, 0, 0, 1}));
  EXPECT_EQ(flow.start.year, 2004);
  EXPECT_EQ(flow.start.month, 1);
  EXPECT_EQ(flow.start.day, 31);
  EXPECT_FALSE(site.Channels()[0].hasStatus);
  EXPECT_EQ(site.GetErrorCode(), 0);
  EXPECT_FALSE(platform::FileExists(platform::FilePath(path + ".errlog")));

  // One object reads one file once.
  EXPECT_FALSE(site.Load(FilePath(path)));
  EXPECT_EQ(site.GetErrorCode(), kErrAlreadyLoaded);
}

TEST(SiteFileReader, HeaderYearAndIdentifierCase) {
  testsupport::TestDirs dirs;
  // Two-digit years fall into a window: 85 becomes 1985 and 79 becomes 2079, while a larger value
  // such as 150 stays as stored.
  const struct { uint16_t stored, year; } years[] = {{85, 1985}, {99, 1999}, {0, 2000}, {79, 2079}, {150, 150}};
  std::string bytes = testsupport::ReadFile(test::FixtureDir() + "/v4.123");
  std::memcpy(bytes.data(), "*tavro*", 7);  // compared upper-cased
  for (const auto& y : years) {
    // Byte 10 holds the year, after the identifier at the start and the version at byte 8. Each
    // year gets its own file and its own reader, since a reader loads only once.
    Put16(bytes, 10, y.stored);
    const std::string path = dirs.Path("y" + std::to_string(y.stored) + ".123");
    testsupport::WriteFile(path, bytes);
    uint16_t version = 0;
    EXPECT_TRUE(ProbeSiteFileVersion(FilePath(path), version));
    EXPECT_EQ(version, 4);
    CSiteFile site;
    ASSERT_TRUE(site.Load(FilePath(path))) << ErrLog(path);
    EXPECT_EQ(site.Year(), y.year) << y.stored;
  }
}

TEST(SiteFileReader, MissingFileLeavesNoLog) {
  testsupport::TestDirs dirs;
  const std::string path = dirs.Path("none.123");
  // Starts at a value other than 0, so the check below proves that the probe sets it on failure.
  uint16_t version = 7;
  EXPECT_FALSE(ProbeSiteFileVersion(FilePath(path), version));
  EXPECT_EQ(version, 0);
  CSiteFile site;
  EXPECT_FALSE(site.Load(FilePath(path)));
  EXPECT_EQ(site.GetErrorCode(), kErrFileMissing);
  // IsLoaded tells that Load was tried, not that it worked.
  EXPECT_TRUE(site.IsLoaded());
  EXPECT_FALSE(platform::FileExists(platform::FilePath(path + ".errlog")));
}

// Each row damages a good file in one place; the load fails (or goes on) with the code
// and the ".errlog" lines of that failure.
TEST(SiteFileReader, ErrorsOfDamagedFiles) {
  testsupport::TestDirs dirs;
  const std::string v4 = testsupport::ReadFile(test::FixtureDir() + "/v4.123");
  const std::string v5 = testsupport::ReadFile(test::FixtureDir() + "/v5t1.123");
  // Offsets come from the undamaged v4 bytes, so rows that use them must start from that file,
  // with v5 false.
  const size_t chan = Entry(v4, kChan), site = Entry(v4, kSite), pgm = Entry(v4, kPgm), status = Entry(v4, kStatus);
  // Two bytes of channel count, then the first channel's next and data offsets of four bytes each,
  // then 42 bytes of channel header: the values start 52 bytes into the block.
  const size_t firstData = chan + 2 + 8 + 42;
  const std::string headerFail = "Failed to read the file header blk";
  const std::string indexFail = "Failed to read the index blk or index blk is corrupt";
  const std::string chanFail = "Failed to read the chnl data blk";
  // damage works on a fresh copy of the good file. loads and code are what Load and GetErrorCode
  // must give, and log lists the lines from the innermost failing reader outwards.
  struct Row {
    const char* name;
    bool v5;
    std::function<void(std::string&)> damage;
    bool loads;
    int32_t code;
    std::vector<std::string> log;
  };
  // Rows with code 0 still fail to load; the return value, the error line and the log tell them
  // from a good file. The point count 0x7FFFFFFF leaves bit 31 clear, because that bit flags
  // status bytes and is not part of the count.
  const std::vector<Row> rows = {
      {"identifier",
       false,
       [](std::string& b) { b[5] = 'X'; },
       false,
       kErrIdentifier,
       {"The file identifier is not valid", headerFail}},
      {"version",
       false,
       [](std::string& b) { Put16(b, 8, 6); },
       false,
       kErrVersion,
       {"The file version number is invalid - support only v4 and v5", headerFail}},
      {"index count",
       false,
       [](std::string& b) { Put32(b, 12, 10); },
       false,
       kErrIndexCount,
       {"The number of indices is not valid", indexFail}},
      {"negative entry",
       false,
       [](std::string& b) { Put32(b, 16 + 4 * kPD, uint32_t(-5)); },
       false,
       kErrIndexEntry,
       {"The index 6 is invalid - value: -5", indexFail}},
      {"site beyond file",
       false,
       [](std::string& b) { Put32(b, 16 + 4 * kSite, 0x7FFFFF00); },
       false,
       kErrPastEnd,
       {"Invalid site id index", "Failed to read the site id", "Failed to read the site id blk"}},
      {"location length",
       false,
       [&](std::string& b) { Put16(b, site + 9, uint16_t(b[site + 9] + 1)); },
       false,
       kErrLocationLength,
       {"Invalid location name length", "Failed to read the site id blk"}},
      {"empty program block",
       false,
       [&](std::string& b) { Put32(b, pgm, 0); },
       false,
       kErrShortRead,
       {"Program Blk - Failed to read string blk", "Failed to read the program blk"}},
      {"program block past end",
       false,
       [&](std::string& b) { Put32(b, pgm, 0x7FFFFFF0); },
       false,
       kErrPastEnd,
       {"Program Blk - Failed to read string blk", "Failed to read the program blk"}},
      {"status block without lines",
       false,
       [&](std::string& b) {
         // The block starts with its text length in four bytes. Only the text after it is
         // overwritten, so the length stays true and just the line ends are gone.
         for (size_t i = status + 4; i < status + 4 + U32(b, status); ++i) b[i] = 'x';
       },
       false,
       0,
       {"Failed to read the status blk"}},
      {"channel count",
       false,
       [&](std::string& b) { Put16(b, chan, 100); },
       false,
       0,
       {"Invalid #chnls: 100", chanFail}},
      {"data offset",
       false,
       [&](std::string& b) { Put32(b, chan + 6, uint32_t(firstData + 4)); },
       false,
       0,
       {"After reading chnl hdr, file index does not match chnl data offset - chnl# 0, Data Offset: " +
            std::to_string(firstData + 4) + "  CurPos: " + std::to_string(firstData),
        chanFail}},
      {"next offset",
       false,
       [&](std::string& b) { Put32(b, chan + 2, U32(b, chan + 2) + 1); },
       false,
       0,
       {"After reading chnl data, file index does not match next chnl offset - chnl# 0, Chnl Offset: " +
            std::to_string(U32(v4, chan + 2) + 1) + " CurPos: " + std::to_string(U32(v4, chan + 2)),
        chanFail}},
      {"point count past end",
       false,
       [&](std::string& b) { Put32(b, chan + 10, 0x7FFFFFFF); },
       false,
       kErrPastEnd,
       {"Failed to read the chnl data - chnl# 0", chanFail}},
      {"truncated values",
       false,
       [&](std::string& b) { b.resize(firstData + 8); },
       false,
       kErrPastEnd,
       {"Failed to read the chnl data - chnl# 0", chanFail}},
      {"template past end",
       true,
       [&](std::string& b) { Put32(b, Entry(v5, kTemplate), 0xFFFFFFFF); },
       false,
       kErrPastEnd,
       {}},
      {"order of blocks",
       false,
       [&](std::string& b) { Put32(b, 16 + 4 * kGarbage, uint32_t(b.size() + 10)); },
       false,
       kErrPastEnd,
       {"Invalid software blk index", "Failed to read support indicator", "Failed to read the software support blk"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = row.v5 ? v5 : v4;
    row.damage(bytes);
    const std::string path = dirs.Path(std::string(row.name) + ".123");
    testsupport::WriteFile(path, bytes);
    std::unique_ptr<CSiteFile> reader = row.v5 ? std::make_unique<CSiteFileV5>() : std::make_unique<CSiteFile>();
    EXPECT_EQ(reader->Load(FilePath(path)), row.loads);
    EXPECT_EQ(reader->GetErrorCode(), row.code);
    EXPECT_GT(reader->GetErrorLine(), 0);
    std::string expected;
    // The whole log must match, order and CRLF included; a row without lines expects no text at
    // all.
    for (const auto& line : row.log) expected += line + "\r\n";
    EXPECT_EQ(ErrLog(path), expected);
  }
}

TEST(SiteFileReader, SiteEntryBeyondTraceStillLoads) {
  testsupport::TestDirs dirs;
  const std::string path = CopyFixture("wrap.123", dirs.Root());
  CSiteFile site;
  ASSERT_TRUE(site.Load(FilePath(path))) << ErrLog(path);
  // The bad entry is logged and leaves its code set, yet the load goes on and succeeds. A code
  // other than 0 is therefore no proof of a failed load.
  EXPECT_EQ(site.GetErrorCode(), kErrIndexEntry);
  EXPECT_EQ(ErrLog(path), "Invalid site id index\r\n");
  EXPECT_EQ(site.SiteId(), "WRAP");
  EXPECT_EQ(site.SerialNumbers(), std::vector<std::string>{"777"});
  EXPECT_TRUE(site.SaveAsCsv(FilePath(path + ".csv"), kAllBlocks));
}

TEST(SiteFileReader, TemplateRevisionsKeepTheirParts) {
  testsupport::TestDirs dirs;
  // nKept is how many bytes of N() come from the file. For v5t1.123 bytes 0 to 1639 equal the
  // file's and byte 1640 onward must be zero, so fields of later revisions read as zero.
  const struct {
    const char* name;
    size_t nKept;
  } cases[] = {{"v5t1.123", 1640}, {"v5t2.123", 1666}, {"v5t3.123", 2862}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = CopyFixture(c.name, dirs.Root());
    const std::string bytes = testsupport::ReadFile(path);
    CSiteFileV5 site;
    ASSERT_TRUE(site.Load(FilePath(path))) << ErrLog(path);
    ASSERT_NE(site.Template(), nullptr);
    const auto& n = site.Template()->N();
    // The four bytes at the block's start give a length; the bytes for N() begin 8 bytes plus that
    // length into the block.
    const size_t nStart = Entry(bytes, kTemplate) + 8 + U32(bytes, Entry(bytes, kTemplate));
    EXPECT_EQ(0, std::memcmp(n.data(), bytes.data() + nStart, c.nKept));
    for (size_t i = c.nKept; i < n.size(); ++i) ASSERT_EQ(n[i], 0) << "byte " << i;
  }

  // Without a Template entry the file loads without a template.
  std::string bytes = testsupport::ReadFile(test::FixtureDir() + "/v5t1.123");
  // -1 marks the Template entry as absent, unlike the -5 put into the kPD entry above, which is an
  // error.
  Put32(bytes, 16 + 4 * kTemplate, uint32_t(-1));
  testsupport::WriteFile(dirs.Path("none.123"), bytes);
  CSiteFileV5 site;
  ASSERT_TRUE(site.Load(FilePath(dirs.Path("none.123"))));
  EXPECT_EQ(site.Template(), nullptr);
}
