/*
 * Opens, reads and replaces files with checks on what a path really names. Reads go through
 * OpenRegularStream() and OpenRegularFile(), which refuse whatever is not a regular file.
 * Replacement runs through AtomicFile in the order Open(), Write(), Commit(): the content gathers
 * in a locked temporary file beside the target, and a rename puts it in place. The lock marks the
 * temporary file as in use, so RemoveStaleTempFiles(), run before new ones are made, can tell it
 * from one left behind. After a failed or missing Commit(), Abandon() or the destructor clears up.
 */
#include "platform/system/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform {

namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a file";
}

std::string NotRegular(mode_t mode) { return std::string("not a regular file: ") + KindOf(mode); }

}  // namespace

bool RegularFileOrMissing(const FilePath& path, std::string* reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // stat follows links, so a link that leads nowhere counts as missing here too.
    if (errno == ENOENT) return true;
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  if (S_ISREG(st.st_mode)) return true;
  if (reason) *reason = NotRegular(st.st_mode);
  return false;
}

int OpenRegularFile(const FilePath& path, int flags, std::string* reason) {
  // What is there is looked at first, so that no device is ever opened; the open itself
  // does not block either, and what it opened is checked again (the path may have changed
  // in between).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      if (reason) *reason = NotRegular(st.st_mode);
      errno = EINVAL;
      return -1;
    }
  } else if (errno != ENOENT || !(flags & O_CREAT)) {
    // Reached for an error other than a missing file, or for a missing file that the flags do not
    // allow to be created.
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  // O_NONBLOCK keeps the open from hanging if a FIFO has taken the path's place since the check,
  // and O_NOCTTY keeps a terminal from becoming the controlling one.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    if (reason) *reason = std::strerror(errno);
    return -1;
  }
  const bool statted = ::fstat(fd, &st) == 0;
  if (!statted || !S_ISREG(st.st_mode)) {
    // Saved at once, because close() may overwrite errno before the reason is made from it.
    const int error = errno;
    ::close(fd);
    if (reason) *reason = statted ? NotRegular(st.st_mode) : std::strerror(error);
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

FILE* OpenRegularStream(const FilePath& path, const char* mode, std::string* reason) {
  const std::string m = mode;
  const bool update = m.find('+') != std::string::npos;
  int flags = 0;
  const char* fdMode = "rb";
  // An empty mode reads, as does any first letter other than 'w' and 'a'.
  switch (m.empty() ? 'r' : m[0]) {
    case 'w':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      fdMode = update ? "w+b" : "wb";
      break;
    case 'a':
      flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      fdMode = update ? "a+b" : "ab";
      break;
    default:
      flags = update ? O_RDWR : O_RDONLY;
      fdMode = update ? "r+b" : "rb";
      break;
  }
  int fd = OpenRegularFile(path, flags, reason);
  if (fd < 0) return nullptr;
  // fdopen does not truncate or create, even for "wb"; the open flags chosen above have already
  // done that. From here the stream owns the descriptor.
  FILE* f = ::fdopen(fd, fdMode);
  if (!f) {
    if (reason) *reason = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

bool ReadWholeFile(const FilePath& path, std::string& out, std::string* reason) {
  out.clear();
  FILE* f = OpenRegularStream(path, "rb", reason);
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart. After an
  // error, out keeps the part that was read.
  bool ok = !std::ferror(f);
  if (!ok && reason) *reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

bool FileExists(const FilePath& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const FilePath& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const FilePath& path, const char* mode) {
  Close();
  failed_ = false;
  lastWasCr_ = false;
  file_ = std::fopen(path.c_str(), mode[0] == 'a' ? "ab" : "wb");
  return file_ != nullptr;
}

bool TextFileWriter::Attach(FILE* file) {
  Close();
  failed_ = false;
  lastWasCr_ = false;
  file_ = file;
  return file_ != nullptr;
}

// Copies the stretches between line feeds in one piece each and writes the line ends itself.
// "a\nb" goes out as "a", CR LF, "b". In "a\r\n" the '\r' goes out with the stretch, so only "\n"
// follows it.
void TextFileWriter::Write(std::string_view text) {
  if (!file_) return;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    // A CR LF pair may be split over two calls: after "a\r", a text starting with '\n' finds the
    // '\r' only through lastWasCr_.
    bool crBefore = i > 0 ? text[i - 1] == '\r' : lastWasCr_;
    if (i > start && std::fwrite(text.data() + start, 1, i - start, file_) != i - start) failed_ = true;
    if (std::fputs(crBefore ? "\n" : "\r\n", file_) < 0) failed_ = true;
    start = i + 1;
  }
  if (start < text.size() && std::fwrite(text.data() + start, 1, text.size() - start, file_) != text.size() - start)
    failed_ = true;
  // An empty text leaves the flag as it was, since it does not change what the last written byte
  // is.
  if (!text.empty()) lastWasCr_ = text.back() == '\r';
}

void TextFileWriter::Flush() {
  if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool TextFileWriter::Close() {
  // A repeated call gives the earlier result again, because failed_ stays set until the next
  // Open() or Attach().
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

namespace {

// The directory that holds `path` ("." for a bare name).
FilePath DirectoryOf(const FilePath& path) {
  const std::string& p = path.Utf8();
  auto slash = p.rfind('/');
  if (slash == std::string::npos) return FilePath(".");
  return FilePath(slash == 0 ? "/" : p.substr(0, slash));
}

// Creates a unique file named with the temporary prefix in `dir` and takes its lock.
// Returns the descriptor (-1 on failure) and the path in `path`.
int CreateLockedTemp(const FilePath& dir, std::string_view name, FilePath& path) {
  std::string pattern = dir.Utf8() + "/" + kTempFilePrefix;
  pattern += name;
  pattern += ".XXXXXX";
  // mkostemp writes the chosen letters over the XXXXXX in place, so afterwards pattern is the
  // file's real name. The file starts with mode 0600.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::unlink(pattern.c_str());
    ::close(fd);
    return -1;
  }
  path = FilePath(std::move(pattern));
  return fd;
}

constexpr size_t kWriteBuffer = 1 << 18;

}  // namespace

int RemoveStaleTempFiles(const FilePath& dir, int minAgeSeconds) {
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  // On success the stream takes over dfd, and closedir() closes it; it is closed by hand only when
  // this call fails.
  DIR* d = ::fdopendir(dfd);
  if (!d) {
    ::close(dfd);
    return 0;
  }
  // The array's size counts the closing NUL, which must not take part in the comparison.
  const size_t prefixLength = sizeof kTempFilePrefix - 1;
  const time_t now = ::time(nullptr);
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    if (std::strncmp(e->d_name, kTempFilePrefix, prefixLength) != 0) continue;
    struct stat st {};
    // Links are not followed, so a link bearing the prefix fails the regular-file test and is left
    // alone, as are other users' files.
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    if (now - st.st_mtime < minAgeSeconds) continue;
    // The entry may have been swapped since it was examined: O_NOFOLLOW refuses a link and
    // O_NONBLOCK avoids waiting on a FIFO.
    int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    // A file whose lock we get has no living writer; it must still be the file we looked at.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && held.st_dev == st.st_dev &&
        held.st_ino == st.st_ino && ::unlinkat(dfd, e->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(d);
  return removed;
}

AtomicFile::AtomicFile(const FilePath& target) : target_(target) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() {
  // An object can be opened again: an unfinished earlier attempt is dropped first, with its
  // temporary file.
  Abandon();
  failed_ = false;
  size_ = 0;
  const FilePath dir = DirectoryOf(target_);
  RemoveStaleTempFiles(dir);
  const std::string& target = target_.Utf8();
  const auto slash = target.rfind('/');
  const std::string_view name =
      slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
  FilePath path;
  int fd = CreateLockedTemp(dir, name, path);
  if (fd < 0) return false;
  // Keep the mode of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat st {};
  if (mode_ >= 0) {
    ::fchmod(fd, mode_t(mode_));
  } else if (::stat(target_.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    // The umask can be read only by setting it, so it is put back at once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::unlink(path.c_str());
    ::close(fd);
    return false;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
  // Recorded only when everything has succeeded; the failure paths above remove the file
  // themselves.
  temp_ = path;
  return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (!file_) return false;
  if (size && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  // Counts the requested bytes even after a short write; failed_ then keeps Commit() from using
  // the file.
  size_ += size;
  return !failed_;
}

bool AtomicFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  // Subtracting from size_ avoids the overflow that offset + size could have. With 100 bytes
  // written, 10 bytes at offset 90 fit and 11 are refused. A refusal leaves failed_ unset, so the
  // file can still be committed.
  if (!file_ || offset > size_ || size > size_ - offset) return false;
  if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
      (size && std::fwrite(data, 1, size, file_) != size) || ::fseeko(file_, 0, SEEK_END) != 0)
    failed_ = true;
  return !failed_;
}

bool AtomicFile::Commit() {
  if (!file_) return false;
  // The stdio buffer must reach the kernel first, since fsync only covers what the kernel already
  // has.
  if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
  if (!failed_ && ::fsync(::fileno(file_)) != 0) failed_ = true;
  // The lock lives on in a second descriptor until the rename is done.
  int lock = failed_ ? -1 : ::dup(::fileno(file_));
  if (!failed_ && lock < 0) failed_ = true;
  // Closing can still report a write error, so it comes before the rename. The flock belongs to
  // the open file that both descriptors share, so this close does not release it.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_ || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    temp_ = {};
    if (lock >= 0) ::close(lock);
    return false;
  }
  temp_ = {};
  ::close(lock);
  // Make the rename itself durable.
  int dfd = ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The target is already replaced at this point, so a failure to sync the directory does not turn
  // the result into false.
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Does nothing after a Commit(), which leaves both temp_ and file_ empty, so the destructor can
// call it in any state.
void AtomicFile::Abandon() {
  // Removed while still held, so no cleaner sees it unlocked.
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_ = {};
  }
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

bool WriteFileAtomic(const FilePath& path, std::string_view content) {
  AtomicFile f(path);
  // The first failing step ends the chain, and the destructor of f then removes the temporary
  // file.
  return f.Open() && f.Write(content) && f.Commit();
}

bool CopyFileAtomic(const FilePath& source, const FilePath& target, std::string* reason) {
  std::string content;
  FILE* in = OpenRegularStream(source, "rb", reason);
  if (!in) return false;
  struct stat st {};
  // Asks the open stream and not the path, so the mode belongs to the very file whose bytes are
  // read.
  bool ok = ::fstat(::fileno(in), &st) == 0;
  char buf[65536];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) content.append(buf, n);
  if (!ok || std::ferror(in)) {
    if (reason) *reason = std::strerror(errno);
    std::fclose(in);
    return false;
  }
  std::fclose(in);
  AtomicFile out(target);
  out.SetMode(st.st_mode);
  // Cleared so that an old error is not reported as the reason; if it is still 0 after a failure,
  // the general text is used.
  errno = 0;
  if (out.Open() && out.Write(content) && out.Commit()) return true;
  if (reason) *reason = errno ? std::strerror(errno) : "the copy could not be written";
  return false;
}

bool PublishTempFile(const FilePath& temp, const FilePath& target) {
  const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  mode_t mask = ::umask(0);
  ::umask(mask);
  // The data is on disk and the mode set before the name appears; a read-only descriptor is enough
  // for both calls.
  const bool ready = ::fsync(fd) == 0 && ::fchmod(fd, 0666 & ~mask) == 0;
  const int error = errno;
  ::close(fd);
  if (!ready) {
    errno = error;
    return false;
  }
  // link fails with EEXIST when the name is taken, where rename would replace the file.
  if (::link(temp.c_str(), target.c_str()) != 0) return false;
  int dfd = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

PrivateTempFile::PrivateTempFile(const FilePath& dir, const std::string& prefix) {
  FilePath base = dir;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = FilePath(t && *t ? t : "/tmp");
  }
  RemoveStaleTempFiles(base);
  // On failure path_ stays empty and fd_ is -1, which Ok() reports as false.
  fd_ = CreateLockedTemp(base, prefix, path_);
}

PrivateTempFile::~PrivateTempFile() {
  // The name goes before the descriptor is closed, so the file is never seen under its name
  // without its lock.
  if (!path_.empty()) ::unlink(path_.c_str());
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
