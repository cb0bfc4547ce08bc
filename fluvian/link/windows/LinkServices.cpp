#include "fluvian/link/windows/LinkServices.h"

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/ModemWindows.h"
#include "fluvian/link/windows/PasswordWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"

void BindLinkServices(LinkServices& services) {
  services.closePort = ClosePort;
  services.endCancelRequest = EndCancelRequest;
  services.openDirectPortWindow = [](int mode) { WindowManager->Add(new Rs232SetupWindow(mode)); };
  services.openModemWindow = [] { WindowManager->Add(new ModemWindow()); };
  services.openPhoneBook = [](std::string* number, std::string* description) {
    EventManager->Put(ZafEvent(EV_ADD_OBJECT, new PhoneBookWindow(number, description)));
  };
  services.openModemAdvanced = [](int port, std::string* initString, int* timeoutSecs) {
    EventManager->Put(ZafEvent(EV_ADD_OBJECT, new ModemAdvancedWindow(port, initString, timeoutSecs)));
  };
  services.openPasswordWindow = [] { EventManager->Put(ZafEvent(EV_ADD_OBJECT, new PasswordWindow(3, true))); };
  services.openSecurityWindow = [](int* reSecure) {
    EventManager->Put(ZafEvent(EV_ADD_OBJECT, new SecurityWindow(reSecure)));
  };
}
