#include "fluvian/shell/ProgramDir.h"

#include "platform/system/ProgramDirectory.h"

namespace {
std::string programDir;
}

void SetProgramDir(const std::string& programPath) { programDir = platform::ProgramDirectoryFor(programPath); }

const std::string& GetProgramDir() { return programDir; }
