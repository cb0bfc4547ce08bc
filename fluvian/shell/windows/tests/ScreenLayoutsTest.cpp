// Every layout of "ui.znc" opened at its own size on the screen this test runs on (the
// build runs it on a 640 by 480 and on a 1024 by 768 offscreen screen): the window lies
// inside the screen's available area, everything in it can be brought onto the screen,
// and a heading over a list starts where the list's rows do.
#include <QAbstractScrollArea>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>

#include "fluvian/shell/windows/MainWindow.h"
#include "fluvian/shell/windows/tests/ShellTestSupport.h"
#include "platform/testsupport/WindowDriver.h"

namespace {

class ScreenLayoutsTest : public ShellTest {
 protected:
  // The window a layout makes; the main window with the bars its code adds.
  ZafWindow* Make(const std::string& name, const zaf::LayoutNode& node) {
    if (name == "MAIN_WIN") return new MainWindow();
    ZafWindowObject* object = persistence_->Create(node);
    if (auto* window = dynamic_cast<ZafWindow*>(object)) return window;
    delete object;
    return nullptr;
  }
};

QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Where a child lies that the screen does not show: a widget outside the area, or outside
// the reach of the scrolled area that holds it. Lists, tables and texts scroll their own
// rows; scrolled areas and child-window areas are looked into.
void Unreachable(const QWidget* w, const QRect& area, std::vector<std::string>& faults) {
  for (const QObject* o : w->children()) {
    const auto* child = qobject_cast<const QWidget*>(o);
    if (!child || !child->isVisible() || child->isWindow()) continue;
    const QString name = child->objectName().isEmpty() ? child->metaObject()->className() : child->objectName();
    if (const auto* scroll = qobject_cast<const QScrollArea*>(child); scroll && scroll->widget()) {
      if (!area.contains(OnScreen(scroll->viewport())))
        faults.push_back("the scrolled area " + name.toStdString() + " runs off the screen");
      // What the area holds is reached by scrolling when it lies inside the area's content.
      const QWidget* content = scroll->widget();
      for (const QWidget* inner : content->findChildren<QWidget*>()) {
        if (!inner->isVisibleTo(content) || inner->isWindow()) continue;
        const QRect r(inner->mapTo(content, QPoint(0, 0)), inner->size());
        if (!content->rect().contains(r))
          faults.push_back(inner->metaObject()->className() +
                           std::string(" lies beyond the reach of its scrolled area"));
      }
      continue;
    }
    if (!area.contains(OnScreen(child)))
      faults.push_back(name.toStdString() + " lies off the screen at " + std::to_string(OnScreen(child).x()) + "," +
                       std::to_string(OnScreen(child).y()) + " " + std::to_string(child->width()) + "x" +
                       std::to_string(child->height()));
    if (qobject_cast<const QMdiArea*>(child)) {
      for (QMdiSubWindow* sub : static_cast<const QMdiArea*>(child)->subWindowList())
        if (sub->isVisible() && !area.contains(OnScreen(sub)))
          faults.push_back("the child window " + sub->windowTitle().toStdString() + " runs off the screen at " +
                           std::to_string(OnScreen(sub).x()) + "," + std::to_string(OnScreen(sub).y()) + " " +
                           std::to_string(sub->width()) + "x" + std::to_string(sub->height()));
      continue;
    }
    if (qobject_cast<const QAbstractScrollArea*>(child)) continue;
    Unreachable(child, area, faults);
  }
}

TEST_F(ScreenLayoutsTest, EveryWindowFitsTheScreenOrScrollsToWhatItHolds) {
  const QRect area = zafDisplay->AvailableArea();
  SCOPED_TRACE(std::to_string(area.width()) + "x" + std::to_string(area.height()));
  int opened = 0;
  for (const auto& [name, node] : storage_->File().objects) {
    SCOPED_TRACE(name);
    ZafWindow* window = Make(name, node);
    if (!window) continue;
    zafWindowManager->Add(window);
    ++opened;
    QWidget* frame = window->Widget();
    ASSERT_TRUE(frame && frame->isVisible());
    const QRect outer = frame->frameGeometry();
    EXPECT_TRUE(area.contains(outer)) << "the window lies at " << outer.x() << "," << outer.y() << " " << outer.width()
                                      << "x" << outer.height();
    // A layout that fits takes the size it was laid out in, in cells.
    const long cols = node.Number("size", 0, 0), lines = node.Number("size", 0, 1);
    if (!qobject_cast<QMdiArea*>(window->Client()) && cols * zafDisplay->CellWidth() < area.width() &&
        lines * zafDisplay->CellHeight() < area.height() - 25) {
      // (A child on the last line adds a little room below it.)
      EXPECT_GE(window->Client()->width(), cols * zafDisplay->CellWidth());
      EXPECT_LT(window->Client()->width(), (cols + 1) * zafDisplay->CellWidth());
      EXPECT_GE(window->Client()->height(), lines * zafDisplay->CellHeight());
      EXPECT_LT(window->Client()->height(), (lines + 1) * zafDisplay->CellHeight());
    }
    std::vector<std::string> faults;
    Unreachable(frame, area, faults);
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
    zafWindowManager->Subtract(window);
    delete window;
  }
  EXPECT_GT(opened, 80);
}

// The frames the window pattern draws between a layout's "UL<n>_BTN" and "LR<n>_BTN"
// anchors hold their children whole: no child crosses a frame's edge.
TEST_F(ScreenLayoutsTest, NoChildCrossesTheEdgeOfAFrame) {
  const int cw = zafDisplay->CellWidth(), ch = zafDisplay->CellHeight();
  for (const auto& [name, node] : storage_->File().objects) {
    for (int n = 1; n <= 4; ++n) {
      const zaf::LayoutNode* ul = node.Find("UL" + std::to_string(n) + "_BTN");
      const zaf::LayoutNode* lr = node.Find("LR" + std::to_string(n) + "_BTN");
      if (!ul || !lr) continue;
      SCOPED_TRACE(name + " frame " + std::to_string(n));
      const int top = ul->Number("at", 0, 1) == 0 ? ch / 2 : int(ul->Number("at", 0, 1)) * ch;
      const QRect frame(QPoint(int(ul->Number("at", 0, 0)) * cw, top),
                        QPoint(int(lr->Number("at", 0, 0)) * cw, int(lr->Number("at", 0, 1)) * ch));
      ZafWindow* window = Make(name, node);
      ASSERT_TRUE(window);
      for (QObject* o : window->Client()->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (!child || child->isHidden()) continue;
        bool anchor = false;
        for (const char* corner : {"UL", "LR"})
          for (int k = 1; k <= 4; ++k)
            if (ZafWindowObject* a = window->GetObject(corner + std::to_string(k) + "_BTN"))
              anchor = anchor || a->Widget() == child;
        if (anchor) continue;
        const QRect r = child->geometry();
        EXPECT_TRUE(frame.contains(r) || !frame.intersects(r))
            << child->objectName().toStdString() << " " << child->metaObject()->className() << " at " << r.x() << ","
            << r.y() << " " << r.width() << "x" << r.height() << " crosses the frame's edge";
      }
      delete window;
    }
  }
}

// A heading is a fixed-pitch prompt right above a fixed-pitch list at the same column:
// its first character stands over the first character of the rows.
TEST_F(ScreenLayoutsTest, HeadingsStartWhereTheirListsRowsStart) {
  int headings = 0;
  for (const auto& [name, node] : storage_->File().objects) {
    for (const zaf::LayoutNode& list : node.children) {
      if (list.className != "ZafVtList" || list.Text("font") != "fixed") continue;
      for (const zaf::LayoutNode& heading : node.children) {
        if (heading.className != "ZafPrompt" || heading.Text("font") != "fixed" ||
            heading.Number("at", -1, 0) != list.Number("at", -2, 0) ||
            heading.Number("at", -1, 1) != list.Number("at", -2, 1) - 1)
          continue;
        SCOPED_TRACE(name + " " + heading.name);
        ++headings;
        ZafWindow* window = Make(name, node);
        ASSERT_TRUE(window);
        zafWindowManager->Add(window);
        window->Get<ZafPrompt>(heading.name)->SetText("0123 Heading");
        auto* rows = window->Get<ZafVtList>(list.name);
        auto* row = new ZafWindowObject(0, 0, 19, 1);
        row->SetText("0123 Row");
        rows->Add(row);
        QApplication::processEvents();
        const int headingInk = testsupport::FirstInkColumn(window->Get<ZafPrompt>(heading.name)->Widget());
        const int rowInk = testsupport::FirstInkColumn(static_cast<QListView*>(rows->Widget())->viewport());
        EXPECT_GE(headingInk, 0);
        EXPECT_LE(std::abs(headingInk - rowInk), 2) << "heading at " << headingInk << ", rows at " << rowInk;
        zafWindowManager->Subtract(window);
        delete window;
      }
    }
  }
  EXPECT_GT(headings, 0);
}

}  // namespace
