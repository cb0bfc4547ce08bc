#pragma once
// "DATA_DIR_WIN", where the user chooses the current data directory and keeps the list
// of known ones, and "DIR_ENTRY_WIN", where a directory to add is typed.
#include <span>
#include <string>
#include <vector>

#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/system/PathText.h"

class DataDirWindow : public FormWindow {
 public:
  DataDirWindow();
  static std::span<const FormText> Texts();

  void FillList();
  // Makes the typed directory current: 0 done, 62 refused (after a message).
  int saveNewCurrDir();
  void OpenDirEntry();
  void Browse();
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void RemoveCurrent();
  platform::FilePath FieldPath() const;
  void ShowPath(const platform::FilePath& path);

  platform::PathField field_;
  platform::FilePath directory_;
  std::vector<platform::FilePath> known_;
  platform::FilePath work_;
};

class DirEntryWindow : public FormWindow {
 public:
  // Shows the caller's work path and writes it back on OK (then reports 10004).
  explicit DirEntryWindow(platform::FilePath& work);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  platform::FilePath& work_;
  platform::PathField field_;
};

// The codes of the data-directory window's buttons and list rows.
constexpr int EV_DIR_ADD = 10002, EV_DIR_REMOVE = 10003, EV_DIR_ENTERED = 10004, EV_DIR_HELP = 10005,
              EV_DIR_BROWSE = 10006, EV_DIR_ROW = 10700;
