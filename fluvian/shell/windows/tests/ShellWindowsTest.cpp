/*
 * Exercises the shell's windows on real Qt widgets: caption and centring arithmetic, the event
 * queue, busy and question windows, help, lists, form windows and buttons. Posted events take
 * effect when the queue is run, so a test drains or pumps before it reads what a RecordingWindow
 * has seen. Where a call runs its own loop, the test arms a zero-delay timer first and acts from
 * inside that loop. Mode flags and hooks are global, and a test that installs a hook takes it away
 * again at its end.
 */
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Help.h"
#include "fluvian/shell/windows/MessageWindows.h"
#include "fluvian/shell/windows/OwnClasses.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/testsupport/WindowDriver.h"

namespace {

// The index is a byte position in the text left once the '&' is gone; a caption without one gives
// key '0' and index -1. In "\305&terg\345" the mark stands at byte 1, so the key is 't' at index
// 1. No letter follows the mark in "End&", so the key stays '0' while the index still tells where
// the mark stood, 3.
TEST(SplitHotKeyTest, Cases) {
  struct Case {
    const char* caption;
    const char* text;
    char key;
    int index;
  } cases[] = {
      {"Spara", "Spara", '0', -1}, {"&Spara", "Spara", 'S', 0}, {"\305&terg\345", "\305terg\345", 't', 1},
      {"A&b&c", "Abc", 'b', 1},  // both '&' go; the key follows the first
      {"End&", "End", '0', 3},     {"", "", '0', -1},
  };
  for (const Case& c : cases) {
    std::string text;
    char key;
    int index;
    SplitHotKey(c.caption, text, key, index);
    EXPECT_EQ(text, c.text) << c.caption;
    EXPECT_EQ(key, c.key) << c.caption;
    EXPECT_EQ(index, c.index) << c.caption;
  }
  std::string text;
  char key;
  int index;
  SplitHotKey(std::string(300, 'x'), text, key, index);
  EXPECT_EQ(text.size(), 254u);
}

// Both corners belong to the region. For an 800 by 600 screen and a 400 by 300 window, left is
// (800 - 400) / 2 = 200 and right is 200 + 400 - 1 = 599. The height is centred in the screen less
// 25 pixels: (600 - 25 - 300) / 2 = 137.5 is cut to 137, and bottom is 137 + 300 - 1 = 436.
TEST(CenterWindowTest, Cases) {
  struct Case {
    int sw, sh, w, h;
    CenteredRegion r;
  } cases[] = {
      {800, 600, 400, 300, {200, 137, 599, 436}},
      {800, 600, 2000, 1000, {0, 0, 799, 574}},  // cut to the screen less 25 pixels
      {640, 480, 101, 51, {269, 202, 369, 252}},
      {800, 600, 800, 575, {0, 0, 799, 574}},
  };
  for (const Case& c : cases) {
    CenteredRegion r = CenterRegion(c.sw, c.sh, c.w, c.h);
    EXPECT_EQ(r.left, c.r.left);
    EXPECT_EQ(r.top, c.r.top);
    EXPECT_EQ(r.right, c.r.right);
    EXPECT_EQ(r.bottom, c.r.bottom);
  }
}

class ShellWindowsTest : public ShellTest {};

TEST_F(ShellWindowsTest, CenterWindowMovesAShownWindow) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  w->SetPixelRegion(0, 0, 300, 100);
  WindowManager->CenterWindow(w);
  int l, t, width, height;
  w->PixelRegion(l, t, width, height);
  CenteredRegion r = CenterRegion(zafDisplay->Width(), zafDisplay->Height(), 300, 100);
  EXPECT_EQ(l, r.left);
  EXPECT_EQ(t, r.top);
  EXPECT_EQ(width, 300);
}

// The opening of LATER stands behind the other events in the queue, so FRONT is still the front
// window when 20002 and 20003 are handled.
TEST_F(ShellWindowsTest, PostsReachTheirWindowOrTheFrontAndOpenedWindowsShowWhenTheQueueGetsThere) {
  auto* back = new RecordingWindow("BACK");
  auto* front = new RecordingWindow("FRONT");
  ShowWindow(back);
  ShowWindow(front);
  PostTo(back, 20001);
  Post(20002);
  PostTo(nullptr, 20003);
  PostClose(nullptr);  // a close for no window closes nothing, the front window least
  auto* later = new RecordingWindow("LATER");
  OpenWindow(later);
  EXPECT_FALSE(WindowManager->Contains(later));
  Drain();
  EXPECT_EQ(back->seen, std::vector<int>{20001});
  EXPECT_EQ(front->seen, (std::vector<int>{20002, 20003}));
  EXPECT_TRUE(WindowManager->Contains(later));
  EXPECT_EQ(WindowManager->Count(), 3u);
  PostClose(back);
  Drain();
  EXPECT_EQ(WindowManager->GetObject("BACK"), nullptr);
  EXPECT_EQ(WindowManager->Count(), 2u);
}

TEST_F(ShellWindowsTest, ButtonCaptionsCarryTheirKeyOnlyInLaptopMode) {
  EXPECT_EQ(ButtonCaption("Spara", "F2"), "Spara");
  LaptopKeysActive = true;
  EXPECT_EQ(ButtonCaption("Spara", "F2"), "Spara (F2)");
  EXPECT_EQ(ButtonCaption("Avbryt", "ESC"), "Avbryt (ESC)");
}

// The driver holds the click and the F7 key back until PumpEvents runs. The pump then has to tell
// three things apart: posted events are delivered, Esc raises AbortRequested, and other input is
// taken out without effect.
TEST_F(ShellWindowsTest, PumpEventsSetsAbortOnEscAndDropsOtherInput) {
  SetPumpEventsHook(PumpKitEvents);
  auto* w = new RecordingWindow("MAIN_WIN");
  zafWindowManager->Add(w);
  auto* button = new ZafButton(1, 1, 10, 1, "Go", BTN_PUSH, 10026);
  button->SetStringID("GO_BTN");
  w->Add(button);
  testsupport::WindowDriver user;
  user.HoldInput(true);  // the pump under test takes the input

  AbortRequested = 0;
  ASSERT_TRUE(user.Click("MAIN_WIN", "GO_BTN"));
  ASSERT_TRUE(user.PressKey("MAIN_WIN", "GO_BTN", Qt::Key_F7));
  zafEventManager->Put(ZafEvent(10040));  // posted events still run
  PumpEvents();
  EXPECT_EQ(AbortRequested, 0);
  EXPECT_EQ(w->seen, std::vector<int>{10040});  // the click had no effect
  EXPECT_EQ(zafEventManager->Count(), 0u);

  ASSERT_TRUE(user.PressKey("MAIN_WIN", "GO_BTN", Qt::Key_Escape));
  PumpEvents();
  EXPECT_EQ(AbortRequested, 1);
  SetPumpEventsHook(nullptr);
  AbortRequested = 0;
}

// The button and the menu item both carry 10040, so either one getting through would show in
// `seen`. The menu has no parent, so a pump that held back input for the main window alone would
// let the menu choice pass.
TEST_F(ShellWindowsTest, MenuChoicesAndHotKeysDuringABusyPumpPostNothing) {
  SetPumpEventsHook(PumpKitEvents);
  auto* w = new RecordingWindow("MAIN_WIN");
  zafWindowManager->Add(w);
  auto* button = new ZafButton(1, 1, 10, 1, "Kataloger", BTN_PUSH, 10040);
  button->SetHotKey('K', 0);
  w->Add(button);
  ZafPopUpMenu menu;  // a pop-up menu made without a parent
  auto* item = new ZafPopUpItem("Kataloger", 10040);
  menu.Add(item);
  w->Widget()->activateWindow();
  // Qt matches a window's shortcuts only while that window is active. Without this wait Alt+K
  // could have no effect for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w->Widget()));

  // The user's input arrives while the pump runs.
  bool typed = false;
  // Armed after the wait above, the callback first gets its turn inside PumpEvents, which makes
  // the input arrive during the pump. `typed` proves that it ran to its end.
  QTimer::singleShot(0, [&] {
    QTest::keyClick(w->Widget(), Qt::Key_K, Qt::AltModifier);
    QMenu* m = menu.QtMenu();
    m->popup(QPoint(10, 10));
    QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(item->Action()).center());
    m->hide();
    typed = true;
  });
  PumpEvents();
  ASSERT_TRUE(typed);
  QTest::qWait(300);  // a hot key that got through would click after its animation
  PumpEvents();
  EXPECT_TRUE(w->seen.empty());
  SetPumpEventsHook(nullptr);
}

// AbortRequested starts at 1 to show that BeginActivity clears a leftover request. The window
// exists from then on but stays hidden until the first line is added.
TEST_F(ShellWindowsTest, ActivityWindowShowsOnFirstLineAndMovesItsGaugeOnlyWhenEnabled) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  AbortRequested = 1;
  BeginActivity();
  EXPECT_EQ(AbortRequested, 0);
  EXPECT_EQ(ActivityShown, 1);
  ActivityWindow* w = CurrentActivityWindow();
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->Shown());
  EXPECT_EQ(w->Title(), LangText(579));
  AddActivityLine("Ansluter");
  EXPECT_TRUE(w->Shown());
  for (int i = 0; i < 5; ++i) AddActivityLine("rad");
  EXPECT_EQ(w->Get<ZafVtList>("ACT_VLIST")->Count(), 6);
  // The gauge stays at 0 because ActivityGaugeEnabled is not set yet; the same call moves it to 40
  // once the flag is 1.
  SetActivityGauge(40);
  EXPECT_EQ(w->Get<ZafProgressBar>("ACT_GUAGE")->Progress(), 0);
  ActivityGaugeEnabled = 1;
  SetActivityGauge(40);
  EXPECT_EQ(w->Get<ZafProgressBar>("ACT_GUAGE")->Progress(), 40);
  ResetActivityGauge();
  EXPECT_EQ(w->Get<ZafProgressBar>("ACT_GUAGE")->Progress(), 0);
  EndActivity();
  EXPECT_EQ(CurrentActivityWindow(), nullptr);
  EXPECT_EQ(zafWindowManager->Count(), 1u);
  // Without a window the calls only reset the flags.
  AbortRequested = 1;
  EndActivity();
  EXPECT_EQ(AbortRequested, 0);
  EXPECT_EQ(ActivityShown, 0);
}

// The user can close the window while the work it reports on still runs. Later calls must
// therefore look the window up again and accept that there is none, and `w` must not be used after
// the pump.
TEST_F(ShellWindowsTest, ProgressWindowCancelClosesItAndLaterUpdatesFindNoWindow) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  SetPumpEventsHook(PumpKitEvents);
  BeginProgress("H\344mtar Rapport");
  ProgressWindow* w = CurrentProgressWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Title(), "H\344mtar Rapport");
  SetProgressText("V\344nta");
  EXPECT_EQ(w->GetObject("ACT2_TXT")->Text(), "V\344nta");
  ProgressGaugeEnabled = 1;
  SetProgressGauge(30);
  EXPECT_EQ(w->Get<ZafProgressBar>("ACT_GUAGE")->Progress(), 30);
  qobject_cast<QPushButton*>(w->GetObject("ACT2_CANCEL")->Widget())->click();
  PumpEvents();
  EXPECT_EQ(CurrentProgressWindow(), nullptr);
  SetProgressText("x");  // no window: nothing happens
  EndProgress();
  EXPECT_EQ(zafWindowManager->Count(), 1u);
  SetPumpEventsHook(nullptr);
}

// Question runs its own loop and returns once it is answered, so the timer is armed before the
// call and its callback clicks from inside. Yes gives -2999 and No gives -2998. The '%' in the
// text shows that it is displayed as it stands and not read as a format.
TEST_F(ShellWindowsTest, QuestionAnswersYesOnlyForTheYesButton) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  WindowedMessageUi ui;
  for (const char* button : {"WARNING_YES", "WARNING_NO"}) {
    std::string seenText;
    QTimer::singleShot(0, [&] {
      ZafWindow* dlg = zafWindowManager->GetObject("WARNING_DLG");
      ASSERT_TRUE(dlg);
      seenText = dlg->GetObject("MSG_TEXT")->Text();
      qobject_cast<QPushButton*>(dlg->GetObject(button)->Widget())->click();
    });
    int answer = ui.Question("Note", "Radera 100%?", false);
    EXPECT_EQ(answer, std::string(button) == "WARNING_YES" ? -2999 : -2998);
    EXPECT_EQ(seenText, "Radera 100%?");
  }
}

// A question shows its whole text, a long path and a second line included, with its
// buttons below it; a short one keeps the layout's rows.
TEST_F(ShellWindowsTest, QuestionShowsItsWholeText) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  WindowedMessageUi ui;
  const std::string path = "/home/anv\xE4ndare/M\xE4t data \xE5/" + std::string(150, 'x') + "/\xC5sen \xD6 0601.123";
  struct Case {
    std::string text;
    int rows;  // at least
  } cases[] = {
      {"Radera?", 3},
      {"Vill du radera " + path + "?\nFil finns redan", 5},
  };
  for (const Case& c : cases) {
    // These starting values fail the checks below, for instance 0 rows where at least 3 are
    // wanted, so a callback that did not run or returned early cannot go unnoticed.
    int textRows = 0, textBottom = 0, yesTop = 0, clientHeight = 0;
    bool scrolls = true;
    QTimer::singleShot(0, [&] {
      ZafWindow* dlg = zafWindowManager->GetObject("WARNING_DLG");
      ASSERT_TRUE(dlg);
      ZafWindowObject* text = dlg->GetObject("MSG_TEXT");
      auto* edit = qobject_cast<QPlainTextEdit*>(text->Widget());
      ASSERT_TRUE(edit);
      textRows = text->Height();
      textBottom = edit->geometry().bottom();
      yesTop = dlg->GetObject("WARNING_YES")->Widget()->geometry().top();
      clientHeight = dlg->Client()->height();
      scrolls = edit->verticalScrollBar()->maximum() > 0;
      qobject_cast<QPushButton*>(dlg->GetObject("WARNING_NO")->Widget())->click();
    });
    ui.Question("Note", c.text, false);
    SCOPED_TRACE(c.text);
    EXPECT_GE(textRows, c.rows);
    EXPECT_FALSE(scrolls);
    EXPECT_GT(yesTop, textBottom);
    EXPECT_LE(yesTop, clientHeight);
  }
}

// Keys where the question puts the focus: on "Ja", never on the text to read.
TEST_F(ShellWindowsTest, QuestionsAnswerReturnSpaceAndEsc) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  WindowedMessageUi ui;
  testsupport::WindowDriver driver;
  driver.HoldInput(true);  // the question's own run takes the keys
  struct Case {
    const char* name;
    int key;
    bool onNo;  // the user moved the focus to "Nej" first
    int answer;
  } cases[] = {
      {"Return", Qt::Key_Return, false, ANSWER_YES},  {"Enter", Qt::Key_Enter, false, ANSWER_YES},
      {"Space", Qt::Key_Space, false, ANSWER_YES},    {"Esc", Qt::Key_Escape, false, -2998},
      {"Return on Nej", Qt::Key_Return, true, -2998},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTimer::singleShot(0, [&] {
      auto* focus = qobject_cast<QPushButton*>(driver.FocusWidget("WARNING_DLG"));
      ASSERT_TRUE(focus);
      EXPECT_EQ(focus->text().remove('&').toStdString(), "Ja");
      EXPECT_EQ(driver.Child("WARNING_DLG", "MSG_TEXT")->Widget()->focusPolicy(), Qt::NoFocus);
      if (c.onNo) driver.Child("WARNING_DLG", "WARNING_NO")->Widget()->setFocus(Qt::TabFocusReason);
      EXPECT_TRUE(driver.PressFocusKey("WARNING_DLG", c.key));
    });
    EXPECT_EQ(ui.Question("Note", "Radera?", false), c.answer);
  }
}

// Without a help file two calls give one message and the opener is not called. After the reset,
// with FluvianHelp.html in place, both calls reach the opener, and the message count stays at the
// 1 left from the first half.
TEST_F(ShellWindowsTest, HelpWithoutAFileSaysSoOnce) {
  ResetHelpState();
  std::vector<std::string> opened;
  SetHelpOpener([&](const platform::FilePath& p) {
    opened.push_back(p.Utf8());
    return true;
  });
  ShowHelp();
  ShowHelp();
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].text, LangText(665));
  EXPECT_EQ(messages_.shown[0].title, LangText(666));
  EXPECT_TRUE(opened.empty());

  ResetHelpState();
  testsupport::WriteFile(dirs_.Home() + "/FluvianHelp.html", "<html></html>");
  ShowHelp();
  ShowHelp();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(messages_.shown.size(), 1u);
  // The opener refers to the local `opened`, so it is taken away before that vector is destroyed.
  SetHelpOpener(nullptr);
  ResetHelpState();
}

// Keeps the count in the item's own value, where the test reads it row by row. Deselection is told
// with N_SELECT too, so the count does not show the direction of a change.
ZafEventType CountCalls(ZafWindowObject* o, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT) o->SetValue(o->Value() + 1);
  return 0;
}

TEST_F(ShellWindowsTest, SelectableListTellsExactlyTheItemsWhoseSelectionChanged) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* list = new SelectableVtList(1, 1, 30, 8, true);
  w->Add(list);
  for (int i = 0; i < 5; ++i) {
    auto* item = new ListButton(0, 0, 30, 1, "rad " + std::to_string(i));
    item->SetUserFunction(CountCalls);
    list->Add(item);
  }
  auto calls = [&] {
    std::vector<int> v;
    for (int i = 0; i < 5; ++i) v.push_back(list->Row(i)->Value());
    return v;
  };
  list->SelectRows({0, 2, 3});
  EXPECT_EQ(calls(), (std::vector<int>{1, 0, 1, 1, 0}));
  // Going from {0, 2, 3} to {0, 3} changes row 2 alone. Its count rises from 1 to 2, while rows 0
  // and 3 stay selected and are not told again.
  list->SelectRows({0, 3});
  EXPECT_EQ(calls(), (std::vector<int>{1, 0, 2, 1, 0}));
  EXPECT_FALSE(list->Row(2)->Selected());
  EXPECT_TRUE(list->Row(3)->Selected());
}

// The same event is sent twice: to an empty list, which has no item to act for, and to a list
// whose row 0 is current. The second time the item's code, 40001, reaches the window that holds
// the list.
TEST_F(ShellWindowsTest, EnterOnASelectableListWithoutACurrentItemDoesNothing) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* list = new SelectableVtList(1, 1, 30, 8);
  w->Add(list);
  list->Event(ZafEvent(L_SELECT));
  Drain();
  EXPECT_TRUE(w->seen.empty());
  auto* item = new ListButton(0, 0, 30, 1, "site", 40001);
  list->Add(item);
  list->SetCurrentIndex(0);
  list->Event(ZafEvent(L_SELECT));
  Drain();
  EXPECT_EQ(w->seen, std::vector<int>{40001});
}

TEST_F(ShellWindowsTest, ListButtonRowsUseTheHighlightColoursOnlyForTheCurrentRow) {
  HighlightColorId = zafDisplay->ColorRequest(254, 0, 0, 128);
  HighlightTextColorId = zafDisplay->ColorRequest(254, 255, 255, 255);
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* list = new SelectableVtList(0, 0, 30, 6);
  w->Add(list);
  for (int i = 0; i < 3; ++i) list->Add(new ListButton(0, 0, 30, 1, "rad"));
  list->SetCurrentIndex(1);
  w->Widget()->resize(400, 300);
  auto* view = qobject_cast<QListView*>(list->Widget());
  QImage image = view->viewport()->grab().toImage();
  QRect row0 = view->visualRect(view->model()->index(0, 0));
  QRect row1 = view->visualRect(view->model()->index(1, 0));
  // The sample lies two pixels in from the right end of the row, clear of the short caption, so it
  // shows the row's background.
  EXPECT_EQ(image.pixelColor(row0.right() - 2, row0.center().y()), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(row1.right() - 2, row1.center().y()), QColor(0, 0, 128));
}

// A frame runs from its upper-left anchor to its lower-right one; one that starts on the
// first line starts half a line down, where its top edge stands clear of the window's.
TEST_F(ShellWindowsTest, GroupFramesAreDrawnBetweenTheirAnchors) {
  // Anchors are placed in cells and checked in pixels. With a cell height of 16, say, the first
  // case has its top edge at 32 and the second at 8 instead of 0.
  const int cw = zafDisplay->CellWidth(), ch = zafDisplay->CellHeight();
  const struct {
    const char* ul;
    int top;  // pixel row of the top edge
  } cases[] = {{"2 2", 2 * ch}, {"2 0", ch / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ul);
    auto storage = ZafStorage::FromText(std::string("ZafWindow FRAMED {\n size = 30 10\n ZafButton UL1_BTN { at = ") +
                                        c.ul + "\n size = 1 1\n hidden }\n" +
                                        " ZafButton LR1_BTN { at = 20 6\n size = 1 1\n hidden }\n}\n");
    ZafPersistence persistence(storage.get(), kZafKitData, ProgramObjectTable(), kProgramCallbacks);
    // The form finds its layout through AppPersistence, so the pointer is swapped while `framed`
    // is built and put back straight after. `storage` and `persistence` are declared before
    // `framed` and so outlive it.
    ZafPersistence* saved = AppPersistence;
    AppPersistence = &persistence;
    struct Framed : FormWindow {
      Framed() : FormWindow("FRAMED") {}
      ZafEventType Draw(const ZafEventStruct&, ZafEventType) override { return DrawGroupFrames(1); }
    } framed;
    AppPersistence = saved;
    QImage image = framed.Client()->grab().toImage();
    // The grey samples are the frame's corners at the two anchors. The white ones lie one pixel
    // below the top and bottom edges, which holds each edge to a thickness of one pixel.
    EXPECT_EQ(image.pixelColor(2 * cw, c.top), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(20 * cw, 6 * ch), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(image.pixelColor(10 * cw, c.top + 1), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(10 * cw, 6 * ch + 1), QColor(Qt::white));
  }
}

}  // namespace

namespace {

// A window's texts and keys from its rows: title, a prompt through its format, a
// button's caption with its key in laptop mode and its hot key, keys without a child.
struct Keyed : FormWindow {
  // A row gives the child's name, its text number, a laptop key, the event for that key and a
  // format. The null name with 579 sets the title, and text number -1 sets no text, so such a row
  // only binds a key.
  static constexpr FormText kTexts[] = {
      {nullptr, 579},                          // "Vänta"
      {"ACT2_TXT", 470, nullptr, 0, "%s:"},    // "Baud rate:"
      {"ACT2_CANCEL", 546, "ESC", EV_CANCEL},  // "Å&tergå"
      {nullptr, -1, "F2", EV_OK},              // a key alone
      {nullptr, -1, "ALT-1", 10005},           //
      {"NO_SUCH_CHILD", 544, "F3", 10006},     // the key still counts
  };
  Keyed() : FormWindow("ACT2_WIN") { SetTexts(kTexts); }
  // Codes from 10000 up are recorded and go no further, so a cancel does not close the window and
  // the test can go on pressing keys. Lower codes keep their normal handling.
  ZafEventType Event(const ZafEventStruct& e) override {
    if (e.type >= 10000) {
      seen.push_back(e.type);
      return e.type;
    }
    return FormWindow::Event(e);
  }
  std::vector<int> seen;
};

TEST_F(ShellWindowsTest, FormWindowsTakeTheirTextsFromRows) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  for (bool laptop : {false, true}) {
    LaptopKeysActive = laptop;
    // The captions are composed in the constructor, so each mode needs a new window, made after
    // the flag is set.
    Keyed w;
    EXPECT_EQ(w.Title(), LangText(579));
    EXPECT_EQ(w.GetObject("ACT2_TXT")->Text(), std::string(LangText(470)) + ":");
    ZafWindowObject* cancel = w.GetObject("ACT2_CANCEL");
    std::string plain = LangText(546);  // "Å&tergå" without its "&"
    plain.erase(plain.find('&'), 1);
    EXPECT_EQ(cancel->Text(), laptop ? plain + " (ESC)" : plain) << laptop;
    EXPECT_EQ(cancel->HotKey(), 't');
    // "Å" is a single byte in Latin-1, so 't' is at index 1 whether or not a key name follows the
    // text.
    EXPECT_EQ(cancel->HotKeyIndex(), 1);
  }
}

// Names match exactly and within a range: F1 to F11 and ALT-1 to ALT-9 are known, while F12, F0,
// ALT-0 and lower-case "esc" are refused, as are an empty and a null name. F11 becomes VK_F1 + 10.
TEST_F(ShellWindowsTest, ParseLaptopKeyKnowsTheKeysOfTheRows) {
  struct Case {
    const char* name;
    bool ok;
    int key, modifiers;
  } cases[] = {
      {"ESC", true, VK_ESCAPE, 0},
      {"F1", true, VK_F1, 0},
      {"F11", true, VK_F1 + 10, 0},
      {"ALT-1", true, '1', KEY_ALT},
      {"ALT-9", true, '9', KEY_ALT},
      {"F12", false, 0, 0},
      {"F0", false, 0, 0},
      {"ALT-0", false, 0, 0},
      {"F", false, 0, 0},
      {"esc", false, 0, 0},
      {"", false, 0, 0},
      {nullptr, false, 0, 0},
  };
  for (const Case& c : cases) {
    int key = 0, modifiers = 0;
    EXPECT_EQ(ParseLaptopKey(c.name, key, modifiers), c.ok) << (c.name ? c.name : "null");
    if (c.ok) {
      EXPECT_EQ(key, c.key) << c.name;
      EXPECT_EQ(modifiers, c.modifiers) << c.name;
    }
  }
}

// Keys as the window system delivers them: laptop keys only in laptop mode; a key whose
// row names a button does what the button does (its own code), nothing while it is
// disabled; Esc presses the cancelling button in either mode.
TEST_F(ShellWindowsTest, FormWindowKeysDoWhatTheirButtonsDo) {
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  auto* w = new Keyed;
  EXPECT_EQ(w->Owner(), MainWin());
  zafWindowManager->Add(w);
  testsupport::WindowDriver driver;
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    EXPECT_TRUE(driver.PressKey("ACT2_WIN", "", key, modifiers));
  };
  press(Qt::Key_F2);
  press(Qt::Key_Escape);
  // F2 leaves no trace outside laptop mode. Esc gives 10149, the code of the button ACT2_CANCEL,
  // and not the EV_CANCEL written in its row.
  EXPECT_EQ(w->seen, (std::vector<int>{10149}));
  w->seen.clear();
  LaptopKeysActive = true;
  press(Qt::Key_F2);
  press(Qt::Key_1);  // without Alt: no binding
  press(Qt::Key_1, Qt::AltModifier);
  press(Qt::Key_Escape);
  press(Qt::Key_F3);
  // Five presses give four codes, since the plain 1 adds none. F3 sends 10006 although its row
  // names a child that does not exist.
  EXPECT_EQ(w->seen, (std::vector<int>{EV_OK, 10005, 10149, 10006}));
  w->seen.clear();
  w->GetObject("ACT2_CANCEL")->SetDisabled(true);
  press(Qt::Key_Escape);
  EXPECT_TRUE(w->seen.empty());
}

// Stores 1 or 2 from the state found during the call, which shows that the button's new state is
// already set when its user function runs.
ZafEventType Toggled(ZafWindowObject* o, ZafEventStruct&, ZafEventType ccode) {
  if (ccode == N_SELECT) o->SetValue(o->Selected() ? 1 : 2);
  return 0;
}

TEST_F(ShellWindowsTest, CheckAndRadioButtonsKeepTheirSelectedState) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* check = new ZafButton(1, 1, 10, 1, "Visa", BTN_CHECK);
  check->SetUserFunction(Toggled);
  auto* a = new ZafButton(1, 2, 10, 1, "COM 1", BTN_RADIO);
  auto* b = new ZafButton(1, 3, 10, 1, "COM 2", BTN_RADIO);
  w->Add(check);
  w->Add(a);
  w->Add(b);
  qobject_cast<QAbstractButton*>(check->Widget())->click();
  EXPECT_TRUE(check->Selected());
  EXPECT_EQ(check->Value(), 1);
  qobject_cast<QAbstractButton*>(check->Widget())->click();
  EXPECT_FALSE(check->Selected());
  EXPECT_EQ(check->Value(), 2);
  // `a` is selected through the ZafButton and `b` by a click on its widget. Selecting `b` must
  // clear `a` in both places, the Qt button and the ZafButton's own state.
  a->SetSelected(true);
  qobject_cast<QAbstractButton*>(b->Widget())->click();
  EXPECT_TRUE(b->Selected());
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(a->Widget())->isChecked());
  EXPECT_FALSE(a->Selected());
}

}  // namespace
