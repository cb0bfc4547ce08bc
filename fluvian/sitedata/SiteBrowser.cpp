#include "fluvian/sitedata/SiteBrowser.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"
#include "platform/system/TextFormat.h"

namespace {

using platform::Format;

// "Placering:" without its colon.
std::string LocationWord() {
  std::string word = LangText(LANG_LOCATION);
  if (!word.empty()) word.pop_back();
  return word;
}

// "m/d/y" of the first channel of types 1..23; "0/0/0" for both without one.
void ChannelSpan(SiteFileStream& stream, std::string& start, std::string& end) {
  start = end = "0/0/0";
  for (int16_t type = kFirstLoggedChannelType; type <= kLastLoggedChannelType; ++type) {
    ChannelHeader h;
    if (stream.FindChannel(type, h) != 0) continue;
    start = Format("%d/%d/%d", h.startMonth, h.startDay, h.startYear % 100);
    end = Format("%d/%d/%d", h.endMonth, h.endDay, h.endYear % 100);
    return;
  }
}

std::string DeleteError(const platform::FilePath& path, int error) {
  return "Unable to delete file:\n" + platform::ShownPath(path).Bytes() + "\n" + std::strerror(error);
}

// Moves a file out of the way under a private name in its own directory: `aside` gets that
// name, empty when there was nothing to move.
bool MoveAside(const platform::FilePath& path, platform::FilePath& aside, std::string& error) {
  aside = {};
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    error = DeleteError(path, errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    error = DeleteError(path, EISDIR);
    return false;
  }
  const size_t slash = path.Utf8().rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.Utf8().substr(0, slash);
  std::string name = dir + "/" + platform::kTempFilePrefix + "deleting.XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = DeleteError(path, errno);
    return false;
  }
  ::close(fd);
  if (::rename(path.c_str(), name.c_str()) != 0) {
    error = DeleteError(path, errno);
    ::unlink(name.c_str());
    return false;
  }
  aside = platform::FilePath(std::move(name));
  return true;
}

}  // namespace

// The columns of the rows, in characters of the fixed-pitch font; each word of the heading
// starts where its column does.
// Site files: the file name, the site id, then the location.
constexpr int kFileNameWidth = 15, kSiteIdWidth = 10;
// Databases: the base name and extension (the site id and the number), the span as
// "start - end ", then the location.
constexpr int kBaseWidth = 10, kExtensionWidth = 5, kDateWidth = 9;
constexpr int kSpanWidth = kDateWidth + 2 + kDateWidth;

std::string SiteDirHeading(bool databases) {
  if (databases)
    return Format("%-*s%-*s%s", kBaseWidth + kExtensionWidth, LangText(LANG_ID_NUMBER), kSpanWidth, LangText(LANG_SPAN),
                  LocationWord().c_str());
  return Format("%-*s%-*s%s", kFileNameWidth, LangText(LANG_FILE_NAME), kSiteIdWidth, LangText(LANG_ID_NUMBER),
                LocationWord().c_str());
}

std::string SiteFileRowText(const std::string& fileName, const std::string& siteId, const std::string& location) {
  return Format("%-*s%-*s%s", kFileNameWidth, fileName.c_str(), kSiteIdWidth, siteId.c_str(), location.c_str());
}

std::string DatabaseRowText(const std::string& fileName, const std::string& start, const std::string& end,
                            const std::string& location) {
  size_t dot = fileName.rfind('.');
  std::string base = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
  return Format("%-*s%-*s%-*s%c %-*s%s", kBaseWidth, base.c_str(), kExtensionWidth, extension.c_str(), kDateWidth,
                start.c_str(), '-', kDateWidth, end.c_str(), location.c_str());
}

std::vector<SiteDirRow> ListSiteDirRows(const platform::FilePath& directory, const platform::FilePath& editDirectory) {
  std::vector<SiteDirRow> rows;
  FileList files;
  if (!files.Fill(directory, "*")) return rows;
  bool databases = !editDirectory.empty();
  for (const FileEntry& entry : files.Entries()) {
    SiteFileStream stream(entry.path, SiteFileStream::READ);
    if (stream.OpenError() || stream.CheckSignature() != 0 || stream.ReadVersion() <= 2) continue;
    std::string siteId = stream.ReadSiteId();
    std::string location = stream.ReadLocation();
    std::string name = platform::ShownPath(entry.name);
    SiteDirRow row;
    row.path = entry.path;
    if (databases) {
      std::string start, end;
      ChannelSpan(stream, start, end);
      row.text = platform::WinText(DatabaseRowText(name, start, end, location));
      row.editPath = editDirectory / entry.name;
    } else {
      row.text = platform::WinText(SiteFileRowText(name, siteId, location));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool DeleteSiteRowFiles(const SiteDirRow& row, std::string& error) {
  // A database goes with its edit copy or not at all: both are moved aside first and
  // removed only when both moved; a failure puts back what had moved.
  platform::FilePath databaseAside, editAside;
  if (!MoveAside(row.path, databaseAside, error)) return false;
  if (!row.editPath.empty() && !MoveAside(row.editPath, editAside, error)) {
    if (!databaseAside.empty()) ::rename(databaseAside.c_str(), row.path.c_str());
    return false;
  }
  for (const platform::FilePath& aside : {databaseAside, editAside})
    if (!aside.empty()) ::unlink(aside.c_str());
  return true;
}

int RowAfterDelete(int deleted, int remaining) {
  if (remaining <= 0) return -1;
  return deleted < remaining ? deleted : remaining - 1;
}

bool SiteIdOfSubDir(const platform::FilePath& dataDirectory, const platform::FilePath& chosen,
                    platform::WinText& siteId) {
  const std::string prefix = dataDirectory.Utf8() + "/Site-";
  const std::string& path = chosen.Utf8();
  if (path.size() <= prefix.size() || strncasecmp(path.c_str(), prefix.c_str(), prefix.size()) != 0) return false;
  std::string rest = path.substr(prefix.size());
  // The folder is named in UTF-8; the site id is the Windows-1252 text it stands for.
  std::string name = rest.substr(0, rest.find('/'));
  return !name.empty() && platform::TextOfFileName(platform::FilePath(name), siteId);
}
