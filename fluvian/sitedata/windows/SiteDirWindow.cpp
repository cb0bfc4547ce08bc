/*
 * Lists site files or site databases and carries out one action on the row the user chooses: open,
 * delete or report. The mode fixes that action for the window's lifetime, and databases_, taken
 * from UseSiteDatabase at construction, fixes which directory is read. Refresh looks up the
 * directory and FillList reads it into rows_, from which ShowRows builds the list in the same
 * order; a chosen row is traced back to its entry by position. The window leaves on Cancel or when
 * a site window reports EV_SITE_MAIN_CLOSED.
 */
#include "fluvian/sitedata/windows/SiteDirWindow.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "fluvian/sitedata/windows/FolderBrowsers.h"
#include "fluvian/sitedata/windows/SiteMainWindow.h"
#include "fluvian/sitedata/windows/SiteWindowCodes.h"
#include "platform/system/PathText.h"

namespace {

// Shares its number with EV_DIR_ADD of the data directory window; only the window that receives
// the event tells them apart.
constexpr int EV_SELECT_SUB_DIR = 10002;
// Indexed by mode_, so the order has to follow the Mode enum: TEXT = 2 picks EV_SITE_OPEN_TEXT.
constexpr int kRowCodes[] = {EV_SITE_OPEN, EV_SITE_DELETE, EV_SITE_OPEN_TEXT};

// Every text the window can show; the title and the return button's caption follow the
// mode (see the constructor).
const FormText kSiteDirTexts[] = {
    {nullptr, 365},
    {"RP_SITE_DIR_LBL_CURR_DIR", 505, nullptr, 0, "%s:"},
    {"RP_SITE_DIR_MOD", 784, "F3", EV_SELECT_SUB_DIR},
    {"RP_SITE_DIR_CANCEL", 549, "ESC", EV_CANCEL},
};

}  // namespace

std::span<const FormText> SiteDirWindow::Texts() { return kSiteDirTexts; }

// A mode outside OPEN to TEXT becomes OPEN, which also keeps the index into kRowCodes within its
// three entries.
SiteDirWindow::SiteDirWindow(int mode)
    : FormWindow("RP_SITE_DIR_WIN"), mode_(mode >= OPEN && mode <= TEXT ? mode : OPEN), databases_(UseSiteDatabase) {
  int title = mode_ == DELETE ? LANG_DELETE_FILE
              : mode_ == TEXT ? LANG_EXPORT_TO_ASCII
              : databases_    ? LANG_SITE_DATA
                              : LANG_OPEN_FILE;
  // F3 chooses a sub-directory only among site files.
  const FormText texts[] = {
      {nullptr, title},
      {"RP_SITE_DIR_LBL_CURR_DIR", 505, nullptr, 0, "%s:"},
      {"RP_SITE_DIR_MOD", 784, "F3", databases_ ? 0 : EV_SELECT_SUB_DIR},
      {"RP_SITE_DIR_CANCEL", mode_ == TEXT ? LANG_RETURN_BUTTON : LANG_RETURN_BUTTON_2, "ESC", EV_CANCEL},
  };
  SetTexts(texts);
  if (ZafWindowObject* select = GetObject("RP_SITE_DIR_MOD")) select->SetDisabled(!UseSiteSubDir() || databases_);
  SetChildText("RP_SITE_DIR_LBL", SiteDirHeading(databases_));
  Refresh();
  WindowManager->CenterWindow(this);
}

// Asks for the directory anew each time, so a changed data directory or sub-directory shows up;
// EV_DIRS_CHANGED relies on this.
void SiteDirWindow::Refresh() {
  if (databases_)
    GetMergeDir(directory_);
  else
    GetSiteDataDir(directory_);
  SetChildText("RP_SITE_DIR_CURR_DIR", platform::ShownPath(directory_).Bytes());
  FillList();
}

void SiteDirWindow::FillList() {
  BusyCursor busy(this);
  platform::FilePath editDirectory;
  // For site files the edit directory stays empty, as only databases have edit copies.
  if (databases_) GetEditDir(editDirectory);
  rows_ = ListSiteDirRows(directory_, editDirectory);
  ShowRows(-1);
}

// Rebuilds the list from rows_ without reading the disk. A negative current sets no selection.
void SiteDirWindow::ShowRows(int current) {
  auto* list = Get<ZafVtList>("RP_SITE_DIR_INFO");
  if (!list) return;
  list->Clear();
  for (const SiteDirRow& row : rows_) {
    auto* item = new ZafWindowObject(0, 0, 19, 1);
    item->SetText(row.text);
    item->SetValue(kRowCodes[mode_]);
    list->Add(item);
  }
  if (current >= 0) list->SetCurrentIndex(current);
  list->Event(ZafEvent(S_REDISPLAY));
}

// Finds the row by comparing object pointers, and returns -1 for an object no longer in the list.
// The result is also bounded by rows_, so the row actions can index with it directly.
int SiteDirWindow::RowOf(const ZafWindowObject* object) const {
  auto* list = const_cast<SiteDirWindow*>(this)->Get<ZafVtList>("RP_SITE_DIR_INFO");
  if (!list || !object) return -1;
  for (int i = 0; i < list->Count() && i < int(rows_.size()); ++i)
    if (list->Row(i) == object) return i;
  return -1;
}

void SiteDirWindow::OpenSite(int row) {
  const SiteDirRow& r = rows_[size_t(row)];
  auto* site = new SiteMainWindow();
  // Init loads the file before the window is shown. When it fails, ShowWindow has not been given
  // the window, so it is deleted here.
  if (!site->Init(databases_ ? 1 : 0, r.path, r.editPath)) {
    delete site;
    return;
  }
  ShowWindow(site);
}

// The browser makes a CSV report of the chosen file.
void SiteDirWindow::OpenText(int row) {
  const SiteDirRow& r = rows_[size_t(row)];
  CallService(AppServices().presentation.openReportWindow, r.path, 0, databases_, r.editPath, false);
}

void SiteDirWindow::Delete(int row) {
  SiteDirRow r = rows_[size_t(row)];
  std::string question =
      std::string(LangText(LANG_DELETE_FILE)) + "\r\n\r\n" + platform::ShownPath(r.path).Bytes() + "?";
  if (AskYesNo(question) != ANSWER_YES) return;
  std::string error;
  if (!DeleteSiteRowFiles(r, error)) {
    ShowMessage(error, true, ICON_EXCLAMATION);
    return;
  }
  // The entry goes only after its files were deleted; a refusal or an error leaves the list as it
  // was. RowAfterDelete picks the new selection from the old index and the reduced count.
  rows_.erase(rows_.begin() + row);
  ShowRows(RowAfterDelete(row, int(rows_.size())));
}

void SiteDirWindow::SelectSubDir() {
  platform::FilePath chosen;
  SelectSubDirDialog(chosen, this);
  if (chosen.empty()) return;
  platform::FilePath dataDir;
  GetDataDir(dataDir);
  platform::WinText siteId;
  // The chosen folder has to yield a site id relative to the data directory; otherwise a message
  // appears and the current sub-directory stays in force.
  if (!SiteIdOfSubDir(dataDir, chosen, siteId)) {
    ShowMessage(LangText(LANG_NOT_SITE_SUB_DIR), true, ICON_EXCLAMATION);
    return;
  }
  SetSiteSubDir(siteId);
  Refresh();
}

void SiteDirWindow::Leave() {
  PostTo(MainWin(), EV_SITE_DIR_CLOSED);
  PostClose(this);
}

ZafEventType SiteDirWindow::Event(const ZafEventStruct& event) {
  if (IsEscape(event)) {
    PostToSelf(EV_CANCEL);
    return event.type;
  }
  switch (event.type) {
    case EV_CANCEL:
    case EV_SITE_MAIN_CLOSED:
      Leave();
      return event.type;
    case EV_SELECT_SUB_DIR:
      // Repeats the conditions that disable the button, so the event has no effect when it arrives
      // by another way.
      if (!databases_ && UseSiteSubDir()) SelectSubDir();
      return event.type;
    case EV_DIRS_CHANGED:
      Refresh();
      return event.type;
    case EV_SITE_OPEN:
    case EV_SITE_DELETE:
    case EV_SITE_OPEN_TEXT: {
      // The event code names only the action; the row comes from the object that sent it.
      int row = RowOf(event.object);
      if (row < 0) return event.type;  // a row that went meanwhile
      if (event.type == EV_SITE_OPEN)
        OpenSite(row);
      else if (event.type == EV_SITE_DELETE)
        Delete(row);
      else
        OpenText(row);
      return event.type;
    }
    default:
      return FormWindow::Event(event);
  }
}
