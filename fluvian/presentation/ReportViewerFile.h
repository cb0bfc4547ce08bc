#pragma once
// The report viewer's working copy of a report: one record per line of fixed width, so
// that the viewer reads only the rows it shows, each with one seek. The copy is a private
// temporary file of this viewer, removed when the viewer goes.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/PathText.h"

namespace platform {
class PrivateTempFile;
}

class ReportViewerFile {
 public:
  // A record: the text padded with blanks to 246 characters, then CR LF. A longer line
  // comes as several records, so that rows and records stay in step.
  static constexpr size_t kRecordText = 246;
  static constexpr size_t kRecordSize = 248;

  ReportViewerFile();
  ~ReportViewerFile();
  ReportViewerFile(const ReportViewerFile&) = delete;
  ReportViewerFile& operator=(const ReportViewerFile&) = delete;

  // Writes the records of the viewed file into a new working file in `directory` ($TMPDIR
  // when empty). False when a file could not be opened, read or written; failedPath then
  // names it. progress gets the percent read, in steps of more than 4.
  bool Load(const platform::FilePath& viewedPath, const platform::FilePath& directory,
            platform::FilePath* failedPath = nullptr, const std::function<void(int percent)>& progress = nullptr);

  size_t LineCount() const { return lines_; }
  // Row n without its trailing blanks; empty past the end.
  std::string Row(size_t n) const;
  // Every row, for printing.
  std::vector<std::string> Rows() const;
  const platform::FilePath& WorkingPath() const;

 private:
  std::unique_ptr<platform::PrivateTempFile> temp_;
  FILE* file_ = nullptr;
  size_t lines_ = 0;
};
