/*
 * Passes each group of the given Services to its subsystem's bind function, so main can fill the
 * AppServices() instance and the binding test a local one.
 */
#include "fluvian/app/BindServices.h"

#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/flow/windows/FlowServices.h"
#include "fluvian/link/windows/LinkServices.h"
#include "fluvian/presentation/windows/PresentationServices.h"
#include "fluvian/programming/windows/ProgrammingServices.h"
#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/windows/SiteDataServices.h"

void BindServices(Services& services) {
  // This hook is set apart from the Services object, whichever one is passed.
  SetDataDirDisplayHook(ShowDataDirStatus);
  BindSiteDataServices(services.siteData);
  BindLinkServices(services.link);
  BindConsoleServices(services.consoles);
  BindFlowServices(services.flow);
  BindPresentationServices(services.presentation);
  BindProgrammingServices(services.programming);
}
