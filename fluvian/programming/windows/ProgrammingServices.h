#pragma once
#include "fluvian/services/ProgrammingServices.h"

// Binds the entries that the program windows serve.
void BindProgrammingServices(ProgrammingServices& services);
