/*
 * Checks that a program image survives the way into a template file and back, that save paths get
 * the model's extension, and that unfit files are refused without touching the image. The expected
 * bytes come from ProgramImage::Pack, so the writer is measured against the packer and not against
 * stored samples. Each test that writes files does so in a TestDirs directory of its own. The last
 * test goes through the window operations and reads the messages they leave in RecordingMessageUi.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>

#include "fluvian/programming/TemplateFile.h"
#include "fluvian/programming/tests/TestImages.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/RecordingMessageUi.h"
#include "platform/testsupport/TestSupport.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Packs into a zeroed buffer of full file size but returns only the PackedSize bytes of the
// image's revision, so the caller adds the padding itself. EXPECT_EQ does not stop the function,
// so bytes come back even when Pack fails.
std::string PackedOf(const ProgramImage& image) {
  std::array<uint8_t, kTemplateFileSize> out{};
  EXPECT_EQ(image.Pack(out), RC_OK);
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(PackedSize(image.revision)));
}

// Compares the raw bytes of the ProgramFields base: what ProgramImage adds outside that base does
// not count, and floats must match bit for bit.
bool SameFields(const ProgramImage& a, const ProgramImage& b) {
  return std::memcmp(static_cast<const ProgramFields*>(&a), static_cast<const ProgramFields*>(&b),
                     sizeof(ProgramFields)) == 0;
}

}  // namespace

TEST(TemplateFile, NamesByModel) {
  EXPECT_EQ(TemplateExtension(0), ".Q1A");
  EXPECT_EQ(TemplateExtension(3), ".Q2B");
  EXPECT_EQ(TemplateExtension(8), ".Q7A");
  // One past the last model gives an empty text, not an error.
  EXPECT_EQ(TemplateExtension(9), "");
  EXPECT_EQ(TemplateFilterDescription(7), "Template files (*.Q6A)");
  EXPECT_EQ(TemplatePattern(1), "*.Q1D");
  // The extension is added unless the path already ends in it, in either case. Another model's
  // extension counts as part of the name, so model 7 turns site.Q5A into site.Q5A.Q6A.
  EXPECT_EQ(TemplateSavePath(platform::FilePath("/t/site"), 7).Utf8(), "/t/site.Q6A");
  EXPECT_EQ(TemplateSavePath(platform::FilePath("/t/site.Q6A"), 7).Utf8(), "/t/site.Q6A");
  EXPECT_EQ(TemplateSavePath(platform::FilePath("/t/site.q6a"), 7).Utf8(), "/t/site.q6a");
  EXPECT_EQ(TemplateSavePath(platform::FilePath("/t/site.Q5A"), 7).Utf8(), "/t/site.Q5A.Q6A");
}

TEST(TemplateFile, WritesTheImageInItsRevisionPaddedToTheFileSize) {
  testsupport::TestDirs dirs;
  // Both rounds write the same path with the shorter revision second, so bytes left over from
  // revision 2 would show in the comparison.
  for (int revision : {2, 1}) {
    ProgramImage image = PatternImage();
    image.revision = revision;
    const std::string path = dirs.Path("prog.Q6A");
    ASSERT_EQ(WriteTemplateFile(image, platform::FilePath(path)), RC_OK);
    const std::string packed = PackedOf(image);
    // The zero padding up to 2048 bytes is thus 260 bytes for revision 2 and 318 for revision 1.
    EXPECT_EQ(packed.size(), revision == 2 ? 1788u : 1730u);
    EXPECT_TRUE(testsupport::SameBytes(packed + std::string(kTemplateFileSize - packed.size(), '\0'), ReadFile(path)));
  }
  EXPECT_EQ(WriteTemplateFile(ProgramImage(), platform::FilePath(dirs.Path("no/such/dir/x.Q6A"))), RC_FILE_OPEN_ERROR);
}

TEST(TemplateFile, ReadingKeepsTheImageRevision) {
  testsupport::TestDirs dirs;
  const std::string path = dirs.Path("old.Q4A");
  ProgramImage old = PatternImage();
  old.revision = 1;
  ASSERT_EQ(WriteTemplateFile(old, platform::FilePath(path)), RC_OK);

  ProgramImage image;  // revision 2, defaults in the revision-2 fields
  image.isLoaded = 1;
  // A marker in a field that a revision-1 file does not carry: it must outlast the read, while
  // SiteId is replaced from the file.
  image.VelDefault2[0] = 7.5f;
  ASSERT_EQ(ReadTemplateFile(platform::FilePath(path), image), RC_OK);
  EXPECT_EQ(image.revision, 2);
  EXPECT_EQ(image.isLoaded, 1);
  EXPECT_EQ(image.SiteId, old.SiteId);
  EXPECT_EQ(image.VelDefault2[0], 7.5f);

  // Saved again, it is a revision-2 template with the image's own revision-2 values.
  const std::string again = dirs.Path("new.Q4A");
  ASSERT_EQ(WriteTemplateFile(image, platform::FilePath(again)), RC_OK);
  ProgramImage back;
  // Cleared so that the 7.5 expected below can only come from the file.
  back.VelDefault2[0] = 0;
  ASSERT_EQ(ReadTemplateFile(platform::FilePath(again), back), RC_OK);
  EXPECT_EQ(back.VelDefault2[0], 7.5f);
  EXPECT_EQ(back.SiteId, old.SiteId);
}

TEST(TemplateFile, RefusesWhatIsNotATemplate) {
  testsupport::TestDirs dirs;
  std::array<uint8_t, kTemplateFileSize> good{};
  ASSERT_EQ(TemplateFileBytes(PatternImage(), good), RC_OK);
  const std::string goodBytes(reinterpret_cast<const char*>(good.data()), good.size());
  // Replaces the two 32-bit lengths at offsets 0 and 4, in the host's byte order, and leaves the
  // rest valid, so that only the header can cause the refusal.
  auto withLengths = [&](uint32_t d, uint32_t n) {
    std::string b = goodBytes;
    std::memcpy(b.data(), &d, 4);
    std::memcpy(b.data() + 4, &n, 4);
    return b;
  };
  std::string control = goodBytes;
  // 8 length bytes, the 114 of the D part and 1612 into the N part lead to offset 1734, within the
  // 1788 packed bytes.
  control[8 + 114 + 1609 + 3] = '\n';  // inside the site location
  // The valid pair of lengths is 114 and 1666, which with the 8 length bytes makes 1788. The three
  // withLengths cases each change one of the two, while the file keeps its 2048 bytes.
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // part of what the refusal says
  } cases[] = {
      {"empty", "", "2048 bytes"},
      {"short", goodBytes.substr(0, 2047), "2048 bytes"},
      {"long", goodBytes + "x", "2048 bytes"},
      {"large", std::string(1 << 20, '\0'), "2048 bytes"},
      {"all 0xFF", std::string(kTemplateFileSize, '\xFF'), "header"},
      {"D length 120", withLengths(120, 1666), "header"},
      {"site-file N length", withLengths(114, 1672), "header"},
      {"mixed revisions", withLengths(82, 1666), "header"},
      {"control character", control, "control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dirs.Path("bad.Q6A");
    WriteFile(path, c.bytes);
    ProgramImage image;
    const ProgramImage before = image;
    std::string reason;
    // The code is the same for all cases; only the reason text tells them apart.
    EXPECT_EQ(ReadTemplateFile(platform::FilePath(path), image, &reason), RC_NOT_A_SITE_FILE);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_TRUE(SameFields(image, before));
  }

  ProgramImage image;
  const std::string readOnly = dirs.Path("ro.Q6A");
  WriteFile(readOnly, goodBytes);
  // The content is a valid template, so the missing write permission alone must make the read
  // fail.
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  for (auto [path, why] :
       {std::pair{dirs.Path("missing.Q6A"), "No such file"}, {dirs.Root(), "directory"}, {readOnly, "read-only"}}) {
    std::string reason;
    EXPECT_EQ(ReadTemplateFile(platform::FilePath(path), image, &reason), RC_FILE_OPEN_ERROR) << path;
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
  }
}

TEST(TemplateFile, WindowsOperationsShowTheirOutcome) {
  testsupport::TestDirs dirs;
  // Has to exist before the first operation, as the checks below index its list by the order of
  // the calls.
  RecordingMessageUi ui;
  ProgramImage image = PatternImage();
  EXPECT_EQ(SaveTemplateAs(image, 5, platform::FilePath(dirs.Path("site"))), RC_OK);
  EXPECT_EQ(ReadFile(dirs.Path("site.Q4A")).size(), size_t(kTemplateFileSize));
  ProgramImage loaded;
  EXPECT_EQ(LoadTemplateFrom(loaded, platform::FilePath(dirs.Path("site.Q4A"))), RC_OK);
  EXPECT_TRUE(SameFields(loaded, image));
  EXPECT_EQ(SaveTemplateAs(image, 5, platform::FilePath(dirs.Path("gone/site"))), RC_FILE_OPEN_ERROR);
  WriteFile(dirs.Path("bad.Q6A"), "short");
  EXPECT_EQ(LoadTemplateFrom(loaded, platform::FilePath(dirs.Path("bad.Q6A"))), RC_NOT_A_SITE_FILE);
  // One message for each of the four operations: saved, loaded, failed save, failed load. ASSERT
  // ends the test on another count, before the indexing below could run past the end.
  ASSERT_EQ(ui.shown.size(), 4u);
  EXPECT_EQ(ui.shown[0].text, LangText(326));
  EXPECT_EQ(ui.shown[0].icon, ICON_EXCLAMATION);
  EXPECT_TRUE(ui.shown[0].beep);
  EXPECT_EQ(ui.shown[1].text, LangText(327));
  // Failures name the file and the reason; a file that is no template is not called a site file.
  EXPECT_EQ(ui.shown[2].text, GetErrorText(RC_FILE_OPEN_ERROR) + "\n" + testsupport::Shown(dirs.Path("gone/site.Q4A")) +
                                  "\nNo such file or directory");
  EXPECT_EQ(ui.shown[2].icon, ICON_ERROR);
  EXPECT_EQ(ui.shown[3].text.find(GetErrorText(RC_NOT_A_SITE_FILE)), std::string::npos) << ui.shown[3].text;
  EXPECT_NE(ui.shown[3].text.find(testsupport::Shown(dirs.Path("bad.Q6A")) + "\na template holds 2048 bytes"),
            std::string::npos)
      << ui.shown[3].text;
}
