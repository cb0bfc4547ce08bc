/*
 * Lets the user pick the current data directory and edit the list of known ones. The path field is
 * the working choice: a row click, a browse or typing only changes the field, and OK saves what it
 * holds at that moment. Adding takes a detour through DirEntryWindow, which edits work_ by
 * reference and posts EV_DIR_ENTERED, on which the first window adds the entry and refills its
 * list. Each row's event code carries its index in known_, so list and vector have to be rebuilt
 * together.
 */
#include "fluvian/sitedata/windows/DataDirWindow.h"

#include "fluvian/shell/windows/Help.h"
#include "fluvian/sitedata/DataDirActions.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/windows/FolderBrowsers.h"
#include "fluvian/sitedata/windows/SiteWindowCodes.h"
#include "platform/system/PathText.h"

namespace {

const FormText kDataDirTexts[] = {
    {nullptr, 505},  // "Kataloger"
    {"DATA_DIR_TEXT_CURR", 40, nullptr, 0, "%s:"},
    {"DATA_DIR_GROUP1", 505},
    {"DATA_DIR_OK_BUTT", 544, "F2", EV_OK},
    {"DATA_DIR_CANCEL", 546, "ESC", EV_CANCEL},
    {"DATA_DIR_BROWSE", -1, nullptr, 0, "&Browse..."},
    {"DATA_DIR_HELP_BUTT", 548, "F1", EV_DIR_HELP},
    {"DATA_DIR_ADD_BUTT", 45, "F4", EV_DIR_ADD},
    {"DATA_DIR_REMOVE_BUTT", 46, "F6", EV_DIR_REMOVE},
    {nullptr, -1, "F7", EV_CANCEL},
};

const FormText kDirEntryTexts[] = {
    {nullptr, 459},  // "Objektbeskrivning"
    {"DIR_ENTRY_LBL_DIR", 537},
    {"DIR_ENTRY_OK_BUTT", 544},
    {"DIR_ENTRY_CANCEL_BUTT", 546},
};

}  // namespace

std::span<const FormText> DataDirWindow::Texts() { return kDataDirTexts; }

DataDirWindow::DataDirWindow() : FormWindow("DATA_DIR_WIN") {
  SetTexts(kDataDirTexts);
  GetDataDir(directory_);
  ShowPath(directory_);
  FillList();
  WindowManager->CenterWindow(this);
}

// Reads through the same field_ that ShowPath showed the path with; a form without the field gives
// an empty path.
platform::FilePath DataDirWindow::FieldPath() const {
  ZafWindowObject* field = const_cast<DataDirWindow*>(this)->GetObject("DATA_DIR_CURR");
  return field ? field_.Read(platform::WinText(field->Text())) : platform::FilePath();
}

void DataDirWindow::ShowPath(const platform::FilePath& path) { SetChildText("DATA_DIR_CURR", field_.Show(path)); }

void DataDirWindow::FillList() {
  known_ = GetKnownDataDirs();
  auto* list = Get<ZafVtList>("DATA_DIR_LIST");
  if (!list) return;
  list->Clear();
  for (size_t i = 0; i < known_.size(); ++i) {
    // A row acts when chosen: on a single click, as a button does.
    auto* item = new ZafButton(0, 0, 120, 1, "", BTN_PUSH);
    item->SetText(platform::ShownPath(known_[i]));
    // The row's index is packed into its code: the third row, i = 2, sends 10702, and Event
    // subtracts EV_DIR_ROW to get back to known_[2].
    item->SetValue(EV_DIR_ROW + int(i));
    list->Add(item);
  }
  list->Event(ZafEvent(S_REDISPLAY));
}

int DataDirWindow::saveNewCurrDir() {
  directory_ = FieldPath();
  return SaveNewCurrDir(directory_);
}

void DataDirWindow::OpenDirEntry() {
  // The entry window starts from the path now in the field and keeps a reference to work_, so this
  // window has to outlive it.
  work_ = FieldPath();
  ShowWindow(new DirEntryWindow(work_));
}

void DataDirWindow::Browse() {
  platform::FilePath chosen;
  if (BrowseForFolder(chosen, this) && !chosen.empty()) ShowPath(chosen);
}

// Works on the list's current row, not on the path in the field. A refused removal leaves both
// list and field alone; after a successful one the field goes back to the current data directory,
// replacing typed text.
void DataDirWindow::RemoveCurrent() {
  auto* list = Get<ZafVtList>("DATA_DIR_LIST");
  int current = list ? list->CurrentIndex() : -1;
  if (current < 0 || current >= int(known_.size())) return;
  work_ = known_[size_t(current)];
  if (!RemoveDataDirEntry(work_)) return;
  FillList();
  ShowPath(CurrentDataDirText());
}

ZafEventType DataDirWindow::Event(const ZafEventStruct& event) {
  if (IsEscape(event)) {
    PostToSelf(EV_CANCEL);
    return event.type;
  }
  int code = event.type;
  // Row codes fill the range from 10700 up to kMaxKnownDataDirs entries, so no other code of this
  // window may fall inside it.
  if (code >= EV_DIR_ROW && code < EV_DIR_ROW + kMaxKnownDataDirs) {
    size_t i = size_t(code - EV_DIR_ROW);
    if (i < known_.size()) {
      directory_ = known_[i];
      ShowPath(directory_);
    }
    return code;
  }
  switch (code) {
    case EV_OK:
      // Any result but 0 keeps the window open with the typed path still in the field.
      if (saveNewCurrDir() == 0) {
        PostClose(this);
        // An open site browser lists the new directory.
        PostTo(WindowManager->GetObject("RP_SITE_DIR_WIN"), EV_DIRS_CHANGED);
      }
      return code;
    case EV_CANCEL:
      PostClose(this);
      return code;
    case EV_DIR_ADD:
      OpenDirEntry();
      return code;
    case EV_DIR_REMOVE:
      RemoveCurrent();
      return code;
    case EV_DIR_ENTERED:
      if (AddDataDirEntry(work_)) FillList();
      return code;
    case EV_DIR_HELP:
      ShowHelp();
      return code;
    case EV_DIR_BROWSE:
      Browse();
      return code;
    default:
      return FormWindow::Event(event);
  }
}

std::span<const FormText> DirEntryWindow::Texts() { return kDirEntryTexts; }

DirEntryWindow::DirEntryWindow(platform::FilePath& work) : FormWindow("DIR_ENTRY_WIN"), work_(work) {
  SetTexts(kDirEntryTexts);
  SetChildText("DIR_ENTRY_DIR", field_.Show(work_));
  WindowManager->CenterWindow(this);
}

ZafEventType DirEntryWindow::Event(const ZafEventStruct& event) {
  if (IsEscape(event)) {
    PostToSelf(EV_CANCEL);
    return event.type;
  }
  switch (event.type) {
    case EV_OK:
      // The path must be in work_ before EV_DIR_ENTERED goes out, since the receiver reads it from
      // there. Cancel posts no such event, so nothing is added.
      if (ZafWindowObject* field = GetObject("DIR_ENTRY_DIR")) work_ = field_.Read(platform::WinText(field->Text()));
      PostClose(this);
      Post(EV_DIR_ENTERED);
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
