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
  std::string root;
  std::string temp;    // the copy being built
  std::string backup;  // "" until the root is about to be renamed away
  // The identity of the copy's directory as it was made: only that directory is ever
  // removed as the copy (0, 0: none known, nothing is removed).
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const JournalEntry&) const = default;
};
// "ReorganizerJournal.dat" in the main program's directory.
std::string GetJournalFileName();
// The entries of the journal (none when there is no journal); false with the reason
// when it cannot be read.
bool ReadJournal(std::vector<JournalEntry>& entries, std::string& reason);
// Replaces the journal atomically; no entries removes it.
bool WriteJournal(const std::vector<JournalEntry>& entries, std::string& reason);

struct CReorgFile {
  std::string source;       // full path
  int dirType = kDirOther;  // of the directory that holds it
  int fileType = 0;
  std::string relativePath;  // "" under the unit's own root, else "/inner/root"
  std::string siteId;        // at most 9 characters
};

struct CDataRoot {
  std::string path;                  // never ends with '/'
  std::vector<std::string> sources;  // the dirpref.dat entries that resolved to it
  dev_t device = 0;                  // the directory's identity: the same directory
  ino_t inode = 0;                   // reached by two spellings is one root
};

// A root that holds entries which are not data and would stay only in its backup.
struct MixedRoot {
  std::string root;
  std::string backup;
  std::vector<std::string> entries;  // full paths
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
  std::vector<std::string> foreign;
  bool foreignConfirmed = false;

  const std::string& OwnRoot() const { return roots.front().path; }
  std::string GetTempDirName() const;
  std::string GetBackupName() const;
  void Relocate();

 private:
  bool RenameRootToBackup(const std::string& root, const std::string& backup, const std::string& temp,
                          std::string& renamedTo);
  CReorgEngine& engine_;
};

struct CDriveGroup {
  dev_t device = 0;
  std::string volume;  // the mount point of the file system
  std::vector<std::unique_ptr<CDirRelocator>> relocators;
};

class CReorgEngine {
 public:
  CReorgEngine(CReorgLog& log, ReorgFileOps& ops, ReorgPrompts& prompts) : log_(log), ops_(ops), prompts_(prompts) {}

  void LoadDataDirectories(const std::string& path);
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
  void ConfirmMixedRoot(const std::string& root, bool confirmed);
  // Listed roots that are missing now (a relocation cut short and not put right).
  std::vector<std::string> MissingRoots() const;
  // With no file to copy: marks the reorganization complete unless a root is missing.
  // Returns the message for the user.
  std::string MarkNothingToReorganize(const std::string& dirPref);
  // At start: puts right every relocation the journal holds (a root missing while its
  // backup exists gets its backup back; the unfinished copy is removed). Returns the
  // number of relocations put right.
  int RepairInterrupted();
  // Records or drops the journal entry of a root; false (logged) when the journal
  // cannot be written.
  bool JournalSet(const JournalEntry& entry);
  bool JournalClear(const std::string& root);

  const std::vector<std::string>& Sources() const { return sources_; }
  const std::vector<CDataRoot>& Roots() const { return roots_; }
  const std::vector<CDriveGroup>& DriveGroups() const { return groups_; }

  bool useSiteSubDir = false;
  // The system's account list, whose homes are never reorganized.
  std::function<std::vector<std::string>()> accountHomes = SystemAccountHomes;

  // Destination directory of one file below `temp` ("" when it is not copied).
  std::string BuildDestinationPath(const std::string& temp, const CReorgFile& file);
  void CopyReorgFiles(CDirRelocator& relocator, const std::string& temp, bool& allCopied);

  CReorgLog& Log() { return log_; }
  ReorgFileOps& Ops() { return ops_; }
  ReorgPrompts& Prompts() { return prompts_; }

 private:
  void ScanDirectory(CDirRelocator& relocator, const std::string& dir, const std::string& relative, int depth);

  CReorgLog& log_;
  ReorgFileOps& ops_;
  ReorgPrompts& prompts_;
  std::vector<std::string> listed_;   // every dirpref.dat entry, in order
  std::vector<std::string> sources_;  // the entries that may be reorganized
  std::vector<CDataRoot> roots_;
  std::vector<CDriveGroup> groups_;
  std::atomic<int> copied_{0};
};

std::string FindDataRoot(const std::string& path);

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
int WriteDirPrefFile(const std::vector<std::string>& directories, int index, std::string& copyName, ReorgFileOps& ops);

int SetReorgCompleteFlag(bool value);
int SetUseSiteSubDirFlag(bool value);
bool GetReorgCompleteFlag();

bool MakeDir(const std::string& path, CReorgLog& log);

}  // namespace kestrum
