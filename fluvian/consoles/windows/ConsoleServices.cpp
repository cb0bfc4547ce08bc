/*
 * Fills a ConsoleServices table with functions that create console windows on demand, and ties the
 * speed entries to one shared speed operation. A speed entry starts the operation, and a timer
 * then runs until a tick returns true or finds it no longer connecting. The operation's own
 * callbacks open the windows and hold the activity scope. BindConsoleServices must run before the
 * entries it sets are called.
 */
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

// The speed operation and the main window's timer that lets the port settle.
struct SpeedBinding {
  // The callbacks keep raw pointers to this object and to the table, so neither may move or go
  // away while the operation can still call back.
  explicit SpeedBinding(const ConsoleServices* bound)
      : operation({[] { CallService(AppServices().link.openPasswordWindow); },
                   [](const std::string& reply) { OpenWindow(new EventLogWindow(reply)); },
                   [](LoggerType type) { OpenWindow(new CurrentStatusWindow(type)); },
                   [bound](LoggerType type) {
                     // Looked up at call time, so an entry replaced after binding is the one used.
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
    // A refused start leaves a timer that is already running untouched.
    if (!operation.Start(op)) return;
    StopTimer();
    timer = std::make_unique<ZafTimer>(TIMER_ON, 100);
    if (zafEventManager) zafEventManager->Add(timer.get());
    if (ZafWindow* main = MainWin()) timer->Event(ZafEvent(S_ADD_OBJECT, main));
  }
  void Tick() {
    // Tick runs first, so the state compared is the one it leaves behind.
    if (operation.Tick(platform::CurrentClock().TickCount()) ||
        operation.CurrentState() != SpeedOperation::State::Connecting)
      StopTimer();
  }
  void StopTimer() {
    // The event manager was given the bare pointer, so it must let go before the timer is deleted.
    if (timer && zafEventManager) zafEventManager->Subtract(timer.get());
    timer.reset();
  }

  std::unique_ptr<ActivityScope> activity;
  SpeedOperation operation;
  std::unique_ptr<ZafTimer> timer;
};

}  // namespace

void BindConsoleServices(ConsoleServices& services) {
  services.openScheduleWindow = [] { ShowWindow(new ScheduleWindow()); };
  services.openModemReportSetup = [] { ShowWindow(new ModemSetupWindow(1)); };
  services.openDownloadWindow = [](int loggerType) { ShowWindow(new DownloadWindow(1, loggerType)); };
  services.openRainGaugePortWindow = [] { ShowWindow(new RainGaugePortWindow()); };
  services.openTransferUnitWindow = [](int mode) {
    if (mode == 3)
      ShowWindow(new TransferUnit2Window());
    else
      ShowWindow(new TransferUnitWindow());
  };

  services.openLoggerConsole = [](LoggerType type, int carrierCheck) {
    OpenWindow(new LoggerConsoleWindow(type, carrierCheck));
  };

  // Six entries share this binding, which lives until the last of them is replaced or destroyed;
  // its destructor then stops the timer.
  auto speed = std::make_shared<SpeedBinding>(&services);
  services.speedStatus = [speed] { speed->Start(SpeedOperation::STATUS); };
  services.speedTransfer = [speed] { speed->Start(SpeedOperation::TRANSFER); };
  services.speedEvents = [speed] { speed->Start(SpeedOperation::EVENTS); };
  services.speedTick = [speed] { speed->Tick(); };
  services.runPendingSpeedOperation = [speed](bool resecureAfter) { speed->operation.PasswordResult(resecureAfter); };
  services.endSpeedOperation = [speed](bool) { speed->operation.End(); };
}
