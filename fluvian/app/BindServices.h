#pragma once
// Binds every subsystem's services, and the main window's status line as the display of
// the current data directory.
#include "fluvian/services/Services.h"

void BindServices(Services& services);
