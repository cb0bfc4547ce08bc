/*
 * Converts site files to XML, CSV or FlowLink CSV, from a list file or from the paths a
 * ConverterModel holds. Both ways go through ConvertSiteFile, which probes the version, picks the
 * class for it, loads the file and saves the result beside it. A failure is sent to the
 * MessageSink and returned as false, so one bad file does not stop the others. The model reads its
 * flags and last directory from the settings store when built and writes them back in Exit.
 */
#include "pellix/Converter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <memory>

#include "pellix/OutputText.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

namespace pellix {
namespace {

// The casts matter because isspace is undefined for negative values, which letters above ASCII
// give where char is signed. Text of blanks alone becomes empty.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// The position is the index into the dump flags: 0 stands for all, 1 to 8 are the single blocks.
// The texts are also the names in the settings store, so changing one loses the stored choice.
const char* const kDumpValueNames[9] = {
    "Dump ALL",    "Dump TimeSerial",     "Dump Program",      "Dump Events",  "Dump Sample History",
    "Dump Status", "Dump Primary Device", "Dump Channel Data", "Dump Template"};

const char* KindName(ConvertKind kind) {
  switch (kind) {
    case ConvertKind::Xml:
      return "XML";
    case ConvertKind::Csv:
      return "CSV";
    default:
      return "FlowLink CSV";
  }
}

// The system's reason, on a line of its own after the message.
std::string WithReason(const std::string& reason) { return reason.empty() ? std::string() : "\nReason: " + reason; }

// The whole list file; only a regular file is read.
bool ReadListFile(const platform::FilePath& path, std::string& text, std::string& reason) {
  text.clear();
  if (path.empty()) {
    // An empty path is reported as not found without trying to open it.
    reason = SystemReason(ENOENT);
    return false;
  }
  int fd = OpenRegularFile(path, O_RDONLY, reason);
  if (fd < 0) return false;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A read interrupted by a signal has failed in nothing and is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The reason is taken before the close, which may change errno.
      reason = SystemReason(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, size_t(n));
  }
  ::close(fd);
  return true;
}

// True when `s` is well-formed UTF-8.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8CharLength(s, i);
    // A length of 0 marks a malformed character; returning here also keeps the loop from standing
    // still. Empty text counts as well-formed.
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// A list line's path. A list written where texts are Windows-1252 (Å, Ä and Ö one byte
// each) is not UTF-8: such a line names the path of its Windows-1252 letters.
platform::FilePath ListedPath(const std::string& text) {
  return IsUtf8(text) ? platform::FilePath(text) : platform::TypedPath(platform::WinText(text));
}

}  // namespace

void StderrSink::Error(const std::string& text) { std::cerr << kProgramName << ": " << text << '\n'; }
void StderrSink::Info(const std::string& text) { std::cerr << text << '\n'; }

// Sends one error for each failed call and none on success. The flags apply to XML and CSV, and
// siteNameLine to FlowLink CSV alone.
bool ConvertSiteFile(const platform::FilePath& path, ConvertKind kind, const BlockFlags& flags, bool siteNameLine,
                     MessageSink& sink) {
  uint16_t version = 0;
  std::string reason;
  if (!ProbeSiteFileVersion(path, version, reason)) {
    sink.Error("ERROR: File: " + path.Utf8() + " not supported or not found" + WithReason(reason));
    return false;
  }
  std::unique_ptr<CSiteFile> site;
  if (version == 4)
    site = std::make_unique<CSiteFile>();
  else if (version == 5)
    site = std::make_unique<CSiteFileV5>();
  else {
    sink.Error("ERROR: Invalid Tavro file version number " + std::to_string(version));
    return false;
  }
  if (!site->Load(path)) {
    sink.Error("ERROR: Failed to load file: " + path.Utf8() + "\nError " + std::to_string(site->GetErrorCode()) +
               " parsing file line: " + std::to_string(site->GetErrorLine()) + WithReason(site->GetErrorReason()));
    return false;
  }
  bool ok;
  switch (kind) {
    case ConvertKind::Xml:
      // The suffix is added to the whole name, so "a.x" gives "a.x.xml" and the source is not
      // overwritten.
      ok = site->SaveAsXml(platform::FilePath(path.Utf8() + ".xml"), flags);
      break;
    case ConvertKind::Csv:
      ok = site->SaveAsCsv(platform::FilePath(path.Utf8() + ".csv"), flags);
      break;
    default:
      ok = site->SaveAsFlowLinkCsv(platform::FilePath(path.Utf8() + ".fl.csv"), siteNameLine);
      break;
  }
  if (!ok)
    sink.Error("Failed to convert " + path.Utf8() + " to " + KindName(kind) + WithReason(site->GetErrorReason()));
  return ok;
}

// Returns the number of lines that failed, or 1 when the list cannot be read. A line is a path,
// optionally followed by a comma and a format.
int RunBatchFile(const std::string& commandLine, const std::string& programName, bool siteNameLine, MessageSink& sink) {
  // The whole command line is one path, so blanks inside it need no quotes.
  const platform::FilePath listPath(Trim(commandLine));
  std::string text, reason;
  if (!ReadListFile(listPath, text, reason)) {
    sink.Error("Unable to open input file: " + listPath.Utf8() + "\nUsage: " + programName +
               " fileOfSiteFilesToProcess" + WithReason(reason));
    return 1;
  }
  int failures = 0;
  int number = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without a line feed ends at the end of the text; at then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Blank lines are counted too, so the number in an error matches the line in the list.
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // The path ends at the first comma and the format starts after the last: "a,b,xml" converts
    // "a" to XML and ignores "b". A path containing a comma therefore cannot be listed.
    const size_t firstComma = line.find(',');
    const platform::FilePath path = ListedPath(line.substr(0, firstComma));
    // A line without a path is skipped and is no failure.
    if (path.empty()) continue;
    std::string format = "CSV";
    if (firstComma != std::string::npos) {
      std::string tail = Trim(line.substr(line.rfind(',') + 1));
      for (char& c : tail) c = char(std::toupper(static_cast<unsigned char>(c)));
      // Nothing after the comma leaves the default, so "a," means CSV.
      if (!tail.empty()) format = tail;
    }
    bool ok;
    if (format == "XML")
      ok = ConvertSiteFile(path, ConvertKind::Xml, kAllBlocks, siteNameLine, sink);
    else if (format == "CSV")
      ok = ConvertSiteFile(path, ConvertKind::Csv, kAllBlocks, siteNameLine, sink);
    else if (format == "FLCSV")
      ok = ConvertSiteFile(path, ConvertKind::FlowLinkCsv, kAllBlocks, siteNameLine, sink);
    else {
      sink.Error("Unknown format \"" + format + "\" in line " + std::to_string(number) + " of " + listPath.Utf8() +
                 ": " + path.Utf8() + " was not converted (use XML, CSV or FLCSV)");
      ok = false;
    }
    if (!ok) ++failures;
  }
  return failures;
}

bool ReadSiteNameFlag() {
  auto v = platform::SettingsStore::ReadDword(kPellixKey, "FlowLink Dump Site Name Line Enabled");
  // A missing value counts as off.
  return v && *v != 0;
}

// A value that is not stored leaves the member's default as it is. The given directory stands
// unless a non-empty one was saved.
ConverterSettings ConverterSettings::Load(const platform::FilePath& currentDirectory) {
  ConverterSettings s;
  s.lastDirectory = currentDirectory;
  for (int i = 0; i < 9; ++i)
    if (auto v = platform::SettingsStore::ReadDword(kPellixKey, kDumpValueNames[i])) s.dump[i] = *v != 0;
  if (auto v = platform::SettingsStore::ReadDword(kPellixKey, "FlowLink Dump Enabled")) s.flowLinkButton = *v != 0;
  if (auto v = platform::SettingsStore::ReadString(kPellixKey, "Last Directory"); v && !v->empty())
    s.lastDirectory = platform::FilePath(*v);
  return s;
}

void ConverterSettings::Save() const {
  // When the key is missing and cannot be created, nothing is saved and nobody is told. The
  // FlowLink button setting is read by Load but not written here.
  if (!platform::SettingsStore::KeyExists(kPellixKey) && !platform::SettingsStore::CreateKey(kPellixKey)) return;
  for (int i = 0; i < 9; ++i) platform::SettingsStore::WriteDword(kPellixKey, kDumpValueNames[i], dump[i] ? 1 : 0);
  platform::SettingsStore::WriteString(kPellixKey, "Last Directory", lastDirectory.Utf8());
}

ConverterModel::ConverterModel(const platform::FilePath& currentDirectory)
    : settings_(ConverterSettings::Load(currentDirectory)) {
  // Run again over the loaded flags so that a stored "Dump ALL" turns the other eight on, whatever
  // was stored for them.
  SetFlags(settings_.dump);
}

// Flag 0 switches the others on but works one way: clearing it leaves them as given, and setting
// all eight does not set it.
void ConverterModel::SetFlags(const DumpFlags& flags) {
  settings_.dump = flags;
  if (settings_.dump[0])
    for (int i = 1; i < 9; ++i) settings_.dump[i] = true;
}

BlockFlags ConverterModel::Blocks() const {
  BlockFlags b{};
  // The blocks have no entry for "all", so they are shifted by one: block 0 is flag 1, "Dump
  // TimeSerial", and block 7 is flag 8.
  for (int i = 0; i < 8; ++i) b[i] = settings_.dump[i + 1];
  return b;
}

void ConverterModel::AddFiles(const std::vector<platform::FilePath>& fullPaths) {
  // Paths are not compared with those already held, so a file added twice is converted twice.
  paths_.insert(paths_.end(), fullPaths.begin(), fullPaths.end());
  if (!fullPaths.empty()) {
    // The first of the new files decides the directory; a path without one keeps the old.
    const platform::FilePath dir = platform::DirectoryOfPath(fullPaths.front());
    if (!dir.empty()) settings_.lastDirectory = dir;
  }
}

void ConverterModel::Remove(std::vector<int> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // Goes from the highest index down, so an erase does not shift those still to come. Duplicates
  // had to go first: with 2 given twice, the second erase would hit the file that moved into place
  // 2. Indices out of range are ignored.
  for (auto it = indices.rbegin(); it != indices.rend(); ++it)
    if (*it >= 0 && size_t(*it) < paths_.size()) paths_.erase(paths_.begin() + *it);
}

platform::FilePath ConverterModel::DisplayText(const platform::FilePath& path) {
  return platform::FilePath(".../" + platform::FileNameOfPath(path).Utf8());
}

// The progress callback must not add or remove paths, since that would invalidate the loop over
// paths_. It gets the count of files done, from 1, failed ones included.
void ConverterModel::Dump(ConvertKind kind, bool siteNameLine, MessageSink& sink,
                          const std::function<void(int)>& progress) {
  const BlockFlags blocks = Blocks();
  int done = 0;
  for (const platform::FilePath& path : paths_) {
    ConvertSiteFile(path, kind, blocks, siteNameLine, sink);
    if (progress) progress(++done);
  }
}

void ConverterModel::Exit() {
  // The list of files is dropped and not stored; what lasts is the settings.
  paths_.clear();
  settings_.Save();
}

}  // namespace pellix
