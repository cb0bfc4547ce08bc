#pragma once
// The texts the console's windows show, save and print: the current readings (header
// and readings lines of "?CURR", refreshed in a cycle), and the event log and sample
// history as the instrument sends them.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

// The event log or sample history as displayed: every CR a blank, every LF a CR LF (the
// instrument ends its lines LF CR, so each line after the first starts with a blank), cut
// to at most max characters without splitting a line end.
std::string InstrumentLogText(std::string_view reply, size_t max = 10899);

// Turns lone LFs into CR LF and cuts to max characters without splitting a line end.
std::string CrLfText(std::string_view text, size_t max);

// The current readings window's two fields. Opening shows the header of the reply that
// opened the window; each refresh rewrites the readings, and every fifth the header.
class CurrentStatusView {
 public:
  static constexpr size_t kMax = 1999;
  void Open(std::string_view reply);
  // One successful "?CURR": true when a field changed (a reply that formats to no line
  // changes nothing, yet counts).
  bool Refresh(std::string_view reply);
  const std::string& Header() const { return header_; }
  const std::string& Readings() const { return readings_; }
  int RefreshCount() const { return refreshCount_; }
  // The ".sts" file: the header followed directly by the readings.
  std::string SavedText() const { return header_ + readings_; }
  // The printout: a rule of 50 dashes, the header, a second rule, the readings.
  std::string PrintText() const;

 private:
  // Formats the reply in the mode into the field; false when it gave no line.
  static bool Format(std::string_view reply, int mode, std::string& field);
  std::string header_, readings_;
  int refreshCount_ = 0;
};

// A chosen save name with the extension always appended (also when it ends so already).
inline platform::FilePath WithExtension(const platform::FilePath& path, const char* extension) {
  return platform::FilePath(path.Utf8() + extension);
}
