/*
 * Moves a byte cursor through an owned buffer for packing and unpacking programs. Each put or get
 * tests the room left before it touches bytes or cursor, so a caller can carry on after a refusal.
 * Multi-byte values are built by shifts, low byte first, whatever the host's byte order.
 */
#include "fluvian/sitedata/ProgramBuffer.h"

#include <algorithm>
#include <cstring>

ProgramBuffer::ProgramBuffer(int64_t size, std::span<const uint8_t> source)
    : bytes_(static_cast<size_t>(std::clamp<int64_t>(size, 0, kMaxSize)), 0) {
  const size_t n = std::min(bytes_.size(), source.size());
  if (n) std::memcpy(bytes_.data(), source.data(), n);
}

// A position equal to Size() is accepted: it is where the cursor stands after the last byte, with
// nothing remaining.
bool ProgramBuffer::Seek(int position) {
  if (position < 0 || position > Size()) return false;
  pos_ = position;
  return true;
}

bool ProgramBuffer::PutU8(uint8_t v) {
  if (!Fits(1)) return false;
  bytes_[pos_++] = v;
  return true;
}

bool ProgramBuffer::PutU16(uint16_t v) {
  if (!Fits(2)) return false;
  bytes_[pos_++] = uint8_t(v);
  bytes_[pos_++] = uint8_t(v >> 8);
  return true;
}

bool ProgramBuffer::PutU32(uint32_t v) {
  if (!Fits(4)) return false;
  // 0x12345678 is stored as the bytes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes_[pos_++] = uint8_t(v >> (8 * i));
  return true;
}

bool ProgramBuffer::PutF32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return PutU32(bits);
}

bool ProgramBuffer::PutBytes(std::span<const uint8_t> bytes) {
  if (bytes.size() > size_t(Remaining())) return false;
  if (!bytes.empty()) std::memcpy(bytes_.data() + pos_, bytes.data(), bytes.size());
  pos_ += static_cast<int>(bytes.size());
  return true;
}

bool ProgramBuffer::GetU8(uint8_t& v) {
  if (!Fits(1)) return false;
  v = bytes_[pos_++];
  return true;
}

bool ProgramBuffer::GetU16(uint16_t& v) {
  if (!Fits(2)) return false;
  v = uint16_t(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
  pos_ += 2;
  return true;
}

bool ProgramBuffer::GetU32(uint32_t& v) {
  if (!Fits(4)) return false;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i) r |= uint32_t(bytes_[pos_ + i]) << (8 * i);
  v = r;
  pos_ += 4;
  return true;
}

bool ProgramBuffer::GetF32(float& v) {
  uint32_t bits;
  if (!GetU32(bits)) return false;
  std::memcpy(&v, &bits, 4);
  return true;
}

std::vector<uint8_t> ProgramBuffer::GetUpTo(int64_t count) {
  // A negative count, as from a block announced shorter than its known fields, is taken as 0.
  const int n = static_cast<int>(std::clamp<int64_t>(count, 0, Remaining()));
  std::vector<uint8_t> out(bytes_.begin() + pos_, bytes_.begin() + pos_ + n);
  pos_ += n;
  return out;
}
