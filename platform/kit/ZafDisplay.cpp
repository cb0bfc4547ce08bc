/*
 * Draws in pixels through a QPainter that is bound only while a paint or a print job runs, drives
 * a printer through the same drawing calls, and builds the kit's message window and the tables
 * that create objects from layouts. Callers name colours and fonts by number; the numbers are
 * looked up in the maps of the one global display, for screen and paper alike. Drawing calls made
 * while no painter is bound do nothing, so a print job must start with BeginJob and end with
 * EndJob. Layout sizes are in cells, which the display derives from the application font and the
 * windows turn into pixels.
 */
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>

#include "platform/kit/ZafChooser.h"
#include "platform/kit/ZafKit.h"
#include "platform/system/TextCodec.h"

using platform::FromCp1252;
using platform::ToCp1252;

namespace {
// The standard 16-colour palette.
const QRgb kPalette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                           0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Works before the display exists too: the 16 palette colours are then served from the table here,
// and other numbers come out black, as ColorOf gives for a number it does not hold.
QColor Colour(int id) {
  if (zafDisplay) return zafDisplay->ColorOf(id);
  return id >= 0 && id < 16 ? QColor(kPalette[id]) : QColor(Qt::black);
}

QFont FontFor(int id) { return zafDisplay ? zafDisplay->FontOf(id) : QApplication::font(); }

// Takes the corners in either order and includes both: 10, 5, 2, 9 gives x from 2 to 10, nine
// pixels wide, and y from 5 to 9.
QRect Span(int left, int top, int right, int bottom) {
  return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
               QPoint(std::max(left, right), std::max(top, bottom)));
}
}  // namespace

// --------------------------------------------------------------------------------------
void ZafDrawSurface::Bind(QPainter* painter) {
  // A font chosen while no painter was bound is only a number in font_, so it is put on the new
  // painter here. Without this the first text would come out in the painter's own font.
  painter_ = painter;
  if (painter_) painter_->setFont(FontFor(font_));
}

void ZafDrawSurface::Unbind() { painter_ = nullptr; }

// The old number is returned so that a caller can put it back after drawing. The pen itself is
// made from foreground_ in the drawing calls, so nothing needs to reach the painter here.
int ZafDrawSurface::SetForeground(int colour) {
  int old = foreground_;
  foreground_ = colour;
  return old;
}

int ZafDrawSurface::SetBackground(int colour) {
  int old = background_;
  background_ = colour;
  return old;
}

// Unlike a colour, the font must go to the painter at once, because Text and the measuring methods
// read it back from there. With no painter bound, Bind does this later.
int ZafDrawSurface::SetFont(int fontId) {
  int old = font_;
  font_ = fontId;
  if (painter_) painter_->setFont(FontFor(fontId));
  return old;
}

void ZafDrawSurface::Line(int x1, int y1, int x2, int y2, int width) {
  if (!painter_) return;
  painter_->setPen(QPen(Colour(foreground_), width));
  painter_->drawLine(x1, y1, x2, y2);
}

void ZafDrawSurface::FocusRectangle(int left, int top, int right, int bottom) {
  if (!painter_) return;
  // This pen has Qt's default black, not foreground_. The corners are used as given, without Span,
  // so left and top must be the smaller ones.
  painter_->setPen(QPen(Qt::DotLine));
  painter_->drawRect(left, top, right - left, bottom - top);
}

void ZafDrawSurface::Rectangle(int left, int top, int right, int bottom, int width, bool fill) {
  if (!painter_) return;
  QRect r = Span(left, top, right, bottom);
  // The inside is filled before the outline is drawn, so the outline stays on top. A width of 0
  // with fill set gives a plain filled area without an edge.
  if (fill) painter_->fillRect(r, Colour(background_));
  // QPainter draws an outline one pixel beyond the size it is given, hence the minus one: for left
  // 0 and right 9 the span is 10 wide, and a rectangle of 9 puts a one-pixel edge on columns 0 and
  // 9.
  if (width > 0) {
    painter_->setPen(QPen(Colour(foreground_), width));
    painter_->setBrush(Qt::NoBrush);
    // The rectangle covers left..right and top..bottom inclusive.
    painter_->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
  }
}

void ZafDrawSurface::Fill(int left, int top, int right, int bottom) {
  if (painter_) painter_->fillRect(Span(left, top, right, bottom), Colour(background_));
}

// The numbers are x, y pairs, and fewer than two points draw nothing. A last x without its y is
// left out: five numbers give two points. QPainter joins the last point to the first by itself.
void ZafDrawSurface::Polygon(const std::vector<int>& xy, bool fill) {
  if (!painter_ || xy.size() < 4) return;
  QPolygon poly;
  for (size_t i = 0; i + 1 < xy.size(); i += 2) poly << QPoint(xy[i], xy[i + 1]);
  painter_->setPen(QPen(Colour(foreground_), 1));
  painter_->setBrush(fill ? QBrush(Colour(background_)) : QBrush(Qt::NoBrush));
  painter_->drawPolygon(poly);
  // The brush stays on the painter after the call, and FocusRectangle draws with whatever brush is
  // set. A leftover one would fill the inside of the next focus rectangle.
  painter_->setBrush(Qt::NoBrush);
}

void ZafDrawSurface::Ellipse(int left, int top, int right, int bottom, bool fill) {
  if (!painter_) return;
  painter_->setPen(QPen(Colour(foreground_), 1));
  painter_->setBrush(fill ? QBrush(Colour(background_)) : QBrush(Qt::NoBrush));
  painter_->drawEllipse(Span(left, top, right, bottom));
  painter_->setBrush(Qt::NoBrush);
}

// The caller gives the top of the line, but QPainter wants the baseline, so the ascent is added:
// top 10 with an ascent of 12 draws at y 22.
void ZafDrawSurface::Text(int left, int top, const std::string& text) {
  if (!painter_) return;
  painter_->setPen(Colour(foreground_));
  QFontMetrics fm(painter_->font());
  painter_->drawText(left, top + fm.ascent(), FromCp1252(text));
}

// Measures with the bound painter's font and device, so on a printer the width is in printer
// pixels, the units the drawing calls use there. With nothing bound it measures the chosen font
// for the screen.
int ZafDrawSurface::TextWidth(const std::string& text) const {
  QFontMetrics fm(painter_ ? painter_->font() : FontFor(font_), painter_ ? painter_->device() : nullptr);
  return fm.horizontalAdvance(FromCp1252(text));
}

int ZafDrawSurface::TextHeight() const {
  QFontMetrics fm(painter_ ? painter_->font() : FontFor(font_), painter_ ? painter_->device() : nullptr);
  return fm.height();
}

// A new clip replaces the one before it instead of being cut with it, so nested areas must be
// worked out by the caller.
void ZafDrawSurface::SetClip(int left, int top, int right, int bottom) {
  if (painter_) painter_->setClipRect(Span(left, top, right, bottom));
}

void ZafDrawSurface::ClearClip() {
  if (painter_) painter_->setClipping(false);
}

void ZafDrawSurface::Indicator(bool radio, bool checked, bool down, int left, int top) {
  // The style and palette belong to the application object, so the native look cannot be drawn
  // without it, even when a painter is bound.
  if (!painter_ || !qApp) return;
  QStyleOptionButton option;
  option.rect = QRect(left, top, 13, 13);
  // The state flags alone tell the style which picture to draw: State_On or State_Off for the
  // mark, and State_Sunken on top while the mouse button holds it down.
  option.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
  if (down) option.state |= QStyle::State_Sunken;
  option.palette = QApplication::palette();
  QApplication::style()->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &option,
                                       painter_);
}

void ZafDrawSurface::ButtonFace(int left, int top, int right, int bottom) {
  if (!painter_ || !qApp) return;
  painter_->fillRect(Span(left, top, right, bottom), QApplication::palette().button());
}

// --------------------------------------------------------------------------------------
ZafDisplay::ZafDisplay() {
  // Without an application there is no font to measure, and the cell size keeps the values the
  // class starts with.
  if (qApp) {
    QFontMetrics fm(QApplication::font());
    // Layouts are drawn in cells for a 640 by 480 screen: 100 by 30 cells fill it. A cell
    // is as wide as the dialog font's average character and one line of it high, with a
    // pixel above and below (16 by 6 pixels for the usual 9-point font).
    cellWidth_ = std::max(6, fm.averageCharWidth());
    // The minimum keeps a small font from shrinking the rows: a font 13 pixels high gives 15 and
    // so 16, while one of 17 gives 19.
    cellHeight_ = std::max(16, fm.height() + 2);
  }
}

// The whole primary screen, including what a taskbar covers; AvailableArea leaves that out. With
// no screen the sizes fall back to 640 by 480, the screen the layouts are drawn for.
int ZafDisplay::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 640;
}

int ZafDisplay::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 480;
}

QRect ZafDisplay::AvailableArea() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 640, 480);
}

// Only the start of the name is compared, in lower case, so "Courier" and "COURIER 10" both give
// Courier New. The style hints tell Qt what kind of font to take when the named one is not
// installed.
int ZafDisplay::RegisterFont(const std::string& name, int points) {
  QString lower = QString::fromStdString(name).toLower();
  QFont f;
  if (lower.startsWith("courier")) {
    f = QFont("Courier New", points);
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  } else if (lower.startsWith("arial")) {
    f = QFont("Arial", points);
    f.setStyleHint(QFont::SansSerif);
  } else {
    f = QFont(QString::fromStdString(name), points);
  }
  // Numbers only count up, so the number of a freed font is not handed out again and an old holder
  // cannot end up with somebody else's font.
  int id = nextFont_++;
  fonts_[id] = f;
  return id;
}

// A number still in use after this is no error: FontOf then answers with the application font.
void ZafDisplay::FreeFont(int id) { fonts_.erase(id); }

// Any code but 254 is refused with -1. Passing that -1 on as a colour does no harm, since ColorOf
// answers black for it.
int ZafDisplay::ColorRequest(int code, int red, int green, int blue) {
  if (code != 254) return -1;
  int id = nextColor_++;
  // Only the low eight bits of each part count, so 300 becomes 44 instead of making the QColor
  // invalid.
  colors_[id] = QColor(red & 0xFF, green & 0xFF, blue & 0xFF);
  return id;
}

void ZafDisplay::FreeColor(int id) { colors_.erase(id); }

// Registered fonts are looked up first, so one stored under the number of ZAF_FONT_FIXED would win
// over the built-in fixed font. An unknown number gives the application font.
QFont ZafDisplay::FontOf(int id) const {
  auto it = fonts_.find(id);
  if (it != fonts_.end()) return it->second;
  QFont f = qApp ? QApplication::font() : QFont();
  if (id == ZAF_FONT_FIXED) {
    f.setFamily("Courier New");
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
  }
  return f;
}

QColor ZafDisplay::ColorOf(int id) const {
  // The palette comes before the map, so the numbers 0 to 15 keep their colours whatever has been
  // requested.
  if (id >= 0 && id < 16) return QColor(kPalette[id]);
  auto it = colors_.find(id);
  return it != colors_.end() ? it->second : QColor(Qt::black);
}

namespace {
// Packs red into the lowest byte, the order of a Windows COLORREF and the reverse of the QRgb
// values in kPalette. The fallback highlight 0, 120, 215 becomes 0xD77800.
unsigned ColorRef(const QColor& c) { return unsigned(c.red()) | unsigned(c.green()) << 8 | unsigned(c.blue()) << 16; }
}  // namespace

unsigned ZafDisplay::HighlightColorValue() {
  return ColorRef(qApp ? QApplication::palette().color(QPalette::Highlight) : QColor(0, 120, 215));
}

unsigned ZafDisplay::HighlightTextColorValue() {
  return ColorRef(qApp ? QApplication::palette().color(QPalette::HighlightedText) : QColor(Qt::white));
}

// Binds nothing and does not look at the window: it only tells whether drawing is possible now.
// The painter is bound around the call by whoever handles the paint, as OwnerPaint does for
// buttons, so EndDraw has nothing to release.
bool ZafDisplay::BeginDraw(ZafWindowObject*) { return Drawing(); }

void ZafDisplay::EndDraw() {}

// --------------------------------------------------------------------------------------
ZafPrinter::ZafPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

// A QPainter must be ended before the device it draws on is destroyed, so a job still open is
// closed while printer_ is alive.
ZafPrinter::~ZafPrinter() { EndJob(); }

void ZafPrinter::SetOutputFile(const platform::FilePath& pdfPath) {
  // The format is set outright, so the file is a PDF whatever its name ends in.
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(QString::fromStdString(pdfPath.Utf8()));
}

void ZafPrinter::ForgetOutputFile() {
  // Only PDF output has a file name to forget here; a printer on native output is left as it is.
  if (printer_->outputFormat() == QPrinter::PdfFormat) printer_->setOutputFileName(QString());
}

void ZafPrinter::SetLandscape() { printer_->setPageOrientation(QPageLayout::Landscape); }

bool ZafPrinter::PrintDialog(ZafWindow* owner) {
  // The options live only for this call. The caller learns the yes or no, and the chooser works on
  // this printer directly.
  ZafPrintOptions options;
  return ZafChoosers().Print(owner, *this, options);
}

bool ZafPrinter::BeginJob(const std::string& title) {
  // Only one painter can be active on a printer, so a job still running is finished first. The
  // title is set before begin, because the job takes its name when it starts.
  EndJob();
  printer_->setDocName(FromCp1252(title));
  painter_ = std::make_unique<QPainter>();
  // begin can fail, for example when the output file cannot be opened. The painter is then
  // dropped, so NewPage answers false and drawing calls do nothing.
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    return false;
  }
  // begin has already opened the first page, so NewPage belongs between pages and not before the
  // first.
  Bind(painter_.get());
  return true;
}

bool ZafPrinter::NewPage() { return painter_ && printer_->newPage(); }

bool ZafPrinter::EndJob() {
  if (!painter_) return true;
  // The surface lets go of the painter before it is destroyed; otherwise painter_ of the base
  // would point at freed memory. Having no job counts as success, which lets BeginJob and the
  // destructor call this without asking.
  Unbind();
  bool ok = painter_->end();
  painter_.reset();
  return ok;
}

// The area inside the margins, in pixels at the printer's resolution, which are the units the
// drawing calls use during a job.
int ZafPrinter::PageWidth() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).width(); }
int ZafPrinter::PageHeight() const { return printer_->pageLayout().paintRectPixels(printer_->resolution()).height(); }
int ZafPrinter::Resolution() const { return printer_->resolution(); }

ZafPrinterMetrics ZafPrinter::Metrics() const {
  ZafPrinterMetrics m;
  const int dpi = printer_->resolution();
  const QRect full = printer_->pageLayout().fullRectPixels(dpi);
  const QRect paint = printer_->pageLayout().paintRectPixels(dpi);
  m.physicalWidth = full.width();
  m.physicalHeight = full.height();
  m.printableWidth = paint.width();
  m.printableHeight = paint.height();
  // The offset is the way from the paper's corner to the first printable pixel. If the printable
  // area starts 100 pixels in from the left edge, offsetX is 100, and a position measured from the
  // paper's edge needs 100 taken off.
  m.offsetX = paint.left() - full.left();
  m.offsetY = paint.top() - full.top();
  m.dpiX = printer_->logicalDpiX();
  m.dpiY = printer_->logicalDpiY();
  return m;
}

void ZafPrinter::SetMarginsZero() {
  // The layout keeps at least the device's own unprintable edge.
  printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// --------------------------------------------------------------------------------------
bool ZafGetOpenFileName(ZafWindow* owner, const platform::WinText& title, const platform::FilePath& directory,
                        const platform::WinText& filter, platform::FilePath& path) {
  ZafFileRequest request{title, directory, {}, {}, true};
  // An empty filter text adds no entry, so the chooser gets an empty list and not one blank
  // filter.
  if (!filter.Bytes().empty()) request.filters.push_back({filter, ""});
  return ZafChoosers().OpenFile(owner, request, path);
}

bool ZafGetSaveFileName(ZafWindow* owner, const platform::WinText& title, const platform::FilePath& directory,
                        const platform::WinText& filter, platform::FilePath& path) {
  ZafFileRequest request{title, directory, {}, {}, true};
  if (!filter.Bytes().empty()) request.filters.push_back({filter, ""});
  return ZafChoosers().SaveFile(owner, request, path);
}

// --------------------------------------------------------------------------------------
namespace {
// A line cut into lines no wider than `width` pixels: at blanks, and inside a word that is
// wider on its own (a long path).
QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
  QStringList out;
  QString current;
  auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width; };
  // Two blanks in a row give an empty word between them, which keeps the gap inside a line: "a  b"
  // grows as "a", then "a" and a blank, then "a  b".
  for (const QString& word : line.split(' ')) {
    QString candidate = current.isEmpty() ? word : current + ' ' + word;
    if (fits(candidate)) {
      current = candidate;
      continue;
    }
    // The check keeps an empty line from appearing before a first word that is too wide on its
    // own.
    if (!current.isEmpty()) out << current;
    current = word;
    // Cuts the longest front piece that fits, again and again. At 10 pixels a character and a
    // width of 45, a word of 12 letters gives two pieces of 4 in the list, and the last 4 stay in
    // current so that the next word can follow them.
    while (!fits(current)) {
      int n = current.size() - 1;
      while (n > 1 && !fits(current.left(n))) --n;
      out << current.left(n);
      current = current.mid(n);
    }
  }
  // The rest is added even when it is empty, so a blank line of the text still counts as one line.
  out << current;
  return out;
}
}  // namespace

// Call this once the text is in place: it counts the lines the text needs at the present width,
// makes the field taller, moves down what lies below and enlarges the window by the same rows. A
// name that is missing or is not a multi-line field changes nothing.
void ZafWindow::FitTextRows(std::string_view name) {
  ZafWindowObject* text = GetObject(name);
  auto* edit = text ? qobject_cast<QPlainTextEdit*>(text->Widget()) : nullptr;
  if (!edit || !Frame() || !zafDisplay) return;
  const int cell = zafDisplay->CellWidth() > 0 ? zafDisplay->CellWidth() : 8;
  const int row = zafDisplay->CellHeight() > 0 ? zafDisplay->CellHeight() : 24;
  const QFontMetrics fm = edit->fontMetrics();
  // The space on one side of the text: the document's margin and the frame. It is taken off twice
  // below, for both sides.
  const int margin = int(edit->document()->documentMargin()) + edit->frameWidth();
  // A cell of the width is kept for how the field itself breaks a line.
  const int width = std::max(cell, text->Width() * cell - 2 * margin - cell);
  int lines = 0;
  for (const QString& line : FromCp1252(text->Text()).split('\n')) lines += int(WrapLine(line, fm, width).size());
  // Rounds up to whole rows: 10 lines of 15 pixels with a margin of 5 need 160 pixels, and with
  // rows of 24 that is 183 / 24 = 7 rows.
  int rows = (lines * fm.lineSpacing() + 2 * margin + row - 1) / row;
  // The field only grows; a short text leaves the layout as it was drawn.
  if (rows <= text->Height()) return;
  ++rows;  // the field's scroll bars come and go while it grows: one row to spare
  // The rows the screen leaves: the window's own rows and its frame stay on it.
  const int windowRows = (client_->minimumHeight() + row - 1) / row;
  // With 1040 usable pixels, rows of 24 and a window of 20 rows, 43 - 20 - 2 leaves room for 21
  // more rows. A window that already fills the screen gives zero or less and is left alone.
  const int room = zafDisplay->AvailableArea().height() / row - windowRows - 2;
  const int grow = std::min(rows - text->Height(), room);
  if (grow <= 0) return;
  // Taken before the field changes size. Children that start at or below its lower edge move down
  // by the growth; those beside or above it stay.
  const int below = text->Top() + text->Height();
  for (ZafWindowObject* child : children_)
    if (child != text && child->Top() >= below)
      child->SetCellRegion(child->Left(), child->Top() + grow, child->Width(), child->Height());
  text->SetCellRegion(text->Left(), text->Top(), text->Width(), text->Height() + grow);
  // The minimum size must grow before adjustSize, which fits the frame around it.
  client_->setMinimumSize(client_->minimumWidth(), client_->minimumHeight() + grow * row);
  Frame()->adjustSize();
}

// The size comes from the text in three passes: characters counted line by line, lines wrapped to
// the screen, and the widest line measured in pixels. Icon, text and button are then placed by the
// result.
ZafMessageWindow::ZafMessageWindow(const std::string& title, ZafIconKind icon, const std::string& text)
    : ZafDialogWindow(0, 0, 0, 0) {
  SetStringID("ZAF_MESSAGE_WINDOW");
  SetTitle(title);
  // Counts as if each character took one cell: "Disk full\nRetry" gives 2 lines and 9 columns.
  // Counting starts at one line because the last one has no line break after it.
  int lines = 1, cols = 0, cur = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      cur = 0;
    } else {
      cols = std::max(cols, ++cur);
    }
  }
  // The prompt is made before its size is known, because its widget's font is needed for
  // measuring. The region given here is replaced below.
  auto* t = new ZafPrompt(6, 0, 1, text);
  // The widest the window may be is the screen's: the icon's six columns, the text and a
  // column of margin, inside the frame. A line wider than that is shown on several lines.
  const int cell = zafDisplay && zafDisplay->CellWidth() > 0 ? zafDisplay->CellWidth() : 8;
  // On a screen 1920 pixels wide with cells of 6, (1920 - 8) / 6 - 7 allows 311 columns. A very
  // narrow screen still gets 20.
  const int maxCols = std::max(20, ((zafDisplay ? zafDisplay->AvailableArea().width() : 640) - 8) / cell - 7);
  if (QWidget* w = t->Widget()) {
    const QFontMetrics fm = w->fontMetrics();
    QStringList shown;
    // Wrapped two columns short of the limit, because two are added to cols below. Without that,
    // the clamp could cut into the widest line.
    for (const QString& line : FromCp1252(text).split('\n')) shown << WrapLine(line, fm, (maxCols - 2) * cell);
    // More lines than before means that something was wrapped. The prompt then gets the wrapped
    // text, and cols starts again from 0, since the long line it was counted from is no longer
    // shown.
    if (shown.size() > lines) {
      t->SetText(ToCp1252(shown.join('\n')));
      lines = int(shown.size());
      cols = 0;
      for (const QString& line : shown) cols = std::max(cols, int(line.size()));
    }
    // Wide characters (digits, capitals) need more than a cell each: the widest line as
    // the prompt's font draws it sets the width, so no text is cut.
    for (const QString& line : shown) cols = std::max(cols, (fm.horizontalAdvance(line) + cell - 1) / cell);
  }
  // Two columns to spare, within 20 and the screen's limit: 9 columns become 11 and then 20, so a
  // short message still leaves space for the button.
  cols = std::clamp(cols + 2, 20, maxCols);
  // The window stops growing at 30 lines, so a long text cannot push the button off the screen's
  // lower edge by its length alone.
  lines = std::min(lines, 30);
  Add(new ZafIcon(1, 0, icon));
  t->SetCellRegion(6, 0, cols, lines + 1);
  t->SetStringID("MESSAGE_TEXT");
  Add(t);
  int width = 6 + cols + 1;
  // Centred under icon and text: with 20 columns the width is 27 and the button starts at column
  // 8. Two lines of text put it on row 3 of a window of 5 rows, which leaves one free row beneath
  // it.
  auto* ok = new ZafButton((width - 10) / 2, lines + 1, 10, 1, "OK", BTN_PUSH, ANSWER_OK);
  ok->SetStringID("OK_BUTTON");
  ok->SetDefault(true);
  ok->SetCancel(true);  // the only answer: Esc gives it too
  Add(ok);
  Client()->setMinimumSize(width * zafDisplay->CellWidth(), (lines + 3) * zafDisplay->CellHeight());
  Frame()->adjustSize();
  // In the middle of the screen until its owner places it.
  QSize size = Frame()->size();
  // The zero limit keeps the upper left corner, and with it the title, on screen when the window
  // is larger than the screen.
  SetPixelRegion(std::max(0, (zafDisplay->Width() - size.width()) / 2),
                 std::max(0, (zafDisplay->Height() - size.height()) / 2), size.width(), size.height());
}

// --------------------------------------------------------------------------------------
namespace {
// One reader for the window classes that are built from four numbers. The zeros are placeholders:
// what the layout says about an object is read by its Load.
template <class T>
ZafWindowObject* ReadWindowLike(const zaf::LayoutNode&, ZafPersistence&) {
  return new T(0, 0, 0, 0);
}
ZafWindowObject* ReadGroup(const zaf::LayoutNode&, ZafPersistence&) { return new ZafGroup(0, 0, 0, 0, ""); }
ZafWindowObject* ReadBorder(const zaf::LayoutNode&, ZafPersistence&) { return new ZafBorder; }
ZafWindowObject* ReadTitle(const zaf::LayoutNode&, ZafPersistence&) { return new ZafTitle(""); }
ZafWindowObject* ReadButton(const zaf::LayoutNode& n, ZafPersistence&) {
  // The type is read here and not in Load because ZafButton's constructor picks the Qt widget by
  // it. A missing or unknown word gives a push button.
  ZafButtonType type = BTN_PUSH;
  std::string t = n.Text("type");
  if (t == "check")
    type = BTN_CHECK;
  else if (t == "radio")
    type = BTN_RADIO;
  else if (t == "flat")
    type = BTN_FLAT;
  return new ZafButton(0, 0, 0, 1, "", type);
}
ZafWindowObject* ReadText(const zaf::LayoutNode&, ZafPersistence&) { return new ZafText(0, 0, 0, 0, ""); }
ZafWindowObject* ReadCombo(const zaf::LayoutNode&, ZafPersistence&) { return new ZafComboBox(0, 0, 0, 1); }
ZafWindowObject* ReadVtList(const zaf::LayoutNode& n, ZafPersistence&) {
  return new ZafVtList(0, 0, 0, 0, n.Flag("multiple"));
}
ZafWindowObject* ReadScrollBar(const zaf::LayoutNode& n, ZafPersistence&) {
  // Anything but "horizontal" gives a vertical bar, including a layout that does not name the
  // orientation.
  return new ZafScrollBar(0, 0, 0, 0, n.Text("orientation", "vertical") != "horizontal");
}
ZafWindowObject* ReadPrompt(const zaf::LayoutNode&, ZafPersistence&) { return new ZafPrompt(0, 0, 0, ""); }
ZafWindowObject* ReadString(const zaf::LayoutNode&, ZafPersistence&) { return new ZafString(0, 0, 0, ""); }
ZafWindowObject* ReadFormatted(const zaf::LayoutNode&, ZafPersistence&) { return new ZafFormattedString(0, 0, 0, ""); }
ZafWindowObject* ReadReal(const zaf::LayoutNode&, ZafPersistence&) { return new ZafReal(0, 0, 0); }
ZafWindowObject* ReadBignum(const zaf::LayoutNode&, ZafPersistence&) { return new ZafBignum(0, 0, 0); }
ZafWindowObject* ReadInteger(const zaf::LayoutNode&, ZafPersistence&) { return new ZafInteger(0, 0, 0); }
ZafWindowObject* ReadTime(const zaf::LayoutNode&, ZafPersistence&) { return new ZafTime(0, 0, 0); }
ZafWindowObject* ReadDate(const zaf::LayoutNode&, ZafPersistence&) { return new ZafDate(0, 0, 0); }
ZafWindowObject* ReadGeometry(const zaf::LayoutNode&, ZafPersistence&) { return new ZafGeometryManager; }
ZafWindowObject* ReadMaximize(const zaf::LayoutNode&, ZafPersistence&) { return new ZafMaximizeButton; }
ZafWindowObject* ReadMinimize(const zaf::LayoutNode&, ZafPersistence&) { return new ZafMinimizeButton; }
ZafWindowObject* ReadSystem(const zaf::LayoutNode&, ZafPersistence&) { return new ZafSystemButton; }
ZafWindowObject* ReadIcon(const zaf::LayoutNode&, ZafPersistence&) { return new ZafIcon(0, 0, ZAF_ICON_INFORMATION); }
ZafWindowObject* ReadNotebook(const zaf::LayoutNode&, ZafPersistence&) { return new ZafNotebook(0, 0, 0, 0); }
ZafWindowObject* ReadTable(const zaf::LayoutNode&, ZafPersistence&) { return new ZafTable(0, 0, 0, 0); }
ZafWindowObject* ReadTableHeader(const zaf::LayoutNode&, ZafPersistence&) { return new ZafTableHeader; }
ZafWindowObject* ReadTableRecord(const zaf::LayoutNode&, ZafPersistence&) { return new ZafTableRecord(0, 0); }
ZafWindowObject* ReadAttachment(const zaf::LayoutNode&, ZafPersistence&) { return new ZafAttachment; }
ZafWindowObject* ReadConstraint(const zaf::LayoutNode&, ZafPersistence&) { return new ZafRelativeConstraint; }
ZafWindowObject* ReadPullDownMenu(const zaf::LayoutNode&, ZafPersistence&) { return new ZafPullDownMenu; }
ZafWindowObject* ReadPullDownItem(const zaf::LayoutNode&, ZafPersistence&) { return new ZafPullDownItem(""); }
ZafWindowObject* ReadPopUpMenu(const zaf::LayoutNode&, ZafPersistence&) { return new ZafPopUpMenu; }
ZafWindowObject* ReadPopUpItem(const zaf::LayoutNode&, ZafPersistence&) { return new ZafPopUpItem(""); }
ZafWindowObject* ReadProgress(const zaf::LayoutNode&, ZafPersistence&) { return new ZafProgressBar(0, 0, 0, 1); }
ZafWindowObject* ReadBitmap(const zaf::LayoutNode&, ZafPersistence&) { return new ZafBitmap(0, 0, 0, 0); }

// The bitmap is the one kind of data that is made from its name and the storage. The others start
// from their default constructor and ignore both.
ZafData* ReadBitmapData(const std::string& name, ZafStorage& storage) { return new ZafBitmapData(name, storage); }
template <class T>
ZafData* ReadValueData(const std::string&, ZafStorage&) {
  return new T();
}
}  // namespace

// Ties a number and a class name to the function that makes the object. A new class needs a row
// before ID_END, which marks the end of the table in place of a count.
const ZafObjectConstructor kZafKitObjects[] = {
    {ID_ZAF_WINDOW, "ZafWindow", ReadWindowLike<ZafWindow>},
    {ID_ZAF_BORDER, "ZafBorder", ReadBorder},
    {ID_ZAF_TITLE, "ZafTitle", ReadTitle},
    {ID_ZAF_BUTTON, "ZafButton", ReadButton},
    {ID_ZAF_TEXT, "ZafText", ReadText},
    {ID_ZAF_GROUP, "ZafGroup", ReadGroup},
    {ID_ZAF_COMBO_BOX, "ZafComboBox", ReadCombo},
    {ID_ZAF_VT_LIST, "ZafVtList", ReadVtList},
    {ID_ZAF_SCROLL_BAR, "ZafScrollBar", ReadScrollBar},
    {ID_ZAF_PROMPT, "ZafPrompt", ReadPrompt},
    {ID_ZAF_STRING, "ZafString", ReadString},
    {ID_ZAF_REAL, "ZafReal", ReadReal},
    {ID_ZAF_STATUS_BAR, "ZafStatusBar", ReadWindowLike<ZafStatusBar>},
    {ID_ZAF_INTEGER, "ZafInteger", ReadInteger},
    {ID_ZAF_TIME, "ZafTime", ReadTime},
    {ID_ZAF_DATE, "ZafDate", ReadDate},
    {ID_ZAF_GEOMETRY_MANAGER, "ZafGeometryManager", ReadGeometry},
    {ID_ZAF_MAXIMIZE_BUTTON, "ZafMaximizeButton", ReadMaximize},
    {ID_ZAF_MINIMIZE_BUTTON, "ZafMinimizeButton", ReadMinimize},
    {ID_ZAF_SYSTEM_BUTTON, "ZafSystemButton", ReadSystem},
    {ID_ZAF_ICON, "ZafIcon", ReadIcon},
    {ID_ZAF_NOTEBOOK, "ZafNotebook", ReadNotebook},
    {ID_ZAF_FORMATTED_STRING, "ZafFormattedString", ReadFormatted},
    {ID_ZAF_TABLE, "ZafTable", ReadTable},
    {ID_ZAF_TABLE_HEADER, "ZafTableHeader", ReadTableHeader},
    {ID_ZAF_TABLE_RECORD, "ZafTableRecord", ReadTableRecord},
    {ID_ZAF_ATTACHMENT, "ZafAttachment", ReadAttachment},
    {ID_ZAF_RELATIVE_CONSTRAINT, "ZafRelativeConstraint", ReadConstraint},
    {ID_ZAF_SCROLLED_WINDOW, "ZafScrolledWindow", ReadWindowLike<ZafScrolledWindow>},
    {ID_ZAF_BIGNUM, "ZafBignum", ReadBignum},
    {ID_ZAF_PULL_DOWN_MENU, "ZafPullDownMenu", ReadPullDownMenu},
    {ID_ZAF_PULL_DOWN_ITEM, "ZafPullDownItem", ReadPullDownItem},
    {ID_ZAF_POP_UP_MENU, "ZafPopUpMenu", ReadPopUpMenu},
    {ID_ZAF_POP_UP_ITEM, "ZafPopUpItem", ReadPopUpItem},
    {ID_ZAF_DIALOG_WINDOW, "ZafDialogWindow", ReadWindowLike<ZafDialogWindow>},
    {ID_ZAF_MDI_WINDOW, "ZafMDIWindow", ReadWindowLike<ZafMDIWindow>},
    {ID_ZAF_TOOL_BAR, "ZafToolBar", ReadWindowLike<ZafToolBar>},
    {ID_ZAF_PROGRESS_BAR, "ZafProgressBar", ReadProgress},
    {ID_ZAF_BITMAP, "ZafBitmap", ReadBitmap},
    {ID_END, nullptr, nullptr},
};

// Built like kZafKitObjects and closed by the same ID_END row, but for data without a widget of
// its own.
const ZafDataConstructor kZafKitData[] = {
    {1, "ZafBitmapData", ReadBitmapData},
    {2, "ZafIconData", ReadValueData<ZafIconData>},
    {3, "ZafLanguageData", ReadValueData<ZafLanguageData>},
    {4, "ZafStringData", ReadValueData<ZafStringData>},
    {5, "ZafScrollData", ReadValueData<ZafScrollData>},
    {6, "ZafRealData", ReadValueData<ZafRealData>},
    {7, "ZafIntegerData", ReadValueData<ZafIntegerData>},
    {8, "ZafTimeData", ReadValueData<ZafTimeData>},
    {9, "ZafDateData", ReadValueData<ZafDateData>},
    {10, "ZafBignumData", ReadValueData<ZafBignumData>},
    {ID_END, nullptr, nullptr},
};
