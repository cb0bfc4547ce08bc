/*
 * Drives the kit's windows, fields, lists, tables and menus and checks that each kit object and
 * the Qt widget beneath it agree. A test adds its objects to zafWindowManager, acts through the
 * widget or through a kit call, then reads the outcome from the other side. Events posted on the
 * way wait in the queue until Drain() hands them to the window manager, so what a window received
 * can be checked only after that. RecordingWindow keeps codes from 10000 up in its seen list,
 * which is why the private codes here lie in that range.
 */
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include "platform/kit/tests/KitTestSupport.h"
#include "platform/system/TextCodec.h"
#include "platform/testsupport/WindowDriver.h"

namespace {

// Adds nothing of its own: the kit that KitTest makes before a test and drops after it is all that
// these tests share.
class KitObjectsTest : public KitTest {};

// Control() does not return until the run ends, so the clicks are queued before it is called and
// happen inside its event loop. Every case presses MORE first; had its code ended the run, the
// answer would be 10003 instead of the expected one.
TEST_F(KitObjectsTest, AModalRunAnswersTheCodeOfTheButtonThatEndedIt) {
  // This window stays in the manager throughout and is the one left in the count after each run.
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  struct Case {
    const char* button;
    ZafEventType answer;
  } cases[] = {{"YES", -2999}, {"NO", -2998}, {"CLOSE", S_CLOSE}};
  for (const Case& c : cases) {
    ZafDialogWindow dlg(0, 0, 300, 100);
    dlg.Add(new ZafButton(1, 1, 8, 1, "Ja", BTN_PUSH, -2999))->SetStringID("YES");
    dlg.Add(new ZafButton(10, 1, 8, 1, "Nej", BTN_PUSH, -2998))->SetStringID("NO");
    // A private code does not end the run.
    dlg.Add(new ZafButton(20, 1, 8, 1, "Mer", BTN_PUSH, 10003))->SetStringID("MORE");
    std::string which = c.button;
    QTimer::singleShot(0, [&] {
      qobject_cast<QPushButton*>(dlg.Get<ZafButton>("MORE")->Widget())->click();
      // CLOSE names no button here. The run is ended by an S_CLOSE event, addressed to the dialog
      // by its serial because MAIN_WIN is in the manager too.
      if (which == "CLOSE") {
        ZafEventStruct e = ZafEvent(S_CLOSE);
        e.target = dlg.Serial();
        zafEventManager->Put(e);
      } else {
        qobject_cast<QPushButton*>(dlg.Get<ZafButton>(which)->Widget())->click();
      }
    });
    EXPECT_EQ(dlg.Control(), c.answer) << c.button;
    // The dialog is a local that dies at the end of this pass, so the manager must have let go of
    // it by the time Control() returns.
    EXPECT_FALSE(zafWindowManager->Contains(&dlg));
    EXPECT_EQ(zafWindowManager->Count(), 1u);
  }
}

TEST_F(KitObjectsTest, MessageWindowShowsTheTextVerbatimAndAnswersOk) {
  // The percent sign would show a text used as a format string, and the tags one taken for markup.
  ZafMessageWindow msg("Note", ZAF_ICON_ERROR, "100% <b>done</b>\nnext line");
  auto* label = qobject_cast<QLabel*>(msg.Get<ZafPrompt>("MESSAGE_TEXT")->Widget());
  EXPECT_EQ(label->text(), "100% <b>done</b>\nnext line");
  // With Qt's automatic format the label could read the tags as rich text and show them as bold
  // type; plain text keeps them as characters.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  QTimer::singleShot(0, [&] { qobject_cast<QPushButton*>(msg.Get<ZafButton>("OK_BUTTON")->Widget())->click(); });
  EXPECT_EQ(msg.Control(), ANSWER_OK);
}

// The text is never cut: a line of wide characters (digits) gets the room its font needs,
// and a line wider than the screen goes on as many lines as it needs, within the screen.
TEST_F(KitObjectsTest, MessageWindowShowsItsWholeText) {
  // The 120 letters without a blank make a stretch that cannot be broken between words, so the
  // window has to break inside it.
  const std::string path = "/home/anv\344ndare/m\344tningar/" + std::string(120, 'x') + "/ba.dat";
  const std::string longLine = path +
                               " cannot be read (Permission denied); the settings shipped with the program are "
                               "used and the file is left as it is.";
  // The octal escapes matter: they end after three digits, while a hexadecimal one before "de0"
  // would take those letters as further digits.
  for (const std::string& text : {std::string("V\344rde utanf\366r omr\345de0 - 99999999"),
                                  std::string("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\nshort"), longLine}) {
    ZafMessageWindow msg("Error", ZAF_ICON_ERROR, text);
    auto* label = qobject_cast<QLabel*>(msg.Get<ZafPrompt>("MESSAGE_TEXT")->Widget());
    // The size hint is the room the text needs in the label's own font; a hint larger than the
    // label would mean that some of the text is cut off.
    EXPECT_LE(label->sizeHint().width(), label->width()) << text;
    EXPECT_LE(label->sizeHint().height(), label->height()) << text;
    EXPECT_LE(msg.Frame()->width(), zafDisplay->AvailableArea().width()) << text;
    // Every character is shown, the line's blanks where it was cut becoming line ends.
    QString shown = label->text();
    if (text == longLine) shown.replace('\n', "");
    // The long text may gain line ends where the source has none and lose blanks where it has
    // some, so both are dropped from both sides and the remaining characters compared in order.
    // The two shorter texts must match exactly, with their own line end.
    QString whole = platform::FromCp1252(text);
    if (text == longLine) whole.replace(' ', "");
    if (text == longLine) shown.replace(' ', "");
    EXPECT_EQ(shown, whole);
  }
}

// A flat button is a row to choose: its caption starts at its left edge whatever its
// length, so fixed-pitch captions padded to columns line up; the focus lights the row.
TEST_F(KitObjectsTest, FlatButtonsAreLeftAlignedRowsLitByTheFocus) {
  auto* w = new ZafWindow(0, 0, 400, 120);
  auto* shortRow = new ZafButton(1, 1, 50, 1, "Regn", BTN_FLAT, 10010);
  auto* longRow = new ZafButton(1, 2, 50, 1, "Hastighet 2          60 min   fps", BTN_FLAT, 10015);
  w->Add(shortRow);
  w->Add(longRow);
  zafWindowManager->Add(w);
  QWidget* row = longRow->Widget();
  // The ink column is compared as a screen column, so the row's left edge is taken in screen
  // coordinates as well.
  const int left = row->mapToGlobal(QPoint(0, 0)).x();
  // Both rows start at the same cell and are equally wide, so a centred caption would begin
  // further right in the short row than in the long one.
  EXPECT_EQ(testsupport::FirstInkColumn(shortRow->Widget()), testsupport::FirstInkColumn(row));
  EXPECT_LT(testsupport::FirstInkColumn(row) - left, zafDisplay->CellWidth());
  const QColor highlight = row->palette().color(QPalette::Highlight);
  // A pixel by the corner stands for the row's background. It must differ from the highlight
  // before the focus comes, or the match below would prove nothing.
  EXPECT_NE(row->grab().toImage().pixelColor(1, 1), highlight);
  // A widget has the focus only while its window is active, and activation may arrive through the
  // event loop. Hence this order, and the assertion that stops the test if the focus never came.
  w->Frame()->activateWindow();
  row->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(row->hasFocus());
  EXPECT_EQ(row->grab().toImage().pixelColor(1, 1), highlight);
}

// Makes the number of calls readable from the object's value: 40001 becomes 41001 after one
// N_SELECT and 42001 after two.
ZafEventType CountSelect(ZafWindowObject* o, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT) o->SetValue(o->Value() + 1000);
  return 0;
}

TEST_F(KitObjectsTest, ComboItemsSendTheirEventsWhenChosen) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* combo = new ZafComboBox(1, 1, 20, 1);
  w->Add(combo);
  for (int i = 0; i < 3; ++i) {
    auto* item = new ZafWindowObject(0, 0, 0, 0);
    item->SetText("COM " + std::to_string(i + 1));
    // Only the third item has a code to send; the first two keep 0, which stands for no event.
    item->SetValue(i == 2 ? 10100 : 0);
    combo->AddItem(item);
  }
  combo->SetCurrentIndex(0);
  auto* q = qobject_cast<QComboBox*>(combo->Widget());
  // Qt emits activated for a choice by the user, not for an index set by the program, so the
  // signal is sent by hand to play the user's part.
  emit q->activated(2);
  Drain();
  EXPECT_EQ(combo->CurrentIndex(), 2);
  EXPECT_EQ(combo->Text(), "COM 3");
  EXPECT_EQ(w->seen, std::vector<int>{10100});
  emit q->activated(1);  // an item without a value posts nothing
  Drain();
  // Still the one entry from before: choosing the second item added nothing.
  EXPECT_EQ(w->seen, std::vector<int>{10100});
}

TEST_F(KitObjectsTest, ListRowsAreNotifiedOnActivationAndVirtualRowsAreBuiltOnDemand) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* list = new ZafVtList(1, 1, 30, 8);
  w->Add(list);
  for (int i = 0; i < 3; ++i) {
    auto* row = new ZafWindowObject(0, 0, 0, 0);
    row->SetText("row " + std::to_string(i));
    // All rows share this code, so a changed value tells which row's function was called.
    row->SetValue(40001);
    row->SetUserFunction(CountSelect);
    list->Add(row);
  }
  list->SelectRows({1});
  EXPECT_EQ(list->CurrentIndex(), 1);
  EXPECT_TRUE(list->Row(1)->Selected());
  EXPECT_FALSE(list->Row(0)->Selected());
  // Activates the selected row, as chosen by SelectRows above. The row's own function is called
  // and its code goes to the window through the queue.
  list->Event(ZafEvent(L_SELECT));
  Drain();
  EXPECT_EQ(list->Row(1)->Value(), 41001);  // the row's user function ran once
  // The window gets 41001 and not 40001, so the code is read from the row after its user function
  // has changed it.
  EXPECT_EQ(w->seen, std::vector<int>{41001});

  // A row given a new text or enabling is redrawn: the view hears of that row. Layouts
  // give lists button rows.
  list->Add(new ZafButton(0, 0, 0, 0, "row 3"));
  auto* view = qobject_cast<QListView*>(list->Widget());
  ASSERT_NE(view, nullptr);
  std::vector<int> redrawn;
  // Connected after the rows were added, so that only the changes made below are recorded, in the
  // order they are made.
  QObject::connect(view->model(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&) { redrawn.push_back(from.row()); });
  list->Row(3)->SetText("row three");
  list->Row(0)->SetDisabled(true);
  EXPECT_EQ(redrawn, (std::vector<int>{3, 0}));
  EXPECT_EQ(view->model()->index(3, 0).data().toString(), "row three");
  EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsSelectable);

  // Replaces the rows by a count and a function that makes a row's text when it is asked for.
  list->SetVirtualRows(1000000, [](int r) { return "line " + std::to_string(r); });
  w->Widget()->resize(400, 300);
  w->Widget()->grab();  // paints the rows in view
  EXPECT_EQ(list->Count(), 1000000);
  // Painting must ask for some texts, but far fewer than the million rows there are; the bound
  // leaves room for rows asked for more than once.
  EXPECT_GT(list->RowTextRequests(), 0);
  EXPECT_LT(list->RowTextRequests(), 1000);
}

// Radio buttons exclude the others of their own parent only: a pair beside a group of its
// own leaves that group's choice alone, on the screen and in the kit.
TEST_F(KitObjectsTest, RadioButtonsExcludeOnlyTheirSiblings) {
  // h24 and h12 sit directly in the outer group, while forward and backward sit in a group that is
  // itself a child of the outer one. That nesting is what could let one pair disturb the other.
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* outer = new ZafGroup(0, 0, 40, 6, "");
  w->Add(outer);
  auto* inner = new ZafGroup(0, 0, 30, 2, "");
  outer->Add(inner);
  auto* forward = new ZafButton(0, 0, 10, 1, "fram", BTN_RADIO);
  auto* backward = new ZafButton(12, 0, 10, 1, "bak", BTN_RADIO);
  inner->Add(forward);
  inner->Add(backward);
  auto* h24 = new ZafButton(0, 3, 10, 1, "24", BTN_RADIO);
  auto* h12 = new ZafButton(12, 3, 10, 1, "12", BTN_RADIO);
  outer->Add(h24);
  outer->Add(h12);
  forward->SetSelected(true);
  h24->SetSelected(true);
  // The click goes in through Qt, and the outcome is read twice: from the widget with shown() and
  // from the kit with Selected().
  auto click = [](ZafButton* b) { qobject_cast<QAbstractButton*>(b->Widget())->click(); };
  auto shown = [](ZafButton* b) { return qobject_cast<QAbstractButton*>(b->Widget())->isChecked(); };
  struct Step {
    ZafButton* clicked;
    bool forward, backward, h24, h12;
  } steps[] = {
      {h12, true, false, false, true},
      {backward, false, true, false, true},
      {h24, false, true, true, false},
      {forward, true, false, true, false},
  };
  // The steps build on each other, starting from forward and h24 chosen. Clicking h12 clears h24
  // and leaves forward; clicking backward then clears forward and leaves h12.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.clicked->Text());
    click(s.clicked);
    EXPECT_EQ(std::vector<bool>({shown(forward), shown(backward), shown(h24), shown(h12)}),
              std::vector<bool>({s.forward, s.backward, s.h24, s.h12}));
    EXPECT_EQ(std::vector<bool>({forward->Selected(), backward->Selected(), h24->Selected(), h12->Selected()}),
              std::vector<bool>({s.forward, s.backward, s.h24, s.h12}));
  }
}

TEST_F(KitObjectsTest, TableLoadsRowsOnDemandAndStoresEdits) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* table = new ZafTable(0, 0, 40, 10);
  // One record describes the columns for the whole table; the callbacks below fill or read its
  // fields for the row that Row() names.
  auto* record = new ZafTableRecord(40, 1);
  record->Add(new ZafString(0, 0, 14, ""))->SetStringID("DATE_FIELD");
  record->Add(new ZafReal(14, 0, 18, 0, 4))->SetStringID("VALUE_FIELD");
  table->SetRecord(record);
  table->SetColumnLabel(0, "Datum");
  table->SetColumnLabel(1, "Niv\345");
  table->SetEditableColumn(1, true);
  std::vector<double> values(2000000, 1.5);
  // Answers 0 for a row it has filled and a non-zero code for a row past the end of the values.
  table->loadRow = [&](ZafTableRecord& r) {
    if (r.Row() >= int(values.size())) return 5;
    r.Field(0)->SetText("rad " + std::to_string(r.Row()));
    static_cast<ZafReal*>(r.Field(1))->SetRealValue(values[size_t(r.Row())]);
    return 0;
  };
  // A text that is no number gives a non-zero answer before anything is written, so the stored
  // value stays as it was.
  table->storeRow = [&](ZafTableRecord& r) {
    double v = 0;
    if (!static_cast<ZafReal*>(r.Field(1))->RealValue(v)) return 1;
    values[size_t(r.Row())] = v;
    return 0;
  };
  table->SetRowCount(int(values.size()));
  w->Add(table);
  w->Widget()->resize(600, 400);
  w->Widget()->grab();
  EXPECT_GT(table->RowsLoaded(), 0);
  // Of two million rows only about what the window shows may be loaded by painting it.
  EXPECT_LT(table->RowsLoaded(), 200);
  // A row far outside the view is loaded when its text is asked for.
  EXPECT_EQ(table->CellText(1999999, 0), "rad 1999999");
  EXPECT_EQ(table->CellText(7, 1), "1.5000");

  auto* view = qobject_cast<QTableView*>(table->Widget());
  // Edits through the model, the way Qt's own cell editors hand over their text, so the store
  // callback is reached from the view's side.
  EXPECT_TRUE(view->model()->setData(view->model()->index(7, 1), "2.25", Qt::EditRole));
  EXPECT_DOUBLE_EQ(values[7], 2.25);
  // The cell shows the stored number in the field's four decimals, not the text that was typed.
  EXPECT_EQ(table->CellText(7, 1), "2.2500");
  EXPECT_FALSE(table->SetCellText(8, 1, "abc"));  // refused by the store
  EXPECT_DOUBLE_EQ(values[8], 1.5);
  // Column 0 was never made editable; only column 1 was.
  EXPECT_FALSE(view->model()->flags(view->model()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Nivå"));
}

TEST_F(KitObjectsTest, FieldsConvertTheirValues) {
  ZafInteger i(0, 0, 6, 42);
  long n = 0;
  EXPECT_TRUE(i.IntValue(n));
  EXPECT_EQ(n, 42);
  // Trailing characters make the whole text invalid: it is not read as 4.
  i.SetText("4x");
  EXPECT_FALSE(i.IntValue(n));
  ZafReal r(0, 0, 8, 3.14159, 2);
  EXPECT_EQ(r.Text(), "3.14");
  // A leap day, which exists in 2024.
  ZafDate d(0, 0, 10, {2024, 2, 29});
  EXPECT_EQ(d.Text(), "2024-02-29");
  d.SetText("1999-12-31");
  EXPECT_EQ(d.DateValue().year, 1999);
  ZafTime t(0, 0, 8, {23, 5, 0});
  EXPECT_EQ(t.Text(), "23:05:00");
  // The seconds may be left out when a time is set.
  t.SetText("07:30");
  EXPECT_EQ(t.TimeValue().hour, 7);
  EXPECT_EQ(t.TimeValue().minute, 30);
}

TEST_F(KitObjectsTest, MenusToolBarsMdiChildrenNotebooksAndProgress) {
  auto* main = new ZafMDIWindow(0, 0, 800, 600);
  main->SetStringID("MAIN_WIN");
  auto* menu = new ZafPullDownMenu;
  auto* file = new ZafPullDownItem("&Arkiv");
  auto* pop = new ZafPopUpMenu;
  // The last argument makes this a check item, whose mark is tested below.
  auto* tool = new ZafPopUpItem("Visa", 10023, true);
  tool->SetStringID("MAIN_SHOW_TOOL");
  pop->Add(tool);
  auto* quit = new ZafPopUpItem("Avsluta", L_EXIT);
  pop->Add(quit);
  file->SetMenu(pop);
  menu->Add(file);
  main->Add(menu);
  auto* bar = new ZafToolBar(0, 0, 80, 1);
  bar->Add(new ZafButton(0, 0, 9, 1, "Q", BTN_PUSH, 10018));
  main->Add(bar);
  auto* speed = new ZafWindow(290, 2, 500, 50);
  speed->SetStringID("SPEED");
  main->Add(speed);
  zafWindowManager->Add(main);

  EXPECT_EQ(main->GetObject("MAIN_SHOW_TOOL"), tool);  // found through the menus
  EXPECT_TRUE(speed->IsMdiChild());
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(speed->RootWindow(), main);
  // The mark is set from the kit and seen on the action; triggering the action then flips it back,
  // which is seen from the kit.
  tool->SetSelected(true);
  EXPECT_TRUE(tool->Action()->isChecked());
  tool->Action()->trigger();  // the kit toggles the check mark of a check item
  EXPECT_FALSE(tool->Selected());
  // Drain() answers the result of the last event it handed on, so this item has to be the last one
  // triggered before it.
  quit->Action()->trigger();
  EXPECT_EQ(Drain(), L_EXIT);

  // Subtract takes the child out without deleting it, so from here the test owns it and must
  // delete it. The same goes for the tool bar.
  main->Subtract(speed);
  EXPECT_FALSE(speed->IsMdiChild());
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), 0);
  delete speed;
  main->Subtract(bar);
  delete bar;

  ZafNotebook book(0, 0, 40, 10);
  auto* page = new ZafWindow(0, 0, 0, 0);
  page->SetText("Sida 1");
  page->Add(new ZafString(1, 1, 10, "x"))->SetStringID("INNER");
  book.AddPage(page);
  EXPECT_EQ(book.PageCount(), 1);
  // The search by name goes into the pages of a notebook as well.
  EXPECT_TRUE(book.GetObject("INNER"));

  ZafProgressBar gauge(0, 0, 20, 1);
  // Values above the range are held at its end: 150 becomes 100.
  gauge.SetProgress(150);
  EXPECT_EQ(gauge.Progress(), 100);
  gauge.Reset();
  EXPECT_EQ(gauge.Progress(), 0);
}

}  // namespace

namespace {

TEST_F(KitObjectsTest, TheScrollEventBringsTheLastRowIntoView) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  // Three rows high for fifty rows, so there is something to scroll.
  auto* list = new ZafVtList(0, 0, 20, 3);
  w->Add(list);
  for (int i = 0; i < 50; ++i) {
    auto* row = new ZafWindowObject(0, 0, 0, 0);
    row->SetText("rad " + std::to_string(i));
    list->Add(row);
  }
  auto* view = qobject_cast<QListView*>(list->Widget());
  // Painting makes the view lay out its rows; before that the scroll bar may not have its range
  // yet, and its maximum would say nothing.
  view->grab();
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  list->Event(ZafEvent(S_VSCROLL));
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
}

}  // namespace
