/*
 * Sends synthetic Qt mouse and key events to the kit's widgets and then pumps the kit's event
 * queue, so a test sees the finished effect of each input. The input methods first resolve names
 * through Found, deliver their events, and end in RunUnlessHeld, which leaves the queue alone
 * while input is held. Success therefore means that the input was delivered, not that the window
 * did anything with it. An OffscreenKit has to exist first, as it makes the application and the
 * managers used here. The free functions at the end measure widgets directly and need no driver.
 */
#include "platform/testsupport/WindowDriver.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include "platform/kit/ZafObjects.h"

namespace testsupport {
namespace {

// The events can live on the stack because sendEvent handles them before it returns and takes no
// ownership.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
}

}  // namespace

OffscreenKit::OffscreenKit() {
  if (!qApp) {
    // QApplication keeps references to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "window_test";
    static char* argv[] = {name, nullptr};
    // A screen the test's environment sets up ("offscreen:configfile=...") is kept.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while the application is constructed, so QT_QPA_PLATFORM must
    // be set before this. A process can hold only one application, so it outlives each kit and
    // later tests reuse it.
    static QApplication* app = new QApplication(argc, argv);
    // Otherwise Qt would quit the application when a test closes its last window, though later
    // tests still need it.
    QApplication::setQuitOnLastWindowClosed(false);
    (void)app;
  }
  kit_ = std::make_unique<ZafKitScope>();
}

OffscreenKit::~OffscreenKit() = default;

ZafWindow* WindowDriver::Window(std::string_view name) const {
  return zafWindowManager ? zafWindowManager->GetObject(name) : nullptr;
}

ZafWindowObject* WindowDriver::Child(std::string_view window, std::string_view child) const {
  ZafWindow* w = Window(window);
  return w ? w->GetObject(child) : nullptr;
}

::testing::AssertionResult WindowDriver::Found(std::string_view window, std::string_view child,
                                               ZafWindowObject*& object) const {
  ZafWindow* w = Window(window);
  if (!w) return ::testing::AssertionFailure() << "no window " << window;
  // An empty child name stands for the window itself; PressKey and PressFocusKey rely on this.
  object = child.empty() ? w : w->GetObject(child);
  if (!object) return ::testing::AssertionFailure() << "no child " << child << " in " << window;
  // The callers use Widget() without checking it again, so an object that has none must be refused
  // here.
  if (!object->Widget()) return ::testing::AssertionFailure() << child << " in " << window << " has no widget";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::Click(std::string_view window, std::string_view child) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, child, object); !found) return found;
  // Qt widgets ignore the mouse while disabled, so the click would do nothing and the test would
  // learn of it much later, if at all.
  if (object->Disabled()) return ::testing::AssertionFailure() << child << " in " << window << " is disabled";
  QWidget* widget = object->Widget();
  QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The second button argument tells what is still held after the event: the left button on the
  // press, nothing on the release.
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
  RunUnlessHeld();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::ChooseRow(std::string_view window, std::string_view list, int row) {
  return PickRow(window, list, row, true);
}

::testing::AssertionResult WindowDriver::SelectRow(std::string_view window, std::string_view list, int row) {
  return PickRow(window, list, row, false);
}

::testing::AssertionResult WindowDriver::ClickRow(std::string_view window, std::string_view list, int row, bool twice) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, list, object); !found) return found;
  auto* v = dynamic_cast<ZafVtList*>(object);
  auto* view = qobject_cast<QListView*>(object->Widget());
  // Combo boxes are refused here, unlike in PickRow, because the click needs the row's rectangle
  // in a list view.
  if (!v || !view) return ::testing::AssertionFailure() << list << " in " << window << " is no list";
  if (row < 0 || row >= v->Count()) return ::testing::AssertionFailure() << list << " has no row " << row;
  const QModelIndex index = view->model()->index(row, 0);
  // visualRect depends on the scroll position, so the row has to be in view before its centre is
  // taken.
  view->scrollTo(index);
  const QPointF at = view->visualRect(index).center();
  const QPointF global = view->viewport()->mapToGlobal(at);
  std::vector<QEvent::Type> events{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
  // The double click event takes the place of the second press, as Qt itself delivers it.
  if (twice) events.insert(events.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
  for (QEvent::Type type : events) {
    const bool down = type != QEvent::MouseButtonRelease;
    QMouseEvent e(type, at, global, Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    // Item views take mouse input on their viewport, and the row's rectangle is in the viewport's
    // coordinates.
    QCoreApplication::sendEvent(view->viewport(), &e);
  }
  RunUnlessHeld();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::PickRow(std::string_view window, std::string_view list, int row, bool enter) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, list, object); !found) return found;
  if (auto* v = dynamic_cast<ZafVtList*>(object)) {
    if (row < 0 || row >= v->Count()) return ::testing::AssertionFailure() << list << " has no row " << row;
    // The row is selected through the list's own call, without mouse events; ClickRow is the way
    // to test the mouse path.
    v->SelectRows({row});
    if (enter) {
      v->Widget()->setFocus(Qt::OtherFocusReason);
      SendKey(v->Widget(), Qt::Key_Return, Qt::NoModifier);
    }
  } else if (auto* c = dynamic_cast<ZafComboBox*>(object)) {
    if (row < 0 || row >= c->Count()) return ::testing::AssertionFailure() << list << " has no row " << row;
    // enter makes no difference for a combo box, so SelectRow and ChooseRow do the same here.
    c->Choose(row);
  } else {
    return ::testing::AssertionFailure() << list << " in " << window << " is no list";
  }
  RunUnlessHeld();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::Type(std::string_view window, std::string_view field,
                                              const std::string& text) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, field, object); !found) return found;
  object->SetText("");
  QWidget* widget = object->Widget();
  widget->setFocus(Qt::OtherFocusReason);
  for (QChar ch : QString::fromUtf8(text)) {
    // Qt's codes for letters are those of the capitals, so both a and A go out as 0x41 and the
    // event's text carries the case. A character such as å goes as an unknown key, with its text
    // alone to tell what was typed.
    const int key = ch.unicode() < 0x80 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
    SendKey(widget, key, Qt::NoModifier, QString(ch));
    // Running the queue after each character lets the window react to it before the next one
    // arrives, as with a real typist.
    RunUnlessHeld();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult WindowDriver::PressKey(std::string_view window, std::string_view child, int qtKey,
                                                  Qt::KeyboardModifiers modifiers) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, child, object); !found) return found;
  QWidget* widget = object->Widget();
  if (child.empty()) {
    // A window's key goes to its frame when it has one, otherwise to the widget that Found has
    // checked.
    if (auto* w = dynamic_cast<ZafWindow*>(object); w && w->Frame()) widget = w->Frame();
  }
  SendKey(widget, qtKey, modifiers);
  RunUnlessHeld();
  return ::testing::AssertionSuccess();
}

QWidget* WindowDriver::FocusWidget(std::string_view window) const {
  ZafWindow* w = Window(window);
  QWidget* frame = w ? (w->Frame() ? static_cast<QWidget*>(w->Frame()) : w->Widget()) : nullptr;
  // focusWidget also answers for a window that is not active: it gives the child that would get
  // the focus on activation.
  return frame ? frame->focusWidget() : nullptr;
}

::testing::AssertionResult WindowDriver::PressFocusKey(std::string_view window, int qtKey,
                                                       Qt::KeyboardModifiers modifiers) {
  ZafWindowObject* object = nullptr;
  if (auto found = Found(window, "", object); !found) return found;
  QWidget* target = FocusWidget(window);
  if (!target) {
    auto* w = dynamic_cast<ZafWindow*>(object);
    target = w && w->Frame() ? w->Frame() : object->Widget();
  }
  SendKey(target, qtKey, modifiers);
  RunUnlessHeld();
  return ::testing::AssertionSuccess();
}

int WindowDriver::Run() {
  if (!zafEventManager || !zafWindowManager) return 0;
  // A handler that takes longer than its timer's interval keeps the queue full for ever.
  constexpr int kMostEvents = 10000;
  int handled = 0;
  ZafEventStruct e;
  while (zafEventManager->Get(e, Q_NO_WAIT) != S_ERROR) {
    // The count includes the event just taken, so event 10001 is dropped unhandled and the test
    // fails, though the caller still gets control back.
    if (++handled > kMostEvents) {
      ADD_FAILURE() << "the event queue does not run dry";
      break;
    }
    // L_EXIT ends the pump at once, and events behind it stay queued for the next Run.
    if (zafWindowManager->Event(e) == L_EXIT) break;
  }
  return handled;
}

// Time passes in whole steps, so 25 ms in steps of 10 moves the clock by 30. stepMs must be above
// 0 or the loop would not end. The queue runs even while input is held, since Run is called
// directly.
void WindowDriver::Advance(uint32_t ms, uint32_t stepMs) {
  for (uint32_t t = 0; t < ms; t += stepMs) {
    if (clock_) clock_->Advance(stepMs);
    Run();
  }
}

// Each kind of widget sets the width it needs, and a kind not covered keeps 0 and so counts as
// whole. Later blocks override earlier ones, so their order matters: a push button takes its text
// from the general button block and its width from its own.
std::string ClippedText(QWidget* w) {
  if (!w) return {};
  QString text;
  int need = 0;
  if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
  if (auto* d = qobject_cast<QDateTimeEdit*>(w)) text = d->text();
  if (qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
      qobject_cast<QDateTimeEdit*>(w))
    need = w->sizeHint().width();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
  // A push button's hint holds the style's least width: its caption must fit. One that
  // shows a picture is left to the picture.
  if (auto* b = qobject_cast<QPushButton*>(w); b && b->icon().isNull())
    need = b->fontMetrics().horizontalAdvance(b->text().remove('&')) +
           2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin);
  if (auto* e = qobject_cast<QLineEdit*>(w);
      e && !qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
    text = e->text();
    need = e->fontMetrics().horizontalAdvance(text) + 8;  // the frame and the margins
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // Only the edit field's part of the combo box shows text, so entries are measured against that
    // and not the full width.
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    for (int i = 0; i < combo->count(); ++i)
      if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > room) {
        text = combo->itemText(i);
        // The final test compares with the full width, so one pixel more forces a report: a combo
        // box 120 wide says it needs 121, whatever the entry's real width.
        need = w->width() + 1;
        break;
      }
  }
  if (need <= w->width()) return {};
  return std::string(w->metaObject()->className()) + " \"" + text.toStdString() + "\" needs " + std::to_string(need) +
         " pixels and has " + std::to_string(w->width());
}

std::vector<std::string> ClippedTexts(QWidget* top) {
  std::vector<std::string> clipped;
  if (!top) return clipped;
  for (QWidget* w : top->findChildren<QWidget*>()) {
    // Asks whether the widget would show if top did, so a window that has not been shown can be
    // checked as well.
    if (!w->isVisibleTo(top)) continue;
    // A field's value scrolls (a long path, say); ask ClippedText where it must not.
    if (std::string c = qobject_cast<QLineEdit*>(w) ? std::string() : ClippedText(w); !c.empty()) clipped.push_back(c);
    auto* group = qobject_cast<QGroupBox*>(w->parentWidget());
    // y is relative to the group, so a direct child that starts within the title's first line of
    // text is reported.
    if (group && !group->title().isEmpty() && w->y() < group->fontMetrics().height())
      clipped.push_back(std::string(w->metaObject()->className()) + " over the title of " +
                        group->title().toStdString());
  }
  return clipped;
}

int FirstInkColumn(QWidget* w) {
  if (!w) return -1;
  const QImage image = w->grab().toImage();
  if (image.isNull()) return -1;
  // The pixel at the right edge, halfway down, is taken as the background, so no text may reach
  // it.
  const int background = qGray(image.pixel(image.width() - 1, image.height() / 2));
  // Columns are searched from the left, and a pixel counts when its grey is more than 96 below the
  // background: under 144 on a background of 240. This passes over the pale edges of smoothed
  // letters. On a background of 96 or darker nothing can count, and the answer is -1.
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < background - 96) return w->mapToGlobal(QPoint(x, 0)).x();
  return -1;
}

}  // namespace testsupport
