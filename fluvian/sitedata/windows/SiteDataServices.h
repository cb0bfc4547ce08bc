#pragma once
#include "fluvian/services/SiteDataServices.h"

// Binds the entries that the site data's windows serve.
void BindSiteDataServices(SiteDataServices& services);
