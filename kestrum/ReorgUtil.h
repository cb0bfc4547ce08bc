#pragma once
// Kestrum's utility layer: where the main program lives, how paths are taken apart, how
// the data layout and site data files are recognised, the dirpref.dat reader and the
// texts for sizes and system errors. Nothing here writes to the event log.
//
// Paths are Linux paths ('/' separated), in UTF-8 as the file system holds them; a site id
// is the Windows-1252 text of its file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/PathText.h"

namespace kestrum {

// The settings key of the main program's install entry; its string value "Path" names the
// main program's directory.
inline constexpr const char* kAppPathsKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Fluvian.exe";

// The main program's directory: the install entry, else the current directory; "" when
// both fail. The first non-empty answer is kept for the rest of the run.
platform::FilePath GetMainProgramDir();
// Forgets the kept answer (a new run in the same process, as the tests make).
void ForgetMainProgramDir();
// A file in the main program's directory ("" when the directory is unknown).
platform::FilePath MainProgramFile(std::string_view name);

// Status of ReadDirPrefFile, also used for the two settings writes.
enum DirPrefStatus {
  kDirPrefSuccess = 0,
  kDirPrefBadInput = 1,
  kDirPrefOpenFailed = 2,
  kDirPrefReadFailed = 3,
  kRegistryOpenFailed = 4,
  kRegistrySetFailed = 5,
};
std::string GetDirPrefStatusText(int status);
// Appends the directories listed in a dirpref.dat to `list`, which must be empty.
int ReadDirPrefFile(const platform::FilePath& path, std::vector<platform::FilePath>& list);

enum DirType {
  kDirText = 0,
  kDirMerge = 1,
  kDirEdit = 2,
  kDirSite = 3,
  kDirOther = 4,
  kDirInvalid = 5,
};
int GetDirType(const platform::FilePath& name);
std::string GetDirTypeText(int type);
bool IsDataSubDir(const platform::FilePath& name);
// A directory that holds TEXT, MERGE and EDIT, or one whose last component begins with
// "Site-" (exact case).
// Symbolic links are not followed.
bool IsDataRoot(const platform::FilePath& path);

enum SiteFileType {
  kNotSiteFile = 0,
  kSiteFile = 1,
  kSiteDatabaseFile = 2,
  kCorruptSiteFile = 3,
};
bool HasSiteFileSignature(const platform::FilePath& file);
platform::WinText ReadSiteFileId(const platform::FilePath& path);
int ClassifySiteFile(const platform::FilePath& path);
std::string GetFileTypeText(int type);

// The text after the last '/' ("" when there is none).
platform::FilePath GetPathFileName(const platform::FilePath& path);
// The file name up to its first '.' ("" when the name has no '.').
platform::FilePath GetPathBaseName(const platform::FilePath& path);
// The last component of a directory path (the whole path when it has no '/').
platform::FilePath LastComponent(const platform::FilePath& path);
// Prefixes of a path: up to and including each '/' after the first character, then the
// whole path ("/a/b" gives "/a/" and "/a/b").
std::vector<platform::FilePath> PathPrefixes(const platform::FilePath& path);

std::string FormatSizeText(uint64_t kb);
// The system's text for an errno value; "" when it has none.
std::string GetSystemErrorText(int code);

// The system's own directories, never reorganized: "/", "/bin", "/boot", "/dev", "/etc",
// "/lib*", "/proc", "/sbin", "/sys", "/usr", "/var" and everything below them.
bool IsSystemPath(const platform::FilePath& path);

// Why a directory is never taken as a data root to rename away.
enum ProtectedRoot {
  kNotProtected = 0,
  kSystemDirectory,     // a system path, the top of a mounted file system, or one of
                        // /home, /root, /tmp, /mnt, /media, /opt and /srv
  kHomeDirectory,       // an account's home directory
  kHoldsHomeDirectory,  // an ancestor of one
};
// The home directories of every account the system knows.
std::vector<platform::FilePath> SystemAccountHomes();
// `accountHomes` is the system's account list (SystemAccountHomes()); the running user's
// own home ($HOME and the account's) always counts besides it.
ProtectedRoot ClassifyProtectedRoot(const platform::FilePath& path,
                                    const std::vector<platform::FilePath>& accountHomes);
bool IsProtectedRoot(const platform::FilePath& path);
// The message that tells the user why `path` is not reorganized.
std::string ProtectedRootText(ProtectedRoot kind, const platform::FilePath& path);

}  // namespace kestrum
