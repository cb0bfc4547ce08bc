/*
 * Talks to the connected instrument from small dialogs and edits the site description of a
 * program. The instrument dialogs build a command, send it through SendRealTime over the current
 * link and show the result code; LinkReply then gives the text that came back. The clock dialog
 * also runs on a timer, which refreshes the PC time and reads the instrument's clock once. The
 * site dialog sends nothing: it writes through pointers into its opener's image when OK is
 * pressed.
 */
#include "fluvian/programming/windows/RealTimeWindows.h"

#include <cstring>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "platform/system/Clock.h"

namespace {

// The options of the logger states, in state order.
constexpr const char* kStateOptions[] = {"RP_SET_STATE_READY", "RP_SET_STATE_PAUSED", "RP_SET_STATE_RUNNING",
                                         "RP_SET_STATE_COMPLETE"};

constexpr FormText kStateTexts[] = {
    {nullptr, 430},
    {"RP_SET_STATE_OK", 551},
    {"RP_SET_STATE_CANCEL", 546},
    {"RP_SET_STATE_BOX1", 436},
    {"RP_SET_STATE_READY", 434},
    {"RP_SET_STATE_PAUSED", 433},
    {"RP_SET_STATE_RUNNING", 432},
    {"RP_SET_STATE_COMPLETE", 435},
};

constexpr FormText kSamplerTexts[] = {
    {nullptr, 328},
    {"RP_TOGGLE_SAMP_OK", 559},
    {"RP_TOGGLE_SAMP_CANCEL", 549},
    {"RP_TOGGLE_SAMP_INFO", 640},
};

constexpr FormText kClockTexts[] = {
    {nullptr, 431},
    {"RP_SET_TIME", 437, nullptr, 0, "%s:"},
    {"RP_SET_TIME_LOGGER", 438, nullptr, 0, "%s:"},
    {"RP_SET_TIME_NEW", 439, nullptr, 0, "%s:"},
    {"RP_SET_TIME_USE_PC", 440},
    {"RP_SET_TIME_USE_USER", 441},
    {"RP_SET_TIME_OK", 551},
    {"RP_SET_TIME_CANCEL", 546},
};

constexpr FormText kSiteTexts[] = {
    {nullptr, 459},      {"RP_SITE_TEXT_LOC", 427}, {"RP_SITE_TEXT_ID", 428, nullptr, 0, "%s:"},
    {"RP_SITE_OK", 544}, {"RP_SITE_CANCEL", 546},
};
// Thirty characters and a closing zero fill the 31 bytes that Store clears.
constexpr int kLocationChars = 30;
constexpr long kSiteIdMax = 99999999;

// Used where success should read as "set"; a failure is shown by its code.
void ShowSetResult(int rc) {
  if (rc == RC_OK)
    ShowMessage(LangText(LANG_LOGGER_SET), true, ICON_EXCLAMATION);
  else
    ShowErrorMessage(rc, true);
}

}  // namespace

// The link is looked up at each call, so a connection lost while a window is open gives
// RC_NOT_CONNECTED. A reply has to be fetched with LinkReply before the next command, because the
// link keeps the last one.
int SendRealTime(const RealTimeCommand& command) {
  if (!CurrentLink()) return RC_NOT_CONNECTED;
  return CurrentLink()->SendCommand(command.text.c_str(), command.lineTimeoutMs, command.endMarker.c_str(), true);
}

std::string LinkReply() { return CurrentLink() ? CurrentLink()->ReplyText() : std::string(); }

// --------------------------------------------------------------------------------------

ZafEventType ActOnceWindow::Event(const ZafEventStruct& event) {
  // Returning true lets the dialog close, even when Act has just shown a failure.
  return DialogEvent(event, {.run = [this] {
                       Act();
                       return true;
                     }});
}

LoggerStateWindow::LoggerStateWindow(int state) : ActOnceWindow("RP_SET_STATE_WIN") {
  SetTexts(kStateTexts);
  // A state outside 0 to 3 would index past the option names, so it preselects nothing.
  if (state >= 0 && state <= 3)
    if (auto* option = Get<ZafButton>(kStateOptions[state])) option->SetSelected(true);
  WindowManager->CenterWindow(this);
}

// The index of the option is the state that is sent: "RP_SET_STATE_RUNNING" is at index 2, so it
// sends state 2. Reordering kStateOptions would therefore change the commands.
void LoggerStateWindow::SetState() {
  int state = 0;
  for (int i = 0; i < 4; ++i) {
    auto* option = Get<ZafButton>(kStateOptions[i]);
    if (option && option->Selected()) {
      state = i;
      break;
    }
  }
  ShowSetResult(SendRealTime(LoggerStateCommand(state)));
}

// --------------------------------------------------------------------------------------

ToggleSamplerWindow::ToggleSamplerWindow() : ActOnceWindow("RP_TOGGLE_SAMP_WIN") {
  SetTexts(kSamplerTexts);
  WindowManager->CenterWindow(this);
}

// Success shows "Operation utförd", as the text of result 0.
void ToggleSamplerWindow::Act() { ShowErrorMessage(SendRealTime(ToggleSamplerCommand()), true); }

// --------------------------------------------------------------------------------------

SetClockWindow::SetClockWindow() : FormWindow("RP_SET_TIME_WIN") {
  SetTexts(kClockTexts);
  // The clock is read once, so the PC fields, the new-time fields and the last-seen second and
  // minute start from the same moment.
  const platform::LocalTime now = platform::CurrentClock().Now();
  const ZafDateValue date{now.year, now.month, now.day};
  const ZafTimeValue time{now.hour, now.minute, now.second};
  for (const char* name : {"RP_SET_TIME_PC_DATE", "RP_SET_TIME_NEW_DATE"})
    if (auto* d = Get<ZafDate>(name)) d->SetDateValue(date);
  for (const char* name : {"RP_SET_TIME_PC_TIME", "RP_SET_TIME_NEW_TIME"})
    if (auto* t = Get<ZafTime>(name)) t->SetTimeValue(time);
  // The user's own time is the preselected choice and is filled with the PC time at opening. OK
  // without any change thus sends the minute in which the window opened.
  if (auto* user = Get<ZafButton>("RP_SET_TIME_USE_USER")) user->SetSelected(true);
  lastSecond_ = now.second;
  lastMinute_ = now.minute;
  StartTimer(1000);
  WindowManager->CenterWindow(this);
}

// Refreshes the PC time but leaves the new date and time alone, so what the user is typing is not
// overwritten.
void SetClockWindow::Tick() {
  const platform::LocalTime now = platform::CurrentClock().Now();
  // The minute is compared as well because ticks can be delayed: from 10:05:20 to 10:06:20 the
  // second is the same, yet the display must change.
  if (now.second != lastSecond_ || now.minute != lastMinute_)
    if (auto* t = Get<ZafTime>("RP_SET_TIME_PC_TIME")) t->SetTimeValue({now.hour, now.minute, now.second});
  // Asking on the first tick instead of in the constructor keeps a slow reply from delaying the
  // opening of the window. The flag is set before the send, so a failed query is not repeated on
  // later ticks.
  if (!clockRead_) {
    clockRead_ = true;  // tried once per window, whatever the outcome
    if (SendRealTime({"?WHO", 30000, "DONE"}) == RC_OK) {
      ReplyBuffer date, time;
      const std::string reply = LinkReply();
      ParseWhoField(date, WHO_DATE, reply);
      ParseWhoField(time, WHO_TIME, reply);
      const InstrumentClock c = ParseInstrumentClock(date.Text(), time.Text());
      if (auto* d = Get<ZafDate>("RP_SET_TIME_LOGGER_DATE")) d->SetDateValue({c.year, c.month, c.day});
      // The hour and minute are taken from the reply, and the seconds are shown as zero.
      if (auto* t = Get<ZafTime>("RP_SET_TIME_LOGGER_TIME")) t->SetTimeValue({c.hour, c.minute, 0});
    }
  }
  lastSecond_ = now.second;
  lastMinute_ = now.minute;
}

void SetClockWindow::Program() {
  RealTimeCommand command;
  auto* usePc = Get<ZafButton>("RP_SET_TIME_USE_PC");
  if (usePc && usePc->Selected()) {
    // The clock is read again at OK, so the PC choice does not depend on the last tick. The
    // command carries no seconds: 14:05:59 is sent as 14:05.
    const platform::LocalTime now = platform::CurrentClock().Now();
    command = ClockCommand(now.year, now.month, now.day, now.hour, now.minute);
  } else {
    ZafDateValue d;
    ZafTimeValue t;
    if (auto* date = Get<ZafDate>("RP_SET_TIME_NEW_DATE")) d = date->DateValue();
    if (auto* time = Get<ZafTime>("RP_SET_TIME_NEW_TIME")) t = time->TimeValue();
    command = ClockCommand(d.year, d.month, d.day, t.hour, t.minute);
  }
  ShowSetResult(SendRealTime(command));
}

ZafEventType SetClockWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(2); }

ZafEventType SetClockWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_TIMER_TICK) {
    Tick();
    return event.type;
  }
  // Setting the clock resets the logger: asked first.
  return DialogEvent(event, {.question = LANG_RESET_WARNING, .run = [this] {
                               Program();
                               return true;
                             }});
}

// --------------------------------------------------------------------------------------

SiteIdWindow::SiteIdWindow(int32_t* siteId, char* siteLocation)
    : FormWindow("RP_SITE_WIN"), siteId_(siteId), siteLocation_(siteLocation) {
  SetTexts(kSiteTexts);
  if (auto* id = Get<ZafInteger>("RP_SITE_ID")) id->SetIntValue(*siteId_);
  if (auto* loc = Get<ZafString>("RP_SITE_LOC")) {
    loc->SetMaxLength(kLocationChars);
    // The length is bounded by strnlen, so a location that fills its 30 characters is read no
    // further.
    loc->SetText(std::string(siteLocation_, strnlen(siteLocation_, kLocationChars)));
  }
  WindowManager->CenterWindow(this);
}

int SiteIdWindow::Store() {
  std::string location;
  if (auto* loc = Get<ZafString>("RP_SITE_LOC")) location = loc->Text().substr(0, kLocationChars);
  // The location travels in the identity line to the instrument: a control character
  // would end that line early, so it is refused here.
  if (HasControlCharacters(location)) {
    // Octal 345 is the letter å in the Windows Western code page.
    ShowMessage(std::string(LangText(LANG_LOCATION)) + " f\345r inte inneh\345lla styrtecken.", true, ICON_EXCLAMATION);
    return 1;
  }
  // Clearing all 31 bytes first removes the tail of a longer old text: "Bro" leaves three letters
  // and 28 zeros. The location was cut to 30 characters above, so the last byte stays zero.
  std::memset(siteLocation_, 0, kLocationChars + 1);
  std::memcpy(siteLocation_, location.data(), location.size());
  long id = -1;
  auto* field = Get<ZafInteger>("RP_SITE_ID");
  // Both ends are allowed, 0 and 99999999. A missing field or an unreadable number is refused in
  // the same way as a number out of range.
  if (!field || !field->IntValue(id) || id < 0 || id > kSiteIdMax) {
    ShowIntRangeError(0, int(kSiteIdMax));
    return 1;
  }
  *siteId_ = int32_t(id);
  return 0;
}

ZafEventType SiteIdWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType SiteIdWindow::Event(const ZafEventStruct& event) {
  // The dialog closes when Store returns 0; after a refusal it stays open for correction.
  return DialogEvent(event, {.run = [this] { return Store() == 0; }});
}
