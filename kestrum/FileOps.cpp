/*
 * Copies, renames and deletes entries with POSIX calls so that a taken target name is refused
 * rather than replaced, and turns errno values into shell status codes. A copy is first built
 * under a temporary name in the target's directory, then takes its final name through the same
 * no-replace move that renames use. When that move answers EEXIST, both operations ask for the
 * next free numbered name and try again. The caller gets a new name back only when it differs from
 * the one asked for.
 */
#include "kestrum/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/system/Paths.h"

namespace kestrum {

using platform::FilePath;

namespace {

bool Exists(const FilePath& path) {
  struct stat st;
  // lstat looks at the entry itself, so a link whose target is gone still counts as a taken name.
  return ::lstat(path.c_str(), &st) == 0;
}

// Copies the bytes of an open file into a private temporary file in `dir`; the temporary
// file is complete and on disk when this returns 0.
int CopyToTemp(int in, const struct stat& st, const FilePath& dir, FilePath& temp) {
  std::string name = platform::JoinPath(dir, ".kestrum-copy.XXXXXX").Utf8();
  // mkstemp writes the chosen name over the X's and creates the file with mode 0600. It lies in
  // the target's directory because a rename cannot cross file systems.
  int out = ::mkstemp(name.data());
  if (out < 0) {
    int err = errno;
    temp = FilePath();
    return err;
  }
  temp = FilePath(name);
  std::vector<char> buf(1 << 16);
  int err = 0;
  for (;;) {
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than offered: of 65536 bytes read, 40000 written leave 25536 for
    // the next round.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      done += w;
    }
    // The break above leaves only the write loop; this one ends the copy.
    if (err) break;
  }
  // Mode and times come after the last write, which would otherwise move the modification time
  // again.
  if (!err) {
    ::fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
    // The data must be on disk before the caller moves the file to its final name.
    if (::fsync(out) != 0) err = errno;
  }
  // close can still report a failed write; an earlier error takes precedence.
  if (::close(out) != 0 && !err) err = errno;
  if (err) {
    ::unlink(temp.c_str());
    temp = FilePath();
  }
  return err;
}

// Moves an entry to a name that must be free; EEXIST when it is taken. File systems
// without the no-replace flag get a check followed by a plain rename.
int MoveNoReplace(const FilePath& from, const FilePath& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // These two mean that the flag or the call is not supported. Other errors, EEXIST among them, go
  // to the caller.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (Exists(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string GetShellStatusText(int status) {
  static const char* const kTexts[] = {"Success",       "Invalid Argument",  "Renamed",        "Delete failed",
                                       "Access denied", "File not found",    "Path not found", "Out of memory",
                                       "DLL not found", "Unspecified error", "Undefined"};
  return status >= 0 && status <= 10 ? kTexts[status] : kTexts[10];
}

int MapShellError(int err) {
  switch (err) {
    case 0:
      return kShellSuccess;
    case ENOENT:
      return kShellFileNotFound;
    case ENOTDIR:
      return kShellPathNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EROFS:
      return kShellAccessDenied;
    case ENOMEM:
      return kShellOutOfMemory;
    default:
      return kShellUnspecified;
  }
}

FilePath FreeNameBeside(const FilePath& path) {
  std::string dir = platform::DirectoryOfPath(path).Utf8();
  std::string name = platform::FileNameOfPath(path).Utf8();
  auto dot = name.rfind('.');
  // A leading dot starts a name, not an extension: ".cfg" gives ".cfg (2)", while "a.tar.gz" gives
  // "a.tar (2).gz".
  std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    FilePath full = dir.empty() ? FilePath(candidate) : platform::JoinPath(FilePath(dir), candidate);
    if (!Exists(full)) return full;
  }
}

int ReorgFileOps::CopyFile(const FilePath& from, const FilePath& to, FilePath& newName) {
  newName = FilePath();
  if (from.empty() || to.empty()) return kShellInvalidArgument;
  int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return MapShellError(errno);
  struct stat st;
  // A directory or device becomes EINVAL, which MapShellError reports as kShellUnspecified.
  int statErr = ::fstat(in, &st) != 0 ? errno : (S_ISREG(st.st_mode) ? 0 : EINVAL);
  if (statErr) {
    ::close(in);
    return MapShellError(statErr);
  }
  FilePath temp;
  int err = CopyToTemp(in, st, platform::DirectoryOfPath(to), temp);
  ::close(in);
  if (err) return MapShellError(err);
  // The finished copy is moved onto a name that must be free, so a colliding target keeps
  // its contents and the copy moves on to the next free name.
  FilePath target = to;
  while ((err = MoveNoReplace(temp, target)) == EEXIST) target = FreeNameBeside(to);
  if (err) {
    ::unlink(temp.c_str());
    return MapShellError(err);
  }
  if (target != to) {
    newName = target;
    return kShellRenamed;
  }
  return kShellSuccess;
}

// Works on directories too, and never falls back to copying: a move across file systems fails with
// kShellUnspecified.
int ReorgFileOps::RenameFile(const FilePath& from, const FilePath& to, FilePath& newName) {
  newName = FilePath();
  if (from.empty() || to.empty()) return kShellInvalidArgument;
  FilePath target = to;
  int err;
  while ((err = MoveNoReplace(from, target)) == EEXIST) target = FreeNameBeside(to);
  if (err) return MapShellError(err);
  if (target != to) {
    newName = target;
    return kShellRenamed;
  }
  return kShellSuccess;
}

int ReorgFileOps::DeleteFile(const FilePath& path) {
  if (path.empty()) return kShellInvalidArgument;
  return ::unlink(path.c_str()) == 0 ? kShellSuccess : MapShellError(errno);
}

DIR* ReorgFileOps::OpenDirectory(const FilePath& dir) { return ::opendir(dir.c_str()); }

bool ReorgFileOps::FreeSpace(const FilePath& path, uint64_t& bytes) {
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) != 0) return false;
  // f_bavail leaves out blocks reserved for the superuser and counts in units of f_frsize: 100
  // blocks of 4096 give 409600 bytes.
  bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
  return true;
}

}  // namespace kestrum
