/*
 * Gives tests their file and path helpers, a byte comparison and a look at the process's own
 * memory mappings. SameBytes finds the first difference and has HexDump print the same range of
 * both inputs, so the two dumps can be read side by side. MakeDirs throws when a directory cannot
 * be made, while ReadFile gives an empty string for a file it cannot open.
 */
#include "platform/testsupport/TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/PathText.h"

namespace testsupport {
const std::vector<UnreadableKind>& UnreadableKinds() {
  // The order matters, since kUnreadableDangling picks the link by its index 2. A failed ASSERT
  // leaves only the lambda, not the test that called it.
  static const std::vector<UnreadableKind> kinds = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p; }, "FIFO"},
      {"directory", [](const std::string& p) { MakeDirs(p); }, "directory"},
      {"dangling link", [](const std::string& p) { ASSERT_EQ(::symlink((p + "-gone").c_str(), p.c_str()), 0) << p; },
       "No such file"},
  };
  return kinds;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), std::streamsize(data.size()));
}

void MakeDirs(const std::string& path) { std::filesystem::create_directories(path); }

std::string LongDirectory(const std::string& dir, size_t length) {
  std::string path = dir + "/\xC3\xA5 ";  // "å " in UTF-8
  size_t name = 3;
  while (path.size() < length) {
    // A slash goes in only when another byte will follow it, so the path never ends in one and
    // still comes out at the exact length.
    if (name >= 100 && path.size() + 1 < length) {
      path += '/';
      name = 0;
    } else {
      path += 'x';
      ++name;
    }
  }
  MakeDirs(path);
  return path;
}

std::string Shown(const std::string& path) { return platform::ShownPath(platform::FilePath(path)).Bytes(); }

std::string SourcePath(std::string_view rel) {
  const char* src = std::getenv("FLUVIAN_SOURCE_DIR");
  return std::string(src ? src : ".") + "/" + std::string(rel);
}

std::string HexDump(std::string_view data, size_t from, size_t count) {
  std::string out;
  // npos is tested first because adding to it wraps round: 32 + npos is 31.
  size_t end = count == std::string::npos || from + count > data.size() ? data.size() : from + count;
  char buf[32];
  // Rows start at multiples of 16: from 40 begins at row 32, with the hex of bytes 32 to 39 left
  // blank.
  for (size_t row = from - from % 16; row < end; row += 16) {
    std::snprintf(buf, sizeof buf, "%08zx ", row);
    out += buf;
    for (size_t i = row; i < row + 16; ++i) {
      if (i < end && i >= from) {
        std::snprintf(buf, sizeof buf, " %02x", unsigned(static_cast<unsigned char>(data[i])));
        out += buf;
      } else {
        out += "   ";
      }
    }
    out += "  |";
    for (size_t i = row; i < row + 16 && i < end; ++i) {
      unsigned char c = data[i];
      out += i >= from && c >= 32 && c < 127 ? char(c) : '.';
    }
    out += "|\n";
  }
  return out;
}

::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  // A difference at 100 shows bytes 68 to 147 of each side.
  size_t from = i > 32 ? i - 32 : 0;
  return ::testing::AssertionFailure() << "bytes differ at offset " << i << " (expected " << expected.size()
                                       << " bytes, got " << actual.size() << ")\nexpected:\n"
                                       << HexDump(expected, from, 80) << "actual:\n"
                                       << HexDump(actual, from, 80);
}

MemoryMapping MappingOf(const void* addr) {
  const auto at = reinterpret_cast<uintptr_t>(addr);
  std::ifstream smaps("/proc/self/smaps");
  MemoryMapping found;
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t lo = 0, hi = 0;
    char dash = 0;
    std::istringstream head(line);
    // Only a mapping's first line holds two hex numbers joined by a dash; the lines after it
    // describe that mapping.
    if (head >> std::hex >> lo >> dash >> hi && dash == '-') {
      inside = at >= lo && at < hi;
      if (inside) head >> found.permissions;
      continue;
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) {
      // The added blank lets dd, the kernel's mark for memory left out of core dumps, match as a
      // whole word at the line's end too.
      found.leftOutOfCore = (line + " ").find(" dd ") != std::string::npos;
      return found;
    }
  }
  return found;
}

}  // namespace testsupport
