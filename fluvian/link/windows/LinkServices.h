#pragma once
#include "fluvian/services/LinkServices.h"

// Binds the entries that the link's windows serve.
void BindLinkServices(LinkServices& services);
