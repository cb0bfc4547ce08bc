/*
 * Passes canvas calls on to a kit drawing surface and adds two things itself: dotted lines, cut
 * into short pieces, and nested clips, kept on a stack because the surface is handed one rectangle
 * at a time. The surface is held by reference, so it must outlive the canvas. For printing, the
 * page measurements come from the Qt printer's layout.
 */
#include "fluvian/presentation/GraphKitCanvas.h"

#include <QPrinter>
#include <cmath>

#include "platform/kit/ZafKit.h"

GraphKitCanvas::GraphKitCanvas(ZafDrawSurface& surface, int titleFont, int textFont)
    : surface_(surface), titleFont_(titleFont), textFont_(textFont) {}

void GraphKitCanvas::SetColour(int colour) { surface_.SetForeground(colour); }

void GraphKitCanvas::SetFont(int font) { surface_.SetFont(font == GRAPH_FONT_TITLE ? titleFont_ : textFont_); }

int GraphKitCanvas::TextWidth(const std::string& text) { return surface_.TextWidth(text); }

int GraphKitCanvas::TextHeight(const std::string&) { return surface_.TextHeight(); }

void GraphKitCanvas::Text(int x, int y, const std::string& text) { surface_.Text(x, y, text); }

void GraphKitCanvas::Line(int x1, int y1, int x2, int y2, int width) {
  if (!dotted_) return surface_.Line(x1, y1, x2, y2, width);
  // Dots of two pixels two pixels apart, along the line.
  const double length = std::hypot(double(x2 - x1), double(y2 - y1));
  // Both ends are the same pixel here; the loop below would draw nothing for a zero length.
  if (length < 1) return surface_.Line(x1, y1, x2, y2, width);
  // A 9-pixel line gives dots from 0 to 2, 4 to 6 and 8 to 9: the last one is cut at the end
  // point.
  for (double at = 0; at < length; at += 4) {
    const double to = std::min(at + 2, length);
    surface_.Line(int(std::lround(x1 + (x2 - x1) * at / length)), int(std::lround(y1 + (y2 - y1) * at / length)),
                  int(std::lround(x1 + (x2 - x1) * to / length)), int(std::lround(y1 + (y2 - y1) * to / length)),
                  width);
  }
}

void GraphKitCanvas::Rectangle(const GraphRect& r) { surface_.Rectangle(r.left, r.top, r.right, r.bottom, 1, false); }

void GraphKitCanvas::Fill(const GraphRect& r, int colour) {
  if (colour == GRAPH_WINDOW_BACKGROUND) return surface_.Fill(r.left, r.top, r.right, r.bottom);
  // The old background is put back so that a later fill with GRAPH_WINDOW_BACKGROUND still finds
  // it.
  const int old = surface_.SetBackground(colour);
  surface_.Fill(r.left, r.top, r.right, r.bottom);
  surface_.SetBackground(old);
}

void GraphKitCanvas::PushClip(const GraphRect& r) {
  clips_.push_back(r);
  surface_.SetClip(r.left, r.top, r.right, r.bottom);
}

void GraphKitCanvas::PopClip() {
  // A pop without a push is harmless: the clip is just cleared.
  if (!clips_.empty()) clips_.pop_back();
  if (clips_.empty())
    surface_.ClearClip();
  else
    surface_.SetClip(clips_.back().left, clips_.back().top, clips_.back().right, clips_.back().bottom);
}

GraphPage GraphPageOf(ZafPrinter& printer) {
  GraphPage page;
  QPrinter* p = printer.Printer();
  const int dpi = p->resolution();
  const QRect full = p->pageLayout().fullRectPixels(dpi);
  const QRect paint = p->pageLayout().paintRectPixels(dpi);
  page.physicalWidth = full.width();
  page.physicalHeight = full.height();
  page.printableWidth = paint.width();
  page.printableHeight = paint.height();
  // Halving the difference treats opposite margins as equal.
  page.offsetX = (full.width() - paint.width()) / 2;
  page.offsetY = (full.height() - paint.height()) / 2;
  page.resolution = dpi;
  return page;
}
