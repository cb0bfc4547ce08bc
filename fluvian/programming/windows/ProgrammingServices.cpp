/*
 * Fills two service entries with functions that open the program windows. A null image opens
 * nothing; otherwise the remote window works on its own copy of it.
 */
#include "fluvian/programming/windows/ProgrammingServices.h"

#include "fluvian/programming/windows/ProgramEditorWindow.h"
#include "fluvian/programming/windows/RemoteProgramWindow.h"
#include "fluvian/shell/windows/WindowPattern.h"

void BindProgrammingServices(ProgrammingServices& services) {
  services.openTemplateModelWindow = [] { OpenWindow(new TemplateModelWindow()); };
  services.openRemoteProgramWindow = [](const ProgramImage* image, int loggerType) {
    if (image) OpenWindow(new RemoteProgramWindow(*image, loggerType));
  };
}
