#pragma once
// The instrument's packed program as a site file may carry it: up to five fixed-size
// byte images whose presence depends on the template version 1..3. This container only
// holds, copies and range-checks them; it gives the bytes no further meaning.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

template <size_t N>
struct TemplateBlock {
  static constexpr size_t kSize = N;
  std::array<uint8_t, N> bytes{};
  // True and a copy only when data is given and length equals the block's size.
  bool SetFromBytes(const uint8_t* data, size_t length);
  uint16_t U16(size_t offset) const { return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)); }
};

using TemplateDestructiveBlkV1 = TemplateBlock<82>;
using TemplateNonDestructiveBlkV1 = TemplateBlock<1640>;
using TemplateDestructiveBlkV2 = TemplateBlock<32>;
using TemplateNonDestructiveBlkV2 = TemplateBlock<32>;
using TemplateNonDestructiveBlkV3 = TemplateBlock<1190>;

class ProgramTemplate {
 public:
  ProgramTemplate() = default;
  virtual ~ProgramTemplate() = default;
  ProgramTemplate(const ProgramTemplate& other) { CopyFrom(other); }
  ProgramTemplate& operator=(const ProgramTemplate& other) {
    if (&other != this) CopyFrom(other);
    return *this;
  }

  void CreateForVersion(uint16_t version);
  void Clear();
  uint16_t Version() const { return version; }

  static uint32_t DestructiveSize(uint16_t version);
  static uint32_t NonDestructiveSize(uint16_t version);
  // The non-destructive size that the instrument's own packed program of version 2 states.
  static constexpr uint32_t kInstrumentNonDestructiveSize = 1666;

  // The stored block: the two size words and the sub-blocks of the version.
  size_t StoredSize() const { return 8 + DestructiveSize(version) + NonDestructiveSize(version); }

  uint16_t version = 0;
  std::unique_ptr<TemplateDestructiveBlkV1> destructiveV1;
  std::unique_ptr<TemplateNonDestructiveBlkV1> nonDestructiveV1;
  std::unique_ptr<TemplateDestructiveBlkV2> destructiveV2;
  std::unique_ptr<TemplateNonDestructiveBlkV2> nonDestructiveV2;
  std::unique_ptr<TemplateNonDestructiveBlkV3> nonDestructiveV3;

 private:
  void CopyFrom(const ProgramTemplate& other);
};

// The range checks of the sub-blocks that are present; false when a value is too large.
bool ValidateTemplate(const ProgramTemplate& t);
