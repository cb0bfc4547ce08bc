#pragma once
// The program directory: where the files kept beside the program live. It is the
// directory of the executable, unless FLUVIAN_HOME names another.
#include <string>

namespace platform {

// Full path of the running executable (/proc/self/exe), or "" when unknown.
std::string ExecutablePath();
// FLUVIAN_HOME when set, else the directory part of `programPath` (cut at its last '/';
// "" when it has none).
std::string ProgramDirectoryFor(const std::string& programPath);

}  // namespace platform
