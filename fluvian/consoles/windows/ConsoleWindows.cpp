/*
 * Runs the windows of a connected logger: a console that unsecures the instrument, and the status,
 * event and sample windows opened from it. A button or key arrives as an event, the handler sends
 * a text command over the one current link, and a window shows the reply. That reply stays on the
 * link, so it has to be read before another command is sent. The console also notes whether it
 * lifted security, and puts it back before the port closes.
 */
#include "fluvian/consoles/windows/ConsoleWindows.h"

#include <cstdio>

#include "fluvian/consoles/windows/DownloadWindow.h"
#include "fluvian/consoles/windows/TextPrintout.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"

namespace {

const FormText kConsoleTexts[] = {
    {"ONQ6A_DOWNLOAD", 564, "F2", LoggerConsoleWindow::DOWNLOAD},
    {"ONQ6A_CURR", 337, "F4", LoggerConsoleWindow::CURRENT},
    {"ONQ6A_RP", 565, "F6", LoggerConsoleWindow::PROGRAM},
    {"ONQ6A_DIAGS", 561, "F7", LoggerConsoleWindow::ADVANCED},
    {"ONQ6A_RETURN", 549, "ESC", LoggerConsoleWindow::RETURN},
    {"ONQ6A_SECURITY", 51, "F8", LoggerConsoleWindow::SECURITY},
    {"ONQ6A_TEXT_DOWNLOAD", 447},
    {"ONQ6A_TEXT_CURR", 448},
    {"ONQ6A_TEXT_RP", 449},
    {"ONQ6A_TEXT_DIAGS", 450},
    {"ONQ6A_SECURITY_TEXT", 451},
    {"ONQ6A_TEXT_HANGUP", 452},
};

// The F6 row names no field and has -1 for its text; ConsoleAdvancedWindow's constructor sets that
// button's caption itself.
const FormText kAdvancedTexts[] = {
    {nullptr, 577},
    {"ONQ6A_ADV_EVENTS", 571, "F2", ConsoleAdvancedWindow::EVENTS},
    {"ONQ6A_ADV_SAMPS", 572, "F4", ConsoleAdvancedWindow::SAMPLES},
    {nullptr, -1, "F6", ConsoleAdvancedWindow::VELOCITY},
    {"ONQ6A_ADV_RETURN", 549, "ESC", ConsoleAdvancedWindow::RETURN},
    {"ONQ6A_ADV_TEXT_EVENTS", 574},
    {"ONQ6A_ADV_TEXT_SAMPS", 575},
    {"ONQ6A_ADV_TEXT_FLASH", 576},
    {"ONQ6A_ADV_TEXT_RETURN", 578},
};

const FormText kCurrentTexts[] = {
    {nullptr, 336},
    {"CURR_Q6A_OK", 549, "F2", CurrentStatusWindow::CLOSE},
    {"CURR_Q6A_PRINT", 333, "F4", CurrentStatusWindow::PRINT},
    {"CURR_Q6A_SAVE", 581, "F6", CurrentStatusWindow::SAVE},
};

const FormText kEventTexts[] = {
    {nullptr, 501},
    {"EVENT_OK", 549, "ESC", EventLogWindow::CLOSE},
    {"EVENT_PRINT", 333, "F2", EventLogWindow::PRINT},
    {"EVENT_SAVE", 581, "F4", EventLogWindow::SAVE},
};

const FormText kSampleTexts[] = {
    {nullptr, 338},
    {"SAMPLE_OK", 549, "ESC", SampleHistoryWindow::CLOSE},
};

// The courier font for a field that shows an instrument's text.
void SetCourier(ZafWindow* window, const char* field, const std::string& text) {
  // A form without this field is left as it is.
  if (ZafWindowObject* f = window->GetObject(field)) {
    f->SetFont(CourierFontId);
    f->SetText(text);
  }
}

// True for the press alone, so releasing the key doesn't trigger the action a second time.
bool IsKeyDown(const ZafEventStruct& event, int key) {
  return event.type == E_KEY && event.keyDown && event.key == key;
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::span<const FormText> LoggerConsoleWindow::Texts() { return kConsoleTexts; }

// Builds the form, then lifts the instrument's security for as long as the console is open. If
// that fails, the window posts its own close and shows the error.
LoggerConsoleWindow::LoggerConsoleWindow(LoggerType type, int carrierCheck)
    : FormWindow("ONQ6A_WIN"), type_(type), carrierCheck_(carrierCheck) {
  const InstrumentModel* model = FindInstrumentModel(type);
  char title[300];
  // The model's title serves as the format, so it may use one %s at most. Without a model or title
  // the plain connection text is shown; anything past 299 characters is cut.
  std::snprintf(title, sizeof title, model && model->consoleTitle ? model->consoleTitle : "%s",
                LangText(LANG_CONNECTED_TO));
  SetText(title);
  SetTexts(kConsoleTexts);
  if (ZafWindowObject* rp = GetObject("ONQ6A_RP")) rp->SetDisabled(!model || !model->remoteProgram);

  BusyCursor busy(this);
  security_ = std::make_unique<SecuritySession>(true);
  int state = SECURITY_UNKNOWN;
  if (security_->GetState(state) == 0 && state == SECURITY_SECURED) {
    // Set before the switch is tried, so even after a failed SetSecure(false) the destructor still
    // asks for security to go back on.
    reSecureOnReturn_ = 1;
    const int rc = security_->SetSecure(false);
    if (rc != 0) {
      PostClose(this);
      ShowErrorMessage(rc, true);
    }
  }
  WindowManager->CenterWindow(this);
}

LoggerConsoleWindow::~LoggerConsoleWindow() {
  // Closed another way than by return (the main window closing, the program ending):
  // security goes back on all the same.
  Resecure();
}

// Puts security back on if this console lifted it. The flag is cleared first, which makes it run
// once: after Return, the destructor's call finds 0 and sends nothing.
void LoggerConsoleWindow::Resecure() {
  if (!reSecureOnReturn_) return;
  reSecureOnReturn_ = 0;
  int rc;
  {
    BusyCursor busy(this);
    rc = CurrentLink() ? security_->SetSecure(true) : RC_COM_PORT_ERROR;
  }
  if (rc != 0) ShowErrorMessage(rc, true);
}

// Security has to go back on before the port closes, because Resecure needs the current link.
void LoggerConsoleWindow::Return() {
  Resecure();
  ClosePort();
  PostClose(this);
}

// Checked before the console's commands. Without a link the window just closes; with a lost
// carrier it posts RETURN, so the normal way out still tries to resecure and closes the port. A
// carrierCheck_ of 0 skips the carrier test.
bool LoggerConsoleWindow::LinkReady() {
  if (!CurrentLink()) {
    ShowErrorMessage(RC_COM_PORT_ERROR, true);
    PostClose(this);
    return false;
  }
  if (carrierCheck_ && !CurrentLink()->IsConnected()) {
    ShowErrorMessage(RC_NO_CARRIER, true);
    PostToSelf(RETURN);
    return false;
  }
  return true;
}

ZafEventType LoggerConsoleWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case DOWNLOAD:
      if (!LinkReady()) return event.type;
      BeginActivity();
      {
        BusyCursor busy(this);
        ShowWindow(new DownloadWindow(1, type_));
      }
      EndActivity();
      return event.type;
    case CURRENT: {
      if (!LinkReady()) return event.type;
      int rc;
      {
        // The inner block ends the busy display before the status window or an error message
        // opens.
        BusyBracket busy(this, nullptr, "", false);
        // The reply isn't passed on: CurrentStatusWindow's constructor reads it from the link, so
        // no other command may come between.
        rc = CurrentLink()->SendCommand("?CURR", 20000, "DONE", true);
      }
      if (rc == 0)
        OpenWindow(new CurrentStatusWindow(type_));
      else
        ShowErrorMessage(rc, true);
      return event.type;
    }
    case PROGRAM: {
      if (!LinkReady()) return event.type;
      // Tested before loading, so no program is fetched when there is no window to show it.
      const auto& open = AppServices().programming.openRemoteProgramWindow;
      if (!open) {
        ShowNotInstalled();
        return event.type;
      }
      int rc;
      {
        BusyBracket busy(this, nullptr, "", false);
        // The image is a member and its address goes to the opened window, so it is valid only as
        // long as this console exists.
        rc = programImage_.Load(3, {});
      }
      if (rc == 0)
        open(&programImage_, type_);
      else
        ShowErrorMessage(rc, true);
      return event.type;
    }
    case ADVANCED:
      if (LinkReady()) OpenWindow(new ConsoleAdvancedWindow());
      return event.type;
    case RETURN:
      Return();
      return event.type;
    case SECURITY: {
      int state = SECURITY_UNKNOWN;
      {
        BusyBracket busy(this, nullptr, "", false);
        // The result code isn't looked at: a state still unknown after this call takes the last
        // branch and opens the security window.
        security_->GetState(state);
      }
      if (state == SECURITY_NOT_SUPPORTED) {
        ShowMessage(LangText(LANG_UNKNOWN_MARK), true, ICON_EXCLAMATION);
      } else if (state == SECURITY_SECURED) {
        // Secured behind the console's back: hang up without switching anything.
        reSecureOnReturn_ = 0;
        ClosePort();
        PostClose(this);
      } else {
        // The security window gets the flag's address, so what it writes there decides whether
        // Resecure does anything later.
        CallService(AppServices().link.openSecurityWindow, &reSecureOnReturn_);
      }
      return event.type;
    }
    case EV_SECURITY_DONE:
      // The user secured the instrument in the security windows.
      reSecureOnReturn_ = 0;
      // With the flag at 0, the destructor's Resecure sends nothing over the closed port.
      ClosePort();
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> ConsoleAdvancedWindow::Texts() { return kAdvancedTexts; }

ConsoleAdvancedWindow::ConsoleAdvancedWindow() : FormWindow("ONQ6A_ADV_WIN") {
  SetTexts(kAdvancedTexts);
  // The hidden velocity analysis entry: its text as it is, without a hot key.
  SetChildText("ONQ6A_ADV_FLASH", ButtonCaption(LangText(LANG_VELOCITY_ANALYSIS), "F6"));
  WindowManager->CenterWindow(this);
}

// Events and samples share one exchange and differ in the command and the window opened. The event
// log gets the reply as text, while the sample window fetches its own.
ZafEventType ConsoleAdvancedWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EVENTS:
    case SAMPLES: {
      if (!CurrentLink()) {
        ShowErrorMessage(RC_COM_PORT_ERROR, true);
        return event.type;
      }
      int rc;
      {
        BusyBracket busy(this, nullptr, "", false);
        rc = CurrentLink()->SendCommand(event.type == EVENTS ? "?EVENTS" : "?SAMP", 30000, "DONE", true);
      }
      if (rc != 0)
        ShowErrorMessage(rc, true);
      else if (event.type == EVENTS)
        OpenWindow(new EventLogWindow(CurrentLink()->ReplyText()));
      else
        OpenWindow(new SampleHistoryWindow());
      return event.type;
    }
    case VELOCITY:
      ShowNotInstalled();
      return event.type;
    case RETURN:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> CurrentStatusWindow::Texts() { return kCurrentTexts; }

// The first view comes from the link's last reply, so ?CURR must have succeeded just before.
// Without a link the view opens on empty text. The timer then drives the later readings.
CurrentStatusWindow::CurrentStatusWindow(LoggerType type) : FormWindow("CURR_Q6A_WIN"), type_(type) {
  SetTexts(kCurrentTexts);
  view_.Open(CurrentLink() ? CurrentLink()->ReplyText() : std::string());
  Show();
  StartTimer(2000);
  WindowManager->CenterWindow(this);
}

void CurrentStatusWindow::Show() {
  SetCourier(this, "CURR_Q6A_HEADER", view_.Header());
  SetCourier(this, "CURR_Q6A_READINGS", view_.Readings());
}

// Takes one new reading, as the second half of a timer tick. The timer is switched on again only
// after success, so readings never overlap; on failure it stays off and the window closes.
void CurrentStatusWindow::Refresh() {
  int rc;
  {
    BusyBracket busy(this, "CURR_Q6A_STATUS", LangText(LANG_READING_DATA), false);
    busy.SetResultText(" ");
    rc = CurrentLink() ? CurrentLink()->SendCommand("?CURR", 20000, "DONE", true) : RC_COM_PORT_ERROR;
    // The fields are rewritten only when the view reports true for the new reply.
    if (rc == 0 && view_.Refresh(CurrentLink()->ReplyText())) Show();
  }
  busy_ = false;
  if (rc == 0) {
    if (Timer()) Timer()->SetState(TIMER_ON);
    return;
  }
  // A user abort or a missing link keeps its own code; for other failures the link supplies the
  // code to show.
  ShowErrorMessage(rc == RC_USER_ABORT || !CurrentLink() ? rc : CurrentLink()->NoResponseCode(), true);
  PostToSelf(CLOSE);
}

// The timer is off during the pulse so that no tick starts a reading in the middle of it, and
// comes back on whatever the outcome. An unknown model, one without flowPulse or a missing link
// gives "Not Supported".
void CurrentStatusWindow::FlowPulse() {
  if (Timer()) Timer()->SetState(TIMER_OFF);
  const InstrumentModel* model = FindInstrumentModel(type_);
  if (model && model->flowPulse && CurrentLink()) {
    int rc;
    {
      BusyBracket busy(this, nullptr, "", false);
      rc = CurrentLink()->SendCommand("?PULSE", 20000, "DONE", true);
    }
    ShowMessage(rc == 0 ? "Flow Pulse Success" : "Flow Pulse Error", true, ICON_EXCLAMATION);
  } else {
    ShowMessage("Not Supported", true, ICON_EXCLAMATION);
  }
  if (Timer()) Timer()->SetState(TIMER_ON);
}

ZafEventType CurrentStatusWindow::Event(const ZafEventStruct& event) {
  // Keys are swallowed from the tick that asks for a reading until Refresh has ended, so neither a
  // flow pulse nor a hot key can cut in.
  if (event.type == E_KEY && busy_) return event.type;
  if (LaptopKeysActive && IsKeyDown(event, 'T')) {
    FlowPulse();
    return event.type;
  }
  switch (event.type) {
    case EV_TIMER_TICK:
      // A tick while another exchange serves the windows waits for the next one.
      if (busy_ || ExchangeRunning()) return event.type;
      // Set before REFRESH is posted, so a further tick can't queue a second reading. Refresh
      // clears it.
      busy_ = true;
      if (Timer()) Timer()->SetState(TIMER_OFF);
      PostToSelf(REFRESH);
      return event.type;
    case REFRESH:
      Refresh();
      return event.type;
    case CLOSE:
      PostClose(this);
      Post(EV_CURRENT_CLOSED);
      return event.type;
    case PRINT:
    case SAVE: {
      if (Timer()) Timer()->SetState(TIMER_OFF);
      if (event.type == PRINT)
        PrintConsoleText(this, "Current Status", view_.PrintText(), true);
      else
        SaveConsoleText(this, "Stat files (%s)", ".sts", view_.SavedText());
      // If a reading is still pending, the timer stays off here, and Refresh starts it once that
      // reading succeeds.
      if (Timer() && !busy_) Timer()->SetState(TIMER_ON);
      return event.type;
    }
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> EventLogWindow::Texts() { return kEventTexts; }

// The converted text is kept, so printing and saving use the same text as the field, with no new
// exchange.
EventLogWindow::EventLogWindow(const std::string& reply) : FormWindow("EVENT_WIN"), text_(InstrumentLogText(reply)) {
  SetTexts(kEventTexts);
  SetCourier(this, "EVENT_EVENTS", text_);
  WindowManager->CenterWindow(this);
}

ZafEventType EventLogWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case CLOSE:
      PostClose(this);
      Post(EV_EVENTS_CLOSED);
      return event.type;
    case PRINT:
      PrintConsoleText(this, "Event Log", text_, false);
      return event.type;
    case SAVE:
      SaveConsoleText(this, "Event files (%s)", ".evt", text_);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---------------------------------------------------------------------------------------

std::span<const FormText> SampleHistoryWindow::Texts() { return kSampleTexts; }

SampleHistoryWindow::SampleHistoryWindow() : FormWindow("SAMPLE_WIN") {
  SetTexts(kSampleTexts);
  WindowManager->CenterWindow(this);
  // Asks for the samples itself rather than using an earlier reply. On failure the error is shown
  // and the window stays open without sample text until the user closes it.
  const int rc = CurrentLink() ? CurrentLink()->SendCommand("?SAMP", 10000, "DONE", true) : RC_COM_PORT_ERROR;
  if (rc == 0)
    SetCourier(this, "SAMPLE_SAMPLES", InstrumentLogText(CurrentLink()->ReplyText()));
  else
    ShowErrorMessage(rc, true);
}

ZafEventType SampleHistoryWindow::Event(const ZafEventStruct& event) {
  if (event.type == CLOSE) {
    PostClose(this);
    return event.type;
  }
  return FormWindow::Event(event);
}
