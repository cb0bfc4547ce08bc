#pragma once
// The busy windows of long operations: the activity window (a scrolling list of lines
// and a gauge) and the progress window (one text and a gauge). Every update pumps the
// event queue; Esc sets AbortRequested.
#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/windows/WindowPattern.h"

// The cancel button of both busy windows ("ACT_WIN" and "ACT2_WIN").
constexpr int EV_ACTIVITY_CANCEL = 10149;

extern int ActivityShown;
extern int ActivityGaugeEnabled;
extern int ProgressGaugeEnabled;

class ActivityWindow : public FormWindow {
 public:
  ActivityWindow();
  ~ActivityWindow() override;
  static std::span<const FormText> Texts();
  ZafEventType Event(const ZafEventStruct& event) override;
  void AddLine(const std::string& text);
  void SetGauge(int percent);
  void ResetGauge();
  int LineCount() const { return lines_; }

 private:
  ZafVtList* list_;
  int lines_ = 0;
};

class ProgressWindow : public FormWindow {
 public:
  explicit ProgressWindow(const std::string& title);
  ~ProgressWindow() override;
  ZafEventType Event(const ZafEventStruct& event) override;
};

// The real pump: takes every waiting event without blocking; a key other than Esc and
// every mouse event are dropped; the rest goes to the window manager.
void PumpKitEvents();

void BeginActivity();
void AddActivityLine(const std::string& text);
void SetActivityGauge(int percent);
void ResetActivityGauge();
void EndActivity();
void BeginProgress(const std::string& title);
void SetProgressText(const std::string& text);
void SetProgressGauge(int percent);
void EndProgress();
void ClearActivityFlag();
// The activity window shown at once, with the wait cursor, for an operation that may wait
// on an instrument; both end on every way out. Esc in the window asks the operation to stop.
class ActivityScope {
 public:
  ActivityScope();
  ~ActivityScope();
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;
};

// Lets ms pass while the program's events are served: the activity window is up with the
// wait cursor, and Esc ends the wait early. 0 when the time has passed, -1 after Esc.
int WaitWithActivity(uint32_t ms);
ActivityWindow* CurrentActivityWindow();
ProgressWindow* CurrentProgressWindow();
