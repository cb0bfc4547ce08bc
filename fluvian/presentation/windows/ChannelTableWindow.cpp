/*
 * Shows one channel of a site file as an editable table of date, time and value. ShowChannelTable
 * checks that the file opens, asks for a channel through ChooseTableChannel, loads a ChannelTable
 * and hands it to a new ChannelTableWindow. The window owns that model, and its table keeps a
 * reference to it: LoadRow fills rows from it and StoreRow puts changed values back. Tool-bar
 * callbacks find their window by walking up the parents, then call SaveEdits, Goto or Modify.
 * These three finish a running cell edit first, so the model is up to date before it is searched,
 * changed or written.
 */
#include "fluvian/presentation/windows/ChannelTableWindow.h"

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

// The runner lives inside the function, so it is built at the first call and can be set at any
// point of the program's start. It begins empty, which RunDialog takes to mean the dialog's own
// Control().
TableDialogRunner& Runner() {
  static TableDialogRunner runner;
  return runner;
}

// Returns the answer code the dialog ended with. The widgets can still be read afterwards, because
// the caller owns the dialog; Goto and Modify rely on that to fetch the entered values.
int RunDialog(ZafDialogWindow& dialog) {
  if (WindowManager) WindowManager->CenterWindow(&dialog);
  dialog.SetOwner(MainWin());
  return Runner() ? Runner()(dialog) : dialog.Control();
}

ZafDateValue DateOf(const TableTime& t) { return ZafDateValue{t.year, t.month, t.day}; }
// Seconds are set to zero here: a row at 14:05:30 gives 14:05:00. TimeFrom, the other direction,
// does take the seconds of the field.
ZafTimeValue TimeOf(const TableTime& t) { return ZafTimeValue{t.hour, t.minute, 0}; }

// Puts a date field and a time field together into one table time. A field that is not in the
// dialog leaves its part of the result as TableTime sets it up.
TableTime TimeFrom(ZafDialogWindow& dialog, const char* dateField, const char* timeField) {
  TableTime t;
  if (auto* d = dialog.Get<ZafDate>(dateField)) {
    ZafDateValue v = d->DateValue();
    t.year = v.year, t.month = v.month, t.day = v.day;
  }
  if (auto* f = dialog.Get<ZafTime>(timeField)) {
    ZafTimeValue v = f->TimeValue();
    t.hour = v.hour, t.minute = v.minute, t.second = v.second;
  }
  return t;
}

void SetCaption(ZafWindow& window, const char* name, int slot) {
  if (ZafWindowObject* b = window.GetObject(name)) SetButtonCaption(b, LangText(slot));
}

// A callback gets the clicked button, not the window, so the search starts at the object itself
// and climbs through the parents. It gives null when no channel table window is among them, and
// the callbacks then do nothing.
ChannelTableWindow* WindowOf(ZafWindowObject* object) {
  for (ZafWindowObject* o = object; o; o = o->Parent())
    if (auto* w = dynamic_cast<ChannelTableWindow*>(o)) return w;
  return nullptr;
}

// Tool-bar callbacks: they act on the select notification only.
ZafEventType TableSave(ZafWindowObject* object, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT)
    if (ChannelTableWindow* w = WindowOf(object)) w->SaveEdits();
  return 0;
}
ZafEventType TableGoto(ZafWindowObject* object, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT)
    if (ChannelTableWindow* w = WindowOf(object)) w->Goto();
  return 0;
}
ZafEventType TableModify(ZafWindowObject* object, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT)
    if (ChannelTableWindow* w = WindowOf(object)) w->Modify();
  return 0;
}

// One buffer serves all calls of Format, so a result holds just until the next call. Code that
// compares two formatted values must copy the first, as StoreRow does.
char Buffer[64];
const char* Format(const char* format, double v) {
  std::snprintf(Buffer, sizeof Buffer, format, v);
  return Buffer;
}

}  // namespace

// An empty runner brings back the normal Control() run.
void SetTableDialogRunner(TableDialogRunner runner) { Runner() = std::move(runner); }

// The table keeps a reference, so the model must live as long as rows are loaded or stored.
ChannelValueTable::ChannelValueTable(ChannelTable& model, int left, int top, int width, int height)
    : ZafTable(left, top, width, height), model_(model) {}

// Returns 1 for a row outside the model and 0 for a filled one. The fields are taken by position
// and cast, so a record built in another order would leave cells unfilled.
int ChannelValueTable::LoadRow(ZafTableRecord& record) {
  const int row = record.Row();
  if (row < 0 || size_t(row) >= model_.Count()) return 1;
  const TableTime t = model_.TimeOfRow(size_t(row));
  if (auto* date = dynamic_cast<ZafDate*>(record.Field(0))) date->SetDateValue(DateOf(t));
  if (auto* time = dynamic_cast<ZafTime*>(record.Field(1))) time->SetTimeValue(TimeOf(t));
  if (auto* value = dynamic_cast<ZafReal*>(record.Field(2))) value->SetRealValue(model_.Value(size_t(row)));
  return 0;
}

// The date and time fields are not read back; the value in field 2 is the one thing a row can
// change. A row out of range or a field without a readable number leaves the model as it was, and
// the result is still 0.
int ChannelValueTable::StoreRow(ZafTableRecord& record) {
  const int row = record.Row();
  auto* value = dynamic_cast<ZafReal*>(record.Field(2));
  double v = 0;
  if (row >= 0 && size_t(row) < model_.Count() && value && value->RealValue(v)) {
    // Only a value the user changed is stored, so an unchanged row keeps its exact bits.
    const std::string typed = Format("%.4f", v);
    // Both sides are compared as text with four decimals. A stored 1.23456 reads "1.2346", so
    // leaving the cell with 1.2346 changes nothing, while 1.2347 differs and is stored as a float.
    if (typed != Format("%.4f", model_.Value(size_t(row)))) model_.SetValue(size_t(row), float(v));
  }
  return 0;
}

// The model is moved in before the body runs, because the title, the value heading and the row
// count are all read from it.
ChannelTableWindow::ChannelTableWindow(std::unique_ptr<ChannelTable> model, bool editable)
    : ZafWindow(0, 0, 50, 20), model_(std::move(model)) {
  SetStringID("CHANNEL_TABLE");
  SetTitle(platform::ShownPath(platform::FileNameOfPath(model_->Path())));
  auto* bar = new ZafToolBar(0, 0, 50, 1);
  struct ToolButton {
    int slot;
    ZafUserFunction callback;
    bool editOnly;
    int value;
  } const kButtons[] = {
      {581, TableSave, true, 0},        // "&Spara"
      {604, TableGoto, false, 0},       // "Gå till"
      {560, TableModify, true, 0},      // "Ändra"
      {608, nullptr, false, EV_CLOSE},  // "Stäng"
  };
  // Runs parallel to kButtons by index: a button added or moved there needs its name at the same
  // place here.
  const char* kNames[] = {"TABLE_SAVE", "TABLE_GOTO", "TABLE_MODIFY", "TABLE_CLOSE"};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ToolButton& b = kButtons[i];
    // A table opened for viewing gets no save and no modify button; go-to and close remain.
    if (b.editOnly && !editable) continue;
    std::string text;
    // Text, key and index are declared inside the loop, so one caption's hot key cannot carry over
    // to the next button.
    char key = '0';
    int index = -1;
    SplitHotKey(LangText(b.slot), text, key, index);
    auto* button = new ZafButton(0, 0, 12, 1, text, BTN_PUSH, b.value);
    button->SetHotKey(key, index);
    button->SetStringID(kNames[i]);
    if (b.callback) button->SetUserFunction(b.callback);
    button->SetCancel(b.value == EV_CLOSE);  // Esc closes the table
    bar->Add(button);
  }
  Add(bar);

  table_ = new ChannelValueTable(*model_, 0, 1, 50, 18);
  table_->SetStringID("TABLE");
  // The record describes a single row. Its fields must be added as date, time, value, since
  // LoadRow and StoreRow address them as 0, 1 and 2, and the labels and widths below use the same
  // numbers.
  auto* record = new ZafTableRecord(50, 1);
  auto* date = new ZafDate(0, 0, 14);
  date->SetStringID("DATE_FIELD");
  date->SetFormat("%b%e,%Y");
  auto* time = new ZafTime(14, 0, 8);
  time->SetStringID("TIME_FIELD");
  time->SetFormat("%R");
  auto* value = new ZafReal(22, 0, 18, 0, 4);
  value->SetStringID("VALUE_FIELD");
  record->Add(date);
  record->Add(time);
  record->Add(value);
  table_->SetRecord(record);
  table_->SetColumnLabel(0, LangText(LANG_DATE));  // "Datum"
  table_->SetColumnLabel(1, LangText(LANG_TIME));  // "Tid"
  table_->SetColumnLabel(2, model_->ValueHeading());
  // The time column is two cells wider than five characters: the kit's cells are the
  // dialog font's average width, and "14:00" with the cell margins needs more.
  const int widths[] = {14, 8, 18};
  for (int c = 0; c < 3; ++c) table_->SetColumnWidth(c, widths[c]);
  table_->SetEditableColumn(2, true);
  // Sets how many rows the table asks for; LoadRow turns down numbers beyond the same count.
  table_->SetRowCount(int(model_->Count()));
  Add(table_);
  table_->FillWindow();

  SetModal(true);
  SetOwner(MainWin());
  // As wide as the row numbers and the columns need (a year of one-minute values has six
  // digits of them), two thirds of the screen high.
  if (AppDisplay) SetPixelRegion(0, 0, table_->WholeWidth(), AppDisplay->Height() * 2 / 3);
  // Centring comes after sizing, as the position depends on the final size.
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Asks for a date and time, preset to the channel's start, and makes the row that GotoRow gives
// for it the current one.
void ChannelTableWindow::Goto() {
  table_->FinishEdit();
  if (!AppPersistence) return;
  ZafDialogWindow dialog("TABLE_GOTO_WIN", *AppPersistence);
  dialog.SetTitle(LangText(LANG_GO_TO));  // "Gå till"
  if (ZafWindowObject* p = dialog.GetObject("GOTO_PROMPT")) p->SetText(std::string(LangText(LANG_GO_TO)) + ":");
  SetCaption(dialog, "GPH_GRAPH", 544);
  SetCaption(dialog, "GPH_CANCEL", 546);
  if (auto* d = dialog.Get<ZafDate>("GOTO_DATE")) d->SetDateValue(DateOf(model_->Start()));
  if (auto* t = dialog.Get<ZafTime>("GOTO_TIME")) t->SetTimeValue(TimeOf(model_->Start()));
  const int answer = RunDialog(dialog);
  if (answer == ANSWER_OK || answer == S_CLOSE) return;  // the return button, or closed
  // The dialog has ended but still exists here, so its fields hold what was entered.
  table_->SetCurrentRow(int(model_->GotoRow(TimeFrom(dialog, "GOTO_DATE", "GOTO_TIME"))));
}

// Applies one add, subtract or set to the values between two times. The limits are preset to the
// channel's start and end, so leaving them alone addresses the whole channel. The change is made
// in the model and reaches the file through SaveEdits.
void ChannelTableWindow::Modify() {
  table_->FinishEdit();
  if (!AppPersistence) return;
  ZafDialogWindow dialog("TABLE_MODIFY_WIN", *AppPersistence);
  dialog.SetTitle(LangText(LANG_CHANNEL));  // "Kanal"
  if (ZafWindowObject* p = dialog.GetObject("FROM_PROMPT")) p->SetText(LangText(LANG_FROM));
  if (ZafWindowObject* p = dialog.GetObject("TO_PROMPT")) p->SetText(LangText(LANG_TO));
  if (ZafWindowObject* p = dialog.GetObject("VALUE_PROMPT")) p->SetText(std::string(LangText(LANG_VALUE)) + ":");
  SetCaption(dialog, "ADD_BUTTON", 71);
  SetCaption(dialog, "SUBTRACT_BUTTON", 72);
  SetCaption(dialog, "CANCEL_BUTTON", 546);
  SetCaption(dialog, "SET_BUTTON", 73);
  if (auto* d = dialog.Get<ZafDate>("FROM_DATE")) d->SetDateValue(DateOf(model_->Start()));
  if (auto* t = dialog.Get<ZafTime>("FROM_TIME")) t->SetTimeValue(TimeOf(model_->Start()));
  if (auto* d = dialog.Get<ZafDate>("TO_DATE")) d->SetDateValue(DateOf(model_->End()));
  if (auto* t = dialog.Get<ZafTime>("TO_TIME")) t->SetTimeValue(TimeOf(model_->End()));
  const int answer = RunDialog(dialog);
  double value = 0;
  auto* field = dialog.Get<ZafReal>("VALUE_FIELD");
  // Without a readable number nothing is changed, whichever button ended the dialog.
  if (!field || !field->RealValue(value)) return;
  // Left unset on purpose of the chain below: each branch that goes on assigns it, and any other
  // answer, such as cancel or close, returns first.
  ChannelTable::Change change;
  if (answer == ANSWER_ADD)
    change = ChannelTable::CHANGE_ADD;
  else if (answer == ANSWER_SET)
    change = ChannelTable::CHANGE_SET;
  else if (answer == ANSWER_SUBTRACT)
    change = ChannelTable::CHANGE_SUBTRACT;
  else
    return;
  model_->Modify(change, TimeFrom(dialog, "FROM_DATE", "FROM_TIME"), TimeFrom(dialog, "TO_DATE", "TO_TIME"), value);
  // The model changed behind the table's back, so the visible rows have to be read again.
  table_->Refresh();
}

// The optional CSV export comes after a successful save, because it works from the file's path and
// so needs the new values on disk.
bool ChannelTableWindow::SaveEdits() {
  table_->FinishEdit();  // a value still being typed is saved too
  std::string reason;
  if (!model_->Save(&reason)) {
    ZafBeep();
    return false;
  }
  // A failed export is shown; the values are saved all the same.
  if (IsFlowLinkDumpEnabled()) ExportFlowLinkCsvOf(model_->Path());
  ShowMessage(LangText(LANG_DATA_SAVED), true, ICON_EXCLAMATION);  // "Data sparad till fil"
  return true;
}

int ChooseTableChannel(const platform::FilePath& path) {
  const std::vector<int16_t> types = ChannelTable::ChannelTypes(path);
  ZafDialogWindow dialog(0, 0, 62, 6);
  dialog.SetTitle(LangText(LANG_CHOOSE_CHANNEL));  // "Välj kanal"
  auto* group = new ZafGroup(1, 0, 82, 3, "");
  group->Add(new ZafPrompt(1, 1, 10, std::string(LangText(LANG_CHANNEL)) + ":"));
  // One line: the kit sizes the widget, not its drop-down. The entries are padded to a
  // column for the type number: the fixed-pitch font lines the numbers up.
  auto* list = new ZafComboBox(12, 1, 68, 1);
  list->SetStringID("CHANNEL_LIST");
  list->SetFont(CourierFontId);
  for (int16_t type : types) {
    char text[80];
    // The logged flow channel is the level of computed flow 1: it is listed as the level.
    const std::string name = AsChannelType(type) == ChannelType::Flow1 ? LangText(LANG_LEVEL) : ChannelTypeName(type);
    // The name is padded to 50 characters, so "Level" gets 45 spaces and the number starts in
    // column 51. A longer name pushes the number to the right, and snprintf cuts the line at 79
    // characters.
    std::snprintf(text, sizeof text, "%-50s%d", name.c_str(), int(type));
    auto* item = new ZafPrompt(0, 0, 50, text);
    // The type travels as the item's value, so the choice is read back without parsing the text.
    item->SetValue(type);
    list->AddItem(item);
  }
  if (list->Count() > 0) list->SetCurrentIndex(0);
  group->Add(list);
  dialog.Add(group);
  std::string text;
  char key = '0';
  int index = -1;
  SplitHotKey(LangText(LANG_OK_BUTTON), text, key, index);
  auto* ok = new ZafButton(22, 4, 14, 1, text, BTN_PUSH, ANSWER_YES);
  ok->SetHotKey(key, index);
  ok->SetStringID("CHANNEL_OK");
  SplitHotKey(LangText(LANG_RETURN_BUTTON), text, key, index);
  auto* back = new ZafButton(48, 4, 14, 1, text, BTN_PUSH, ANSWER_RETURN);
  back->SetHotKey(key, index);
  back->SetStringID("CHANNEL_RETURN");
  ok->SetDefault(true);   // Return
  back->SetCancel(true);  // Esc
  dialog.Add(ok);
  dialog.Add(back);
  const int answer = RunDialog(dialog);
  // Zero means no choice: for the return button, for a closed dialog and, below, for a list with
  // no current item.
  if (answer == ANSWER_RETURN || answer == S_CLOSE) return 0;
  ZafWindowObject* current = list->Current();
  return current ? current->Value() : 0;
}

// Runs the steps in order and stops at the first that fails, so the window is created only once
// the model holds data.
void ShowChannelTable(const platform::FilePath& path, bool editable) {
  // A site's edit copy that does not exist yet is made from its cumulative file.
  if (!platform::FileExists(path)) MakeEditCopy(path);
  std::string reason;
  // The stream is opened just to learn whether the file can be read, and why not. That also
  // catches an edit copy that could not be made above. It is closed again before the channel list
  // is read.
  FILE* file = platform::OpenRegularStream(path, "rb", &reason);
  if (!file) {
    // "ERROR: unable to open site file or file is invalid."
    AskYesNo(FileErrorText(LangText(LANG_SITE_FILE_INVALID), path, reason));
    return;
  }
  std::fclose(file);
  const int type = ChooseTableChannel(path);
  if (type == 0) return;
  auto model = std::make_unique<ChannelTable>();
  if (model->Open(path, int16_t(type)) != ChannelTable::OPEN_OK) {
    AskYesNo(LangText(LANG_NO_CHANNEL_DATA));  // "No data available for the selected channel"
    return;
  }
  // The model passes to the window here and must not be used through the local pointer any more.
  auto* window = new ChannelTableWindow(std::move(model), editable);
  ShowWindow(window);
}
