#pragma once
// The frame of the program: menu, tool bar, speed bar, database bar and status fields;
// its Event is the central dispatch of menu and bar codes.
#include <functional>

#include "fluvian/shell/windows/WindowPattern.h"

// The windows and operations of other subsystems that the main window opens or runs.
// A target that is not bound shows "Funktion ej inlaggd".
struct MainWindowServices {
  std::function<void(int mode)> openDirectPortWindow;  // "RS232_SETUP_WIN": 1 instrument, 2 PDX-I, 3 PDX-II
  std::function<void()> openRainGaugePortWindow;
  std::function<void()> openModemWindow;          // "MODEM_WIN"
  std::function<void()> openTemplateModelWindow;  // "LOGGER_WIN"
  std::function<void(int mode)> openSiteBrowser;  // 0 open, 1 delete, 2 export to text
  std::function<void()> openFlowSimulator;        // "FLOW_SIM_WIN"
  std::function<void()> importSiteToDirectory;    // a site file into its directory
  std::function<void()> importSiteToDatabase;     // a site file into its database
  std::function<void()> openScheduleWindow;       // "SCHEDULE_WIN"
  std::function<void()> openModemReportSetup;     // "MODEM_SETUP_WIN" in mode 1
  std::function<void()> openDataDirWindow;        // "DATA_DIR_WIN"
  std::function<void()> speedStatus, speedTransfer, speedEvents;
  // Password accepted (resecure after) or not needed: run the pending speed operation.
  std::function<void(bool resecureAfter)> runPendingSpeedOperation;
  // A speed operation's window closed: security back on when asked, port closed.
  std::function<void(bool resecureAfter)> endSpeedOperation;
  std::function<void()> closePort;
  std::function<void()> clearCurrentLink;
  std::function<void()> showHelp;
};

enum SpeedOperation { SPEED_STATUS, SPEED_TRANSFER, SPEED_EVENTS };

class MainWindow : public ZafMDIWindow {
 public:
  explicit MainWindow(const MainWindowServices& services);
  ~MainWindow() override;
  const char* ClassName() const override { return "MainWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  int ToolBarBits() const { return toolBarBits_; }
  int DatabaseMode() const { return databaseMode_; }
  bool ResecureAfter() const { return resecureAfter_; }
  ZafToolBar* MainToolBar() const { return mainToolBar_; }
  ZafWindow* SpeedBar() const { return speedBar_; }
  ZafWindow* DatabaseBar() const { return databaseBar_; }
  bool ToolBarShown() const;
  bool SpeedBarShown() const;
  bool DatabaseBarShown() const;

 private:
  using Action = void (MainWindow::*)(int code);
  struct Route {
    int code;
    Action action;
  };
  static const Route kRoutes[];

  void SetMenuTexts();
  void BuildToolBar();
  void BuildSpeedBar();
  void BuildDatabaseBar();
  bool HasChild(ZafWindowObject* child) const;
  void NotInstalled();
  void Call(const std::function<void()>& target);
  void RunSpeed(SpeedOperation op);
  void HandleKey(const ZafEventStruct& event);

  void DirectPort(int code);
  void RainGauge(int code);
  void Modem(int code);
  void NotInstalledCode(int code);
  void TemplateModel(int code);
  void ExportSites(int code);
  void FlowSimulator(int code);
  void ImportToDirectory(int code);
  void ToggleToolBar(int code);
  void OpenSites(int code);
  void ToggleSpeedBar(int code);
  void SpeedCode(int code);
  void Schedule(int code);
  void ToggleLaptopKeys(int code);
  void ImportToDatabase(int code);
  void About(int code);
  void ModemReport(int code);
  void DeleteSites(int code);
  void DataDirs(int code);
  void Help(int code);
  void ClosePortCode(int code);
  void EndSpeed(int code);
  void RestoreSiteDatabase(int code);
  void PasswordAccepted(int code);
  void NoPassword(int code);
  void ToggleDatabaseMode(int code);

  MainWindowServices services_;
  ZafToolBar* mainToolBar_ = nullptr;
  ZafWindow* speedBar_ = nullptr;
  ZafWindow* databaseBar_ = nullptr;
  int databaseMode_ = 0;
  int toolBarBits_ = 0;
  bool resecureAfter_ = false;
};

// Shows the current data directory in "MAIN_STATUS_VER" of "MAIN_WIN".
void ShowDataDirStatus(const std::string& directory);
// The about notice of the help menu.
std::string AboutNotice();
