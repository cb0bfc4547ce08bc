#pragma once
// The logger console and the windows it opens: the advanced page, current readings, the
// event log and the sample history. One console serves every model of the Q series.
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "fluvian/consoles/ConsoleTexts.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/windows/WindowPattern.h"

// "ONQ6A_WIN". Security found on when it opens is switched off, and switched on again on
// every way out unless the user has since left the instrument unsecured.
class LoggerConsoleWindow : public FormWindow {
 public:
  enum : int { DOWNLOAD = 10000, CURRENT = 10001, PROGRAM = 10002, ADVANCED = 10003, RETURN = 10004, SECURITY = 10005 };
  LoggerConsoleWindow(LoggerType type, int carrierCheck);
  ~LoggerConsoleWindow() override;
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  int ReSecureOnReturn() const { return reSecureOnReturn_; }

 private:
  // The check before the instrument actions; false when the action must not run.
  bool LinkReady();
  // Switches security back on when it is due; a failure is shown.
  void Resecure();
  void Return();
  LoggerType type_;
  int carrierCheck_;
  ProgramImage programImage_;
  std::unique_ptr<SecuritySession> security_;
  int reSecureOnReturn_ = 0;
};

// "ONQ6A_ADV_WIN": event log and sample history.
class ConsoleAdvancedWindow : public FormWindow {
 public:
  enum : int { EVENTS = 10000, SAMPLES = 10001, VELOCITY = 10003, RETURN = 10004 };
  ConsoleAdvancedWindow();
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
};

// "CURR_Q6A_WIN": the reply the opener has just received, then "?CURR" every 2 s.
class CurrentStatusWindow : public FormWindow {
 public:
  enum : int { CLOSE = 10451, REFRESH = 10452, PRINT = 10453, SAVE = 10454 };
  explicit CurrentStatusWindow(LoggerType type);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  const CurrentStatusView& View() const { return view_; }

 private:
  void Refresh();
  void Show();
  void FlowPulse();
  LoggerType type_;
  CurrentStatusView view_;
  bool busy_ = false;
};

// "EVENT_WIN": the "?EVENTS" reply, printed over pages or saved as ".evt".
class EventLogWindow : public FormWindow {
 public:
  enum : int { CLOSE = 10000, PRINT = 10001, SAVE = 10002 };
  explicit EventLogWindow(const std::string& reply);
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  const std::string& LogText() const { return text_; }

 private:
  std::string text_;
};

// "SAMPLE_WIN": asks "?SAMP" itself and shows the reply.
class SampleHistoryWindow : public FormWindow {
 public:
  enum : int { CLOSE = 10000 };
  SampleHistoryWindow();
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
};
