#pragma once
// The graph's drawing on the GUI kit's surfaces: a window's display or a printer page.
#include <vector>

#include "fluvian/presentation/GraphDraw.h"

class ZafDrawSurface;
class ZafPrinter;

class GraphKitCanvas : public GraphCanvas {
 public:
  // titleFont: the kit's font 1 on screen, the large font on paper; textFont: the arial
  // font that start-up registers, or the small printer font.
  GraphKitCanvas(ZafDrawSurface& surface, int titleFont, int textFont);
  void SetColour(int colour) override;
  void SetFont(int font) override;
  int TextWidth(const std::string& text) override;
  int TextHeight(const std::string& text) override;
  void Text(int x, int y, const std::string& text) override;
  void Line(int x1, int y1, int x2, int y2, int width) override;
  void SetDotted(bool dotted) override { dotted_ = dotted; }
  void Rectangle(const GraphRect& r) override;
  void Fill(const GraphRect& r, int colour) override;
  void PushClip(const GraphRect& r) override;
  void PopClip() override;

 private:
  ZafDrawSurface& surface_;
  int titleFont_, textFont_;
  bool dotted_ = false;
  std::vector<GraphRect> clips_;
};

// The page of a printer whose job has begun, as the graph's printer drawing measures it.
GraphPage GraphPageOf(ZafPrinter& printer);
