#pragma once
// A bounded byte cursor over an owned buffer, used to pack and unpack programs. Every
// access checks the bound first: an access of n bytes that would pass the end is refused,
// a refused put writes nothing, a refused get leaves its destination unchanged, and the
// cursor stays where it was.
#include <cstdint>
#include <span>
#include <vector>

class ProgramBuffer {
 public:
  // The size is taken as the instrument's 16-bit count: at most 32767 bytes, never
  // negative. A source fills the buffer up to its own length; the rest reads as zero.
  static constexpr int64_t kMaxSize = 32767;

  explicit ProgramBuffer(int64_t size, std::span<const uint8_t> source = {});

  int Size() const { return static_cast<int>(bytes_.size()); }
  int Position() const { return pos_; }
  int Remaining() const { return Size() - pos_; }
  const uint8_t* Rewind() {
    pos_ = 0;
    return bytes_.data();
  }
  // Moves the cursor; refused (false) past the end.
  bool Seek(int position);
  std::span<const uint8_t> Bytes() const { return bytes_; }

  bool PutU8(uint8_t v);
  bool PutU16(uint16_t v);
  bool PutU32(uint32_t v);
  bool PutF32(float v);
  bool PutBytes(std::span<const uint8_t> bytes);

  bool GetU8(uint8_t& v);
  bool GetU16(uint16_t& v);
  bool GetU32(uint32_t& v);
  bool GetF32(float& v);
  // Up to count bytes, as many as remain; returns the bytes taken.
  std::vector<uint8_t> GetUpTo(int64_t count);

 private:
  bool Fits(int n) const { return n <= Remaining(); }
  std::vector<uint8_t> bytes_;
  int pos_ = 0;
};
