#pragma once
// The settings of one instrument program, as the program holds them in memory, and the
// one table that says where each setting lies in the instrument's packed program.
//
// The packed program is two blocks: the destructive block (changing it makes the
// instrument restart its logging and clear its data) and the non-destructive block.
// Revision 1 of the program has 82 + 1640 bytes, revision 2 appends fields to both
// blocks (114 + 1666 bytes). Everything that packs, unpacks or names a field walks
// kProgramFields; no offset is written anywhere else.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Fields marked "16 on the wire" are held as 32 bits but packed as unsigned 16 bits:
// the item windows receive int32 pointers to them.
struct ProgramFields {
  // Destructive block. Channels 0..11: temperature, rain, pH/ORP, level, velocity, analog 1..7.
  int16_t LogInterval[12];
  int32_t Enabled[12];              // 16 on the wire
  int32_t LogUnits[12];             // 16 on the wire
  int32_t MemoryMode;               // 16 on the wire
  int32_t ExtendedPowerModeEnable;  // 16 on the wire
  int16_t PowerModeIntervalEnable;
  int32_t FlowUnits;   // 16 on the wire
  int32_t LevelUnits;  // 16 on the wire
  // Revision 2 of the destructive block.
  char LevelPriorities[4];
  char VelocityPriorities[4];
  int16_t DataLogInterval2[4];  // level 2, velocity 2, level 3, velocity 3
  int32_t DataLogEnable2[4];    // 16 on the wire
  int32_t DataLogUnits2[4];     // 16 on the wire

  // Non-destructive block.
  int32_t ProgramState;  // 16 on the wire
  uint32_t Config;
  int32_t PrimaryDev;  // 16 on the wire
  float Args[6];
  int32_t ArgUnits[6];       // 16 on the wire
  int32_t HFTableHeadUnits;  // 16 on the wire
  int32_t HFTableFlowUnits;  // 16 on the wire
  int16_t HFTablePoints;
  // The primary-device editor takes the table as 100 heads followed by 100 flows.
  float HFTableHead[100];
  float HFTableFlow[100];
  int32_t VelocityDir;  // 16 on the wire
  float VelDefault;
  float VelCutOff;
  int16_t BubbleRate;
  int32_t AutoPurge;  // 16 on the wire
  int16_t AutoPurgeInterval;
  int32_t Orientation;  // 16 on the wire
  float UltraSonicDeadBand;
  int32_t UltraSonicDeadBandUnits;  // 16 on the wire
  int32_t FixedAlarmVals[11][5];    // 16 on the wire
  int32_t AlarmChnlType[30];        // 16 on the wire
  int32_t AlarmTriggerType[30];     // 16 on the wire
  float AlarmTripVal[30];
  float AlarmDeadBand[30];
  uint16_t AlarmActionType[30];
  uint8_t AlarmTime[30][2];
  int32_t StormMode;     // 16 on the wire
  int32_t StormTrigger;  // 16 on the wire
  float StormRain;
  float StormLevel;
  uint8_t StormPeriod[2];    // hours, minutes
  int32_t AnalogOutEnableA;  // 16 on the wire
  int32_t AnalogOutEnableB;  // 16 on the wire
  int32_t ChnlMapToAnalogA;  // 16 on the wire
  int32_t ChnlMapToAnalogB;  // 16 on the wire
  int32_t AnalogBoardPower;  // 16 on the wire
  int16_t BaudRate;
  char ModemNumber[17];
  int32_t ModemBoardPower;  // 16 on the wire
  int32_t ModemMethod;      // 16 on the wire
  int16_t ModemBaud;
  int32_t PagerOption;  // 16 on the wire
  char PagerServicePhoneNum[17];
  char PagerNumber1[17];
  char PagerNumber2[17];
  char PagerNumber3[17];
  int16_t NumPagers;
  int32_t ProgramLock;  // 16 on the wire
  int32_t PaceEnabled;  // 16 on the wire
  int32_t SamplePaceTrigger;
  int32_t SamplePaceTriggerUnits;  // 16 on the wire
  int32_t TotalizerFlowUnits;      // 16 on the wire
  int32_t TotalizerFlowMultiplier;
  char SerialNumber[4];
  int32_t SiteId;
  char SiteLocation[31];
  // Revision 2 of the non-destructive block.
  int32_t VelDir2[2];  // 16 on the wire
  float VelDefault2[2];
  float VelCutoff2[2];
  float UltraSonicDeadBand2;
  int32_t UltraSonicDeadBandUnits2;  // 16 on the wire

  // The table as one block of 200 values (heads, then flows).
  float* HFTable() { return HFTableHead; }
};

static_assert(offsetof(ProgramFields, HFTableFlow) == offsetof(ProgramFields, HFTableHead) + 100 * sizeof(float),
              "the head/flow table must be one block of 200 values");

enum class ProgramBlock : uint8_t { Destructive, NonDestructive };

// The type of a value in the packed program.
enum class WireType : uint8_t { U8, U16, U32, F32, Text };

// The type of a value in ProgramFields.
enum class HeldType : uint8_t { I16, I32, U16, U32, F32, Char, U8 };

struct FieldDescriptor {
  const char* name;
  ProgramBlock block;
  uint16_t offset;  // of element 0 within its block
  WireType type;
  uint16_t count;    // elements; for a text, its width in bytes
  uint8_t revision;  // first program revision that holds the field
  uint16_t stride;   // bytes between elements in the block; 0 = packed one after another
  HeldType held;
  size_t member;      // offsetof in ProgramFields
  size_t memberSize;  // sizeof the member
};

// Block sizes of the revisions that the program reads and writes.
constexpr int kDestructiveSizeV1 = 82;
constexpr int kNonDestructiveSizeV1 = 1640;
constexpr int kDestructiveSizeV2 = 114;
constexpr int kNonDestructiveSizeV2 = 1666;

int WireWidth(WireType type);  // bytes of one element (a text element is one byte)
int HeldWidth(HeldType type);
// Bytes between consecutive elements of the field in its block.
inline int ElementStride(const FieldDescriptor& f) { return f.stride ? f.stride : WireWidth(f.type); }

// Every field, in the order of the packed blocks: revision 1 of block D, revision 2 of
// block D, revision 1 of block N, revision 2 of block N.
std::span<const FieldDescriptor> ProgramFieldTable();
const FieldDescriptor* FindProgramField(std::string_view name);

// The address of element `index` of a field in `fields` (nullptr for an index past the
// field's count).
void* FieldAddress(ProgramFields& fields, const FieldDescriptor& f, int index = 0);
const void* FieldAddress(const ProgramFields& fields, const FieldDescriptor& f, int index = 0);

// An element's held value as an integer (floats are truncated toward zero).
int64_t ReadHeldInteger(const ProgramFields& fields, const FieldDescriptor& f, int index = 0);
