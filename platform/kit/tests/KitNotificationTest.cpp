/*
 * Checks what the kit shows and reports as things change: times as text, a button's own painting,
 * and notices about sizes and scroll ranges. The formatter is tested as a plain function first,
 * then through date and time fields. Window notices wait in the event queue and are counted there,
 * while the table's are counted as they reach its Event method.
 */
#include <QDateEdit>
#include <QImage>
#include <QMainWindow>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include "platform/kit/ZafTimeFormat.h"
#include "platform/kit/tests/KitTestSupport.h"

namespace {

TEST(KitTimeFormatTest, CodesOfTheWindowsAndGraphs) {
  const ZafTimeParts t{2024, 2, 29, 7, 5, 9};  // a Thursday
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"%H:%M %a", "07:05 Thu"},
      {"%b %d", "Feb 29"},
      {"%b%e,%Y", "Feb29,2024"},
      {"%H:%M  %b %d,", "07:05  Feb 29,"},
      {"%R", "07:05"},
      {"%Y %y %S %%", "2024 24 09 %"},
      {"%b", "Feb"},
      {"%a", "Thu"},
      {"%Q", "%Q"},  // unknown codes stand as they are
  };
  for (const Case& c : cases) EXPECT_EQ(ZafFormatTime(c.format, t), c.text) << c.format;
  // Days below ten are padded with a space, not a zero.
  EXPECT_EQ(ZafFormatTime("%e", {2024, 3, 5, 0, 0, 0}), " 5");
  EXPECT_EQ(ZafFormatTime("%a", {1970, 1, 1, 0, 0, 0}), "Thu");
  // Four days before Thursday 1 January 1970, so the weekday must also come out right for dates
  // before that origin.
  EXPECT_EQ(ZafFormatTime("%a", {1969, 12, 28, 0, 0, 0}), "Sun");

  // Minute numbers: whole minutes from a fixed origin, across months and years.
  EXPECT_EQ(ZafFormatTime("%LM", {1970, 1, 1, 0, 1, 59}), "1");
  auto minutes = [](ZafTimeParts p) { return std::stoll(ZafFormatTime("%LM", p)); };
  // One hour is left of 28 February, and the leap day adds 1440 minutes.
  EXPECT_EQ(minutes({2024, 3, 1, 0, 0, 0}) - minutes({2024, 2, 28, 23, 0, 0}), 1440 + 60);
  EXPECT_EQ(minutes({2025, 1, 1, 0, 0, 0}) - minutes({2024, 1, 1, 0, 0, 0}), 366 * 1440);
  // Qt's format needs the literal comma in quotes. Its "d" does not pad, which is why the date
  // field below shows "Nov4,2023" where the kit's own text is "Nov 4,2023".
  EXPECT_EQ(ZafQtDisplayFormat("%b%e,%Y"), "MMMd','yyyy");
}

class KitNotificationTest : public KitTest {};

TEST_F(KitNotificationTest, DateAndTimeFieldsShowTheKitsFormat) {
  ZafDate date(0, 0, 12, {2023, 11, 4});
  date.SetFormat("%b%e,%Y");
  EXPECT_EQ(date.Text(), "Nov 4,2023");
  EXPECT_EQ(qobject_cast<QDateEdit*>(date.Widget())->text().toStdString(), "Nov4,2023");
  ZafTime time(0, 0, 6, {9, 30, 15});
  time.SetFormat("%R");
  EXPECT_EQ(time.Text(), "09:30");
}

// A check box that draws itself, as the alarm windows build theirs.
class DrawnCheck : public ZafButton {
 public:
  DrawnCheck() : ZafButton(0, 0, 3, 1, "", BTN_CHECK) { SetOwnerDraw(true); }
  ZafEventType Draw(const ZafEventStruct&, ZafEventType ccode) override {
    ++draws;
    int l, t, r, b;
    DrawRegion(l, t, r, b);
    // The fill comes before the mark, so nothing of an earlier state remains and the pixel near
    // the corner that the test reads shows plain background.
    zafDisplay->SetBackground(ZAF_CLR_WHITE);
    zafDisplay->Fill(l, t, r, b);
    zafDisplay->Indicator(false, Selected(), Down(), (l + r) / 2 - 6, (t + b) / 2 - 6);
    return ccode;
  }
  int draws = 0;
};

TEST_F(KitNotificationTest, AButtonThatDrawsItselfPaintsThroughItsDraw) {
  DrawnCheck check;
  check.Widget()->resize(30, 24);
  // grab() paints the widget during the call, so the counter and the picture are current without
  // running the event loop.
  QImage clear = check.Widget()->grab().toImage();
  EXPECT_GT(check.draws, 0);
  check.SetSelected(true);
  QImage checked = check.Widget()->grab().toImage();
  EXPECT_NE(clear, checked);                             // the picture follows the check mark
  EXPECT_EQ(clear.pixelColor(1, 1), QColor(Qt::white));  // the button's own background
  check.SetOwnerDraw(false);
  int before = check.draws;
  check.Widget()->grab();
  EXPECT_EQ(check.draws, before);
}

TEST_F(KitNotificationTest, AWindowIsToldOfANewSizeAndOfBeingMinimised) {
  auto* w = new RecordingWindow("GRAPH");
  zafWindowManager->Add(w);
  QCoreApplication::processEvents();
  Drain();
  // Empties the whole queue, discarding other events too, so each call sees just what was queued
  // since the last one.
  auto count = [&] {
    int n = 0;
    ZafEventStruct e;
    while (zafEventManager->Get(e, Q_NO_WAIT) != S_ERROR)
      if (e.type == S_SIZE && e.target == w->Serial()) ++n;
    return n;
  };
  // The window system resizes it (the user drags its edge), twice.
  QWindow* handle = w->Widget()->windowHandle();
  // Resizing the native window stands in for the user. Events are processed after each step so
  // that both sizes reach the widget; the single notice is then the kit's doing.
  handle->resize(400, 300);
  QCoreApplication::processEvents();
  handle->resize(420, 310);
  QCoreApplication::processEvents();
  EXPECT_EQ(count(), 1);          // one notice while one waits
  w->Widget()->resize(300, 200);  // the program's own change
  EXPECT_EQ(count(), 0);
  EXPECT_FALSE(w->Minimized());
  w->Widget()->showMinimized();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->Minimized());
  EXPECT_EQ(count(), 1);
}

class RangeTable : public ZafTable {
 public:
  using ZafTable::ZafTable;
  // Counts first and then passes the event on, so the table still behaves as usual.
  ZafEventType Event(const ZafEventStruct& e) override {
    if (e.type == S_SCROLL_RANGE) ++rangeEvents;
    return ZafTable::Event(e);
  }
  int rangeEvents = 0;
};

TEST_F(KitNotificationTest, ATableIsToldWhenItsScrollRangesChange) {
  auto* w = new ZafWindow(0, 0, 300, 200);
  zafWindowManager->Add(w);
  auto* table = new RangeTable(0, 0, 20, 5);
  w->Add(table);
  // Row contents do not matter here; the 200 rows alone outgrow a table 120 pixels high.
  table->loadRow = [](ZafTableRecord&) { return 0; };
  table->Widget()->resize(200, 120);
  for (int c = 0; c < 6; ++c) table->SetColumnLabel(c, "Kolumn " + std::to_string(c));
  table->SetRowCount(200);
  // Pending Qt events are enough for the notice to arrive; the kit's queue is not drained in this
  // test.
  QCoreApplication::processEvents();
  EXPECT_GT(table->rangeEvents, 0);
  int minimum, maximum, position;
  table->ScrollRange(false, minimum, maximum, position);
  EXPECT_GT(maximum, 0);
  // The end of the range must be reachable: the position read back equals the maximum and is not
  // cut short.
  table->SetScrollPosition(false, maximum);
  table->ScrollRange(false, minimum, maximum, position);
  EXPECT_EQ(position, maximum);
}

}  // namespace
