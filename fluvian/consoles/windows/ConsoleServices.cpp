#include "fluvian/consoles/windows/ConsoleServices.h"

#include "fluvian/consoles/windows/ConsoleWindows.h"
#include "fluvian/link/windows/Rs232SetupWindow.h"

void BindConsoleServices(ConsoleServices&) {
  Connections().loggerConsole = [](LoggerType type, int carrierCheck) -> ZafWindow* {
    return new LoggerConsoleWindow(type, carrierCheck);
  };
}
