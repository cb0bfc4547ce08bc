/*
 * Turns the report engine's row values, headings and text lines into the bytes of the report,
 * either as blank-padded columns or as delimited, quoted fields. Both forms read the state the
 * base class keeps for one report (accumulators, selected slots, column count, settings) and pass
 * finished text to Emit. ComputeLineWidth and BuildColumnHeadings store their results in that
 * state, so they have to run before the lines that use them.
 */
#include "fluvian/presentation/ReportWriters.h"

#include <cstring>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/Units.h"

namespace {

constexpr size_t kValueBuffer = 400;

}  // namespace

std::string QuoteCsv(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // A field 5" pipe becomes "5"" pipe".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// ---- text ----------------------------------------------------------------------------

void TextReportWriter::WriteDataRow() {
  const int w = settings_->columnWidth;
  // The window offers widths up to 100; a wider column writes no row.
  if (w > 100) return;
  char buf[kValueBuffer];
  rowBuffer_.clear();
  size_t n = FormatDateTimeInto(buf, sizeof buf, rowStamp_, 0, settings_->use24Hour, ',');
  rowBuffer_.append(buf, n);
  // The stamp is padded to 22 characters, the same width WriteTableHeadings blanks out, so the
  // first value column starts at one position in rows and headings.
  if (n < 22) rowBuffer_.append(22 - n, ' ');
  {
    ForEachColumn([&](int slot) {
      if (!acc_[slot].hasValue) {
        rowBuffer_.append(size_t(w), ' ');
        return;
      }
      int length = std::snprintf(buf, sizeof buf, "% *.*f", w, Decimals(slot), double(acc_[slot].sum));
      size_t len = length < 0 ? 0 : std::min(size_t(length), sizeof buf - 1);
      if (settings_->dataFormat == 1) {
        if (char* dot = static_cast<char*>(std::memchr(buf, '.', len))) *dot = ',';
      }
      // The width is only a minimum for snprintf, and the blank flag puts a space before positive
      // values: 1234.5 with two decimals needs 8 characters, so a 6-wide column shows six
      // asterisks and the later columns keep their place.
      if (len > size_t(w)) {
        std::memset(buf, '*', size_t(w));
        len = size_t(w);
      }
      rowBuffer_.append(buf, len);
    });
  }
  rowBuffer_.push_back('\n');
  Emit(rowBuffer_);
}

void TextReportWriter::WriteLine(const std::string& text) {
  Emit(text);
  WriteNewLine();
}

void TextReportWriter::WriteNumberLine(const std::string& text) {
  if (settings_->dataFormat != 1) return WriteLine(text);
  std::string line = text;
  // Only a point after a digit changes, so "1.25 ft." becomes "1,25 ft."; the loop starts at 1
  // because it looks one character back.
  for (size_t i = 1; i < line.size(); ++i)
    if (line[i] == '.' && line[i - 1] >= '0' && line[i - 1] <= '9') line[i] = ',';
  WriteLine(line);
}

void TextReportWriter::ComputeLineWidth() {
  lineWidth_ = columnCount_ * settings_->columnWidth + 26;
  if (lineWidth_ < 70) lineWidth_ = 70;
}

void TextReportWriter::BuildColumnHeadings() { BuildFixedHeadings(heading1_, heading2_); }

void TextReportWriter::WriteColumnHeadings() {
  WriteLine(heading1_);
  WriteLine(heading2_);
}

void TextReportWriter::WriteTableHeadings() {
  WriteLine(std::string(22, ' ') + (heading1_.size() > 22 ? heading1_.substr(22) : std::string()));
  WriteLine(heading2_);
}

// ---- CSV -----------------------------------------------------------------------------

int CsvReportWriter::WriteSampleHistory() {
  std::string text;
  if (!ReadTextBlock(36, text, SIZE_MAX)) return 18;
  if (text.find("SAMP:") == std::string::npos) return 31;
  WriteNewLine();
  WriteLine(LangText(LANG_HISTORY));
  Emit("\"Date\",\"Time\",\"Bottle\",\"Result\"\n");
  // At least 1, because start moves on by this amount when a line is cut, and a step of 0 would
  // loop forever.
  const size_t longest = size_t(std::max(lineWidth_ - 1, 1));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line;
    if (end - start > longest) {
      // A line longer than a report line is cut there; its rest is the next line.
      line = text.substr(start, longest);
      start += longest;
    } else {
      line = text.substr(start, end - start);
      start = end + 1;
    }
    // Offset 18 is read below, so a line needs 18 characters for that offset to reach at least its
    // terminator.
    if (line.empty() || line.size() < 18 || line.find("DONE") != std::string::npos ||
        line.find("SAMP") != std::string::npos || line.find("TIME") != std::string::npos)
      continue;
    for (char& c : line)
      if (c == '\t' || c == '/') c = '\0';
    auto field = [&](size_t at) { return std::string(line.c_str() + at); };
    const int month = std::atoi(field(6).c_str());
    const std::string monthText = LangText(LANG_MONTHS + (month >= 0 && month <= 12 ? month : 0));
    Emit(QuoteCsv(field(9) + "-" + monthText + "-" + field(12)) + "," + QuoteCsv(field(0)) + "," + QuoteCsv(field(15)) +
         "," + QuoteCsv(field(18)) + "\n");
  }
  return 0;
}

void CsvReportWriter::WriteDataRow() {
  const int w = settings_->columnWidth;
  const char delimiter = Delimiter();
  char buf[kValueBuffer];
  rowBuffer_.clear();
  rowBuffer_.append(buf, FormatDateTimeInto(buf, sizeof buf, rowStamp_, 1, settings_->use24Hour, delimiter));
  ForEachColumn([&](int slot) {
    rowBuffer_.push_back(delimiter);
    // A quoted blank holds the place of a missing value, so the later values of the row do not
    // move one field to the left.
    if (!acc_[slot].hasValue) {
      rowBuffer_.append("\" \"");
      return;
    }
    int length = std::snprintf(buf, sizeof buf, "%.*f", Decimals(slot), double(acc_[slot].sum));
    size_t len = length < 0 ? 0 : std::min(size_t(length), sizeof buf - 1);
    if (len > size_t(w)) {
      std::memset(buf, '*', size_t(w));
      len = size_t(w);
    }
    // Format 1 also separates the fields with semicolons, so a decimal comma cannot split one.
    if (settings_->dataFormat == 1)
      for (size_t i = 0; i < len; ++i)
        if (buf[i] == '.') buf[i] = ',';
    rowBuffer_.append(buf, len);
  });
  rowBuffer_.push_back('\n');
  Emit(rowBuffer_);
}

void CsvReportWriter::WriteLine(const std::string& text) {
  // The cut comes before the quoting, so the closing quote is never lost; at a line width of 70
  // the text keeps 66 bytes.
  const size_t limit = size_t(std::max(lineWidth_ - 4, 0));
  Emit(QuoteCsv(text.size() > limit ? text.substr(0, limit) : text));
  WriteNewLine();
}

void CsvReportWriter::WriteNumberLine(const std::string& text) {
  if (settings_->dataFormat != 1) return WriteLine(text);
  std::string line = text;
  for (char& c : line)
    if (c == '.') c = ',';
  WriteLine(line);
}

void CsvReportWriter::ComputeLineWidth() {
  lineWidth_ = columnCount_ * settings_->columnWidth + 26;
  if (lineWidth_ < 70) lineWidth_ = 70;
}

void CsvReportWriter::BuildColumnHeadings() {
  const char d = Delimiter();
  heading1_ = QuoteCsv(LangText(LANG_DATE)) + d + QuoteCsv(LangText(LANG_TIME));
  heading2_ = QuoteCsv(" ") + d + QuoteCsv(" ");
  // Records from channelCount_ on are the three computed flows. A record whose slot is not
  // selected, or whose flow is not valid, gets no heading because ForEachColumn gives it no field
  // in a row. The type range is checked before work_ is indexed with it.
  for (int i = 0; i < channelCount_ + 3; ++i) {
    const ChannelSummary& r = settings_->channels[i];
    if (!r.included) continue;
    if (i >= channelCount_) {
      if (!flowValid_[i - channelCount_]) continue;
    } else if (r.channelType < 0 || r.channelType > kLastLoggedChannelType || !work_[r.channelType].selected) {
      continue;
    }
    heading1_ += d + QuoteCsv(r.Name());
    heading2_ += d + QuoteCsv("(" + UnitAbbreviation(uint16_t(r.unitCode)) + ")");
  }
}

void CsvReportWriter::WriteColumnHeadings() {
  Emit(heading1_ + "\n");
  Emit(heading2_ + "\n");
}

void CsvReportWriter::WriteTableHeadings() {
  // heading1_ and heading2_ hold delimited fields in this form, so the position-based table lines
  // need the fixed-width headings built afresh.
  std::string line1, line2;
  BuildFixedHeadings(line1, line2);
  WriteLine(std::string(22, ' ') + (line1.size() > 22 ? line1.substr(22) : std::string()));
  WriteLine(line2);
}
