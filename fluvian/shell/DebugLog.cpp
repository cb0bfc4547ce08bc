/*
 * Builds log entries in a pending text and writes them, each under a time stamp, to a file that
 * restarts when it grows too large. The Append calls add to the pending text, Commit writes or
 * drops it, and WriteEntry does the output and keeps the byte count. When the count passes the
 * maximum, Commit closes and reopens the same path, which empties the file. Appended text is
 * collected only while a file is open.
 */
#include "fluvian/shell/DebugLog.h"

#include <cstring>

#include "platform/system/Clock.h"

namespace {

// The log is a text file with CR LF line ends. The byte
// count follows the texts' own lengths, one per line end.
void Put(FILE* f, const std::string& text) {
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    std::fwrite(text.data() + start, 1, i - start, f);
    std::fputs("\r\n", f);
    start = i + 1;
  }
  std::fwrite(text.data() + start, 1, text.size() - start, f);
}

}  // namespace

DebugLog::~DebugLog() { Close(); }

bool DebugLog::Open(const platform::FilePath& path) {
  if (path.empty()) return false;
  if (file_) {
    // Opening the path already in use keeps the file and its contents; another path closes the
    // current log first.
    if (path == path_) return true;
    Close();
  }
  written_ = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  path_ = path;
  pending_.clear();
  pending_.reserve(1000);
  WriteStart();
  return true;
}

bool DebugLog::Close() {
  if (!file_) return true;
  internal_ = true;
  pending_ = "Log closed ";
  WriteEntry(pending_);
  pending_.clear();
  internal_ = false;
  std::fclose(file_);
  file_ = nullptr;
  pending_.shrink_to_fit();
  written_ = 0;
  path_ = {};
  return true;
}

DebugLog& DebugLog::AppendText(const std::string& text) {
  if (file_) {
    pending_ += text;
    if (separator_) pending_ += ' ';
  }
  return *this;
}

DebugLog& DebugLog::AppendInt(int32_t value) { return AppendText(std::to_string(value)); }

DebugLog& DebugLog::AppendUnsigned(uint32_t value) { return AppendText(std::to_string(value)); }

void DebugLog::Commit(int flags) {
  // Clearing wins when both flags are given, so 3 drops the entry unwritten.
  if (flags & COMMIT_CLEAR) {
    pending_.clear();
    return;
  }
  if (!(flags & COMMIT_WRITE) || pending_.empty()) return;
  if (!file_) {
    pending_.clear();
    return;
  }
  WriteEntry(pending_);
  pending_.clear();
  if (written_ > maxSize_ && !internal_) {
    // Close empties path_, so Open needs a copy made beforehand; its "wb" mode then truncates the
    // file, and the count restarts at 0.
    const platform::FilePath path = path_;
    Close();
    Open(path);
  }
}

void DebugLog::WriteStart() {
  internal_ = true;
  std::string start = "Fluvian log started or reset - Max Size(bytes): " + std::to_string(maxSize_) + " ";
  WriteEntry(start);
  internal_ = false;
}

void DebugLog::WriteEntry(const std::string& text) {
  platform::LocalTime t = platform::CurrentClock().Now();
  char line[96];
  int n = std::snprintf(line, sizeof line, "Time: %02d/%02d/%d %02d:%02d:%02d:%03d", t.month, t.day, t.year, t.hour,
                        t.minute, t.second, t.millisecond);
  Put(file_, std::string(line, size_t(n)) + "\n");
  written_ += uint64_t(n) + 1;
  Put(file_, text + "\n\n");
  written_ += text.size() + 2;
  std::fflush(file_);
}
