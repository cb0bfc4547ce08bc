#include "fluvian/programming/windows/ProgrammingServices.h"

void BindProgrammingServices(ProgrammingServices&) {}
