#include "platform/system/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ReadWholeFile(const std::string& path, std::string& out, std::string* reason) {
  out.clear();
  // Non-blocking, so that a FIFO is refused rather than waited on; only a regular file is
  // read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (reason) *reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (reason) *reason = "not a regular file";
    errno = EINVAL;
    return false;
  }
  FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    if (reason) *reason = std::strerror(errno);
    ::close(fd);
    return false;
  }
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  if (!ok && reason) *reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TextFileWriter::~TextFileWriter() { Close(); }

bool TextFileWriter::Open(const std::string& path, const char* mode) {
  Close();
  failed_ = false;
  lastWasCr_ = false;
  file_ = std::fopen(path.c_str(), mode[0] == 'a' ? "ab" : "wb");
  return file_ != nullptr;
}

void TextFileWriter::Write(std::string_view text) {
  if (!file_) return;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    bool crBefore = i > 0 ? text[i - 1] == '\r' : lastWasCr_;
    if (i > start && std::fwrite(text.data() + start, 1, i - start, file_) != i - start) failed_ = true;
    if (std::fputs(crBefore ? "\n" : "\r\n", file_) < 0) failed_ = true;
    start = i + 1;
  }
  if (start < text.size() && std::fwrite(text.data() + start, 1, text.size() - start, file_) != text.size() - start)
    failed_ = true;
  if (!text.empty()) lastWasCr_ = text.back() == '\r';
}

void TextFileWriter::Flush() {
  if (file_ && std::fflush(file_) != 0) failed_ = true;
}

bool TextFileWriter::Close() {
  if (!file_) return !failed_;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() {
  Abandon();
  failed_ = false;
  std::string dir = ".";
  auto slash = target_.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : target_.substr(0, slash);
  std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = dir + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  // Keep the mode of the file being replaced; a new file gets the usual 0666 & ~umask.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    ::fchmod(fd, st.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    ::unlink(pattern.c_str());
    return false;
  }
  temp_ = pattern;
  return true;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (!file_) return false;
  if (size && std::fwrite(data, 1, size, file_) != size) failed_ = true;
  return !failed_;
}

bool AtomicFile::Commit() {
  if (!file_) return false;
  if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
  if (!failed_ && ::fsync(::fileno(file_)) != 0) failed_ = true;
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  if (failed_ || ::rename(temp_.c_str(), target_.c_str()) != 0) {
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
  }
  temp_.clear();
  // Make the rename itself durable.
  std::string dir = ".";
  auto slash = target_.rfind('/');
  if (slash != std::string::npos) dir = slash == 0 ? "/" : target_.substr(0, slash);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

void AtomicFile::Abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteFileAtomic(const std::string& path, std::string_view content) {
  AtomicFile f(path);
  return f.Open() && f.Write(content) && f.Commit();
}

PrivateTempFile::PrivateTempFile(const std::string& dir, const std::string& prefix) {
  std::string base = dir;
  if (base.empty()) {
    const char* t = std::getenv("TMPDIR");
    base = t && *t ? t : "/tmp";
  }
  std::string pattern = base + "/" + prefix + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return;
  ::close(fd);
  path_ = pattern;
}

PrivateTempFile::~PrivateTempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace platform
