#include <QFileDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/kit/tests/KitTestSupport.h"

namespace {

class KitInputTest : public KitTest {
 protected:
  RecordingWindow* Shown(const std::string& name) {
    auto* w = new RecordingWindow(name);
    zafWindowManager->Add(w);
    w->Widget()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w->Widget()));
    return w;
  }
  std::vector<std::string> deleted_;  // outlives the kit's windows
  // Lets Qt deliver what is pending and hands the queue to the windows.
  void Settle() {
    QCoreApplication::processEvents();
    Drain();
  }
};

// Qt's own modal dialogs, owned by a kit window, answer their keys and clicks although
// nothing dispatches the kit's queue while they run.
TEST_F(KitInputTest, QtModalDialogsOwnedByAKitWindowGetTheirInput) {
  RecordingWindow* owner = Shown("OWNER");
  QWidget* parent = owner->Widget();
  struct Case {
    const char* name;
    std::function<QDialog*()> make;
    std::function<void(QDialog*)> answer;
    int result;  // what the dialog answers when it was not accepted
  };
  auto esc = [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); };
  const Case cases[] = {
      {"message box, Esc",
       [&] {
         return new QMessageBox(QMessageBox::Question, "Fr\303\245ga", "?", QMessageBox::Ok | QMessageBox::Cancel,
                                parent);
       },
       esc, QMessageBox::Cancel},
      {"message box, click on Cancel",
       [&] {
         return new QMessageBox(QMessageBox::Question, "Fr\303\245ga", "?", QMessageBox::Ok | QMessageBox::Cancel,
                                parent);
       },
       [](QDialog* d) {
         QAbstractButton* cancel = static_cast<QMessageBox*>(d)->button(QMessageBox::Cancel);
         QTest::mouseClick(cancel, Qt::LeftButton);
       },
       QMessageBox::Cancel},
      {"file dialog, Esc",
       [&] {
         auto* f = new QFileDialog(parent);
         f->setOption(QFileDialog::DontUseNativeDialog);
         return f;
       },
       esc, QDialog::Rejected},
      {"print dialog, Esc",
       [&] {
         static QPrinter printer(QPrinter::HighResolution);
         return new QPrintDialog(&printer, parent);
       },
       esc, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog(c.make());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
    ASSERT_TRUE(QApplication::activeModalWidget() == dialog.get());
    c.answer(dialog.get());
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), c.result);
    EXPECT_EQ(zafEventManager->Count(), 0u);  // nothing held in the kit's queue
  }
}

// The window that had the keyboard closes: the window now in front takes it, so a user
// without a window manager (a bare X server) goes on with the keys.
TEST_F(KitInputTest, TheFrontWindowTakesTheKeyboardWhenTheActiveOneCloses) {
  RecordingWindow* under = Shown("UNDER");
  RecordingWindow* top = Shown("TOP");
  ASSERT_TRUE(QApplication::activeWindow() == top->Widget());
  delete zafWindowManager->Subtract(top);
  EXPECT_TRUE(QTest::qWaitForWindowActive(under->Widget(), 1000));
  EXPECT_TRUE(QApplication::activeWindow() == under->Widget());
}

// A busy phase drops every way the user has of starting something: a menu choice in a
// pop-up menu (made without a parent), a button's Alt hot key, clicks and keys.
TEST_F(KitInputTest, ABusyPhaseDropsMenuChoicesHotKeysClicksAndKeys) {
  RecordingWindow* w = Shown("W");
  auto* button = new ZafButton(1, 1, 10, 1, "Spara", BTN_PUSH, 10005);
  button->SetHotKey('S', 0);
  w->Add(button);
  ZafPopUpMenu menu;
  auto* item = new ZafPopUpItem("Kataloger", 10040);
  menu.Add(item);
  QMenu* qmenu = menu.QtMenu();

  auto chooseFromMenu = [&] {
    qmenu->popup(QPoint(10, 10));
    QTest::mouseClick(qmenu, Qt::LeftButton, {}, qmenu->actionGeometry(item->Action()).center());
    qmenu->hide();
  };
  auto pressHotKey = [&] { QTest::keyClick(w->Widget(), Qt::Key_S, Qt::AltModifier); };
  auto clickButton = [&] { QTest::mouseClick(button->Widget(), Qt::LeftButton); };

  {
    ZafInputBlock busy;
    ASSERT_TRUE(zafEventManager->InputBlocked());
    pressHotKey();
    chooseFromMenu();
    clickButton();
    QTest::keyClick(button->Widget(), Qt::Key_Return);
    QTest::qWait(300);  // a hot key that got through would click after its animation
    EXPECT_FALSE(button->Widget()->property("down").toBool());
    Settle();
    EXPECT_TRUE(w->seen.empty());

    // Esc alone is queued, for the busy phase to notice; it carries nothing to redeliver.
    QTest::keyClick(button->Widget(), Qt::Key_Escape);
    ZafEventStruct e;
    ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), E_KEY);
    EXPECT_EQ(e.key, VK_ESCAPE);
    EXPECT_TRUE(e.keyDown);
    EXPECT_EQ(e.rawId, 0u);
    EXPECT_EQ(zafEventManager->Get(e, Q_NO_WAIT), S_ERROR);
  }
  EXPECT_FALSE(zafEventManager->InputBlocked());

  // Outside the busy phase the same input does its work.
  w->Widget()->activateWindow();  // the pop-up menu took the focus
  ASSERT_TRUE(QTest::qWaitForWindowActive(w->Widget()));
  pressHotKey();
  QTest::qWait(300);
  Settle();
  clickButton();
  Settle();
  chooseFromMenu();
  Settle();
  EXPECT_EQ(w->seen, (std::vector<int>{10005, 10005, 10040}));
}

TEST_F(KitInputTest, AKitDialogRunInsideABusyPhaseCanBeAnswered) {
  Shown("W");
  ZafInputBlock busy;
  ZafDialogWindow dialog(0, 0, 200, 80);
  auto* yes = new ZafButton(1, 1, 8, 1, "Ja", BTN_PUSH, ANSWER_FIRST);
  dialog.Add(yes);
  QTimer::singleShot(0, [&] { QTest::mouseClick(yes->Widget(), Qt::LeftButton); });
  EXPECT_EQ(dialog.Control(), ANSWER_FIRST);
  EXPECT_TRUE(zafEventManager->InputBlocked());  // the phase goes on blocked
}

// --------------------------------------------------------------------------------------
// A window that notes when it is destroyed.
class NotedWindow : public RecordingWindow {
 public:
  NotedWindow(const std::string& name, std::vector<std::string>& log) : RecordingWindow(name), log_(log) {}
  ~NotedWindow() override { log_.push_back(StringID()); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(KitInputTest, ClosingAWindowClosesTheWindowsItOpenedFirst) {
  std::vector<std::string>& deleted = deleted_;
  auto open = [&](const std::string& name, RecordingWindow* opener, bool outlives = false) {
    auto* w = new NotedWindow(name, deleted);
    w->SetOutlivesOpener(outlives);
    w->onEvent = [&](RecordingWindow* self, const ZafEventStruct& e) {
      if (e.type == 10900) zafEventManager->Put(ZafEvent(S_ADD_OBJECT, e.object));
      (void)self;
    };
    if (!opener) {
      zafWindowManager->Add(w);
    } else {
      ZafEventStruct e = ZafEvent(10900, w);
      e.target = opener->Serial();
      zafEventManager->Put(e);
      Drain();
    }
    return w;
  };
  RecordingWindow* root = open("MAIN_WIN", nullptr);
  RecordingWindow* host = open("HOST", root);
  RecordingWindow* other = open("OTHER", root);
  RecordingWindow* item = open("ITEM", host);
  open("CHOOSER", item);
  open("ELSEWHERE", other);
  RecordingWindow* graph = open("GRAPH", host, true);  // holds copies of its data
  ASSERT_EQ(zafWindowManager->OpenerOf(item), host);
  ASSERT_EQ(zafWindowManager->OpenerOf(graph), host);

  ZafEventStruct close = ZafEvent(S_CLOSE);
  close.target = host->Serial();
  zafEventManager->Put(close);
  Drain();
  EXPECT_EQ(deleted, (std::vector<std::string>{"CHOOSER", "ITEM", "HOST"}));
  EXPECT_TRUE(zafWindowManager->GetObject("OTHER"));
  EXPECT_TRUE(zafWindowManager->GetObject("ELSEWHERE"));
  EXPECT_TRUE(zafWindowManager->GetObject("GRAPH"));
}

TEST_F(KitInputTest, AModalRunOfAClosingWindowEndsAsClosed) {
  RecordingWindow* host = Shown("HOST");
  ZafEventType answer = 0;
  host->onEvent = [&](RecordingWindow* self, const ZafEventStruct& e) {
    if (e.type != 10901) return;
    ZafDialogWindow dialog(0, 0, 200, 80);
    ZafEventStruct close = ZafEvent(S_CLOSE);
    close.target = self->Serial();
    zafEventManager->Put(close);
    answer = dialog.Control();
  };
  zafEventManager->Put(ZafEvent(10901));
  Drain();
  EXPECT_EQ(answer, S_CLOSE);
  EXPECT_EQ(zafWindowManager->Count(), 0u);
}

TEST_F(KitInputTest, AddingAHeldChildAgainIsANoOp) {
  auto* main = new ZafMDIWindow(0, 0, 800, 600);
  zafWindowManager->Add(main);
  auto* bar = new ZafToolBar(0, 0, 80, 1);
  auto* speed = new ZafWindow(290, 2, 500, 50);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(main->Add(bar), bar);
    EXPECT_EQ(main->Add(speed), speed);
  }
  EXPECT_EQ(main->Children().size(), 2u);
  EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
  auto* button = new ZafButton(0, 0, 9, 1, "Q", BTN_PUSH, 10018);
  bar->Add(button);
  bar->Add(button);
  EXPECT_EQ(bar->Children().size(), 1u);
  // Closing deletes each child once (a sanitizer build catches a second delete).
  zafWindowManager->CloseWindow(main);
}

}  // namespace
