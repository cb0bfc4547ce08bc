/*
 * Splits reply text into lines and turns a status reply into padded display lines.
 * FormatCurrentStatus takes the second character of a line as its kind, which together with the
 * mode decides whether and how the rest is shown.
 */
#include "fluvian/shell/ReplyText.h"

std::vector<std::string_view> SplitReplyLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Runs one step past the last character so that a final piece without a line end is kept too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (i > start) lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

int FormatCurrentStatus(std::string& text, int mode) {
  if (text.empty()) return 0;
  // The split lines are views into this copy, so text can be cleared and refilled while they are
  // read.
  std::string copy = text;
  text.clear();
  int count = 0;
  for (std::string_view line : SplitReplyLines(copy)) {
    if (line.size() >= 41 || line == "CURR:" || line == "DONE") continue;
    char kind = line.size() > 1 ? line[1] : '\0';
    std::string_view body = line.size() > 2 ? line.substr(2) : std::string_view();
    size_t tab = body.find('\t');
    std::string_view first = body.substr(0, tab);
    std::string_view rest = tab == std::string_view::npos ? std::string_view() : body.substr(tab + 1);
    auto padded = [](std::string_view s, size_t w) {
      std::string out(s);
      if (out.size() < w) out.append(w - out.size(), ' ');
      return out;
    };
    std::string shown;
    switch (kind) {
      case '0':
        if (mode == 0) shown = std::string(first) + "  " + std::string(rest);
        break;
      case '1':
        if (mode == 0 && !body.empty() && body[0] != '*') shown = std::string(body.substr(0, 3));
        break;
      case '2':
      case '6':
        // With first "Level" and rest "2.5", 14 blanks follow the name and the value starts at
        // column 20.
        if (mode == 0) shown = padded(first, 19) + std::string(rest);
        break;
      case '3':
      case '4':
      case '7':
        if (mode == 0) shown = std::string(body);
        break;
      case '5':
        if (mode == 1) {
          std::string r(rest);
          size_t t = r.find('\t');
          if (t != std::string::npos) r[t] = ' ';
          shown = padded(first, 19) + r;
        }
        break;
      default:
        // Other kinds are shown whole in both modes.
        shown = std::string(line);
        break;
    }
    if (shown.empty()) continue;
    text += padded(shown, 33) + "\n";
    ++count;
  }
  return count;
}
