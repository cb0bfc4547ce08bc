/*
 * Creates, copies, sizes and range-checks the sub-blocks of a packed program. The version decides
 * which blocks exist: CreateForVersion allocates them zero-filled, a loader then fills them
 * through SetFromBytes, and the two size functions repeat the same version conditions, so a change
 * to one must reach the others. ValidateTemplate works on whatever blocks are present.
 */
#include "fluvian/sitedata/ProgramTemplate.h"

#include <cstring>

template <size_t N>
bool TemplateBlock<N>::SetFromBytes(const uint8_t* data, size_t length) {
  if (!data || length != N) return false;
  std::memcpy(bytes.data(), data, N);
  return true;
}

// The member is defined in this source file, so a block of a new size needs its own line here or
// it will not link. Both 32-byte version 2 blocks are one type and share a line.
template struct TemplateBlock<82>;
template struct TemplateBlock<1640>;
template struct TemplateBlock<32>;
template struct TemplateBlock<1190>;

namespace {
template <typename T>
std::unique_ptr<T> CopyBlock(const std::unique_ptr<T>& p) {
  return p ? std::make_unique<T>(*p) : nullptr;
}
}  // namespace

// Copies the blocks themselves, so the two templates share no bytes; a block absent in the source
// becomes absent here.
void ProgramTemplate::CopyFrom(const ProgramTemplate& o) {
  version = o.version;
  destructiveV1 = CopyBlock(o.destructiveV1);
  nonDestructiveV1 = CopyBlock(o.nonDestructiveV1);
  destructiveV2 = CopyBlock(o.destructiveV2);
  nonDestructiveV2 = CopyBlock(o.nonDestructiveV2);
  nonDestructiveV3 = CopyBlock(o.nonDestructiveV3);
}

void ProgramTemplate::Clear() {
  version = 0;
  destructiveV1.reset();
  nonDestructiveV1.reset();
  destructiveV2.reset();
  nonDestructiveV2.reset();
  nonDestructiveV3.reset();
}

void ProgramTemplate::CreateForVersion(uint16_t v) {
  Clear();
  version = v;
  if (v == 0) return;
  destructiveV1 = std::make_unique<TemplateDestructiveBlkV1>();
  nonDestructiveV1 = std::make_unique<TemplateNonDestructiveBlkV1>();
  if (v >= 2) {
    destructiveV2 = std::make_unique<TemplateDestructiveBlkV2>();
    nonDestructiveV2 = std::make_unique<TemplateNonDestructiveBlkV2>();
  }
  // The version 3 block comes on top of the blocks of versions 1 and 2.
  if (v == 3) nonDestructiveV3 = std::make_unique<TemplateNonDestructiveBlkV3>();
}

uint32_t ProgramTemplate::DestructiveSize(uint16_t v) {
  if (v == 0) return 0;
  return 82 + (v >= 2 ? 32 : 0);
}

// Gives 1640 for version 1, 1672 for version 2 and 2862 for version 3.
uint32_t ProgramTemplate::NonDestructiveSize(uint16_t v) {
  if (v == 0) return 0;
  return 1640 + (v >= 2 ? 32 : 0) + (v == 3 ? 1190 : 0);
}

namespace {

// A run of u16 fields inside a sub-block: first offset, count, maximum.
struct RangeCheck {
  // In bytes from the start of the sub-block, not of the whole block.
  size_t offset;
  size_t count;
  uint16_t maximum;
};

// An absent block passes. U16 does no bounds check, so offset + 2 * count must stay within N: {24,
// 12, 1} reads bytes 24 to 47.
template <size_t N>
bool CheckAll(const TemplateBlock<N>* block, std::initializer_list<RangeCheck> checks) {
  if (!block) return true;
  for (const auto& c : checks)
    for (size_t i = 0; i < c.count; ++i)
      if (block->U16(c.offset + 2 * i) > c.maximum) return false;
  return true;
}

// PrimaryDev is a signed field: -1 stands for no device.
bool CheckPrimaryDev(const TemplateNonDestructiveBlkV1* block) {
  if (!block) return true;
  // Read as unsigned, -1 would be 65535 and fail a plain maximum, hence the cast and the separate
  // check.
  int16_t v = static_cast<int16_t>(block->U16(6));
  return v >= -1 && v <= 21;
}

}  // namespace

bool ValidateTemplate(const ProgramTemplate& t) {
  bool ok =
      CheckAll(t.destructiveV1.get(), {{24, 12, 1}, {48, 12, 51}, {72, 1, 1}, {74, 1, 1}, {78, 1, 51}, {80, 1, 51}}) &&
      CheckPrimaryDev(t.nonDestructiveV1.get()) &&
      CheckAll(t.nonDestructiveV1.get(),
               {{850, 1, 2},  {862, 1, 1},  {866, 1, 1},  {872, 1, 51}, {874, 55, 1},  {984, 30, 22}, {1044, 30, 2},
                {1464, 1, 1}, {1466, 1, 3}, {1478, 1, 1}, {1480, 1, 1}, {1482, 1, 23}, {1484, 1, 23}, {1486, 1, 1},
                {1507, 1, 1}, {1509, 1, 1}, {1513, 1, 1}, {1587, 1, 1}, {1593, 1, 51}, {1595, 1, 51}}) &&
      CheckAll(t.destructiveV2.get(), {{16, 4, 1}, {24, 4, 51}}) &&
      CheckAll(t.nonDestructiveV2.get(), {{0, 2, 2}, {28, 2, 51}}) &&
      CheckAll(
          t.nonDestructiveV3.get(),
          {{30, 1, 51}, {32, 1, 1}, {34, 9, 1}, {88, 9, 51}, {142, 9, 51}, {196, 9, 51}, {694, 16, 1}, {726, 16, 1}});
  return ok;
}
