/*
 * Supplies the working parts of the site data types: a growing pointer array, the splitting and
 * joining of text lines, and channel times as ticks. Text blocks are cut into trimmed, non-empty
 * lines and joined again with CR LF. Times are counted in whole minutes from 1601-01-01 and scaled
 * by kTicksPerMinute, so ranges can be compared by subtraction.
 */
#include "fluvian/sitedata/SiteTypes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/system/Calendar.h"

// Returns the new item's index. If memory runs out, the old slots stay intact and the unchanged
// count comes back, so a result equal to the count after the call means nothing was added.
uint32_t PtrArray::Add(void* item) {
  if (count_ == capacity_) {
    uint32_t newCapacity = capacity_ + growStep_;
    void** slots = static_cast<void**>(std::calloc(newCapacity, sizeof(void*)));
    if (!slots) return count_;
    if (count_) std::memcpy(slots, items_, count_ * sizeof(void*));
    std::free(items_);
    items_ = slots;
    capacity_ = newCapacity;
  }
  items_[count_++] = item;
  return count_ - 1;
}

// Frees the slots only; the items they point to are not freed.
void PtrArray::Release() {
  std::free(items_);
  items_ = nullptr;
  capacity_ = count_ = 0;
}

bool StringList::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l == text) return true;
  return false;
}

std::string StringList::Join() const { return JoinLines(*this); }

static bool Printable(unsigned char c) { return c >= 32 && c <= 126; }

// Only the ends are trimmed, unprintable characters inside stay. A text with nothing printable
// becomes empty, because the second loop stops at b.
void TrimToPrintable(std::string& text) {
  size_t b = 0;
  while (b < text.size() && !Printable(static_cast<unsigned char>(text[b]))) ++b;
  size_t e = text.size();
  while (e > b && !Printable(static_cast<unsigned char>(text[e - 1]))) --e;
  text = text.substr(b, e - b);
}

std::string JoinLines(const StringList& lines) {
  size_t total = 0;
  for (const auto& l : lines.Lines()) total += l.size() + 2;
  std::string out;
  out.reserve(total);
  for (const auto& l : lines.Lines()) {
    out += l;
    out += "\r\n";
  }
  return out;
}

// Running i up to length itself closes the last line. For "AB\r\nCD", 6 bytes long, cuts fall at 3
// and 6; trimming removes the CR, giving "AB" and "CD". Blank lines are dropped.
void TextBlockToLines(const char* data, size_t length, StringList& out) {
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    // The block ends a last line even without a terminator.
    if (i < length && data[i] != '\n' && data[i] != '\0') continue;
    std::string segment(data + start, i - start);
    TrimToPrintable(segment);
    if (!segment.empty()) out.Add(segment);
    start = i + 1;
  }
}

int ToFourDigitYear(int year) { return platform::FullYearOf(year, kSiteYearPivot); }

int ToTwoDigitYear(int year) { return year < 100 ? year : platform::TwoDigitYear(year); }

// Tab (9) is the one control character accepted.
bool HasInvalidTextChars(std::string_view text) {
  for (unsigned char c : text)
    if ((c < 32 || c > 126) && c != 9) return true;
  return false;
}

// Days from 1601-01-01 to 1970-01-01.
static constexpr int64_t kDays1601To1970 = 134774;

int64_t ChannelTimeTicks(const ChannelTime& t) {
  // The day count starts at 1970, so the shift moves it to 1601: 1970-01-02 01:30 gives 134775
  // days, or 194076090 minutes.
  int64_t days = platform::DaysFromCivil(t.year, t.month, t.day) + kDays1601To1970;
  int64_t minutes = days * 1440 + t.hour * 60 + t.minute;
  // A date from a damaged file can lie tens of thousands of years ahead: its ticks are
  // held at a bound where the difference of any two still fits in 64 bits.
  constexpr int64_t kMaxMinutes = INT64_MAX / kTicksPerMinute / 2;
  minutes = std::clamp(minutes, -kMaxMinutes, kMaxMinutes);
  return minutes * kTicksPerMinute;
}

ChannelTime ChannelTimeFromTicks(int64_t ticks) {
  // Anything below a whole minute is dropped here, as ChannelTime has no field for it.
  int64_t minutes = ticks / kTicksPerMinute;
  int64_t days = minutes / 1440;
  int64_t rest = minutes % 1440;
  int y, m, d;
  platform::CivilFromDays(days - kDays1601To1970, y, m, d);
  ChannelTime t;
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(m);
  t.day = static_cast<uint16_t>(d);
  t.hour = static_cast<uint16_t>(rest / 60);
  t.minute = static_cast<uint16_t>(rest % 60);
  return t;
}

bool IsValidChannelTime(const ChannelTime& t) {
  if (t.year < 1993 || t.year > 2079 || t.month < 1 || t.month > 12 || t.hour > 23 || t.minute > 59) return false;
  // The day is tested last because DaysInMonth needs a month already known to be 1 to 12.
  return t.day >= 1 && t.day <= platform::DaysInMonth(t.year, t.month);
}

// Channels without points are skipped. When none has points the result is false and start and end
// are left unwritten, so callers must test it before using them.
bool ChannelList::Span(int64_t& start, int64_t& end) const {
  bool any = false;
  for (const auto& c : channels_) {
    if (c.pointCount == 0) continue;
    int64_t s = c.StartTicks(), e = c.EndTicks();
    if (!any || s < start) start = s;
    if (!any || e > end) end = e;
    any = true;
  }
  return any;
}
