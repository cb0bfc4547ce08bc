/*
 * Reads a site data file into memory: the file is opened, then a fixed sequence of block readers
 * runs and stops at the first that fails. The header and the index table come first, since the
 * readers after them seek to offsets held in index_. File bytes pass through Read, which checks
 * each request against the size taken at opening and records a failure as one code and source
 * line; messages also go to a log beside the input. The version 5 class expects one more index
 * entry and reads the program template after everything else.
 */
#include "pellix/SiteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "pellix/OutputText.h"
#include "platform/system/Calendar.h"
#include "platform/system/TextFormat.h"

namespace pellix {
namespace {

std::string Trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// A NUL-terminated text in a fixed field.
std::string FieldText(const char* data, size_t width) {
  size_t n = 0;
  while (n < width && data[n] != '\0') ++n;
  return std::string(data, n);
}

// Two-digit years in site files below this are 20yy, the others 19yy.
constexpr int kSiteYearPivot = 80;

uint16_t HeaderYear(uint16_t y) { return uint16_t(platform::FullYearOf(y, kSiteYearPivot)); }

}  // namespace

CSiteFile::CSiteFile() = default;

CSiteFile::~CSiteFile() { Close(); }

void CSiteFile::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

// One object serves one load. loaded_ marks the attempt and not its success, so it is set on the
// failing path too and a second call is refused; the return value tells whether the contents are
// complete.
bool CSiteFile::Load(const platform::FilePath& path) {
  if (loaded_) return SetError(kErrAlreadyLoaded, __LINE__, "");
  if (!Open(path)) {
    loaded_ = true;
    return false;
  }
  bool ok = ReadAll();
  Close();
  loaded_ = true;
  return ok;
}

std::string SystemReason(int err) {
  char buf[256];
  // This relies on the GNU strerror_r, which returns the text and may leave buf unused, so the
  // returned pointer is what counts.
  return ::strerror_r(err, buf, sizeof buf);
}

// Tests the file type twice: by path, so that a device or FIFO is not opened at all, and on the
// descriptor, in case the name was exchanged in between. Non-blocking mode is switched off again
// before the descriptor is handed out, and the caller then owns it.
int OpenRegularFile(const platform::FilePath& path, int flags, std::string& reason) {
  reason.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : std::string("not a regular file");
    return -1;
  }
  // Non-blocking, so that a FIFO put in its place meanwhile is never waited on.
  int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    reason = SystemReason(errno);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : std::string("not a regular file");
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// path_ is set only after stat has found the file. AppendErrorLog does nothing while path_ is
// empty, so on a new object a wrong name creates no log.
bool CSiteFile::Open(const platform::FilePath& path) {
  errorReason_.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    errorReason_ = SystemReason(errno);
    return SetError(kErrFileMissing, __LINE__, "");
  }
  path_ = path;
  Close();
  int fd = OpenRegularFile(path, O_RDONLY, errorReason_);
  if (fd < 0) return false;
  // Size, device and inode come from the descriptor, so they belong to the file really opened.
  // Until fdopen succeeds the descriptor has no other owner and must be closed by hand; errno is
  // turned into text before that close can change it.
  if (::fstat(fd, &st) != 0 || !(file_ = ::fdopen(fd, "rb"))) {
    errorReason_ = SystemReason(errno);
    ::close(fd);
    return false;
  }
  size_ = st.st_size;
  inputDevice_ = st.st_dev;
  inputInode_ = st.st_ino;
  return true;
}

// Returns false so that callers can report and fail in one statement. Read passes an empty text,
// which sets code and line alone; many callers then pass the same code and line back with a
// message. The first message stays in errorReason_ and later ones just reach the log.
bool CSiteFile::SetError(int32_t code, int32_t line, const std::string& text) {
  errorCode_ = code;
  errorLine_ = line;
  if (!text.empty()) {
    AppendErrorLog(text);
    // The caller's message names the reason, not only the error log.
    if (errorReason_.empty()) errorReason_ = text;
  }
  return false;
}

// Logging is best effort: a failure here is dropped, and the local reason keeps it from replacing
// the one in errorReason_. Append mode preserves the lines of earlier loads.
void CSiteFile::AppendErrorLog(const std::string& text) {
  if (path_.empty()) return;
  std::string reason;
  int fd = OpenRegularFile(platform::FilePath(path_.Utf8() + ".errlog"), O_WRONLY | O_CREAT | O_APPEND, reason);
  if (fd < 0) return;
  FILE* log = ::fdopen(fd, "ab");
  if (!log) {
    ::close(fd);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), log);
  std::fwrite("\r\n", 1, 2, log);
  std::fclose(log);
}

bool CSiteFile::Read(void* buffer, size_t length, int32_t line) {
  errorLine_ = line;
  if (!file_) return SetError(kErrNoFile, line, "");
  if (std::feof(file_)) return SetError(kErrEndOfFile, line, "");
  if (std::ferror(file_)) return SetError(kErrReadError, line, "");
  int64_t pos = Position();
  if (pos < 0 || uint64_t(pos) + length > uint64_t(size_)) return SetError(kErrPastEnd, line, "");
  // A length of zero fails as kErrShortRead, so callers with an optional run of bytes test for
  // zero first. With length as the item size, fread returns 1 only for a complete read.
  if (length == 0 || std::fread(buffer, length, 1, file_) != 1) return SetError(kErrShortRead, line, "");
  return true;
}

// The range test comes ahead of resize, so a damaged length such as 0xFFFFFFFF in a small file is
// refused without asking for 4 GB. A stream already at its end or in error skips the test, and
// Read reports that state with its own code.
bool CSiteFile::ReadBytes(std::vector<uint8_t>& out, uint64_t length, int32_t line) {
  out.clear();
  int64_t pos = Position();
  if (file_ && !std::feof(file_) && !std::ferror(file_) && (pos < 0 || uint64_t(pos) + length > uint64_t(size_))) {
    errorLine_ = line;
    return SetError(kErrPastEnd, line, "");
  }
  out.resize(length);
  return Read(out.data(), length, line);
}

bool CSiteFile::CheckFile(int32_t line, const char* text) {
  int32_t code = !file_ ? kErrNoFile : std::feof(file_) ? kErrEndOfFile : std::ferror(file_) ? kErrReadError : 0;
  if (code == 0) return true;
  return SetError(code, line, text ? text : "");
}

bool CSiteFile::Seek(int64_t offset) { return file_ && offset >= 0 && fseeko(file_, offset, SEEK_SET) == 0; }

int64_t CSiteFile::Position() const { return file_ ? ftello(file_) : -1; }

bool CSiteFile::ReadAll() {
  if (!CheckFile(__LINE__, "Failed File Check")) return false;
  struct Step {
    bool (CSiteFile::*read)();
    const char* failure;
  };
  static const Step steps[] = {
      {&CSiteFile::ReadHeader, "Failed to read the file header blk"},
      {&CSiteFile::ReadIndex, "Failed to read the index blk or index blk is corrupt"},
      {&CSiteFile::ReadSiteId, "Failed to read the site id blk"},
      {&CSiteFile::ReadSerialNumbers, "Failed to read the serial# blk"},
      {&CSiteFile::ReadProgramBlock, "Failed to read the program blk"},
      {&CSiteFile::ReadEventBlock, "Failed to read the event blk"},
      {&CSiteFile::ReadSampleHistoryBlock, "Failed to read the sample history blk"},
      {&CSiteFile::ReadPrimaryDeviceBlock, "Failed to read the primary device blk"},
      {&CSiteFile::ReadStatusBlock, "Failed to read the status blk"},
      {&CSiteFile::ReadSoftwareBlock, "Failed to read the software support blk"},
      {&CSiteFile::ReadChannelBlock, "Failed to read the chnl data blk"},
  };
  // The members are virtual, so an override is honoured. On failure the log gets the detailed
  // message first, where the step has one, and then the block's line, while the error code stays
  // as the step left it.
  for (const Step& step : steps) {
    if (!(this->*step.read)()) {
      AppendErrorLog(step.failure);
      return false;
    }
  }
  return true;
}

// Covers the first 12 bytes: 8 of identifier, 2 of version and 2 of year, which is why ReadIndex
// starts at 12. Numbers are read straight into their variables, so the host must store them low
// byte first, the order in which ReadChannelHeader assembles its 16-bit fields.
bool CSiteFile::ReadHeader() {
  if (!CheckFile(__LINE__, nullptr)) return false;
  if (!Seek(0)) return SetError(kErrSeek, __LINE__, "");
  char id[8];
  if (!Read(id, 8, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the *Tavro* id");
  // The cast is needed because toupper is undefined for negative char values. The comparison of 8
  // bytes takes in the literal's seven characters and its NUL, so the eighth byte in the file must
  // be zero.
  for (char& c : id) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (std::memcmp(id, "*TAVRO*", 8) != 0) return SetError(kErrIdentifier, __LINE__, "The file identifier is not valid");
  uint16_t version = 0;
  if (!Read(&version, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read version");
  version_ = version;
  if (version != 4 && version != 5)
    return SetError(kErrVersion, __LINE__, "The file version number is invalid - support only v4 and v5");
  uint16_t year = 0;
  if (!Read(&year, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the year");
  year_ = HeaderYear(year);
  return true;
}

// ReadHeader accepts versions 4 and 5 for either class; here the entry count ties the file to the
// class, as expectedIndexCount_ is 9 in the base and 10 in CSiteFileV5. The check also bounds the
// size of index_.
bool CSiteFile::ReadIndex() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(12)) return SetError(kErrSeek, __LINE__, "Failed seek to the index blk");
  uint32_t count = 0;
  if (!Read(&count, 4, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the #indices");
  if (count != expectedIndexCount_) return SetError(kErrIndexCount, __LINE__, "The number of indices is not valid");
  index_.assign(count, 0);
  if (!Read(index_.data(), count * 4, __LINE__))
    return SetError(errorCode_, errorLine_, "Failed to read the index blk");
  // These nine entries serve as seek offsets and must not be negative. The tenth, kTemplate, is
  // left to ReadTemplate, which ignores it unless it lies between the software and channel blocks.
  for (size_t i = 0; i < std::min<size_t>(count, 9); ++i)
    if (index_[i] < 0)
      return SetError(kErrIndexEntry, __LINE__,
                      platform::Format("The index %d is invalid - value: %d", int(i), index_[i]));
  static const struct {
    IndexEntry a, b;
    const char* text;
  } order[] = {
      {kSite, kTrace, "Invalid site id index"},         {kTrace, kPgm, "Invalid serial trace index"},
      {kPgm, kEvt, "Invalid program blk index"},        {kEvt, kHist, "Invalid event blk index"},
      {kHist, kPD, "Invalid sample history blk index"}, {kPD, kStatus, "Invalid primary device blk index"},
      {kStatus, kGarbage, "Invalid status blk index"},  {kGarbage, kChan, "Invalid software blk index"},
  };
  // A wrong order is logged and leaves an error code, but the result of SetError is dropped and
  // the load goes on. A nonzero GetErrorCode() therefore does not by itself mean that Load failed.
  for (const auto& o : order)
    if (index_[o.a] > index_[o.b]) SetError(kErrIndexEntry, __LINE__, o.text);
  return true;
}

bool CSiteFile::ReadSiteId() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(index_[kSite])) return SetError(kErrSeek, __LINE__, "Failed to seek to site id blk");
  char id[9];
  if (!Read(id, 9, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the site id");
  siteId_ = Trim(FieldText(id, 9));
  // The 11 in the check below is the 9-byte id plus this 2-byte length. With the site block at 52
  // and the serial block at 80, the location must take 80 - 52 - 11 = 17 bytes.
  uint16_t length = 0;
  if (!Read(&length, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the location name length");
  // The length field is 16 bits wide and is compared as such.
  if (length != uint16_t(index_[kTrace] - index_[kSite] - 11))
    return SetError(kErrLocationLength, __LINE__, "Invalid location name length");
  location_.clear();
  if (length > 0) {
    std::vector<uint8_t> text;
    if (!ReadBytes(text, length, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read location string");
    // The stored length counts the terminating NUL, which is not part of the text.
    location_ = Trim(FieldText(reinterpret_cast<const char*>(text.data()), text.size()));
  }
  return true;
}

bool CSiteFile::ReadSerialNumbers() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(index_[kTrace])) return SetError(kErrSeek, __LINE__, "Failed to seek to serial# blk");
  uint16_t count = 0;
  if (!Read(&count, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read the #serial numbers");
  serials_.clear();
  for (int i = 0; i < count; ++i) {
    char entry[12];
    if (!Read(entry, 12, __LINE__))
      return SetError(errorCode_, errorLine_, platform::Format("Failed to read serial# %d", i));
    serials_.push_back(Trim(FieldText(entry, 12)));
  }
  return true;
}

// Trim takes the CR off each line and blank lines keep their place, so "A\r\n\r\nB\n" gives "A",
// an empty line and "B". A block without a line end yields no lines and counts as a failure, which
// ends the load.
bool CSiteFile::ReadTextBlock(IndexEntry entry, const char* name, std::vector<std::string>& lines) {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  lines.clear();
  const std::string prefix = name;
  if (!Seek(index_[entry])) return SetError(kErrSeek, __LINE__, prefix + " - Failed to seek to string blk");
  uint32_t length = 0;
  if (!Read(&length, 4, __LINE__)) return SetError(errorCode_, errorLine_, prefix + " - Failed to read block length");
  std::vector<uint8_t> block;
  if (!ReadBytes(block, length, __LINE__))
    return SetError(errorCode_, errorLine_, prefix + " - Failed to read string blk");
  // Each LF or NUL ends one line; what follows the last of them is not a line.
  const char* p = reinterpret_cast<const char*>(block.data());
  size_t start = 0;
  for (size_t i = 0; i < block.size(); ++i) {
    if (p[i] != '\n' && p[i] != '\0') continue;
    lines.push_back(Trim(std::string_view(p + start, i - start)));
    start = i + 1;
  }
  return !lines.empty();
}

bool CSiteFile::ReadProgramBlock() { return ReadTextBlock(kPgm, "Program Blk", program_); }
bool CSiteFile::ReadEventBlock() { return ReadTextBlock(kEvt, "Event Blk", events_); }
bool CSiteFile::ReadSampleHistoryBlock() { return ReadTextBlock(kHist, "Sample History Blk", history_); }
bool CSiteFile::ReadStatusBlock() { return ReadTextBlock(kStatus, "Status Blk", statusLines_); }

bool CSiteFile::ReadPrimaryDeviceBlock() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(index_[kPD])) return SetError(kErrSeek, __LINE__, "");
  PrimaryDeviceRecord pd;
  if (!Read(&pd.type, 2, __LINE__)) return false;
  // With a negative type nothing more is read from the block. It is stored as -1, the value
  // WriteSections tests for, so -5 and -1 are treated alike.
  if (pd.type < 0) {
    pd_ = pd;
    pd_.type = -1;
    return true;
  }
  if (!Read(pd.args.data(), 24, __LINE__)) return false;
  // These two types carry 100 points stored as head and flow alternately: rows[6] and rows[7]
  // become head[3] and flow[3]. The table and its two unit codes sit between args and flowUnits
  // and must be consumed for the later fields to line up.
  if (pd.type == 17 || pd.type == 21) {
    float rows[200];
    if (!Read(rows, sizeof rows, __LINE__)) return false;
    for (int r = 0; r < 100; ++r) {
      pd.head[r] = rows[2 * r];
      pd.flow[r] = rows[2 * r + 1];
    }
    if (!Read(&pd.tableHeadUnits, 2, __LINE__) || !Read(&pd.tableFlowUnits, 2, __LINE__)) return false;
  }
  if (!Read(&pd.flowUnits, 2, __LINE__) || !Read(&pd.hiOn, 2, __LINE__) || !Read(&pd.hi, 4, __LINE__) ||
      !Read(&pd.loOn, 2, __LINE__) || !Read(&pd.lo, 4, __LINE__) || !Read(&pd.convToInches, 4, __LINE__) ||
      !Read(&pd.convToFps, 4, __LINE__))
    return false;
  pd_ = pd;
  return true;
}

bool CSiteFile::ReadSoftwareBlock() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(index_[kGarbage])) return SetError(kErrSeek, __LINE__, "Failed to seek to start of software blk");
  SoftwareRecord& s = software_;
  if (!Read(&s.supportIndicator, 2, __LINE__))
    return SetError(errorCode_, errorLine_, "Failed to read support indicator");
  if (!Read(&s.fileVersion, 4, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read version");
  if (!Read(&s.downloadType, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read download type");
  if (!Read(&s.templateVersion, 2, __LINE__))
    return SetError(errorCode_, errorLine_, "Failed to read template version");
  if (!Read(&s.loggerType, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read logger type");
  return true;
}

// The 42 bytes are fetched in one read and decoded by offset. The 4-byte values go through memcpy
// because offsets such as 2 and 38 are not multiples of four.
bool CSiteFile::ReadChannelHeader(ChannelRecord& ch) {
  uint8_t h[42];
  if (!Read(h, sizeof h, __LINE__)) return false;
  auto u16 = [&](size_t o) { return uint16_t(h[o] | h[o + 1] << 8); };
  auto f32 = [&](size_t o) {
    float f;
    std::memcpy(&f, h + o, 4);
    return f;
  };
  ch.type = u16(0);
  uint32_t count;
  std::memcpy(&count, h + 2, 4);
  // The top bit of the count is a flag and the other 31 bits are the number of points: 0x80000064
  // means 100 points with status bytes.
  ch.hasStatus = (count & 0x80000000u) != 0;
  ch.count = count & 0x7FFFFFFFu;
  ch.interval = u16(6);
  ch.units = u16(8);
  ch.start = {u16(12), u16(10), HeaderYear(u16(14)), u16(16), u16(18)};
  ch.recordedEnd = {u16(22), u16(20), HeaderYear(u16(24)), u16(26), u16(28)};
  ch.hiOn = u16(30);
  ch.hi = f32(32);
  ch.loOn = u16(36);
  ch.lo = f32(38);
  return true;
}

// Channels are read strictly in sequence. The stored offsets are not used for seeking but compared
// with the position reached: with the block at 1000, the 2-byte count, two offsets and 42 header
// bytes put the first channel's data at 1052.
bool CSiteFile::ReadChannelBlock() {
  if (!CheckFile(__LINE__, "Failed the file check")) return false;
  if (!Seek(index_[kChan])) return SetError(kErrSeek, __LINE__, "Failed to seek to chnl blk offset");
  uint16_t count = 0;
  if (!Read(&count, 2, __LINE__)) return SetError(errorCode_, errorLine_, "Failed to read #chnls");
  if (count > 99) {
    AppendErrorLog(platform::Format("Invalid #chnls: %d", int(count)));
    return false;
  }
  channels_.clear();
  for (int i = 0; i < count; ++i) {
    uint32_t next = 0, data = 0;
    if (!Read(&next, 4, __LINE__)) {
      AppendErrorLog(platform::Format("Failed to read next chnl offset - chnl# %d", i));
      return false;
    }
    if (!Read(&data, 4, __LINE__)) {
      AppendErrorLog(platform::Format("Failed to read chnl data offset - chnl# %d", i));
      return false;
    }
    ChannelRecord ch;
    if (!ReadChannelHeader(ch)) {
      AppendErrorLog(platform::Format("Failed to read chnl hdr - chnl# %d", i));
      return false;
    }
    int64_t pos = Position();
    if (pos != int64_t(data)) {
      AppendErrorLog(
          platform::Format("After reading chnl hdr, file index does not match chnl data offset - chnl# %d, Data "
                           "Offset: %d  CurPos: %d",
                           i, int32_t(data), int32_t(pos)));
      return false;
    }
    // Tested before resize, since the count may claim up to 2147483647 points. The product is
    // formed in 64 bits, where it cannot wrap.
    int64_t remaining = size_ - pos;
    if (uint64_t(ch.count) * 4 > uint64_t(remaining)) {
      SetError(kErrPastEnd, __LINE__, "");
      AppendErrorLog(platform::Format("Failed to read the chnl data - chnl# %d", i));
      return false;
    }
    ch.values.resize(ch.count);
    if (ch.count > 0 && !Read(ch.values.data(), size_t(ch.count) * 4, __LINE__)) {
      AppendErrorLog(platform::Format("Failed to read the chnl data - chnl# %d", i));
      return false;
    }
    if (ch.hasStatus) {
      std::vector<uint8_t> st;
      if (ch.count > 0 && !ReadBytes(st, ch.count, __LINE__)) {
        AppendErrorLog(platform::Format("Failed to read the chnl data status - chnl# %d", i));
        return false;
      }
      ch.status = std::move(st);
    }
    channels_.push_back(std::move(ch));
    // Ten points with status take 40 + 10 bytes, so the next channel must start 50 bytes after the
    // data offset. The last channel's next offset is not compared.
    if (i + 1 < count && Position() != int64_t(next)) {
      AppendErrorLog(
          platform::Format("After reading chnl data, file index does not match next chnl offset - chnl# %d, Chnl "
                           "Offset: %d CurPos: %d",
                           i, int32_t(next), int32_t(Position())));
      return false;
    }
  }
  return true;
}

CSiteFileV5::CSiteFileV5() { expectedIndexCount_ = 10; }

CSiteFileV5::~CSiteFileV5() = default;

bool CSiteFileV5::ReadAll() {
  if (!CSiteFile::ReadAll()) return false;
  return ReadTemplate();
}

bool CSiteFileV5::ReadTemplate() {
  if (!CheckFile(__LINE__, nullptr)) return false;
  const int16_t version = software_.templateVersion;
  // The lack of a usable template is not an error: template_ stays null and the writers leave its
  // content out. The strict comparison also rules out a negative kTemplate entry, as ReadIndex has
  // refused a negative kGarbage.
  if (version < 1 || version > 3 || index_[kTemplate] <= index_[kGarbage] || index_[kChan] <= index_[kTemplate])
    return true;
  if (!Seek(index_[kTemplate])) return SetError(kErrSeek, __LINE__, "");
  uint32_t dLength = 0, nLength = 0;
  if (!Read(&dLength, 4, __LINE__) || !Read(&nLength, 4, __LINE__)) return false;
  std::vector<uint8_t> d, n;
  if ((dLength > 0 && !ReadBytes(d, dLength, __LINE__)) || (nLength > 0 && !ReadBytes(n, nLength, __LINE__)))
    return false;
  std::unique_ptr<CProgramTemplateV1> t;
  if (version == 1)
    t = std::make_unique<CProgramTemplateV1>();
  else if (version == 2)
    t = std::make_unique<CProgramTemplateV2>();
  else
    t = std::make_unique<CProgramTemplateV3>();
  t->ReadDestructiveBlock(d.data(), d.size());
  t->ReadNonDestructiveBlock(n.data(), n.size());
  template_ = std::move(t);
  return true;
}

bool ProbeSiteFileVersion(const platform::FilePath& path, uint16_t& version) {
  std::string reason;
  return ProbeSiteFileVersion(path, version, reason);
}

// Open is used without Load, so just the header is parsed and the base class will do for both
// versions. reason is filled when opening fails; a bad header leaves it empty and puts its message
// in the error log beside the file.
bool ProbeSiteFileVersion(const platform::FilePath& path, uint16_t& version, std::string& reason) {
  version = 0;
  reason.clear();
  CSiteFile probe;
  if (!probe.Open(path)) {
    reason = probe.GetErrorReason();
    return false;
  }
  bool ok = probe.ReadHeader();
  probe.Close();
  if (!ok) return false;
  version = probe.Version();
  return true;
}

}  // namespace pellix
