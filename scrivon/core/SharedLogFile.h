#pragma once
// A debug log file shared by every logger object attached to it. Logs are found by the
// file they write or by their numeric id, and live while at least one object holds a
// reference. Every operation runs under the log's own lock; the process-wide list of
// logs has a lock of its own, always taken before a log's lock, never after it.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/system/Files.h"

namespace scrivon {

// The id of the calling thread as the log headers show it.
uint32_t CurrentThreadId();

// True when both texts name the same file: equal once made absolute and normalized, or
// the same existing regular file under two names. A symbolic link is never taken for
// its target. File names differ by case on this system, so case counts.
bool SameLogPath(const platform::FilePath& a, const platform::FilePath& b);

// Opens a log file for writing, emptied: only a regular file at an absolute path, not
// reached through a link at its name, never waiting (a FIFO) and never one of the
// kernel's own files. nullptr when refused or when it cannot be opened.
FILE* OpenLogFileForWriting(const platform::FilePath& path);

class CSharedLogFile {
 public:
  static constexpr uint64_t kBytesPerMB = 1048576;

  // The log whose file is `path`, or a new one appended to the list, with one
  // reference taken for the caller before the list is released; then its file is
  // opened (see OpenFile) in the same step, so that two first opens of one file at
  // once make one log, not two logs emptying each other's file.
  static CSharedLogFile* FindOrCreateAndOpen(const platform::FilePath& path, bool& opened);
  // The log with that id with one reference taken for the caller, or nullptr.
  static CSharedLogFile* FindById(uint32_t id);

  // The release that drops the last reference takes the log out of the list, closes
  // its file and deletes it.
  void Release();

  // For an object already attached: true when the file is open on `path`, or was
  // closed and now is (see OpenFile); false when it is open on another file or the
  // open fails.
  bool OpenFileIfClosed(const platform::FilePath& path);
  // Closes the file and opens the remembered path again, empty.
  bool Reopen();
  bool CloseFile();
  bool IsOpen();
  bool Start();
  bool Stop();
  bool IsStarted();
  bool SetMaxSizeMB(uint32_t mb);
  uint32_t GetMaxSizeMB();
  platform::FilePath GetPath();
  uint32_t GetId() const { return id_; }
  // Writes the header line, the text and its line end(s) as one unit. When the
  // message bytes written since the file was opened pass the limit, the file starts
  // again empty after this message.
  bool WriteMessage(std::string_view text);

 private:
  explicit CSharedLogFile(uint32_t id) : id_(id) {}
  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(lock_); }
  ~CSharedLogFile() = default;
  void CloseLocked();
  // Under the list lock.
  static CSharedLogFile* FindLocked(const platform::FilePath& path);
  // OpenFile: opens `path` for writing, emptying it, unless the file is already open on
  // that path. Only absolute paths are taken: the server does not share its clients'
  // working directories. A file that belongs to another log is refused, since opening
  // it would empty that log's messages. Under the list lock.
  bool OpenFileLocked(const platform::FilePath& path);
  // Under this log's lock only; the caller has made sure the file is this log's.
  bool OpenOwnFile(const platform::FilePath& path);
  friend struct LogList;

  std::recursive_mutex lock_;
  platform::TextFileWriter file_;
  platform::FilePath path_;
  uint64_t total_ = 0;  // wide, so a limit of thousands of megabytes is still reached
  uint32_t maxSizeMB_ = 1;
  bool started_ = false;
  const uint32_t id_;

  // Guarded by the list lock.
  uint32_t refs_ = 0;
  CSharedLogFile* prev_ = nullptr;
  CSharedLogFile* next_ = nullptr;
};

}  // namespace scrivon
