#include "fluvian/consoles/windows/ConsoleServices.h"

#include "fluvian/consoles/windows/DownloadWindow.h"

void BindConsoleServices(ConsoleServices& services) {
  services.openDownloadWindow = [](int loggerType) {
    if (WindowManager) WindowManager->Add(new DownloadWindow(1, loggerType));
  };
}
