#pragma once
// "SITE_MAIN_WIN": one site file, or one site database with its edit copy: its settings,
// events, status and information, and the way to its graphs, reports and tables.
#include <span>
#include <string>

#include "fluvian/shell/windows/WindowPattern.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

class SiteFile;

class SiteMainWindow : public FormWindow {
 public:
  SiteMainWindow();
  static std::span<const FormText> Texts();

  // mode 0 a site file, 1 a database (path in MERGE) with its edit copy. False after a
  // message, or silently for a missing file: the creator then deletes the window.
  bool Init(int mode, const platform::FilePath& path, const platform::FilePath& editPath = {});
  static bool LoadSite(const platform::FilePath& path, SiteFile& file);
  void ShowProgram();
  void ShowEvents();
  void ShowStatus();
  void ShowInfo();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  // The codes of its buttons.
  static constexpr int GRAPH = 10000, REPORT = 10001, EDIT = 10003, RETURN = 10004, VIEW = 10005, PROGRAM = 10006,
                       EVENTS = 10007, STATUS = 10008, INFO = 10009;

 private:
  void ShowInfoText(const std::string& text);

  int mode_ = 0;
  platform::FilePath path_, editPath_;
  ProgramList program_;
  EventList events_;
  StatusList status_;
  SoftwareRecord software_;
};
