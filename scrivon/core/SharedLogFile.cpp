#include "scrivon/core/SharedLogFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/Clock.h"
#include "platform/system/Paths.h"

namespace scrivon {

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

bool SameLogPath(const platform::FilePath& a, const platform::FilePath& b) {
  if (a.empty() || b.empty()) return false;
  if (platform::AbsolutePath(a) == platform::AbsolutePath(b)) return true;
  // Links are not followed: a link is another name, which Open then refuses.
  struct stat sa {
  }, sb{};
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// File systems whose files are the kernel's interfaces, never a log.
bool IsKernelFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return true;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

FILE* OpenLogFileForWriting(const platform::FilePath& path) {
  if (path.empty() || path.Utf8()[0] != '/') return nullptr;
  // Anything but a regular file is refused before it is opened, so that no device is
  // touched; the check is made again on what was opened.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  // No link at the name is followed, and a FIFO that took its place meanwhile is not
  // waited on.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || IsKernelFileSystem(fd) || ::ftruncate(fd, 0) != 0 ||
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* file = ::fdopen(fd, "wb");
  if (!file) ::close(fd);
  return file;
}

struct LogList {
  std::mutex lock;
  CSharedLogFile* head = nullptr;
  CSharedLogFile* tail = nullptr;
  uint32_t nextId = 1;

  void Append(CSharedLogFile* log) {
    log->prev_ = tail;
    log->next_ = nullptr;
    (tail ? tail->next_ : head) = log;
    tail = log;
  }
  void Unlink(CSharedLogFile* log) {
    (log->prev_ ? log->prev_->next_ : head) = log->next_;
    (log->next_ ? log->next_->prev_ : tail) = log->prev_;
    log->prev_ = log->next_ = nullptr;
  }
  static LogList& Instance() {
    static LogList list;
    return list;
  }
  static CSharedLogFile* Create(uint32_t id) { return new CSharedLogFile(id); }
  static void Destroy(CSharedLogFile* log) { delete log; }
};

CSharedLogFile* CSharedLogFile::FindLocked(const platform::FilePath& path) {
  for (CSharedLogFile* log = LogList::Instance().head; log; log = log->next_) {
    auto logLock = log->Lock();
    if (SameLogPath(log->path_, path)) return log;
  }
  return nullptr;
}

CSharedLogFile* CSharedLogFile::FindOrCreateAndOpen(const platform::FilePath& path, bool& opened) {
  LogList& list = LogList::Instance();
  std::lock_guard guard(list.lock);
  CSharedLogFile* log = FindLocked(path);
  if (!log) {
    log = LogList::Create(list.nextId++);
    list.Append(log);
  }
  ++log->refs_;
  opened = log->OpenFileLocked(path);
  return log;
}

CSharedLogFile* CSharedLogFile::FindById(uint32_t id) {
  LogList& list = LogList::Instance();
  std::lock_guard guard(list.lock);
  for (CSharedLogFile* log = list.head; log; log = log->next_) {
    if (log->id_ == id) {
      ++log->refs_;
      return log;
    }
  }
  return nullptr;
}

void CSharedLogFile::Release() {
  LogList& list = LogList::Instance();
  {
    std::lock_guard guard(list.lock);
    if (--refs_ > 0) return;
    list.Unlink(this);
  }
  // Out of the list, so no lookup can reach it; the last holder was the caller.
  {
    auto guard = Lock();
    CloseLocked();
  }
  LogList::Destroy(this);
}

void CSharedLogFile::CloseLocked() {
  file_.Close();
  started_ = false;
  total_ = 0;
}

bool CSharedLogFile::OpenFileIfClosed(const platform::FilePath& path) {
  // Two log locks are only ever held together under the list lock, so the search for
  // another log holding the file cannot deadlock with this log's lock held.
  std::lock_guard listGuard(LogList::Instance().lock);
  auto guard = Lock();
  if (file_.IsOpen()) return SameLogPath(path_, path);
  return OpenFileLocked(path);
}

bool CSharedLogFile::OpenFileLocked(const platform::FilePath& path) {
  CSharedLogFile* owner = FindLocked(path);
  if (owner && owner != this) {
    auto guard = Lock();
    CloseLocked();
    return false;
  }
  return OpenOwnFile(path);
}

bool CSharedLogFile::OpenOwnFile(const platform::FilePath& path) {
  auto guard = Lock();
  if (file_.IsOpen() && SameLogPath(path_, path)) return true;
  CloseLocked();
  if (!file_.Attach(OpenLogFileForWriting(path))) return false;
  path_ = path;
  started_ = true;
  return true;
}

bool CSharedLogFile::Reopen() {
  auto guard = Lock();
  CloseLocked();
  // Its own remembered file: no other log can hold it, and the list lock must not be
  // taken under a log's lock.
  return OpenOwnFile(path_);
}

bool CSharedLogFile::CloseFile() {
  auto guard = Lock();
  CloseLocked();
  return true;
}

bool CSharedLogFile::IsOpen() {
  auto guard = Lock();
  return file_.IsOpen();
}

bool CSharedLogFile::Start() {
  auto guard = Lock();
  if (!file_.IsOpen()) return false;
  started_ = true;
  return true;
}

bool CSharedLogFile::Stop() {
  auto guard = Lock();
  if (file_.IsOpen()) started_ = false;
  return true;
}

bool CSharedLogFile::IsStarted() {
  auto guard = Lock();
  return file_.IsOpen() && started_;
}

bool CSharedLogFile::SetMaxSizeMB(uint32_t mb) {
  if (mb == 0) return false;
  auto guard = Lock();
  maxSizeMB_ = mb;
  return true;
}

uint32_t CSharedLogFile::GetMaxSizeMB() {
  auto guard = Lock();
  return maxSizeMB_;
}

platform::FilePath CSharedLogFile::GetPath() {
  auto guard = Lock();
  return path_;
}

bool CSharedLogFile::WriteMessage(std::string_view text) {
  auto guard = Lock();
  if (!file_.IsOpen() || !started_) return false;
  platform::LocalTime t = platform::CurrentClock().Now();
  char header[96];
  std::snprintf(header, sizeof header, "%08X - Time: %02d/%02d/%4d %02d:%02d:%02d:%02d\n", CurrentThreadId(), t.month,
                t.day, t.year, t.hour, t.minute, t.second, t.millisecond);
  // One empty line follows every message.
  const std::string_view ending = !text.empty() && text.back() == '\n' ? "\n" : "\n\n";
  file_.Write(header);
  file_.Write(text);
  file_.Write(ending);
  file_.Flush();
  const bool written = !file_.Failed();
  total_ += text.size() + ending.size();
  if (total_ > uint64_t(maxSizeMB_) * kBytesPerMB) Reopen();
  return written;
}

}  // namespace scrivon
