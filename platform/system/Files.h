#pragma once
// File services: whole-file reads, text files with CR LF line ends, atomic replacement
// of files holding user data, and private temporary files.
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Reads a regular file whole. A directory, FIFO or device is refused at once, never waited
// on; reason (when given) gets why the file could not be read ("not a regular file" or the
// system's text).
bool ReadWholeFile(const std::string& path, std::string& out, std::string* reason = nullptr);
bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);

// Writes a file as the original wrote text files: every '\n' becomes CR LF (a '\r' already
// before it is kept single). Buffered; Close() reports whether everything reached the file.
class TextFileWriter {
public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // mode "w" truncates, "a" appends.
  bool Open(const std::string& path, const char* mode = "w");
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

// Replaces a file atomically: the content goes to a temporary file in the same directory,
// which is flushed to disk and renamed over the target by Commit(). Without a successful
// Commit() the temporary file is removed and the target stays as it was.
class AtomicFile {
public:
  explicit AtomicFile(std::string target);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool Open();
  FILE* Stream() { return file_; }
  bool Write(const void* data, size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  bool Commit();
  void Abandon();
  const std::string& TempPath() const { return temp_; }

private:
  std::string target_;
  std::string temp_;
  FILE* file_ = nullptr;
  bool failed_ = false;
};

bool WriteFileAtomic(const std::string& path, std::string_view content);

// A private, unique temporary file (mode 0600), removed when the object goes.
class PrivateTempFile {
public:
  // dir empty: $TMPDIR or /tmp.
  explicit PrivateTempFile(const std::string& dir = {}, const std::string& prefix = "fluvian");
  ~PrivateTempFile();
  PrivateTempFile(const PrivateTempFile&) = delete;
  PrivateTempFile& operator=(const PrivateTempFile&) = delete;
  bool Ok() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

}  // namespace platform
