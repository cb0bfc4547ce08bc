/*
 * Writes the run's event log as a text file in the main program's directory. Open() must succeed
 * first: it settles what happens to the previous log, starts a new file and writes a product
 * header. Error(), Warning() and Info() then pass through WriteLine(), which stamps and flushes
 * each line; while no file is open they drop the text and count nothing. The header and line
 * layout are also read back by OnlyDeclinedStart() at a later Open(), so writer and reader must
 * change together.
 */
#include "kestrum/ReorgLog.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "kestrum/ReorgUtil.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"

#ifndef KESTRUM_VERSION
#define KESTRUM_VERSION "1.0.0.30"
#endif

namespace kestrum {

std::string GetVersionInfoString(const platform::FilePath& file, const std::string& key) {
  // Only an empty path, meaning the program itself, has version data; a named file yields an empty
  // string.
  if (!file.empty()) return {};
  if (key == "ProductName") return "Kestrum";
  if (key == "FileVersion" || key == "ProductVersion") return KESTRUM_VERSION;
  return {};
}

namespace {

// A log that tells only of a start the user declined (or of nothing at all): the next
// start writes over it instead of pushing the last real run's log out of ".old".
bool OnlyDeclinedStart(const std::string& text) {
  static const char* const kDeclined[] = {"WARN: Kestrum utility already run",
                                          "INFO: Reorganization not executed. User quit application"};
  size_t at = text.find('\n');
  if (text.compare(0, 9, "Product: ") != 0 || at == std::string::npos) return false;
  for (++at; at < text.size();) {
    size_t end = text.find('\n', at);
    // A last line without its newline counts as a real run, so a log cut short is kept.
    if (end == std::string::npos) return false;
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "MM/DD/YYYY HH:MM:SS " before the level.
    if (line.size() < 20 ||
        std::find(std::begin(kDeclined), std::end(kDeclined), line.substr(20)) == std::end(kDeclined))
      return false;
    at = end + 1;
  }
  return true;
}

}  // namespace

CReorgLog& CReorgLog::GetInstance() {
  static CReorgLog log;
  return log;
}

std::string CReorgLog::GetErrorText(int code) {
  static const char* const kTexts[] = {"no error", "unable to determine Fluvian executable directory",
                                       "Fluvian executable directory does not exist",
                                       "failed to initialize logging library", "failed to open log file"};
  // The bound 4 is the last index of kTexts and must grow with it.
  return code >= 0 && code <= 4 ? kTexts[code] : "undefined";
}

CReorgLog::~CReorgLog() { Close(); }

int CReorgLog::Open() {
  if (file_) return kNoError;
  platform::FilePath dir = GetMainProgramDir();
  if (dir.empty()) return kNoProgramDir;
  if (!platform::IsDirectory(dir)) return kProgramDirMissing;
  fileName_ = MainProgramFile("ReorganizerLog.txt");
  // The log of the run before stays, one generation back, unless that run was only a
  // declined start.
  struct stat st;
  std::string previous;
  // A log that cannot be read is also moved to ".old", replacing the one there.
  if (::lstat(fileName_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      !(platform::ReadWholeFile(fileName_, previous) && OnlyDeclinedStart(previous)))
    ::rename(fileName_.c_str(), (fileName_.Utf8() + ".old").c_str());
  file_ = std::fopen(fileName_.c_str(), "wb");
  if (!file_) return kOpenFailed;
  std::string header = "Product: " + GetVersionInfoString({}, "ProductName") +
                       ", File Version: " + GetVersionInfoString({}, "FileVersion") +
                       ", Product Version: " + GetVersionInfoString({}, "ProductVersion") + "\r\n";
  std::fwrite(header.data(), 1, header.size(), file_);
  std::fflush(file_);
  return kNoError;
}

void CReorgLog::Close() {
  if (file_) std::fclose(file_);
  // Clearing the pointer makes a second Close() harmless and lets Open() start again.
  file_ = nullptr;
}

void CReorgLog::Reset() {
  Close();
  errors_ = 0;
  warnings_ = 0;
}

void CReorgLog::Error(const std::string& text) {
  if (!file_) return;
  ++errors_;
  WriteLine("ERRO", text);
}

void CReorgLog::Warning(const std::string& text) {
  if (!file_) return;
  ++warnings_;
  WriteLine("WARN", text);
}

void CReorgLog::Info(const std::string& text) {
  if (!file_) return;
  WriteLine("INFO", text);
}

void CReorgLog::WriteLine(const char* level, const std::string& text) {
  platform::LocalTime t = platform::CurrentClock().Now();
  std::string line =
      Format("%02d/%02d/%4d %02d:%02d:%02d %s: ", t.month, t.day, t.year, t.hour, t.minute, t.second, level);
  line += text;
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushed per line so that the entries survive if the process dies mid-run.
  std::fflush(file_);
}

}  // namespace kestrum
