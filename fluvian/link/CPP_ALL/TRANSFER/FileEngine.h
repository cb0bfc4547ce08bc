#pragma once
// File access for transfers: finds the files of a file pattern, opens, reads and writes
// them.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class FileEngine {
 public:
  virtual ~FileEngine() = default;
  // flags: kSearchRecursive to descend into sub-directories, kSearchDirectories to
  // list directories too, kSearchOnePath to take the pattern as one path as it stands (no
  // list to split, no wildcards): the program's own files go this way.
  static constexpr uint32_t kSearchRecursive = 1, kSearchDirectories = 2, kSearchOnePath = 4;
  virtual int BeginSearch(const char* filePattern, uint32_t flags) = 0;
  // mode: a C-runtime style text ("ab", "rb", "w", ...). 0 or a FILE_ERR_ code.
  virtual int Open(const std::string& name, const std::string& mode) = 0;
  virtual int Close() = 0;
  virtual int Seek(int64_t offset, int origin) = 0;
  virtual int64_t Position() = 0;
  virtual int SetFileDate() = 0;
  virtual int DateFromFile() = 0;
  virtual int64_t GetFileSize() = 0;
  virtual int FindNext() = 0;
  virtual long Write(const uint8_t* buffer, long count) = 0;
  virtual long Read(uint8_t* buffer, long count) = 0;
  virtual int WriteByte(uint8_t byte) = 0;
  virtual int ReadByte() = 0;
  virtual int Flush() = 0;
  virtual void ForgetSize() { sizeCache_ = -1; }
  virtual std::string CurrentName() const = 0;

  // The stored date and time (UTC).
  void DateFromSeconds(int64_t seconds);
  int64_t Seconds() const;
  void SetDateTime(int year, int month, int day, int hour, int minute, int second);
  void GetDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second) const;

 protected:
  int year_ = 1970, month_ = 1, day_ = 1, hour_ = 0, minute_ = 0, second_ = 0;
  int64_t sizeCache_ = -1;
};

// Files on the local file system. A file pattern is a list of paths separated by ',', ';'
// or white space; the name part may hold the wildcards '*' and '?', matched without
// regard to case. Matches come in sorted order. With kSearchOnePath the pattern is one
// path, found when it names a regular file.
class DiskFileEngine : public FileEngine {
 public:
  ~DiskFileEngine() override;
  int BeginSearch(const char* filePattern, uint32_t flags) override;
  int Open(const std::string& name, const std::string& mode) override;
  int Close() override;
  int Seek(int64_t offset, int origin) override;
  int64_t Position() override;
  int SetFileDate() override;
  int DateFromFile() override;
  int64_t GetFileSize() override;
  int FindNext() override;
  long Write(const uint8_t* buffer, long count) override;
  long Read(uint8_t* buffer, long count) override;
  int WriteByte(uint8_t byte) override;
  int ReadByte() override;
  int Flush() override;
  std::string CurrentName() const override { return current_; }

 private:
  void Walk(const std::string& dir, const std::string& pattern, int depth, std::vector<std::string>& out) const;
  std::string patterns_;
  uint32_t flags_ = 0;
  std::string current_;
  FILE* file_ = nullptr;
  bool searched_ = false;
  std::vector<std::string> matches_;
  size_t next_ = 0;
};
