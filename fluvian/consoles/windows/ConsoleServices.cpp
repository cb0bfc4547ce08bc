#include "fluvian/consoles/windows/ConsoleServices.h"

void BindConsoleServices(ConsoleServices&) {}
