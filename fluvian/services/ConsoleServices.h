#pragma once
// What the shell and the other subsystems' windows use of the consoles' and schedules'
// windows. The entries are bound by BindConsoleServices; one left empty shows "Funktion
// ej inlaggd" where a user reaches it.
#include <functional>

struct ConsoleServices {
  // The rain-gauge logger's port window (the wait cursor is on when it is called).
  std::function<void()> openRainGaugePortWindow;
  // "DOWNLOAD_WIN" over the opener's link (the logger console, the speed transfer);
  // a model without the since-last download (a Q1D) offers none. Its closing posts
  // EV_DOWNLOAD_CLOSED to the opener.
  std::function<void(int loggerType)> openDownloadWindow;
  // The data transfer unit's window over the port window's open link: mode 2 "RP_PDXI_WIN",
  // 3 "RP_PDXII_WIN" (the port window's modes).
  std::function<void(int mode)> openTransferUnitWindow;
  // The logger console on the current link, once a connection's password is settled
  // (carrierCheck 0 on a cable), posted so that the connecting window is its opener.
  std::function<void(int loggerType, int carrierCheck)> openLoggerConsole;
  // "SCHEDULE_WIN".
  std::function<void()> openScheduleWindow;
  // "MODEM_SETUP_WIN" in mode 1 (settings, then call-in reporting).
  std::function<void()> openModemReportSetup;

  // The speed operations of the main window's speed bar: connect on the saved port,
  // identify, ask for the password.
  std::function<void()> speedStatus, speedTransfer, speedEvents;
  // The password was accepted (security goes back on afterwards) or is not needed: run
  // the pending speed operation.
  std::function<void(bool resecureAfter)> runPendingSpeedOperation;
  // A speed operation's window closed, or its password prompt was left: security back on
  // when it was switched off, port closed.
  std::function<void(bool resecureAfter)> endSpeedOperation;
  // The main window's timer tick (the speed operation waits for the port to settle).
  std::function<void()> speedTick;
};
