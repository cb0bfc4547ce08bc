#pragma once
// The frame of the program: menu, tool bar, speed bar, database bar and status fields;
// its Event is the central dispatch of menu and bar codes. The windows of the other
// subsystems are reached through AppServices(); an entry not bound yet shows "Funktion
// ej inlaggd".
#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/system/PathText.h"

enum SpeedOperation { SPEED_STATUS, SPEED_TRANSFER, SPEED_EVENTS };

class MainWindow : public ZafMDIWindow {
 public:
  MainWindow();
  ~MainWindow() override;
  const char* ClassName() const override { return "MainWindow"; }
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  // The title and menu texts.
  static std::span<const FormText> Texts();
  // The codes of the menu, the tool bar, the speed bar and the database bar. The spare
  // codes do what their neighbours do; a layout may give them to an entry.
  enum : int {
    RS232_FLOW_METER = 10003,
    RS232_SAMPLER = 10004,
    RS232_PDX1 = 10005,
    RS232_PDX2 = 10006,
    RS232_RAIN = 10007,
    MODEM_FLOW_METER = 10008,
    MODEM_SAMPLER = 10009,
    SPARE_NOT_INSTALLED_1 = 10010,
    SPARE_NOT_INSTALLED_2 = 10011,
    TEMPLATE = 10012,
    EXPORT_SITE = 10013,
    FLOW_SIMULATOR = 10014,
    BAR_FLOW_METER = 10015,
    IMPORT_SITE = 10016,
    BAR_RAIN = 10017,
    BAR_Q1X = 10018,
    BAR_Q4A = 10019,
    BAR_PDX1 = 10020,
    BAR_PDX2 = 10021,
    SHOW_TOOL_BAR = 10023,
    OPEN_SITE = 10024,  // also the tool bar's
    SHOW_SPEED_BAR = 10025,
    SPEED_STATUS_BUTTON = 10026,
    SPEED_TRANSFER_BUTTON = 10027,
    SPEED_EVENTS_BUTTON = 10029,
    SCHEDULE = 10030,
    LAPTOP_KEYS = 10031,
    IMPORT_DATABASE = 10032,
    ABOUT = 10033,
    SPARE_ABOUT_1 = 10034,
    MODEM_REPORT = 10035,
    SPARE_OPEN_SITE = 10036,
    OPEN_DATABASE = 10037,
    DELETE_SITE = 10038,
    DELETE_DATABASE = 10039,
    DATA_DIRS = 10040,
    HELP_INDEX = 10041,
    SPARE_ABOUT_2 = 10666,
    SPARE_ABOUT_3 = 10667,
    BAR_MODEM = 10668,
    DATABASE_MODE = 10669,
    DB_BAR_OPEN = 10810,
    DB_BAR_IMPORT = 10811,
    SPARE_NOT_INSTALLED_3 = 10812,
    EXPORT_DATABASE = 10813,  // also the database bar's
    DB_BAR_HELP = 10814,
  };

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

  void BuildToolBar();
  void BuildSpeedBar();
  void BuildDatabaseBar();
  bool HasChild(ZafWindowObject* child) const;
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
  // The tool bar is bit 1 of the bar setting, the speed bar bit 2.
  bool BarShown(int bit) const { return toolBarBits_ == bit || toolBarBits_ == 3; }
  void ToggleBar(ZafWindowObject* bar, int bit);

  ZafToolBar* mainToolBar_ = nullptr;
  ZafWindow* speedBar_ = nullptr;
  ZafWindow* databaseBar_ = nullptr;
  int databaseMode_ = 0;
  int toolBarBits_ = 0;
  bool resecureAfter_ = false;
};

// Shows the current data directory in "MAIN_STATUS_VER" of "MAIN_WIN".
void ShowDataDirStatus(const platform::FilePath& directory);
// The about notice of the help menu.
std::string AboutNotice();
