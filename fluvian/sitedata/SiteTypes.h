#pragma once
// The blocks of a site data file as the whole-file model holds them, the small lists
// they sit on, and the text helpers that turn stored text blocks into lines and back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fluvian/shell/Support.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/TablePoints.h"

// A growable array of untyped pointers that grows by a fixed step. It owns only its
// slot array, never what the slots point to.
class PtrArray {
 public:
  explicit PtrArray(uint32_t growStep = 10) : growStep_(growStep == 0 ? 1 : growStep) {}
  ~PtrArray() { Release(); }
  PtrArray(const PtrArray&) = delete;
  PtrArray& operator=(const PtrArray&) = delete;

  uint32_t Add(void* item);
  // Null when index is not below Count().
  void* At(uint32_t index) const { return index < count_ ? items_[index] : nullptr; }
  uint32_t Count() const { return count_; }
  uint32_t Capacity() const { return capacity_; }
  void Release();

 private:
  uint32_t growStep_;
  uint32_t capacity_ = 0;
  uint32_t count_ = 0;
  void** items_ = nullptr;
};

// An owned list of text lines (Windows-1252 bytes).
class StringList {
 public:
  uint32_t Add(std::string_view text) {
    lines_.emplace_back(text);
    return static_cast<uint32_t>(lines_.size() - 1);
  }
  void Assign(const StringList& other) {
    if (&other != this) lines_ = other.lines_;
  }
  void Clear() { lines_.clear(); }
  uint32_t Count() const { return static_cast<uint32_t>(lines_.size()); }
  // Null past the end.
  const char* At(uint32_t index) const { return index < lines_.size() ? lines_[index].c_str() : nullptr; }
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  // Every line followed by CR LF; an empty list gives an empty text.
  std::string Join() const;

 private:
  std::vector<std::string> lines_;
};

// The five text lists of a site file keep distinct types.
struct TraceList : StringList {};
struct ProgramList : StringList {};
struct EventList : StringList {};
struct HistoryList : StringList {};
struct StatusList : StringList {};

// Text helpers.
// Removes bytes outside 32..126 from both ends.
void TrimToPrintable(std::string& text);
// Every line of `lines` followed by CR LF.
std::string JoinLines(const StringList& lines);
// Cuts a stored text block at LF and NUL, trims each segment and keeps the non-empty ones.
void TextBlockToLines(const char* data, size_t length, StringList& out);
// Two-digit years of site files below this are 20yy, the others 19yy.
constexpr int kSiteYearPivot = 80;
// 80..99 -> 1980..1999, 0..79 -> 2000..2079, 100 and above unchanged.
int ToFourDigitYear(int year);
// Below 100 unchanged; 100..1999 -> year - 1900; 2000 and above -> year - 2000.
int ToTwoDigitYear(int year);
// True when a byte is below 32 or above 126 and not a TAB.
bool HasInvalidTextChars(std::string_view text);

struct SiteFileHeader {
  uint16_t version = 0;
  uint16_t year = 0;  // four digits
};

// Index entries in file order.
enum SiteIndexEntry : int {
  IDX_CHAN = 0,
  IDX_SITE,
  IDX_TRACE,
  IDX_PGM,
  IDX_EVT,
  IDX_HIST,
  IDX_PD,
  IDX_STATUS,
  IDX_GARBAGE,
  IDX_TEMPLATE,
  IDX_COUNT
};

struct SiteFileIndex {
  int32_t entry[IDX_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct SiteStrings {
  std::string siteId;
  std::string location;
  bool hasId = false;
  bool hasLocation = false;
};

struct HeadFlowTable {
  uint16_t pointCount = 0;
  float heads[kTablePoints] = {};
  float flows[kTablePoints] = {};
};

struct PrimaryDeviceRecord {
  int16_t type = -1;
  float parameters[6] = {};
  HeadFlowTable table;
  uint16_t tableHeadUnits = 0;
  uint16_t tableFlowUnits = 0;
  uint16_t flowUnits = 0;
  uint16_t highSetPointOn = 0;
  float highSetPoint = 0;
  uint16_t lowSetPointOn = 0;
  float lowSetPoint = 0;
  float levelConversion = 0;
  float velocityConversion = 0;

  PrimaryDevice Device() const { return PrimaryDeviceOf(type); }
  bool IsTableDevice() const { return IsTableDeviceType(Device()); }
  void Clear() { *this = PrimaryDeviceRecord(); }
};

struct SoftwareRecord {
  uint16_t supportIndicator = 0;
  float fileVersion = 0;
  uint16_t downloadType = 0;
  int16_t templateVersion = -1;
  uint16_t loggerType = 0;
  void Clear() { *this = SoftwareRecord(); }
};

// A channel's time fields: month, day, four-digit year, hour, minute.
struct ChannelTime {
  uint16_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
  bool operator==(const ChannelTime&) const = default;
};

// 100-ns ticks since 1601-01-01 of a time taken as it stands (no zone); one minute is
// 600,000,000 ticks.
constexpr int64_t kTicksPerMinute = 600000000;
int64_t ChannelTimeTicks(const ChannelTime& t);
ChannelTime ChannelTimeFromTicks(int64_t ticks);
// A real calendar time within the years the program handles (1993..2079).
bool IsValidChannelTime(const ChannelTime& t);

struct ChannelRecord {
  uint8_t hasStatus = 0;
  int32_t nextOffset = -1;
  int32_t dataOffset = -1;
  uint16_t channelType = 0;
  uint32_t pointCount = 0;
  uint16_t logInterval = 0;
  uint16_t unitCode = 0;
  ChannelTime start;
  ChannelTime end;
  uint16_t highSetPointOn = 0;
  float highSetPoint = 0;
  uint16_t lowSetPointOn = 0;
  float lowSetPoint = 0;
  std::vector<float> values;    // pointCount values
  std::vector<uint8_t> status;  // pointCount bytes when hasStatus, else empty; 1 = no data

  int64_t StartTicks() const { return ChannelTimeTicks(start); }
  int64_t EndTicks() const { return ChannelTimeTicks(end); }
  FileTime StartFileTime() const { return FileTimeFromInt64(static_cast<uint64_t>(StartTicks())); }
  FileTime EndFileTime() const { return FileTimeFromInt64(static_cast<uint64_t>(EndTicks())); }
  bool NoData(uint32_t i) const { return hasStatus && i < status.size() && status[i] == 1; }
  void Clear() { *this = ChannelRecord(); }
};

class ChannelList {
 public:
  uint32_t Add(const ChannelRecord& record) {
    channels_.push_back(record);
    return static_cast<uint32_t>(channels_.size() - 1);
  }
  void Add(ChannelRecord&& record) { channels_.push_back(std::move(record)); }
  void Assign(const ChannelList& other) {
    if (&other != this) channels_ = other.channels_;
  }
  void Assign(ChannelList&& other) {
    if (&other != this) channels_ = std::move(other.channels_);
  }
  void Clear() { channels_.clear(); }
  uint32_t Count() const { return static_cast<uint32_t>(channels_.size()); }
  ChannelRecord* At(uint32_t i) { return i < channels_.size() ? &channels_[i] : nullptr; }
  const ChannelRecord* At(uint32_t i) const { return i < channels_.size() ? &channels_[i] : nullptr; }
  std::vector<ChannelRecord>& Records() { return channels_; }
  const std::vector<ChannelRecord>& Records() const { return channels_; }
  // Earliest start and latest end over the channels that hold points; false when none does.
  bool Span(int64_t& start, int64_t& end) const;

 private:
  std::vector<ChannelRecord> channels_;
};
