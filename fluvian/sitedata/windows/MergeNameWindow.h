#pragma once
// "MERGE_NAME_WIN": which site database a site file goes into; OK merges it into the
// database and its edit copy. And the main window's two import commands.
#include <memory>
#include <span>
#include <string>

#include "fluvian/shell/windows/WindowPattern.h"
#include "fluvian/sitedata/MergeName.h"

class MergeNameWindow : public FormWindow {
 public:
  explicit MergeNameWindow(const platform::FilePath& sitePath);
  ~MergeNameWindow() override;
  static std::span<const FormText> Texts();

  void Merge();
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void Finish();
  std::unique_ptr<MergeNameStep> step_;
  bool finished_ = false;
};

// The database import: choose a site file, check it, open the merge name window on it.
void ImportSiteToDatabase();
// The directory import: choose a site file and copy it into the site data directory.
void openForImport();
