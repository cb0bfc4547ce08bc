#pragma once
// Buffered output of the converter. Files are text files with CR LF line ends: every
// '\n' goes out as CR LF. Formatting helpers keep to the C library's forms
// ("%g", "%f", "%d") without going through printf in the loops over data points.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

namespace pellix {

class OutText {
 public:
  OutText() = default;
  explicit OutText(FILE* file) : file_(file) {}
  ~OutText() { Flush(); }
  OutText(const OutText&) = delete;
  OutText& operator=(const OutText&) = delete;

  // Text with '\n' written as CR LF.
  void Put(std::string_view text);
  // A line end (CR LF).
  void Nl() { Raw("\r\n"); }
  // Bytes as they are.
  void Raw(std::string_view bytes) {
    if (buf_.size() - used_ < bytes.size()) Make(bytes.size());
    bytes.copy(buf_.data() + used_, bytes.size());
    used_ += bytes.size();
  }
  // Room for at least n bytes; Commit() with the end of what was written there.
  char* Room(size_t n) {
    if (buf_.size() - used_ < n) Make(n);
    return buf_.data() + used_;
  }
  void Commit(char* end) { used_ = size_t(end - buf_.data()); }
  void Flush();
  // A write to the file failed; the system's error number of the first failure.
  bool Failed() const { return error_ != 0; }
  int Error() const { return error_; }
  // Without a file the text collects in memory.
  const std::string& Collected() const { return collected_; }
  std::string Take();

 private:
  void Make(size_t n);
  FILE* file_ = nullptr;
  std::string buf_ = std::string(1 << 18, '\0');
  size_t used_ = 0;
  std::string collected_;
  int error_ = 0;
};

// "%g": six significant digits, shortest form.
inline char* FormatG(char* p, double v) { return std::to_chars(p, p + 40, v, std::chars_format::general, 6).ptr; }
// "%f": six decimals.
inline char* FormatF(char* p, double v) { return std::to_chars(p, p + 340, v, std::chars_format::fixed, 6).ptr; }
inline char* FormatInt(char* p, int64_t v) { return std::to_chars(p, p + 24, v).ptr; }
// "%02d"
inline char* Format02(char* p, int64_t v) {
  if (v >= 0 && v < 10) *p++ = '0';
  return FormatInt(p, v);
}

std::string G(double v);
std::string F(double v);
inline std::string D(int64_t v) { return std::to_string(v); }

// A text inside double quotes in CSV: embedded quotes doubled.
std::string CsvQuoted(std::string_view text);
// A text that stands alone in a CSV field: quoted only when it holds a delimiter, a quote
// or a line end, so ordinary values keep their plain form.
std::string CsvField(std::string_view text);
// Site texts (Windows-1252) as XML character data in UTF-8: markup characters escaped and
// characters that XML 1.0 cannot hold replaced by U+FFFD.
std::string XmlText(std::string_view cp1252);
// A path (UTF-8) as XML character data; bytes of a name that are not UTF-8 become U+FFFD.
std::string XmlPath(const platform::FilePath& path);
// The length (1 to 4) of the well-formed UTF-8 character at `at`, or 0 where none begins
// there (a stray or cut byte, an overlong form, a surrogate, a value past U+10FFFF).
size_t Utf8CharLength(std::string_view text, size_t at);

// A calendar time split into its fields.
struct Civil {
  int64_t year;
  int month, day, hour, minute;
};

// Local time of a point in time, cached over spans with one UTC offset so that long
// series do not query the time zone for every point.
class LocalTimes {
 public:
  Civil At(int64_t t);

 private:
  int64_t lo_ = 1, hi_ = 0;
  long offset_ = 0;
};

// "MM/DD/YYYY HH:MM"
char* FormatStamp(char* p, const Civil& c);

}  // namespace pellix
