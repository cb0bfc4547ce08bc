// Keys, clicks and the wheel as the window system delivers them: the default and the
// cancelling button, open drop-down lists, lists whose rows are buttons, and scrolled
// content.
#include <QComboBox>
#include <QListView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "platform/kit/tests/KitTestSupport.h"

namespace {

class KitKeysTest : public KitTest {
 protected:
  RecordingWindow* Shown(const std::string& name) {
    auto* w = new RecordingWindow(name);
    zafWindowManager->Add(w);
    return w;
  }
};

constexpr ZafEventType kOk = -2999, kBack = -2993;

// A question: a text to read, a default and a cancelling button, and a field after them.
struct Dialog {
  ZafDialogWindow window{0, 0, 300, 120};
  ZafText* text = new ZafText(1, 1, 20, 2, "L\344s mig");
  ZafButton* ok = new ZafButton(1, 4, 8, 1, "OK", BTN_PUSH, kOk);
  ZafButton* back = new ZafButton(10, 4, 8, 1, "\305terg\345", BTN_PUSH, kBack);
  ZafString* field = new ZafString(1, 5, 20, "");
  Dialog() {
    text->SetViewOnly(true);
    ok->SetDefault(true);
    back->SetCancel(true);
    for (ZafWindowObject* o : std::initializer_list<ZafWindowObject*>{text, ok, back, field}) window.Add(o);
  }
  QWidget* Focus() { return window.Frame()->focusWidget(); }
};

TEST_F(KitKeysTest, DialogsTakeReturnSpaceAndEscForTheirButtons) {
  Shown("MAIN_WIN");
  struct Case {
    const char* name;
    bool inField;  // else the key goes where the dialog put the focus
    int key;
    bool okDisabled;
    ZafEventType answer;
  } cases[] = {
      {"Return in the field", true, Qt::Key_Return, false, kOk},
      {"Enter in the field", true, Qt::Key_Enter, false, kOk},
      {"Esc in the field", true, Qt::Key_Escape, false, kBack},
      {"Space on the focus", false, Qt::Key_Space, false, kOk},
      {"Return on the focus", false, Qt::Key_Return, false, kOk},
      {"Esc on the focus", false, Qt::Key_Escape, false, kBack},
      // A disabled default does nothing; the Esc after it ends the run.
      {"Return with OK disabled", true, Qt::Key_Return, true, kBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog d;
    d.ok->SetDisabled(c.okDisabled);
    EXPECT_EQ(d.text->Widget()->focusPolicy(), Qt::NoFocus);
    QTimer::singleShot(0, [&] {
      if (!c.okDisabled) {
        EXPECT_EQ(d.Focus(), d.ok->Widget());
      }
      QTest::keyClick(c.inField ? d.field->Widget() : d.Focus() ? d.Focus() : d.window.Frame(), Qt::Key(c.key));
      if (c.okDisabled) QTimer::singleShot(0, [&] { QTest::keyClick(d.field->Widget(), Qt::Key_Escape); });
    });
    EXPECT_EQ(d.window.Control(), c.answer);
  }
}

// A row drawn as a flat button answers Return itself while it has the focus, as a push
// button does: the window's default is not pressed in its place.
TEST_F(KitKeysTest, ReturnOnAFocusedRowButtonChoosesTheRow) {
  Shown("MAIN_WIN");
  constexpr ZafEventType kRow = -2990;
  Dialog d;
  auto* row = new ZafButton(1, 6, 20, 1, "Niv\345       ej inl\344st", BTN_FLAT, kRow);
  d.window.Add(row);
  QTimer::singleShot(0, [&] {
    row->Widget()->setFocus();
    QTest::keyClick(row->Widget(), Qt::Key_Return);
  });
  EXPECT_EQ(d.window.Control(), kRow);
}

TEST_F(KitKeysTest, TheMessageWindowClosesOnEsc) {
  ZafMessageWindow msg("Note", ZAF_ICON_INFORMATION, "Klart");
  QTimer::singleShot(0, [&] { QTest::keyClick(msg.Frame(), Qt::Key_Escape); });
  EXPECT_EQ(msg.Control(), ANSWER_OK);
}

// Esc in an open drop-down list closes the list and reaches nothing else; Esc on the
// closed list is the window's.
TEST_F(KitKeysTest, EscInAnOpenDropDownClosesOnlyTheList) {
  RecordingWindow* w = Shown("W");
  auto* combo = new ZafComboBox(1, 1, 20, 1);
  for (const char* t : {"6 timmar", "1 dag", "1 vecka"}) {
    auto* item = new ZafWindowObject(0, 0, 0, 0);
    item->SetText(t);
    combo->AddItem(item);
  }
  w->Add(combo);
  auto* back = new ZafButton(1, 3, 8, 1, "\305terg\345", BTN_PUSH, 10010);
  back->SetCancel(true);
  w->Add(back);
  auto* box = qobject_cast<QComboBox*>(combo->Widget());
  box->showPopup();
  ASSERT_TRUE(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Escape);
  EXPECT_EQ(zafEventManager->Count(), 0u);  // the list's key never waits in the window's queue
  Drain();
  EXPECT_FALSE(box->view()->isVisible());
  EXPECT_TRUE(w->seen.empty());
  QTest::keyClick(box, Qt::Key_Escape);
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{10010});
}

// Rows that are buttons act on one click, as buttons do, and once for a double click;
// other rows act on Enter or a double click. Moving through the rows acts on nothing.
TEST_F(KitKeysTest, ButtonRowsActOnASingleClick) {
  RecordingWindow* w = Shown("W");
  w->Widget()->resize(500, 400);
  auto* buttons = new ZafVtList(1, 1, 26, 6);
  auto* plain = new ZafVtList(30, 1, 26, 6);
  for (int i = 0; i < 4; ++i) {
    buttons->Add(new ZafButton(0, 0, 26, 1, "Inst\344llning " + std::to_string(i), BTN_PUSH, 10100 + i));
    auto* row = new ZafWindowObject(0, 0, 0, 0);
    row->SetText("/data/m\344tning " + std::to_string(i));
    row->SetValue(10700 + i);
    plain->Add(row);
  }
  w->Add(buttons);
  w->Add(plain);
  auto rowCenter = [](ZafVtList* list, int row) {
    auto* view = qobject_cast<QListView*>(list->Widget());
    return view->visualRect(view->model()->index(row, 0)).center();
  };
  auto viewport = [](ZafVtList* list) { return qobject_cast<QListView*>(list->Widget())->viewport(); };
  // What the window system sends for a double click: press, release, double click, release.
  auto doubleClick = [](QWidget* to, QPoint at) {
    const QPointF global = to->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      const bool down = type != QEvent::MouseButtonRelease;
      QMouseEvent e(type, QPointF(at), global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(to, &e);
    }
  };

  QTest::mouseClick(viewport(buttons), Qt::LeftButton, {}, rowCenter(buttons, 1));
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{10101});
  w->seen.clear();
  doubleClick(viewport(buttons), rowCenter(buttons, 2));
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{10102});
  w->seen.clear();
  QTest::keyClick(buttons->Widget(), Qt::Key_Down);
  Drain();
  EXPECT_TRUE(w->seen.empty());
  QTest::keyClick(buttons->Widget(), Qt::Key_Return);
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{10103});
  w->seen.clear();

  QTest::mouseClick(viewport(plain), Qt::LeftButton, {}, rowCenter(plain, 1));
  Drain();
  EXPECT_TRUE(w->seen.empty());
  EXPECT_EQ(plain->CurrentIndex(), 1);
  doubleClick(viewport(plain), rowCenter(plain, 2));
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{10702});
}

// A scrolled window's content holds every child: the bar reaches the last row, a child
// that takes the focus comes into view, and the wheel over a drop-down list without the
// focus scrolls the content instead of changing the list.
TEST_F(KitKeysTest, ScrolledContentReachesEveryRow) {
  RecordingWindow* w = Shown("W");
  auto* scrolled = new ZafScrolledWindow(0, 0, 40, 6);
  std::vector<ZafComboBox*> combos;
  for (int row = 0; row < 30; ++row) {
    scrolled->Add(new ZafButton(1, row, 16, 1, "Kanal " + std::to_string(row + 1), BTN_CHECK));
    auto* combo = new ZafComboBox(18, row, 10, 1);
    for (const char* t : {"cm", "m", "ft"}) {
      auto* item = new ZafWindowObject(0, 0, 0, 0);
      item->SetText(t);
      combo->AddItem(item);
    }
    scrolled->Add(combo);
    combos.push_back(combo);
  }
  w->Add(scrolled);
  w->Widget()->show();
  auto* area = qobject_cast<QScrollArea*>(scrolled->Widget());
  ASSERT_TRUE(area);
  QScrollBar* bar = area->verticalScrollBar();
  QCoreApplication::processEvents();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);

  // The window system hands a wheel event that the list leaves alone on to the list's
  // parents, up to the scrolled content's view.
  auto wheel = [](QWidget* to) {
    QWheelEvent e(QPointF(to->rect().center()), QPointF(to->mapToGlobal(to->rect().center())), QPoint(),
                  QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(to, &e);
    return e.isAccepted();
  };
  EXPECT_FALSE(wheel(combos.front()->Widget()));
  EXPECT_EQ(combos.front()->CurrentIndex(), 0);
  EXPECT_TRUE(wheel(area->viewport()));
  EXPECT_GT(bar->value(), 0);
  combos.front()->Widget()->setFocus();
  EXPECT_TRUE(wheel(combos.front()->Widget()));  // with the focus the wheel is the list's
  EXPECT_EQ(combos.front()->CurrentIndex(), 1);

  bar->setValue(0);
  QWidget* last = combos.back()->Widget();
  last->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->value(), 0);
  const QRect shown(QPoint(0, 0), area->viewport()->size());
  EXPECT_TRUE(shown.contains(QRect(last->mapTo(area->viewport(), QPoint(0, 0)), last->size())));

  const int before = bar->maximum();
  scrolled->SetScrollRange(60);
  QCoreApplication::processEvents();
  EXPECT_GT(bar->maximum(), before);
}

// A vertical scroll bar added to a window is the window's own bar: it scrolls the rows.
TEST_F(KitKeysTest, AScrollBarAddedToAWindowScrollsIt) {
  RecordingWindow* w = Shown("W");
  auto* page = new ZafWindow(0, 0, 0, 0);
  page->SetCellRegion(0, 0, 40, 6);
  std::vector<ZafPrompt*> rows;
  for (int row = 0; row < 30; ++row) rows.push_back(new ZafPrompt(1, row, 20, "Rad " + std::to_string(row + 1)));
  for (ZafPrompt* p : rows) page->Add(p);
  auto* bar = new ZafScrollBar(38, 0, 1, 6);
  page->Add(bar);
  w->Add(page);
  w->Widget()->show();
  QCoreApplication::processEvents();
  ASSERT_GT(bar->Maximum(), 0);
  QWidget* last = rows.back()->Widget();
  const int top = last->mapTo(w->Widget(), QPoint(0, 0)).y();
  bar->SetPosition(bar->Maximum());
  EXPECT_LT(last->mapTo(w->Widget(), QPoint(0, 0)).y(), top);
  EXPECT_EQ(page->Children().size(), 31u);  // the bar stays the window's child

  // A scrolled window's bar is its own scroll area's.
  auto* scrolled = new ZafScrolledWindow(0, 0, 20, 3);
  for (int row = 0; row < 10; ++row) scrolled->Add(new ZafPrompt(1, row, 10, "Rad"));
  auto* own = new ZafScrollBar(18, 0, 1, 3);
  scrolled->Add(own);
  w->Add(scrolled);
  QCoreApplication::processEvents();
  auto* area = qobject_cast<QScrollArea*>(scrolled->Widget());
  ASSERT_GT(own->Maximum(), 0);
  own->SetPosition(own->Maximum());
  EXPECT_EQ(area->verticalScrollBar()->value(), own->Maximum());
}

}  // namespace
