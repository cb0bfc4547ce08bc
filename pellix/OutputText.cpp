/*
 * Carries the converter's text to a file or to memory and shapes values for it. Text gathers in
 * one buffer, which is emptied when the next piece does not fit, on Flush and on Take; without a
 * file it moves to collected_. The other helpers escape text for CSV and XML and turn points in
 * time into local calendar fields. A write error does not stop the output: the first one is kept
 * for the caller to ask for.
 */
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

// Flushing first leaves the whole buffer free, so it grows only for a single piece larger than
// itself. What was written into Room() has to be committed before anything else is put out.
void OutText::Make(size_t n) {
  Flush();
  if (buf_.size() < n) buf_.resize(n);
}

void OutText::Flush() {
  if (used_ == 0) return;
  if (file_) {
    // errno is cleared so that an old value is not taken for this failure; EIO stands in when the
    // library sets none. The buffer is emptied even after a failure, so later output goes on.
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
  // The longest finite double takes a sign, 309 digits, a point and 6 decimals: 317 characters,
  // within the 340 that FormatF allows.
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

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// UTF-8 text as XML character data: markup characters escaped; a byte that does not begin
// a well-formed sequence, and a character that XML 1.0 cannot hold, become U+FFFD.
std::string EscapeUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
        out += kReplacement;
      else
        out += char(c);
      ++i;
      continue;
    }
    const size_t n = Utf8CharLength(utf8, i);
    const std::string_view ch = utf8.substr(i, n);
    if (n != 0 && ch != "\xEF\xBF\xBE" && ch != "\xEF\xBF\xBF") {  // U+FFFE and U+FFFF are no XML
      out.append(ch);
      i += n;
      continue;
    }
    // A damaged character is replaced once: its lead byte with the continuation bytes it has.
    const size_t want = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    // The bytes E2 82 41 give one U+FFFD for E2 82 and then the letter A; C0 AF gives two, as C0
    // begins no sequence.
    size_t k = 1;
    while (k < want && i + k < utf8.size() && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80) ++k;
    out += kReplacement;
    i += k;
  }
  return out;
}

}  // namespace

// Needs `at` to be below text.size(). Only the second byte has a narrowed range: E0 80 80 fails
// because E0 asks for at least A0 there.
size_t Utf8CharLength(std::string_view text, size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return 1;
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // shorter forms
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // shorter forms
    if (c == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return 0;
  }
  return n;
}

std::string XmlText(std::string_view cp1252) { return EscapeUtf8(platform::Cp1252ToUtf8(cp1252)); }

std::string XmlPath(const platform::FilePath& path) { return EscapeUtf8(path.Utf8()); }

namespace {

long OffsetAt(int64_t t, bool& ok) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  ok = localtime_r(&tt, &tm) != nullptr;
  return ok ? tm.tm_gmtoff : 0;
}

}  // namespace

Civil LocalTimes::At(int64_t t) {
  // The initial span, from 1 to 0, is empty, so the first call misses. While the offset is steady,
  // points 15 minutes apart then query the zone on every fourth call.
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
  // Rounds down for times before 1970 too: a local value of -1 gives day -1 and second 86399, that
  // is 23:59.
  int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  int64_t secs = local - days * 86400;
  Civil c;
  platform::CivilFromDays(days, c.year, c.month, c.day);
  c.hour = int(secs / 3600);
  c.minute = int(secs / 60 % 60);
  return c;
}

// Returns the end and writes no NUL; with a four-digit year it takes 16 characters, as in
// 03/07/2021 09:05.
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
