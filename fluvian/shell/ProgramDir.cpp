#include "fluvian/shell/ProgramDir.h"

#include "platform/system/ProgramDirectory.h"

namespace {
platform::FilePath programDir;
}

void SetProgramDir(const platform::FilePath& programPath) {
  programDir = platform::FilePath(platform::ProgramDirectoryFor(programPath.Utf8()));
}

const platform::FilePath& GetProgramDir() { return programDir; }
