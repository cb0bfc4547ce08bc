#pragma once
// The window that shows one graph: the chart, its navigation bar, its keys, printing on
// one landscape page and the private codes the window answers.
#include <memory>

#include "fluvian/presentation/GraphView.h"
#include "platform/kit/ZafKit.h"

// Private codes of the graph window.
constexpr int EV_DONE = EV_GRAPH_DONE;    // the view's Esc and the return button
constexpr int EV_GRAPH_KEY_HELP = 10591;  // the help button: the key summary

class GraphWindow : public ZafWindow {
 public:
  GraphWindow();
  ~GraphWindow() override;
  const char* ClassName() const override { return "GraphWindow"; }

  // Takes the view; the window draws it in its client area and redraws it when it moves.
  void SetView(std::unique_ptr<GraphView> view);
  GraphView* View() const { return view_.get(); }

  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

 private:
  std::unique_ptr<GraphView> view_;
  int textFont_ = 0;
  int pressedKey_ = 0;  // the key last pressed in this window, until its release
};

// A navigation button: its clicks drive its view through GraphNavigate.
class GraphToolButton : public ZafButton {
 public:
  GraphToolButton(const std::string& caption, int value, GraphView* view);
  GraphView* View() const { return view_; }
  // The user function is told; the value names the operation and is posted nowhere.
  void Activate() override;

 private:
  GraphView* view_;
};

// What a navigation button's value does to its view on the select notification: 0 print,
// 1 home, 2 page left, 3 step left, 4 step right, 5 page right, 6 end, 7 zoom in,
// 8 zoom out. Answers 0.
ZafEventType GraphNavigate(ZafWindowObject* button, ZafEventStruct& event, ZafEventType ccode);

// The navigation bar of a graph window on the view: every button for a time graph, print
// and return for a scatter graph.
ZafToolBar* BuildNavigationBar(GraphView* view);

// The program's one graph printer (landscape, no margins once printed on).
ZafPrinter& GraphPrinterObject();
// Prints the view on one page per copy the print dialog gives; nothing without a plot
// or when the dialog is cancelled. False when nothing was printed.
bool PrintGraph(const GraphView& view, ZafWindow* owner);
