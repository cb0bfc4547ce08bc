/*
 * Prepares and runs the kit's folder chooser for two uses: one merely starts at the site data
 * directory, the other also sets the data directory as the chooser's root.
 */
#include "fluvian/sitedata/windows/FolderBrowsers.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/PathText.h"

bool BrowseForFolder(platform::FilePath& out, ZafWindow* owner) {
  ZafFolderRequest request;
  request.title = platform::WinText(LangText(LANG_SOURCE_DIRECTORY));
  GetSiteDataDir(request.selected);
  return ZafChoosers().Folder(owner, request, out);
}

void SelectSubDirDialog(platform::FilePath& out, ZafWindow* owner) {
  out = {};
  ZafFolderRequest request;
  GetDataDir(request.root);
  request.selected = request.root;
  request.title = platform::WinText("Master Dir - " + platform::ShownPath(request.root).Bytes());
  // A separate result keeps out empty unless the chooser reports success.
  platform::FilePath chosen;
  if (ZafChoosers().Folder(owner, request, chosen)) out = chosen;
}
