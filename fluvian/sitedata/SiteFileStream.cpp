/*
 * Reads and writes the blocks of one site data file over a single stdio stream. The header holds a
 * 32-bit offset per block: a writer stores the current position there through SetEntry and appends
 * the block, and a reader fetches it with Entry and seeks. Many write calls simply continue where
 * the previous one stopped, so the caller's order of calls decides the layout that the readers
 * expect. Channel records form a forward chain, each header holding the offset of the next. Write
 * failures collect in writeFailed_, while readers report theirs through the returned value.
 */
#include "fluvian/sitedata/SiteFileStream.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/Calendar.h"
#include "platform/system/Files.h"

namespace {
// Index entry positions in the header.
constexpr int32_t kEntryChan = 16, kEntrySite = 20, kEntryTrace = 24, kEntryPgm = 28, kEntryEvt = 32, kEntryHist = 36,
                  kEntryPd = 40, kEntryStatus = 44, kEntryGarbage = 48, kEntryTemplate = 52;
// The last index entry starts at 52 and takes four bytes, so blocks begin at 56.
constexpr int32_t kFirstBlock = 56;
// Two offsets (8), type, point count, interval and unit (10), ten date and time words (20) and two
// set points of 6 bytes each (12) make 50.
constexpr size_t kChannelHeaderSize = 50;
}  // namespace

void CopyChannelHeader(const ChannelHeader& source, ChannelHeader& destination) { destination = source; }

// CREATE truncates an existing file but still allows reading back; any other mode opens for
// reading only.
SiteFileStream::SiteFileStream(const platform::FilePath& path, int mode) : path_(path), mode_(mode) {
  file_ = platform::OpenRegularStream(path_, mode == CREATE ? "w+b" : "rb", &openReason_);
}

SiteFileStream::~SiteFileStream() { Close(); }

// Closing flushes the buffer, so a full disk may show up only here. Check for write failure after
// Close, not before it. Calling it again does nothing.
void SiteFileStream::Close() {
  if (file_) {
    if (std::fclose(file_) != 0) writeFailed_ = true;
  }
  file_ = nullptr;
}

// In CREATE mode this empties the file again. In other modes the stream becomes writable, unlike
// after the constructor. The remembered channel header position is dropped either way.
int SiteFileStream::Reopen() {
  Close();
  file_ = platform::OpenRegularStream(path_, mode_ == CREATE ? "w+b" : "r+b", &openReason_);
  lastHeaderPosition_ = 0;
  return OpenError();
}

// Refusing negative offsets turns the -1 of a failed Entry or ftell into a failed seek.
bool SiteFileStream::SeekTo(int64_t offset) {
  if (!file_ || offset < 0) return false;
  return std::fseek(file_, static_cast<long>(offset), SEEK_SET) == 0;
}

bool SiteFileStream::ReadRaw(void* out, size_t n) {
  if (!file_) return false;
  return std::fread(out, 1, n, file_) == n;
}

void SiteFileStream::WriteRaw(const void* p, size_t n) {
  if (!file_ || std::fwrite(p, 1, n, file_) != n) writeFailed_ = true;
}

// Flushes first, so that bytes still buffered count in the size. A failure gives 0, which makes
// the readers' bounds checks refuse the block.
uint64_t SiteFileStream::FileSize() {
  if (!file_) return 0;
  std::fflush(file_);
  struct stat st {};
  if (::fstat(fileno(file_), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// Stores the current position in the entry, then returns to it so the block's bytes follow there.
// With the stream at 200 the entry becomes 200 and the next write lands at 200. With `zero` the
// entry is 0, but the position is restored just the same.
void SiteFileStream::SetEntry(int32_t entryOffset, bool zero) {
  if (!file_) return;
  long here = std::ftell(file_);
  uint32_t value = zero ? 0 : static_cast<uint32_t>(here);
  if (!SeekTo(entryOffset)) writeFailed_ = true;
  Write(value);
  if (!SeekTo(here)) writeFailed_ = true;
}

// Moves the stream, so callers must seek afterwards. Stored offsets of 2^31 and above come out
// negative and are refused like the -1 of a failed read.
int32_t SiteFileStream::Entry(int32_t entryOffset) {
  int32_t v = -1;
  if (!SeekTo(entryOffset) || !Read(v)) return -1;
  return v;
}

void SiteFileStream::WriteField(int code, std::string_view text) {
  // Cuts longer text and pads shorter text with NULs, so the field keeps its width.
  auto fixed = [&](size_t width) {
    std::string b(text.substr(0, width));
    b.resize(width, '\0');
    WriteRaw(b.data(), width);
  };
  // The stored length includes the closing NUL: "abc" is written as the number 4 followed by four
  // bytes.
  auto text32 = [&](int32_t entry) {
    SetEntry(entry);
    Write(static_cast<uint32_t>(text.size() + 1));
    WriteRaw(text.data(), text.size());
    Write<uint8_t>(0);
  };
  switch (code) {
    case SF_SIGNATURE:
      if (!SeekTo(0)) writeFailed_ = true;
      fixed(7);
      Write<uint8_t>(0);
      break;
    case SF_SERIAL:
      SetEntry(kEntryTrace);
      Write<uint16_t>(1);
      fixed(12);
      break;
    case SF_SITE_ID:
      if (!SeekTo(12)) writeFailed_ = true;
      Write<uint32_t>(10);
      // The header fields lie before this point, so the block needs its own seek. SF_LOCATION must
      // come next, because ReadLocation looks for it 9 bytes after the start of this block.
      if (!SeekTo(kFirstBlock)) writeFailed_ = true;
      SetEntry(kEntrySite);
      fixed(8);
      Write<uint8_t>(0);
      break;
    case SF_LOCATION: {
      // At most 65534 characters are kept, so that the length with the NUL still fits 16 bits.
      std::string_view t = text.substr(0, 0xFFFE);
      Write(static_cast<uint16_t>(t.size() + 1));
      WriteRaw(t.data(), t.size());
      Write<uint8_t>(0);
      break;
    }
    case SF_PROGRAM:
      text32(kEntryPgm);
      break;
    case SF_EVENTS:
      text32(kEntryEvt);
      break;
    case SF_HISTORY:
      text32(kEntryHist);
      break;
    case SF_STATUS:
      text32(kEntryStatus);
      break;
    case SF_TEMPLATE: {
      // The area is zero-filled first, so bytes the instrument did not send read as 0. A
      // packed program longer than the area (a version-3 template) keeps its full length.
      std::string area(text);
      if (area.size() < kTemplateAreaSize) area.resize(kTemplateAreaSize, '\0');
      // A leading zero byte stores 0 in the entry, which TemplateSize and ReadTemplate take as no
      // template. The area is written even then.
      SetEntry(kEntryTemplate, area[0] == '\0');
      WriteRaw(area.data(), area.size());
      break;
    }
    default:
      writeFailed_ = true;
      break;
  }
}

// The value must fit the narrower type it is converted to. SF_YEAR and SF_VERSION seek into the
// header and leave the stream there, so a seek must come before the next block. The codes without
// a seek or entry append at the current position; ReadSoftwareRecord expects support, file
// version, download type, template version and logger type in that order.
void SiteFileStream::WriteField(int code, double value) {
  switch (code) {
    case SF_YEAR:
      if (!SeekTo(10)) writeFailed_ = true;
      Write(static_cast<uint16_t>(value));
      break;
    case SF_VERSION:
      if (!SeekTo(8)) writeFailed_ = true;
      Write(static_cast<uint16_t>(value));
      break;
    case SF_SUPPORT:
      SetEntry(kEntryGarbage);
      Write(static_cast<uint16_t>(value));
      break;
    case SF_HIGH_ON:
    case SF_LOW_ON:
    case SF_DOWNLOAD_TYPE:
    case SF_LOGGER_TYPE:
      Write(static_cast<uint16_t>(value));
      break;
    case SF_TEMPLATE_VERSION:
      Write(static_cast<int16_t>(value));
      break;
    case SF_HIGH:
    case SF_LOW:
    case SF_LEVEL_CONVERSION:
    case SF_VELOCITY_CONVERSION:
    case SF_FILE_VERSION:
      Write(static_cast<float>(value));
      break;
    default:
      writeFailed_ = true;
      break;
  }
}

// The first channel header must follow directly, since the readers look for it 2 bytes after the
// entry's offset.
void SiteFileStream::BeginChannels(uint16_t count) {
  SetEntry(kEntryChan);
  Write(count);
}

// Starts the device block: the type (2 bytes), six parameters (24), then for table devices 800
// bytes of pairs and two unit words, and last the trailer. The readers compute their offsets from
// this order.
void SiteFileStream::BeginPrimaryDevice(int16_t type) {
  SetEntry(kEntryPd);
  Write(type);
}

void SiteFileStream::WriteDeviceParams(const float p[6]) { WriteRaw(p, 24); }

// Heads and flows alternate in the file: heads[1] and flows[1] become values 2 and 3.
// ReadHeadFlowTable separates them again.
void SiteFileStream::WriteHeadFlowTable(const float heads[100], const float flows[100]) {
  float pairs[200];
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = heads[i];
    pairs[2 * i + 1] = flows[i];
  }
  WriteRaw(pairs, sizeof pairs);
}

void SiteFileStream::WriteU16(uint16_t value) { Write(value); }

// Takes only the leading digits: "12 m" gives 12, and text that does not start with a digit gives
// 0.
void SiteFileStream::WriteU16FromText(std::string_view text) {
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    v = v * 10 + static_cast<uint32_t>(c - '0');
    if (v > 0xFFFF) break;
  }
  Write(static_cast<uint16_t>(v));
}

void SiteFileStream::WriteChannelHeader(const ChannelHeader& h) {
  if (!file_) {
    writeFailed_ = true;
    return;
  }
  long here = std::ftell(file_);
  lastHeaderPosition_ = static_cast<uint32_t>(here);
  // Both offsets start out as the header's own position. The data offset is corrected below; the
  // next offset stays until PatchNextChannelOffset, and until then it ends a reader's walk because
  // it does not move forward.
  Write(static_cast<uint32_t>(here));
  Write(static_cast<uint32_t>(here));
  Write(h.channelType);
  Write(h.pointCount);
  Write(h.logInterval);
  Write(h.unitCode);
  uint16_t times[10] = {h.startMonth, h.startDay, h.startYear, h.startHour, h.startMinute,
                        h.endMonth,   h.endDay,   h.endYear,   h.endHour,   h.endMinute};
  WriteRaw(times, sizeof times);
  Write(h.highSetPointOn);
  Write(h.highSetPoint);
  Write(h.lowSetPointOn);
  Write(h.lowSetPoint);
  long end = std::ftell(file_);
  // The values follow the header directly: a header at 1000 gets the data offset 1050. The stream
  // then returns to the end for them.
  if (!SeekTo(here + 4)) writeFailed_ = true;
  Write(static_cast<uint32_t>(end));
  if (!SeekTo(end)) writeFailed_ = true;
}

// Call this after the channel's values are written: the file's length becomes the next offset of
// the last header. A header at 1000 with ten values ends at 1090, so 1090 is stored. It uses Close
// rather than Reopen, which would forget the header position, and leaves the stream at the end for
// the next record. The 16 equals SFE_CHNL_LOC.
int SiteFileStream::PatchNextChannelOffset(const platform::FilePath& path) {
  Close();
  file_ = platform::OpenRegularStream(path, "r+b", &openReason_);
  if (!file_) {
    writeFailed_ = true;
    return 16;
  }
  std::fseek(file_, 0, SEEK_END);
  uint32_t length = static_cast<uint32_t>(std::ftell(file_));
  if (!SeekTo(lastHeaderPosition_)) writeFailed_ = true;
  Write(length);
  std::fseek(file_, 0, SEEK_END);
  return 0;
}

// Reading.

int SiteFileStream::CheckSignature() {
  char sig[7];
  if (!SeekTo(0) || !ReadRaw(sig, 7)) return 1;
  return std::memcmp(sig, kSiteFileSignature, 7) == 0 ? 0 : 1;
}

uint16_t SiteFileStream::ReadVersion() {
  uint16_t v = 0;
  if (!SeekTo(8) || !Read(v)) return 0;
  return v;
}

std::string SiteFileStream::ReadSiteId() {
  // One byte more than is read, so the text is terminated even when all nine bytes are filled.
  char id[10] = {};
  int32_t site = Entry(kEntrySite);
  if (site < 0 || !SeekTo(site) || !ReadRaw(id, 9)) return {};
  return id;
}

std::string SiteFileStream::ReadLocation() {
  int32_t site = Entry(kEntrySite);
  uint16_t length = 0;
  if (site < 0 || !SeekTo(int64_t(site) + 9) || !Read(length) || length == 0) return {};
  uint64_t size = FileSize();
  // The length is checked against the file before the buffer is allocated, so a damaged length
  // cannot ask for text beyond the end.
  if (uint64_t(site) + 11 + length > size) return {};
  std::string text(length, '\0');
  if (!SeekTo(int64_t(site) + 11) || !ReadRaw(text.data(), length)) return {};
  return std::string(text.c_str());
}

// Offset 0 counts as no list here. Unlike ReadChannelCount, this tells a missing list from one
// with no channels.
bool SiteFileStream::HasChannelList() {
  int32_t chan = Entry(kEntryChan);
  uint16_t n = 0;
  return chan > 0 && SeekTo(chan) && Read(n);
}

uint16_t SiteFileStream::ReadChannelCount() {
  int32_t chan = Entry(kEntryChan);
  uint16_t n = 0;
  if (chan < 0 || !SeekTo(chan) || !Read(n)) return 0;
  return n;
}

namespace {
// Reads the 50-byte header at the current position into `h`.
bool ReadHeaderAt(FILE* f, ChannelHeader& h) {
  // Integers are assembled byte by byte as little-endian, so the struct's padding does not matter;
  // the two floats are copied in the host's byte order.
  unsigned char b[kChannelHeaderSize];
  if (std::fread(b, 1, sizeof b, f) != sizeof b) return false;
  auto u16 = [&](int o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); };
  auto u32 = [&](int o) {
    // The top byte is widened before the shift, which could otherwise overflow a signed int.
    return static_cast<uint32_t>(b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (uint32_t(b[o + 3]) << 24));
  };
  h.nextOffset = u32(0);
  h.dataOffset = u32(4);
  h.channelType = static_cast<int16_t>(u16(8));
  h.pointCount = u32(10);
  h.logInterval = u16(14);
  h.unitCode = u16(16);
  h.startMonth = u16(18), h.startDay = u16(20), h.startYear = u16(22), h.startHour = u16(24), h.startMinute = u16(26);
  h.endMonth = u16(28), h.endDay = u16(30), h.endYear = u16(32), h.endHour = u16(34), h.endMinute = u16(36);
  h.highSetPointOn = u16(38);
  std::memcpy(&h.highSetPoint, b + 40, 4);
  h.lowSetPointOn = u16(44);
  std::memcpy(&h.lowSetPoint, b + 46, 4);
  return true;
}
}  // namespace

// A broken chain ends the walk early, so the list may be shorter than the stored count.
std::vector<int16_t> SiteFileStream::ReadChannelTypes() {
  std::vector<int16_t> types;
  uint16_t n = ReadChannelCount();
  uint64_t size = FileSize();
  int64_t pos = int64_t(Entry(kEntryChan)) + 2;  // the entry may be any 32-bit value
  for (uint16_t i = 0; i < n; ++i) {
    ChannelHeader h;
    if (pos < 0 || uint64_t(pos) + kChannelHeaderSize > size || !SeekTo(pos) || !ReadHeaderAt(file_, h)) break;
    types.push_back(h.channelType);
    // Records follow each other forward; an offset that does not move on ends the walk.
    if (int64_t(h.nextOffset) <= pos) break;
    pos = h.nextOffset;
  }
  return types;
}

// Returns the first record of the type, or 1 when the chain ends or breaks before one is found.
int SiteFileStream::FindChannel(int16_t channelType, ChannelHeader& out) {
  uint16_t n = ReadChannelCount();
  uint64_t size = FileSize();
  int64_t pos = int64_t(Entry(kEntryChan)) + 2;  // the entry may be any 32-bit value
  for (uint16_t i = 0; i < n; ++i) {
    ChannelHeader h;
    if (pos < 0 || uint64_t(pos) + kChannelHeaderSize > size || !SeekTo(pos) || !ReadHeaderAt(file_, h)) return 1;
    if (h.channelType == channelType) {
      // The top bit is not part of the count: 0x80000064 means 100 points.
      h.pointCount &= 0x7FFFFFFFu;
      out = h;
      return 0;
    }
    if (int64_t(h.nextOffset) <= pos) return 1;
    pos = h.nextOffset;
  }
  return 1;
}

// Reads the first `count` values, which may be fewer than the channel holds; asking for more
// fails.
int SiteFileStream::ReadChannelValues(int16_t channelType, uint32_t count, std::vector<float>& out) {
  ChannelHeader h;
  if (FindChannel(channelType, h) != 0 || count > h.pointCount) return 1;
  // The product is taken in 64 bits; in 32 bits a count of 0x40000000 would wrap to 0 and pass.
  if (uint64_t(h.dataOffset) + 4ull * count > FileSize()) return 1;
  out.resize(count);
  if (count && (!SeekTo(h.dataOffset) || !ReadRaw(out.data(), 4ull * count))) {
    out.clear();
    return 1;
  }
  return 0;
}

int16_t SiteFileStream::ReadDeviceType() {
  int32_t pd = Entry(kEntryPd);
  int16_t type = -1;
  if (pd < 0 || !SeekTo(pd) || !Read(type)) return -1;
  return type;
}

bool SiteFileStream::ReadDeviceParams(float p[6]) {
  int32_t pd = Entry(kEntryPd);
  return pd >= 0 && SeekTo(int64_t(pd) + 2) && ReadRaw(p, 24);
}

// Puts the heads in the first 100 places and the flows in the last 100. On success the stream
// stands at the unit words.
bool SiteFileStream::ReadHeadFlowTable(float out[200]) {
  int32_t pd = Entry(kEntryPd);
  if (pd < 0 || !SeekTo(int64_t(pd) + 26)) return false;
  float pairs[200];
  if (!ReadRaw(pairs, sizeof pairs)) return false;
  for (int i = 0; i < 100; ++i) {
    out[i] = pairs[2 * i];
    out[100 + i] = pairs[2 * i + 1];
  }
  return true;
}

// Does not seek, so it must directly follow a successful ReadHeadFlowTable.
bool SiteFileStream::ReadTableUnits(uint16_t& headUnits, uint16_t& flowUnits) {
  return Read(headUnits) && Read(flowUnits);
}

bool SiteFileStream::SeekDeviceTrailer() {
  int32_t pd = Entry(kEntryPd);
  int16_t type = -1;
  if (pd < 0 || !SeekTo(pd) || !Read(type) || type < 0) return false;
  // The trailer starts 26 bytes into the block, or at 830 for a table device, whose pairs (800)
  // and unit words (4) come first.
  return SeekTo(int64_t(pd) + 26 + (IsTableDeviceType(PrimaryDeviceOf(type)) ? 804 : 0));
}

uint16_t SiteFileStream::ReadFlowUnits() {
  uint16_t v = 0;
  if (!SeekDeviceTrailer() || !Read(v)) return 0;
  return v;
}

float SiteFileStream::ReadLevelConversion() {
  float v = 0;
  long o;
  // The level factor lies 14 bytes into the trailer, and the velocity factor follows it at 18.
  if (!SeekDeviceTrailer() || (o = std::ftell(file_)) < 0 || !SeekTo(o + 14) || !Read(v)) return 0;
  return v;
}

float SiteFileStream::ReadVelocityConversion() {
  float v = 0;
  long o;
  if (!SeekDeviceTrailer() || (o = std::ftell(file_)) < 0 || !SeekTo(o + 18) || !Read(v)) return 0;
  return v;
}

// Gives the text up to its first NUL. A missing block, a zero length and a length past the file's
// end all give empty text.
std::string SiteFileStream::ReadText32(int32_t entryOffset) {
  int32_t at = Entry(entryOffset);
  uint32_t length = 0;
  if (at < 0 || !SeekTo(at) || !Read(length) || length == 0) return {};
  if (uint64_t(at) + 4 + length > FileSize()) return {};
  std::string text(length, '\0');
  if (!ReadRaw(text.data(), length)) return {};
  return std::string(text.c_str());
}

std::string SiteFileStream::ReadProgramText() { return ReadText32(kEntryPgm); }

// Reads field by field, so a failure partway leaves the earlier fields already replaced.
bool SiteFileStream::ReadSoftwareRecord(SoftwareRecord& s) {
  int32_t at = Entry(kEntryGarbage);
  return at >= 0 && SeekTo(at) && Read(s.supportIndicator) && Read(s.fileVersion) && Read(s.downloadType) &&
         Read(s.templateVersion) && Read(s.loggerType);
}

int16_t SiteFileStream::ReadTemplateVersion() {
  SoftwareRecord s;
  return ReadSoftwareRecord(s) ? s.templateVersion : -1;
}

// Adds the two sizes stated at the start of the area, without the 8 bytes of the words themselves.
// A sum of 2040 is accepted and 2041 gives 0.
uint32_t SiteFileStream::TemplateSize() {
  int32_t at = Entry(kEntryTemplate);
  uint32_t d = 0, nd = 0;
  if (at <= 0 || !SeekTo(at) || !Read(d) || !Read(nd)) return 0;
  uint64_t sum = uint64_t(d) + nd;
  // The words and the sizes they state must fit the 2048-byte area.
  if (sum + 8 > kTemplateAreaSize) return 0;
  return static_cast<uint32_t>(sum);
}

// The result includes the two size words, so it is 8 bytes longer than TemplateSize.
bool SiteFileStream::ReadTemplate(std::vector<uint8_t>& out) {
  uint32_t size = TemplateSize();
  int32_t at = Entry(kEntryTemplate);
  if (size == 0 || at <= 0 || uint64_t(at) + 8 + size > FileSize()) return false;
  out.resize(8 + size);
  return SeekTo(at) && ReadRaw(out.data(), out.size());
}

// Counts the history lines whose ParseSampleLine result equals `wanted`: 1 for success, 0 for
// other results. Text starting with "SAMP" but no colon gives -1, and any other start gives 0.
int SiteFileStream::CountSamples(int wanted) {
  std::string text = ReadText32(kEntryHist);
  if (text.compare(0, 5, "SAMP:") != 0) return text.compare(0, 4, "SAMP") == 0 ? -1 : 0;
  int counted = 0;
  std::string line;
  size_t i = 36;
  auto isDone = [&](size_t at) { return text.compare(at, 4, "DONE") == 0; };
  while (i < text.size()) {
    char c = text[i];
    if (c != '\n' && c != '\r') {
      // i + 1 is at most the text's size here, which compare accepts; a larger position would
      // throw.
      if (isDone(i + 1)) break;
      // The cap limits memory only, as ParseSampleLine looks no further than the first 25
      // characters.
      if (line.size() < 252) line += c;
      ++i;
      continue;
    }
    ++i;
    // Takes a CR LF pair as one line end.
    if (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
    bool done = isDone(i);
    DateTime when;
    if (ParseSampleLine(line, when) == wanted) ++counted;
    line.clear();
    if (done) break;
  }
  return counted;
}

// Two-digit fields stand at 0 (hour), 3 (minute), 6 (month), 9 (day) and 12 (year), and the result
// text at 18. Short lines and lines starting with 'T' give -1 and leave `when` untouched;
// otherwise it is filled, whatever the result.
int ParseSampleLine(std::string_view line, DateTime& when) {
  if (line.size() <= 20 || line[0] == 'T') return -1;
  // Characters other than digits are skipped, so " 7" reads as 7.
  auto num = [&](size_t at) {
    int v = 0;
    for (size_t k = at; k < at + 2; ++k)
      if (line[k] >= '0' && line[k] <= '9') v = v * 10 + (line[k] - '0');
    return v;
  };
  int year = num(12);
  when.hour = static_cast<uint16_t>(num(0));
  when.minute = static_cast<uint16_t>(num(3));
  when.month = static_cast<uint16_t>(num(6));
  when.day = static_cast<uint16_t>(num(9));
  when.year = static_cast<uint16_t>(platform::FullYear(year, kSampleLineYearPivot));
  return line.substr(18).compare(0, 7, "SUCCESS") == 0 ? 1 : 0;
}
