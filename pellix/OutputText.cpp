#include "pellix/OutputText.h"

#include <cerrno>
#include <ctime>

#include "platform/system/Calendar.h"
#include "platform/system/TextCodec.h"

namespace pellix {

void OutText::Put(std::string_view text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    Raw(text.substr(start, i - start));
    Raw("\r\n");
    start = i + 1;
  }
  Raw(text.substr(start));
}

void OutText::Make(size_t n) {
  Flush();
  if (buf_.size() < n) buf_.resize(n);
}

void OutText::Flush() {
  if (used_ == 0) return;
  if (file_) {
    errno = 0;
    if ((std::fwrite(buf_.data(), 1, used_, file_) != used_ || std::fflush(file_) != 0) && error_ == 0)
      error_ = errno ? errno : EIO;
  } else
    collected_.append(buf_.data(), used_);
  used_ = 0;
}

std::string OutText::Take() {
  Flush();
  return std::move(collected_);
}

std::string G(double v) {
  char b[48];
  return std::string(b, FormatG(b, v));
}

std::string F(double v) {
  char b[360];
  return std::string(b, FormatF(b, v));
}

std::string CsvQuoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  return "\"" + CsvQuoted(text) + "\"";
}

namespace {

std::string EscapeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += "\xEF\xBF\xBD";
        else
          out += c;
    }
  }
  return out;
}

bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (n == 9 || i + n >= s.size() + (n ? 0 : 1)) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string XmlText(std::string_view cp1252) { return EscapeUtf8(platform::Cp1252ToUtf8(cp1252)); }

std::string XmlPath(std::string_view path) {
  return EscapeUtf8(IsUtf8(path) ? std::string(path) : platform::Cp1252ToUtf8(path));
}

namespace {

long OffsetAt(int64_t t, bool& ok) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  ok = localtime_r(&tt, &tm) != nullptr;
  return ok ? tm.tm_gmtoff : 0;
}

}  // namespace

Civil LocalTimes::At(int64_t t) {
  if (t < lo_ || t >= hi_) {
    bool ok = false, ok2 = false;
    offset_ = OffsetAt(t, ok);
    // The offset holds for the next hour when it is the same at its end; zones never
    // change twice within an hour.
    long next = OffsetAt(t + 3600, ok2);
    lo_ = t;
    hi_ = (ok && ok2 && next == offset_) ? t + 3600 : t + 1;
  }
  int64_t local = t + offset_;
  int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  int64_t secs = local - days * 86400;
  Civil c;
  platform::CivilFromDays(days, c.year, c.month, c.day);
  c.hour = int(secs / 3600);
  c.minute = int(secs / 60 % 60);
  return c;
}

char* FormatStamp(char* p, const Civil& c) {
  p = Format02(p, c.month);
  *p++ = '/';
  p = Format02(p, c.day);
  *p++ = '/';
  p = FormatInt(p, c.year);
  *p++ = ' ';
  p = Format02(p, c.hour);
  *p++ = ':';
  return Format02(p, c.minute);
}

}  // namespace pellix
