/*
 * Shows the windows that stay up during a long operation and keeps events flowing while it runs.
 * An operation calls a Begin function, reports lines, text or gauge values, and calls the matching
 * End function; most reports also pump events, so that Esc can set AbortRequested. Each kind has
 * at most one current window, held in a file-level pointer, and the reports skip the window when
 * there is none. Begin and End both clear AbortRequested, so the caller must read it before ending
 * the operation.
 */
#include "fluvian/shell/windows/BusyWindows.h"

#include "fluvian/shell/LanguageTable.h"
#include "platform/system/Clock.h"

// These flags decide whether a report reaches its window. The Begin functions set the gauge flags
// to 0, so a caller that wants a gauge must set its flag after Begin.
int ActivityShown = 0;
int ActivityGaugeEnabled = 0;
int ProgressGaugeEnabled = 0;

namespace {
ActivityWindow* activityWindow = nullptr;
ProgressWindow* progressWindow = nullptr;
const FormText kActivityTexts[] = {
    {nullptr, 579},  // "Vänta"
};
}  // namespace

void PumpKitEvents() {
  if (!zafEventManager || !zafWindowManager) return;
  // The user's input is dropped as Qt delivers it (hot keys and menus included); Esc alone
  // comes through.
  ZafInputBlock busy;
  ZafEventStruct e;
  // Empties the queue without waiting. Key and mouse events are dropped here, and only other kinds
  // reach the window manager.
  while (zafEventManager->Get(e, Q_NO_WAIT) != S_ERROR) {
    if (e.type == E_KEY) {
      // Only the press counts; the release of Esc is dropped without a second beep.
      if (e.keyDown && e.key == VK_ESCAPE) {
        AbortRequested = 1;
        ZafBeep();
      }
      zafEventManager->Drop(e);
      continue;
    }
    if (e.type == E_MOUSE) {
      zafEventManager->Drop(e);
      continue;
    }
    if (zafWindowManager->Event(e) == L_EXIT) {
      // The program is ending: the event loop takes the exit once the operation returns.
      zafEventManager->Put(e, Q_BEGIN);
      // Without this return the loop would fetch the same event again from the front of the queue
      // and never end.
      return;
    }
  }
}

std::span<const FormText> ActivityWindow::Texts() { return kActivityTexts; }

ActivityWindow::ActivityWindow() : FormWindow("ACT_WIN") {
  SetTexts(kActivityTexts);
  list_ = Get<ZafVtList>("ACT_VLIST");
  AbortRequested = 0;
  WindowManager->CenterWindow(this);
}

// The window can also go away other than through EndActivity. Clearing the pointer then keeps
// later reports from using a deleted window.
ActivityWindow::~ActivityWindow() {
  if (activityWindow == this) activityWindow = nullptr;
}

ZafEventType ActivityWindow::Event(const ZafEventStruct& event) {
  if (event.type != EV_ACTIVITY_CANCEL) return FormWindow::Event(event);
  // The close is posted, not done here, so the window isn't destroyed inside its own event
  // handler.
  PostClose(this);
  return event.type;
}

void ActivityWindow::AddLine(const std::string& text) {
  if (!list_) return;
  auto* line = new ZafWindowObject(0, 0, 80, 1);
  line->SetText(text);
  list_->Add(line);
  ++lines_;
  // From the fifth line on, scrolls with each line added.
  if (lines_ > 4) list_->Event(ZafEvent(S_VSCROLL));
}

void ActivityWindow::SetGauge(int percent) {
  // The string has to match the control's name exactly, spelling included. If no such control is
  // found, the call does nothing.
  if (auto* g = Get<ZafProgressBar>("ACT_GUAGE")) g->SetProgress(percent);
}

void ActivityWindow::ResetGauge() {
  if (auto* g = Get<ZafProgressBar>("ACT_GUAGE")) g->Reset();
}

ProgressWindow::ProgressWindow(const std::string& title) : FormWindow("ACT2_WIN") {
  AbortRequested = 0;
  SetTitle(title);
  WindowManager->CenterWindow(this);
}

ProgressWindow::~ProgressWindow() {
  if (progressWindow == this) progressWindow = nullptr;
}

ZafEventType ProgressWindow::Event(const ZafEventStruct& event) {
  if (event.type != EV_ACTIVITY_CANCEL) return FormWindow::Event(event);
  PostClose(this);
  return event.type;
}

// Calls aren't counted: a second Begin reuses the open window, and the first EndActivity takes it
// down for both.
void BeginActivity() {
  ActivityShown = 1;
  ActivityGaugeEnabled = 0;
  if (!activityWindow && AppPersistence && zafWindowManager) {
    activityWindow = new ActivityWindow();
    // Stays hidden until the first line or gauge report, so an operation that reports nothing
    // shows no window.
    activityWindow->SetVisible(false);
    zafWindowManager->Add(activityWindow);
    ZafSetCapture(activityWindow);
  }
  // Needed besides the constructor's reset, because no window may have been created here.
  AbortRequested = 0;
}

void AddActivityLine(const std::string& text) {
  if (activityWindow) {
    activityWindow->SetVisible(true);
    if (ActivityShown) activityWindow->AddLine(text);
  }
  // Pumped even without a window, so that an operation reporting its steps still notices Esc.
  PumpEvents();
}

void SetActivityGauge(int percent) {
  if (activityWindow) {
    activityWindow->SetVisible(true);
    if (ActivityGaugeEnabled) activityWindow->SetGauge(percent);
  }
  PumpEvents();
}

void ResetActivityGauge() {
  if (activityWindow) activityWindow->ResetGauge();
  PumpEvents();
}

void EndActivity() {
  ActivityShown = 0;
  if (activityWindow) {
    ActivityWindow* w = activityWindow;
    // Cleared before the window is taken down, so a report arriving meanwhile finds no window
    // instead of one about to be deleted.
    activityWindow = nullptr;
    w->SetVisible(false);
    ZafReleaseCapture();
    if (zafWindowManager->Subtract(w)) delete w;
  }
  AbortRequested = 0;
}

void BeginProgress(const std::string& title) {
  ProgressGaugeEnabled = 0;
  if (!progressWindow && AppPersistence && zafWindowManager) {
    progressWindow = new ProgressWindow(title);
    zafWindowManager->Add(progressWindow);
    ZafSetCapture(progressWindow);
  }
  AbortRequested = 0;
}

void SetProgressText(const std::string& text) {
  if (progressWindow)
    if (ZafWindowObject* t = progressWindow->GetObject("ACT2_TXT")) t->SetText(text);
  PumpEvents();
}

void SetProgressGauge(int percent) {
  if (progressWindow && ProgressGaugeEnabled)
    if (auto* g = progressWindow->Get<ZafProgressBar>("ACT_GUAGE")) g->SetProgress(percent);
  PumpEvents();
}

void EndProgress() {
  if (progressWindow) {
    ProgressWindow* w = progressWindow;
    progressWindow = nullptr;
    if (zafWindowManager->Subtract(w)) delete w;
  }
  ZafReleaseCapture();
  AbortRequested = 0;
}

void ClearActivityFlag() { ActivityShown = 0; }

// Shows the window at once, unlike BeginActivity alone, and sets the wait cursor; the destructor
// undoes both, whichever way the block is left.
ActivityScope::ActivityScope() {
  BeginActivity();
  if (activityWindow) activityWindow->SetVisible(true);
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
}

ActivityScope::~ActivityScope() {
  if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
  EndActivity();
}

// Waits ms milliseconds while handling events and returns 0, or -1 if Esc is pressed. An Esc from
// before the call is forgotten, because the scope clears the flag. With ms 0 events are still
// pumped once.
int WaitWithActivity(uint32_t ms) {
  ActivityScope activity;
  platform::Clock& clock = platform::CurrentClock();
  const uint32_t start = clock.TickCount();
  // Carries the outcome past the end of the scope, whose destructor clears AbortRequested; a
  // caller must use this result and not the flag.
  int rc = 0;
  for (;;) {
    PumpEvents();
    if (AbortRequested) {
      rc = -1;
      break;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // gives 512.
    const uint32_t elapsed = clock.TickCount() - start;
    if (elapsed >= ms) break;
    // Waits only for the time that is left, so waking early for an event doesn't lengthen the
    // total.
    clock.WaitForEvents(ms - elapsed);
  }
  return rc;
}
ActivityWindow* CurrentActivityWindow() { return activityWindow; }
ProgressWindow* CurrentProgressWindow() { return progressWindow; }
