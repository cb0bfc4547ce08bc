/*
 * Turns the kit's time codes into text, or into the format string a Qt date or time field needs.
 * Both functions walk the format once, taking the character after each percent sign as a code and
 * passing other characters through. They share no state: ZafFormatTime fills in values from the
 * parts, while ZafQtDisplayFormat only translates codes.
 */
#include "platform/kit/ZafTimeFormat.h"

#include <cstdio>

#include "platform/system/Calendar.h"

namespace {
const char* const kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void Append(std::string& out, const char* fmt, long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, v);
  out += buf;
}
}  // namespace

std::string ZafFormatTime(std::string_view format, const ZafTimeParts& t) {
  std::string out;
  // Worked out once for both %a and %LM.
  const int64_t days = platform::DaysFromCivil(t.year, t.month, t.day);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A percent sign at the very end has no code after it and is copied.
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    char code = format[++i];
    switch (code) {
      case 'a':
        // Day 0 gives index 4, "Thu". The second % 7 keeps days before 1970 in range: day -5 gives
        // -1, then 6, "Sat".
        out += kWeekdays[((days + 4) % 7 + 7) % 7];  // 1 January 1970 was a Thursday
        break;
      case 'b':
        out += t.month >= 1 && t.month <= 12 ? kMonths[t.month - 1] : "???";
        break;
      case 'd':
        Append(out, "%02lld", t.day);
        break;
      case 'e':
        Append(out, "%2lld", t.day);
        break;
      case 'H':
        Append(out, "%02lld", t.hour);
        break;
      case 'M':
        Append(out, "%02lld", t.minute);
        break;
      case 'S':
        Append(out, "%02lld", t.second);
        break;
      case 'Y':
        Append(out, "%04lld", t.year);
        break;
      case 'y':
        // The added 100 keeps a negative year's remainder from printing a minus sign: -1 gives 99.
        Append(out, "%02lld", ((t.year % 100) + 100) % 100);
        break;
      case 'R':
        Append(out, "%02lld", t.hour);
        out += ':';
        Append(out, "%02lld", t.minute);
        break;
      case 'L':
        // Only %LM is a code. After a lone %L the next character is read as usual.
        if (i + 1 < format.size() && format[i + 1] == 'M') {
          ++i;
          // 01:30 on 2 January 1970 gives 1440 + 60 + 30 = 1530.
          Append(out, "%lld", days * 1440 + t.hour * 60 + t.minute);
        } else {
          out += "%L";
        }
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += code;
    }
  }
  return out;
}

std::string ZafQtDisplayFormat(std::string_view format) {
  std::string out;
  bool quoted = false;
  // Qt would read bare letters as fields, so literal text goes inside single quotes, opened at its
  // first character. A quote within it is doubled.
  auto literal = [&](char c) {
    if (!quoted) out += '\'';
    quoted = true;
    if (c == '\'') out += '\'';
    out += c;
  };
  // Closes a running literal first, or Qt would show the code's letters as text: "%H:%M" becomes
  // HH':'mm.
  auto code = [&](const char* q) {
    if (quoted) out += '\'';
    quoted = false;
    out += q;
  };
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      literal(format[i]);
      continue;
    }
    switch (format[++i]) {
      case 'a':
        code("ddd");
        break;
      case 'b':
        code("MMM");
        break;
      case 'd':
        code("dd");
        break;
      case 'e':
        code("d");
        break;
      case 'H':
        code("HH");
        break;
      case 'M':
        code("mm");
        break;
      case 'S':
        code("ss");
        break;
      case 'Y':
        code("yyyy");
        break;
      case 'y':
        code("yy");
        break;
      case 'R':
        code("HH:mm");
        break;
      default:
        literal(format[i]);
    }
  }
  // Text at the end of the format still has its quote open.
  if (quoted) out += '\'';
  return out;
}
