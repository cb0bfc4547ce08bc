/*
 * Fills the service table with functions that open the graph setup, report and channel table
 * windows. The report entry keeps a pointer to the table, so the table must stay in place as long
 * as the entry can be called.
 */
#include "fluvian/presentation/windows/PresentationServices.h"

#include "fluvian/presentation/ReportChoices.h"
#include "fluvian/presentation/windows/ChannelTableWindow.h"
#include "fluvian/presentation/windows/GraphSetupWindow.h"
#include "fluvian/presentation/windows/ReportWindow.h"

void BindPresentationServices(PresentationServices& services) {
  services.openGraphSetup = [](const platform::FilePath& path, const platform::FilePath& secondPath) {
    auto* window = new GraphSetupWindow();
    if (!window->Init(path, secondPath)) {
      delete window;
      return false;
    }
    ShowWindow(window);
    return true;
  };
  // The log is read at each call, so one set after binding is still used.
  PresentationServices* bound = &services;
  services.openReportWindow = [bound](const platform::FilePath& path, int kind, bool twoSources,
                                      const platform::FilePath& secondPath, bool automatic) {
    OpenReportWindow(path, kind, twoSources, secondPath, automatic, bound->automaticReportLog);
  };
  services.reportWindowOpen = [] { return IsReportBusy(); };
  services.showChannelTable = [](const platform::FilePath& path, bool editable) { ShowChannelTable(path, editable); };
}
