#include "fluvian/consoles/windows/ConsoleServices.h"

#include <memory>

#include "fluvian/consoles/SpeedOperation.h"
#include "fluvian/consoles/windows/ConsoleWindows.h"
#include "fluvian/consoles/windows/DownloadWindow.h"
#include "fluvian/consoles/windows/ModemReportWindows.h"
#include "fluvian/consoles/windows/RainGaugeWindows.h"
#include "fluvian/consoles/windows/ScheduleWindows.h"
#include "fluvian/consoles/windows/TransferUnitWindow.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"
#include "platform/system/Clock.h"

namespace {

void Post(ZafWindow* window) { EventManager->Put(ZafEvent(EV_ADD_OBJECT, window)); }

// The speed operation and the main window's timer that lets the port settle.
struct SpeedBinding {
  explicit SpeedBinding(const ConsoleServices* bound)
      : operation({[] { CallService(AppServices().link.openPasswordWindow); },
                   [](const std::string& reply) { Post(new EventLogWindow(reply)); },
                   [](LoggerType type) { Post(new CurrentStatusWindow(type)); },
                   [bound](LoggerType type) {
                     bound->openDownloadWindow(type);
                     return true;
                   },
                   [this](bool on) {
                     if (on)
                       activity = std::make_unique<ActivityScope>();
                     else
                       activity.reset();
                   }}) {}
  ~SpeedBinding() { StopTimer(); }

  void Start(SpeedOperation::Op op) {
    if (!operation.Start(op)) return;
    StopTimer();
    timer = std::make_unique<ZafTimer>(TIMER_ON, 100);
    if (zafEventManager) zafEventManager->Add(timer.get());
    if (ZafWindow* main = MainWin()) timer->Event(ZafEvent(S_ADD_OBJECT, main));
  }
  void Tick() {
    if (operation.Tick(platform::CurrentClock().TickCount()) ||
        operation.CurrentState() != SpeedOperation::State::Connecting)
      StopTimer();
  }
  void StopTimer() {
    if (timer && zafEventManager) zafEventManager->Subtract(timer.get());
    timer.reset();
  }

  std::unique_ptr<ActivityScope> activity;
  SpeedOperation operation;
  std::unique_ptr<ZafTimer> timer;
};

}  // namespace

void BindConsoleServices(ConsoleServices& services) {
  services.openScheduleWindow = [] {
    if (WindowManager) WindowManager->Add(new ScheduleWindow());
  };
  services.openModemReportSetup = [] {
    if (WindowManager) WindowManager->Add(new ModemSetupWindow(1));
  };
  services.openDownloadWindow = [](int loggerType) {
    if (WindowManager) WindowManager->Add(new DownloadWindow(1, loggerType));
  };
  services.openRainGaugePortWindow = [] {
    if (WindowManager) WindowManager->Add(new RainGaugePortWindow());
  };
  services.openTransferUnitWindow = [](int mode) {
    if (!WindowManager) return;
    if (mode == 3)
      WindowManager->Add(new TransferUnit2Window());
    else
      WindowManager->Add(new TransferUnitWindow());
  };

  services.openLoggerConsole = [](LoggerType type, int carrierCheck) {
    Post(new LoggerConsoleWindow(type, carrierCheck));
  };

  auto speed = std::make_shared<SpeedBinding>(&services);
  services.speedStatus = [speed] { speed->Start(SpeedOperation::STATUS); };
  services.speedTransfer = [speed] { speed->Start(SpeedOperation::TRANSFER); };
  services.speedEvents = [speed] { speed->Start(SpeedOperation::EVENTS); };
  services.speedTick = [speed] { speed->Tick(); };
  services.runPendingSpeedOperation = [speed](bool resecureAfter) { speed->operation.PasswordResult(resecureAfter); };
  services.endSpeedOperation = [speed](bool) { speed->operation.End(); };
}
