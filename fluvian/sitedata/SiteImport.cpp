/*
 * Decides whether a chosen site file may be merged, and copies a chosen file to where the program
 * keeps its site data. Both entry points read the file through SiteFileStream, refuse a wrong
 * signature or a version below 3, and hand the site id to SetSiteSubDir. The copy asks
 * GetSiteDataDir for its target only after that call has succeeded. Problems are shown to the user
 * here, so callers receive just the outcome.
 */
#include "fluvian/sitedata/SiteImport.h"

#include <sys/stat.h>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

constexpr int kErrOpen = 16, kErrSignature = 31, kErrVersion = 26;

// Device and inode number together identify a file whatever path leads to it. A failed stat counts
// as different, which is the normal case when the destination doesn't exist yet.
bool SameFile(const platform::FilePath& a, const platform::FilePath& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// A failed open or signature returns at once with an empty site id. The later checks all run, so
// the user may see several messages, and the site id is filled in even when the file is refused.
ImportCheck CheckSiteFileForImport(const platform::FilePath& path) {
  ImportCheck result;
  SiteFileStream stream(path, SiteFileStream::READ);
  if (stream.OpenError()) {
    ShowFileError(kErrOpen, path, stream.OpenReason());
    return result;
  }
  if (stream.CheckSignature()) {
    ShowErrorMessage(kErrSignature, true);
    return result;
  }
  // Versions 3 and 4 pass only if the user agrees, version 5 passes directly. The checks after
  // this can only take the approval away, never give it.
  bool ok = false;
  uint16_t version = stream.ReadVersion();
  if (version < 3)
    ShowErrorMessage(kErrVersion, true);
  else if (version == 3)
    ok = AskYesNo(LangText(LANG_VERSION_3_SITE_FILE)) == ANSWER_YES;
  else if (version == 4)
    ok = AskYesNo(LangText(LANG_VERSION_4_SITE_FILE)) == ANSWER_YES;
  else if (version == 5)
    ok = true;

  // The count isn't used here; the call serves only to detect the -1 that marks a history from an
  // older instrument program.
  if (stream.CountSamples(0) == -1) {
    ShowMessage(LangText(LANG_OLD_VERSION_NO_MERGE), true, ICON_EXCLAMATION);
    ok = false;
  }
  if (stream.ReadChannelCount() < 1) {
    ShowMessage(LangText(LANG_NO_CHANNEL_LOGGED), true, ICON_EXCLAMATION);
    ok = false;
  }
  std::string siteId = stream.ReadSiteId();
  if (siteId == "000000-1") {
    ShowMessage(LangText(LANG_OLD_VERSION_NO_MERGE), true, ICON_EXCLAMATION);
    ok = false;
  }
  stream.Close();
  // A refused file leaves the current site sub-directory as it was.
  if (ok) SetSiteSubDir(platform::WinText(siteId));
  result.ok = ok;
  result.siteId = siteId;
  return result;
}

ImportCopyResult ImportSiteFileCopy(const platform::FilePath& path, platform::FilePath* destinationOut) {
  std::string siteId;
  {
    // The inner block ends the stream's life before the file is compared and copied; only the site
    // id outlives it.
    SiteFileStream stream(path, SiteFileStream::READ);
    if (stream.OpenError()) {
      ShowFileError(kErrOpen, path, stream.OpenReason());
      return ImportCopyResult::AskAgain;
    }
    if (stream.CheckSignature()) {
      ShowErrorMessage(kErrSignature, true);
      return ImportCopyResult::AskAgain;
    }
    if (stream.ReadVersion() < 3) {
      ShowErrorMessage(kErrVersion, true);
      return ImportCopyResult::AskAgain;
    }
    siteId = stream.ReadSiteId();
  }
  switch (SetSiteSubDir(platform::WinText(siteId))) {
    case 0:
      break;
    case 3:
      ShowMessage(LangText(LANG_INVALID_DIRECTORY), true, ICON_EXCLAMATION);
      return ImportCopyResult::AskAgain;
    default:
      ShowMessage(LangText(LANG_CANNOT_CREATE_SITE_DIR), true, ICON_EXCLAMATION);
      return ImportCopyResult::AskAgain;
  }
  platform::FilePath dir;
  GetSiteDataDir(dir);
  platform::FilePath destination = dir / platform::FileNameOfPath(path);
  // Set before the overwrite question and the copy, so the caller gets the path even when the
  // result is AskAgain or CopyFailed.
  if (destinationOut) *destinationOut = destination;
  // The same file under another spelling is also already in place.
  if (destination == path || SameFile(destination, path)) return ImportCopyResult::InPlace;
  if (platform::FileExists(destination)) {
    std::string question = std::string(LangText(LANG_FILE_EXISTS)) + "\r\n\r\n" + LangText(LANG_OVERWRITE) + "?";
    if (CurrentMessageUi().Question(LangText(LANG_STOP), question, false) != ANSWER_YES)
      return ImportCopyResult::AskAgain;
  }
  std::string reason;
  if (!platform::CopyFileAtomic(path, destination, &reason)) {
    ShowMessage(CannotCreateText(destination) + "\n" + reason, true, ICON_EXCLAMATION);
    return ImportCopyResult::CopyFailed;
  }
  return ImportCopyResult::Copied;
}
