#pragma once
// The data directories: the current one and the known ones, kept in dirpref.dat beside
// the program; the fixed sub-directories EDIT, MERGE and TEXT; per-site sub-directories
// "Site-<id>"; and file lists by pattern.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/PathText.h"

constexpr int kMaxKnownDataDirs = 100;

// Sets up the directory state at start-up from dirpref.dat (or the default "DATA").
int InitDataDirectories(const platform::FilePath& programPath);
// Rewrites dirpref.dat from the state; false when it could not be written.
bool SaveDirPrefs();
// 0 done; 1 the path cannot be made absolute; 2 done but the known list is full; 3 empty
// or invalid path; 5 a directory cannot be created. A path is held whole, however long.
int SetDataDir(const platform::FilePath& path);
int AddKnownDataDir(const platform::FilePath& path);
int RemoveKnownDataDir(const platform::FilePath& path);
int IsKnownDataDir(const platform::FilePath& path);
std::vector<platform::FilePath> GetKnownDataDirs();
int GetDataDir(platform::FilePath& out);
int GetSiteDataDir(platform::FilePath& out);
int GetEditDir(platform::FilePath& out);
int GetMergeDir(platform::FilePath& out);
int GetTextDir(platform::FilePath& out);
int GetTextFileName(const platform::FilePath& filePath, platform::FilePath& out);
// 0 done or switched off; 3 an id that cannot name a directory (SiteDirectoryName); 5 the
// directory cannot be created. The path's length is not limited.
int SetSiteSubDir(const platform::WinText& siteId);
bool UseSiteSubDir();
bool DirectoryExists(const platform::FilePath& path);
// 0 and the absolute path without trailing slashes; 1 or 3 as SetDataDir.
int NormalizeDataDirPath(platform::FilePath& out, const platform::FilePath& in);
bool SetCurrentDir(const platform::FilePath& path);
// Where the main window shows the current data directory; none installed: not shown.
void SetDataDirDisplayHook(std::function<void(const platform::FilePath&)> hook);
// The content of dirpref.dat for the current state.
std::string FormatDirPrefs();
// The content of dirpref.dat: false when it is unusable (no "BADM" marker, a count outside
// 1..100, a current directory longer than a data directory may be). Known directories
// that are too long are left out.
bool ParseDirPrefs(const std::string& text, platform::FilePath& current, std::vector<platform::FilePath>& known);
std::string FormatDirPrefs(char mode, const platform::FilePath& current, const std::vector<platform::FilePath>& known);

struct FileEntry {
  platform::FilePath name;
  platform::FilePath path;
  uint64_t size = 0;
};

class FileList {
 public:
  // Adds the directory's regular, non-empty files whose names match the pattern
  // (case-insensitive), sorted by name; false when the directory cannot be entered.
  bool Fill(const platform::FilePath& directory, const char* pattern);
  bool Next(FileEntry& out);
  const std::vector<FileEntry>& Entries() const { return entries_; }

 private:
  std::vector<FileEntry> entries_;
  size_t position_ = 0;
};

// A list of the directory's files, or null when it cannot be entered.
FileList* CreateFileList(const platform::FilePath& directory);
void DeleteFileList(FileList* list);
