#pragma once
// What the shell and the other subsystems' windows use of the instrument link's windows.
// The entries are bound by BindLinkServices; one left empty shows "Funktion ej inlaggd"
// where a user reaches it.
#include <functional>

struct LinkServices {
  // "RS232_SETUP_WIN": 1 instrument, 2 PDX-I unit, 3 PDX-II unit.
  std::function<void(int mode)> openDirectPortWindow;
  // "MODEM_WIN".
  std::function<void()> openModemWindow;
  // Closes the current link, when there is one.
  std::function<void()> closePort;
  // The main window starts with no current link.
  std::function<void()> clearCurrentLink;
};

// Binds the entries that the link's windows serve.
void BindLinkServices(LinkServices& services);
