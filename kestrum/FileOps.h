#pragma once
// The file operations and questions that the relocation needs, behind small interfaces so
// that the engine runs and is tested without windows and with injected faults.
#include <dirent.h>

#include <cstdint>
#include <string>

#include "platform/system/PathText.h"

namespace kestrum {

enum ShellStatus {
  kShellSuccess = 0,
  kShellInvalidArgument = 1,
  kShellRenamed = 2,
  kShellDeleteFailed = 3,
  kShellAccessDenied = 4,
  kShellFileNotFound = 5,
  kShellPathNotFound = 6,
  kShellOutOfMemory = 7,
  kShellDllNotFound = 8,
  kShellUnspecified = 9,
  kShellUndefined = 10,
};
std::string GetShellStatusText(int status);
// An errno value as a shell status.
int MapShellError(int err);

class ReorgFileOps {
 public:
  virtual ~ReorgFileOps() = default;
  // Copies a file without ever overwriting: when `to` exists the copy takes a new free
  // name beside it, reported in `newName` with status kShellRenamed. Contents, mode and
  // modification time are kept. Killed midway, no half-written file carries `to`'s name.
  virtual int CopyFile(const platform::FilePath& from, const platform::FilePath& to, platform::FilePath& newName);
  // Renames without ever replacing: when `to` exists the entry takes a new free name,
  // reported in `newName` with status kShellRenamed.
  virtual int RenameFile(const platform::FilePath& from, const platform::FilePath& to, platform::FilePath& newName);
  // Removes a file for good.
  virtual int DeleteFile(const platform::FilePath& path);
  // Bytes available to this user on the file system that holds `path`.
  virtual bool FreeSpace(const platform::FilePath& path, uint64_t& bytes);
  // Opens a directory for listing; null with errno set when it cannot be read.
  virtual DIR* OpenDirectory(const platform::FilePath& dir);
};

// The questions and notices the relocation shows while it runs.
class ReorgPrompts {
 public:
  virtual ~ReorgPrompts() = default;
  virtual bool AskYesNo(const std::string& text) = 0;  // question icon
  virtual void Inform(const std::string& text) = 0;    // information icon
  virtual void Exclaim(const std::string& text) = 0;   // exclamation icon
};

// "name (2).ext", "name (3).ext", ...: the first name beside `path` that is free.
platform::FilePath FreeNameBeside(const platform::FilePath& path);

}  // namespace kestrum
