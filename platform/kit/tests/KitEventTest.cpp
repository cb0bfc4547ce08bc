/*
 * Exercises the kit's event queue, window manager, timer, cursor state, command line splitting and
 * waits. The event tests mostly put events in the queue, let Drain or ZafControl hand them out,
 * and then compare what each RecordingWindow noted in seen or ticks. Several tests depend on the
 * order in which windows are added, since the last one added is in front. The timer tests replace
 * the clock with a virtual one, so time passes only when they advance it.
 */
#include <unistd.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "platform/kit/tests/KitTestSupport.h"
#include "platform/system/Clock.h"

namespace {

// A target is a window's Serial(). With the default 0 the event names no window of its own.
ZafEventStruct Posted(int type, uint64_t target = 0) {
  ZafEventStruct e = ZafEvent(type);
  e.target = target;
  return e;
}

class EventOrderTest : public KitTest {};

TEST_F(EventOrderTest, QueueHoldsOneHundredEventsInOrderAndBeginGoesFirst) {
  // Put answers the event's type when there is room, which tells it apart from the S_ERROR of the
  // 101st.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(zafEventManager->Put(ZafEvent(10000 + i)), 10000 + i);
  EXPECT_EQ(zafEventManager->Put(ZafEvent(20000)), S_ERROR);
  ZafEventStruct e;
  ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), 10000);
  // The queue was full until the Get above took 10000, so there is exactly one free place. Q_BEGIN
  // puts 30000 ahead of 10001, which has waited longer.
  zafEventManager->Put(ZafEvent(30000), Q_BEGIN);
  EXPECT_EQ(zafEventManager->Get(e, Q_NO_WAIT), 30000);
  EXPECT_EQ(zafEventManager->Get(e, Q_NO_WAIT), 10001);
}

// A window that answers its accept by closing and then posting a result.
class ResultWindow : public RecordingWindow {
 public:
  using RecordingWindow::RecordingWindow;
  ZafEventType Event(const ZafEventStruct& e) override {
    if (e.type == 10000) {
      // The close goes in ahead of the result, so this window is already gone when 10534 is handed
      // out. Neither event is given a target here. The early return also keeps 10000 out of seen.
      zafEventManager->Put(ZafEvent(S_CLOSE));
      zafEventManager->Put(ZafEvent(10534));
      return e.type;
    }
    return RecordingWindow::Event(e);
  }
};

TEST_F(EventOrderTest, CloseIsTakenFirstSoTheResultReachesTheOpener) {
  auto* opener = new RecordingWindow("OPENER");
  zafWindowManager->Add(opener);
  // The opener opens the child from its handler.
  ResultWindow* child = nullptr;
  // The child is only created here; the window manager adds it when the posted S_ADD_OBJECT is
  // taken, after this handler has returned. OpenerOf must still name the window whose handler
  // posted it.
  opener->onEvent = [&](RecordingWindow*, const ZafEventStruct& e) {
    if (e.type == 10030) {
      child = new ResultWindow("CHILD");
      zafEventManager->Put(ZafEvent(S_ADD_OBJECT, child));
    }
  };
  zafEventManager->Put(ZafEvent(10030));
  Drain();
  ASSERT_EQ(zafWindowManager->First(), child);
  EXPECT_EQ(zafWindowManager->OpenerOf(child), opener);

  // Addressed by serial, so it reaches the child whichever window is in front.
  zafEventManager->Put(Posted(10000, child->Serial()));
  Drain();
  EXPECT_EQ(zafWindowManager->GetObject("CHILD"), nullptr);
  // 10000 is missing because it went to the child; the opener sees its own command and then the
  // child's result.
  EXPECT_EQ(opener->seen, (std::vector<int>{10030, 10534}));
}

TEST_F(EventOrderTest, ResultReachesTheOpenerEvenWhenAnotherWindowIsInFront) {
  auto* opener = new RecordingWindow("OPENER");
  zafWindowManager->Add(opener);
  // Added directly while OPENER is in front, not from a handler, and the result is still expected
  // to go to OPENER.
  auto* child = new ResultWindow("CHILD");
  zafWindowManager->Add(child);
  auto* other = new RecordingWindow("OTHER");
  zafWindowManager->Add(other);  // now in front
  ASSERT_EQ(zafWindowManager->First(), other);

  // CHILD is behind OTHER, so both its close and its result would go wrong if they simply went to
  // the front window.
  zafEventManager->Put(Posted(10000, child->Serial()));
  Drain();
  EXPECT_FALSE(zafWindowManager->GetObject("CHILD"));
  EXPECT_TRUE(zafWindowManager->GetObject("OTHER"));  // the close took its poster, not the front
  EXPECT_EQ(opener->seen, std::vector<int>{10534});
  EXPECT_TRUE(other->seen.empty());
}

TEST_F(EventOrderTest, PostedCodesGoToTheFrontWindowAndTheLoopEnds) {
  auto* main = new RecordingWindow("MAIN_WIN");
  zafWindowManager->Add(main);
  zafEventManager->Put(ZafEvent(10040));
  // Drain answers the type of the event it handled.
  EXPECT_EQ(Drain(), 10040);
  EXPECT_EQ(main->seen, std::vector<int>{10040});

  // L_EXIT ends the loop but leaves the window open, so the S_CLOSE below still has one to take.
  zafEventManager->Put(ZafEvent(L_EXIT));
  EXPECT_EQ(ZafControl(), L_EXIT);
  // Closing the last window ends the loop with S_NO_OBJECT.
  zafEventManager->Put(ZafEvent(S_CLOSE));
  EXPECT_EQ(ZafControl(), S_NO_OBJECT);
  EXPECT_EQ(zafWindowManager->Count(), 0u);
  // With no window left and nothing queued, the loop must return at once and not wait for an
  // event.
  EXPECT_EQ(ZafControl(), S_NO_OBJECT);
}

TEST_F(EventOrderTest, AWindowClosedInsideItsOwnHandlerIsDeletedAfterIt) {
  struct SelfCloser : RecordingWindow {
    using RecordingWindow::RecordingWindow;
    // Points at the test's own flag and has no initial value, so it must be set before the window
    // can receive 10001 or be destroyed.
    bool* alive;
    ~SelfCloser() override { *alive = false; }
    ZafEventType Event(const ZafEventStruct& e) override {
      if (e.type == 10001) {
        zafEventManager->Put(ZafEvent(S_CLOSE));
        // Pumping inside the handler takes the close now.
        ZafEventStruct next;
        zafEventManager->Get(next, Q_NO_WAIT);
        // Closes this window while its own Event is still on the stack. Deleting it right here
        // would leave the rest of the handler, seen included, working on a dead object.
        zafWindowManager->Event(next);
        EXPECT_TRUE(*alive);
        seen.push_back(e.type);  // still usable
        return e.type;
      }
      return RecordingWindow::Event(e);
    }
  };
  bool alive = true;
  auto* w = new SelfCloser("SELF");
  w->alive = &alive;
  // Keeps one window open after SELF has closed.
  zafWindowManager->Add(new RecordingWindow("MAIN_WIN"));
  zafWindowManager->Add(w);
  zafEventManager->Put(ZafEvent(10001));
  Drain();
  // The deletion was put off, not skipped: once the handler has returned, the destructor has run.
  EXPECT_FALSE(alive);
}

TEST_F(EventOrderTest, ButtonClickPostsItsValueToItsWindow) {
  auto* back = new RecordingWindow("BACK");
  zafWindowManager->Add(back);
  auto* front = new RecordingWindow("FRONT");
  zafWindowManager->Add(front);
  auto* button = new ZafButton(1, 1, 10, 1, "&Spara", BTN_PUSH, 10005);
  back->Add(button);
  // click() fires the button directly, without mouse events, so this covers only the way from
  // button to window. The value goes to BACK, which holds the button, although FRONT is in front.
  qobject_cast<QPushButton*>(button->Widget())->click();
  Drain();
  EXPECT_EQ(back->seen, std::vector<int>{10005});
  EXPECT_TRUE(front->seen.empty());
}

TEST_F(EventOrderTest, QtInputIsQueuedUntilDispatchedAndCanBeDropped) {
  auto* w = new RecordingWindow("W");
  zafWindowManager->Add(w);
  auto* button = new ZafButton(1, 1, 10, 1, "Go", BTN_PUSH, 10007);
  w->Add(button);
  QWidget* b = button->Widget();
  QPointF at(5, 5);
  QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // The buttons argument is NoButton because it gives the state after the release, when nothing is
  // held down any more.
  QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(b, &press);
  QCoreApplication::sendEvent(b, &release);
  QCoreApplication::sendEvent(b, &esc);
  // All three were sent to the button but held back in the kit's queue, so no click has happened
  // yet.
  ASSERT_EQ(zafEventManager->Count(), 3u);

  // Dropped input never reaches the button.
  ZafEventStruct e;
  ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), E_MOUSE);
  zafEventManager->Drop(e);
  ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), E_MOUSE);
  zafEventManager->Drop(e);
  ASSERT_EQ(zafEventManager->Get(e, Q_NO_WAIT), E_KEY);
  EXPECT_EQ(e.key, VK_ESCAPE);
  // The event was sent to the button, yet its target is the window that holds it.
  EXPECT_EQ(e.target, w->Serial());
  zafEventManager->Drop(e);
  Drain();
  // Had the press and release got through, the click would have posted 10007 here.
  EXPECT_TRUE(w->seen.empty());

  // Dispatched input is redelivered: the click happens.
  QCoreApplication::sendEvent(b, &press);
  QCoreApplication::sendEvent(b, &release);
  Drain();
  // One Drain covers both steps: the redelivered release makes the click, and the 10007 it posts
  // is then taken as well.
  EXPECT_EQ(w->seen, std::vector<int>{10007});
}

// --------------------------------------------------------------------------------------
class TimerTest : public KitTest {
 protected:
  platform::VirtualClock clock;
};

TEST_F(TimerTest, TicksAtTheIntervalOnlyWhileOnAndActive) {
  // Declared before the timer, so the timer is destroyed while the virtual clock is still in
  // place.
  platform::ScopedClock scoped(clock);
  auto* w = new RecordingWindow("POLL");
  zafWindowManager->Add(w);
  ZafTimer timer(TIMER_ON, 2000);
  zafEventManager->Add(&timer);
  // Handed straight to the timer, not queued; it names the window that gets the ticks.
  timer.Event(ZafEvent(S_ADD_OBJECT, w));

  // 1999 and then 1 test the exact edge of the 2000 interval.
  clock.Advance(1999);
  Drain();
  EXPECT_EQ(w->ticks, 0);
  clock.Advance(1);
  Drain();
  EXPECT_EQ(w->ticks, 1);
  clock.Advance(10000);  // a late tick is one tick
  Drain();
  EXPECT_EQ(w->ticks, 2);

  // The device-wide states: off, then deactivated; both are needed to run again.
  zafEventManager->DeviceState(E_DEVICE_TIMER, TIMER_OFF);
  zafEventManager->DeviceState(E_DEVICE_TIMER, D_DEACTIVATE);
  clock.Advance(5000);
  Drain();
  EXPECT_EQ(w->ticks, 2);
  // Activating alone is not enough, since the timer is still off from the TIMER_OFF above.
  zafEventManager->DeviceState(E_DEVICE_TIMER, D_ACTIVATE);
  clock.Advance(5000);
  Drain();
  EXPECT_EQ(w->ticks, 2);
  zafEventManager->DeviceState(E_DEVICE_TIMER, TIMER_ON);
  // None of the 10000 that passed while it was stopped counts, so the next tick is a full 2000
  // away.
  clock.Advance(1999);  // the interval restarts when the timer runs again
  Drain();
  EXPECT_EQ(w->ticks, 2);
  clock.Advance(1);
  Drain();
  EXPECT_EQ(w->ticks, 3);
}

TEST_F(TimerTest, TicksForAClosedTargetAreDroppedAndTheCursorStateIsDeviceWide) {
  platform::ScopedClock scoped(clock);
  auto* main = new RecordingWindow("MAIN_WIN");
  zafWindowManager->Add(main);
  auto* w = new RecordingWindow("POLL");
  zafWindowManager->Add(w);
  ZafTimer timer(TIMER_ON, 100);
  zafEventManager->Add(&timer);
  timer.Event(ZafEvent(S_ADD_OBJECT, w));
  // Closed before the first interval is over, so the tick falls due for a window that is gone. It
  // must not pass to MAIN_WIN, the only one left.
  zafWindowManager->CloseWindow(w);
  clock.Advance(100);
  Drain();
  EXPECT_EQ(main->ticks, 0);

  zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
  EXPECT_EQ(zafEventManager->Cursor().State(), CURSOR_WAIT);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  // Normal means that no override is set at all, so each widget shows its own cursor again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(KitCommandLineTest, QuotesGroupWords) {
  EXPECT_EQ(ZafApplication::SplitCommandLine("prog \"a b\" c"), (std::vector<std::string>{"prog", "a b", "c"}));
  // Blanks alone give no words, while an empty pair of quotes gives one empty word.
  EXPECT_EQ(ZafApplication::SplitCommandLine("  "), std::vector<std::string>{});
  EXPECT_EQ(ZafApplication::SplitCommandLine("x \"\""), (std::vector<std::string>{"x", ""}));
}

}  // namespace

// The kit serves waits elsewhere in the program: a wait on a descriptor that has input, or
// with the user's input (here a posted Qt event) waiting, returns without waiting its time.
TEST_F(EventOrderTest, WaitsEndForADescriptorOrTheGuisEvents) {
  ASSERT_TRUE(platform::HasEventWaiter());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  // The byte written above makes the descriptor readable. The time limit is so long that a wait
  // which missed it would stall the test.
  platform::RunEventWaiter(fds[0], -1, 600000);
  ::close(fds[0]);
  ::close(fds[1]);

  // An event left in the kit's queue (the program's exit, which the busy pump puts back)
  // does not end the wait without waiting, or a port wait would spin until it ends.
  zafEventManager->Put(ZafEvent(10999));
  bool served = false;
  // Runs only if the wait lets Qt handle its events, so served tells a real wait from one that
  // returned at once because of 10999.
  QTimer::singleShot(0, [&served] { served = true; });
  platform::RunEventWaiter(-1, -1, 600000);
  EXPECT_TRUE(served);
}
