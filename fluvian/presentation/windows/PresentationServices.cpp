#include "fluvian/presentation/windows/PresentationServices.h"

#include "fluvian/presentation/windows/GraphSetupWindow.h"

void BindPresentationServices(PresentationServices& services) {
  services.openGraphSetup = [](const std::string& path, const std::string& secondPath) {
    auto* window = new GraphSetupWindow();
    if (!window->Init(path, secondPath)) {
      delete window;
      return false;
    }
    WindowManager->Add(window);
    return true;
  };
}
