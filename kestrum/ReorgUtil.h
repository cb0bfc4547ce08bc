#pragma once
// Kestrum's utility layer: where the main program lives, how paths are taken apart, how
// the data layout and site data files are recognised, the dirpref.dat reader and the
// texts for sizes and system errors. Nothing here writes to the event log.
//
// Paths are Linux paths ('/' separated); names and texts are kept as the bytes the file
// system holds.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrum {

// The settings key of the main program's install entry; its string value "Path" names the
// main program's directory.
inline constexpr const char* kAppPathsKey =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Fluvian.exe";

// The main program's directory: the install entry, else the current directory; "" when
// both fail. The first non-empty answer is kept for the rest of the run.
std::string GetMainProgramDir();
// Forgets the kept answer (a new run in the same process, as the tests make).
void ForgetMainProgramDir();
// A file in the main program's directory ("" when the directory is unknown).
std::string MainProgramFile(const std::string& name);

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
int ReadDirPrefFile(const std::string& path, std::vector<std::string>& list);

enum DirType {
  kDirText = 0,
  kDirMerge = 1,
  kDirEdit = 2,
  kDirSite = 3,
  kDirOther = 4,
  kDirInvalid = 5,
};
int GetDirType(const std::string& name);
std::string GetDirTypeText(int type);
bool IsDataSubDir(const std::string& name);
// A directory that holds TEXT, MERGE and EDIT, or one whose last component begins with
// "Site-" (exact case).
// Symbolic links are not followed.
bool IsDataRoot(const std::string& path);

enum SiteFileType {
  kNotSiteFile = 0,
  kSiteFile = 1,
  kSiteDatabaseFile = 2,
  kCorruptSiteFile = 3,
};
bool HasSiteFileSignature(const std::string& file);
std::string ReadSiteFileId(const std::string& path);
int ClassifySiteFile(const std::string& path);
std::string GetFileTypeText(int type);

// The text after the last '/' ("" when there is none).
std::string GetPathFileName(const std::string& path);
// The file name up to its first '.' ("" when the name has no '.').
std::string GetPathBaseName(const std::string& path);
// The last component of a directory path (the whole path when it has no '/').
std::string LastComponent(const std::string& path);
// Prefixes of a path: up to and including each '/' after the first character, then the
// whole path ("/a/b" gives "/a/" and "/a/b").
std::vector<std::string> PathPrefixes(const std::string& path);

std::string FormatSizeText(uint64_t kb);
// The system's text for an errno value; "" when it has none.
std::string GetSystemErrorText(int code);

// The system's own directories, never reorganized: "/", "/bin", "/boot", "/dev", "/etc",
// "/lib*", "/proc", "/sbin", "/sys", "/usr", "/var" and everything below them.
bool IsSystemPath(const std::string& path);

// Why a directory is never taken as a data root to rename away.
enum ProtectedRoot {
  kNotProtected = 0,
  kSystemDirectory,     // a system path, the top of a mounted file system, or one of
                        // /home, /root, /tmp, /mnt, /media, /opt and /srv
  kHomeDirectory,       // an account's home directory
  kHoldsHomeDirectory,  // an ancestor of one
};
// The home directories of every account the system knows.
std::vector<std::string> SystemAccountHomes();
// `accountHomes` is the system's account list (SystemAccountHomes()); the running user's
// own home ($HOME and the account's) always counts besides it.
ProtectedRoot ClassifyProtectedRoot(const std::string& path, const std::vector<std::string>& accountHomes);
bool IsProtectedRoot(const std::string& path);
// The message that tells the user why `path` is not reorganized.
std::string ProtectedRootText(ProtectedRoot kind, const std::string& path);

}  // namespace kestrum
