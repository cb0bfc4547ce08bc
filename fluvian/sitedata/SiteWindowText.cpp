/*
 * Turns a file's stored blocks into display text: line blocks are joined and stripped of their
 * framing lines, and the software record is printed under labels from the language table.
 */
#include "fluvian/sitedata/SiteWindowText.h"

#include <strings.h>

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"

// When this returns false, out keeps its old text; a block of only the heading and DONE returns
// true with an empty text.
bool BlockText(const StringList& lines, const char* heading, std::string& out) {
  std::string text = lines.Join();
  if (text.empty()) return false;
  // Join ends each line with CR LF, so the heading and DONE are compared with theirs.
  std::string head = std::string(heading) + "\r\n";
  if (text.size() >= head.size() && strncasecmp(text.c_str(), head.c_str(), head.size()) == 0)
    text.erase(0, head.size());
  static const char kDone[] = "DONE\r\n";
  constexpr size_t kDoneLength = sizeof kDone - 1;
  if (text.size() >= kDoneLength && strcasecmp(text.c_str() + text.size() - kDoneLength, kDone) == 0)
    text.erase(text.size() - kDoneLength);
  out = text;
  return true;
}

std::string StatusText(const StatusList& lines) {
  std::string out;
  for (const std::string& line : lines.Lines()) {
    // The size test also keeps substr(2) within the line.
    if (line == "CURR:" || line == "DONE" || line.size() <= 2) continue;
    out += line.substr(2) + "\r\n";
  }
  return out;
}

std::string InfoText(const SoftwareRecord& software) {
  char text[256];
  std::snprintf(text, sizeof text, "%s:  %d\r\n%s:  %d\r\n%s:  %f", LangText(LANG_TEMPLATE),
                int(software.templateVersion), LangText(LANG_LOGGER_TYPE), int(software.loggerType),
                LangText(LANG_FILE_VERSION), double(software.fileVersion));
  return text;
}
