#pragma once
// "RP_SITE_DIR_WIN": the site files of the current data directory, or the site databases
// of its MERGE directory, to open, delete or report on.
#include <span>
#include <string>
#include <vector>

#include "fluvian/shell/windows/WindowPattern.h"
#include "fluvian/sitedata/SiteBrowser.h"

class SiteDirWindow : public FormWindow {
 public:
  enum Mode { OPEN = 0, DELETE = 1, TEXT = 2 };
  // Databases or site files as UseSiteDatabase says when it is built.
  explicit SiteDirWindow(int mode);
  static std::span<const FormText> Texts();

  void Refresh();
  void FillList();
  ZafEventType Event(const ZafEventStruct& event) override;

  const std::vector<SiteDirRow>& Rows() const { return rows_; }

 private:
  void ShowRows(int current);
  int RowOf(const ZafWindowObject* object) const;
  void OpenSite(int row);
  void OpenText(int row);
  void Delete(int row);
  void SelectSubDir();
  void Leave();

  int mode_;
  bool databases_;
  platform::FilePath directory_;
  std::vector<SiteDirRow> rows_;
};
