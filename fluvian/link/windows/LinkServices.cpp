#include "fluvian/link/windows/LinkServices.h"

#include "fluvian/link/InstrumentLink.h"

void BindLinkServices(LinkServices& services) { services.closePort = ClosePort; }
