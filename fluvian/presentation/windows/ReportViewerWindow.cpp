#include "fluvian/presentation/windows/ReportViewerWindow.h"

#include <algorithm>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafTextPrinter.h"

namespace {

void CannotOpen(const platform::FilePath& path) {
  // "FEL 0002: Kan ej öppna fil " and the path.
  ShowMessage(CannotOpenText(path), true, ICON_EXCLAMATION);
}

ZafButton* ToolButton(int slot, int value, const char* name) {
  std::string text;
  char key = '0';
  int index = -1;
  SplitHotKey(LangText(slot), text, key, index);
  auto* button = new ZafButton(0, 0, 10, 1, text, BTN_PUSH, value);
  button->SetHotKey(key, index);
  button->SetStringID(name);
  return button;
}

constexpr int kTableCells = 98;

}  // namespace

ReportViewerTable::ReportViewerTable(const ReportViewerFile& file, int lineWidth, int left, int top, int width,
                                     int height)
    : ZafTable(left, top, width, height), file_(file), lineWidth_(lineWidth) {}

int ReportViewerTable::LoadRow(ZafTableRecord& record) {
  if (record.Row() < 0 || size_t(record.Row()) >= file_.LineCount()) return 5;
  std::string text = file_.Row(size_t(record.Row()));
  if (lineWidth_ > 0 && text.size() > size_t(lineWidth_)) text.resize(size_t(lineWidth_));
  record.Field(0)->SetText(text);
  return 0;
}

ReportViewerWindow::ReportViewerWindow(const platform::FilePath& path, int lineWidth)
    : ZafWindow("VIEWER", *AppPersistence), path_(path), lineWidth_(lineWidth) {
  SetOwner(MainWin());
  {
    BusyCursor busy(this);
    LoadText();
  }
  auto* bar = new ZafToolBar(0, 0, 20, 1);
  bar->Add(ToolButton(LANG_CLOSE, EV_VIEWER_CLOSE, "VIEWER_CLOSE"));  // "Stäng"
  bar->Add(ToolButton(LANG_PRINT, EV_VIEWER_PRINT, "VIEWER_PRINT"));  // "Skriv ut"
  Add(bar);

  const int width = lineWidth_ > 0 ? lineWidth_ : 80;
  // The table starts no wider than the window's layout and then fills the window's client
  // area, so that a report wider than the screen scrolls sideways in it rather than
  // stretching the window past the screen.
  table_ = new ReportViewerTable(file_, lineWidth_, 0, 1, std::min(width, kTableCells), 28);
  table_->SetStringID("VIEWER_TABLE");
  auto* record = new ZafTableRecord(width, 1);
  auto* field = new ZafString(0, 0, width, "", width);
  field->SetStringID("DEFINITION");
  field->SetViewOnly(true);
  if (CourierFontId >= 0) field->SetFont(CourierFontId);
  record->Add(field);
  table_->SetRecord(record);
  if (CourierFontId >= 0) table_->SetFont(CourierFontId);
  // The column holds a whole line in the table's own fixed-pitch font, whose characters
  // are wider than the kit's cells.
  table_->SetColumnWidthInCharacters(0, width);
  // One column: it scrolls by pixels, not by whole columns.
  table_->SetHorizontalPixelScrolling();
  table_->SetRowCount(int(file_.LineCount()));
  Add(table_);
  table_->FillWindow();
  if (WindowManager) WindowManager->CenterWindow(this);
  SetMaximized(true);
}

size_t ReportViewerWindow::LoadText() {
  platform::FilePath textDir;
  GetTextDir(textDir);
  // The working copy is private to this viewer; it lives in the TEXT directory when that
  // exists, else in the temporary directory.
  if (!DirectoryExists(textDir)) textDir = {};
  BeginProgress(LangText(LANG_FETCHING_REPORT));  // "Hämtar Rapport"
  SetProgressText(LangText(LANG_WAIT));           // "Vänta"
  ProgressGaugeEnabled = 1;
  platform::FilePath failed;
  const bool ok = file_.Load(path_, textDir, &failed, [](int percent) { SetProgressGauge(percent); });
  EndProgress();
  if (!ok) CannotOpen(failed);
  return file_.LineCount();
}

int ReportViewerWindow::Print(ZafPrinter* given) {
  std::unique_ptr<ZafPrinter> own;
  ZafPrinter* printer = given;
  if (!printer) {
    own = std::make_unique<ZafPrinter>();
    printer = own.get();
  }
  ZafTextPrintJob job{"Site Report", false, {}};
  if (!ZafChoosers().Print(this, *printer, job.options)) return 0;
  ZafTextPrinter text(*printer);
  text.Prepare();
  if (lineWidth_ > text.CharsPerLine() && AskYesNo(LangText(LANG_COLUMNS_TOO_WIDE)) !=
                                              ANSWER_YES)  // "FEL 0040: Vald kolumnbredd medför överskriden marginal"
    return 0;
  const int pages = text.Print(file_.Rows(), job);
  if (pages == -2) ShowMessage("Printing could not be finished.", true, ICON_ERROR);
  return pages > 0 ? pages : 0;
}

ZafEventType ReportViewerWindow::Event(const ZafEventStruct& event) {
  if (event.type == E_KEY && event.keyDown) {
    // Esc closes and F2 prints whatever the laptop-key setting; the key goes on as well.
    if (event.key == VK_ESCAPE || event.key == VK_F1 + 1)
      PostTo(this, event.key == VK_ESCAPE ? EV_VIEWER_CLOSE : EV_VIEWER_PRINT);
    return ZafWindow::Event(event);
  }
  switch (event.type) {
    case EV_VIEWER_CLOSE:
      PostClose(this);
      return event.type;
    case EV_VIEWER_PRINT:
      Print();
      return event.type;
    default:
      return ZafWindow::Event(event);
  }
}
