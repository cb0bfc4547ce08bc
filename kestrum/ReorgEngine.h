#pragma once
// The reorganization engine: reads the data directories that dirpref.dat lists, finds
// their data roots, groups them into relocation units and those by file system, scans
// their files, summarises the plan, and then relocates every unit into the per-site
// layout through a temporary directory beside it, keeping the old directory under
// "-orig", and rewrites dirpref.dat and the two settings the main program reads.
//
// The analysis runs on the GUI thread; Reorganize() runs on the worker thread while the
// GUI only reads GetCopiedCount().
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kestrum/FileOps.h"
#include "kestrum/ReorgLog.h"
#include "kestrum/ReorgUtil.h"

namespace kestrum {

class CReorgEngine;

// One relocation under way, kept in the journal beside the event log from before its
// first copy until its root is settled again, so that a run cut short (between the two
// renames above all) is put right at the next start.
struct JournalEntry {
  platform::FilePath root;
  platform::FilePath temp;    // the copy being built
  platform::FilePath backup;  // empty until the root is about to be renamed away
  // The identity of the copy's directory as it was made: only that directory is ever
  // removed as the copy (0, 0: none known, nothing is removed).
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const JournalEntry&) const = default;
};
// "ReorganizerJournal.dat" in the main program's directory.
platform::FilePath GetJournalFileName();
// The entries of the journal (none when there is no journal); false with the reason
// when it cannot be read.
bool ReadJournal(std::vector<JournalEntry>& entries, std::string& reason);
// Replaces the journal atomically; no entries removes it.
bool WriteJournal(const std::vector<JournalEntry>& entries, std::string& reason);

struct CReorgFile {
  platform::FilePath source;  // full path
  int dirType = kDirOther;    // of the directory that holds it
  int fileType = 0;
  platform::FilePath relativePath;  // empty under the unit's own root, else "/inner/root"
  platform::WinText siteId;         // at most 9 characters
};

struct CDataRoot {
  platform::FilePath path;                  // never ends with '/'
  std::vector<platform::FilePath> sources;  // the dirpref.dat entries that resolved to it
  dev_t device = 0;                         // the directory's identity: the same directory
  ino_t inode = 0;                          // reached by two spellings is one root
};

// A root that holds entries which are not data and would stay only in its backup.
struct MixedRoot {
  platform::FilePath root;
  platform::FilePath backup;
  std::vector<platform::FilePath> entries;  // full paths
};

class CDirRelocator {
 public:
  enum Outcome { kNotRun, kRelocated, kNothingToCopy, kFailed, kDeclined };

  explicit CDirRelocator(CReorgEngine& engine) : engine_(engine) {}

  std::vector<CDataRoot> roots;  // its own root first
  std::vector<CReorgFile> files;
  uint64_t size = 0;  // KB
  std::atomic<int> processed{0};
  Outcome outcome = kNotRun;
  // What the scan left out (directories that are not data, links, devices): it stays
  // only in the backup, so the unit moves only once the user has confirmed it.
  std::vector<platform::FilePath> foreign;
  bool foreignConfirmed = false;
  // Its own root could not be listed: none of its files are known, so it is not moved.
  bool unreadable = false;

  const platform::FilePath& OwnRoot() const { return roots.front().path; }
  platform::FilePath GetTempDirName() const;
  platform::FilePath GetBackupName() const;
  void Relocate();

 private:
  bool RenameRootToBackup(const platform::FilePath& root, const platform::FilePath& backup,
                          const platform::FilePath& temp, platform::FilePath& renamedTo);
  CReorgEngine& engine_;
};

struct CDriveGroup {
  dev_t device = 0;
  platform::FilePath volume;  // the mount point of the file system
  std::vector<std::unique_ptr<CDirRelocator>> relocators;
};

class CReorgEngine {
 public:
  CReorgEngine(CReorgLog& log, ReorgFileOps& ops, ReorgPrompts& prompts) : log_(log), ops_(ops), prompts_(prompts) {}

  void LoadDataDirectories(const platform::FilePath& path);
  void Analyze();
  void ScanSources();
  std::vector<std::string> GetNewLocations() const;
  std::vector<std::pair<int, std::string>> GetDiskSpaceSummary() const;
  int GetFileCount() const;
  int GetCopiedCount();
  void Reorganize();
  void UpdateDirPrefAndRegistry();
  // The roots that hold entries that are not data, for the user to confirm each.
  std::vector<MixedRoot> GetMixedRoots() const;
  void ConfirmMixedRoot(const platform::FilePath& root, bool confirmed);
  // Listed roots that are missing now (a relocation cut short and not put right).
  std::vector<platform::FilePath> MissingRoots() const;
  // With no file to copy: marks the reorganization complete unless a root is missing.
  // Returns the message for the user.
  std::string MarkNothingToReorganize(const platform::FilePath& dirPref);
  // At start: puts right every relocation the journal holds (a root missing while its
  // backup exists gets its backup back; the unfinished copy is removed). Returns the
  // number of relocations put right.
  int RepairInterrupted();
  // Records or drops the journal entry of a root; false (logged) when the journal
  // cannot be written.
  bool JournalSet(const JournalEntry& entry);
  bool JournalClear(const platform::FilePath& root);

  const std::vector<platform::FilePath>& Sources() const { return sources_; }
  const std::vector<CDataRoot>& Roots() const { return roots_; }
  const std::vector<CDriveGroup>& DriveGroups() const { return groups_; }

  bool useSiteSubDir = false;
  // The system's account list, whose homes are never reorganized.
  std::function<std::vector<platform::FilePath>()> accountHomes = SystemAccountHomes;

  // Destination directory of one file below `temp` (empty when it is not copied).
  platform::FilePath BuildDestinationPath(const platform::FilePath& temp, const CReorgFile& file);
  void CopyReorgFiles(CDirRelocator& relocator, const platform::FilePath& temp, bool& allCopied);

  CReorgLog& Log() { return log_; }
  ReorgFileOps& Ops() { return ops_; }
  ReorgPrompts& Prompts() { return prompts_; }

 private:
  void ScanDirectory(CDirRelocator& relocator, const platform::FilePath& dir, const platform::FilePath& relative,
                     int depth);

  CReorgLog& log_;
  ReorgFileOps& ops_;
  ReorgPrompts& prompts_;
  std::vector<platform::FilePath> listed_;   // every dirpref.dat entry, in order
  std::vector<platform::FilePath> sources_;  // the entries that may be reorganized
  std::vector<CDataRoot> roots_;
  std::vector<CDriveGroup> groups_;
  std::atomic<int> copied_{0};
};

platform::FilePath FindDataRoot(const platform::FilePath& path);

// dirpref.dat in the main program's directory; the old one is kept under a free name.
enum DirPrefWriteStatus {
  kWriteSuccess = 0,
  kWriteNoInstallDir = 1,
  kWriteInstallDirMissing = 2,
  kWriteRenameFailed = 3,
  kWriteOpenFailed = 4,
  kWriteFailed = 5,
  kWriteUndefined = 6,
};
std::string GetDirPrefWriteText(int status);
int WriteDirPrefFile(const std::vector<platform::FilePath>& directories, int index, platform::FilePath& copyName,
                     ReorgFileOps& ops);

int SetReorgCompleteFlag(bool value);
int SetUseSiteSubDirFlag(bool value);
bool GetReorgCompleteFlag();

bool MakeDir(const platform::FilePath& path, CReorgLog& log);

}  // namespace kestrum
