#pragma once
// The merge of a site file into its site database (MERGE) and the database's edit copy
// (EDIT), as the merge name window offers it, and the import commands' loops around the
// open-file chooser.
#include <functional>
#include <optional>
#include <string>

#include "fluvian/sitedata/SiteImport.h"
#include "platform/system/PathText.h"

class MergeNameStep {
 public:
  // Opens the merge debug log and finds the database file and, when there is one, the
  // edit file the site file belongs to.
  explicit MergeNameStep(platform::FilePath sitePath);
  // Closes the debug log when Close has not.
  ~MergeNameStep();
  MergeNameStep(const MergeNameStep&) = delete;
  MergeNameStep& operator=(const MergeNameStep&) = delete;

  // False when no database file could be found (the site file cannot be loaded).
  bool Found() const { return !databasePath_.empty(); }
  const platform::FilePath& SitePath() const { return sitePath_; }
  const platform::FilePath& DatabasePath() const { return databasePath_; }
  const platform::FilePath& EditPath() const { return editPath_; }

  // Merges into the database and then into the edit copy, with a message after each and
  // the FlowLink export of each merged file when that export is on. With merge cleared,
  // only "data saved to file" is said.
  void Merge(bool merge);
  void Close();

 private:
  bool MergeInto(const platform::FilePath& target, const char* failure, const char* success);
  platform::FilePath sitePath_, databasePath_, editPath_;
  bool open_ = true;
};

// The database import's check of a chosen file; true when the merge window may open.
bool CheckImportToDatabase(const platform::FilePath& path);
// The directory import: asks for a file until one is copied or already in place, a copy
// fails, or the user cancels (chooseFile false; no result).
std::optional<ImportCopyResult> RunImportToDirectory(const std::function<bool(platform::FilePath& path)>& chooseFile);
