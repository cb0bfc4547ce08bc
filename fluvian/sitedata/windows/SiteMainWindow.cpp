/*
 * Shows the contents of one site file and leads on to its graph, report and channel tables. Init
 * must succeed before the window is shown: it loads the file, copies four blocks into members and
 * puts the program text up first. The text buttons then work from those members without reading
 * the file again, while graph, report and tables get the path and go through the presentation
 * services. Mode 1 means a database with an edit copy.
 */
#include "fluvian/sitedata/windows/SiteMainWindow.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/Services.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteWindowText.h"
#include "fluvian/sitedata/windows/DataDirWindow.h"
#include "fluvian/sitedata/windows/SiteWindowCodes.h"
#include "platform/system/Files.h"
#include "platform/system/TextCodec.h"

namespace {

using W = SiteMainWindow;
const FormText kSiteMainTexts[] = {
    {nullptr, 340},  // "Objekt data"
    {"SITE_MAIN_PGM", 75, "F2", W::PROGRAM},
    {"SITE_MAIN_EVENTS", 362, "F4", W::EVENTS},
    {"SITE_MAIN_STAT", 337, "F6", W::STATUS},
    {"SITE_MAIN_GEN", 74, "F7", W::INFO},
    {"SITE_MAIN_GRAPH", 556, "F8", W::GRAPH},
    {"SITE_MAIN_REPORT", 592, "F9", W::REPORT},
    {"SITE_MAIN_VIEW", 103, "F10", W::VIEW},
    {"SITE_MAIN_EDIT", 591, "F11", W::EDIT},
    {"SITE_MAIN_RETURN", 549, "ESC", W::RETURN},
    {"SITE_MAIN_LBL_GRAPH", 593},
    {"SITE_MAIN_LBL_REPORT", 594},
    {"SITE_MAIN_LBL_EDIT", 595},
    {"SITE_MAIN_LBL_RETURN", 578},
    {"SITE_MAIN_LBL_VIEW", 596},
};

void Say(int slot) { ShowMessage(LangText(slot), true, ICON_EXCLAMATION); }

}  // namespace

std::span<const FormText> SiteMainWindow::Texts() { return kSiteMainTexts; }

SiteMainWindow::SiteMainWindow() : FormWindow("SITE_MAIN_WIN") {}

// An empty path or a missing file fails silently; only a file that exists but does not load brings
// up an error message.
bool SiteMainWindow::LoadSite(const platform::FilePath& path, SiteFile& file) {
  if (path.empty() || !platform::FileExists(path)) return false;
  if (file.Load(path)) return true;
  CurrentMessageUi().Message("Site File Load Error",
                             FileErrorText("Failed to load site file", path, file.LastErrorReason()), true, ICON_ERROR);
  return false;
}

bool SiteMainWindow::Init(int mode, const platform::FilePath& path, const platform::FilePath& editPath) {
  mode_ = mode;
  path_ = path;
  // Outside mode 1 the edit path is dropped, whatever the caller passed.
  editPath_ = mode == 1 ? editPath : platform::FilePath();
  {
    // The file object lives only in this block; by its end the members hold all that the text
    // views need.
    SiteFile file;
    if (!LoadSite(path_, file)) return false;
    file.GetProgram(program_);
    file.GetEvents(events_);
    file.GetStatus(status_);
    file.GetSoftware(software_);
  }
  SetTexts(kSiteMainTexts);
  // An empty program block brings up its message already here, before the window is shown, but
  // does not make Init fail.
  ShowProgram();
  SetOwner(MainWin());
  int left = 0, top = 0, width = 0, height = 0;
  PixelRegion(left, top, width, height);
  // On a 640 by 480 display the window is centred across but put at the top edge: a width of 600
  // gives left = 20, top = 0. Other sizes, or no display object, get the ordinary centring.
  if (AppDisplay && AppDisplay->Width() == 640 && AppDisplay->Height() == 480)
    SetPixelRegion((640 - width) / 2, 0, width, height);
  else
    WindowManager->CenterWindow(this);
  return true;
}

void SiteMainWindow::ShowInfoText(const std::string& text) { SetChildText("SITE_MAIN_INFO", text); }

// When the block gives no text, a message is shown and the info field keeps what it had, so the
// previous view stays visible.
void SiteMainWindow::ShowProgram() {
  std::string text;
  if (BlockText(program_, "PGM:", text))
    ShowInfoText(text);
  else
    Say(LANG_SETTINGS_BLOCK_EMPTY);
}

void SiteMainWindow::ShowEvents() {
  std::string text;
  if (BlockText(events_, "EVENTS:", text))
    ShowInfoText(text);
  else
    Say(LANG_EVENT_BLOCK_EMPTY);
}

void SiteMainWindow::ShowStatus() { ShowInfoText(StatusText(status_)); }
void SiteMainWindow::ShowInfo() { ShowInfoText(InfoText(software_)); }

// Ignores both arguments and leaves the drawing to DrawGroupFrames.
ZafEventType SiteMainWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(2); }

ZafEventType SiteMainWindow::Event(const ZafEventStruct& event) {
  if (IsEscape(event)) {
    PostToSelf(RETURN);
    return event.type;
  }
  PresentationServices& presentation = AppServices().presentation;
  switch (event.type) {
    case PROGRAM:
      ShowProgram();
      break;
    case EVENTS:
      ShowEvents();
      break;
    case STATUS:
      ShowStatus();
      break;
    case INFO:
      ShowInfo();
      break;
    case GRAPH:
      // The graph setup opens its own window when the file loads.
      CallService(presentation.openGraphSetup, path_, mode_ == 1 ? editPath_ : platform::FilePath());
      break;
    case REPORT:
      CallService(presentation.openReportWindow, path_, 1, mode_ == 1, editPath_, false);
      break;
    case VIEW:
      CallService(presentation.showChannelTable, path_, false);
      break;
    case EDIT:
      if (UseSiteDatabase)
        CallService(presentation.showChannelTable, editPath_, true);
      else
        Say(LANG_DATABASE_ONLY);
      break;
    // Closes this window without posting EV_SITE_MAIN_CLOSED, so the site browser is not told to
    // leave.
    case RETURN:
      PostClose(this);
      break;
    // Closing the graph ends this window as well, and the posted event makes the site browser
    // leave in turn. A closed report, by contrast, leaves this window open.
    case EV_GRAPH_CLOSED:
      PostClose(this);
      Post(EV_SITE_MAIN_CLOSED);
      break;
    case EV_REPORT_CLOSED:
      break;
    default:
      return FormWindow::Event(event);
  }
  return event.type;
}
