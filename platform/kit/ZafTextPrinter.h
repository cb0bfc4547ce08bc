#pragma once
// Text printouts: lines of fixed-pitch text (Courier New, 10 points) into pages half an
// inch inside the printable area, with copies collated or page by page. The event log,
// the current readings, the modem reports and the report viewer all print this way.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/ZafChooser.h"

class ZafPrinter;
struct ZafPrinterMetrics;

struct ZafPageMargins {
  int left = 0, top = 0, right = 0, bottom = 0;  // printer units, printable-area coordinates
};

// Half an inch inside the printable area.
ZafPageMargins ZafHalfInchMargins(const ZafPrinterMetrics& m);

// The text's lines (LF or CR LF ends); a line longer than pieceLength comes in pieces,
// each a line of its own.
std::vector<std::string> ZafTextLines(std::string_view text, size_t pieceLength);

// Where pages start (line indexes) when lines of lineHeight go from top while they end at
// or above bottom. Every page holds at least one line, so a page too small for one still
// ends; no lines give one empty page.
std::vector<size_t> ZafPageStarts(size_t lineCount, int top, int bottom, int lineHeight);

// The order pages come out: collated, the whole set copies times; otherwise each page
// copies times before the next.
std::vector<size_t> ZafPrintOrder(size_t pages, int copies, bool collate);

struct ZafTextPrintJob {
  std::string documentName;  // "Event Log", "Current Status" ...
  bool singlePage = false;   // all on one page per copy; what does not fit is left off
  ZafPrintOptions options;   // copies and collation as the dialog gave them
};

class ZafTextPrinter {
 public:
  explicit ZafTextPrinter(ZafPrinter& printer);
  ~ZafTextPrinter();
  ZafTextPrinter(const ZafTextPrinter&) = delete;
  ZafTextPrinter& operator=(const ZafTextPrinter&) = delete;
  // The font, and the margins after the printer's own were set to zero. Call after the
  // print dialog (the device decides the page).
  void Prepare();
  const ZafPageMargins& Margins() const { return margins_; }
  int LineHeight() const { return lineHeight_; }
  // How many characters of the fixed font fit between the margins.
  int CharsPerLine() const;
  // Prints the lines; answers the number of pages put out, -1 when the job did not start
  // (the kit's error report has said "Uanble to initialize print job."), -2 when it could
  // not be finished (for the caller to report).
  int Print(const std::vector<std::string>& lines, const ZafTextPrintJob& job);

 private:
  void PrintPage(const std::vector<std::string>& lines, size_t first, size_t end);
  ZafPrinter& printer_;
  ZafPageMargins margins_;
  int font_ = -1;
  int lineHeight_ = 1;
  int charWidth_ = 1;
};
