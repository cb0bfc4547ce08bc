#pragma once
// The program directory, from which the files kept beside the program are found.
#include <string>

// Sets it from the program's own path (FLUVIAN_HOME, when set, takes its place).
void SetProgramDir(const std::string& programPath);
// Without a trailing '/'.
const std::string& GetProgramDir();
