/*
 * Splits text into lines, cuts the lines into pages and draws them through a ZafPrinter. Prepare
 * has to run before Print, because the margins, line height and character width it stores depend
 * on the device. Print then turns ZafPageStarts' line indexes and ZafPrintOrder's page numbers
 * into one PrintPage call per sheet side.
 */
#include "platform/kit/ZafTextPrinter.h"

#include <QFontMetrics>
#include <QPrinter>
#include <algorithm>

#include "platform/kit/ZafKit.h"

ZafPageMargins ZafHalfInchMargins(const ZafPrinterMetrics& m) {
  ZafPageMargins r;
  // With physicalWidth 5100, printableWidth 4900, offsetX 0 and dpiX 600, edgeX is 100, left 400
  // and right 4699. Right and bottom are the last units inside, hence the - 1.
  const int edgeX = (m.physicalWidth - m.printableWidth) / 2, edgeY = (m.physicalHeight - m.printableHeight) / 2;
  r.left = edgeX + m.dpiX / 2;
  r.right = edgeX + m.printableWidth - 2 * m.offsetX - 1 - m.dpiX / 2;
  r.top = edgeY + m.dpiY / 2;
  r.bottom = edgeY + m.printableHeight - 2 * m.offsetY - 1 - m.dpiY / 2;
  return r;
}

std::vector<std::string> ZafTextLines(std::string_view text, size_t pieceLength) {
  std::vector<std::string> lines;
  // A step of 0 would keep the piece loop below from ever ending.
  if (pieceLength == 0) pieceLength = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // Taken before end is overwritten, while npos still tells a last line without a line end.
    // "a\n" gives one line, not a second empty one.
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The piece loop adds nothing for an empty line, so blank lines are kept here.
    if (line.empty()) lines.emplace_back();
    for (size_t at = 0; at < line.size(); at += pieceLength) lines.emplace_back(line.substr(at, pieceLength));
    pos = next;
  }
  return lines;
}

std::vector<size_t> ZafPageStarts(size_t lineCount, int top, int bottom, int lineHeight) {
  std::vector<size_t> starts{0};
  int y = top;
  for (size_t i = 0; i < lineCount; ++i) {
    if (bottom < y + lineHeight && i != starts.back()) {
      starts.push_back(i);
      y = top;
    }
    y += lineHeight;
  }
  return starts;
}

std::vector<size_t> ZafPrintOrder(size_t pages, int copies, bool collate) {
  std::vector<size_t> order;
  // Two pages in two copies come out as 0 1 0 1 collated, otherwise 0 0 1 1.
  copies = std::max(1, copies);
  order.reserve(pages * size_t(copies));
  if (collate) {
    for (int c = 0; c < copies; ++c)
      for (size_t p = 0; p < pages; ++p) order.push_back(p);
  } else {
    for (size_t p = 0; p < pages; ++p)
      for (int c = 0; c < copies; ++c) order.push_back(p);
  }
  return order;
}

// --------------------------------------------------------------------------------------
ZafTextPrinter::ZafTextPrinter(ZafPrinter& printer) : printer_(printer) {}

ZafTextPrinter::~ZafTextPrinter() {
  if (font_ >= 0 && zafDisplay) zafDisplay->FreeFont(font_);
}

void ZafTextPrinter::Prepare() {
  printer_.SetMarginsZero();
  margins_ = ZafHalfInchMargins(printer_.Metrics());
  if (font_ < 0 && zafDisplay) font_ = zafDisplay->RegisterFont("courier", 10);
  // Measured against the printer, so the sizes are in the same units as the margins.
  QFontMetrics fm(zafDisplay ? zafDisplay->FontOf(font_) : QFont("Courier New", 10), printer_.Printer());
  // Both sizes are used as divisors, so neither may be 0.
  lineHeight_ = std::max(1, fm.height());
  charWidth_ = std::max(1, fm.horizontalAdvance('M'));
}

int ZafTextPrinter::CharsPerLine() const { return (margins_.right - margins_.left + 1) / charWidth_; }

void ZafTextPrinter::PrintPage(const std::vector<std::string>& lines, size_t first, size_t end) {
  printer_.SetClip(margins_.left, margins_.top, margins_.right, margins_.bottom);
  int y = margins_.top;
  for (size_t i = first; i < end; ++i) {
    // A copy, since the caller's lines are printed again for further copies. The cast below keeps
    // bytes above 127, which a signed char would make negative and so cut.
    std::string line = lines[i];
    // Trailing blanks, line ends and other control characters are not printed.
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.pop_back();
    printer_.Text(margins_.left, y, line);
    y += lineHeight_;
  }
  printer_.ClearClip();
}

int ZafTextPrinter::Print(const std::vector<std::string>& lines, const ZafTextPrintJob& job) {
  if (!printer_.BeginJob(job.documentName)) {
    ZafErrorReport("Error", "Uanble to initialize print job.");
    return -1;
  }
  if (font_ >= 0) printer_.SetFont(font_);
  std::vector<size_t> starts;
  if (job.singlePage)
    starts = {0};
  else
    starts = ZafPageStarts(lines.size(), margins_.top, margins_.bottom, lineHeight_);
  size_t lastFitting = lines.size();
  if (job.singlePage) {
    // What passes the bottom of the one page is left off.
    size_t fit = size_t(std::max(1, (margins_.bottom - margins_.top + 1) / lineHeight_));
    lastFitting = std::min(lines.size(), fit);
  }
  std::vector<size_t> order = ZafPrintOrder(starts.size(), job.options.copies, job.options.collate);
  bool first = true;
  for (size_t page : order) {
    // The first page is the one BeginJob opened.
    if (!first && !printer_.NewPage()) {
      printer_.EndJob();
      return -2;
    }
    first = false;
    size_t end = page + 1 < starts.size() ? starts[page + 1] : lastFitting;
    PrintPage(lines, starts[page], end);
  }
  if (!printer_.EndJob()) return -2;
  // Copies count: three pages in two copies answer 6.
  return int(order.size());
}
