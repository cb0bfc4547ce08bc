#pragma once
// The program directory: where the files kept beside the program live. It is the
// directory of the executable, unless FLUVIAN_HOME names another.
#include <string>

#include "platform/system/PathText.h"

namespace platform {

// Full path of the running executable (/proc/self/exe), or "" when unknown.
FilePath ExecutablePath();
// FLUVIAN_HOME when set, else the directory part of `programPath` (cut at its last '/';
// "" when it has none).
FilePath ProgramDirectoryFor(const FilePath& programPath);

}  // namespace platform
