/*
 * Rebuilds data directories in a new layout by copying each one beside itself and then swapping
 * names, with the original kept as a backup. The listed directories are reduced to roots, nested
 * roots are joined into one unit, and units are grouped by file system to compare the space needed
 * with the space free. A scan must fill the units before Reorganize runs them one after another
 * and then writes the flags and dirpref.dat. A journal records each swap before it starts, and
 * RepairInterrupted uses it to put back a root that was cut off between the two renames.
 */
#include "kestrum/ReorgEngine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"
#include "platform/system/SiteDirName.h"

namespace kestrum {

using platform::FilePath;

namespace {

bool LStat(const FilePath& path, struct stat& st) { return ::lstat(path.c_str(), &st) == 0; }

bool IsDir(const FilePath& path) {
  struct stat st;
  return LStat(path, st) && S_ISDIR(st.st_mode);
}

bool Exists(const FilePath& path) {
  struct stat st;
  return LStat(path, st);
}

// The fallback format must take the error number as its one %d; it is used only when the system
// has no text for the code.
std::string SystemText(int err, const char* fallbackFormat) {
  std::string text = GetSystemErrorText(err);
  return text.empty() ? Format(fallbackFormat, err) : text;
}

// The mount point of the file system that holds `path` (which must exist).
FilePath MountPointOf(const FilePath& path, dev_t device) {
  FilePath dir = path;
  // Climbs while the parent is on the same device. With /mnt/usb mounted, /mnt/usb/site climbs to
  // /mnt/usb and stops there, because /mnt has another device number.
  while (dir.Utf8() != "/") {
    FilePath parent = platform::DirectoryOfPath(dir);
    struct stat st;
    if (parent.empty() || !LStat(parent, st) || st.st_dev != device) break;
    dir = parent;
  }
  return dir;
}

// The directory that holds `root` ("" for "/").
FilePath ParentOf(const FilePath& root) {
  const std::string& r = root.Utf8();
  auto slash = r.rfind('/');
  if (slash == std::string::npos) return {};
  // "/data" has the parent "/", "/" has none. An empty answer makes GetBackupName() give no name,
  // and Relocate() then refuses the root.
  if (slash == 0) return r.size() > 1 ? FilePath("/") : FilePath();
  return FilePath(r.substr(0, slash));
}

// A unit that needs nothing more: relocated, or with nothing to copy.
bool IsSettled(CDirRelocator::Outcome outcome) {
  return outcome == CDirRelocator::kRelocated || outcome == CDirRelocator::kNothingToCopy;
}

}  // namespace

// ---- analysis ----------------------------------------------------------------------

FilePath FindDataRoot(const FilePath& path) {
  // Walks from the full path upwards and keeps the last prefix that still passes, so the answer is
  // the top of an unbroken run. If /srv/a/b and /srv/a pass and /srv does not, the answer is
  // /srv/a. If the full path itself fails, the answer is empty, whatever lies above it.
  std::vector<FilePath> prefixes = PathPrefixes(path);
  std::string candidate;
  for (auto it = prefixes.rbegin(); it != prefixes.rend(); ++it) {
    if (!IsDataRoot(*it)) break;
    candidate = it->Utf8();
  }
  while (candidate.size() > 1 && candidate.back() == '/') candidate.pop_back();
  if (!candidate.empty() && GetDirType(LastComponent(FilePath(candidate))) == kDirSite) {
    // A site directory stands for the data directory that holds it, unless it sits right
    // below the file system's root.
    auto slash = candidate.rfind('/');
    // With a site directory S1, "/data/S1" becomes "/data", while "/S1" has its slash at 0 and
    // stays whole.
    if (slash != std::string::npos && slash >= 1) candidate.resize(slash);
  }
  return FilePath(candidate);
}

// Fills two lists: listed_ keeps every entry read, so that UpdateDirPrefAndRegistry() can write
// back those that were not handled, and sources_ holds those that Analyze() may work on.
void CReorgEngine::LoadDataDirectories(const FilePath& path) {
  listed_.clear();
  sources_.clear();
  int status = ReadDirPrefFile(path, listed_);
  // Entries read before the failure are dropped too, so the run goes on with nothing to reorganize
  // rather than with part of the list.
  if (status != kDirPrefSuccess) {
    listed_.clear();
    log_.Error(GetDirPrefStatusText(status));
  }
  for (const FilePath& dir : listed_) {
    if (IsSystemPath(dir)) {
      std::string text = Format("%s contains OS directory so it will not be reorganized", dir.c_str());
      log_.Info(text);
      prompts_.Exclaim(text);
      continue;
    }
    sources_.push_back(dir);
  }
}

// Works in two passes. The first turns sources into distinct roots, sorted by path length; the
// second joins nested roots into units and puts the units into groups by file system. The units
// are new objects, so results of an earlier scan are gone and ScanSources() has to follow.
void CReorgEngine::Analyze() {
  roots_.clear();
  groups_.clear();
  const std::vector<FilePath> homes = accountHomes ? accountHomes() : std::vector<FilePath>();
  for (const FilePath& source : sources_) {
    FilePath full = platform::AbsolutePath(source);
    struct stat st;
    // Tested before IsDir(), which does not follow links either and would report the link as a
    // directory that doesn't exist.
    if (LStat(full, st) && S_ISLNK(st.st_mode)) {
      log_.Warning(Format("%s is a symbolic link and will not be followed", source.c_str()));
      continue;
    }
    if (!IsDir(full)) {
      log_.Warning(Format("%s doesn't exist", source.c_str()));
      continue;
    }
    FilePath root = FindDataRoot(full);
    if (root.empty()) {
      log_.Warning(Format("%s is not a true Fluvian root directory and will not be copied", source.c_str()));
      continue;
    }
    // A root is renamed away and rebuilt: one that is or holds an account's home, the
    // system or a whole file system is refused.
    if (ProtectedRoot kind = ClassifyProtectedRoot(root, homes); kind != kNotProtected) {
      std::string text = ProtectedRootText(kind, root);
      log_.Info(text);
      prompts_.Exclaim(text);
      continue;
    }
    // stat follows links, so device and inode identify the directory itself however its path is
    // spelled.
    struct stat id;
    if (::stat(root.c_str(), &id) != 0) {
      log_.Warning(Format("%s doesn't exist", source.c_str()));
      continue;
    }
    // The same directory under two spellings (through a link on the way) is one root.
    auto same = std::find_if(roots_.begin(), roots_.end(), [&](const CDataRoot& r) {
      return r.path == root || (r.device == id.st_dev && r.inode == id.st_ino);
    });
    // The root is kept once but remembers the extra spelling, which is needed later to show the
    // new location and to replace or keep the entry in dirpref.dat.
    if (same != roots_.end()) {
      same->sources.push_back(source);
      continue;
    }
    // Inserted before the first longer path, which keeps roots_ sorted by length. A directory's
    // path is shorter than that of anything inside it, so an outer root comes before its inner
    // ones, as the pass below requires.
    auto at = std::find_if(roots_.begin(), roots_.end(),
                           [&](const CDataRoot& r) { return r.path.Utf8().size() > root.Utf8().size(); });
    roots_.insert(at, CDataRoot{root, {source}, id.st_dev, id.st_ino});
  }

  // A copy is used up here, since roots_ itself is still needed by MissingRoots() and when the
  // preferences are written.
  std::vector<CDataRoot> rest = roots_;
  while (!rest.empty()) {
    auto relocator = std::make_unique<CDirRelocator>(*this);
    relocator->roots.push_back(rest.front());
    rest.erase(rest.begin());
    // The front entry is the shortest path left, so it can own others but lie in none of them.
    // Renaming it carries along what is inside, hence /data and /data/old must form one unit,
    // while /srv/x gets its own.
    const FilePath own = relocator->OwnRoot();
    for (auto it = rest.begin(); it != rest.end();) {
      if (platform::IsPathInside(own, it->path)) {
        relocator->roots.push_back(*it);
        it = rest.erase(it);
      } else {
        ++it;
      }
    }
    struct stat st;
    FilePath parent = ParentOf(own);
    // The parent's device counts, not the root's: the copy is built beside the root, so that is
    // where the space is needed. The two differ when the root is itself a mount point.
    dev_t device = LStat(parent, st) ? st.st_dev : 0;
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const CDriveGroup& g) { return g.device == device; });
    if (group == groups_.end()) {
      groups_.push_back(CDriveGroup{device, MountPointOf(parent, device), {}});
      group = groups_.end() - 1;
    }
    group->relocators.push_back(std::move(relocator));
  }
}

// Each unit is emptied first, so a repeated scan does not count files twice.
void CReorgEngine::ScanSources() {
  for (CDriveGroup& group : groups_) {
    for (auto& relocator : group.relocators) {
      relocator->size = 0;
      relocator->files.clear();
      relocator->foreign.clear();
      relocator->unreadable = false;
      const FilePath& own = relocator->OwnRoot();
      // For the own root /data, the inner root /data/old gets the relative path "/old", with its
      // leading slash, and /data itself an empty one. BuildDestinationPath() appends this straight
      // to the copy's directory name.
      for (const CDataRoot& root : relocator->roots)
        ScanDirectory(*relocator, root.path,
                      root.path == own ? FilePath() : FilePath(root.path.Utf8().substr(own.Utf8().size())), 0);
    }
  }
}

// Collects the files to copy and notes what will not be copied. Subdirectories pass on the same
// relative path, so a file's place in the copy follows from its root and its directory type, not
// from how deep it lay.
void CReorgEngine::ScanDirectory(CDirRelocator& relocator, const FilePath& dir, const FilePath& relative, int depth) {
  // What cannot be read is not copied, so it would stay behind in the backup alone: the
  // unit then moves only once the user has confirmed that, as for other things in it.
  const auto leftBehind = [&relocator](const FilePath& path) {
    // An unreadable own root makes Relocate() refuse the unit outright; anything deeper only
    // requires the user's confirmation.
    if (path == relocator.OwnRoot())
      relocator.unreadable = true;
    else
      relocator.foreign.push_back(path);
  };
  DIR* d = ops_.OpenDirectory(dir);
  if (!d) {
    log_.Error(SystemText(errno, "SetCurrentDirectory call failed. Error code = %d"));
    leftBehind(dir);
    return;
  }
  // The directory's own name decides the type, and the files directly in it share that type.
  int type = GetDirType(LastComponent(dir));
  std::vector<std::string> names;
  // readdir returns null both at the end and on failure, and only errno tells them apart. It must
  // be zero before each call, so the loop clears it again after storing a name.
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    errno = 0;
  }
  if (errno != 0) {
    log_.Error(SystemText(errno, "FindNextFile call failed. Error code = %d"));
    leftBehind(dir);
  }
  ::closedir(d);
  // Sorting makes the result independent of the order the file system returns, so colliding names
  // get their numbers in the same order on each run. Since the names are read first, the directory
  // is closed before the scan goes deeper.
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    FilePath full = platform::JoinPath(dir, name);
    struct stat st;
    if (!LStat(full, st)) {
      log_.Error(SystemText(errno, "FindNextFile call failed. Error code = %d"));
      leftBehind(full);
      continue;
    }
    if (S_ISLNK(st.st_mode)) {
      log_.Warning(Format("%s is a symbolic link and will not be followed", full.c_str()));
      relocator.foreign.push_back(full);
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // An inner root of this unit is scanned on its own, below its own relative path.
      bool innerRoot = std::any_of(relocator.roots.begin() + 1, relocator.roots.end(),
                                   [&](const CDataRoot& r) { return r.path == full; });
      // Scanned here as well, its files would be listed twice, the second time with the outer
      // root's relative path.
      if (innerRoot) continue;
      if (IsDataSubDir(FilePath(name)) || IsDataRoot(full))
        ScanDirectory(relocator, full, relative, depth + 1);
      else {
        log_.Warning(Format("%s is not an Fluvian directory", full.c_str()));
        relocator.foreign.push_back(full);
      }
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      log_.Warning(Format("%s is not a regular file and will not be copied", full.c_str()));
      relocator.foreign.push_back(full);
      continue;
    }
    // Counted in whole KB, rounded down per file: 1500 bytes add 1 and 1000 bytes add 0.
    // GetDiskSpaceSummary() compares in the same unit.
    relocator.size += uint64_t(st.st_size) / 1024;
    relocator.files.push_back(CReorgFile{full, type, ClassifySiteFile(full), relative, ReadSiteFileId(full)});
  }
}

// The new location is the root's present path, because the finished copy takes over the root's
// name. Units without files are left out, as nothing is moved for them.
std::vector<std::string> CReorgEngine::GetNewLocations() const {
  std::vector<std::string> lines;
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators) {
      if (relocator->files.empty()) continue;
      for (const CDataRoot& root : relocator->roots)
        for (const FilePath& source : root.sources)
          lines.push_back(Format("%s will be located in %s", source.c_str(), root.path.c_str()));
    }
  return lines;
}

// Gives one line for each file system that has files to copy. The number is 2 when the free space
// cannot be read, 1 when it is not enough, and 0 for a warning or a plain notice.
std::vector<std::pair<int, std::string>> CReorgEngine::GetDiskSpaceSummary() const {
  std::vector<std::pair<int, std::string>> out;
  for (const CDriveGroup& group : groups_) {
    uint64_t need = 0;
    bool anyFile = false;
    for (const auto& relocator : group.relocators) {
      // Needs are added up over the units of one file system, because each original stays as a
      // backup and its space is not freed for the next unit.
      need += relocator->size;
      anyFile = anyFile || !relocator->files.empty();
    }
    if (!anyFile) continue;
    const char* volume = group.volume.c_str();
    std::string needText = FormatSizeText(need);
    uint64_t bytes = 0;
    if (!ops_.FreeSpace(group.volume, bytes)) {
      out.emplace_back(
          2, Format("Unable to get available space on %s. Require %s for reorganization", volume, needText.c_str()));
      continue;
    }
    uint64_t free = bytes / 1024;
    std::string freeText = FormatSizeText(free);
    // With a need of 1000 KB, 1000 free is not enough; 1050 gives a warning, since 10500 is below
    // 11000; 1100 gives the plain notice, since 11000 is not below 11000. Multiplying keeps the 10
    // percent margin in whole numbers.
    if (need >= free)
      out.emplace_back(1, Format("NOT ENOUGH SPACE: Available space on %s %s. Require %s for reorganization.", volume,
                                 freeText.c_str(), needText.c_str()));
    else if (free * 10 < need * 11)
      out.emplace_back(0, Format("WARNING: there may not be enough space. Available space on %s %s. Require %s for "
                                 "reorganization.",
                                 volume, freeText.c_str(), needText.c_str()));
    else
      out.emplace_back(0, Format("Available space on %s %s. Require %s for reorganization", volume, freeText.c_str(),
                                 needText.c_str()));
  }
  return out;
}

int CReorgEngine::GetFileCount() const {
  int count = 0;
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators) count += int(relocator->files.size());
  return count;
}

// Sums the units' progress counters, which count files handled, failed ones included. Relaxed
// loads are enough because no other data is read on the strength of the count.
int CReorgEngine::GetCopiedCount() {
  int count = 0;
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators) count += relocator->processed.load(std::memory_order_relaxed);
  copied_ = count;
  return count;
}

// Lists the units that need the user's consent: renaming the root moves the foreign entries into
// the backup too, and they will be missing from the new root. Without files there is no rename, so
// there is nothing to ask.
std::vector<MixedRoot> CReorgEngine::GetMixedRoots() const {
  std::vector<MixedRoot> out;
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators)
      if (!relocator->files.empty() && !relocator->foreign.empty())
        out.push_back(MixedRoot{relocator->OwnRoot(), relocator->GetBackupName(), relocator->foreign});
  return out;
}

// A unit is addressed by its own root, the path that GetMixedRoots() reports; an inner root's path
// matches nothing. Without confirmation Relocate() ends such a unit as kDeclined.
void CReorgEngine::ConfirmMixedRoot(const FilePath& root, bool confirmed) {
  for (CDriveGroup& group : groups_)
    for (auto& relocator : group.relocators)
      if (relocator->OwnRoot() == root) relocator->foreignConfirmed = confirmed;
}

// Joins the roots of this run that have vanished with journal entries whose root is gone, each
// path once. A journal that cannot be read adds nothing.
std::vector<FilePath> CReorgEngine::MissingRoots() const {
  std::vector<FilePath> missing;
  for (const CDataRoot& root : roots_)
    if (!Exists(root.path)) missing.push_back(root.path);
  // A relocation cut short whose root could not be given back.
  std::vector<JournalEntry> entries;
  std::string reason;
  if (ReadJournal(entries, reason))
    for (const JournalEntry& e : entries)
      if (!Exists(e.root) && std::find(missing.begin(), missing.end(), e.root) == missing.end())
        missing.push_back(e.root);
  return missing;
}

// The caller must already know that there are no files, since nothing here counts them. The flag
// is set only after ruling out other reasons for finding none: a missing root, then an unreadable
// one. The returned text holds what was logged, for showing to the user.
std::string CReorgEngine::MarkNothingToReorganize(const FilePath& dirPref) {
  std::string text =
      Format("There is nothing to reorganize: the data directories listed in %s hold no files.", dirPref.c_str());
  log_.Info(text);
  std::vector<FilePath> missing = MissingRoots();
  if (!missing.empty()) {
    std::string more = Format("The reorganization is not marked complete because %s is missing.", missing[0].c_str());
    log_.Warning(more);
    return text + "\n" + more;
  }
  // An unreadable root also ends with an empty file list, which does not prove that it holds no
  // data.
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators)
      if (relocator->unreadable) {
        std::string more = Format("The reorganization is not marked complete because %s cannot be read.",
                                  relocator->OwnRoot().c_str());
        log_.Warning(more);
        return text + "\n" + more;
      }
  int status = SetReorgCompleteFlag(true);
  if (status != kDirPrefSuccess) {
    log_.Error(GetDirPrefStatusText(status));
    return text + "\n" +
           Format("The reorganization could not be marked complete: %s.", GetDirPrefStatusText(status).c_str());
  }
  const char* done = "The reorganization is marked complete.";
  log_.Info(done);
  return text + "\n" + done;
}

// ---- relocation --------------------------------------------------------------------

FilePath CDirRelocator::GetTempDirName() const {
  const std::string& root = OwnRoot().Utf8();
  auto slash = root.rfind('/');
  std::string parent, name;
  if (slash != std::string::npos && slash + 1 < root.size()) {
    parent = slash == 0 ? std::string("/") : root.substr(0, slash);
    name = root.substr(slash + 1);
  } else {
    // Reached for "/", which has no name to build on: the first candidate is then "/ReloTemp".
    parent = root;
    name = "ReloTemp";
  }
  FilePath candidate = platform::JoinPath(FilePath(parent), name);
  // The first candidate is the root's own name, normally taken, so /srv/data leads to /srv/data1,
  // or to /srv/data2 if that exists as well. IsCopyNameOf() recognizes copies by this form, so the
  // two must change together.
  for (int n = 1; Exists(candidate); ++n) candidate = platform::JoinPath(FilePath(parent), name + std::to_string(n));
  return candidate;
}

// "/srv/data" gives "/srv/data-orig". The name may already be in use; Relocate() checks that.
FilePath CDirRelocator::GetBackupName() const {
  const FilePath& root = OwnRoot();
  if (ParentOf(root).empty()) return {};
  return FilePath(root.Utf8() + "-orig");
}

// Returns a directory ending in '/', to which the caller appends the file name. With temp
// /srv/data1 and relative path "/old", a text file goes to "/srv/data1/old/TEXT/". An empty result
// means that the file has no place.
FilePath CReorgEngine::BuildDestinationPath(const FilePath& temp, const CReorgFile& file) {
  std::string dest = temp.Utf8() + file.relativePath.Utf8();
  switch (file.dirType) {
    case kDirText:
      return FilePath(dest + "/TEXT/");
    case kDirMerge:
      return FilePath(dest + "/MERGE/");
    case kDirEdit:
      return FilePath(dest + "/EDIT/");
    case kDirSite:
    case kDirOther:
      dest += '/';
      // Only site files are sorted into a directory of their own; other files stay directly under
      // the root.
      if (useSiteSubDir && file.fileType == kSiteFile) {
        FilePath site;
        if (!SiteDirectoryName(file.siteId, site)) {
          // The site id comes from the file: it never steers a path.
          log_.Warning(Format("Site id of %s is not a valid directory name; copied without site sub directory",
                              file.source.c_str()));
          return FilePath(dest);
        }
        dest += site.Utf8();
        // An empty path makes CopyReorgFiles() count the file as failed, and so the root keeps its
        // name.
        if (!IsDir(FilePath(dest)) && !MakeDir(FilePath(dest), log_)) return {};
        dest += '/';
      }
      return FilePath(dest);
    default:
      return {};
  }
}

// Goes on after a failure, so that the log names every file that could not be copied. A single
// failure clears allCopied, and Relocate() then leaves the root alone.
void CReorgEngine::CopyReorgFiles(CDirRelocator& relocator, const FilePath& temp, bool& allCopied) {
  allCopied = true;
  relocator.processed = 0;
  for (const CReorgFile& file : relocator.files) {
    std::string base = temp.Utf8() + file.relativePath.Utf8();
    // Done for each file because files of inner roots have another base. MakeDir() creates the
    // base on the way, so files that go directly under it find it in place.
    for (const char* sub : {"/TEXT", "/MERGE", "/EDIT"}) {
      FilePath dir(base + sub);
      if (!IsDir(dir) && !MakeDir(dir, log_)) allCopied = false;
    }
    FilePath dest = BuildDestinationPath(temp, file);
    if (dest.empty()) {
      // A file whose directory type is kDirInvalid is passed over without holding up the unit; it
      // still counts as processed.
      if (file.dirType != kDirInvalid) {
        allCopied = false;
        log_.Error(Format("Failed to copy file %s. Reason: %s", file.source.c_str(),
                          GetShellStatusText(kShellPathNotFound).c_str()));
      }
      relocator.processed.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    FilePath target(dest.Utf8() + platform::FileNameOfPath(file.source).Utf8());
    FilePath newName;
    int status = ops_.CopyFile(file.source, target, newName);
    relocator.processed.fetch_add(1, std::memory_order_relaxed);
    if ((status == kShellSuccess || status == kShellRenamed) && newName.empty()) {
      log_.Info(Format("copied %s to %s", file.source.c_str(), target.c_str()));
    } else if (!newName.empty()) {
      // Files from different directories can meet in one target directory. The second a.dat then
      // becomes "a (2).dat", whole under its new name, so it counts as copied.
      log_.Warning(Format(" FILE WAS RENAMED: copied %s to %s", file.source.c_str(), newName.c_str()));
    } else {
      allCopied = false;
      log_.Error(Format("Failed to copy file %s to %s. Reason: %s", file.source.c_str(), target.c_str(),
                        GetShellStatusText(status).c_str()));
    }
  }
}

// Tries up to three times, but only for kShellAccessDenied, which may pass once other programs let
// go of the directory. Other failures, or a "no" from the user, end it at once. On false the root
// still has its name and the copy is left in temp.
bool CDirRelocator::RenameRootToBackup(const FilePath& root, const FilePath& backup, const FilePath& temp,
                                       FilePath& renamedTo) {
  CReorgLog& log = engine_.Log();
  const int kAttempts = 3;
  int status = kShellUnspecified;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    FilePath newName;
    status = engine_.Ops().RenameFile(root, backup, newName);
    if (status == kShellSuccess || (status == kShellRenamed && !newName.empty())) {
      // A name taken since the backup name was chosen still leaves the directory whole
      // under the free name the rename found.
      renamedTo = newName.empty() ? backup : newName;
      return true;
    }
    if (status != kShellAccessDenied) {
      log.Error(Format("Can't rename %s to %s. Files copied to %s", root.c_str(), backup.c_str(), temp.c_str()));
      break;
    }
    if (!engine_.Prompts().AskYesNo(
            Format("Access has been denied to directory or directory in %s.\nDo you want to retry?", root.c_str())))
      break;
    if (attempt == kAttempts) break;
    engine_.Prompts().Inform(
        Format("Try to resolve problem by closing all applications that may be accessing %s.\n"
               "Select OK once all applications have been closed to retry. You have %d retries "
               "left.",
               root.c_str(), kAttempts - attempt - 1));
  }
  log.Error(Format("Failed to rename %s to %s. Reason: %s", root.c_str(), backup.c_str(),
                   GetShellStatusText(status).c_str()));
  return false;
}

// The order carries the recovery: make temp, journal it, copy, journal the backup name, rename the
// root away, rename temp into its place. Until the first rename the root is untouched, and from
// then on the journal says where it went. Moving a step breaks what RepairInterrupted() relies on.
void CDirRelocator::Relocate() {
  CReorgLog& log = engine_.Log();
  const FilePath root = OwnRoot();
  if (unreadable) {
    log.Warning(Format("%s could not be read, so it was not reorganized", root.c_str()));
    outcome = kFailed;
    return;
  }
  if (files.empty()) {
    log.Warning(Format("No files found to copy in %s", root.c_str()));
    outcome = kNothingToCopy;
    return;
  }
  // Foreign entries would go into the backup with the rename and be missing from the new root, so
  // nothing is done without consent.
  if (!foreign.empty() && !foreignConfirmed) {
    log.Warning(
        Format("%s was not reorganized: it holds entries that are not Fluvian data and moving them was not "
               "confirmed",
               root.c_str()));
    outcome = kDeclined;
    return;
  }
  // Set in advance, so that each early return below counts as a failure; only the last rename
  // changes it to kRelocated.
  outcome = kFailed;
  FilePath temp = GetTempDirName();
  // The copy's directory is made first and known by its identity, so that a later repair
  // removes this directory and never another one that took its name.
  struct stat made;
  // Plain mkdir is used because it fails when the name exists, whereas MakeDir() would accept a
  // directory that somebody else made.
  if (::mkdir(temp.c_str(), 0777) != 0 || !LStat(temp, made)) {
    log.Error(Format("MakeDir - Failed to make subpath: %s", temp.c_str()));
    return;
  }
  // The backup is still empty here. After a stop during copying the root exists, so the repair
  // only has to remove temp.
  JournalEntry entry{root, temp, {}, uint64_t(made.st_dev), uint64_t(made.st_ino)};
  if (!engine_.JournalSet(entry)) {
    log.Error(Format("%s was not reorganized because the journal could not be written", root.c_str()));
    ::rmdir(temp.c_str());
    return;
  }
  // The entry stays only while the root is missing, for the next start to repair.
  auto settle = [&] {
    // With the entry gone, RepairInterrupted() no longer knows of temp, so the copies of a failed
    // run are not deleted at the next start.
    if (Exists(root)) engine_.JournalClear(root);
  };
  bool allCopied = false;
  engine_.CopyReorgFiles(*this, temp, allCopied);
  if (!allCopied) {
    // The root keeps its name and its data; the copies made so far stay in temp.
    log.Error(Format("%s was not reorganized because not every file could be copied. Files copied to %s", root.c_str(),
                     temp.c_str()));
    return settle();
  }
  FilePath backup = GetBackupName();
  if (backup.empty()) {
    log.Error(Format("Can't reorganize UNC directory %s", root.c_str()));
    return settle();
  }
  if (Exists(backup)) {
    // If "data-orig" is left from an earlier run, this gives "data-orig (2)". It is chosen before
    // the journal is written, so that the entry names the backup about to be used.
    FilePath free = FreeNameBeside(backup);
    log.Warning(Format("%s already exists. Original directory will be kept as %s", backup.c_str(), free.c_str()));
    backup = free;
  }
  entry.backup = backup;
  // Must succeed before the rename: a stop right after it would otherwise leave the root missing
  // with no record of where its data is.
  if (!engine_.JournalSet(entry)) {
    log.Error(Format("%s was not reorganized because the journal could not be written. Files copied to %s",
                     root.c_str(), temp.c_str()));
    return settle();
  }
  FilePath renamedTo;
  if (!RenameRootToBackup(root, backup, temp, renamedTo)) return settle();
  // The rename took another name because the chosen one was taken in the meantime; the journal has
  // to follow, or a repair would look in the wrong place.
  if (renamedTo != backup) {
    entry.backup = renamedTo;
    engine_.JournalSet(entry);
  }
  log.Info(Format("Original directory %s renamed to %s", root.c_str(), renamedTo.c_str()));

  FilePath newName;
  // Between the previous rename and this one nothing carries the root's name; this is the gap the
  // journal covers.
  int status = engine_.Ops().RenameFile(temp, root, newName);
  if (status == kShellSuccess && newName.empty()) {
    outcome = kRelocated;
    return settle();
  }
  // Something took the root's name during the gap, so the copy ended up beside it. The outcome
  // stays kFailed although both sets of data exist.
  if (!newName.empty()) {
    log.Warning(Format("Failed to rename %s to orginal dir name %s. Now name is %s. Return status: %s", temp.c_str(),
                       root.c_str(), newName.c_str(), GetShellStatusText(status).c_str()));
    return settle();
  }
  log.Error(Format("Failed to rename %s to %s", temp.c_str(), root.c_str()));
  // Give the root its old directory back, so that it stays usable as it was.
  FilePath back;
  if (engine_.Ops().RenameFile(renamedTo, root, back) == kShellSuccess && back.empty())
    log.Info(Format("Original directory %s renamed back to %s", renamedTo.c_str(), root.c_str()));
  settle();
}

// A failed unit does not stop the others. The preferences are written once at the end, because the
// flags depend on all outcomes.
void CReorgEngine::Reorganize() {
  copied_ = 0;
  for (CDriveGroup& group : groups_)
    for (auto& relocator : group.relocators) relocator->Relocate();
  UpdateDirPrefAndRegistry();
}

// Sets the two flags from the joint result, then rebuilds the directory list: roots first, in the
// order of roots_, then the listed entries that belong to no root.
void CReorgEngine::UpdateDirPrefAndRegistry() {
  bool allRelocated = true;
  std::vector<FilePath> list;
  auto add = [&list](const FilePath& dir) {
    if (std::find(list.begin(), list.end(), dir) == list.end()) list.push_back(dir);
  };
  std::vector<FilePath> placed;  // the listed entries that belong to a root
  // A unit with nothing to copy counts as done, while one declined or failed unit is enough to
  // keep the flag from being set.
  for (const CDriveGroup& group : groups_)
    for (const auto& relocator : group.relocators)
      if (!IsSettled(relocator->outcome)) allRelocated = false;

  // A missing root would leave the main program on an empty data directory; the
  // reorganization is not done while one is. A listed entry that was never a root (gone
  // before this run, or refused) does not hold it up.
  for (const FilePath& dir : MissingRoots()) {
    allRelocated = false;
    log_.Warning(Format("%s doesn't exist, so the reorganization is not marked complete", dir.c_str()));
  }

  int status = kDirPrefSuccess;
  if (allRelocated) {
    status = SetReorgCompleteFlag(true);
    if (status != kDirPrefSuccess) log_.Error(GetDirPrefStatusText(status));
  } else {
    log_.Warning("Not every data directory was reorganized, so the reorganization is not marked complete");
  }
  // Site sub-directories are in use only when every root has them.
  status = SetUseSiteSubDirFlag(useSiteSubDir && allRelocated);
  if (status != kDirPrefSuccess) log_.Error(GetDirPrefStatusText(status));

  for (const CDataRoot& root : roots_) {
    // The units hold copies of the roots, so the owner is found by path. An inner root shares the
    // outcome of the unit that contains it.
    const CDirRelocator* owner = nullptr;
    for (const CDriveGroup& group : groups_)
      for (const auto& relocator : group.relocators)
        for (const CDataRoot& r : relocator->roots)
          if (r.path == root.path) owner = relocator.get();
    bool failed = owner && !IsSettled(owner->outcome);
    if (failed) {
      // Not relocated: the entries stay as the user listed them.
      for (const FilePath& source : root.sources) add(source);
    } else {
      // Also reached when there was nothing to copy. The root's path replaces its sources, so two
      // spellings of one directory become a single entry.
      log_.Info(Format("New data directory %s", root.path.c_str()));
      add(root.path);
    }
    placed.insert(placed.end(), root.sources.begin(), root.sources.end());
  }
  // Entries that were passed over, such as system directories, links or paths that don't exist,
  // stay in the file instead of vanishing from the user's list.
  for (const FilePath& dir : listed_)
    if (std::find(placed.begin(), placed.end(), dir) == placed.end()) add(dir);

  FilePath copyName;
  // The index -1 makes the first entry of the list the current directory.
  status = WriteDirPrefFile(list, -1, copyName, ops_);
  if (status != kWriteSuccess)
    log_.Error(Format("Failed to write new dirpref.dat file. Reason: %s", GetDirPrefWriteText(status).c_str()));
  else if (!copyName.empty())
    log_.Info(Format("Original dirpref.dat file renamed to %s", copyName.c_str()));
}

// ---- journal -----------------------------------------------------------------------

namespace {
// A name GetTempDirName() gives for `root`: beside it, its name with a number appended.
bool IsCopyNameOf(const FilePath& temp, const FilePath& root) {
  if (platform::DirectoryOfPath(temp) != platform::DirectoryOfPath(root)) return false;
  std::string name = platform::FileNameOfPath(temp).Utf8(), own = platform::FileNameOfPath(root).Utf8();
  // For /srv/data, "/srv/data12" passes; "/srv/data" fails for having nothing appended, and
  // "/srv/data-orig" for its non-digits. This keeps a root or a backup from being taken for a copy
  // and removed.
  if (name.size() <= own.size() || name.compare(0, own.size(), own) != 0) return false;
  return std::all_of(name.begin() + long(own.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}
}  // namespace

FilePath GetJournalFileName() { return MainProgramFile("ReorganizerJournal.dat"); }

// Each entry is five fields, each ended by a NUL (no path holds one): the three paths,
// then the copy's device and inode in decimal.
bool ReadJournal(std::vector<JournalEntry>& entries, std::string& reason) {
  entries.clear();
  reason.clear();
  FilePath name = GetJournalFileName();
  // Without a program directory there is no place for a journal, which counts as an empty one.
  if (name.empty()) return true;
  std::string text;
  if (!platform::ReadWholeFile(name, text)) {
    // No file is the normal state, as WriteJournal() deletes it once the last entry is gone.
    if (errno == ENOENT) return true;
    reason = GetSystemErrorText(errno);
    return false;
  }
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t nul; (nul = text.find('\0', at)) != std::string::npos; at = nul + 1)
    fields.push_back(text.substr(at, nul - at));
  auto number = [](const std::string& f, uint64_t& v) {
    // strtoull alone would accept blanks and signs. The largest 64-bit value has 20 digits; a
    // larger number of that length is caught through errno.
    if (f.empty() || f.size() > 20 || f.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    v = std::strtoull(f.c_str(), nullptr, 10);
    return errno == 0;
  };
  // Text after the last NUL means a cut-off field. Ten fields make two entries, seven are damage.
  // An empty field is valid, since the backup is empty until it is chosen.
  bool damaged = at != text.size() || fields.size() % 5 != 0;
  for (size_t i = 0; !damaged && i < fields.size(); i += 5) {
    JournalEntry e{FilePath(fields[i]), FilePath(fields[i + 1]), FilePath(fields[i + 2])};
    damaged = !number(fields[i + 3], e.device) || !number(fields[i + 4], e.inode);
    entries.push_back(e);
  }
  // One bad entry discards the rest too, so that no repair acts on part of a damaged file.
  if (damaged) {
    entries.clear();
    reason = "the journal is damaged";
    return false;
  }
  return true;
}

// Replaces the whole journal with the given entries. An empty list deletes the file, and a file
// already gone counts as success.
bool WriteJournal(const std::vector<JournalEntry>& entries, std::string& reason) {
  reason.clear();
  FilePath name = GetJournalFileName();
  if (name.empty()) {
    reason = GetDirPrefWriteText(kWriteNoInstallDir);
    return false;
  }
  if (entries.empty()) {
    if (::unlink(name.c_str()) == 0 || errno == ENOENT) return true;
    reason = GetSystemErrorText(errno);
    return false;
  }
  std::string text;
  for (const JournalEntry& e : entries) {
    for (const std::string& field :
         {e.root.Utf8(), e.temp.Utf8(), e.backup.Utf8(), std::to_string(e.device), std::to_string(e.inode)}) {
      text += field;
      // Added as a single char, because appending the literal "\0" as a C string would add
      // nothing.
      text += '\0';
    }
  }
  // Cleared so that a failure without an errno of its own is not reported with an old one.
  errno = 0;
  platform::AtomicFile file{name};
  if (file.Open() && file.Write(text) && file.Commit()) return true;
  reason = errno ? GetSystemErrorText(errno) : "write failed";
  return false;
}

// Reads, changes and rewrites the journal, with one entry per root, so a second call for the same
// root updates the first entry. A journal that cannot be read is not overwritten; the call fails,
// and Relocate() then does not go on.
bool CReorgEngine::JournalSet(const JournalEntry& entry) {
  std::vector<JournalEntry> entries;
  std::string reason;
  if (ReadJournal(entries, reason)) {
    auto same =
        std::find_if(entries.begin(), entries.end(), [&](const JournalEntry& e) { return e.root == entry.root; });
    if (same != entries.end())
      *same = entry;
    else
      entries.push_back(entry);
    if (WriteJournal(entries, reason)) return true;
  }
  log_.Error(Format("Failed to write the journal %s. Reason: %s", GetJournalFileName().c_str(), reason.c_str()));
  return false;
}

// Clearing a root without an entry is no error. When the last entry goes, WriteJournal() removes
// the file.
bool CReorgEngine::JournalClear(const FilePath& root) {
  std::vector<JournalEntry> entries;
  std::string reason;
  if (ReadJournal(entries, reason)) {
    std::erase_if(entries, [&](const JournalEntry& e) { return e.root == root; });
    if (WriteJournal(entries, reason)) return true;
  }
  log_.Error(Format("Failed to write the journal %s. Reason: %s", GetJournalFileName().c_str(), reason.c_str()));
  return false;
}

// For each entry, first gives a missing root its backup back, then removes the unfinished copy.
// Entries that fail stay in the journal for the next start. It has to run before the same root is
// relocated again, because JournalSet() would replace the old entry and lose the backup's name.
// Returns the number of entries for which something was put right.
int CReorgEngine::RepairInterrupted() {
  std::vector<JournalEntry> entries, open;
  std::string reason;
  std::vector<std::string> shown;  // what the user is told, as it was logged
  bool anyError = false;
  auto error = [&](const std::string& text) {
    log_.Error(text);
    shown.push_back(text);
    anyError = true;
  };
  auto did = [&](const std::string& text, bool warning) {
    warning ? log_.Warning(text) : log_.Info(text);
    shown.push_back(text);
  };
  int repaired = 0;
  if (!ReadJournal(entries, reason)) {
    error(Format("Failed to read the journal %s. Reason: %s", GetJournalFileName().c_str(), reason.c_str()));
    entries.clear();
  }
  for (const JournalEntry& e : entries) {
    bool put = false;
    // If the root exists, the run stopped before the first rename or after the second, and there
    // is no name to give back.
    if (!Exists(e.root)) {
      if (e.backup.empty() || !IsDir(e.backup)) {
        error(Format("%s is missing after an interrupted reorganization and cannot be restored", e.root.c_str()));
        open.push_back(e);
        continue;
      }
      FilePath newName;
      int status = ops_.RenameFile(e.backup, e.root, newName);
      if (status != kShellSuccess || !newName.empty()) {
        error(Format("Failed to rename %s back to %s. Reason: %s", e.backup.c_str(), e.root.c_str(),
                     GetShellStatusText(status).c_str()));
        open.push_back(e);
        continue;
      }
      did(Format("Reorganization of %s was interrupted. Original directory %s renamed back to %s", e.root.c_str(),
                 e.backup.c_str(), e.root.c_str()),
          true);
      put = true;
    }
    // Only the very directory this program made for its copy is removed: one that took
    // the name since (the user's own), or a journal naming anything else, is left alone.
    struct stat st;
    // After a stop behind the second rename, temp has already become the root, so nothing is found
    // here and the entry is simply dropped.
    if (!e.temp.empty() && LStat(e.temp, st) && S_ISDIR(st.st_mode)) {
      bool ours = IsCopyNameOf(e.temp, e.root) && (e.device != 0 || e.inode != 0) && uint64_t(st.st_dev) == e.device &&
                  uint64_t(st.st_ino) == e.inode;
      if (!ours) {
        did(Format("%s is not the copy this program made of %s; it is left in place", e.temp.c_str(), e.root.c_str()),
            true);
      } else {
        std::error_code ec;
        // The error_code form reports failure without throwing, and remove_all deletes links
        // themselves, not what they point to.
        std::filesystem::remove_all(e.temp.Utf8(), ec);
        if (ec) {
          error(Format("Failed to remove the incomplete copy %s. Reason: %s", e.temp.c_str(), ec.message().c_str()));
          open.push_back(e);
          continue;
        }
        did(Format("Removed the incomplete copy %s of an interrupted reorganization of %s", e.temp.c_str(),
                   e.root.c_str()),
            false);
        put = true;
      }
    }
    // Counts an entry once, even if its root was restored and its copy removed.
    if (put) ++repaired;
  }
  // An empty open list deletes the journal. After a failed read entries is empty, so the
  // unreadable file is left as it is.
  if (!entries.empty() && !WriteJournal(open, reason))
    error(Format("Failed to write the journal %s. Reason: %s", GetJournalFileName().c_str(), reason.c_str()));
  if (!shown.empty()) {
    std::string text = "A reorganization was interrupted. At this start:";
    for (const std::string& line : shown) text += "\n" + line;
    anyError ? prompts_.Exclaim(text) : prompts_.Inform(text);
  }
  return repaired;
}

// ---- preferences, settings and directories ----------------------------------------

std::string GetDirPrefWriteText(int status) {
  static const char* const kTexts[] = {"Success",
                                       "Fluvian install directory not in registry",
                                       "registry entry directory doesn't exist",
                                       "unable to rename old dirpref.dat file",
                                       "unable to open the dirpref.dat file",
                                       "write to dirpref.dat failed",
                                       "undefined"};
  return status >= 0 && status <= 6 ? kTexts[status] : kTexts[6];
}

// Saves the old file under a free name, then writes one line of fields separated by commas. For
// the directories /a and /b and index -1 the line is "BADM,A,/a,2,/a,/b"; index 1 would name /b as
// current. An index past the end leaves that field empty.
int WriteDirPrefFile(const std::vector<FilePath>& directories, int index, FilePath& copyName, ReorgFileOps& ops) {
  copyName = FilePath();
  FilePath dir = GetMainProgramDir();
  if (dir.empty()) return kWriteNoInstallDir;
  if (!IsDir(dir)) return kWriteInstallDirMissing;
  FilePath path = platform::JoinPath(dir, "dirpref.dat");
  if (Exists(path)) {
    // The file is copied onto its own name, which is always taken here, so the copy lands on
    // "dirpref (2).dat" or the next free number. That is why kShellRenamed is the one good answer.
    // The original keeps its name until the new text replaces it.
    if (ops.CopyFile(path, path, copyName) != kShellRenamed) {
      copyName = FilePath();
      return kWriteRenameFailed;
    }
  }
  int n = int(directories.size());
  std::string current;
  if (index >= 0 && index < n)
    current = directories[size_t(index)].Utf8();
  else if (index < 0 && n > 0)
    current = directories.front().Utf8();
  std::string text = "BADM,A," + current + "," + std::to_string(n);
  for (const FilePath& d : directories) text += "," + d.Utf8();

  // Replaced atomically: a failure at any point leaves the old file in place.
  platform::AtomicFile file{path};
  if (!file.Open()) return kWriteOpenFailed;
  if (!file.Write(text) || !file.Commit()) return kWriteFailed;
  return kWriteSuccess;
}

namespace {
int SetFlag(const char* name, bool value) {
  // The key must already exist; it is not created here, and its absence is reported as
  // kRegistryOpenFailed.
  if (!platform::SettingsStore::KeyExists(platform::kFluvianKey)) return kRegistryOpenFailed;
  if (!platform::SettingsStore::WriteDword(platform::kFluvianKey, name, value ? 1 : 0)) return kRegistrySetFailed;
  return kDirPrefSuccess;
}
}  // namespace

int SetReorgCompleteFlag(bool value) { return SetFlag("Reorg Complete", value); }
int SetUseSiteSubDirFlag(bool value) { return SetFlag("Use Site Sub Dir", value); }

bool GetReorgCompleteFlag() {
  auto v = platform::SettingsStore::ReadDword(platform::kFluvianKey, "Reorg Complete");
  // A value that was never written reads as not complete.
  return v && *v != 0;
}

bool MakeDir(const FilePath& path, CReorgLog& log) {
  // Any character but '/' and NUL may stand in a name here; only a path too short to be
  // below a top directory is refused.
  if (path.Utf8().size() < 3) return false;
  // Goes from the shortest prefix down, so each parent exists before its child is made.
  // Directories created before a failure are left in place.
  for (const FilePath& prefix : PathPrefixes(path)) {
    if (IsDir(prefix)) continue;
    // If mkdir fails but the directory is there now, somebody else made it since the check above,
    // which is just as good.
    if (::mkdir(prefix.c_str(), 0777) != 0 && !IsDir(prefix)) {
      log.Error(Format("MakeDir - Failed to make subpath: %s", prefix.c_str()));
      return false;
    }
  }
  return true;
}

}  // namespace kestrum
