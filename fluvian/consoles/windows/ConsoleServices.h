#pragma once
#include "fluvian/services/ConsoleServices.h"

// Binds the entries that the consoles' windows serve.
void BindConsoleServices(ConsoleServices& services);
