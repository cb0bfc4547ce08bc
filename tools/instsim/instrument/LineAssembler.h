#pragma once
// Cuts the bytes the program sends into command lines. The program ends a command with
// LF CR, "?RPTOYOU" with CR LF and its upload header lines with LF CR; any run of CR and LF
// ends a line, and empty lines are dropped.
#include <string>
#include <string_view>
#include <vector>

namespace instsim {

class LineAssembler {
 public:
  // The lines completed by these bytes, without their line ends.
  std::vector<std::string> Feed(std::string_view bytes);
  // Bytes received since the last complete line.
  const std::string& Pending() const { return pending_; }
  void Clear() { pending_.clear(); }

 private:
  std::string pending_;
};

}  // namespace instsim
