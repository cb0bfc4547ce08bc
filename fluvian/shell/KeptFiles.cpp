/*
 * Keeps a per-run map of the user's files that could not be read and decides on each save whether
 * such a file may be replaced. KeepUnreadableFile enters a file; MayWriteFile consults the entry
 * and removes it after a yes; WriteKeptFile makes that check before it writes. The map and the set
 * of reported write failures use the UTF-8 path as key, so a file must be named by the same path
 * text in every call.
 */
#include "fluvian/shell/KeptFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <set>

#include "fluvian/shell/Messages.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"

namespace {

struct Kept {
  std::string reason;
  std::string baseline;
};

std::map<std::string, Kept>& KeptMap() {
  static std::map<std::string, Kept> kept;
  return kept;
}

std::set<std::string>& WriteFailuresTold() {
  static std::set<std::string> told;
  return told;
}

}  // namespace

bool FileIsThere(const platform::FilePath& path) {
  struct stat st {};
  // Errors such as EACCES count as "there", since only ENOENT is taken to mean that the name is
  // missing.
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

void KeepUnreadableFile(const platform::FilePath& path, const std::string& reason, const std::string& fallback,
                        const std::string& baseline) {
  // try_emplace leaves an existing entry as it was, so a second report keeps the first reason and
  // baseline and shows no message.
  auto [it, added] = KeptMap().try_emplace(path.Utf8(), Kept{reason, baseline});
  if (!added) return;
  ShowMessage(platform::ShownPath(path).Bytes() + " cannot be read (" + reason + "); " + fallback +
                  " are used and the file is left as it is.",
              true, ICON_ERROR);
}

void SetKeptFileBaseline(const platform::FilePath& path, const std::string& baseline) {
  auto it = KeptMap().find(path.Utf8());
  if (it != KeptMap().end()) it->second.baseline = baseline;
}

bool MayWriteFile(const platform::FilePath& path, const std::string& content) {
  auto it = KeptMap().find(path.Utf8());
  if (it == KeptMap().end()) return true;
  if (content == it->second.baseline) return false;
  const std::string question = platform::ShownPath(path).Bytes() + " could not be read (" + it->second.reason +
                               ").\nReplace it with your changes?";
  if (AskYesNo(question) != ANSWER_YES) return false;
  KeptMap().erase(it);
  return true;
}

bool WriteKeptFile(const platform::FilePath& path, const std::string& content) {
  // A replacement that is held back also returns true: nothing failed, but nothing was written
  // either, so true does not prove that the content is on disk.
  if (!MayWriteFile(path, content)) return true;
  if (platform::WriteFileAtomic(path, content)) return true;
  if (WriteFailuresTold().insert(path.Utf8()).second) ShowMessage(CannotCreateText(path), true, ICON_ERROR);
  return false;
}

bool IsKeptFile(const platform::FilePath& path) { return KeptMap().count(path.Utf8()) != 0; }

void ForgetKeptFiles() {
  KeptMap().clear();
  WriteFailuresTold().clear();
}
