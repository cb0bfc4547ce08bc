#pragma once
// The two forms of the report: fixed-width text for the viewer and the printer, and
// comma-separated values for spreadsheets and the unattended report.
#include "fluvian/presentation/ReportWriter.h"

class TextReportWriter : public ReportWriter {
 public:
  explicit TextReportWriter(const platform::FilePath& path, ReportMessageSink messages = nullptr)
      : ReportWriter(path, std::move(messages)) {}

 protected:
  int WriteSampleHistory() override { return 0; }
  void WriteDataRow() override;
  void WriteLine(const std::string& text) override;
  void WriteNumberLine(const std::string& text) override;
  void ComputeLineWidth() override;
  void BuildColumnHeadings() override;
  void WriteColumnHeadings() override;
  void WriteTableHeadings() override;
};

class CsvReportWriter : public ReportWriter {
 public:
  explicit CsvReportWriter(const platform::FilePath& path, ReportMessageSink messages = nullptr)
      : ReportWriter(path, std::move(messages)) {}

 protected:
  int WriteSampleHistory() override;
  void WriteDataRow() override;
  void WriteLine(const std::string& text) override;
  void WriteNumberLine(const std::string& text) override;
  void ComputeLineWidth() override;
  void BuildColumnHeadings() override;
  void WriteColumnHeadings() override;
  void WriteTableHeadings() override;
};

// A CSV field between quotes, its own quotes doubled.
std::string QuoteCsv(const std::string& text);
