#include "platform/system/ProgramDirectory.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace platform {

std::string ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, size_t(n));
}

std::string ProgramDirectoryFor(const std::string& programPath) {
  const char* home = std::getenv("FLUVIAN_HOME");
  if (home && *home) {
    std::string dir = home;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
  }
  auto slash = programPath.rfind('/');
  if (slash == std::string::npos) return {};
  return programPath.substr(0, slash);
}

}  // namespace platform
