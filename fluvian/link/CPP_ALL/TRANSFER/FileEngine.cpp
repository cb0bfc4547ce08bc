/*
 * Finds files by pattern and reads, writes and dates them through a C stream. BeginSearch only
 * records the request; the first FindNext collects the matches, and each successful call makes one
 * of them current_. Open also sets current_, which the size and date calls use as the path when
 * they do not work on the open stream. The base class holds a date as local calendar fields, and
 * DiskFileEngine copies it to or from a file. One file can be open at a time, and its size is
 * cached until a write, an open or a search step resets it.
 */
#include "fluvian/link/CPP_ALL/TRANSFER/FileEngine.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>

#include "fluvian/link/CPP_ALL/TRANSFER/TransferErrors.h"
#include "platform/system/Clock.h"

namespace {
// How deep a recursive search descends.
constexpr int kMaxDepth = 9;
}  // namespace

// Splits the seconds into local time fields; Seconds() converts them back with the same clock and
// turns a time before 1970 into 0.
void FileEngine::DateFromSeconds(int64_t seconds) {
  platform::LocalTime t = platform::LocalTimeFromMs(seconds * 1000);
  SetDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

int64_t FileEngine::Seconds() const {
  platform::LocalTime t{year_, month_, day_, hour_, minute_, second_, 0, 0};
  int64_t s = platform::MsFromLocalTime(t) / 1000;
  return s < 0 ? 0 : s;
}

void FileEngine::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  year_ = year;
  month_ = month;
  day_ = day;
  hour_ = hour;
  minute_ = minute;
  second_ = second;
}

void FileEngine::GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const {
  year = year_;
  month = month_;
  day = day_;
  hour = hour_;
  minute = minute_;
  second = second_;
}

DiskFileEngine::~DiskFileEngine() {
  if (file_) std::fclose(file_);
}

// A null pattern keeps the previous one, so the same search can be restarted, with other flags if
// wanted.
int DiskFileEngine::BeginSearch(const char* filePattern, uint32_t flags) {
  if (filePattern) patterns_ = filePattern;
  flags_ = flags;
  searched_ = false;
  matches_.clear();
  next_ = 0;
  sizeCache_ = -1;
  return 0;
}

// Appends the matches of one directory in name order, followed by those of its subdirectories. A
// directory that cannot be opened adds nothing. The names are gathered and the handle closed
// before descending, so recursion does not hold a handle per level.
void DiskFileEngine::Walk(const std::string& dir, const std::string& pattern, int depth,
                          std::vector<std::string>& out) const {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  std::vector<std::string> subdirs;
  for (const auto& name : names) {
    if (name == "." || name == "..") continue;
    std::string path = dir.empty() ? name : (dir.back() == '/' ? dir + name : dir + "/" + name);
    struct stat st {};
    // lstat does not follow symbolic links, so a link counts as neither directory nor regular file
    // and is skipped. That also keeps the recursion out of link loops.
    if (::lstat(path.c_str(), &st) != 0) continue;
    bool isDir = S_ISDIR(st.st_mode);
    // Noted before the filters below, so recursion enters directories that are not themselves
    // reported.
    if (isDir) subdirs.push_back(path);
    if (isDir && !(flags_ & kSearchDirectories)) continue;
    if (!isDir && !S_ISREG(st.st_mode)) continue;
    if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) out.push_back(path);
  }
  // The start directory has depth 0, so depths 0 to 8 are searched, nine levels in total.
  if ((flags_ & kSearchRecursive) && depth + 1 < kMaxDepth)
    for (const auto& sub : subdirs) Walk(sub, pattern, depth + 1, out);
}

int DiskFileEngine::FindNext() {
  // Here the whole text is one path, so it may contain spaces or commas. Unlike Walk, stat follows
  // a symbolic link to a regular file.
  if (!searched_ && (flags_ & kSearchOnePath)) {
    searched_ = true;
    struct stat st {};
    if (!patterns_.empty() && ::stat(patterns_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) matches_.push_back(patterns_);
  }
  if (!searched_) {
    searched_ = true;
    size_t i = 0;
    const std::string seps = ",; \t\r\n";
    while (i < patterns_.size()) {
      size_t start = patterns_.find_first_not_of(seps, i);
      if (start == std::string::npos) break;
      size_t end = patterns_.find_first_of(seps, start);
      if (end == std::string::npos) end = patterns_.size();
      std::string one = patterns_.substr(start, end - start);
      size_t slash = one.find_last_of('/');
      std::string dir = slash == std::string::npos ? "" : one.substr(0, slash + 1);
      std::string pattern = slash == std::string::npos ? one : one.substr(slash + 1);
      if (!pattern.empty()) Walk(dir, pattern, 0, matches_);
      i = end;
    }
  }
  if (next_ >= matches_.size()) return 0;
  current_ = matches_[next_++];
  sizeCache_ = -1;
  return 1;
}

// Letters are tested in the order 'a', 'w', 'r', and the first one found decides. 'a' opens for
// reading and writing without O_APPEND, so writes go to the current position. 'w' with 'r' keeps
// existing content, while 'w' alone empties the file.
int DiskFileEngine::Open(const std::string& name, const std::string& mode) {
  if (file_) return FILE_ERR_ALREADY_OPEN;
  int flags;
  const char* fmode;
  if (mode.find('a') != std::string::npos) {
    flags = O_RDWR | O_CREAT;
    fmode = "r+b";
  } else if (mode.find('w') != std::string::npos) {
    if (mode.find('r') != std::string::npos) {
      flags = O_RDWR | O_CREAT;
      fmode = "r+b";
    } else {
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      fmode = "wb";
    }
  } else if (mode.find('r') != std::string::npos) {
    flags = O_RDONLY;
    fmode = "rb";
  } else {
    flags = O_WRONLY | O_CREAT;
    // fdopen does not truncate for "wb"; O_TRUNC in the open flags does. Without that flag, old
    // content stays until it is overwritten.
    fmode = "wb";
  }
  int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return FILE_ERR_OPEN;
  file_ = ::fdopen(fd, fmode);
  if (!file_) {
    ::close(fd);
    return FILE_ERR_OPEN;
  }
  current_ = name;
  sizeCache_ = -1;
  // The comparison is with the exact text "ab"; a file opened with another mode starts at offset
  // 0.
  if (mode == "ab") std::fseek(file_, 0, SEEK_END);
  return 0;
}

int DiskFileEngine::Close() {
  if (!file_) return FILE_ERR_NOT_OPEN;
  int rc = std::fclose(file_);
  // fclose ends the stream even when it reports an error, so the pointer must be dropped either
  // way. A failed write of buffered data can first show up in this result.
  file_ = nullptr;
  return rc == 0 ? 0 : FILE_ERR_CLOSE;
}

int DiskFileEngine::Seek(int64_t offset, int origin) {
  if (!file_) return FILE_ERR_NOT_OPEN;
  return ::fseeko(file_, offset, origin) == 0 ? 0 : FILE_ERR_SEEK;
}

int64_t DiskFileEngine::Position() {
  if (!file_) return FILE_ERR_NOT_OPEN;
  off_t p = ::ftello(file_);
  return p < 0 ? int64_t(FILE_ERR_TELL) : int64_t(p);
}

int DiskFileEngine::SetFileDate() {
  if (!file_) return FILE_ERR_NOT_OPEN;
  // Buffered bytes written later would change the modification time again, so they go out first.
  // For the same reason this call belongs after the last write.
  std::fflush(file_);
  timeval times[2] = {{time_t(Seconds()), 0}, {time_t(Seconds()), 0}};
  ::futimes(::fileno(file_), times);
  return 0;
}

int DiskFileEngine::DateFromFile() {
  struct stat st {};
  if (::stat(current_.c_str(), &st) != 0) return FILE_ERR_OPEN;
  DateFromSeconds(int64_t(st.st_mtime));
  return 0;
}

int64_t DiskFileEngine::GetFileSize() {
  if (sizeCache_ >= 0) return sizeCache_;
  struct stat st {};
  // Bytes still in the stream's buffer are not yet part of the size that fstat reports.
  if (file_) std::fflush(file_);
  int rc = file_ ? ::fstat(::fileno(file_), &st) : ::stat(current_.c_str(), &st);
  if (rc != 0) return FILE_ERR_NOT_OPEN;
  sizeCache_ = int64_t(st.st_size);
  return sizeCache_;
}

// Returns the bytes accepted, so a failure shows as a short count, and a missing file gives 0
// rather than an error code. On a stream open for both directions, C requires a flush or seek
// between writing and reading.
long DiskFileEngine::Write(const uint8_t* buffer, long count) {
  if (!file_ || count <= 0) return 0;
  sizeCache_ = -1;
  return long(std::fwrite(buffer, 1, size_t(count), file_));
}

long DiskFileEngine::Read(uint8_t* buffer, long count) {
  if (!file_ || count <= 0) return 0;
  return long(std::fread(buffer, 1, size_t(count), file_));
}

int DiskFileEngine::WriteByte(uint8_t byte) {
  if (!file_) return FILE_ERR_NOT_OPEN;
  sizeCache_ = -1;
  return std::fputc(byte, file_) == EOF ? FILE_ERR_OPEN : 0;
}

int DiskFileEngine::ReadByte() {
  if (!file_) return FILE_ERR_NOT_OPEN;
  int c = std::fgetc(file_);
  // End of file and a read error both give -1.
  return c == EOF ? -1 : c;
}

int DiskFileEngine::Flush() {
  if (!file_) return FILE_ERR_NOT_OPEN;
  return std::fflush(file_) == 0 ? 0 : FILE_ERR_CLOSE;
}
