/*
 * Shows which cells of a transfer unit hold data and downloads the ticked ones over the current
 * link. Opening the window asks the unit for its cells, sets a box for each and lists the channel
 * labels of every occupied cell. OK turns the ticks back into cell states and fetches those cells
 * one after another, collecting the failures for a single closing message. Both passes share
 * cells_, and the family row supplies the cell count, child names, line check and download mode.
 */
#include "fluvian/consoles/windows/TransferUnitWindow.h"

#include <cstdio>
#include <map>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/system/Clock.h"

const TransferUnitFamily kPdxIFamily{"RP_PDXI", "PDX-I", 9, false, 1};
const TransferUnitFamily kPdxIIFamily{"RP_PDXII", "PDX-II", 20, true, 2};

namespace {

constexpr size_t kLabelLines = 12, kLabelWidth = 54;

const FormText kPdxITexts[] = {
    {nullptr, -1, nullptr, 0, "PDX-I"},
    {"RP_PDXI_OK", 544},
    {"RP_PDXI_CANCEL", 549},
};
const FormText kPdxIITexts[] = {
    {nullptr, -1, nullptr, 0, "PDX-II"},
    {"RP_PDXII_OK", 544},
    {"RP_PDXII_CANCEL", 549},
};

// Takes the text first and the number second. A format without a number, such as "<%s>", leaves
// the last argument unused, which printf allows.
std::string Format(const char* format, const char* text, int n) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, text, n);
  return buf;
}

void Wait(uint32_t ms) { platform::CurrentClock().Sleep(ms); }

}  // namespace

std::span<const FormText> TransferUnitWindow::Texts(const TransferUnitFamily& family) {
  // The family is told by address, not by content: a copy of the PDX-II row would get the PDX-I
  // texts.
  if (&family == &kPdxIIFamily) return kPdxIITexts;
  return kPdxITexts;
}

// The window keeps a reference to the family row, so the row has to outlive it. Init() talks to
// the unit from inside the constructor, so the boxes are set before the caller has the window.
TransferUnitWindow::TransferUnitWindow(const TransferUnitFamily& family)
    : FormWindow(std::string(family.layout) + "_WIN"), family_(family), cells_(size_t(family.cells), 0) {
  SetTexts(Texts(family_));
  Init();
  if (WindowManager) WindowManager->CenterWindow(this);
}

std::string TransferUnitWindow::Child(const char* suffix) const { return std::string(family_.layout) + suffix; }

std::string TransferUnitWindow::CellBox(int n) const {
  char name[48];
  // Two digits with a leading zero: cell 3 of the PDX-II is "RP_PDXII_CELL03".
  std::snprintf(name, sizeof name, "%s_CELL%02d", family_.layout, n);
  return name;
}

void TransferUnitWindow::AddInfoLine(ZafVtList* list, const std::string& text) {
  auto* line = new ZafWindowObject(0, 0, int(kLabelWidth), 1);
  line->SetText(text);
  list->Add(line);
}

void TransferUnitWindow::Init() {
  // A failed "?CELLS" is not reported: the cells it did not list stay empty.
  if (CurrentLink() && CurrentLink()->SendCommand("?CELLS", 2000, "DONE", family_.checkLine) == 0)
    ParseCellsReply(cells_, CurrentLink()->ReplyText());

  for (int n = 1; n <= family_.cells; ++n) {
    ZafWindowObject* box = GetObject(CellBox(n));
    if (!box) continue;
    // Cells count from 1 on screen and from 0 in cells_ and in SendCellCommand(): cell 5 is
    // cells_[4] and is selected with 4.
    const bool held = cells_[size_t(n - 1)] == 2;
    box->SetSelected(held);
    box->SetText(held ? Format("%s #%d", LangText(LANG_CELL), n) : Format("<%s>", LangText(LANG_EMPTY), 0));
    box->SetDisabled(!held);
  }

  auto* info = dynamic_cast<ZafVtList*>(GetObject(Child("_CELLINFO")));
  BeginActivity();
  BusyCursor busy(this);
  // The link is looked up again on each turn, so the loop ends when the port has been closed
  // meanwhile.
  for (int n = 1; n <= family_.cells && CurrentLink(); ++n) {
    if (cells_[size_t(n - 1)] != 2) continue;
    CurrentLink()->SendCellCommand(n - 1);
    Wait(500);
    AddActivityLine(Format("%s #%d", LangText(LANG_CHECKING_CELL), n));
    if (CurrentLink()->SendCommand("?MEM", 30000, "DONE", family_.checkLine) != 0) {
      ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
      // One cell that fails ends the listing of the later ones too; their boxes keep the state set
      // above and can still be downloaded.
      break;
    }
    AddActivityLine(LangText(LANG_OK));
    ReplyBuffer buffer;
    std::vector<std::string> labels;
    BuildChannelLabels(buffer, CurrentLink()->ReplyText(), labels, kLabelLines, kLabelWidth);
    if (!info) continue;
    info->SetFont(CourierFontId);
    AddInfoLine(info, "=========");
    AddInfoLine(info, Format("%s #%d:", LangText(LANG_CELL), n));
    AddInfoLine(info, "=========");
    for (const std::string& label : labels) AddInfoLine(info, label);
  }
  EndActivity();
}

void TransferUnitWindow::Download() {
  for (int n = 1; n <= family_.cells; ++n) {
    ZafWindowObject* box = GetObject(CellBox(n));
    // Only a box that is both ticked and enabled gives 2. An unticked, disabled or missing box
    // gives 1, and the loop below skips it.
    cells_[size_t(n - 1)] = box && box->Selected() && !box->Disabled() ? 2 : 1;
  }
  std::map<int, int> failed;  // cell number -> error code
  int downloaded = 0;
  {
    BusyCursor busy(this);
    for (int n = 1; n <= family_.cells && CurrentLink(); ++n) {
      if (cells_[size_t(n - 1)] != 2) continue;
      BeginActivity();
      CurrentLink()->SendCellCommand(n - 1);
      Wait(1000);
      platform::FilePath dir;
      GetSiteDataDir(dir);
      const int rc = CurrentLink()->DownloadMemory(dir, n, family_.mode);
      if (rc != 0)
        failed[n] = rc;
      else
        ++downloaded;
      EndActivity();
      Wait(1000);
      // Other errors are noted and the next cell is tried; a user's abort ends the whole download,
      // after the activity window has been taken down.
      if (rc == RC_USER_ABORT) break;
    }
  }
  if (failed.empty()) {
    ShowMessage(LangText(LANG_OPERATION_DONE), true, ICON_EXCLAMATION);
    return;
  }
  std::string text =
      downloaded == 0 ? "No data was downloaded:\n" : "All data downloaded successfully except for the following:\n";
  // The map is ordered by cell number, so the failures are listed in ascending order.
  for (const auto& [n, code] : failed) {
    char line[64];
    std::snprintf(line, sizeof line, "   %s #%d: ", LangText(LANG_CELL), n);
    text += line + GetErrorText(code) + "\n";
  }
  ShowMessage(text, true, ICON_EXCLAMATION);
}

ZafEventType TransferUnitWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_OK:
      Download();
      return event.type;
    case EV_CANCEL:
      PostClose(this);
      ClosePort();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
