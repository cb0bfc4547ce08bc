/*
 * Checks how ProgramImage turns its fields into the instrument's packed bytes and back, and how it
 * exchanges them with a site file or an instrument. Packed() supplies the reference bytes, which
 * the tests compare, patch with PutU32() or hand to Unpack() through Bytes(). FakeSiteFile and
 * FakeInstrument replace the real sources and answer successfully once given a packed program, so
 * a table case alters one answer and checks what comes back. Sources set through
 * SetProgramSources() outlast the call, so the test that sets them also has to clear them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/programming/tests/Golden.h"
#include "fluvian/programming/tests/TestImages.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/sitedata/ProgramBuffer.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Packs a copy, so the revision asked for here never changes the caller's image. The buffer is
// prefilled with 0xEE so that a write past PackedSize(revision) shows up; a zero fill would hide
// stray zero bytes.
std::string Packed(const ProgramImage& image, int revision) {
  ProgramImage copy = image;
  copy.revision = revision;
  std::array<uint8_t, kTemplateAreaSize> out;
  out.fill(0xEE);
  EXPECT_EQ(copy.Pack(out), RC_OK);
  const int size = PackedSize(revision);
  // Nothing beyond the packed program is touched.
  for (size_t i = size_t(size); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "byte " << i;
  return std::string(reinterpret_cast<const char*>(out.data()), size_t(size));
}

// The span does not own its bytes, so the string must outlive it. A temporary, as in
// Bytes(Packed(pattern, 1)), lasts only to the end of the full expression, which is enough for an
// Unpack() argument but not for a stored span.
std::span<const uint8_t> Bytes(const std::string& s) {
  return std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Writes the low byte first, the order of the packed length words: block D's length is at offset 0
// and block N's at offset 4. The string must already hold four bytes from the given position,
// because nothing is appended.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

}  // namespace

TEST(ProgramImage, NewImageHoldsDefaultsAndPacksRevisionTwo) {
  ProgramImage image;
  EXPECT_EQ(image.revision, 2);
  EXPECT_EQ(image.isLoaded, 0);
  // The held lengths start at the revision 1 values although the image is revision 2: 8 + 82 +
  // 1640 = 1730. Packing takes the lengths from the revision instead, so revision 2 gives 8 + 114
  // + 1666 = 1788.
  EXPECT_EQ(image.destructiveLength, 82);
  EXPECT_EQ(image.nonDestructiveLength, 1640);
  EXPECT_TRUE(image.destructiveTail.empty() && image.nonDestructiveTail.empty());
  EXPECT_EQ(PackedSize(1), 1730);
  EXPECT_EQ(PackedSize(2), 1788);
  EXPECT_TRUE(MatchesGolden("default_rev1.bin", Packed(image, 1)));
  EXPECT_TRUE(MatchesGolden("default_rev2.bin", Packed(image, 2)));
}

// The offsets of the instrument's layout, written out independently of the field table.
TEST(ProgramImage, FieldsLandAtTheirOffsets) {
  ProgramImage p;
  p.LogInterval[11] = 0x1234;
  p.LevelUnits = 0x10007;  // held in 32 bits, packed from the low 16
  p.LevelPriorities[3] = '5';
  p.DataLogUnits2[3] = 0x4321;
  p.Config = 0xA1B2C3D4;
  p.Args[1] = 1.0f;
  p.ArgUnits[1] = 0x0908;
  p.HFTableFlow[99] = -2.0f;
  p.FixedAlarmVals[10][4] = 0x0A0B;
  p.AlarmTime[2][1] = 0x77;
  p.StormPeriod[1] = 0x3B;
  // Sixteen characters, so the terminator is the 17th byte: the text starts at N + 1490 and the
  // zero is expected at N + 1506.
  std::strcpy(p.ModemNumber, "0123456789012345");
  p.SiteId = 0x05040302;
  p.UltraSonicDeadBandUnits2 = 0xBEEF;
  const std::string b = Packed(p, 2);
  // Block D follows the two 4-byte length words, and block N follows the 114 bytes of a revision 2
  // block D, so N is 122. Within D, LogInterval[11] lies at 11 * 2 = 22. Values are stored low
  // byte first: 1.0f is 0x3F800000 and is expected as 00 00 80 3F.
  const size_t D = 8, N = 8 + 114;
  struct Case {
    size_t at;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {114, 0, 0, 0, 0x82, 0x06, 0, 0}},  // lengths 114 and 1666
      {D + 22, {0x34, 0x12}},
      {D + 80, {0x07, 0x00}},
      {D + 85, {'5'}},
      {D + 112, {0x21, 0x43}},
      {N + 2, {0xD4, 0xC3, 0xB2, 0xA1}},
      {N + 14, {0x00, 0x00, 0x80, 0x3F}},
      {N + 18, {0x08, 0x09}},
      {N + 846, {0x00, 0x00, 0x00, 0xC0}},
      {N + 982, {0x0B, 0x0A}},
      {N + 1409, {0x77}},
      {N + 1477, {0x3B}},
      {N + 1490, {'0', '1', '2'}},
      {N + 1506, {0x00}},
      {N + 1605, {0x02, 0x03, 0x04, 0x05}},
      {N + 1664, {0xEF, 0xBE}},
  };
  // The cast to uint8_t matters where char is signed: 0xD4 would otherwise compare as -44 and
  // never match.
  for (const Case& c : cases)
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(uint8_t(b[c.at + i]), c.bytes[i]) << "offset " << c.at + i;
}

TEST(ProgramImage, UnpackThenPackGivesTheSameBytes) {
  for (int revision : {1, 2}) {
    const std::string bytes = Packed(PatternImage(), revision);
    ProgramImage image;
    // The revision passed in is deliberately the other one. The stored block lengths, 82 and 1640
    // or 114 and 1666, have to win over it, or the fields would be read with the wrong layout.
    EXPECT_EQ(image.Unpack(Bytes(bytes), revision == 1 ? 2 : 1, int64_t(bytes.size())), RC_OK);
    EXPECT_TRUE(testsupport::SameBytes(bytes, Packed(image, revision))) << "revision " << revision;
    EXPECT_TRUE(image.destructiveTail.empty() && image.nonDestructiveTail.empty());
  }
}

TEST(ProgramImage, SixteenBitFieldsReplaceTheWholeHeldValue) {
  ProgramImage p;
  // -1 packs as 0xFFFF and must come back as 65535. If unpacking replaced only the low half of the
  // held value, or extended its sign, -1 could survive.
  p.LogUnits[0] = -1;            // int32 held, u16 packed
  p.BaudRate = int16_t(-27136);  // 38400 as the instrument holds it
  const std::string b = Packed(p, 2);
  ProgramImage q;
  q.Unpack(Bytes(b), 2, int64_t(b.size()));
  EXPECT_EQ(q.LogUnits[0], 65535);
  // 38400 does not fit a signed 16-bit value and is held as 38400 - 65536 = -27136. The cast
  // compares the 16 bits alone, whichever sign the unpacked value has.
  EXPECT_EQ(uint16_t(q.BaudRate), 38400);
}

TEST(ProgramImage, RevisionsAndTails) {
  const ProgramImage pattern = PatternImage();

  // A site file's revision-2 block N of 1672 bytes: the 6 bytes after the known fields
  // become the tail.
  std::string v2 = Packed(pattern, 2) + "abcdef";
  PutU32(v2, 4, 1672);
  ProgramImage a;
  a.Unpack(Bytes(v2), 2, int64_t(v2.size()));
  EXPECT_EQ(a.nonDestructiveLength, 1672);
  EXPECT_EQ(std::string(a.nonDestructiveTail.begin(), a.nonDestructiveTail.end()), "abcdef");
  // The comparison starts after the eight length bytes, so it covers the field bytes alone.
  // Packed() also checks that nothing is written past 1788 bytes, which shows that the six tail
  // bytes are kept in the image but not packed.
  EXPECT_TRUE(testsupport::SameBytes(Packed(pattern, 2).substr(8), Packed(a, 2).substr(8)));

  // A D length of 120 is read by the hint: 6 tail bytes, then block N right after them.
  const std::string plain = Packed(pattern, 2);
  // The length 120 belongs to neither revision (82 or 114). With revision 2 as the hint, 114 bytes
  // are fields and 120 - 114 = 6 are tail, so block N moves from offset 122 to 128. The SiteId
  // check below would fail if N were still read at 122.
  std::string d120 = plain.substr(0, 8 + 114) + "DDDDDD" + plain.substr(8 + 114);
  PutU32(d120, 0, 120);
  ProgramImage b;
  b.Unpack(Bytes(d120), 2, int64_t(d120.size()));
  EXPECT_EQ(std::string(b.destructiveTail.begin(), b.destructiveTail.end()), "DDDDDD");
  EXPECT_EQ(b.SiteId, pattern.SiteId);
  EXPECT_EQ(b.UltraSonicDeadBandUnits2, pattern.UltraSonicDeadBandUnits2);

  // A new unpack replaces the tails.
  b.Unpack(Bytes(plain), 2, int64_t(plain.size()));
  EXPECT_TRUE(b.destructiveTail.empty());

  // Revision 1 into a revision-2 image leaves the revision-2 fields as they were.
  ProgramImage c;
  // The stated length 1790 is more than the 1730 bytes supplied, and the revision 1 lengths in the
  // data still decide the layout over the hint of 2.
  c.Unpack(Bytes(Packed(pattern, 1)), 2, 1790);
  EXPECT_EQ(c.SiteId, pattern.SiteId);
  EXPECT_EQ(c.VelDefault2[1], 0.2f);
  EXPECT_EQ(c.LevelPriorities[0], 0);

  // Revision 0 packs two zero lengths; above 2 nothing.
  ProgramImage r;
  r.revision = 0;
  std::array<uint8_t, kTemplateAreaSize> out;
  out.fill(0xEE);
  // Revision 0 is a successful pack of exactly eight zero bytes; the ninth byte still holds the
  // fill. Revision 3 must instead fail before the first byte is written, which out[0] shows.
  EXPECT_EQ(r.Pack(out), RC_OK);
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9), std::vector<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 0xEE}));
  r.revision = 3;
  out.fill(0xEE);
  EXPECT_EQ(r.Pack(out), RC_PACK_REVISION);
  EXPECT_EQ(out[0], 0xEE);
  std::array<uint8_t, 100> small;
  EXPECT_EQ(ProgramImage().Pack(small), RC_BAD_ARGUMENT);
}

TEST(ProgramImage, UnpackStaysInsideItsBuffer) {
  const std::string full = Packed(PatternImage(), 2);
  const ProgramImage defaults;

  // A length that covers block D only: the fields of block N past the bound keep their values.
  ProgramImage a;
  // The bound is 8 + 114 = 122 bytes although the span holds all 1788, so the length argument
  // limits reading as well as the span does. Block D is taken in and block N keeps its defaults.
  a.Unpack(Bytes(full), 2, 8 + 114);
  EXPECT_EQ(a.LogInterval[0], PatternImage().LogInterval[0]);
  EXPECT_EQ(a.SiteId, defaults.SiteId);
  EXPECT_STREQ(a.ModemNumber, defaults.ModemNumber);

  // Lengths of any size cost at most the bounded buffer.
  for (int64_t length : {int64_t(-5), int64_t(0), int64_t(40000), std::numeric_limits<int64_t>::max()}) {
    std::string huge = full;
    // Both stored lengths are far larger than the data, and 0xFFFFFFF0 would be -16 if taken as a
    // signed 32-bit number. The tails together must still fit one ProgramBuffer, whatever length
    // the caller states, including negative and zero.
    PutU32(huge, 0, 0xFFFFFFF0u);
    PutU32(huge, 4, 0x7FFFFFFFu);
    ProgramImage b;
    b.Unpack(Bytes(huge), 1, length);
    EXPECT_LE(b.destructiveTail.size() + b.nonDestructiveTail.size(), size_t(ProgramBuffer::kMaxSize));
  }
  ProgramImage c;
  // With no bytes at all the length word cannot be read, and destructiveLength ends as 0 instead
  // of keeping its default of 82.
  c.Unpack({}, 2, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(c.destructiveLength, 0);

  // Texts are cut to their field and terminated whatever the bytes hold.
  std::string letters(2048, 'A');
  PutU32(letters, 0, 114);
  PutU32(letters, 4, 1666);
  ProgramImage d;
  d.Unpack(Bytes(letters), 2, 1790);
  EXPECT_EQ(std::strlen(d.SiteLocation), 30u);
  EXPECT_EQ(std::strlen(d.ModemNumber), 16u);
  EXPECT_EQ(std::strlen(d.SerialNumber), 3u);
}

TEST(ProgramBuffer, RefusesAccessPastItsEnd) {
  ProgramBuffer buf(10);
  ASSERT_TRUE(buf.Seek(8));
  // Four bytes from position 8 would end at 12 in a 10-byte buffer. A refused access moves nothing
  // and writes nothing, so the two-byte write that follows still fits at 8 and 9. A refused read
  // likewise leaves its output variable alone.
  EXPECT_FALSE(buf.PutU32(0x01020304));
  EXPECT_EQ(buf.Position(), 8);
  EXPECT_TRUE(buf.PutU16(0x0506));
  uint32_t v = 77;
  buf.Seek(8);
  EXPECT_FALSE(buf.GetU32(v));
  EXPECT_EQ(v, 77u);
  EXPECT_EQ(buf.Position(), 8);
  EXPECT_EQ(buf.Bytes()[8], 0x06);
  // Requested sizes are clamped to the range 0 to 32767 rather than refused. When the source is
  // shorter than the buffer, the rest is zero.
  EXPECT_EQ(ProgramBuffer(100000).Size(), 32767);
  EXPECT_EQ(ProgramBuffer(-3).Size(), 0);
  const uint8_t src[3] = {1, 2, 3};
  ProgramBuffer filled(5, src);
  EXPECT_EQ(std::vector<uint8_t>(filled.Bytes().begin(), filled.Bytes().end()), std::vector<uint8_t>({1, 2, 3, 0, 0}));
}

// ---- Loading from a site file's Template block ----

namespace {

// The defaults describe a readable revision 2 file, apart from the block, which each test must
// fill in. TemplateSize() follows the block, so clearing or resizing it also changes the size
// reported to the loader.
struct FakeSiteFile : SiteTemplateSource {
  int openError = 0, signature = 0, readResult = 0, templateVersion = 2;
  unsigned version = 5;
  std::string block;
  int OpenError() override { return openError; }
  int CheckSignature() override { return signature; }
  unsigned ReadVersion() override { return version; }
  uint64_t TemplateSize() override { return block.size(); }
  int ReadTemplateVersion() override { return templateVersion; }
  int ReadTemplate(std::span<uint8_t, kTemplateAreaSize> out) override {
    if (readResult) return readResult;
    std::memcpy(out.data(), block.data(), std::min(block.size(), out.size()));
    return 0;
  }
};

}  // namespace

TEST(ProgramImage, LoadsFromASiteFileTemplateBlock) {
  // A site file stores revision 2 with a 1672-byte block N.
  std::string stored = Packed(PatternImage(), 2) + std::string(6, '\0');
  PutU32(stored, 4, 1672);
  struct Case {
    const char* what;
    void (*change)(FakeSiteFile&);
    int result;
  } cases[] = {
      {"good", [](FakeSiteFile&) {}, RC_OK},
      {"not open", [](FakeSiteFile& f) { f.openError = 16; }, RC_FILE_OPEN_ERROR},
      {"signature", [](FakeSiteFile& f) { f.signature = 1; }, RC_NOT_A_SITE_FILE},
      {"format 4", [](FakeSiteFile& f) { f.version = 4; }, 32},
      {"format 101", [](FakeSiteFile& f) { f.version = 101; }, 32},
      {"no template", [](FakeSiteFile& f) { f.block.clear(); }, 32},
      {"revision 3",
       [](FakeSiteFile& f) {
         f.block.resize(2984);
         f.templateVersion = 3;
       },
       32},
      {"version -1", [](FakeSiteFile& f) { f.templateVersion = -1; }, 32},
      {"unreadable", [](FakeSiteFile& f) { f.readResult = 1; }, RC_TEMPLATE_UNREADABLE},
  };
  for (const Case& c : cases) {
    FakeSiteFile file;
    file.block = stored;
    c.change(file);
    ProgramImage image;
    // Starting from a loaded image shows that a failed load clears isLoaded. Revision starts at 1
    // while the file holds revision 2: a site file load leaves the member as it was, unlike a load
    // from the instrument.
    image.isLoaded = 1;
    image.revision = 1;
    EXPECT_EQ(image.LoadFromSiteFile(file), c.result) << c.what;
    EXPECT_EQ(image.isLoaded, c.result == RC_OK ? 1 : 0) << c.what;
    EXPECT_EQ(image.revision, 1) << c.what;
    if (c.result == RC_OK) {
      EXPECT_EQ(image.SiteId, PatternImage().SiteId);
      EXPECT_EQ(image.nonDestructiveTail.size(), 6u);
    }
  }
}

// ---- Loading from and sending to the instrument ----

namespace {

// Plays the instrument's side and records what it was asked to do. SendCommand() and
// ReadWholeProgram() both overwrite reply, so a view from Reply() is valid only until the next of
// these calls. The announced length is separate from the program bytes so that a test can make
// them disagree. A sentLength of -1 means that nothing was sent.
struct FakeInstrument : ProgramExchange {
  bool connected = true;
  int commandResult = 0, readResult = 0, sendResult = 0;
  std::string versionReply = "RPVER\n\rVER=0002\n\rDONE\n\r";
  std::string program;
  int64_t announced = 0;
  std::string reply;
  std::vector<std::string> commands;
  std::vector<int> pauses;
  int reads = 0;
  std::string sent;
  int sentLength = -1, sentVersion = -1;

  bool IsConnected() override { return connected; }
  int SendCommand(const std::string& command, int timeout, const std::string& end, bool check) override {
    commands.push_back(command);
    EXPECT_EQ(timeout, 30000);
    EXPECT_EQ(end, "DONE");
    EXPECT_TRUE(check);
    reply = versionReply;
    return commandResult;
  }
  std::string_view Reply() override { return reply; }
  int ReadWholeProgram(int64_t& length) override {
    // Counted before the failure return, so a transfer that was tried and failed still counts as
    // one.
    ++reads;
    if (readResult) return readResult;
    reply = program;
    length = announced;
    return 0;
  }
  int SendProgram(std::span<const uint8_t> bytes, int length, int version) override {
    sent.assign(reinterpret_cast<const char*>(bytes.data()), size_t(length));
    sentLength = length;
    sentVersion = version;
    return sendResult;
  }
  void Pause(int ms) override { pauses.push_back(ms); }
};

}  // namespace

TEST(ProgramImage, LoadsFromTheInstrument) {
  const std::string v1 = Packed(PatternImage(), 1);
  struct Case {
    const char* what;
    void (*change)(FakeInstrument&);
    int result;
    int revision;  // after the load
    bool transferred;
  } cases[] = {
      {"good", [](FakeInstrument&) {}, RC_OK, 1, true},
      {"not connected", [](FakeInstrument& f) { f.connected = false; }, RC_NOT_CONNECTED, 2, false},
      {"no answer", [](FakeInstrument& f) { f.commandResult = RC_NO_RESPONSE; }, RC_NO_RESPONSE, 2, false},
      {"no VER=", [](FakeInstrument& f) { f.versionReply = "RPVER\n\rDONE\n\r"; }, 32, 2, false},
      {"VER=0", [](FakeInstrument& f) { f.versionReply = "RPVER\n\rVER=0\n\rDONE\n\r"; }, 32, 0, false},
      {"VER=3", [](FakeInstrument& f) { f.versionReply = "RPVER\n\rVER=0003\n\rDONE\n\r"; }, RC_NEEDS_NEWER_PROGRAM, 3,
       false},
      {"transfer fails", [](FakeInstrument& f) { f.readResult = RC_XMODEM_TIMEOUT; }, RC_XMODEM_TIMEOUT, 1, true},
  };
  for (const Case& c : cases) {
    FakeInstrument link;
    link.versionReply = "RPVER\n\rVER=0001\n\rDONE\n\r";
    link.program = v1;
    link.announced = int64_t(v1.size());
    // Runs after the working setup so that a case can override any part of it.
    c.change(link);
    ProgramImage image;
    image.isLoaded = 1;
    EXPECT_EQ(image.LoadFromInstrument(link), c.result) << c.what;
    // A new image has revision 2, and the instrument's number replaces it as soon as VER= is read,
    // before the version is judged. VER=3 therefore leaves 3 in a refused image, and a failed
    // transfer leaves 1, while a missing VER= leaves 2.
    EXPECT_EQ(image.revision, c.revision) << c.what;
    EXPECT_EQ(image.isLoaded, c.result == RC_OK ? 1 : 0) << c.what;
    EXPECT_EQ(link.reads, c.transferred ? 1 : 0) << c.what;
    if (c.result == RC_OK) {
      EXPECT_EQ(link.commands, std::vector<std::string>{"?RPVER"});
      EXPECT_EQ(link.pauses, std::vector<int>{1000});
      EXPECT_TRUE(testsupport::SameBytes(v1, Packed(image, 1)));
    }
  }

  // A LEN other than the packed size of the revision (far beyond it, or a little short)
  // is a damaged reply: nothing is loaded.
  for (int64_t announced : {int64_t(4000000000), int64_t(v1.size()) - 36}) {
    FakeInstrument link;
    link.versionReply = "RPVER\n\rVER=0001\n\rDONE\n\r";
    // The program bytes are intact, so only the announced length can cause the refusal. One value
    // is 1730 - 36 = 1694; the other, 4000000000, exceeds a signed 32-bit integer and has to be
    // compared at full width.
    link.program = v1;
    link.announced = announced;
    ProgramImage image;
    EXPECT_EQ(image.LoadFromInstrument(link), RC_TRANSFER_ERROR) << announced;
    EXPECT_EQ(image.isLoaded, 0);
  }
}

TEST(ProgramImage, SendsToTheInstrument) {
  struct Case {
    const char* what;
    const char* versionReply;
    int imageRevision;
    int commandResult;
    int result;
  } cases[] = {
      {"revision 2", "RPVER\n\rVER=0002\n\rDONE\n\r", 2, 0, RC_OK},
      {"revision 1", "RPVER\n\rVER=1\n\rDONE\n\r", 1, 0, RC_OK},
      {"unanswered", "", 2, RC_NO_RESPONSE, 32},
      {"no VER=", "RPVER\n\rDONE\n\r", 2, 0, 32},
      {"newer instrument", "RPVER\n\rVER=3\n\rDONE\n\r", 2, 0, RC_NEEDS_NEWER_PROGRAM},
      {"other revision", "RPVER\n\rVER=1\n\rDONE\n\r", 2, 0, RC_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    FakeInstrument link;
    link.versionReply = c.versionReply;
    link.commandResult = c.commandResult;
    ProgramImage image = PatternImage();
    image.revision = c.imageRevision;
    // The instrument's revision is asked for first and must equal the image's, because the layouts
    // differ. Leading zeros do not matter: VER=0002 and VER=1 are both accepted.
    EXPECT_EQ(image.SaveToInstrument(link), c.result) << c.what;
    if (c.result == RC_OK) {
      EXPECT_EQ(link.sentLength, PackedSize(c.imageRevision)) << c.what;
      EXPECT_EQ(link.sentVersion, c.imageRevision) << c.what;
      EXPECT_TRUE(testsupport::SameBytes(Packed(image, c.imageRevision), link.sent)) << c.what;
    } else {
      EXPECT_EQ(link.sentLength, -1) << c.what;
    }
  }
  FakeInstrument down;
  down.connected = false;
  EXPECT_EQ(ProgramImage().SaveToInstrument(down), RC_NOT_CONNECTED);
  EXPECT_TRUE(down.commands.empty());
}

TEST(ProgramImage, LoadAndSaveFindTheirSources) {
  ProgramImage image;
  EXPECT_EQ(image.Load(1, platform::FilePath("x")), RC_BAD_MODE);
  EXPECT_EQ(image.Save(2, platform::FilePath("x")), RC_BAD_MODE);
  EXPECT_EQ(image.Load(kProgramFromSiteFile, platform::FilePath("x")), RC_FILE_OPEN_ERROR);
  EXPECT_EQ(image.Load(kProgramFromInstrument, {}), RC_NOT_CONNECTED);
  EXPECT_EQ(image.Save(kProgramFromInstrument, {}), RC_NOT_CONNECTED);

  FakeInstrument link;
  link.program = Packed(PatternImage(), 2);
  link.announced = int64_t(link.program.size());
  std::string opened;
  // Declared after link and opened, so it is destroyed before them and clears the sources while
  // the objects their lambdas refer to still exist. Without it, later tests in the same process
  // would call into dead locals.
  struct Restore {
    ~Restore() { SetProgramSources({}); }
  } restore;
  SetProgramSources({[&](const platform::FilePath& path) {
                       opened = path.Utf8();
                       auto f = std::make_unique<FakeSiteFile>();
                       f->block = Packed(PatternImage(), 1);
                       f->templateVersion = 1;
                       return std::unique_ptr<SiteTemplateSource>(std::move(f));
                     },
                     [&]() -> ProgramExchange* { return &link; }});
  EXPECT_EQ(image.Load(kProgramFromSiteFile, platform::FilePath("site.123")), RC_OK);
  EXPECT_EQ(opened, "site.123");
  EXPECT_EQ(image.Load(kProgramFromInstrument, {}), RC_OK);
  EXPECT_EQ(image.Save(kProgramFromInstrument, {}), RC_OK);
  // The site file just loaded held revision 1, but the load from the instrument took over its
  // revision 2, so the save matches the instrument and sends 1788 bytes.
  EXPECT_EQ(link.sentLength, 1788);
}

// A download stores the instrument's packed program in the site file's Template block;
// loading it back through the site data stream gives the same program.
TEST(ProgramImage, LoadsTheTemplateBlockOfASiteFile) {
  testsupport::TestDirs dirs;
  const std::string packed = Packed(PatternImage(), 2);
  const std::string path = dirs.Path("0520.123");
  {
    SiteFileStream s(platform::FilePath(path), SiteFileStream::CREATE);
    ASSERT_EQ(s.OpenError(), 0);
    // Seven blanks hold the place of the signature, which is written last with the same width.
    // Until then the file does not carry it.
    s.WriteField(SF_SIGNATURE, "       ");
    s.WriteField(SF_VERSION, 5);
    s.WriteField(SF_YEAR, 26);
    s.WriteField(SF_SITE_ID, "1234");
    s.WriteField(SF_LOCATION, "North");
    s.WriteField(SF_SERIAL, "05201430123");
    s.WriteField(SF_PROGRAM, "");
    s.WriteField(SF_EVENTS, "");
    s.WriteField(SF_HISTORY, "");
    s.BeginPrimaryDevice(-1);
    s.WriteField(SF_STATUS, "");
    s.WriteField(SF_SUPPORT, 4);
    s.WriteField(SF_FILE_VERSION, 5.8);
    s.WriteField(SF_DOWNLOAD_TYPE, 1);
    s.WriteField(SF_TEMPLATE_VERSION, 2);
    s.WriteField(SF_LOGGER_TYPE, 7);
    s.WriteField(SF_TEMPLATE, packed);
    s.BeginChannels(0);
    s.WriteField(SF_SIGNATURE, "*Tavro*");
    s.Close();
    ASSERT_FALSE(s.WriteFailed());
  }
  ProgramImage image;
  // No source is set here, so Load() reads the real file. The stream above has been closed and its
  // scope has ended by this point.
  ASSERT_EQ(image.Load(kProgramFromSiteFile, platform::FilePath(path)), RC_OK);
  EXPECT_EQ(image.isLoaded, 1);
  EXPECT_TRUE(testsupport::SameBytes(packed, Packed(image, 2)));
  EXPECT_EQ(ProgramImage().Load(kProgramFromSiteFile, platform::FilePath(dirs.Path("missing"))), RC_FILE_OPEN_ERROR);
}
