/*
 * Carries out the steps behind the merge window and the import commands. Constructing a
 * MergeNameStep opens the merge debug log and looks up both targets, the edit file only once a
 * database was found. Merge then works on the stored paths, and Close or the destructor ends the
 * log.
 */
#include "fluvian/sitedata/MergeName.h"

#include <sys/stat.h>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/Merge.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/PathText.h"

namespace {

void Say(const std::string& text) { ShowMessage(text, true, ICON_EXCLAMATION); }

// Compares device and inode, so two spellings of a path or a hard link count as the same file. A
// target that does not exist yet gives false and can be created by the merge.
bool SameFile(const platform::FilePath& a, const platform::FilePath& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

MergeNameStep::MergeNameStep(platform::FilePath sitePath) : sitePath_(std::move(sitePath)) {
  OpenMergeDebugLog();
  platform::FilePath mergeDir, editDir;
  GetMergeDir(mergeDir);
  GetEditDir(editDir);
  if (FindMergeFile(sitePath_, mergeDir, databasePath_)) {
    if (!FindMergeFile(sitePath_, editDir, editPath_)) editPath_ = {};
  } else {
    databasePath_ = {};
  }
}

MergeNameStep::~MergeNameStep() { Close(); }

void MergeNameStep::Close() {
  // Lets the destructor follow an explicit Close without closing the shared log twice.
  if (!open_) return;
  open_ = false;
  CloseMergeDebugLog();
}

bool MergeNameStep::MergeInto(const platform::FilePath& target, const char* failure, const char* success) {
  std::string shown = platform::ShownPath(target).Bytes();
  // A database is never merged into itself (the user chose a file of MERGE or EDIT).
  if (target.empty() || SameFile(sitePath_, target)) {
    Say(failure + shown + (target.empty() ? std::string() : "\nThe site file is this file itself."));
    return false;
  }
  if (!MergeFiles(sitePath_, target)) {
    Say(failure + shown);
    return false;
  }
  Say(success);
  // A failed export is shown; the merge itself stands.
  if (IsFlowLinkDumpEnabled()) ExportFlowLinkCsvOf(target);
  return true;
}

void MergeNameStep::Merge(bool merge) {
  if (!merge) {
    Say(LangText(LANG_DATA_SAVED));
    return;
  }
  // The two merges are independent: the edit file is tried even when the database merge failed.
  MergeInto(databasePath_, "Error merging with database file:\n", "Database update successfull!!");
  MergeInto(editPath_, "Error merging with edit file:\n", "Edit database update successfull!!");
}

bool CheckImportToDatabase(const platform::FilePath& path) { return CheckSiteFileForImport(path).ok; }

std::optional<ImportCopyResult> RunImportToDirectory(const std::function<bool(platform::FilePath& path)>& chooseFile) {
  for (;;) {
    platform::FilePath path;
    if (!chooseFile(path)) return std::nullopt;
    // Only AskAgain returns to the chooser; any other result ends the loop.
    ImportCopyResult result = ImportSiteFileCopy(path);
    if (result != ImportCopyResult::AskAgain) return result;
  }
}
