#pragma once
// What the shell and the other subsystems' windows use of the instrument link's windows.
// The entries are bound by BindLinkServices; one left empty shows "Funktion ej inlaggd"
// where a user reaches it.
#include <functional>
#include <string>

struct LinkServices {
  // "RS232_SETUP_WIN": 1 instrument, 2 PDX-I unit, 3 PDX-II unit.
  std::function<void(int mode)> openDirectPortWindow;
  // "MODEM_WIN".
  std::function<void()> openModemWindow;
  // "PHONE_WIN" on the caller's number and description; posted as an add from the
  // caller's handler, so the caller is its opener and gets EV_PHONE_CHOSEN.
  std::function<void(std::string* number, std::string* description)> openPhoneBook;
  // "MODEM_SETUP_ADV_WIN" on the caller's port, init string and time-out, posted the same way.
  std::function<void(int port, std::string* initString, int* timeoutSecs)> openModemAdvanced;
  // Closes the current link, when there is one.
  std::function<void()> closePort;
  // Ends a cancel request (Esc) with the operation it was made in.
  std::function<void()> endCancelRequest;
  // "PASSWORD_WIN" on the current link (three tries), posted so that the caller is its
  // opener and gets its result (EV_PASSWORD_OK, EV_NO_PASSWORD, EV_PASSWORD_FAILED, ...).
  std::function<void()> openPasswordWindow;
  // "SECURITY_WIN" on the current link, posted the same way; *reSecure (which must outlive
  // the window) says afterwards whether security goes back on when the console closes.
  std::function<void(int* reSecure)> openSecurityWindow;
};
