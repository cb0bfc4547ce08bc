#include "fluvian/link/windows/LinkServices.h"

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/ModemWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"

void BindLinkServices(LinkServices& services) {
  services.closePort = ClosePort;
  services.openDirectPortWindow = [](int mode) { WindowManager->Add(new Rs232SetupWindow(mode)); };
  services.openModemWindow = [] { WindowManager->Add(new ModemWindow()); };
}
