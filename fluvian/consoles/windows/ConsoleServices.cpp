#include "fluvian/consoles/windows/ConsoleServices.h"

#include "fluvian/consoles/windows/DownloadWindow.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/consoles/windows/RainGaugeWindows.h"
#include "fluvian/consoles/windows/TransferUnitWindow.h"

void BindConsoleServices(ConsoleServices& services) {
  services.openDownloadWindow = [](int loggerType) {
    if (WindowManager) WindowManager->Add(new DownloadWindow(1, loggerType));
  };
  services.openTransferUnitWindow = [](int mode) {
    if (!WindowManager) return;
    if (mode == 3)
      WindowManager->Add(new TransferUnit2Window());
    else
      WindowManager->Add(new TransferUnitWindow());
  };
  // The port window shares its layout with the direct port window; without that layout
  // the entry stays unserved.
  services.openRainGaugePortWindow = [] {
    if (!WindowManager || !UiStorage || !UiStorage->File().Object("RS232_SETUP_WIN")) {
      ShowNotInstalled();
      return;
    }
    WindowManager->Add(new RainGaugePortWindow());
  };
}
