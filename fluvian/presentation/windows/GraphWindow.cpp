/*
 * Shows one graph in a window, drives it by keys and a navigation bar, and prints it. SetView
 * takes the view and gives it two callbacks, one that redisplays the window and one that posts a
 * code to it, so the view can act on the window without knowing its class. Draw paints the view
 * through a canvas on the display, and PrintGraph paints it through a canvas on the shared
 * printer. The bar's buttons hold a plain pointer to the view, so the view must live as long as
 * they can be clicked.
 */
#include "fluvian/presentation/windows/GraphWindow.h"

#include "fluvian/presentation/GraphKitCanvas.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/kit/ZafChooser.h"

namespace {

// The navigation bar, in order: caption slot or bitmap, value; -1 values are the two
// plain buttons, which send their event.
struct NavButton {
  int slot;
  const char* bitmap;
  int value;
  bool timeGraphOnly;
};
// The values are the cases of GraphNavigate, so the two must change together. Only value 0 has
// timeGraphOnly false and so stays on the bar of a scatter graph.
constexpr NavButton kNavButtons[] = {
    {333, nullptr, 0, false},
    {334, nullptr, 1, true},
    {-1, "ARROW_DOUBLE_LEFT_16_32", 2, true},
    {-1, "ARROW_LEFT_16_16", 3, true},
    {-1, "ARROW_RIGHT_16_16", 4, true},
    {-1, "ARROW_DOUBLE_RIGHT_16_32", 5, true},
    {335, nullptr, 6, true},
    {-1, "PLUS_16_16", 7, true},
    {-1, "MINUS_16_16", 8, true},
};

}  // namespace

GraphWindow::GraphWindow() : ZafWindow(11, 11, 780, 420) {
  if (ZafWindow* main = MainWin()) SetOwner(main);
  Add(new ZafTitle(""));
  Add(new ZafBorder);
  Add(new ZafMaximizeButton);
  Add(new ZafSystemButton);
  if (WindowManager) WindowManager->CenterWindow(this);
  int l, t, w, h;
  PixelRegion(l, t, w, h);
  SetPixelRegion(l, 0, w, h);
  SetMaximized(true);
  // Without a display the id stays 0, which the destructor takes as nothing to free and Draw as a
  // reason to use ArialFontId.
  if (zafDisplay) textFont_ = zafDisplay->RegisterFont("arial", 8);
}

GraphWindow::~GraphWindow() {
  if (zafDisplay && textFont_) zafDisplay->FreeFont(textFont_);
}

void GraphWindow::SetView(std::unique_ptr<GraphView> view) {
  view_ = std::move(view);
  if (!view_) return;
  view_->SetRedraw([this] { ZafWindow::Event(ZafEvent(S_REDISPLAY)); });
  view_->SetPostEvent([this](int code) { PostTo(this, code); });
}

ZafEventType GraphWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_CANCEL:
    case EV_DONE:
      PostClose(this);
      return event.type;
    case S_SIZE:
    case -200: {
      const ZafEventType ccode = ZafWindow::Event(event);
      // The base class takes the new size first, then the redisplay runs; the code returned is
      // still that of the size event.
      Event(ZafEvent(EV_REDISPLAY));
      return ccode;
    }
    case EV_OK:
      return event.type;
    case EV_GRAPH_KEY_HELP:
      ShowMessage(LangText(LANG_GRAPH_KEYS), true, ICON_EXCLAMATION);
      return event.type;
    case E_KEY:
      // Keys act when they are released, and only keys pressed here: the release of an Esc
      // whose press closed another window lands on this one when it takes the focus.
      if (event.keyDown) {
        // One key is remembered at a time: press A, press B, release A does nothing, and releasing
        // B then acts.
        pressedKey_ = event.key;
      } else if (event.key == pressedKey_) {
        pressedKey_ = 0;
        if (view_) view_->HandleKey(0x400, event.key);
      }
      return ZafWindow::Event(event);
    default:
      return ZafWindow::Event(event);
  }
}

ZafEventType GraphWindow::Draw(const ZafEventStruct&, ZafEventType ccode) {
  int width, height;
  ClientSize(width, height);
  if (!view_ || !zafDisplay || !zafDisplay->Drawing() || !Client()) return ccode;
  // The corners are inclusive: a client area of 780 by 420 gives 0, 0, 779, 419.
  const GraphRect region{0, 0, width - 1, height - 1};
  GraphKitCanvas canvas(*zafDisplay, ZAF_FONT_DIALOG, textFont_ ? textFont_ : ArialFontId);
  DrawGraph(*view_, canvas, region, region, GetGraphBackgroundIndex(), Minimized());
  return ccode;
}

GraphToolButton::GraphToolButton(const std::string& caption, int value, GraphView* view)
    : ZafButton(0, 0, 7, 1, "", BTN_PUSH, value), view_(view) {
  std::string text;
  char key;
  int index;
  SplitHotKey(caption, text, key, index);
  SetText(text);
  SetHotKey(key, index);
  SetUserFunction(GraphNavigate);
}

void GraphToolButton::Activate() {
  if (!Disabled()) CallUserFunction(N_SELECT);
}

// A button without a view, another kind of object or another notification is ignored, so buttons
// may be built before there is a view.
ZafEventType GraphNavigate(ZafWindowObject* button, ZafEventStruct&, ZafEventType ccode) {
  auto* b = dynamic_cast<GraphToolButton*>(button);
  if (ccode != N_SELECT || !b || !b->View()) return 0;
  GraphView& v = *b->View();
  switch (b->Value()) {
    case 0:
      PrintGraph(v, b->RootWindow());
      break;
    case 1:
      v.Home();
      break;
    case 2:
      v.PageLeft();
      break;
    case 3:
      v.StepLeft();
      break;
    case 4:
      v.StepRight();
      break;
    case 5:
      v.PageRight();
      break;
    case 6:
      v.End();
      break;
    case 7:
      v.ZoomIn();
      break;
    case 8:
      v.ZoomOut();
      break;
    default:
      break;
  }
  return 0;
}

// A null view counts as a time graph and gets the full bar. The caller receives a new bar that is
// not yet added to a window.
ZafToolBar* BuildNavigationBar(GraphView* view) {
  auto* bar = new ZafToolBar(0, 0, 0, 0);
  const bool scatter = view && (view->Flags() & GRAPH_SCATTER);
  for (const NavButton& n : kNavButtons) {
    if (scatter && n.timeGraphOnly) continue;
    auto* b = new GraphToolButton(n.slot >= 0 ? LangText(n.slot) : "", n.value, view);
    // A button with a bitmap takes the bitmap's name as its ID, the others their value: print is
    // GPH_NAV_0, end is GPH_NAV_6.
    b->SetStringID(n.bitmap ? n.bitmap : "GPH_NAV_" + std::to_string(n.value));
    if (n.bitmap && AppPersistence)
      if (const ZafBitmapData* image = AppPersistence->Bitmap(n.bitmap)) b->SetBitmap(image);
    bar->Add(b);
  }
  struct Plain {
    int slot, code;
    const char* name;
  };
  // Unlike the GraphToolButtons, these carry an event code as their value, and GraphWindow::Event
  // has a case for each.
  const Plain plain[] = {{548, EV_GRAPH_KEY_HELP, "GPH_NAV_HELP"}, {549, EV_DONE, "GPH_NAV_RETURN"}};
  for (const Plain& p : plain) {
    if (scatter && p.code == EV_GRAPH_KEY_HELP) continue;
    auto* b = new ZafButton(0, 0, 7, 1, "", BTN_PUSH, p.code);
    b->SetStringID(p.name);
    SetButtonCaption(b, LangText(p.slot));
    bar->Add(b);
  }
  return bar;
}

ZafPrinter& GraphPrinterObject() {
  static ZafPrinter printer;
  return printer;
}

namespace {

// The first size of the list at which "OOOOO" is at most `limit` dots wide, else 6.
int FitFont(ZafPrinter& printer, std::initializer_list<int> points, int limit) {
  // Each font is set on the printer just long enough to be measured. One that is too wide is freed
  // at once; the returned one is the caller's to free.
  for (int size : points) {
    const int id = zafDisplay->RegisterFont("Helvetica", size);
    const int old = printer.SetFont(id);
    const int width = printer.TextWidth("OOOOO");
    printer.SetFont(old);
    if (width <= limit) return id;
    zafDisplay->FreeFont(id);
  }
  return zafDisplay->RegisterFont("Helvetica", 6);
}

}  // namespace

bool PrintGraph(const GraphView& view, ZafWindow* owner) {
  ZafPrinter& printer = GraphPrinterObject();
  printer.SetLandscape();
  // The display is needed even on paper, because FitFont registers its fonts there.
  if (!view.HasAnyPlot() || !zafDisplay) return false;
  ZafPrintOptions options;  // one copy of the one page
  if (!ZafChoosers().Print(owner, printer, options)) return false;
  // The printer lives as long as the program, and a printer that writes a file takes
  // its presets without a dialog: a file chosen for this print must not silently take
  // every later print too.
  struct ForgetFile {
    ZafPrinter& printer;
    ~ForgetFile() { printer.ForgetOutputFile(); }
  } forget{printer};
  printer.SetMarginsZero();
  if (!printer.BeginJob("Print Tavro Graph")) {
    ZafErrorReport("Error", "Unable to initialize print job.");
    return false;
  }
  const int R = printer.Resolution();
  // With a resolution of 600, five letters may take 300 dots in the small font and 450 in the
  // large. Multiplying by 3 before dividing keeps the rounding small.
  const int small = FitFont(printer, {12, 10, 8, 6}, R / 2);
  const int large = FitFont(printer, {16, 14, 12, 10, 8, 6}, 3 * R / 4);
  const ZafPrinterMetrics m = printer.Metrics();
  GraphPage page;
  page.physicalWidth = m.physicalWidth;
  page.physicalHeight = m.physicalHeight;
  page.printableWidth = m.printableWidth;
  page.printableHeight = m.printableHeight;
  page.offsetX = m.offsetX;
  page.offsetY = m.offsetY;
  page.resolution = R;
  GraphKitCanvas canvas(printer, large, small);
  // A count of 0 or less still prints once. NewPage only separates copies, so 3 copies call it
  // twice.
  for (int copy = 0; copy < std::max(1, options.copies); ++copy) {
    if (copy > 0) printer.NewPage();
    DrawGraphOnPrinter(view, canvas, page);
  }
  const bool ok = printer.EndJob();
  zafDisplay->FreeFont(small);
  zafDisplay->FreeFont(large);
  if (!ok) ZafErrorReport("Error", "Unable to finish the print job.");
  return ok;
}
