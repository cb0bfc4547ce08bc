/*
 * Supplies the path, layout and file checks behind a reorganization: it finds the main program's
 * directory, reads the list of data directories, sorts directories and site files into kinds, and
 * decides which directories must not be renamed. The main program's directory is the one result
 * kept between calls, behind a mutex. Site files are recognised in steps: the signature, then the
 * site id, then the file name matched against that id. Root protection likewise goes from fixed
 * names to mount points to account homes. Failures are reported as status codes, empty values or
 * false.
 */
#include "kestrum/ReorgUtil.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system/PathText.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"
#include "platform/system/TextFormat.h"

namespace kestrum {

using platform::FilePath;

namespace {

// Guards g_mainDir. GetMainProgramDir returns a copy, so no caller holds a reference into it once
// the lock is released.
std::mutex g_dirMutex;
FilePath g_mainDir;

// Maps ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// lstat reports a symbolic link as a link, so a link to a directory gives false.
bool IsDirNoFollow(const FilePath& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads `count` bytes at `offset`; false when the file is shorter.
bool ReadAt(FILE* f, long offset, void* buf, size_t count) {
  // Seeking past the end succeeds, so it is the short read that reveals a file that is too small.
  if (std::fseek(f, offset, SEEK_SET) != 0) return false;
  return std::fread(buf, 1, count, f) == count;
}

}  // namespace

// The lock is held across the whole lookup, so two first callers cannot settle on different
// directories. When both sources fail, g_mainDir stays empty and the next call tries again.
FilePath GetMainProgramDir() {
  std::lock_guard<std::mutex> lock(g_dirMutex);
  if (!g_mainDir.empty()) return g_mainDir;
  auto path = platform::SettingsStore::ReadString(kAppPathsKey, "Path");
  if (path && !path->empty()) {
    g_mainDir = FilePath(*path);  // a path is held whole: a cut one names another directory
  } else {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) g_mainDir = FilePath(buf);
  }
  return g_mainDir;
}

void ForgetMainProgramDir() {
  std::lock_guard<std::mutex> lock(g_dirMutex);
  g_mainDir = FilePath();
}

FilePath MainProgramFile(std::string_view name) {
  FilePath dir = GetMainProgramDir();
  // Joining onto an unknown directory could name a file somewhere else, so the answer is empty
  // instead.
  if (dir.empty()) return {};
  return platform::JoinPath(dir, name);
}

std::string GetDirPrefStatusText(int status) {
  static const char* const kTexts[] = {"Success",
                                       "Bad input parameters",
                                       "Failed to open dirpref.dat file",
                                       "Failed to read dirpref.dat file",
                                       "Failed to open registry",
                                       "Failed to set registry value"};
  // kTexts follows the order of DirPrefStatus, 0 to 5. A new status needs its text there and a
  // wider limit here.
  if (status < 0 || status > 5) return "Undefined";
  return kTexts[status];
}

// Needs a path with a '/' in it, since GetPathFileName gives "" otherwise and the name test fails.
// From "BADM,0,/x,2,/a,/b" it checks the mark, skips two tokens, takes 2 as the count and appends
// /a and /b. A failure part-way leaves the directories already appended in `list`.
int ReadDirPrefFile(const FilePath& path, std::vector<FilePath>& list) {
  if (Upper(GetPathFileName(path).Utf8()) != "DIRPREF.DAT" || !list.empty()) return kDirPrefBadInput;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return kDirPrefOpenFailed;

  // One comma-separated token, read whole. `atEnd` tells that the file ended with this
  // token.
  auto readToken = [f](std::string& token, bool& atEnd) {
    token.clear();
    atEnd = false;
    for (;;) {
      int c = std::fgetc(f);
      if (c == EOF) {
        if (std::ferror(f)) return false;
        // The characters gathered so far are still handed back; the caller decides whether a token
        // may end without a comma.
        atEnd = true;
        return true;
      }
      if (c == ',') return true;
      token += char(c);
    }
  };

  int status = kDirPrefSuccess;
  std::string token;
  bool atEnd = false;
  // The body runs once; each `break` leads to the fclose below, so no exit leaks the file.
  do {
    if (!readToken(token, atEnd) || atEnd) {
      status = kDirPrefReadFailed;
      break;
    }
    // A complete first token without this mark means success with an empty list, while a file that
    // ends inside it is a read failure.
    if (token.compare(0, 4, "BADM") != 0) break;
    // Mode and current directory are not needed here.
    bool failed = false;
    for (int i = 0; i < 2 && !failed; ++i) failed = !readToken(token, atEnd) || atEnd;
    if (failed) {
      status = kDirPrefReadFailed;
      break;
    }
    if (!readToken(token, atEnd) || token.empty()) {
      status = kDirPrefReadFailed;
      break;
    }
    char* end = nullptr;
    long count = std::strtol(token.c_str(), &end, 10);
    // Only a token without a leading number fails: strtol stops at the first other character, so
    // "2x" counts as 2.
    if (end == token.c_str()) {
      status = kDirPrefReadFailed;
      break;
    }
    if (count < 1 || count > 100) break;
    // `ended` carries the end of file over from the previous token. The last directory may lack
    // its comma, but asking for another after it fails: with a count of 3 and "/a,/b" left, the
    // third round sets kDirPrefReadFailed.
    bool ended = atEnd;
    for (long i = 0; i < count; ++i) {
      if (ended || !readToken(token, atEnd)) {
        status = kDirPrefReadFailed;
        break;
      }
      ended = atEnd;
      // An empty token uses up one of the count but adds no directory.
      if (!token.empty()) list.emplace_back(token);
    }
  } while (false);
  std::fclose(f);
  return status;
}

// Takes a single component, not a path: a '/' anywhere gives kDirInvalid. Case is ignored, so
// "site-A1" is kDirSite.
int GetDirType(const FilePath& name) {
  if (name.Utf8().find('/') != std::string::npos) return kDirInvalid;
  std::string up = Upper(name.Utf8());
  if (up == "TEXT") return kDirText;
  if (up == "MERGE") return kDirMerge;
  if (up == "EDIT") return kDirEdit;
  if (up.compare(0, 5, "SITE-") == 0) return kDirSite;
  return kDirOther;
}

std::string GetDirTypeText(int type) {
  static const char* const kTexts[] = {"text directory", "merge directory",       "edit directory",
                                       "site directory", "not a Tavro directory", "invalid directory"};
  return type >= 0 && type <= 5 ? kTexts[type] : "invalid directory";
}

bool IsDataSubDir(const FilePath& name) {
  int type = GetDirType(name);
  // Relies on the enum order, with the four data kinds standing together from 0 to 3.
  return type >= kDirText && type <= kDirSite;
}

bool IsDataRoot(const FilePath& path) {
  // A site directory stands for a data root wherever it is named, bare or as a path.
  if (LastComponent(path).Utf8().compare(0, 5, "Site-") == 0) return true;
  if (path.empty()) return false;
  for (const char* sub : {"TEXT", "MERGE", "EDIT"})
    if (!IsDirNoFollow(platform::JoinPath(path, sub))) return false;
  return true;
}

bool HasSiteFileSignature(const FilePath& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  // The signature has no terminating zero, hence memcmp with its length of 7.
  char sig[7];
  bool ok = ReadAt(f, 0, sig, sizeof sig) && std::memcmp(sig, "*Tavro*", 7) == 0;
  std::fclose(f);
  return ok;
}

platform::WinText ReadSiteFileId(const FilePath& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string id;
  char sig[7];
  unsigned char off[4];
  char raw[9];
  if (ReadAt(f, 0, sig, sizeof sig) && std::memcmp(sig, "*Tavro*", 7) == 0 && ReadAt(f, 20, off, sizeof off)) {
    // The four bytes at offset 20 are a little-endian file offset: 40 01 00 00 gives 0x140, so the
    // id is read from byte 320. Values above 0x7fffffff are refused before the cast to long.
    uint32_t site = uint32_t(off[0]) | uint32_t(off[1]) << 8 | uint32_t(off[2]) << 16 | uint32_t(off[3]) << 24;
    // An id may fill all 9 bytes without a terminator, so strnlen bounds it. A file that ends
    // before the ninth byte gives an empty id, which ClassifySiteFile reports as corrupt.
    if (site <= 0x7fffffffu && ReadAt(f, long(site), raw, sizeof raw)) id.assign(raw, strnlen(raw, sizeof raw));
  }
  std::fclose(f);
  return platform::WinText(id);
}

int ClassifySiteFile(const FilePath& path) {
  if (path.empty() || !HasSiteFileSignature(path)) return kNotSiteFile;
  platform::WinText id = ReadSiteFileId(path);
  if (id.Bytes().empty()) return kCorruptSiteFile;
  // A database is named by its site id, in the file-name form of the id's text, and an
  // ending after a dot, as the main program names it; the id may hold dots itself.
  FilePath name;
  // The dot is part of the comparison: if the id's file name is ABC, "ABC.x" matches but "ABCD.x"
  // does not. A path without a '/' has an empty file name here and is never a database.
  bool database = platform::FileNameOfText(id, name) && GetPathFileName(path).Utf8().starts_with(name.Utf8() + ".");
  return database ? kSiteDatabaseFile : kSiteFile;
}

std::string GetFileTypeText(int type) {
  static const char* const kTexts[] = {"Not a Tavro file", "Fluvian Site File", "Fluvian Site Database File",
                                       "Corrupt Fluvian File"};
  return type >= 0 && type <= 3 ? kTexts[type] : kTexts[0];
}

FilePath GetPathFileName(const FilePath& path) {
  const std::string& p = path.Utf8();
  auto slash = p.rfind('/');
  return slash == std::string::npos ? FilePath() : FilePath(p.substr(slash + 1));
}

FilePath GetPathBaseName(const FilePath& path) {
  std::string name = GetPathFileName(path).Utf8();
  auto dot = name.find('.');
  return dot == std::string::npos ? FilePath() : FilePath(name.substr(0, dot));
}

FilePath LastComponent(const FilePath& path) {
  const std::string& p = path.Utf8();
  auto slash = p.rfind('/');
  // A path ending in '/' also comes back whole, since nothing follows its last slash.
  if (slash == std::string::npos || slash + 1 == p.size()) return path;
  return FilePath(p.substr(slash + 1));
}

std::vector<FilePath> PathPrefixes(const FilePath& path) {
  const std::string& p = path.Utf8();
  std::vector<FilePath> out;
  // Starting at 1 keeps the leading "/" from becoming a prefix of its own.
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i] == '/') out.emplace_back(p.substr(0, i + 1));
  // A path ending in '/' was already added by the loop and is not repeated; "/" or an empty path
  // gives just itself.
  if (out.empty() || out.back() != path) out.push_back(path);
  return out;
}

// Division drops the remainder: 1023 stays in KB, 1536 shows as "(1) MB" and 1048576 as "(1) GB".
std::string FormatSizeText(uint64_t kb) {
  char buf[64];
  if (kb < 1024)
    std::snprintf(buf, sizeof buf, "(%llu) KB", (unsigned long long)kb);
  else if (kb < 1048576)
    std::snprintf(buf, sizeof buf, "(%llu) MB", (unsigned long long)(kb / 1024));
  else
    std::snprintf(buf, sizeof buf, "(%llu) GB", (unsigned long long)(kb / 1048576));
  return buf;
}

std::string GetSystemErrorText(int code) {
  if (code == 0) return {};
  char buf[256];
  // This form of strerror_r may return a fixed text and leave `buf` untouched, so only the
  // returned pointer is used.
  const char* text = ::strerror_r(code, buf, sizeof buf);
  if (!text) return {};
  std::string s = text;
  if (s.rfind("Unknown error", 0) == 0) return {};
  return s;
}

bool IsSystemPath(const FilePath& path) {
  std::string p = platform::AbsolutePath(path).Utf8();
  if (p == "/") return true;
  auto slash = p.find('/', 1);
  // The whole first component is compared, so "/usr/x" is a system path and "/usrdata" is not.
  // Only "lib" matches as a prefix, to take in names such as "/lib64".
  std::string first = p.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
  static const char* const kSystem[] = {"bin", "boot", "dev", "etc", "proc", "sbin", "sys", "usr", "var"};
  for (const char* s : kSystem)
    if (first == s) return true;
  return first.compare(0, 3, "lib") == 0;
}

namespace {

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `dir` is `home` itself, one of its ancestors, or neither.
ProtectedRoot RelationToHome(const struct stat& dir, const FilePath& account) {
  char resolved[PATH_MAX];
  if (account.empty() || !::realpath(account.c_str(), resolved)) return kNotProtected;
  FilePath home(resolved);
  // Climbs from the resolved home to "/", comparing entries instead of names. For the home
  // /home/u, `dir` /home/u matches in the first round and gives kHomeDirectory; /home matches in
  // the second and gives kHoldsHomeDirectory.
  for (bool first = true;; first = false) {
    struct stat h;
    if (::stat(home.c_str(), &h) == 0 && SameEntry(h, dir)) return first ? kHomeDirectory : kHoldsHomeDirectory;
    if (home.Utf8() == "/" || home.empty()) return kNotProtected;
    FilePath next = platform::DirectoryOfPath(home);
    home = next.empty() ? FilePath("/") : next;
  }
}

}  // namespace

std::vector<FilePath> SystemAccountHomes() {
  std::vector<FilePath> homes;
  // Read on the GUI thread only, so the list's own iteration needs no lock.
  ::setpwent();
  struct passwd pw, *found = nullptr;
  std::vector<char> buf(16384);
  while (::getpwent_r(&pw, buf.data(), buf.size(), &found) == 0 && found)
    if (found->pw_dir && *found->pw_dir) homes.emplace_back(found->pw_dir);
  ::endpwent();
  return homes;
}

ProtectedRoot ClassifyProtectedRoot(const FilePath& path, const std::vector<FilePath>& accountHomes) {
  const FilePath absolute = platform::AbsolutePath(path);
  const std::string& p = absolute.Utf8();
  if (IsSystemPath(absolute)) return kSystemDirectory;
  for (const char* dir : {"/home", "/root", "/tmp", "/mnt", "/media", "/opt", "/srv"})
    if (p == dir) return kSystemDirectory;
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return kNotProtected;
  // The top of a mounted file system cannot be renamed away.
  struct stat parent;
  FilePath up = platform::DirectoryOfPath(absolute);
  if (up.empty()) up = FilePath("/");
  // A parent on another device marks a mount point; a parent that is the same entry marks the top
  // of the tree.
  if (::stat(up.c_str(), &parent) == 0 && (parent.st_dev != st.st_dev || SameEntry(parent, st)))
    return kSystemDirectory;
  // Neither can a home directory or what holds it: the owner's files would move with it.
  // The running user's own home counts whatever the account list says.
  std::vector<FilePath> homes = accountHomes;
  if (const char* env = std::getenv("HOME")) homes.emplace_back(env);
  struct passwd pw, *found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    homes.emplace_back(found->pw_dir);
  ProtectedRoot result = kNotProtected;
  for (const FilePath& home : homes) {
    ProtectedRoot r = RelationToHome(st, home);
    if (r == kHomeDirectory) return r;
    // Only remembered, because a later account may have this very directory as its home, and that
    // answer takes precedence.
    if (r != kNotProtected) result = r;
  }
  return result;
}

bool IsProtectedRoot(const FilePath& path) {
  // Reads the account list afresh on each call; to test many paths, fetch it once and call
  // ClassifyProtectedRoot.
  return ClassifyProtectedRoot(path, SystemAccountHomes()) != kNotProtected;
}

std::string ProtectedRootText(ProtectedRoot kind, const FilePath& path) {
  switch (kind) {
    case kHomeDirectory:
      return platform::Format("%s is a home directory so it will not be reorganized", path.c_str());
    case kHoldsHomeDirectory:
      return platform::Format("%s holds a home directory so it will not be reorganized", path.c_str());
    // kNotProtected would get this text too, so call it only for a directory that was refused.
    default:
      return platform::Format("%s contains OS directory so it will not be reorganized", path.c_str());
  }
}

}  // namespace kestrum
