/*
 * Describes how each program field lies in the packed blocks and in memory, and gives access to
 * fields through that description. The table pairs a field's block, offset, wire type and first
 * revision with its held type and its place in ProgramFields, and a compile-time check proves that
 * the fields cover both blocks without gaps or overlaps. Packing code walks the table and reaches
 * the values through FieldAddress and ReadHeldInteger; FindProgramField picks out one entry by
 * name.
 */
#include "fluvian/sitedata/ProgramFields.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr ProgramBlock D = ProgramBlock::Destructive;
constexpr ProgramBlock N = ProgramBlock::NonDestructive;

// Builds one entry. The member's name, offset and size come from the member itself, so only the
// wire layout and the held type are typed by hand. A stride of 0 means that elements follow one
// another at their wire width.
#define FIELD(name, block, offset, wire, count, revision, stride, held)                                           \
  FieldDescriptor {                                                                                               \
#name, block, offset, WireType::wire, count, revision, stride, HeldType::held, offsetof(ProgramFields, name), \
        sizeof(ProgramFields::name)                                                                               \
  }

// Args and ArgUnits share a run of six-byte pairs, float i at 8 + 6 * i and its unit at 12 + 6 *
// i: the first pair takes bytes 8 to 13 and the last ends at 43, just before HFTableHeadUnits at
// 44.
constexpr FieldDescriptor kProgramFields[] = {
    FIELD(LogInterval, D, 0, U16, 12, 1, 0, I16),
    FIELD(Enabled, D, 24, U16, 12, 1, 0, I32),
    FIELD(LogUnits, D, 48, U16, 12, 1, 0, I32),
    FIELD(MemoryMode, D, 72, U16, 1, 1, 0, I32),
    FIELD(ExtendedPowerModeEnable, D, 74, U16, 1, 1, 0, I32),
    FIELD(PowerModeIntervalEnable, D, 76, U16, 1, 1, 0, I16),
    FIELD(FlowUnits, D, 78, U16, 1, 1, 0, I32),
    FIELD(LevelUnits, D, 80, U16, 1, 1, 0, I32),
    FIELD(LevelPriorities, D, 82, U8, 4, 2, 0, Char),
    FIELD(VelocityPriorities, D, 86, U8, 4, 2, 0, Char),
    FIELD(DataLogInterval2, D, 90, U16, 4, 2, 0, I16),
    FIELD(DataLogEnable2, D, 98, U16, 4, 2, 0, I32),
    FIELD(DataLogUnits2, D, 106, U16, 4, 2, 0, I32),

    FIELD(ProgramState, N, 0, U16, 1, 1, 0, I32),
    FIELD(Config, N, 2, U32, 1, 1, 0, U32),
    FIELD(PrimaryDev, N, 6, U16, 1, 1, 0, I32),
    FIELD(Args, N, 8, F32, 6, 1, 6, F32),  // parameters and units alternate
    FIELD(ArgUnits, N, 12, U16, 6, 1, 6, I32),
    FIELD(HFTableHeadUnits, N, 44, U16, 1, 1, 0, I32),
    FIELD(HFTableFlowUnits, N, 46, U16, 1, 1, 0, I32),
    FIELD(HFTablePoints, N, 48, U16, 1, 1, 0, I16),
    FIELD(HFTableHead, N, 50, F32, 100, 1, 0, F32),
    FIELD(HFTableFlow, N, 450, F32, 100, 1, 0, F32),
    FIELD(VelocityDir, N, 850, U16, 1, 1, 0, I32),
    FIELD(VelDefault, N, 852, F32, 1, 1, 0, F32),
    FIELD(VelCutOff, N, 856, F32, 1, 1, 0, F32),
    FIELD(BubbleRate, N, 860, U16, 1, 1, 0, I16),
    FIELD(AutoPurge, N, 862, U16, 1, 1, 0, I32),
    FIELD(AutoPurgeInterval, N, 864, U16, 1, 1, 0, I16),
    FIELD(Orientation, N, 866, U16, 1, 1, 0, I32),
    FIELD(UltraSonicDeadBand, N, 868, F32, 1, 1, 0, F32),
    FIELD(UltraSonicDeadBandUnits, N, 872, U16, 1, 1, 0, I32),
    FIELD(FixedAlarmVals, N, 874, U16, 55, 1, 0, I32),
    FIELD(AlarmChnlType, N, 984, U16, 30, 1, 0, I32),
    FIELD(AlarmTriggerType, N, 1044, U16, 30, 1, 0, I32),
    FIELD(AlarmTripVal, N, 1104, F32, 30, 1, 0, F32),
    FIELD(AlarmDeadBand, N, 1224, F32, 30, 1, 0, F32),
    FIELD(AlarmActionType, N, 1344, U16, 30, 1, 0, U16),
    FIELD(AlarmTime, N, 1404, U8, 60, 1, 0, U8),
    FIELD(StormMode, N, 1464, U16, 1, 1, 0, I32),
    FIELD(StormTrigger, N, 1466, U16, 1, 1, 0, I32),
    FIELD(StormRain, N, 1468, F32, 1, 1, 0, F32),
    FIELD(StormLevel, N, 1472, F32, 1, 1, 0, F32),
    FIELD(StormPeriod, N, 1476, U8, 2, 1, 0, U8),
    FIELD(AnalogOutEnableA, N, 1478, U16, 1, 1, 0, I32),
    FIELD(AnalogOutEnableB, N, 1480, U16, 1, 1, 0, I32),
    FIELD(ChnlMapToAnalogA, N, 1482, U16, 1, 1, 0, I32),
    FIELD(ChnlMapToAnalogB, N, 1484, U16, 1, 1, 0, I32),
    FIELD(AnalogBoardPower, N, 1486, U16, 1, 1, 0, I32),
    FIELD(BaudRate, N, 1488, U16, 1, 1, 0, I16),
    FIELD(ModemNumber, N, 1490, Text, 17, 1, 0, Char),
    FIELD(ModemBoardPower, N, 1507, U16, 1, 1, 0, I32),
    FIELD(ModemMethod, N, 1509, U16, 1, 1, 0, I32),
    FIELD(ModemBaud, N, 1511, U16, 1, 1, 0, I16),
    FIELD(PagerOption, N, 1513, U16, 1, 1, 0, I32),
    FIELD(PagerServicePhoneNum, N, 1515, Text, 17, 1, 0, Char),
    FIELD(PagerNumber1, N, 1532, Text, 17, 1, 0, Char),
    FIELD(PagerNumber2, N, 1549, Text, 17, 1, 0, Char),
    FIELD(PagerNumber3, N, 1566, Text, 17, 1, 0, Char),
    FIELD(NumPagers, N, 1583, U16, 1, 1, 0, I16),
    FIELD(ProgramLock, N, 1585, U16, 1, 1, 0, I32),
    FIELD(PaceEnabled, N, 1587, U16, 1, 1, 0, I32),
    FIELD(SamplePaceTrigger, N, 1589, U32, 1, 1, 0, I32),
    FIELD(SamplePaceTriggerUnits, N, 1593, U16, 1, 1, 0, I32),
    FIELD(TotalizerFlowUnits, N, 1595, U16, 1, 1, 0, I32),
    FIELD(TotalizerFlowMultiplier, N, 1597, U32, 1, 1, 0, I32),
    FIELD(SerialNumber, N, 1601, Text, 4, 1, 0, Char),
    FIELD(SiteId, N, 1605, U32, 1, 1, 0, I32),
    FIELD(SiteLocation, N, 1609, Text, 31, 1, 0, Char),
    FIELD(VelDir2, N, 1640, U16, 2, 2, 0, I32),
    FIELD(VelDefault2, N, 1644, F32, 2, 2, 0, F32),
    FIELD(VelCutoff2, N, 1652, F32, 2, 2, 0, F32),
    FIELD(UltraSonicDeadBand2, N, 1660, F32, 1, 2, 0, F32),
    FIELD(UltraSonicDeadBandUnits2, N, 1664, U16, 1, 2, 0, I32),
};

#undef FIELD

constexpr int WireWidthOf(WireType t) {
  switch (t) {
    case WireType::U8:
    case WireType::Text:
      return 1;
    case WireType::U16:
      return 2;
    case WireType::U32:
    case WireType::F32:
      return 4;
  }
  return 0;
}

// Widths in memory, which may exceed those on the wire: an element of Enabled takes two bytes in
// the image and four in ProgramFields.
constexpr int HeldWidthOf(HeldType t) {
  switch (t) {
    case HeldType::Char:
    case HeldType::U8:
      return 1;
    case HeldType::I16:
    case HeldType::U16:
      return 2;
    case HeldType::I32:
    case HeldType::U32:
    case HeldType::F32:
      return 4;
  }
  return 0;
}

// The table must tile each block exactly: every byte of revision 1 belongs to one
// revision-1 field, every byte that revision 2 adds to one revision-2 field, and each
// member is exactly as large as its elements. Packing and unpacking then read and write
// the fields in table order without gaps, as the instrument lays them out.
constexpr bool LayoutIsExact() {
  // Counts how many field elements claim each byte. Both arrays have the size of the larger block,
  // so the destructive counts from 114 on must stay 0.
  std::array<int, kNonDestructiveSizeV2> coverD{}, coverN{};
  for (const FieldDescriptor& f : kProgramFields) {
    if (f.memberSize != size_t(f.count) * HeldWidthOf(f.held)) return false;
    // Packing copies floats bit for bit and StoreHeld ignores F32, so a float may pair only with a
    // float.
    if ((f.type == WireType::F32) != (f.held == HeldType::F32)) return false;
    const int width = WireWidthOf(f.type);
    const int stride = f.stride ? f.stride : width;
    const bool d = f.block == ProgramBlock::Destructive;
    // The bytes that the field's revision may use: a revision-2 field of the destructive block
    // must lie in 82 to 113, behind everything revision 1 has.
    const int lo = f.revision == 1 ? 0 : (d ? kDestructiveSizeV1 : kNonDestructiveSizeV1);
    const int hi = f.revision == 1 ? (d ? kDestructiveSizeV1 : kNonDestructiveSizeV1)
                                   : (d ? kDestructiveSizeV2 : kNonDestructiveSizeV2);
    for (int i = 0; i < f.count; ++i) {
      for (int b = 0; b < width; ++b) {
        const int at = f.offset + i * stride + b;
        if (at < lo || at >= hi) return false;
        // An overlap is not refused here; it shows up below as a count of 2.
        ++(d ? coverD : coverN)[at];
      }
    }
  }
  for (int i = 0; i < kNonDestructiveSizeV2; ++i) {
    if (coverN[i] != 1) return false;
    if (coverD[i] != (i < kDestructiveSizeV2 ? 1 : 0)) return false;
  }
  // Table order is block order: D before N, revision 1 before revision 2.
  int last = 0;
  for (const FieldDescriptor& f : kProgramFields) {
    // Ranks are 0 and 1 for block D at revisions 1 and 2, then 2 and 3 for block N, and may not
    // fall along the table.
    const int rank = (f.block == ProgramBlock::NonDestructive ? 2 : 0) + (f.revision == 2 ? 1 : 0);
    if (rank < last) return false;
    last = rank;
  }
  return true;
}

// A wrong offset, count or held type, or a field added without adjusting the block sizes, stops
// the build here.
static_assert(LayoutIsExact(), "program field table does not tile the packed blocks");

}  // namespace

int WireWidth(WireType type) { return WireWidthOf(type); }
int HeldWidth(HeldType type) { return HeldWidthOf(type); }

std::span<const FieldDescriptor> ProgramFieldTable() { return kProgramFields; }

// The name is the member's own spelling, compared exactly and with case; null when no field has
// it.
const FieldDescriptor* FindProgramField(std::string_view name) {
  for (const FieldDescriptor& f : kProgramFields)
    if (name == f.name) return &f;
  return nullptr;
}

void* FieldAddress(ProgramFields& fields, const FieldDescriptor& f, int index) {
  if (index < 0 || index >= f.count) return nullptr;
  // Steps by the held width and not by the wire stride: element 3 of LogUnits lies 12 bytes into
  // its member, though only 6 bytes into its run in the image.
  return reinterpret_cast<unsigned char*>(&fields) + f.member + size_t(index) * HeldWidthOf(f.held);
}

const void* FieldAddress(const ProgramFields& fields, const FieldDescriptor& f, int index) {
  // The cast drops const only to share the computation; the address goes back as const.
  return FieldAddress(const_cast<ProgramFields&>(fields), f, index);
}

// Widening to 64 bits lets a U32 above 2147483647 and a negative I32 both come through unchanged.
// An index outside the field reads as 0.
int64_t ReadHeldInteger(const ProgramFields& fields, const FieldDescriptor& f, int index) {
  const void* at = FieldAddress(fields, f, index);
  if (!at) return 0;
  switch (f.held) {
    case HeldType::I16: {
      int16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case HeldType::U16: {
      uint16_t v;
      std::memcpy(&v, at, 2);
      return v;
    }
    case HeldType::I32: {
      int32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    case HeldType::U32: {
      uint32_t v;
      std::memcpy(&v, at, 4);
      return v;
    }
    case HeldType::F32: {
      float v;
      std::memcpy(&v, at, 4);
      // Drops the fraction toward zero. NaN, infinities and magnitudes from 9.0e18 up give 0,
      // because converting a float outside the range of int64_t is undefined.
      return std::isfinite(v) && std::fabs(v) < 9.0e18f ? static_cast<int64_t>(v) : 0;
    }
    case HeldType::Char:
      // Read as signed whatever plain char is on the platform, so the byte 0xFF gives -1
      // everywhere; the cast to uint8_t in PutField restores it.
      return static_cast<signed char>(*static_cast<const char*>(at));
    case HeldType::U8:
      return *static_cast<const uint8_t*>(at);
  }
  return 0;
}
