#pragma once
// File services: whole-file reads, text files with CR LF line ends, atomic replacement
// of files holding user data, and private temporary files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/system/PathText.h"

namespace platform {

// Reads a regular file whole. A directory, FIFO or device is refused at once, never waited
// on; reason (when given) gets why the file could not be read ("not a regular file" or the
// system's text).
bool ReadWholeFile(const FilePath& path, std::string& out, std::string* reason = nullptr);

// Opens a file that must be a regular file, never waiting on it: a directory, FIFO, socket
// or device is refused before anything is opened ("not a regular file: a FIFO"), and a
// link that leads nowhere gives the system's reason. `flags` are open(2)'s access flags
// (O_RDONLY, O_RDWR, O_WRONLY | O_CREAT | O_TRUNC ...). Returns the descriptor, or -1 with
// the reason (when given) filled in.
int OpenRegularFile(const FilePath& path, int flags, std::string* reason = nullptr);
// The same as a stdio stream; mode is fopen's ("rb", "r+b", "wb", "w+b", "ab").
FILE* OpenRegularStream(const FilePath& path, const char* mode, std::string* reason = nullptr);
// True when `path` names a regular file or nothing at all (it may be created there);
// otherwise false with the reason.
bool RegularFileOrMissing(const FilePath& path, std::string* reason = nullptr);
bool FileExists(const FilePath& path);
bool IsDirectory(const FilePath& path);

// Writes a text file with CR LF line ends, as the suite's text files have them: every '\n'
// becomes CR LF (a '\r' already before it is kept single). Buffered; Close() reports whether everything reached the
// file.
class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // mode "w" truncates, "a" appends.
  bool Open(const FilePath& path, const char* mode = "w");
  // Takes over a stream opened by the caller; Close() closes it.
  bool Attach(FILE* file);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(std::string_view text);
  void Flush();
  bool Close();
  bool Failed() const { return failed_; }

 private:
  FILE* file_ = nullptr;
  bool failed_ = false;
  bool lastWasCr_ = false;
};

// Every temporary file the programs make starts with this prefix. Its writer holds an
// exclusive lock (flock) on it for as long as it lives, so a file with the prefix that no
// process holds was left behind by a killed save or transfer.
inline constexpr char kTempFilePrefix[] = ".fluvian-tmp-";

// Removes from `dir` the temporary files of ours that were left behind: regular files of
// this user, named with the prefix, that no living process holds and that were last
// changed at least `minAgeSeconds` ago. The age covers the moment between a file's
// creation and its lock. Returns how many were removed.
int RemoveStaleTempFiles(const FilePath& dir, int minAgeSeconds = 60);

// Replaces a file atomically: the content goes to a temporary file in the same directory,
// which is flushed to disk and renamed over the target by Commit(). Without a successful
// Commit() the temporary file is removed and the target stays as it was. The new file
// keeps the mode of the one it replaces. Open() first clears stale temporary files from
// the directory. Writes are buffered.
class AtomicFile {
 public:
  explicit AtomicFile(const FilePath& target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The new file's permission bits, instead of those of the file it replaces (a copy keeps
  // its source's). Set before Open().
  void SetMode(unsigned mode) { mode_ = int(mode & 07777); }
  bool Open();
  FILE* Stream() { return file_; }
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Overwrites bytes already written; the next Write() goes on at the end.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Bytes written so far.
  uint64_t Size() const { return size_; }
  bool Failed() const { return failed_; }
  bool Commit();
  void Abandon();
  const FilePath& TempPath() const { return temp_; }

 private:
  FilePath target_;
  FilePath temp_;
  FILE* file_ = nullptr;
  uint64_t size_ = 0;
  int mode_ = -1;
  bool failed_ = false;
};

bool WriteFileAtomic(const FilePath& path, std::string_view content);
// Copies a regular file over `target` atomically; the copy keeps the source's permission
// bits. False with the reason (naming neither file) when it could not be read or written.
bool CopyFileAtomic(const FilePath& source, const FilePath& target, std::string* reason = nullptr);

// Gives a finished file made under a temporary name the name `target` in the same
// directory, unless a file already has that name (then false with errno EEXIST): the file
// is flushed to disk, gets the mode of a new file (0666 & ~umask) and is linked under the
// name; its temporary name stays for its owner to remove. A file is never seen under
// `target` before it is whole.
bool PublishTempFile(const FilePath& temp, const FilePath& target);

// A private, unique temporary file (mode 0600), removed when the object goes. Its name
// starts with kTempFilePrefix and the object holds the file's lock while it lives.
class PrivateTempFile {
 public:
  // dir empty: $TMPDIR or /tmp. `prefix` follows kTempFilePrefix in the name.
  explicit PrivateTempFile(const FilePath& dir = {}, const std::string& prefix = "fluvian");
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;
  bool Ok() const { return !path_.empty(); }
  const FilePath& Path() const { return path_; }

 private:
  FilePath path_;
  int fd_ = -1;
};

}  // namespace platform
