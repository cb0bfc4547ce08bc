#include "fluvian/sitedata/windows/FolderBrowsers.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/PathText.h"

bool BrowseForFolder(std::string& out, ZafWindow* owner) {
  ZafFolderRequest request;
  request.title = LangText(730);  // titles are Windows-1252, paths UTF-8
  platform::FilePath selected;
  GetSiteDataDir(selected);
  request.selected = selected.Utf8();
  return ZafChoosers().Folder(owner, request, out);
}

void SelectSubDirDialog(std::string& out, ZafWindow* owner) {
  out.clear();
  ZafFolderRequest request;
  platform::FilePath root;
  GetDataDir(root);
  request.root = root.Utf8();
  request.selected = request.root;
  request.title = "Master Dir - " + platform::ShownPath(root).Bytes();
  std::string chosen;
  if (ZafChoosers().Folder(owner, request, chosen)) out = chosen;
}
