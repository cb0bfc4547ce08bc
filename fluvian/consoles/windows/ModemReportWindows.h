#pragma once
// Modem reporting: "MODEM_SETUP_WIN" keeps the modem settings of scheduled calls and
// call-in reporting (mode 0 settings only, mode 1 then the report window);
// "MODEM_REPORT_WIN" keeps the modem answering, polls the carrier every 500 ms and shows,
// stores, prints and saves the reports of the instruments that call in.
#include <cstdio>
#include <span>
#include <string>

#include "fluvian/shell/windows/WindowPattern.h"
#include "platform/system/PathText.h"

class ModemSetupWindow : public FormWindow {
 public:
  explicit ModemSetupWindow(int mode);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;

  void TypeChanged();
  void BaudChanged();
  void PortChanged();
  void Ok();

 private:
  std::string initString_;
  int mode_;
  int modemType_ = 1;
  int modemBaud_ = 9600;
  int modemPort_ = 0;
  int timeoutSecs_ = 90;
};

class ModemReportWindow : public FormWindow {
 public:
  ModemReportWindow();
  ~ModemReportWindow() override;
  static std::span<const FormText> Texts();
  bool IsStarted() const { return startResult_ == 0; }
  ZafEventType Event(const ZafEventStruct& event) override;

  void ReadReport();
  // Everything stored so far (REPORT.TMP's lines, LF-ended).
  std::string StoredText();

 private:
  int StartAnswerMode();
  void AddLines(const std::vector<std::string>& lines);

  std::FILE* reportFile_ = nullptr;
  platform::FilePath reportPath_;
  int entryNumber_ = 0;
  int startResult_ = 1;
};
