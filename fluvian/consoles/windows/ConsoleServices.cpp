#include "fluvian/consoles/windows/ConsoleServices.h"

#include "fluvian/consoles/windows/DownloadWindow.h"
#include "fluvian/consoles/windows/ScheduleWindows.h"
#include "fluvian/consoles/windows/TransferUnitWindow.h"

void BindConsoleServices(ConsoleServices& services) {
  services.openScheduleWindow = [] {
    if (WindowManager) WindowManager->Add(new ScheduleWindow());
  };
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
}
