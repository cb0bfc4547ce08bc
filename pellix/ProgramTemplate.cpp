/*
 * Decodes a program template from two raw byte blocks and writes it as CSV or XML. The read
 * methods copy the blocks into d_ and n_; the write methods hand both to an Emit, which fixes the
 * output form, and run a chain of section writers on it. The versions build on one another:
 * WriteV3 runs WriteV2, which runs WriteV1, and each adds its sections. Offsets count from the
 * start of the whole block, so the V2 fields in n_ begin at 1640, not at 0. Blocks have to be read
 * before writing, since the writers do not check what was loaded.
 */
#include "pellix/ProgramTemplate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "pellix/OutputText.h"

namespace pellix {
namespace {

// kD1 and kN1 are also the offsets where the V2 fields begin, and kV2Part is the length of the V2
// part in either block: 82 + 32 = 114 and 1640 + 32 = 1672.
constexpr size_t kD1 = 82, kN1 = 1640, kV2Part = 32, kN3Part = 1190;

// Field access and the two written forms of one template section.
class Emit {
 public:
  Emit(OutText& out, bool xml, const uint8_t* d, const uint8_t* n) : out_(out), xml_(xml), d_(d), n_(n) {}

  // Low byte first: the bytes 34 12 (hex) give 0x1234.
  unsigned U16(const uint8_t* b, size_t o) const { return unsigned(b[o] | b[o + 1] << 8); }
  int32_t I32(const uint8_t* b, size_t o) const {
    // Copied rather than cast, because fields lie at odd offsets too, such as 1589, where a direct
    // int32_t access would be misaligned.
    uint32_t v;
    std::memcpy(&v, b + o, 4);
    return int32_t(v);
  }
  float F32(const uint8_t* b, size_t o) const {
    float v;
    std::memcpy(&v, b + o, 4);
    return v;
  }
  std::string Chars(const uint8_t* b, size_t o, size_t width) const {
    const char* p = reinterpret_cast<const char*>(b + o);
    // A field that fills its width has no NUL; the search then ends at the width, so it does not
    // run into the next field.
    return std::string(p, std::find(p, p + width, '\0'));
  }

  // "Key:,value" or "<Key>value</Key>"; the XML name may differ from the CSV key.
  void Item(const std::string& csvKey, const std::string& value, const std::string& xmlName = {}) {
    // The value goes out as given, so escaping is up to the caller; NChars does it for text from
    // the block, while numbers need none.
    if (xml_)
      Element(xmlName.empty() ? csvKey : xmlName, value);
    else
      out_.Put(csvKey + ":," + value + "\n");
  }
  void Element(const std::string& name, const std::string& value) {
    out_.Put("<" + name + ">" + value + "</" + name + ">\n");
  }
  void NU16(const char* key, size_t o) { Item(key, D(U16(n_, o))); }
  void NI32(const char* key, size_t o) { Item(key, D(I32(n_, o))); }
  void NF32(const char* key, size_t o) { Item(key, F(F32(n_, o))); }
  void NChars(const char* key, size_t o, size_t width) {
    std::string text = Chars(n_, o, width);
    Item(key, xml_ ? XmlText(text) : CsvField(text));
  }
  void Put(const std::string& text) { out_.Put(text); }
  bool Xml() const { return xml_; }
  const uint8_t* DB() const { return d_; }
  const uint8_t* NB() const { return n_; }

 private:
  OutText& out_;
  bool xml_;
  const uint8_t* d_;
  const uint8_t* n_;
};

// Three arrays of twelve 16-bit values start at 0, 24 and 48, so channel 3 reads 6, 30 and 54;
// five single values from 72 on fill the block to its 82 bytes. The CSV form is one labelled line
// per channel, not Item's key and value.
void DBlockV1(Emit& e) {
  const uint8_t* d = e.DB();
  if (e.Xml()) {
    e.Put("<ChnlSettings>\n");
    for (int i = 0; i < 12; ++i) {
      e.Put("<Chnl>\n<ChnlNum>" + D(i) + "</ChnlNum>");
      e.Element("LogInterval", D(e.U16(d, 0 + 2 * i)));
      e.Element("Enabled", D(e.U16(d, 24 + 2 * i)));
      e.Element("LogUnits", D(e.U16(d, 48 + 2 * i)));
      e.Put("</Chnl>\n");
    }
    e.Element("MemoryMode", D(e.U16(d, 72)));
    e.Element("ExtendedPowerModeEnable", D(e.U16(d, 74)));
    e.Element("PowerModeIntervalEnable", D(e.U16(d, 76)));
    e.Element("FlowUnits", D(e.U16(d, 78)));
    e.Element("LevelUnits", D(e.U16(d, 80)));
    e.Put("</ChnlSettings>\n");
  } else {
    for (int i = 0; i < 12; ++i)
      e.Put("Chnl: " + D(i) + ", Log Interval(mins): " + D(e.U16(d, 2 * i)) + ", Enabled: " + D(e.U16(d, 24 + 2 * i)) +
            ", Log Units: " + D(e.U16(d, 48 + 2 * i)) + "\n");
    e.Put("Memory Mode: " + D(e.U16(d, 72)) + ", Extended Power Mode Enable: " + D(e.U16(d, 74)) +
          ", Power Mode Interval Enable: " + D(e.U16(d, 76)) + ", FlowUnits: " + D(e.U16(d, 78)) +
          ", Level Units: " + D(e.U16(d, 80)) + "\n");
  }
}

void NBlockV1(Emit& e) {
  const uint8_t* n = e.NB();
  e.NU16("ProgramState", 0);
  e.NI32("Config", 2);
  // Taken as signed: FFFF (hex) is written as -1, not 65535.
  e.Item("PrimaryDev", D(int16_t(e.U16(n, 6))));
  std::string args, units;
  for (int k = 0; k < 6; ++k) {
    // Six records of six bytes, a float and its 16-bit unit, so record 2 has them at 20 and 24.
    args += (k ? "," : "") + F(e.F32(n, 8 + 6 * k));
    units += (k ? "," : "") + D(e.U16(n, 12 + 6 * k));
  }
  e.Item("Args", e.Xml() ? "\"" + args + "\"" : args);
  e.Item("ArgUnits", units);
  if (e.Xml()) {
    e.Put("<HFTable>\n");
    // All 100 heads come first in the block, then all 100 flows: row 99 pairs 446 with 846 and
    // ends at 850.
    for (int r = 0; r < 100; ++r)
      e.Put("<Row>\n<Head>" + F(e.F32(n, 50 + 4 * r)) + "</Head>\n<Flow>" + F(e.F32(n, 450 + 4 * r)) +
            "</Flow>\n</Row>");
    e.Put("</HFTable>\n\n");
  } else {
    e.Put("HFTable:\n");
    for (int r = 0; r < 100; ++r) e.Put(F(e.F32(n, 50 + 4 * r)) + "," + F(e.F32(n, 450 + 4 * r)) + "\n");
    e.Put("\n\n");
  }
  e.NU16("HFTableHeadUnits", 44);
  e.NU16("HFTableFlowUnits", 46);
  e.NU16("VelocityDir", 850);
  e.NF32("VelDefault", 852);
  e.NF32("VelCutOff", 856);
  e.NU16("BubbleRate", 860);
  e.NU16("AutoPurge", 862);
  e.NU16("AutoPurgeInterval", 864);
  e.NU16("Orientation", 866);
  e.NF32("UltraSonicDeadBand", 868);
  e.NU16("UltraSonicDeadBandUnits", 872);

  e.Put(e.Xml() ? "<FixedAlarms>\n" : "Alarms\n");
  for (int r = 0; r < 11; ++r) {
    std::string vals;
    // A row is five 16-bit values, 10 bytes: row 10 starts at 974 and ends at 984, where the alarm
    // settings begin.
    for (int j = 0; j < 5; ++j) vals += (j ? "," : "") + D(e.U16(n, 874 + 10 * r + 2 * j));
    if (e.Xml())
      e.Put("<Row><Vals>\"" + vals + "\"</Vals>\n</Row>");
    else
      e.Put("AlarmFixed Row:," + D(r) + ",Vals:," + vals + "\n");
  }
  if (e.Xml()) e.Put("</FixedAlarms>\n");

  if (e.Xml()) e.Put("<AlarmSettings>\n");
  // Each setting's fields are spread over parallel arrays, so the stride is the field's size: 2
  // for 16-bit values, 4 for floats. CSV has no row mark here; a repeated AlarmChnlType begins the
  // next setting.
  for (int k = 0; k < 30; ++k) {
    if (e.Xml()) e.Put("<Row>\n");
    e.NU16("AlarmChnlType", 984 + 2 * k);
    e.NU16("AlarmTriggerType", 1044 + 2 * k);
    e.NF32("AlarmTripVal", 1104 + 4 * k);
    e.NF32("AlarmDeadBand", 1224 + 4 * k);
    e.NU16("AlarmActionType", 1344 + 2 * k);
    // Two single bytes without padding: 7 and 5 give 7:5.
    e.Item("AlarmTime", D(n[1404 + 2 * k]) + ":" + D(n[1405 + 2 * k]));
    if (e.Xml()) e.Put("</Row>\n");
  }
  if (e.Xml()) e.Put("</AlarmSettings>\n");

  e.NU16("StormMode", 1464);
  // The CSV key and the XML name differ here, so both are passed; changing either changes what
  // readers of the output find.
  e.Item("StormTirgger", D(e.U16(n, 1466)), "StormTrigger");
  e.NF32("StormRain", 1468);
  e.NF32("StormLevel", 1472);
  e.NU16("AnalogOutEnableA", 1478);
  e.NU16("AnalogOutEnableB", 1480);
  e.NU16("ChnlMapToAnalogA", 1482);
  e.NU16("ChnlMapToAnalogB", 1484);
  e.NU16("AnalogBoardPower", 1486);
  e.NU16("BaudRate", 1488);
  e.NChars("ModemNumber", 1490, 17);
  e.NU16("ModemBoardPower", 1507);
  e.NU16("ModemMethod", 1509);
  e.NU16("ModemBaud", 1511);
  e.NU16("PagerOption", 1513);
  e.NChars("PagerServicePhoneNum", 1515, 17);
  e.NChars("PagerNumber1", 1532, 17);
  e.NChars("PagerNumber2", 1549, 17);
  e.NChars("PagerNumber3", 1566, 17);
  e.NU16("NumPagers", 1583);
  e.NU16("ProgramLock", 1585);
  e.NU16("PaceEnabled", 1587);
  e.NI32("SamplePaceTrigger", 1589);
  e.NU16("SamplePaceTriggerUnits", 1593);
  e.NU16("TotalizerFlowUnits", 1595);
  e.NI32("TotalizerFlowMultiplier", 1597);
  e.NChars("SerialNumber", 1601, 4);
  e.NI32("SiteId", 1605);
  e.NChars("SiteLocation", 1609, 31);
}

// A priority digit is written as the character it holds. An unassigned priority (NUL)
// is written as an empty field: a NUL byte has no place in a text file.
std::string PriorityChar(uint8_t b) { return b == 0 ? std::string() : CsvField(std::string(1, char(b))); }

// The two forms show a priority differently: a byte of 50 is 2 in CSV, through PriorityChar, and
// 50 in XML; a zero byte is empty in CSV and 0 in XML. The offsets continue after the 82 bytes of
// V1.
void DBlockV2(Emit& e) {
  const uint8_t* d = e.DB();
  if (e.Xml()) e.Put("<DBlkV2>\n");
  for (int i = 0; i < 4; ++i) {
    if (e.Xml()) {
      e.Put("<Row>\n");
      e.Element("LevelPriorities", D(d[82 + i]));
      e.Element("VelocityPriorities", D(d[86 + i]));
    } else {
      e.Item("LevelPriorities", PriorityChar(d[82 + i]));
      e.Item("VelocityPriorities", PriorityChar(d[86 + i]));
    }
    e.Item("DataLogInterval2", D(e.U16(d, 90 + 2 * i)));
    e.Item("DataLogEnable2", D(e.U16(d, 98 + 2 * i)));
    e.Item("DataLogUnits2", D(e.U16(d, 106 + 2 * i)));
    if (e.Xml()) e.Put("</Row>\n");
  }
  if (e.Xml()) e.Put("</DBlkV2>\n");
}

void NBlockV2(Emit& e) {
  e.Put(e.Xml() ? "<NonDBlkV2>\n" : "NonDBlkV2:\n");
  for (int i = 0; i < 2; ++i) {
    e.NU16("VelDir2", 1640 + 2 * i);
    e.NF32("VelDefault2", 1644 + 4 * i);
    e.NF32("VelCutoff2", 1652 + 4 * i);
    e.NF32("UltraSonicDeadBand2", 1660 + 4 * i);
    e.NU16("UltraSonicDeadBandUnits2", 1668 + 2 * i);
  }
  if (e.Xml()) e.Put("</NonDBlkV2>\n");
}

void NBlockV3(Emit& e) {
  const uint8_t* n = e.NB();
  e.NU16("NumberOfPumps", 1672);
  // Quoted in both forms, so in CSV the three values share one field, unlike Args, which fills
  // six.
  std::string pumps = F(e.F32(n, 1674)) + "," + F(e.F32(n, 1678)) + "," + F(e.F32(n, 1682));
  e.Item("PumpCapacity", "\"" + pumps + "\"");
  e.NF32("Pump1Plus2Capacity", 1686);
  e.NF32("Pump1Plus3Capacity", 1690);
  e.NF32("Pump2Plus3Capacity", 1694);
  e.NF32("PumpSumCapacity", 1698);
  e.NU16("PumpCapacityUnits", 1702);
  e.NU16("FloatSwitchMeasure", 1704);
  e.Put(e.Xml() ? "<FloatInfo>\n" : "FloatInfo:\n");
  // Nine rows over seven parallel arrays; row 8 reads from 1722 for the first to 1884 for the
  // last, which ends where the names start at 1886.
  for (int r = 0; r < 9; ++r) {
    e.Put(e.Xml() ? std::string("<Row>\n") : "Row:," + D(r) + "\n");
    e.NU16("FloatSwitchEnables", 1706 + 2 * r);
    e.NF32("FloatSwitchDist", 1724 + 4 * r);
    e.NU16("FloatSwitchDistUnits", 1760 + 2 * r);
    e.NF32("FloatSwitchVolume", 1778 + 4 * r);
    e.NU16("FloatSwitchVolumeUnits", 1814 + 2 * r);
    e.NF32("WetWellDepth", 1832 + 4 * r);
    e.NU16("WetWellDepthUnits", 1868 + 2 * r);
    if (e.Xml()) e.Put("</Row>\n");
  }
  if (e.Xml()) e.Put("</FloatInfo>\n");
  // The groups adjoin: 1886 + 12 * 30 = 2246 and 2246 + 4 * 30 = 2366, the start of the digital
  // inputs. A change of width or count has to move what follows.
  const struct {
    const char* name;
    size_t offset;
    int count;
  } names[] = {{"ChnlDisplayNames", 1886, 12}, {"ChnlDisplayNames23", 2246, 4}};
  for (const auto& group : names) {
    e.Put(e.Xml() ? std::string("<") + group.name + ">\n" : std::string(group.name) + ":\n");
    for (int k = 0; k < group.count; ++k) e.NChars("Name", group.offset + 30 * k, 30);
    if (e.Xml()) e.Put(std::string("</") + group.name + ">\n");
  }
  e.Put(e.Xml() ? "<DigitalInputs>\n" : "DigitalInputs:\n");
  for (int k = 0; k < 16; ++k) {
    if (e.Xml()) e.Put("<Row>\n");
    e.NU16("InputEnable", 2366 + 2 * k);
    e.NU16("InputLogical", 2398 + 2 * k);
    e.NChars("Name", 2430 + 30 * k, 30);
    if (e.Xml()) e.Put("</Row>\n");
  }
  if (e.Xml()) e.Put("</DigitalInputs>\n");
}

// Frames a body with its title or element; the body asks Emit for the form, so one function serves
// both.
void Section(Emit& e, const char* csvTitle, const char* xmlName, void (*body)(Emit&)) {
  if (e.Xml()) {
    e.Put(std::string("<") + xmlName + ">\n");
    body(e);
    e.Put(std::string("</") + xmlName + ">\n\n");
  } else {
    e.Put(std::string(csvTitle) + ":\n");
    body(e);
    e.Put("\n\n");
  }
}

void WriteV1(Emit& e) {
  Section(e, "DestructiveBlockV1", "DestructiveBlockV1", DBlockV1);
  Section(e, "Non-DestructiveBlockV1", "NonDestructiveBlockV1", NBlockV1);
}

void WriteV2(Emit& e) {
  WriteV1(e);
  Section(e, "DestructiveBlockV2", "DestructiveBlockV2", DBlockV2);
  Section(e, "Non-DestructiveBlockV2", "NonDestructiveBlockV2", NBlockV2);
}

void WriteV3(Emit& e) {
  WriteV2(e);
  Section(e, "Non-DestructiveBlockV3", "NonDestructiveBlockV3", NBlockV3);
}

// Takes a block of at least `least` bytes, up to `most` of it.
void TakeBlock(uint8_t* to, const uint8_t* data, size_t length, size_t least, size_t most) {
  // A block shorter than `least` is ignored and the destination keeps its former bytes. For V2's
  // destructive block, 81 bytes copy nothing, 100 copy 100 and 200 copy 114; the destination must
  // hold `most` bytes.
  if (length >= least) std::memcpy(to, data, std::min(length, most));
}

// A failed write is not returned from here; it stays in `out`, to be read with Failed().
void WriteTemplate(OutText& out, bool xml, const uint8_t* d, const uint8_t* n, void (*write)(Emit&)) {
  Emit e(out, xml, d, n);
  write(e);
}

}  // namespace

CProgramTemplateV1::~CProgramTemplateV1() = default;

// Least and most are equal, so a longer block is cut to its V1 part.
void CProgramTemplateV1::ReadDestructiveBlock(const uint8_t* data, size_t length) {
  TakeBlock(d_.data(), data, length, kD1, kD1);
}

void CProgramTemplateV1::ReadNonDestructiveBlock(const uint8_t* data, size_t length) {
  TakeBlock(n_.data(), data, length, kN1, kN1);
}

void CProgramTemplateV1::WriteCsv(OutText& out) const { WriteTemplate(out, false, d_.data(), n_.data(), WriteV1); }

void CProgramTemplateV1::WriteXml(OutText& out) const { WriteTemplate(out, true, d_.data(), n_.data(), WriteV1); }

// Each later part is taken only after the part before it, and takes what the block
// still holds of it.
void CProgramTemplateV2::ReadDestructiveBlock(const uint8_t* data, size_t length) {
  TakeBlock(d_.data(), data, length, kD1, kD1 + kV2Part);
}

void CProgramTemplateV2::ReadNonDestructiveBlock(const uint8_t* data, size_t length) {
  TakeBlock(n_.data(), data, length, kN1, kN1 + kV2Part);
}

void CProgramTemplateV2::WriteCsv(OutText& out) const { WriteTemplate(out, false, d_.data(), n_.data(), WriteV2); }

void CProgramTemplateV2::WriteXml(OutText& out) const { WriteTemplate(out, true, d_.data(), n_.data(), WriteV2); }

// A block with only the V1 or V2 part is accepted too; WriteV3 still puts out the V3 section, from
// whatever n_ held there before.
void CProgramTemplateV3::ReadNonDestructiveBlock(const uint8_t* data, size_t length) {
  TakeBlock(n_.data(), data, length, kN1, kN1 + kV2Part + kN3Part);
}

void CProgramTemplateV3::WriteCsv(OutText& out) const { WriteTemplate(out, false, d_.data(), n_.data(), WriteV3); }

void CProgramTemplateV3::WriteXml(OutText& out) const { WriteTemplate(out, true, d_.data(), n_.data(), WriteV3); }

}  // namespace pellix
