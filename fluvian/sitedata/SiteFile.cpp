/*
 * Loads a site file into memory and writes it back. Loading goes from Load to ReadAll, where a
 * SiteFileReader takes its bytes from SiteFileBytes, follows the index to each block and fills the
 * SiteFile's members, with one loaded flag per block. Getters answer according to those flags,
 * setters raise them, and WriteAll uses them to choose between held data and an empty or default
 * block. Reader and writer must agree on field order and width, since neither stores any field
 * tags. Save writes through an AtomicFile, which replaces the target at Commit.
 */
#include "fluvian/sitedata/SiteFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "platform/system/Files.h"

static_assert(std::endian::native == std::endian::little, "site files are read and written in host byte order");

// Read access to a site file: small fields come through a window of the file that moves
// with the reads; large runs (the channel values) go straight from the file into their
// place, so a load holds the file's bytes once.
class SiteFileBytes {
 public:
  ~SiteFileBytes() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Only a regular file is opened; anything else is never waited on.
  bool Open(const platform::FilePath& path, std::string& reason) {
    fd_ = platform::OpenRegularFile(path, O_RDONLY, &reason);
    struct stat st {};
    if (fd_ < 0) return false;
    // On this failure the descriptor stays in fd_ and the destructor closes it.
    if (::fstat(fd_, &st) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
  }
  uint64_t Size() const { return size_; }
  // n bytes at pos (n no larger than the window), or null when they cannot be read.
  const char* Peek(uint64_t pos, size_t n) {
    if (n > kWindow) return nullptr;
    // A request not wholly inside the window reloads it starting at pos. After a read at 0, the
    // fields at 12 and 16 come from memory. The returned pointer holds until the next reload.
    if (pos < windowPos_ || pos + n > windowPos_ + windowLength_) {
      if (window_.empty()) window_.resize(kWindow);
      ssize_t got = ::pread(fd_, window_.data(), kWindow, static_cast<off_t>(pos));
      if (got < 0) return nullptr;
      windowPos_ = pos;
      windowLength_ = static_cast<size_t>(got);
      // Near the end of the file the window comes back short: with 1000 bytes in the file, a
      // request for 4 bytes at 998 gets 2 and fails.
      if (n > windowLength_) return nullptr;
    }
    return window_.data() + (pos - windowPos_);
  }
  bool Read(uint64_t pos, void* out, size_t n) {
    // Up to 16384 bytes go through the window; longer runs skip it and leave its contents as they
    // are.
    if (n <= kWindow / 4) {
      const char* p = Peek(pos, n);
      if (!p) return false;
      if (n) std::memcpy(out, p, n);
      return true;
    }
    char* dst = static_cast<char*>(out);
    // pread may deliver less than asked, so the loop goes on from where it stopped; zero bytes
    // means the end of the file and fails.
    while (n > 0) {
      ssize_t got = ::pread(fd_, dst, n, static_cast<off_t>(pos));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      dst += got;
      pos += static_cast<uint64_t>(got);
      n -= static_cast<size_t>(got);
    }
    return true;
  }

 private:
  static constexpr size_t kWindow = 1 << 16;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<char> window_;
  uint64_t windowPos_ = 0;
  size_t windowLength_ = 0;
};

// Reads fields from a site file. Every step records its line and checks the bytes that
// remain before it reads or allocates anything.
class SiteFileReader {
 public:
  SiteFileReader(SiteFile& f, SiteFileBytes& data) : f_(f), d_(data) {}

  // A position beyond the end is accepted here and refused by the next Need.
  bool Seek(int64_t offset, int line) {
    f_.lastErrorLine_ = line;
    if (offset < 0) return Fail(SFE_SEEK);
    pos_ = static_cast<uint64_t>(offset);
    return true;
  }
  bool Need(uint64_t width, int line) {
    f_.lastErrorLine_ = line;
    // The first test guards the unsigned subtraction: with size 100 and position 120 the
    // difference would wrap to a huge number and let the read pass.
    if (pos_ > d_.Size() || width > d_.Size() - pos_) return Fail(SFE_READ_PAST_END);
    return true;
  }
  bool Bytes(void* out, uint64_t n, int line) {
    if (!Need(n, line)) return false;
    if (!d_.Read(pos_, out, static_cast<size_t>(n))) return Fail(SFE_SHORT_TRANSFER);
    pos_ += n;
    return true;
  }
  // The member's C++ type decides how many bytes are consumed, so changing its width shifts every
  // field after it in the block.
  template <typename T>
  bool Get(T& v, int line) {
    return Bytes(&v, sizeof v, line);
  }
  bool Text(std::string& out, uint64_t n, int line) {
    // Checked before the resize, so a damaged length such as 0xFFFFFFFF in a 2000-byte file fails
    // without a 4 GB allocation.
    if (!Need(n, line)) return false;
    out.resize(static_cast<size_t>(n));
    return Bytes(out.data(), n, line);
  }
  void Skip(uint64_t n) { pos_ += n; }
  uint64_t Pos() const { return pos_; }
  // Returns false so that a step can record its code and leave in one statement.
  bool Fail(int code) {
    f_.lastError_ = code;
    return false;
  }

  bool Header();
  bool Index();
  bool Site();
  bool Trace();
  bool Text(int entry, StringList& out);
  bool PrimaryDevice();
  bool Software();
  bool Template();
  bool Channels();

 private:
  SiteFile& f_;
  SiteFileBytes& d_;
  uint64_t pos_ = 0;
};

// As a macro it yields the line of the step that uses it, so after a failure lastErrorLine_ points
// at the step that stopped.
#define LN __LINE__

// Takes the first 12 bytes: signature 8, version 2, year 2. The index count that Index will insist
// on is settled here, ten entries for version 5 and nine for version 4.
bool SiteFileReader::Header() {
  if (!Seek(0, LN)) return false;
  char sig[9] = {};
  if (!Bytes(sig, 8, LN)) return false;
  if (std::strcmp(sig, kSiteFileSignature) != 0) return Fail(SFE_TOKEN);
  uint16_t version = 0, year = 0;
  if (!Get(version, LN)) return false;
  if (version != 4 && version != 5) return Fail(SFE_VERSION);
  if (!Get(year, LN)) return false;
  f_.header_.version = version;
  f_.header_.year = static_cast<uint16_t>(ToFourDigitYear(year));
  f_.expectedIndexCount_ = version == 5 ? 10 : 9;
  return true;
}

bool SiteFileReader::Index() {
  if (!Seek(12, LN)) return false;
  uint32_t count = 0;
  if (!Get(count, LN)) return false;
  // Must come before the entries are read: the accepted count bounds how many bytes go into e.
  if (count != static_cast<uint32_t>(f_.expectedIndexCount_)) return Fail(SFE_INDEX_COUNT);
  // Version 4 has no template entry; its slot keeps the zero set here and so passes the order test
  // below.
  int32_t e[IDX_COUNT] = {};
  if (!Bytes(e, count * 4ull, LN)) return false;
  for (int i = 0; i <= IDX_GARBAGE; ++i)
    if (e[i] < 0) return Fail(SFE_INDEX_VALUE);
  // Offsets may be equal but must not go backwards. The channel block comes last in the file
  // although its entry is printed first. The template entry is held only against the channels
  // here; ReadAll tests it further before using it.
  bool ordered = e[IDX_SITE] <= e[IDX_TRACE] && e[IDX_TRACE] <= e[IDX_PGM] && e[IDX_PGM] <= e[IDX_EVT] &&
                 e[IDX_EVT] <= e[IDX_HIST] && e[IDX_HIST] <= e[IDX_PD] && e[IDX_PD] <= e[IDX_STATUS] &&
                 e[IDX_STATUS] <= e[IDX_GARBAGE] && e[IDX_GARBAGE] <= e[IDX_CHAN] && e[IDX_TEMPLATE] <= e[IDX_CHAN];
  if (!ordered) {
    // The path goes in whole, however deep; the fixed part fits its buffer.
    char values[256];
    std::snprintf(values, sizeof values,
                  "\nInvalid index value: Chan: %d, Site: %d, Trace: %d, Pgm: %d, Evt: %d, Hist: %d, PD: %d, "
                  "Status: %d, Garbage: %d, Template: %d",
                  e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9]);
    CurrentMessageUi().Message("Tavro File Error", "File: " + platform::ShownPath(f_.path_).Bytes() + values, false, 0);
    return Fail(SFE_INDEX_VALUE);
  }
  std::memcpy(f_.index_.entry, e, sizeof e);
  return true;
}

bool SiteFileReader::Site() {
  const auto& e = f_.index_.entry;
  if (!Seek(e[IDX_SITE], LN)) return false;
  char id[10] = {};
  if (!Bytes(id, 9, LN)) return false;
  uint16_t length = 0;
  if (!Get(length, LN)) return false;
  // The location must fill the gap up to the trace block exactly; 11 is the 9 id bytes plus the 2
  // length bytes. With the site at 56 and the trace at 75, the length has to be 8. The 64-bit
  // arithmetic keeps large offsets from overflowing.
  if (int64_t(length) != int64_t(e[IDX_TRACE]) - (int64_t(e[IDX_SITE]) + 11)) return Fail(SFE_SITE_LOC_LEN);
  f_.site_ = SiteStrings();
  f_.site_.siteId = id;
  f_.site_.hasId = true;
  if (length > 0) {
    std::string location;
    if (!Text(location, length, LN)) return false;
    // The stored length counts the terminating NUL and anything after it, so the text is cut at
    // the first NUL.
    location.resize(strnlen(location.c_str(), location.size()));
    f_.site_.location = std::move(location);
    f_.site_.hasLocation = true;
  }
  return true;
}

bool SiteFileReader::Trace() {
  if (!Seek(f_.index_.entry[IDX_TRACE], LN)) return false;
  uint16_t n = 0;
  if (!Get(n, LN)) return false;
  // Covers the whole run of slots at once, so a count too large for the file fails before any
  // entry is added.
  if (!Need(12ull * n, LN)) return false;
  f_.trace_.Clear();
  for (uint16_t i = 0; i < n; ++i) {
    // One byte more than a slot, so an entry that uses the full 12 bytes is still terminated.
    char slot[13] = {};
    if (!Bytes(slot, 12, LN)) return false;
    // Empty slots are dropped, so the list can be shorter than the stored count.
    if (slot[0]) f_.trace_.Add(slot);
  }
  return true;
}

bool SiteFileReader::Text(int entry, StringList& out) {
  out.Clear();
  if (!Seek(f_.index_.entry[entry], LN)) return false;
  uint32_t length = 0;
  if (!Get(length, LN)) return false;
  // A zero length is a valid empty block, not a failure, so the caller marks it as loaded.
  if (length == 0) return true;
  std::string text;
  if (!Text(text, length, LN)) return false;
  TextBlockToLines(text.data(), text.size(), out);
  return true;
}

bool SiteFileReader::PrimaryDevice() {
  auto& r = f_.primaryDevice_;
  r.Clear();
  if (!Seek(f_.index_.entry[IDX_PD], LN)) return false;
  if (!Get(r.type, LN)) return false;
  // A negative type means that no device is stored and nothing follows it. The block still counts
  // as read; the other fields stay cleared.
  if (r.type < 0) return true;
  if (!Bytes(r.parameters, 24, LN)) return false;
  if (r.IsTableDevice()) {
    // One check covers the head/flow pairs and the two unit codes behind them. The file holds the
    // full table, so pointCount is set to its capacity.
    if (!Need(8 * kTablePoints + 4, LN)) return false;
    r.table.pointCount = kTablePoints;
    for (int i = 0; i < kTablePoints; ++i) {
      // The file interleaves head and flow per point, while the record keeps them in two arrays.
      Get(r.table.heads[i], LN);
      Get(r.table.flows[i], LN);
    }
    Get(r.tableHeadUnits, LN);
    Get(r.tableFlowUnits, LN);
  }
  // The && chain runs left to right, so the order of the operands is the order of the fields in
  // the file.
  return Get(r.flowUnits, LN) && Get(r.highSetPointOn, LN) && Get(r.highSetPoint, LN) && Get(r.lowSetPointOn, LN) &&
         Get(r.lowSetPoint, LN) && Get(r.levelConversion, LN) && Get(r.velocityConversion, LN);
}

bool SiteFileReader::Software() {
  auto& s = f_.software_;
  if (!Seek(f_.index_.entry[IDX_GARBAGE], LN)) return false;
  return Get(s.supportIndicator, LN) && Get(s.fileVersion, LN) && Get(s.downloadType, LN) &&
         Get(s.templateVersion, LN) && Get(s.loggerType, LN);
}

// Needs the software record first, because its templateVersion says which sub-blocks to expect.
// ReadAll calls this for versions 1 to 3 only.
bool SiteFileReader::Template() {
  auto& t = f_.template_;
  uint16_t version = static_cast<uint16_t>(f_.software_.templateVersion);
  if (!Seek(f_.index_.entry[IDX_TEMPLATE], LN)) return false;
  uint32_t dSize = 0, ndSize = 0;
  if (!Get(dSize, LN)) return false;
  if (dSize != ProgramTemplate::DestructiveSize(version)) return Fail(SFE_TPL_DESTRUCTIVE_SIZE);
  if (!Get(ndSize, LN)) return false;
  // The size stated by the instrument's own program, 1666, is accepted as well as the computed
  // one. The stated size is only compared: the bytes read below follow the version, 1640 + 32 for
  // version 2.
  if (ndSize != ProgramTemplate::NonDestructiveSize(version) &&
      ndSize != ProgramTemplate::kInstrumentNonDestructiveSize)
    return Fail(SFE_TPL_NON_DESTRUCTIVE_SIZE);
  t.CreateForVersion(version);
  auto block = [&](auto& blk, int code, int line) {
    using B = std::remove_reference_t<decltype(*blk)>;
    uint8_t bytes[B::kSize];
    if (!Bytes(bytes, B::kSize, line)) return false;
    if (!blk->SetFromBytes(bytes, B::kSize)) return Fail(code);
    return true;
  };
  // The sub-blocks lie grouped by kind, not by version: both destructive ones first, then the
  // non-destructive ones. WriteAll uses the same order.
  if (!block(t.destructiveV1, SFE_TPL_DESTRUCTIVE_V1, LN)) return false;
  if (version >= 2 && !block(t.destructiveV2, SFE_TPL_DESTRUCTIVE_V2, LN)) return false;
  if (!block(t.nonDestructiveV1, SFE_TPL_NON_DESTRUCTIVE_V1, LN)) return false;
  if (version >= 2 && !block(t.nonDestructiveV2, SFE_TPL_NON_DESTRUCTIVE_V2, LN)) return false;
  if (version == 3 && !block(t.nonDestructiveV3, SFE_TPL_NON_DESTRUCTIVE_V3, LN)) return false;
  return true;
}

namespace {
// Order in the file is month, day, two-digit year, hour, minute; the year is widened to four
// digits on the way in. SiteFileWriter::Time is the counterpart.
bool GetTime(SiteFileReader& r, ChannelTime& t, int line) {
  uint16_t y = 0;
  bool ok =
      r.Get(t.month, line) && r.Get(t.day, line) && r.Get(y, line) && r.Get(t.hour, line) && r.Get(t.minute, line);
  t.year = static_cast<uint16_t>(ToFourDigitYear(y));
  return ok;
}
}  // namespace

bool SiteFileReader::Channels() {
  auto& list = f_.channels_;
  list.Clear();
  if (!Seek(f_.index_.entry[IDX_CHAN], LN)) return false;
  uint16_t n = 0;
  if (!Get(n, LN)) return false;
  if (n > kMaxChannels) return false;
  for (uint16_t i = 0; i < n; ++i) {
    ChannelRecord c;
    uint32_t count = 0;
    float value = 0;
    if (!Get(c.nextOffset, LN) || !Get(c.dataOffset, LN) || !Get(c.channelType, LN) || !Get(count, LN)) return false;
    // The top bit of the count says whether a status byte per point follows the values; the other
    // 31 bits are the count. 0x80000064 means 100 points with status, hence 100 * (4 + 1) = 500
    // data bytes.
    c.hasStatus = (count & 0x80000000u) ? 1 : 0;
    c.pointCount = count & 0x7FFFFFFFu;
    if (!Get(c.logInterval, LN) || !Get(c.unitCode, LN) || !GetTime(*this, c.start, LN) || !GetTime(*this, c.end, LN))
      return false;
    // The set point is in the file even when switched off, so it has to be read to keep the
    // position right, but it is kept only when switched on.
    if (!Get(c.highSetPointOn, LN) || !Get(value, LN)) return false;
    if (c.highSetPointOn) c.highSetPoint = value;
    if (!Get(c.lowSetPointOn, LN) || !Get(value, LN)) return false;
    if (c.lowSetPointOn) c.lowSetPoint = value;
    f_.lastErrorLine_ = LN;
    // The channel's own data offset must equal the position reached, which proves that the header
    // was read at the expected width.
    if (int64_t(Pos()) != int64_t(c.dataOffset)) return Fail(SFE_CHNL_DATA_LOC);
    uint64_t bytes = uint64_t(c.pointCount) * (4 + c.hasStatus);
    // Checked before the resize below, so a damaged count cannot cause a large allocation.
    if (!Need(bytes, LN)) return false;
    c.values.resize(c.pointCount);
    if (!Bytes(c.values.data(), uint64_t(c.pointCount) * 4, LN)) return false;
    if (c.hasStatus) {
      c.status.resize(c.pointCount);
      if (!Bytes(c.status.data(), c.pointCount, LN)) return false;
    }
    f_.lastErrorLine_ = LN;
    // The last channel's next offset has nothing to point to and is not tested.
    if (i + 1 < n && int64_t(Pos()) != int64_t(c.nextOffset)) return Fail(SFE_CHNL_LOC);
    list.Add(std::move(c));
  }
  return true;
}

// Assigning a fresh object drops data, flags and error state together, so nothing of an earlier
// file remains in the next load.
void SiteFile::Reset() { *this = SiteFile(); }

// Stops after the 12 header bytes and so suits probing a file; of the loaded flags only
// headerLoaded_ is raised, and version stays 0 on failure.
bool SiteFile::ReadHeaderOnly(const platform::FilePath& path, int& version) {
  Reset();
  version = 0;
  struct stat st {};
  // Asked ahead of the open so that a path that cannot be found gets its own error code, distinct
  // from a file that cannot be opened.
  if (::stat(path.c_str(), &st) != 0) {
    openReason_ = std::strerror(errno);
    lastError_ = SFE_NO_FILE;
    return false;
  }
  SiteFileBytes data;
  if (!data.Open(path, openReason_)) {
    lastError_ = SFE_OPEN_FAIL;
    return false;
  }
  path_ = path;
  SiteFileReader r(*this, data);
  if (!r.Header()) return false;
  headerLoaded_ = true;
  version = header_.version;
  return true;
}

bool SiteFile::Load(const platform::FilePath& path) {
  Reset();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    openReason_ = std::strerror(errno);
    lastError_ = SFE_NO_FILE;
    return false;
  }
  SiteFileBytes data;
  if (!data.Open(path, openReason_)) {
    lastError_ = SFE_OPEN_FAIL;
    return false;
  }
  // A site file states its positions in 32 bits; anything larger is not one.
  if (data.Size() > 0x7FFFFFFF) {
    lastError_ = SFE_READ_PAST_END;
    return false;
  }
  // Set before reading, because the message about a bad index names the file.
  path_ = path;
  fileSize_ = static_cast<uint32_t>(data.Size());
  return ReadAll(data);
}

// Header, index, site, trace and channels are required, and a failure in any of them ends the
// load. The index must be in place before the blocks, and the software record before the template.
bool SiteFile::ReadAll(SiteFileBytes& data) {
  SiteFileReader r(*this, data);
  if (!r.Header()) return false;
  headerLoaded_ = true;
  if (!r.Index()) return false;
  indexLoaded_ = true;
  if (!r.Site()) return false;
  siteLoaded_ = true;
  if (!r.Trace()) return false;
  traceLoaded_ = true;

  // The optional blocks: one that fails to read is left out and the load goes on.
  programLoaded_ = r.Text(IDX_PGM, program_);
  if (!programLoaded_) program_.Clear();
  eventsLoaded_ = r.Text(IDX_EVT, events_);
  if (!eventsLoaded_) events_.Clear();
  historyLoaded_ = r.Text(IDX_HIST, history_);
  if (!historyLoaded_) history_.Clear();
  // Each block seeks to its own index offset first, so a failure in the one before does not
  // disturb it.
  primaryDeviceLoaded_ = r.PrimaryDevice();
  if (!primaryDeviceLoaded_) primaryDevice_.Clear();
  statusLoaded_ = r.Text(IDX_STATUS, status_);
  if (!statusLoaded_) status_.Clear();
  softwareLoaded_ = r.Software();
  if (!softwareLoaded_) software_.Clear();
  // Tells the caller that a load which succeeded is still incomplete. lastError_ then keeps the
  // code of the failed block, even though Load returns true.
  blockReadFailed_ =
      !(programLoaded_ && eventsLoaded_ && historyLoaded_ && primaryDeviceLoaded_ && statusLoaded_ && softwareLoaded_);

  if (!r.Channels()) {
    channels_.Clear();
    return false;
  }
  channelsLoaded_ = true;

  const auto& e = index_.entry;
  int16_t tv = software_.templateVersion;
  // The template is read only from a version 5 file whose software record loaded and names version
  // 1 to 3, and only when its offset lies strictly between the garbage and channel blocks.
  // Otherwise it is skipped without counting as a failed block.
  if (e[IDX_TEMPLATE] > e[IDX_GARBAGE] && e[IDX_TEMPLATE] < e[IDX_CHAN] && softwareLoaded_ && tv >= 1 && tv <= 3 &&
      headerLoaded_ && header_.version == 5) {
    templateLoaded_ = r.Template();
    if (!templateLoaded_) {
      template_.Clear();
      blockReadFailed_ = true;
    }
  }

  loaded_ = true;
  std::string message;
  int severity = 0;
  // A warning still counts as loaded. Any other failed validation shows its message and lowers
  // loaded_, but the blocks already read and their flags stay.
  if (Validate(message, severity) || severity == kSeverityWarning) return true;
  loaded_ = false;
  CurrentMessageUi().Message("Site File Error", message, false, ICON_ERROR);
  return false;
}

// The system's reason for a failed stat or open goes before the text of the error code.
std::string SiteFile::LastErrorReason() const {
  if (!openReason_.empty()) return openReason_;
  return lastError_ != SFE_NONE ? SiteFileErrorText(lastError_) : std::string();
}

std::string SiteFileErrorText(int code) {
  if (code < 0 || code > SFE_TPL_NON_DESTRUCTIVE_V3) return {};
  // The texts are found by adding the code to the first text's id, so the language table must list
  // them in the order of the codes.
  return LangText(LANG_SITE_FILE_ERRORS + code);
}

bool ProbeSiteFileVersion(const platform::FilePath& path, int& version) {
  SiteFile f;
  return f.ReadHeaderOnly(path, version) && (version == 4 || version == 5);
}

bool IsSiteFile(const platform::FilePath& path) {
  int version = 0;
  return ProbeSiteFileVersion(path, version);
}

// Getters and setters.
bool SiteFile::GetHeader(SiteFileHeader& out) const {
  if (!headerLoaded_) return false;
  out = header_;
  return true;
}
bool SiteFile::GetSiteStrings(SiteStrings& out) const {
  if (!siteLoaded_) return false;
  out = site_;
  return true;
}
// When the block is not loaded the getter returns false and leaves `out` as it was; otherwise the
// caller gets the contents through Assign.
#define GETTER(Name, Type, flag, member) \
  bool SiteFile::Name(Type& out) const { \
    if (!flag) return false;             \
    out.Assign(member);                  \
    return true;                         \
  }
GETTER(GetTrace, TraceList, traceLoaded_, trace_)
GETTER(GetProgram, ProgramList, programLoaded_, program_)
GETTER(GetEvents, EventList, eventsLoaded_, events_)
GETTER(GetHistory, HistoryList, historyLoaded_, history_)
GETTER(GetStatus, StatusList, statusLoaded_, status_)
GETTER(GetChannels, ChannelList, channelsLoaded_, channels_)
#undef GETTER
bool SiteFile::GetSoftware(SoftwareRecord& out) const {
  if (!softwareLoaded_) return false;
  out = software_;
  return true;
}
bool SiteFile::GetTemplate(ProgramTemplate& out) const {
  if (!templateLoaded_) return false;
  out = template_;
  return true;
}
bool SiteFile::GetPrimaryDevice(PrimaryDeviceRecord& out) const {
  if (!primaryDeviceLoaded_) return false;
  out = primaryDevice_;
  // A block that loaded but holds no device also gives false, though `out` has been overwritten by
  // then.
  return primaryDevice_.type != kNoStoredDevice;
}

// A setter replaces the block and raises its flag, so the next Save writes it just as if it had
// been loaded. It checks nothing and returns true.
#define SETTER(Name, Type, flag, member) \
  bool SiteFile::Name(const Type& in) {  \
    member = in;                         \
    flag = true;                         \
    return true;                         \
  }
SETTER(SetSiteStrings, SiteStrings, siteLoaded_, site_)
SETTER(SetPrimaryDevice, PrimaryDeviceRecord, primaryDeviceLoaded_, primaryDevice_)
SETTER(SetSoftware, SoftwareRecord, softwareLoaded_, software_)
SETTER(SetTemplate, ProgramTemplate, templateLoaded_, template_)
#undef SETTER
#define LIST_SETTER(Name, Type, flag, member) \
  bool SiteFile::Name(const Type& in) {       \
    member.Assign(in);                        \
    flag = true;                              \
    return true;                              \
  }
LIST_SETTER(SetTrace, TraceList, traceLoaded_, trace_)
LIST_SETTER(SetProgram, ProgramList, programLoaded_, program_)
LIST_SETTER(SetEvents, EventList, eventsLoaded_, events_)
LIST_SETTER(SetHistory, HistoryList, historyLoaded_, history_)
LIST_SETTER(SetStatus, StatusList, statusLoaded_, status_)
LIST_SETTER(SetChannels, ChannelList, channelsLoaded_, channels_)
#undef LIST_SETTER

bool SiteFile::SetChannels(ChannelList&& in) {
  channels_.Assign(std::move(in));
  channelsLoaded_ = true;
  return true;
}

// Hands the channels over by move, so large value arrays need not be copied. Afterwards the
// SiteFile counts as having no channels, and a Save would write a channel count of 0.
bool SiteFile::TakeChannels(ChannelList& out) {
  if (!channelsLoaded_) return false;
  out.Assign(std::move(channels_));
  channels_.Clear();
  channelsLoaded_ = false;
  return true;
}

// Lowering this flag also makes Save refuse until a trace is set again; the site strings are the
// other block it requires.
void SiteFile::ClearTrace() {
  trace_.Clear();
  traceLoaded_ = false;
}
void SiteFile::ClearProgram() {
  program_.Clear();
  programLoaded_ = false;
}
void SiteFile::ClearEvents() {
  events_.Clear();
  eventsLoaded_ = false;
}
void SiteFile::ClearHistory() {
  history_.Clear();
  historyLoaded_ = false;
}
void SiteFile::ClearPrimaryDevice() {
  primaryDevice_.Clear();
  primaryDeviceLoaded_ = false;
}
void SiteFile::ClearTemplate() {
  template_.Clear();
  templateLoaded_ = false;
}

// Writing: the bytes go to the file as they are made (buffered); the index is written
// again at the end with the real offsets.
class SiteFileWriter {
 public:
  explicit SiteFileWriter(platform::AtomicFile& out) : out_(out) {}
  template <typename T>
  void Put(T v) {
    // The width written is that of T, so calls that convert a value name the type explicitly.
    out_.Write(&v, sizeof v);
  }
  void Bytes(const void* p, size_t n) { out_.Write(p, n); }
  // Cuts or zero-pads to the width: "MH-7" in 9 bytes becomes 4 characters and 5 zeros. The
  // padding comes from a 16-byte array, so width must not exceed 16. Text that fills the field has
  // no terminator, which is why the reader's buffers are one byte longer.
  void Fixed(const std::string& text, size_t width) {
    size_t n = text.size() < width ? text.size() : width;
    static const char zeros[16] = {};
    out_.Write(text.data(), n);
    out_.Write(zeros, width - n);
  }
  // The length includes the terminating NUL, so an empty text is stored as length 1 and one zero
  // byte.
  void Text32(const std::string& text) {
    Put<uint32_t>(static_cast<uint32_t>(text.size() + 1));
    out_.Write(text.c_str(), text.size() + 1);
  }
  int64_t Pos() const { return static_cast<int64_t>(out_.Size()); }
  void Time(const ChannelTime& t) {
    Put(t.month);
    Put(t.day);
    Put(static_cast<uint16_t>(ToTwoDigitYear(t.year)));
    Put(t.hour);
    Put(t.minute);
  }
  // The entries begin at 16, after signature (8), version (2), year (2) and entry count (4).
  bool PatchIndex(const SiteFileIndex& index) { return out_.WriteAt(16, index.entry, sizeof index.entry); }
  bool Failed() const { return out_.Failed(); }

 private:
  platform::AtomicFile& out_;
};

// Writes the blocks in rising offset order, as the reader demands. It also changes the object: the
// index, the software record's template version and the channels' offsets take the values of the
// new file.
bool SiteFile::WriteAll(SiteFileWriter& w) {
  bool templateUsable = templateLoaded_ && template_.version >= 1 && template_.version <= 3;
  // Without a usable template the record says -1, which makes ReadAll skip the template block.
  if (!templateUsable)
    software_.templateVersion = -1;
  else
    // The record names the template it travels with, so the file reads back whole.
    software_.templateVersion = static_cast<int16_t>(template_.version);

  w.Bytes(kSiteFileSignature, 8);
  // The output is version 5 with ten index entries, even when the data came from a version 4 file.
  w.Put<uint16_t>(5);
  w.Put<uint16_t>(static_cast<uint16_t>(ToTwoDigitYear(headerLoaded_ ? header_.year : 2003)));
  index_ = SiteFileIndex();
  w.Put<uint32_t>(10);
  // Zeros hold the place of the index until PatchIndex writes the offsets collected on the way.
  w.Bytes(index_.entry, sizeof index_.entry);

  auto& e = index_.entry;
  // Block offsets are 32-bit: a file that grows past that cannot be written.
  auto at = [&](int entry) {
    e[entry] = static_cast<int32_t>(w.Pos());
    return w.Pos() <= 0x7FFFFFFF;
  };
  at(IDX_SITE);
  w.Fixed(siteLoaded_ ? site_.siteId : std::string(), 9);
  std::string location = siteLoaded_ ? site_.location : std::string();
  location = location.substr(0, strnlen(location.c_str(), location.size()));
  // Leaves room for the terminator: 0xFFFE characters plus one make 0xFFFF, the largest length the
  // 16-bit field can state.
  if (location.size() > 0xFFFE) location.resize(0xFFFE);
  w.Put<uint16_t>(static_cast<uint16_t>(location.size() + 1));
  w.Bytes(location.c_str(), location.size() + 1);

  at(IDX_TRACE);
  uint32_t n = traceLoaded_ ? trace_.Count() : 0;
  // The count field has 16 bits; entries past 65535 are not written.
  if (n > 0xFFFF) n = 0xFFFF;
  w.Put<uint16_t>(static_cast<uint16_t>(n));
  for (uint32_t i = 0; i < n; ++i) w.Fixed(trace_.At(i), 12);

  auto text = [&](int entry, bool flag, const StringList& list) {
    at(entry);
    w.Text32(flag ? list.Join() : std::string());
  };
  text(IDX_PGM, programLoaded_, program_);
  text(IDX_EVT, eventsLoaded_, events_);
  text(IDX_HIST, historyLoaded_, history_);

  at(IDX_PD);
  const auto& d = primaryDevice_;
  int16_t type = primaryDeviceLoaded_ ? d.type : int16_t(kNoStoredDevice);
  w.Put(type);
  if (type != kNoStoredDevice) {
    w.Bytes(d.parameters, 24);
    if (d.IsTableDevice()) {
      for (int i = 0; i < kTablePoints; ++i) {
        w.Put(d.table.heads[i]);
        w.Put(d.table.flows[i]);
      }
      w.Put(d.tableHeadUnits);
      w.Put(d.tableFlowUnits);
    }
    w.Put(d.flowUnits);
    w.Put(d.highSetPointOn);
    w.Put(d.highSetPoint);
    w.Put(d.lowSetPointOn);
    w.Put(d.lowSetPoint);
    w.Put(d.levelConversion);
    w.Put(d.velocityConversion);
  }

  text(IDX_STATUS, statusLoaded_, status_);

  at(IDX_GARBAGE);
  // Works on a copy, so the defaults for a missing record reach the file but not the object.
  SoftwareRecord s = software_;
  if (!softwareLoaded_) {
    s.supportIndicator = 4;
    s.fileVersion = 5.01f;
    s.downloadType = 1;
    s.loggerType = 0;
    s.templateVersion = software_.templateVersion;
  }
  w.Put(s.supportIndicator);
  w.Put(s.fileVersion);
  w.Put(s.downloadType);
  w.Put(s.templateVersion);
  w.Put(s.loggerType);

  if (templateLoaded_) {
    lastErrorLine_ = LN;
    // A template that is loaded but has a version outside 1 to 3 has no known layout, so the save
    // fails rather than leaving it out.
    if (!templateUsable) return false;
    const auto& t = template_;
    at(IDX_TEMPLATE);
    w.Put<uint32_t>(ProgramTemplate::DestructiveSize(t.version));
    // Computed from the version, so a version 2 template that was loaded with a stated size of
    // 1666 is written with 1672.
    w.Put<uint32_t>(ProgramTemplate::NonDestructiveSize(t.version));
    w.Bytes(t.destructiveV1->bytes.data(), 82);
    if (t.version >= 2) w.Bytes(t.destructiveV2->bytes.data(), 32);
    w.Bytes(t.nonDestructiveV1->bytes.data(), 1640);
    if (t.version >= 2) w.Bytes(t.nonDestructiveV2->bytes.data(), 32);
    if (t.version == 3) w.Bytes(t.nonDestructiveV3->bytes.data(), 1190);
  }

  lastErrorLine_ = LN;
  // Offsets only grow and this block is the last, so testing its offset alone covers the blocks
  // before it as well.
  if (!at(IDX_CHAN)) {
    lastError_ = SFE_SHORT_TRANSFER;
    return false;
  }
  if (!channelsLoaded_) {
    w.Put<uint16_t>(0);
  } else {
    lastErrorLine_ = LN;
    if (channels_.Count() > kMaxChannels) return false;
    w.Put<uint16_t>(static_cast<uint16_t>(channels_.Count()));
    // Taken by reference because the new offsets are stored back into the records.
    for (auto& c : channels_.Records()) {
      // The values and status bytes held must match the count the header states.
      lastErrorLine_ = LN;
      if (c.values.size() != c.pointCount || (c.hasStatus && c.status.size() != c.pointCount) ||
          c.pointCount > 0x7FFFFFFFu) {
        lastError_ = SFE_SHORT_TRANSFER;
        return false;
      }
      // 50 is the length of the channel header written below, from the next offset through the low
      // set point. A header at 1000 with 100 points and status puts the data at 1050 and the next
      // channel at 1050 + 400 + 100 = 1550.
      int64_t dataOffset = w.Pos() + 50;
      int64_t nextOffset = dataOffset + 4ll * c.pointCount + (c.hasStatus ? c.pointCount : 0);
      if (nextOffset > 0x7FFFFFFF) {
        lastError_ = SFE_SHORT_TRANSFER;
        return false;
      }
      c.dataOffset = static_cast<int32_t>(dataOffset);
      c.nextOffset = static_cast<int32_t>(nextOffset);
      w.Put<uint32_t>(static_cast<uint32_t>(c.nextOffset));
      w.Put<uint32_t>(static_cast<uint32_t>(c.dataOffset));
      w.Put(c.channelType);
      w.Put<uint32_t>(c.pointCount | (c.hasStatus ? 0x80000000u : 0));
      w.Put(c.logInterval);
      w.Put(c.unitCode);
      w.Time(c.start);
      w.Time(c.end);
      w.Put(c.highSetPointOn);
      w.Put(c.highSetPoint);
      w.Put(c.lowSetPointOn);
      w.Put(c.lowSetPoint);
      // Catches a header whose fields no longer add up to 50 bytes; the reader would refuse such a
      // channel.
      if (w.Pos() != c.dataOffset) {
        CurrentMessageUi().Message("", "Invalid chnl data location calculated", false, 0);
        return false;
      }
      w.Bytes(c.values.data(), 4ull * c.pointCount);
      if (c.hasStatus) w.Bytes(c.status.data(), c.pointCount);
      if (w.Pos() != c.nextOffset) {
        CurrentMessageUi().Message("", "Invalid next chnl location calculated", false, 0);
        return false;
      }
    }
  }
  lastErrorLine_ = LN;
  // Comes last, when the offsets are known, and has to happen before Save commits the file.
  return w.PatchIndex(index_);
}

bool SiteFile::Save(const platform::FilePath& path) {
  // The reader cannot load a file without site and trace blocks, so both must be held; the other
  // blocks have an empty or default form.
  if (!siteLoaded_ || !traceLoaded_) return false;
  path_ = path;
  lastErrorLine_ = LN;
  platform::AtomicFile file(path);
  if (!file.Open()) {
    lastError_ = SFE_OPEN_FAIL;
    return false;
  }
  // A failed write leaves the old file as it was: the temporary file is dropped.
  SiteFileWriter w(file);
  if (!WriteAll(w)) return false;
  lastErrorLine_ = LN;
  // Put and Bytes report nothing themselves, so write errors are collected here, and the file is
  // committed only when there were none.
  if (w.Failed() || !file.Commit()) {
    lastError_ = SFE_SHORT_TRANSFER;
    return false;
  }
  return true;
}
