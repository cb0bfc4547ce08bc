#pragma once
// The instrument program kept in the Template block of a version-5 site file: the
// destructive block D and the non-destructive block N of the packed program, as raw
// bytes. Each revision keeps what it reads and zero everywhere else.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pellix {

class OutText;

class CProgramTemplateV1 {
 public:
  static constexpr size_t kDSize = 114;   // D bytes any revision keeps
  static constexpr size_t kNSize = 2910;  // zero-filled N record of revision 3

  virtual ~CProgramTemplateV1();
  virtual void ReadDestructiveBlock(const uint8_t* data, size_t length);
  virtual void ReadNonDestructiveBlock(const uint8_t* data, size_t length);
  virtual void WriteCsv(OutText& out) const;
  virtual void WriteXml(OutText& out) const;

  const std::array<uint8_t, kDSize>& D() const { return d_; }
  const std::array<uint8_t, kNSize>& N() const { return n_; }

 protected:
  std::array<uint8_t, kDSize> d_{};
  std::array<uint8_t, kNSize> n_{};
};

class CProgramTemplateV2 : public CProgramTemplateV1 {
 public:
  void ReadDestructiveBlock(const uint8_t* data, size_t length) override;
  void ReadNonDestructiveBlock(const uint8_t* data, size_t length) override;
  void WriteCsv(OutText& out) const override;
  void WriteXml(OutText& out) const override;
};

class CProgramTemplateV3 : public CProgramTemplateV2 {
 public:
  void ReadNonDestructiveBlock(const uint8_t* data, size_t length) override;
  void WriteCsv(OutText& out) const override;
  void WriteXml(OutText& out) const override;
};

}  // namespace pellix
