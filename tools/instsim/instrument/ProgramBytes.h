#pragma once
// The flow meter's stored program in its packed form: two u32 block lengths, the
// destructive block D and the non-destructive block N, all little-endian. This is what the
// instrument sends after "?RPALL" and takes after "?RPTOYOU"; the simulator reads the few
// fields it reports elsewhere (primary device, units, identity) straight from the bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace instsim {

class PackedProgram {
 public:
  // The program every field of which holds its factory default, in the layout of the
  // given revision (1: 82 + 1640 bytes, 2: 114 + 1666, 3: 114 + 2862).
  static PackedProgram Defaults(int revision);

  // Takes bytes received from the program; false (and nothing changed) when the two
  // lengths of the header do not describe exactly the bytes given.
  bool Assign(const std::vector<uint8_t>& bytes);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  uint32_t DestructiveLength() const { return U32(0); }
  uint32_t NonDestructiveLength() const { return U32(4); }

  // Destructive-block fields (channel index 0..11: temperature, rain, pH, level, velocity,
  // analog 1..7).
  int LogInterval(int channel) const { return U16(D(0 + 2 * channel)); }
  void SetLogInterval(int channel, int minutes) { SetU16(D(0 + 2 * channel), minutes); }
  bool Enabled(int channel) const { return U16(D(24 + 2 * channel)) != 0; }
  void SetEnabled(int channel, bool on) { SetU16(D(24 + 2 * channel), on ? 1 : 0); }
  int LogUnits(int channel) const { return U16(D(48 + 2 * channel)); }
  int FlowUnits() const { return U16(D(78)); }
  int LevelUnits() const { return U16(D(80)); }

  // Non-destructive-block fields.
  int PrimaryDevice() const { return U16(N(6)); }
  void SetPrimaryDevice(int type) { SetU16(N(6), type); }
  float Arg(int k) const { return F32(N(8 + 6 * k)); }
  void SetArg(int k, float v) { SetF32(N(8 + 6 * k), v); }
  int ArgUnits(int k) const { return U16(N(12 + 6 * k)); }
  int TableHeadUnits() const { return U16(N(44)); }
  int TableFlowUnits() const { return U16(N(46)); }
  int TablePoints() const { return U16(N(48)); }
  float TableHead(int i) const { return F32(N(50 + 4 * i)); }
  float TableFlow(int i) const { return F32(N(450 + 4 * i)); }
  void SetTable(const std::vector<float>& heads, const std::vector<float>& flows);
  std::string SerialNumber() const { return Text(N(1601), 4); }
  void SetSerialNumber(const std::string& s) { SetText(N(1601), 4, s); }
  uint32_t SiteId() const { return U32(N(1605)); }
  void SetSiteId(uint32_t id) { SetU32(N(1605), id); }
  std::string SiteLocation() const { return Text(N(1609), 31); }
  void SetSiteLocation(const std::string& s) { SetText(N(1609), 31, s); }

 private:
  size_t D(size_t offset) const { return 8 + offset; }
  size_t N(size_t offset) const { return 8 + DestructiveLength() + offset; }
  uint32_t U16(size_t at) const;
  uint32_t U32(size_t at) const;
  float F32(size_t at) const;
  std::string Text(size_t at, size_t width) const;
  void SetU16(size_t at, uint32_t v);
  void SetU32(size_t at, uint32_t v);
  void SetF32(size_t at, float v);
  void SetText(size_t at, size_t width, const std::string& s);

  std::vector<uint8_t> bytes_;
};

}  // namespace instsim
