#pragma once
// The event log of a reorganization: "ReorganizerLog.txt" in the main program's
// directory (the previous run's log kept as "ReorganizerLog.txt.old"), one time-stamped
// line per step at the levels ERRO, WARN and INFO, with the errors and warnings counted
// for the completion page.
//
// One thread at a time writes: the wizard before and after a relocation, the worker
// during it. The counts are atomic only so that the GUI may read them at any time.
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/system/PathText.h"
#include "platform/system/TextFormat.h"

namespace kestrum {

// What the program's version resource held: product name and versions, compiled in.
// `file` empty means this program; any other file has none here, giving "".
std::string GetVersionInfoString(const platform::FilePath& file, const std::string& key);

class CReorgLog {
 public:
  enum OpenError {
    kNoError = 0,
    kNoProgramDir = 1,
    kProgramDirMissing = 2,
    kLibraryInitFailed = 3,
    kOpenFailed = 4,
  };

  static CReorgLog& GetInstance();
  static std::string GetErrorText(int code);

  CReorgLog() = default;
  ~CReorgLog();
  CReorgLog(const CReorgLog&) = delete;
  CReorgLog& operator=(const CReorgLog&) = delete;

  int Open();
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  void Error(const std::string& text);
  void Warning(const std::string& text);
  void Info(const std::string& text);

  const platform::FilePath& GetFileName() const { return fileName_; }
  int ErrorCount() const { return errors_.load(); }
  int WarningCount() const { return warnings_.load(); }
  // Closes the file and sets both counts to 0, as deleting the log does.
  void Reset();

 private:
  void WriteLine(const char* level, const std::string& text);

  platform::FilePath fileName_;
  FILE* file_ = nullptr;
  std::atomic<int> errors_{0};
  std::atomic<int> warnings_{0};
};

// printf-style text for the log and the messages; the format is always one of ours.
using platform::Format;

}  // namespace kestrum
