/*
 * Reads the environment on each call, so a changed FLUVIAN_HOME takes effect at once; the path
 * passed in matters only without it.
 */
#include "platform/system/ProgramDirectory.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

FilePath ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no NUL, so the text's length comes from its result.
  return FilePath(std::string(buf, size_t(n)));
}

FilePath ProgramDirectoryFor(const FilePath& programPath) {
  const char* home = std::getenv("FLUVIAN_HOME");
  if (home && *home) {
    // Trailing '/' go, but a lone "/" stays the root.
    std::string dir = home;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return FilePath(std::move(dir));
  }
  const std::string& path = programPath.Utf8();
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return FilePath(path.substr(0, slash));
}

}  // namespace platform
