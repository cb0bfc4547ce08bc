/*
 * Holds one channel of a site file in memory as evenly spaced values, edits them and writes them
 * back. A value's index is its row, and its time is the start plus row times interval in minutes;
 * RowFromTime and RowTime convert between the two. Open fills the table, Modify changes only the
 * values in memory, and Save builds a new file from them and the untouched bytes of the old one.
 * Save depends on the path, data offset and value count left by a successful Open. MakeEditCopy
 * works apart from the table and creates the EDIT file from its MERGE twin.
 */
#include "fluvian/presentation/ChannelTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Calendar.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace {

// Drops the seconds; Ticks adds them back where they count.
ChannelTime ToChannelTime(const TableTime& t) {
  ChannelTime c;
  c.year = uint16_t(t.year), c.month = uint16_t(t.month), c.day = uint16_t(t.day);
  c.hour = uint16_t(t.hour), c.minute = uint16_t(t.minute);
  return c;
}

TableTime FromChannelTime(const ChannelTime& c) { return TableTime{c.year, c.month, c.day, c.hour, c.minute, 0}; }

constexpr int64_t kTicksPerSecond = kTicksPerMinute / 60;

int64_t Ticks(const TableTime& t) { return ChannelTimeTicks(ToChannelTime(t)) + int64_t(t.second) * kTicksPerSecond; }

// Floor division for the minutes before the start.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Copies n bytes in pieces; false as soon as a piece is not read or written whole.
bool CopyBytes(FILE* from, platform::AtomicFile& to, uint64_t n, std::vector<char>& buffer) {
  while (n > 0) {
    size_t piece = size_t(std::min<uint64_t>(n, buffer.size()));
    if (std::fread(buffer.data(), 1, piece, from) != piece || !to.Write(buffer.data(), piece)) return false;
    n -= piece;
  }
  return true;
}

}  // namespace

int WidenTableYear(int year) { return platform::FullYearOf(year, kDateTimeYearPivot); }

int64_t RowFromTime(const TableTime& start, int interval, const TableTime& when, int mode) {
  // Rounds down, so a time 30 seconds before the start gives minute -1 and not 0, and is reported
  // as before the start.
  const int64_t m = FloorDiv(Ticks(when) - Ticks(start), kTicksPerMinute);
  if (m < 0) return -1;
  // Guards the divisions below: without a usable interval, any time from the start on is row 0.
  if (interval <= 0) return 0;
  // With an interval of 15, minute 22 gives row 1 by floor, 2 by ceiling and 1 by nearest; minute
  // 23 gives 2 by nearest.
  switch (mode) {
    case ROW_FLOOR:
      return m / interval;
    case ROW_CEILING:
      return (m + interval - 1) / interval;
    default:
      return (m + interval / 2) / interval;
  }
}

// Works in ticks, so rows carry over days and months: a start at 23:50 with interval 15 puts row 1
// at 00:05 the next day.
TableTime RowTime(const TableTime& start, int interval, int64_t row) {
  ChannelTime t = ChannelTimeFromTicks(ChannelTimeTicks(ToChannelTime(start)) + row * interval * kTicksPerMinute);
  return FromChannelTime(t);
}

// Tries each type in the logged range in turn. A file that does not open gives the same empty list
// as one without channels.
std::vector<int16_t> ChannelTable::ChannelTypes(const platform::FilePath& path) {
  std::vector<int16_t> types;
  SiteFileStream stream(path, SiteFileStream::READ);
  if (stream.OpenError() != 0) return types;
  for (int16_t t = kFirstLoggedChannelType; t <= kLastLoggedChannelType; ++t) {
    ChannelHeader h;
    if (stream.FindChannel(t, h) == 0) types.push_back(t);
  }
  return types;
}

// Reads into locals and assigns the members only once header and values are both in, so a failed
// Open leaves the previous table as it was.
int ChannelTable::Open(const platform::FilePath& path, int16_t channelType) {
  SiteFileStream stream(path, SiteFileStream::READ);
  if (stream.OpenError() != 0 || !platform::FileExists(path) || platform::IsDirectory(path)) return OPEN_NO_FILE;
  ChannelHeader h;
  std::vector<float> values;
  if (stream.FindChannel(channelType, h) != 0 || stream.ReadChannelValues(channelType, h.pointCount, values) != 0)
    return OPEN_NO_DATA;
  path_ = path;
  channelType_ = channelType;
  unitCode_ = h.unitCode;
  interval_ = h.logInterval;
  dataOffset_ = h.dataOffset;
  start_ = TableTime{WidenTableYear(h.startYear), h.startMonth, h.startDay, h.startHour, h.startMinute, 0};
  end_ = TableTime{WidenTableYear(h.endYear), h.endMonth, h.endDay, h.endHour, h.endMinute, 0};
  values_ = std::move(values);
  return OPEN_OK;
}

std::string ChannelTable::ValueHeading() const {
  return ChannelTypeName(ShownChannelType(channelType_)) + " (" + UnitAbbreviation(unitCode_) + ")";
}

// Times outside the table go to the first or last row. An empty table also gives 0, so callers
// must check for values before using the row.
size_t ChannelTable::GotoRow(const TableTime& when) const {
  if (values_.empty()) return 0;
  int64_t row = RowFromTime(start_, interval_, when, ROW_NEAREST);
  if (row < 0) row = 0;
  if (uint64_t(row) >= values_.size()) row = int64_t(values_.size()) - 1;
  return size_t(row);
}

// Rounds the start of the span up and its end down, so only rows inside it change. With interval
// 15, a span from minute 10 to minute 40 covers rows 1 and 2. Returns the number of rows changed,
// which is 0 when the span falls between two rows.
size_t ChannelTable::Modify(Change change, const TableTime& from, const TableTime& to, double value) {
  int64_t first = RowFromTime(start_, interval_, from, ROW_CEILING);
  int64_t last = RowFromTime(start_, interval_, to, ROW_FLOOR);
  // A span wholly before the start has no last row.
  if (last < 0 || values_.empty()) return 0;
  if (uint64_t(last) >= values_.size()) last = int64_t(values_.size()) - 1;
  // A span that begins before the start arrives here as -1.
  if (first < 0) first = 0;
  size_t changed = 0;
  for (int64_t i = first; i <= last; ++i, ++changed) {
    float& v = values_[size_t(i)];
    switch (change) {
      case CHANGE_ADD:
        // Adds in double and rounds to float once.
        v = float(value + double(v));
        break;
      case CHANGE_SUBTRACT:
        v = float(-value + double(v));
        break;
      case CHANGE_SET:
        v = float(value);
        break;
    }
  }
  return changed;
}

bool ChannelTable::Save(std::string* reason, const std::function<bool(int)>& fault) {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  // The optional fault callback is asked before each stage, and a false answer makes the save fail
  // there.
  auto step = [&](int s) { return !fault || fault(s); };

  // Cleared so that the last message can tell a system error from a failure that sets no errno,
  // such as a file that ends early.
  errno = 0;
  // The bytes of the old file stay as they are; only the values change.
  std::string why;
  FILE* old = platform::OpenRegularStream(path_, "rb", &why);
  if (!old) return fail(path_.Utf8() + ": " + why);
  struct stat st {};
  if (::fstat(fileno(old), &st) != 0) {
    std::fclose(old);
    return fail(path_.Utf8() + ": " + std::strerror(errno));
  }
  const uint64_t length = uint64_t(st.st_size);
  const uint64_t valueBytes = uint64_t(values_.size()) * 4;
  // The file may have changed since Open. Without this check the unsigned tail length further down
  // could wrap to a huge number.
  if (uint64_t(dataOffset_) + valueBytes > length) {
    std::fclose(old);
    return fail(path_.Utf8() + ": the channel no longer fits the file");
  }

  platform::AtomicFile out(path_);
  std::vector<char> buffer(60000);
  bool ok = step(SAVE_OPEN) && out.Open();
  ok = ok && step(SAVE_HEAD) && CopyBytes(old, out, dataOffset_, buffer);
  if (ok && step(SAVE_VALUES)) {
    // Little-endian 32-bit floats, as the file stores them.
    for (float v : values_) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      // Shifting the bits out gives the same byte order on any host.
      unsigned char b[4] = {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
      if (!out.Write(b, 4)) {
        ok = false;
        break;
      }
    }
    // The old stream still stands at the start of the values, since only the head was read; this
    // skips them to reach the tail.
    ok = ok && std::fseek(old, long(dataOffset_ + valueBytes), SEEK_SET) == 0;
  } else {
    ok = false;
  }
  // For a 200-byte file with 10 values at offset 100, the tail is 200 - 100 - 40 = 60 bytes.
  ok = ok && step(SAVE_TAIL) && CopyBytes(old, out, length - dataOffset_ - valueBytes, buffer);
  // The old file must have ended where its length said.
  ok = ok && std::fgetc(old) == EOF && !std::ferror(old);
  std::fclose(old);
  // Runs last, and only if every earlier stage succeeded.
  ok = ok && step(SAVE_COMMIT) && out.Commit();
  if (!ok) {
    out.Abandon();
    return fail(path_.Utf8() + ": " + (errno ? std::strerror(errno) : "the save did not complete"));
  }
  return true;
}

// Refuses a path without an EDIT folder and an edit copy that already exists.
bool MakeEditCopy(const platform::FilePath& edit) {
  const size_t at = edit.Utf8().rfind("/EDIT/");
  if (at == std::string::npos || platform::FileExists(edit)) return false;
  // The same site file in MERGE.
  std::string merged = edit.Utf8();
  // The 6 is the length of "/EDIT/". As rfind took the last match, an EDIT folder higher up the
  // path stays unchanged.
  merged.replace(at, 6, "/MERGE/");
  const platform::FilePath twin(std::move(merged));
  std::string content;
  struct stat st {};
  if (!platform::ReadWholeFile(twin, content) || ::stat(twin.c_str(), &st) != 0) return false;
  // The copy is written beside the edit copy and linked to its name, which fails when a
  // file of that name appeared meanwhile: an existing edit copy is never overwritten.
  platform::PrivateTempFile temp(platform::DirectoryOfPath(edit), "edit");
  if (!temp.Ok()) return false;
  FILE* f = std::fopen(temp.Path().c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // Here and below the call stands before "&& ok", so it runs even after an earlier failure and
  // the file is closed in every case.
  ok = (std::fflush(f) == 0) && ok;
  // The copy keeps its source's permission bits, so that whoever may read the site may read
  // its edit copy too.
  ok = (::fchmod(fileno(f), st.st_mode & 07777) == 0) && ok;
  // Forces the content to disk before the link gives it its final name.
  ok = (::fsync(fileno(f)) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  return ok && ::link(temp.Path().c_str(), edit.c_str()) == 0;
}
