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
