#pragma once
// A size-limited, time-stamped text log. Entries are built from appended values and
// committed; the file starts afresh when it has grown past its maximum.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/system/PathText.h"

class DebugLog {
 public:
  static constexpr uint32_t kDefaultMaxSize = 1048576;
  enum CommitFlags : int { COMMIT_CLEAR = 1, COMMIT_WRITE = 2 };

  DebugLog() = default;
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  bool Open(const platform::FilePath& path);
  bool Close();
  DebugLog& AppendText(const std::string& text);
  DebugLog& AppendInt(int32_t value);
  DebugLog& AppendUnsigned(uint32_t value);
  void Commit(int flags);

  bool IsOpen() const { return file_ != nullptr; }
  uint64_t BytesWritten() const { return written_; }
  const std::string& Pending() const { return pending_; }
  // The maximum is at least 1024 bytes.
  void SetMaxSize(uint32_t bytes) { maxSize_ = bytes < 1024 ? 1024 : bytes; }
  uint32_t MaxSize() const { return maxSize_; }

 private:
  void WriteEntry(const std::string& text);
  void WriteStart();

  FILE* file_ = nullptr;
  platform::FilePath path_;
  std::string pending_;
  uint64_t written_ = 0;
  uint32_t maxSize_ = kDefaultMaxSize;
  bool separator_ = true;
  bool internal_ = false;
};
