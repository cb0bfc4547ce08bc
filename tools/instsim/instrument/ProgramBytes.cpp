/*
 * Builds, checks and edits the flow meter's program as one flat byte vector. Fields are reached
 * through D and N, and N adds the first block length as read from the bytes themselves, so the
 * header has to be in place before a field of block N is touched. Defaults writes a whole image,
 * while Assign replaces one only after checking its lengths. The private getters and setters test
 * their bounds: past the end they give zero or empty text, or write nothing.
 */
#include "tools/instsim/instrument/ProgramBytes.h"

#include <algorithm>
#include <cstring>

namespace instsim {

PackedProgram PackedProgram::Defaults(int revision) {
  uint32_t dLen = 114, nLen = 1666;
  if (revision <= 1) {
    dLen = 82;
    nLen = 1640;
  } else if (revision >= 3) {
    nLen = 2862;
  }
  PackedProgram p;
  p.bytes_.assign(8 + dLen + nLen, 0);
  // The lengths go in before the fields, because with a first length of zero N would point into
  // block D.
  p.SetU32(0, dLen);
  p.SetU32(4, nLen);

  static const int kLogUnits[12] = {42, 7, 31, 15, 45, 33, 33, 33, 33, 33, 33, 33};
  for (int i = 0; i < 12; ++i) {
    p.SetU16(p.D(0 + 2 * i), 1);
    p.SetU16(p.D(48 + 2 * i), kLogUnits[i]);
  }
  p.SetU16(p.D(76), 5);   // power-save logging interval
  p.SetU16(p.D(78), 30);  // flow units
  p.SetU16(p.D(80), 7);   // level units
  // The last of these fields ends at 106 + 2 * 3 + 2 = 114, exactly the longer block D; the
  // 82-byte form ends with D(80).
  if (dLen >= 114) {
    static const int kUnits2[4] = {7, 45, 7, 45};
    for (int i = 0; i < 4; ++i) {
      p.SetU16(p.D(90 + 2 * i), 1);
      p.SetU16(p.D(106 + 2 * i), kUnits2[i]);
    }
  }

  static const float kArgs[6] = {12.0f, 0.1f, 0.2f, 0.0f, 0.0f, 24.0f};
  for (int k = 0; k < 6; ++k) {
    p.SetF32(p.N(8 + 6 * k), kArgs[k]);
    p.SetU16(p.N(12 + 6 * k), 7);
  }
  p.SetU16(p.N(44), 7);
  p.SetU16(p.N(46), 30);
  p.SetF32(p.N(852), 0.2f);   // default velocity
  p.SetF32(p.N(856), 0.2f);   // velocity cut-off
  p.SetU16(p.N(860), 3);      // bubble rate
  p.SetU16(p.N(862), 1);      // auto purge
  p.SetU16(p.N(864), 15);     // purge interval
  p.SetU16(p.N(866), 1);      // orientation
  p.SetF32(p.N(868), 10.0f);  // ultrasonic dead band
  p.SetU16(p.N(872), 7);
  for (int i = 0; i < 30; ++i) p.SetU16(p.N(984 + 2 * i), 3);
  p.SetF32(p.N(1468), 100.0f);   // storm rain
  p.SetF32(p.N(1472), 1000.0f);  // storm level
  p.bytes_[p.N(1476)] = 1;       // storm period hours
  p.SetU16(p.N(1482), 4);
  p.SetU16(p.N(1484), 4);
  p.SetU16(p.N(1488), 19200);
  p.SetText(p.N(1490), 17, "5555555");
  p.SetU16(p.N(1509), 1);
  p.SetU16(p.N(1511), 2400);
  for (size_t at : {1515, 1532, 1549, 1566}) p.SetText(p.N(at), 17, "5555555");
  p.SetU32(p.N(1589), 100);
  p.SetU16(p.N(1593), 4);
  p.SetU16(p.N(1595), 4);
  p.SetU32(p.N(1597), 1000);
  p.SetText(p.N(1601), 4, "000");
  p.SetU32(p.N(1605), 1);
  if (nLen >= 1666) {
    p.SetF32(p.N(1644), 0.2f);
    p.SetF32(p.N(1648), 0.2f);
    p.SetF32(p.N(1652), 0.2f);
    p.SetF32(p.N(1656), 0.2f);
    p.SetF32(p.N(1660), 10.0f);
    p.SetU16(p.N(1664), 7);
  }
  return p;
}

bool PackedProgram::Assign(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 8) return false;
  // The lengths come from outside, so the check below adds them in 64 bits; a 32-bit sum of two
  // large values could wrap round to the right size.
  uint32_t d, n;
  std::memcpy(&d, bytes.data(), 4);
  std::memcpy(&n, bytes.data() + 4, 4);
  // The fields read here must lie inside block N, whatever its declared size.
  if (d < 82 || n < 1640 || static_cast<uint64_t>(8) + d + n != bytes.size()) return false;
  bytes_ = bytes;
  return true;
}

void PackedProgram::SetTable(const std::vector<float>& heads, const std::vector<float>& flows) {
  const size_t count = std::min<size_t>(100, std::min(heads.size(), flows.size()));
  SetU16(N(48), static_cast<uint32_t>(count));
  // Runs over all 100 places so that the points of a longer earlier table are zeroed. Three heads
  // with five flows give a count of 3 and zeros from the fourth place on.
  for (size_t i = 0; i < 100; ++i) {
    SetF32(N(50 + 4 * i), i < count ? heads[i] : 0.0f);
    SetF32(N(450 + 4 * i), i < count ? flows[i] : 0.0f);
  }
}

uint32_t PackedProgram::U16(size_t at) const {
  if (at + 2 > bytes_.size()) return 0;
  return bytes_[at] | (bytes_[at + 1] << 8);
}

uint32_t PackedProgram::U32(size_t at) const {
  if (at + 4 > bytes_.size()) return 0;
  uint32_t v;
  std::memcpy(&v, bytes_.data() + at, 4);
  return v;
}

float PackedProgram::F32(size_t at) const {
  if (at + 4 > bytes_.size()) return 0.0f;
  float v;
  std::memcpy(&v, bytes_.data() + at, 4);
  return v;
}

// A field without a zero byte gives all its width characters; otherwise the text ends at the first
// zero.
std::string PackedProgram::Text(size_t at, size_t width) const {
  if (at + width > bytes_.size()) return {};
  const char* p = reinterpret_cast<const char*>(bytes_.data() + at);
  return std::string(p, strnlen(p, width));
}

void PackedProgram::SetU16(size_t at, uint32_t v) {
  if (at + 2 > bytes_.size()) return;
  bytes_[at] = static_cast<uint8_t>(v);
  bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PackedProgram::SetU32(size_t at, uint32_t v) {
  if (at + 4 > bytes_.size()) return;
  std::memcpy(bytes_.data() + at, &v, 4);
}

void PackedProgram::SetF32(size_t at, float v) {
  if (at + 4 > bytes_.size()) return;
  std::memcpy(bytes_.data() + at, &v, 4);
}

// Clears the field first so that no tail of a longer old text remains, and keeps the last byte
// zero: "12345" in a width of 4 is stored as "123". The width must be at least 1.
void PackedProgram::SetText(size_t at, size_t width, const std::string& s) {
  if (at + width > bytes_.size()) return;
  std::memset(bytes_.data() + at, 0, width);
  std::memcpy(bytes_.data() + at, s.data(), std::min(s.size(), width - 1));
}

}  // namespace instsim
