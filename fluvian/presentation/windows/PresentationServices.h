#pragma once
#include "fluvian/services/PresentationServices.h"

// Binds the entries that the presentation windows serve.
void BindPresentationServices(PresentationServices& services);
