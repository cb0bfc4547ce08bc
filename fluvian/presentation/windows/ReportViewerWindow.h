#pragma once
// The report viewer: a written report, one table row per line, read row by row from a
// working copy of fixed-width records, and printed through the kit's text printer.
#include <memory>
#include <string>

#include "fluvian/presentation/ReportViewerFile.h"
#include "platform/kit/ZafKit.h"
#include "platform/system/PathText.h"

class ZafPrinter;

class ReportViewerTable : public ZafTable {
 public:
  ReportViewerTable(const ReportViewerFile& file, int lineWidth, int left, int top, int width, int height);
  int LoadRow(ZafTableRecord& record) override;
  int StoreRow(ZafTableRecord&) override { return 0; }

 private:
  const ReportViewerFile& file_;
  int lineWidth_;
};

class ReportViewerWindow : public ZafWindow {
 public:
  static constexpr int EV_VIEWER_CLOSE = 10000, EV_VIEWER_PRINT = 10002;

  // Builds the viewer on the report; the opener adds it to the window manager.
  ReportViewerWindow(const platform::FilePath& path, int lineWidth);
  const char* ClassName() const override { return "ReportViewerWindow"; }

  // Writes the working copy; the number of rows (0 after a message when it failed).
  size_t LoadText();
  // Prints the report; printer (tests: a PDF) none: the kit's printer chosen in the
  // print dialog. Answers the pages put out, 0 when nothing was printed.
  int Print(ZafPrinter* printer = nullptr);
  ZafEventType Event(const ZafEventStruct& event) override;

  const ReportViewerFile& File() const { return file_; }
  ReportViewerTable* Table() const { return table_; }

 private:
  platform::FilePath path_;
  int lineWidth_;
  ReportViewerFile file_;
  ReportViewerTable* table_ = nullptr;
};
