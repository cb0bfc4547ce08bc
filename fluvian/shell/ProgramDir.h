#pragma once
// The program directory, from which the files kept beside the program are found.
#include <string>

#include "platform/system/PathText.h"

// Sets it from the program's own path (FLUVIAN_HOME, when set, takes its place).
void SetProgramDir(const platform::FilePath& programPath);
// Without a trailing '/'.
const platform::FilePath& GetProgramDir();
