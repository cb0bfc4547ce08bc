/*
 * Holds the current data directory, its site sub-directory and the known list in one shared state,
 * and mirrors that state to the single comma-separated line of dirpref.dat. InitDataDirectories
 * has to run first, because it sets the path that SaveDirPrefs writes to. After that, SetDataDir,
 * AddKnownDataDir and RemoveKnownDataDir change the state and save it, while the getters build
 * their paths from the current directory on each call. FileList stands apart from this state and
 * reads whatever directory it is given.
 */
#include "fluvian/sitedata/DataDirectories.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"
#include "platform/system/SiteDirName.h"

namespace {

struct DataDirPrefs {
  platform::FilePath prefPath;
  // While the start finds its directory, dirpref.dat is not written: the list stays as the
  // user left it until the user changes it.
  bool holdWrites = false;
  // Written as the second field of dirpref.dat but not read back by ParseDirPrefs, so a start
  // returns it to 'A'.
  char mode = 'A';
  platform::FilePath current;
  // The site's own directory in `current`, when there is one.
  platform::FilePath siteName;
  std::vector<platform::FilePath> known;
};

// A function-local static is built on first use, so callers do not depend on the initialisation
// order of other files.
DataDirPrefs& Prefs() {
  static DataDirPrefs p;
  return p;
}

std::function<void(const platform::FilePath&)>& DisplayHook() {
  static std::function<void(const platform::FilePath&)> hook;
  return hook;
}

// An existing directory counts as success, which lets SetDataDir run this on every sub-directory
// each time. Only the last path component is created; a missing parent fails. The errno of mkdir
// is saved because the directory check may overwrite it, and StartOnDataDir turns it into the
// reason shown.
bool MakeDir(const platform::FilePath& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int error = errno;
  if (platform::IsDirectory(path)) return true;
  errno = error;
  return false;
}

// Splits dirpref.dat's one line into its fields.
std::vector<std::string> SplitFields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // The text after the last comma is a field too, even when empty: "a,,b" gives three fields and
    // an empty text gives one.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

bool ParseCount(const std::string& text, int& count) {
  // Nine digits at most keep the value below 1,000,000,000, so the int sum cannot overflow. Signs,
  // blanks and line ends are refused by the digit check.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  count = v;
  return v >= 1 && v <= kMaxKnownDataDirs;
}

enum class PrefsRead { Ok, Missing, Unreadable };

PrefsRead ReadDirPrefs(platform::FilePath& savedCurrent, std::string& reason) {
  std::string text;
  if (!platform::ReadWholeFile(Prefs().prefPath, text, &reason))
    return FileIsThere(Prefs().prefPath) ? PrefsRead::Unreadable : PrefsRead::Missing;
  // Parsed into a local list, so a damaged file leaves the known list in the state untouched.
  std::vector<platform::FilePath> known;
  if (!ParseDirPrefs(text, savedCurrent, known)) {
    reason = "damaged";
    return PrefsRead::Unreadable;
  }
  Prefs().known = std::move(known);
  return PrefsRead::Ok;
}

// Why SetDataDir refused a directory.
std::string SetDataDirReason(int rc, int error) {
  switch (rc) {
    case 3:
      return "not a directory path that can be used";
    default:
      return "it or its EDIT, MERGE or TEXT directory cannot be created: " + std::string(std::strerror(error));
  }
}

// Sets a data directory at start; false with the reason when it cannot be used. A saved
// directory that is not there (a share that is not mounted) is never created.
bool StartOnDataDir(const platform::FilePath& dir, bool create, std::string& reason) {
  if (dir.empty()) {
    reason = "no directory is named";
    return false;
  }
  // SetDataDir would create a missing directory, so a saved one is opened first and refused here
  // if that fails.
  if (!create) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
      reason = std::strerror(errno);
      return false;
    }
    ::closedir(d);
  }
  // SetDataDir can fail without a system call having failed; clearing errno keeps an older error
  // out of the reason.
  errno = 0;
  const int rc = SetDataDir(dir);
  // Result 2 is a success here: the directory is current and only the known list had no room for
  // it.
  if (rc == 0 || rc == 2) return true;
  reason = SetDataDirReason(rc, errno);
  return false;
}

}  // namespace

void SetDataDirDisplayHook(std::function<void(const platform::FilePath&)> hook) { DisplayHook() = std::move(hook); }

bool ParseDirPrefs(const std::string& text, platform::FilePath& current, std::vector<platform::FilePath>& known) {
  auto fields = SplitFields(text);
  int count = 0;
  // Four fields are the least that reach the count: marker, mode, current directory, count. Only
  // the first four characters of the marker are compared.
  if (fields.size() < 4 || fields[0].size() > 9 || fields[0].compare(0, 4, "BADM") != 0 ||
      !ParseCount(fields[3], count))
    return false;
  // The outputs are touched only from here on, after all checks. For "BADM,A,/d,2,/d,/e" the count
  // is 2 and fields 4 and 5 become the known list; with fewer names than the count, those present
  // are taken.
  current = platform::FilePath(fields[2]);
  known.clear();
  // A path too long to be used stays listed as the user left it; choosing it says why it
  // cannot be used.
  for (int i = 0; i < count && size_t(4 + i) < fields.size(); ++i) known.push_back(platform::FilePath(fields[4 + i]));
  return true;
}

std::string FormatDirPrefs(char mode, const platform::FilePath& current, const std::vector<platform::FilePath>& known) {
  std::string out = "BADM,";
  out += mode;
  out += "," + current.Utf8() + "," + std::to_string(known.size());
  for (const auto& k : known) out += "," + k.Utf8();
  return out;
}

std::string FormatDirPrefs() {
  const auto& p = Prefs();
  return FormatDirPrefs(p.mode, p.current, p.known);
}

bool SaveDirPrefs() {
  const auto& p = Prefs();
  // A held write reports success, so callers do not take the delay for a failure.
  if (p.holdWrites) return true;
  return WriteKeptFile(p.prefPath, FormatDirPrefs());
}

int InitDataDirectories(const platform::FilePath& programPath) {
  SetProgramDir(programPath);
  auto& p = Prefs();
  // Starts from an empty state on every call. The display hook lives outside this state and
  // survives.
  p = DataDirPrefs();
  const platform::FilePath& programDir = GetProgramDir();
  const platform::FilePath defaultDir = platform::JoinPath(programDir, "DATA");
  p.prefPath = platform::JoinPath(programDir, "dirpref.dat");

  platform::FilePath saved;
  std::string reason;
  const PrefsRead read = ReadDirPrefs(saved, reason);
  // Has to be set before the first SetDataDir below, which saves. With no file there is nothing to
  // preserve, so writing stays allowed.
  p.holdWrites = read != PrefsRead::Missing;
  if (read != PrefsRead::Ok) p.known.clear();
  std::string why;
  if (read == PrefsRead::Ok && !StartOnDataDir(saved, false, why))
    ShowMessage("The data directory " + platform::ShownPath(saved).Bytes() + " cannot be used (" + why + "); " +
                    platform::ShownPath(defaultDir).Bytes() + " is used instead.",
                true, ICON_EXCLAMATION);
  // The default is tried when no saved directory was read or when the saved one failed, which a
  // non-empty reason shows. Unlike the saved one, it may be created.
  if ((read != PrefsRead::Ok || !why.empty()) && !StartOnDataDir(defaultDir, true, why)) {
    // Released on this early return as well, or later changes by the user would never reach the
    // file.
    p.holdWrites = false;
    ShowMessage("The data directory " + platform::ShownPath(defaultDir).Bytes() + " cannot be used (" + why + ").",
                true, ICON_ERROR);
    return 5;
  }
  const platform::FilePath examples = platform::JoinPath(programDir, "EXAMPLES");
  // Added while writes are still held for an existing file, so the entry stays in memory until the
  // next save. A full list is no error here.
  if (DirectoryExists(examples)) AddKnownDataDir(examples);
  p.holdWrites = false;
  if (read == PrefsRead::Missing) SaveDirPrefs();
  // A dirpref.dat that could not be read is kept until the user changes the directories.
  if (read == PrefsRead::Unreadable)
    KeepUnreadableFile(p.prefPath, reason, "the default data directories", FormatDirPrefs());
  return 0;
}

int NormalizeDataDirPath(platform::FilePath& out, const platform::FilePath& in) {
  if (in.empty()) return 3;
  // "." and ".." components are resolved; a trailing dot of a name is part of the name
  // ("x." and "x" are different directories here).
  std::string abs = platform::AbsolutePath(in).Utf8();
  if (abs.empty()) return 1;
  while (!abs.empty() && abs.back() == '/') abs.pop_back();
  // The root is refused, and a comma would split the path in dirpref.dat.
  if (abs.empty() || abs.find(',') != std::string::npos) return 3;
  out = platform::FilePath(abs);
  return 0;
}

int SetDataDir(const platform::FilePath& path) {
  if (path.empty()) return 3;
  platform::FilePath dir;
  // A path with a comma or one that resolves to the root is refused before anything is created on
  // disk.
  if (int rc = NormalizeDataDirPath(dir, path)) return rc;
  if (!platform::IsDirectory(dir) && !MakeDir(dir)) return 5;
  for (const char* sub : {"EDIT", "MERGE", "TEXT"})
    if (!MakeDir(platform::JoinPath(dir, sub))) return 5;
  auto& p = Prefs();
  // Changed only after the directory and its three sub-directories exist, so a refused path leaves
  // the previous directory current.
  p.current = dir;
  if (DisplayHook()) DisplayHook()(dir);
  // The site name belonged to the previous directory; SetSiteSubDir has to be called again after a
  // change.
  p.siteName = {};
  // One change, one write of dirpref.dat.
  const bool held = p.holdWrites;
  // Without the hold, AddKnownDataDir would save once itself and the call below a second time. The
  // earlier value is restored, so a hold set by InitDataDirectories stays in force.
  p.holdWrites = true;
  const int rc = AddKnownDataDir(dir);
  p.holdWrites = held;
  SaveDirPrefs();
  return rc;
}

int AddKnownDataDir(const platform::FilePath& path) {
  platform::FilePath dir;
  if (int rc = NormalizeDataDirPath(dir, path)) return rc;
  auto& known = Prefs().known;
  // Checked before the size, so a directory already listed gives 0 even when the list holds 100
  // entries.
  if (std::find(known.begin(), known.end(), dir) != known.end()) return 0;
  if (known.size() >= kMaxKnownDataDirs) return 2;
  known.push_back(dir);
  SaveDirPrefs();
  return 0;
}

int RemoveKnownDataDir(const platform::FilePath& path) {
  auto& known = Prefs().known;
  // The path is compared as given, without NormalizeDataDirPath, so it has to be in the stored
  // form, such as an entry from GetKnownDataDirs. The last entry then fills the gap: removing A
  // from A, B, C leaves C, B.
  auto it = std::find(known.begin(), known.end(), path);
  if (it == known.end()) return 1;
  *it = known.back();
  known.pop_back();
  SaveDirPrefs();
  return 0;
}

int IsKnownDataDir(const platform::FilePath& path) {
  const auto& known = Prefs().known;
  return std::find(known.begin(), known.end(), path) != known.end() ? 1 : 0;
}

std::vector<platform::FilePath> GetKnownDataDirs() { return Prefs().known; }

int GetDataDir(platform::FilePath& out) {
  if (Prefs().current.empty()) return 1;
  out = Prefs().current;
  return 0;
}

// Falls back to the data directory itself when site sub-directories are off or no site is set. It
// returns 0 even with no current directory; GetDataDir is the one that reports that.
int GetSiteDataDir(platform::FilePath& out) {
  const auto& p = Prefs();
  out = UseSiteSubDir() && !p.siteName.empty() ? p.current / p.siteName : p.current;
  return 0;
}

int GetEditDir(platform::FilePath& out) {
  out = platform::JoinPath(Prefs().current, "EDIT");
  return 0;
}
int GetMergeDir(platform::FilePath& out) {
  out = platform::JoinPath(Prefs().current, "MERGE");
  return 0;
}
int GetTextDir(platform::FilePath& out) {
  out = platform::JoinPath(Prefs().current, "TEXT");
  return 0;
}

int GetTextFileName(const platform::FilePath& filePath, platform::FilePath& out) {
  platform::FilePath text;
  GetTextDir(text);
  out = platform::JoinPath(text, platform::FileNameOfPath(filePath).Utf8() + ".txt");
  return 0;
}

int SetSiteSubDir(const platform::WinText& siteId) {
  if (!UseSiteSubDir()) return 0;
  // A site id comes from an instrument or a file: it may name one directory, nothing more.
  platform::FilePath name;
  // A refused id leaves the previously set site name in place.
  if (!SiteDirectoryName(siteId, name)) return 3;
  auto& p = Prefs();
  p.siteName = name;
  if (!MakeDir(p.current / p.siteName)) return 5;
  return 0;
}

bool UseSiteSubDir() { return UseSiteSubDirSetting(); }

// Opening is the test, so a directory that exists but may not be read counts as absent.
bool DirectoryExists(const platform::FilePath& path) {
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  ::closedir(d);
  return true;
}

bool SetCurrentDir(const platform::FilePath& path) { return ::chdir(path.c_str()) == 0; }

bool FileList::Fill(const platform::FilePath& directory, const char* pattern) {
  if (!pattern) return false;
  std::string pat = *pattern ? pattern : "*";
  DIR* d = ::opendir(directory.c_str());
  if (!d) return false;
  std::vector<FileEntry> found;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    // Skips "." and ".." along with every other name that starts with a dot.
    if (name.empty() || name[0] == '.') continue;
    if (::fnmatch(pat.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    platform::FilePath full = platform::JoinPath(directory, name);
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is listed with the size of its
    // target.
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
    found.push_back({platform::FilePath(name), full, static_cast<uint64_t>(st.st_size)});
  }
  ::closedir(d);
  // Only this call's matches are sorted, by bytes, so "B" comes before "a". Calls with several
  // patterns stay grouped in call order, and a file matching two of them appears twice.
  std::sort(found.begin(), found.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.name.Utf8() < b.name.Utf8(); });
  entries_.insert(entries_.end(), found.begin(), found.end());
  return true;
}

// The position only moves forward and is not reset by Fill, so entries added later are still
// reached.
bool FileList::Next(FileEntry& out) {
  if (position_ >= entries_.size()) return false;
  out = entries_[position_++];
  return true;
}

// The caller owns the list and releases it with DeleteFileList, which accepts null.
FileList* CreateFileList(const platform::FilePath& directory) {
  auto* list = new FileList;
  if (!list->Fill(directory, "*")) {
    delete list;
    return nullptr;
  }
  return list;
}

void DeleteFileList(FileList* list) { delete list; }
