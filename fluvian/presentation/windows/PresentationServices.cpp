#include "fluvian/presentation/windows/PresentationServices.h"

#include "fluvian/presentation/ReportChoices.h"
#include "fluvian/presentation/windows/ChannelTableWindow.h"
#include "fluvian/presentation/windows/GraphSetupWindow.h"
#include "fluvian/presentation/windows/ReportWindow.h"

void BindPresentationServices(PresentationServices& services) {
  services.openGraphSetup = [](const std::string& path, const std::string& secondPath) {
    auto* window = new GraphSetupWindow();
    if (!window->Init(path, secondPath)) {
      delete window;
      return false;
    }
    ShowWindow(window);
    return true;
  };
  PresentationServices* bound = &services;
  services.openReportWindow = [bound](const std::string& path, int kind, bool twoSources, const std::string& secondPath,
                                      bool automatic) {
    OpenReportWindow(path, kind, twoSources, secondPath, automatic, bound->automaticReportLog);
  };
  services.reportWindowOpen = [] { return IsReportBusy(); };
  services.showChannelTable = [](const std::string& path, bool editable) { ShowChannelTable(path, editable); };
}
