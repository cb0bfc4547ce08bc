/*
 * Converts a program between its in-memory fields and the instrument's binary image: two 32-bit
 * length words, the destructive block, then the non-destructive one. Both directions walk the same
 * field table through a bounded ProgramBuffer, so a field's offset and widths are stated once.
 * Pack writes the revision held in the object, while Unpack works the revision out from the image
 * and keeps surplus bytes in the tails. Loading from a site file checks the file first and then
 * hands its Template block to Unpack.
 */
#include "fluvian/sitedata/PackedProgram.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/sitedata/ProgramBuffer.h"

namespace {

// base is where the field's block starts in the image, so element 3 of LogUnits, in the block at
// 8, goes to 8 + 48 + 3 * 2 = 62.
void PutField(ProgramBuffer& buf, const ProgramFields& fields, const FieldDescriptor& f, int base) {
  const int stride = ElementStride(f);
  for (int i = 0; i < f.count; ++i) {
    if (!buf.Seek(base + f.offset + i * stride)) return;
    const void* at = FieldAddress(fields, f, i);
    switch (f.type) {
      case WireType::U8:
      case WireType::Text:
        buf.PutU8(static_cast<uint8_t>(ReadHeldInteger(fields, f, i)));
        break;
      case WireType::U16:
        buf.PutU16(static_cast<uint16_t>(ReadHeldInteger(fields, f, i)));
        break;
      case WireType::U32:
        buf.PutU32(static_cast<uint32_t>(ReadHeldInteger(fields, f, i)));
        break;
      case WireType::F32: {
        float v;
        std::memcpy(&v, at, 4);
        buf.PutF32(v);
        break;
      }
    }
  }
}

// v holds the wire value zero-extended, and the held type decides its sign: 0xFFFF becomes -1 in
// an I16 but 65535 in an I32.
void StoreHeld(void* at, HeldType held, uint32_t v) {
  switch (held) {
    case HeldType::I16: {
      int16_t x = static_cast<int16_t>(v);
      std::memcpy(at, &x, 2);
      break;
    }
    case HeldType::U16: {
      uint16_t x = static_cast<uint16_t>(v);
      std::memcpy(at, &x, 2);
      break;
    }
    case HeldType::I32: {
      int32_t x = static_cast<int32_t>(v);
      std::memcpy(at, &x, 4);
      break;
    }
    case HeldType::U32:
      std::memcpy(at, &v, 4);
      break;
    case HeldType::Char:
    case HeldType::U8: {
      uint8_t x = static_cast<uint8_t>(v);
      std::memcpy(at, &x, 1);
      break;
    }
    // Not reached from GetField: a float is held only where the wire type is a float too, and
    // GetField copies those directly.
    case HeldType::F32:
      break;
  }
}

void GetField(ProgramBuffer& buf, ProgramFields& fields, const FieldDescriptor& f, int base) {
  const int stride = ElementStride(f);
  for (int i = 0; i < f.count; ++i) {
    // Leaves the loop and not the function, so that the text termination below still runs on a
    // short image.
    if (!buf.Seek(base + f.offset + i * stride)) break;
    void* at = FieldAddress(fields, f, i);
    switch (f.type) {
      case WireType::U8:
      case WireType::Text: {
        uint8_t v;
        if (buf.GetU8(v)) StoreHeld(at, f.held, v);
        break;
      }
      case WireType::U16: {
        uint16_t v;
        if (buf.GetU16(v)) StoreHeld(at, f.held, v);
        break;
      }
      case WireType::U32: {
        uint32_t v;
        if (buf.GetU32(v)) StoreHeld(at, f.held, v);
        break;
      }
      case WireType::F32: {
        float v;
        if (buf.GetF32(v)) std::memcpy(at, &v, 4);
        break;
      }
    }
  }
  // A text always ends within its field, whatever the bytes said.
  if (f.type == WireType::Text) static_cast<char*>(FieldAddress(fields, f, 0))[f.count - 1] = '\0';
}

// Bytes of the known fields of a block at a revision.
int KnownSize(ProgramBlock block, int revision) {
  // Revisions above 2 count as 2 and those below 1 as 1, which matches the fields GetBlock selects
  // for them.
  const bool d = block == ProgramBlock::Destructive;
  if (revision >= 2) return d ? kDestructiveSizeV2 : kNonDestructiveSizeV2;
  return d ? kDestructiveSizeV1 : kNonDestructiveSizeV1;
}

void PutBlock(ProgramBuffer& buf, const ProgramFields& fields, ProgramBlock block, int revision, int base) {
  for (const FieldDescriptor& f : ProgramFieldTable())
    if (f.block == block && f.revision <= revision) PutField(buf, fields, f, base);
}

// The floor of 1 lets a hint of 0 or less still read the revision-1 fields, in step with
// KnownSize.
void GetBlock(ProgramBuffer& buf, ProgramFields& fields, ProgramBlock block, int revision, int base) {
  for (const FieldDescriptor& f : ProgramFieldTable())
    if (f.block == block && f.revision <= std::max(revision, 1)) GetField(buf, fields, f, base);
}

// Needs a width of at least 1. The zero fill supplies the terminator, and text longer than width -
// 1 is cut: "000" takes three of SerialNumber's four bytes.
void SetText(char* field, size_t width, const char* text) {
  std::memset(field, 0, width);
  std::memcpy(field, text, std::min(std::strlen(text), width - 1));
}

}  // namespace

int PackedSize(int revision) {
  if (revision > 2) return 0;
  if (revision < 1) return 8;
  return revision == 1 ? kPackedSizeV1 : kPackedSizeV2;
}

PackedProgram::PackedProgram() { SetDefaults(); }

void PackedProgram::SetDefaults() {
  // Assigns the base part alone, which is why isLoaded, revision and the tails survive. Fields not
  // set below keep the value that ProgramFields{} gives them.
  static_cast<ProgramFields&>(*this) = ProgramFields{};
  destructiveLength = kDestructiveSizeV1;
  nonDestructiveLength = kNonDestructiveSizeV1;

  std::fill(std::begin(LogInterval), std::end(LogInterval), int16_t(1));
  const int32_t units[12] = {42, 7, 31, 15, 45, 33, 33, 33, 33, 33, 33, 33};
  std::copy(std::begin(units), std::end(units), LogUnits);
  PowerModeIntervalEnable = 5;
  FlowUnits = 30;
  LevelUnits = 7;
  std::fill(std::begin(DataLogInterval2), std::end(DataLogInterval2), int16_t(1));
  const int32_t units2[4] = {7, 45, 7, 45};
  std::copy(std::begin(units2), std::end(units2), DataLogUnits2);

  const float args[6] = {12.0f, 0.1f, 0.2f, 0.0f, 0.0f, 24.0f};
  std::copy(std::begin(args), std::end(args), Args);
  std::fill(std::begin(ArgUnits), std::end(ArgUnits), 7);
  HFTableHeadUnits = 7;
  HFTableFlowUnits = 30;
  VelDefault = 0.2f;
  VelCutOff = 0.2f;
  BubbleRate = 3;
  AutoPurge = 1;
  AutoPurgeInterval = 15;
  Orientation = 1;
  UltraSonicDeadBand = 10.0f;
  UltraSonicDeadBandUnits = 7;
  std::fill(std::begin(AlarmChnlType), std::end(AlarmChnlType), 3);
  StormRain = 100.0f;
  StormLevel = 1000.0f;
  StormPeriod[0] = 1;
  ChnlMapToAnalogA = 4;
  ChnlMapToAnalogB = 4;
  BaudRate = 19200;
  SetText(ModemNumber, sizeof ModemNumber, "5555555");
  ModemMethod = 1;
  ModemBaud = 2400;
  SetText(PagerServicePhoneNum, sizeof PagerServicePhoneNum, "5555555");
  SetText(PagerNumber1, sizeof PagerNumber1, "5555555");
  SetText(PagerNumber2, sizeof PagerNumber2, "5555555");
  SetText(PagerNumber3, sizeof PagerNumber3, "5555555");
  SamplePaceTrigger = 100;
  SamplePaceTriggerUnits = 4;
  TotalizerFlowUnits = 4;
  TotalizerFlowMultiplier = 1000;
  SetText(SerialNumber, sizeof SerialNumber, "000");
  SiteId = 1;
  VelDefault2[0] = VelDefault2[1] = 0.2f;
  VelCutoff2[0] = VelCutoff2[1] = 0.2f;
  UltraSonicDeadBand2 = 10.0f;
  UltraSonicDeadBandUnits2 = 7;
}

int PackedProgram::Pack(std::span<uint8_t> out) const {
  if (revision > 2) return RC_PACK_REVISION;
  const int size = PackedSize(revision);
  if (out.size() < size_t(size)) return RC_BAD_ARGUMENT;
  const int d = revision >= 1 ? KnownSize(ProgramBlock::Destructive, revision) : 0;
  const int n = revision >= 1 ? KnownSize(ProgramBlock::NonDestructive, revision) : 0;
  // Holds two bytes more than the image, and the copy below leaves them out: at revision 2 the
  // buffer has 114 + 1666 + 10 = 1790 bytes and 1788 are copied.
  ProgramBuffer buf(d + n + 10);
  buf.PutU32(uint32_t(d));
  buf.PutU32(uint32_t(n));
  if (revision >= 1) {
    PutBlock(buf, *this, ProgramBlock::Destructive, revision, 8);
    PutBlock(buf, *this, ProgramBlock::NonDestructive, revision, 8 + d);
  }
  std::memcpy(out.data(), buf.Bytes().data(), size_t(size));
  return RC_OK;
}

int PackedProgram::Unpack(std::span<const uint8_t> bytes, int revisionHint, int64_t length) {
  // The buffer is bounded whatever the length claims (ProgramBuffer caps it), and the
  // caller's bytes are copied only as far as they go.
  ProgramBuffer buf(std::clamp<int64_t>(length, -10, ProgramBuffer::kMaxSize) + 10, bytes);
  // Starting from the present members keeps them when the image is too short to hold a length
  // word.
  uint32_t d = uint32_t(destructiveLength), n = uint32_t(nonDestructiveLength);
  buf.GetU32(d);
  buf.GetU32(n);
  destructiveLength = static_cast<int32_t>(d);
  nonDestructiveLength = static_cast<int32_t>(n);

  int readRevision = revisionHint;
  // A known length of the destructive block outweighs the hint: with 114 in the image, a hint of 1
  // is still read as revision 2. Any other length leaves the hint in force.
  if (destructiveLength == kDestructiveSizeV1)
    readRevision = 1;
  else if (destructiveLength == kDestructiveSizeV2)
    readRevision = 2;

  const int dKnown = KnownSize(ProgramBlock::Destructive, readRevision);
  GetBlock(buf, *this, ProgramBlock::Destructive, readRevision, 8);
  // Capped because Seek refuses a position past the end and would leave the cursor wherever the
  // last field ended.
  buf.Seek(std::min(buf.Size(), 8 + dKnown));
  // Subtracted in 64 bits so that no announced length overflows; a length below the known size
  // keeps nothing. A length of 120 read at revision 2 keeps 6 bytes, and block N then starts at 8
  // + 114 + 6 = 128.
  destructiveTail = buf.GetUpTo(int64_t(destructiveLength) - dKnown);

  // Block N follows the fields and the tail of block D as they were read, not the
  // length that block D announced.
  const int nBase = buf.Position();
  const int nKnown = KnownSize(ProgramBlock::NonDestructive, readRevision);
  GetBlock(buf, *this, ProgramBlock::NonDestructive, readRevision, nBase);
  buf.Seek(std::min(buf.Size(), nBase + nKnown));
  nonDestructiveTail = buf.GetUpTo(int64_t(nonDestructiveLength) - nKnown);
  return RC_OK;
}

int PackedProgram::LoadFromSiteFile(SiteTemplateSource& file) {
  // Cleared before the checks so that each early return leaves the object marked as not loaded;
  // the fields themselves change only once Unpack runs.
  isLoaded = 0;
  if (file.OpenError() != 0) return RC_FILE_OPEN_ERROR;
  if (file.CheckSignature() != 0) return RC_NOT_A_SITE_FILE;
  const unsigned version = file.ReadVersion();
  if (version < 5 || version > 100) return RC_RPALL_UNANSWERED;
  const uint64_t size = file.TemplateSize();
  const int templateVersion = file.ReadTemplateVersion();
  if (size < 1 || size > uint64_t(kTemplateAreaSize) || templateVersion == -1) return RC_RPALL_UNANSWERED;
  std::array<uint8_t, kTemplateAreaSize> area{};
  if (file.ReadTemplate(area) != 0) return RC_TEMPLATE_UNREADABLE;
  const int rc = Unpack(area, templateVersion, int64_t(size));
  if (rc == RC_OK) isLoaded = 1;
  return rc;
}
