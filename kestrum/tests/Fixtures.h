#pragma once
// Small helpers for the reorganizer's tests: site data files, directory trees as maps,
// scripted prompts and file operations with injected faults.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kestrum/FileOps.h"
#include "kestrum/ReorgUtil.h"
#include "platform/system/Settings.h"
#include "platform/testsupport/TestSupport.h"

namespace kestrum::test {

// A minimal site data file: signature, version 5, index whose Site entry points at the
// site id, then a few bytes of `body` so files differ.
inline std::string SiteFileBytes(const std::string& siteId, const std::string& body = "data") {
  std::string b("*Tavro*\0", 8);
  b += std::string("\x05\x00\x1a\x00\x0a\x00\x00\x00", 8);
  const uint32_t site = 56;
  std::string index(40, '\0');
  for (int i = 0; i < 4; ++i) index[4 + i] = char((site >> (8 * i)) & 0xff);
  b += index;
  std::string id = siteId;
  id.resize(9, '\0');
  b += id;
  b += body;
  return b;
}

// Every entry below `dir`: files map to their bytes, directories to "<dir>".
inline std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> out;
  namespace fs = std::filesystem;
  if (!fs::exists(dir)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(e.path(), dir).string();
    out[rel] = e.is_directory() ? "<dir>" : testsupport::ReadFile(e.path().string());
  }
  return out;
}

inline void Put(const std::string& path, const std::string& bytes) {
  testsupport::MakeDirs(std::filesystem::path(path).parent_path().string());
  testsupport::WriteFile(path, bytes);
}

inline void MakeDataDir(const std::string& dir) {
  for (const char* sub : {"TEXT", "MERGE", "EDIT"}) testsupport::MakeDirs(dir + "/" + sub);
}

// Points the install entry at `dir` and makes the main program's settings key.
inline void InstallAt(const std::string& dir, bool withFluvianKey = true) {
  platform::SettingsStore::WriteString(kAppPathsKey, "Path", dir);
  if (withFluvianKey) platform::SettingsStore::WriteDword(platform::kFluvianKey, "IO Log Enabled", 0);
  ForgetMainProgramDir();
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? (void)::setenv(name_, saved_.c_str(), 1) : (void)::unsetenv(name_); }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

struct ScriptedPrompts : ReorgPrompts {
  bool answer = true;
  std::vector<std::string> asked, informed, exclaimed;
  bool AskYesNo(const std::string& text) override {
    asked.push_back(text);
    return answer;
  }
  void Inform(const std::string& text) override { informed.push_back(text); }
  void Exclaim(const std::string& text) override { exclaimed.push_back(text); }
};

struct FaultOps : ReorgFileOps {
  // Given the two paths in UTF-8; non-zero: fail with it.
  std::function<int(const std::string&, const std::string&)> copyFault;
  std::function<int(const std::string&, const std::string&)> renameFault;
  int64_t freeKb = -1;  // -1: the real free space; -2: cannot be queried
  int CopyFile(const platform::FilePath& from, const platform::FilePath& to, platform::FilePath& newName) override {
    if (copyFault)
      if (int s = copyFault(from.Utf8(), to.Utf8())) return newName = platform::FilePath(), s;
    return ReorgFileOps::CopyFile(from, to, newName);
  }
  int RenameFile(const platform::FilePath& from, const platform::FilePath& to, platform::FilePath& newName) override {
    if (renameFault)
      if (int s = renameFault(from.Utf8(), to.Utf8())) return newName = platform::FilePath(), s;
    return ReorgFileOps::RenameFile(from, to, newName);
  }
  // Given the directory in UTF-8; non-zero: the errno its opening fails with.
  std::function<int(const std::string&)> openDirFault;
  DIR* OpenDirectory(const platform::FilePath& dir) override {
    if (openDirFault)
      if (int err = openDirFault(dir.Utf8())) return errno = err, nullptr;
    return ReorgFileOps::OpenDirectory(dir);
  }
  bool FreeSpace(const platform::FilePath& path, uint64_t& bytes) override {
    if (freeKb == -2) return false;
    if (freeKb >= 0) return bytes = uint64_t(freeKb) * 1024, true;
    return ReorgFileOps::FreeSpace(path, bytes);
  }
};

}  // namespace kestrum::test
