#pragma once
// The instrument's text replies as every subsystem reads them: their lines, and the
// current status ("?CURR", which a site file also keeps) as display lines.
#include <string>
#include <string_view>
#include <vector>

// The non-empty pieces of the text between CR and LF characters.
std::vector<std::string_view> SplitReplyLines(std::string_view text);

// Rewrites a "?CURR" reply into display lines: mode 0 the header lines, mode 1 the
// reading lines. Returns the number of lines.
int FormatCurrentStatus(std::string& text, int mode);
