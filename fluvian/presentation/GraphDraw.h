#pragma once
// Drawing of a GraphView on the screen: titles, sample legend, framed plot area with
// value axes, the time axis (or a scatter graph's x axis) and the data, through a small
// drawing interface that the GUI kit's surfaces and the tests' recorder implement.
#include <string>

#include "fluvian/presentation/GraphView.h"

// The kit's logical colours that the graph uses.
enum GraphColour : int {
  GRAPH_BLACK = 0,
  GRAPH_DARK_BLUE = 1,
  GRAPH_DARK_GREEN = 2,
  GRAPH_DARK_RED = 4,
  GRAPH_LIGHT_GREY = 7,
  GRAPH_DARK_GREY = 8,
  GRAPH_BLUE = 9,
  GRAPH_RED = 12,
  GRAPH_YELLOW = 14,
  GRAPH_WHITE = 15,
  GRAPH_WINDOW_BACKGROUND = -1,  // the window's own background
};

enum GraphFont : int { GRAPH_FONT_TITLE = 1, GRAPH_FONT_TEXT = 2 };

struct GraphRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const GraphRect&) const = default;
};

class GraphCanvas {
 public:
  virtual ~GraphCanvas() = default;
  virtual void SetColour(int colour) = 0;
  virtual void SetFont(int font) = 0;
  // Sizes in the current font; texts are Windows-1252.
  virtual int TextWidth(const std::string& text) = 0;
  virtual int TextHeight(const std::string& text) = 0;
  // Writes with the text's top left corner at (x, y).
  virtual void Text(int x, int y, const std::string& text) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, int width) = 0;
  // Dotted lines until switched back (the printer's failed-sample marks).
  virtual void SetDotted(bool dotted) = 0;
  virtual void Rectangle(const GraphRect& r) = 0;
  virtual void Fill(const GraphRect& r, int colour) = 0;
  // Clipping nests: PopClip restores the clip that PushClip found.
  virtual void PushClip(const GraphRect& r) = 0;
  virtual void PopClip() = 0;
};

// "Graph Background Index": 0 black, 1 light grey; 2 and above as 0.
int GraphBackgroundIndex(uint32_t setting);
// The same of the program's setting.
int GetGraphBackgroundIndex();
// The plot colour of a slot on the screen.
int PlotPalette(int slot, int backgroundIndex);
// An axis value in the form its axis's magnitude calls for.
std::string FormatAxisLabel(double value, double magnitude);
// A graph time in the kit's formats: %H %M %a %b %d %Y (English month and day words).
std::string FormatGraphTime(const GraphTime& t, const char* format);

// Draws the view. drawing: the region the drawing bracket gives; view: the view's own
// region. Nothing is drawn while the window is minimised.
void DrawGraph(const GraphView& view, GraphCanvas& canvas, const GraphRect& drawing, const GraphRect& region,
               int backgroundIndex, bool minimised = false);

// What the printer reports of its page, in device pixels.
struct GraphPage {
  int physicalWidth = 0, physicalHeight = 0;
  int printableWidth = 0, printableHeight = 0;
  int offsetX = 0, offsetY = 0;
  int resolution = 300;  // dots per inch
};
// The page area the chart fills.
GraphRect GraphPageArea(const GraphPage& page);
// Draws the view on one printer page (between the page's start and end). The canvas's
// fonts are the printer's: GRAPH_FONT_TITLE the large one, GRAPH_FONT_TEXT the small one.
void DrawGraphOnPrinter(const GraphView& view, GraphCanvas& canvas, const GraphPage& page);
