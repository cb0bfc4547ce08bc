/*
 * Runs the two site imports and the window that confirms a merge. For the database import, a
 * chosen file must pass CheckImportToDatabase before the window opens on it; a MergeNameStep then
 * finds the database and does the merging, while the window shows its paths and passes on the
 * user's choice. OK and Cancel both end in Finish, which closes the window, posts the two closing
 * events and closes the step.
 */
#include "fluvian/sitedata/windows/MergeNameWindow.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "platform/kit/ZafChooser.h"
#include "platform/system/PathText.h"

namespace {

const FormText kMergeNameTexts[] = {
    {nullptr, 397},  // "Objektdatabas"
    {"MERGE_NAME_BUTTON_MERGE", 57},
    {"MERGE_NAME_BUTTON_SITE", 58},
    {"MERGE_NAME_LBL_DATABASE", 397, nullptr, 0, "%s:"},
    {"MERGE_NAME_LBL_SITE_NAME", 56, nullptr, 0, "%s:"},
    {"MERGE_NAME_INFO_SITE", 62},
    {"MERGE_NAME_OK", 544},
    {"MERGE_NAME_CANCEL", 546},
};

// The open-file chooser of both imports, at the current site data directory.
bool ChooseSiteFile(platform::FilePath& path) {
  ZafFileRequest request;
  request.title = platform::WinText(LangText(LANG_IMPORT));  // "Importera"
  GetSiteDataDir(request.directory);
  char all[64];
  // The label's placeholder is filled with the same pattern the filter uses; snprintf cuts a
  // translation that would not fit in 64 bytes.
  std::snprintf(all, sizeof all, LangText(LANG_ALL_FILES), "*");
  request.filters.push_back({platform::WinText(all), "*"});
  return ZafChoosers().OpenFile(MainWin(), request, path);
}

}  // namespace

std::span<const FormText> MergeNameWindow::Texts() { return kMergeNameTexts; }

MergeNameWindow::MergeNameWindow(const platform::FilePath& sitePath) : FormWindow("MERGE_NAME_WIN") {
  SetTexts(kMergeNameTexts);
  // The step has to exist before the fields are filled, because the database path and Found() come
  // from it.
  step_ = std::make_unique<MergeNameStep>(sitePath);
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  SetChildText("MERGE_NAME_SITE_NAME", platform::ShownPath(sitePath).Bytes());
  SetChildText("MERGE_NAME_DATABASE", platform::ShownPath(step_->DatabasePath()).Bytes());
  // Found() decides both the message and whether OK is shown, so the text and the button agree.
  SetChildText("MERGE_NAME_INFO_MERGE", LangText(step_->Found() ? LANG_MERGE_INTO_DATABASE : LANG_SITE_FILE_INVALID));
  if (ZafWindowObject* ok = GetObject("MERGE_NAME_OK")) ok->SetVisible(step_->Found());
  WindowManager->CenterWindow(this);
}

MergeNameWindow::~MergeNameWindow() = default;

void MergeNameWindow::Merge() {
  ZafWindowObject* merge = GetObject("MERGE_NAME_BUTTON_MERGE");
  // The merge button's selected state is handed to the step; a form without that button counts as
  // not selected.
  step_->Merge(merge && merge->Selected());
}

void MergeNameWindow::Finish() {
  // Keeps the close and the two events from being posted twice when another OK or Cancel arrives
  // before the window is gone.
  if (finished_) return;
  finished_ = true;
  PostClose(this);
  Post(EV_MERGE_DONE);
  Post(EV_MERGE_NAME_CLOSED);
  step_->Close();
}

ZafEventType MergeNameWindow::Event(const ZafEventStruct& event) {
  if (IsEscape(event)) {
    PostToSelf(EV_CANCEL);
    return event.type;
  }
  switch (event.type) {
    case EV_OK:
      // Without a database file there is nothing to merge into (OK is hidden then).
      if (!step_->Found()) return event.type;
      Merge();
      Finish();
      return event.type;
    case EV_CANCEL:
      Finish();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

void ImportSiteToDatabase() {
  platform::FilePath path;
  if (!ChooseSiteFile(path)) return;
  if (!CheckImportToDatabase(path)) return;
  ShowWindow(new MergeNameWindow(path));
}

void openForImport() { RunImportToDirectory(ChooseSiteFile); }
