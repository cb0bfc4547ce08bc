/*
 * Fills a LinkServices table with the functions that open the link's windows and close its port,
 * so a caller needs only the table, not the window classes. Pointers passed to the phone book,
 * advanced and security entries go straight into the new windows and must outlive them.
 */
#include "fluvian/link/windows/LinkServices.h"

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/windows/ModemWindows.h"
#include "fluvian/link/windows/PasswordWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"

void BindLinkServices(LinkServices& services) {
  services.closePort = ClosePort;
  services.endCancelRequest = EndCancelRequest;
  services.openDirectPortWindow = [](int mode) { ShowWindow(new Rs232SetupWindow(mode)); };
  services.openModemWindow = [] { ShowWindow(new ModemWindow()); };
  services.openPhoneBook = [](std::string* number, std::string* description) {
    OpenWindow(new PhoneBookWindow(number, description));
  };
  services.openModemAdvanced = [](int port, std::string* initString, int* timeoutSecs) {
    OpenWindow(new ModemAdvancedWindow(port, initString, timeoutSecs));
  };
  services.openPasswordWindow = [] { OpenWindow(new PasswordWindow(3, true)); };
  services.openSecurityWindow = [](int* reSecure) { OpenWindow(new SecurityWindow(reSecure)); };
}
