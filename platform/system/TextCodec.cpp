/*
 * Converts between Windows-1252 and Unicode, held either as UTF-8 or as a QString. Both directions
 * go through single code points and share one table: Decode gives a byte's character and Encode
 * searches the same table for the way back. Every byte decodes to a character that encodes to that
 * byte again, so a Windows-1252 text survives the round trip; the other way, what has no byte
 * becomes the replacement.
 */
#include "platform/system/TextCodec.h"

#include <QString>
#include <array>
#include <cstdint>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined,
// which map to the C1 control of the same value, as the system's converter does.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Decode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

// -1 means no byte, since 0 is a valid one. U+0081 encodes through the table, but U+0080 does not:
// byte 0x80 is the euro sign.
int Encode(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // The euro sign, U+20AC, becomes E2 82 AC.
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (unsigned char c : text) AppendUtf8(out, Decode(c));
  return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = text[i];
    char32_t u;
    size_t len;
    if (c < 0x80) {
      u = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      // Keeps the payload bits of the lead byte; for "å" (C3 A5) that is 3, and the loop below
      // makes it 3 * 64 + 0x25 = 0xE5.
      u = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      u = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      u = c & 0x07;
      len = 4;
    } else {
      out += replacement;
      ++i;
      continue;
    }
    if (i + len > text.size()) {
      out += replacement;
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = text[i + k];
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      u = (u << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out += replacement;
      // Skips only the lead byte, so what follows is read afresh: C3 41 gives the replacement and
      // then 'A'.
      ++i;
      continue;
    }
    int b = Encode(u);
    out += b < 0 ? replacement : char(b);
    i += len;
  }
  return out;
}

QString FromCp1252(std::string_view text) {
  QString out;
  out.reserve(qsizetype(text.size()));
  // Decoded bytes all lie below U+10000, so each fills one UTF-16 unit.
  for (unsigned char c : text) out.append(QChar(char16_t(Decode(c))));
  return out;
}

std::string ToCp1252(const QString& text, char replacement) {
  std::string out;
  out.reserve(size_t(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar ch = text.at(i);
    char32_t u = ch.unicode();
    // Joins a surrogate pair so that one character gives one replacement, not two; a lone half is
    // replaced too.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      u = QChar::surrogateToUcs4(ch, text.at(i + 1));
      ++i;
    }
    int b = Encode(u);
    out += b < 0 ? replacement : char(b);
  }
  return out;
}

}  // namespace platform
