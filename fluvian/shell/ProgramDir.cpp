/*
 * Keeps one process-wide program directory, which SetProgramDir must set before GetProgramDir is
 * of use.
 */
#include "fluvian/shell/ProgramDir.h"

#include "platform/system/ProgramDirectory.h"

namespace {
platform::FilePath programDir;
}

void SetProgramDir(const platform::FilePath& programPath) { programDir = platform::ProgramDirectoryFor(programPath); }

const platform::FilePath& GetProgramDir() { return programDir; }
