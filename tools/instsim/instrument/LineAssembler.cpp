/*
 * Splits a byte stream into lines, carrying an unfinished line over to the next call.
 */
#include "tools/instsim/instrument/LineAssembler.h"

namespace instsim {

std::vector<std::string> LineAssembler::Feed(std::string_view bytes) {
  std::vector<std::string> lines;
  for (char c : bytes) {
    if (c == '\n' || c == '\r') {
      if (!pending_.empty()) lines.push_back(std::move(pending_));
      // A moved-from string has unspecified contents, hence the explicit clear.
      pending_.clear();
    } else {
      pending_ += c;
    }
  }
  return lines;
}

}  // namespace instsim
