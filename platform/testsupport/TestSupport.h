#pragma once
// Helpers shared by the tests: private directories per test, file helpers and byte
// comparisons with a readable hex diff.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/PrivateDirs.h"

namespace testsupport {

// A fresh directory for one test, with HOME, XDG_CONFIG_HOME, FLUVIAN_HOME and TMPDIR
// pointing inside it; removed (and the variables restored) at the end.
using TestDirs = platform::PrivateDirs;

// What can lie where a regular file is expected and cannot be read: a FIFO (which a
// blocking open would wait on for good), a directory and a link that leads nowhere.
// `reason` is part of what the refusal says.
struct UnreadableKind {
  const char* name;
  void (*make)(const std::string& path);
  const char* reason;
};
inline constexpr int kUnreadableDangling = 2;  // the link to nothing, last of the three
const std::vector<UnreadableKind>& UnreadableKinds();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view data);
void MakeDirs(const std::string& path);
// `dir` followed by "/å x..." padded with 'x' (a '/' after every 100 characters, so that no
// name is too long), exactly `length` bytes long (at least `dir` and four more); the
// directories are made.
std::string LongDirectory(const std::string& dir, size_t length);
// A path (UTF-8) as windows and messages show it (Windows-1252).
std::string Shown(const std::string& path);
// Path of a file in the source tree, from the repository root.
std::string SourcePath(std::string_view rel);
std::string HexDump(std::string_view data, size_t from = 0, size_t count = std::string::npos);
// Equal bytes, or a failure that shows the first difference as hex around it.
::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual);

// The memory that holds addr, as /proc/self/smaps tells it: its permissions ("r--p") and
// whether core images leave it out.
struct MemoryMapping {
  std::string permissions;
  bool leftOutOfCore = false;
};
MemoryMapping MappingOf(const void* addr);

}  // namespace testsupport
