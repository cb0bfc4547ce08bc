/*
 * Copies a report into a temporary file of equal-sized records, then serves rows from it by
 * position. Load must succeed before Row or Rows return anything; it replaces the former copy, and
 * a failure leaves no rows. Both readers share one file handle and its position, so each seeks
 * before it reads.
 */
#include "fluvian/presentation/ReportViewerFile.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/system/Files.h"

ReportViewerFile::ReportViewerFile() = default;

ReportViewerFile::~ReportViewerFile() {
  // Closed here, before the members are destroyed and the temporary file object goes.
  if (file_) std::fclose(file_);
}

const platform::FilePath& ReportViewerFile::WorkingPath() const {
  static const platform::FilePath none;
  return temp_ ? temp_->Path() : none;
}

bool ReportViewerFile::Load(const platform::FilePath& viewedPath, const platform::FilePath& directory,
                            platform::FilePath* failedPath, const std::function<void(int)>& progress) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  lines_ = 0;
  temp_ = std::make_unique<platform::PrivateTempFile>(directory, "report");
  auto fail = [&](const platform::FilePath& path) {
    if (failedPath) *failedPath = path;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    lines_ = 0;
    return false;
  };
  if (!temp_->Ok())
    return fail(directory.empty() ? platform::FilePath("temp.txt") : directory / platform::FilePath("temp.txt"));
  file_ = std::fopen(temp_->Path().c_str(), "w+b");
  if (!file_) return fail(temp_->Path());
  std::string text;
  if (!platform::ReadWholeFile(viewedPath, text)) return fail(viewedPath);

  std::string record(kRecordSize, ' ');
  // The line end is set once; the loop rewrites only the 246 text bytes before it.
  record[kRecordText] = '\r';
  record[kRecordText + 1] = '\n';
  int shown = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    size_t end = eol == std::string::npos ? text.size() : eol;
    size_t next = eol == std::string::npos ? text.size() : eol + 1;
    if (end > pos && text[end - 1] == '\r') --end;
    // A line longer than a record continues in the next ones.
    size_t piece = std::min(end - pos, kRecordText);
    // A line of 500 characters gives records of 246, 246 and 8; one of exactly 246 stays whole.
    if (end - pos > kRecordText) next = pos + kRecordText, end = next;
    std::memcpy(record.data(), text.data() + pos, piece);
    std::memset(record.data() + piece, ' ', kRecordText - piece);
    if (std::fwrite(record.data(), 1, kRecordSize, file_) != kRecordSize) return fail(temp_->Path());
    ++lines_;
    pos = next;
    // The product is taken in 64 bits so that a large report does not overflow it.
    const int percent = int(uint64_t(pos) * 100 / text.size());
    if (progress && percent > shown + 4) progress(shown = percent);
  }
  // Brings out late write errors, and the stream needs it between writing and reading.
  if (std::fflush(file_) != 0) return fail(temp_->Path());
  if (progress) progress(100);
  return true;
}

std::string ReportViewerFile::Row(size_t n) const {
  if (!file_ || n >= lines_) return {};
  char buffer[kRecordText];
  // Row 3 starts at byte 3 * 248 = 744.
  if (std::fseek(file_, long(n * kRecordSize), SEEK_SET) != 0) return {};
  size_t got = std::fread(buffer, 1, kRecordText, file_);
  while (got > 0 && buffer[got - 1] == ' ') --got;
  return std::string(buffer, got);
}

std::vector<std::string> ReportViewerFile::Rows() const {
  std::vector<std::string> rows;
  if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return rows;
  rows.reserve(lines_);
  char record[kRecordSize];
  // One seek serves the whole pass because the records follow each other; a short read ends the
  // list early.
  for (size_t n = 0; n < lines_ && std::fread(record, 1, kRecordSize, file_) == kRecordSize; ++n) {
    size_t got = kRecordText;
    while (got > 0 && record[got - 1] == ' ') --got;
    rows.emplace_back(record, got);
  }
  return rows;
}
