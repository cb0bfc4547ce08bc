/*
 * Connects to a rain gauge logger on a direct port and runs its console, settings, clock and site
 * id windows. The port window owns the RainGaugeLogger, and the console, settings and clock
 * windows borrow a plain pointer to it, so it must outlive them. The site id window writes
 * straight into the console's string. Windows answer their openers with events: EV_SITEID_DONE
 * starts the download, EV_PLUVENT_PGM_DONE makes the console read the logger again, and
 * EV_PLUVENT_CLOSED closes the port window.
 */
#include "fluvian/consoles/windows/RainGaugeWindows.h"

#include <cstdio>

#include "fluvian/consoles/RainGaugeDownload.h"
#include "fluvian/shell/EventPump.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "platform/system/Clock.h"

namespace {

constexpr int kSlotCom5 = LANG_COM_PORTS + 4;  // "COM 5" .. "COM 9"

const FormText kPortTexts[] = {
    {nullptr, 384},  // "Ansluten till logger"
    {"RS232_SETUP_BAUD_PROMPT", 470, nullptr, 0, "%s:"},
    {"RS232_SETUP_PORT_PROMPT", 477, nullptr, 0, "%s:"},
    {"RS232_SETUP_OK", 544},
    {"RS232_SETUP_CANCEL", 546},
};

const FormText kConsoleTexts[] = {
    {"PLUVENT_RETURN", 549},
    {"PLUVENT_CLEAR", 543},
    {"PLUVENT_PGM", 565},
    {"PLUVENT_DOWNLOAD", 564},
};

const FormText kProgramTexts[] = {
    {nullptr, 361},  // "Programinställningar"
    {"PLUVENT_PGM_CANCEL", 546},
    {"PLUVENT_PGM_OK", 544},
    {"PLUVENT_PGM_CLOCK", 547},
    {"PLUVENT_PGM_LBL_MEM", 406, nullptr, 0, "%s:"},
    {"PLUVENT_PGM_LBL_ID", 428, nullptr, 0, "%s:"},
    {"PLUVENT_PGM_LBL_START", 390},
    {"PLUVENT_PGM_LBL_INTV", 481},
    {"PLUVENT_PGM_LBL_MIN", 407},
    {"PLUVENT_PGM_WRAP", 403},
    {"PLUVENT_PGM_SLATE", 404},
    {"PLUVENT_PGM_IMMEDIATE", 389},
    {"PLUVENT_PGM_FIRST_TIP", 391},
};

const FormText kClockTexts[] = {
    {nullptr, 431},  // "Ange tid/datum"
    {"RP_SET_TIME_OK", 551},
    {"RP_SET_TIME_CANCEL", 546},
    {"RP_SET_TIME", 437, nullptr, 0, "%s:"},
    {"RP_SET_TIME_LOGGER", 438, nullptr, 0, "%s:"},
    {"RP_SET_TIME_NEW", 439, nullptr, 0, "%s:"},
    {"RP_SET_TIME_USE_PC", 440},
    {"RP_SET_TIME_USE_USER", 441},
};

const FormText kSiteIdTexts[] = {
    {nullptr, 428},  // "Id  no."
    {"PV_PMT", 530},
    {"PV_SITEID_OK", 544},
    {"PV_SITEID_CANCEL", 546},
};

// The settings window's letters, by list position.
const char kStartLetters[] = {'A', 'B'};
const char kMemoryLetters[] = {'A', 'B'};
// The letters are not consecutive: index 3 is 'E' and index 4 is 'J', so a letter can't be
// computed from its position.
const char kIntervalLetters[] = {'A', 'B', 'C', 'E', 'J'};

bool AskReset() { return AskYesNo(LangText(LANG_RESET_WARNING)) == ANSWER_YES; }

// Gives -1 when the control is missing or is no combo box; callers must check the range before
// using the result as an index.
int CurrentItem(ZafWindow* window, const char* name) {
  auto* combo = dynamic_cast<ZafComboBox*>(window->GetObject(name));
  return combo ? combo->CurrentIndex() : -1;
}

// An index outside the list leaves the present selection alone.
void SetCurrentItem(ZafWindow* window, const char* name, int index) {
  auto* combo = dynamic_cast<ZafComboBox*>(window->GetObject(name));
  if (combo && index >= 0 && index < combo->Count()) combo->SetCurrentIndex(index);
}

// Only a field of exactly one digit counts: "3" gives 3, while "12", "B" and an empty field give
// 0, the first item.
int FieldIndex(const uint8_t raw[kRainRawStatusBytes], int selector) {
  std::string text;
  RainGaugeLogger::StatusField(raw, selector, text);
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : 0;
}

}  // namespace

void KitRainGaugeUi::Pump() { PumpEvents(); }
// The leading :: reaches the program-wide flag and functions of the same names. Without it
// BeginActivity, for one, would call itself.
bool KitRainGaugeUi::AbortRequested() { return ::AbortRequested != 0; }
void KitRainGaugeUi::BeginActivity() { ::BeginActivity(); }
void KitRainGaugeUi::SetActivityGauge(int percent) { ::SetActivityGauge(percent); }
void KitRainGaugeUi::EndActivity() { ::EndActivity(); }

RainGaugeUi& WindowRainGaugeUi() {
  // Built on first use and kept until the program ends, so the pointer handed to a logger stays
  // valid.
  static KitRainGaugeUi ui;
  return ui;
}

// ---- port window

std::span<const FormText> RainGaugePortWindow::Texts() { return kPortTexts; }

RainGaugePortWindow::RainGaugePortWindow() : FormWindow("RS232_SETUP_WIN") {
  SetTexts(kPortTexts);
  // The logger always runs at 4800 baud.
  for (const char* name : {"RS232_SETUP_BAUD_PROMPT", "RS232_SETUP_BAUD_COMBO"})
    if (ZafWindowObject* o = GetObject(name)) o->SetDisabled(true);
  // The position is for display only: Apply passes no baud rate to the logger.
  SetCurrentItem(this, "RS232_SETUP_BAUD_COMBO", 2);
  if (auto* ports = dynamic_cast<ZafComboBox*>(GetObject("RS232_SETUP_PORT_COMBO"))) {
    // The five names go after those the list already has. A position in the list is used directly
    // as the port number, so the order must not change.
    for (int slot = kSlotCom5; slot < kSlotCom5 + 5; ++slot) {
      auto* item = new ZafWindowObject(0, 0, 10, 1);
      item->SetText(LangText(slot));
      ports->AddItem(item);
    }
    const int saved = GetComPort();
    // The range check needs the full count and so has to follow the loop above. A saved number
    // outside the list selects position 1.
    ports->SetCurrentIndex(saved >= 0 && saved < ports->Count() ? saved : 1);
  }
  if (WindowManager) WindowManager->CenterWindow(this);
}

RainGaugePortWindow::~RainGaugePortWindow() = default;

// The port is checked before it is stored, so a refused port leaves the saved setting and the
// present logger untouched.
void RainGaugePortWindow::Apply() {
  const int port = CurrentItem(this, "RS232_SETUP_PORT_COMBO");
  if (port < 0 || !ComPortExists(port)) {
    ShowMessage(LangText(LANG_INVALID_PORT), true, ICON_EXCLAMATION);
    return;
  }
  SetDirectPort(port);
  BusyCursor busy(this);
  // The old logger has to go first: the assignment below builds the new one before it releases the
  // old, and both would exist at once, possibly on the same port.
  logger_.reset();
  logger_ = std::make_unique<RainGaugeLogger>(port, &WindowRainGaugeUi());
  ShowWindow(new RainGaugeWindow(logger_.get()));
}

ZafEventType RainGaugePortWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_PLUVENT_CLOSED) {
    PostClose(this);
    return event.type;
  }
  // The window stays open behind the console.
  return DialogEvent(event, {.run = [this] {
                       Apply();
                       return false;
                     }});
}

// ---- console

std::span<const FormText> RainGaugeWindow::Texts() { return kConsoleTexts; }

RainGaugeWindow::RainGaugeWindow(RainGaugeLogger* logger) : FormWindow("PLUVENT_WIN"), logger_(logger) {
  SetTexts(kConsoleTexts);
  char title[128];
  std::snprintf(title, sizeof title, "%s %s", LangText(LANG_CONNECTED_TO), "Pluvent");
  SetText(title);
  if (WindowManager) WindowManager->CenterWindow(this);
  // The first read is posted, not made here, so the logger is contacted from Event after the
  // constructor has finished.
  PostToSelf(EV_READ_ON_OPEN);
}

void RainGaugeWindow::SetStatus(const std::string& text) { SetChildText("PLUVENT_STAT", text); }

// Fills raw_ and appends its lines to the list. A failure has already been shown when 1 is
// returned, so callers need no message of their own.
int RainGaugeWindow::ShowInfo() {
  BusyCursor busy(this);
  if (!logger_ || logger_->ReadStatusRaw(raw_) != 0) {
    ShowMessage(LangText(LANG_TRANSFER_ERROR), true, ICON_EXCLAMATION);
    return 1;
  }
  if (auto* list = dynamic_cast<ZafVtList*>(GetObject("PLUVENT_INFO"))) {
    for (const std::string& line : RainGaugeInfoLines(raw_)) {
      auto* row = new ZafWindowObject(0, 0, 36, 1);
      row->SetText(line);
      list->Add(row);
    }
    list->Event(ZafEvent(S_REDISPLAY));
  }
  return 0;
}

// The command goes out only after the user has agreed and the logger has answered the wake-up.
void RainGaugeWindow::Clear() {
  if (!AskReset()) return;
  BusyCursor busy(this);
  if (logger_ && logger_->WakeUp() == 0) {
    logger_->SendCommand('H');
    ShowErrorMessage(0, true);
  } else {
    ShowMessage(LangText(LANG_LOGGER_NOT_ANSWERING), true, ICON_EXCLAMATION);
  }
}

void RainGaugeWindow::OpenProgram() {
  SetStatus(LangText(LANG_READING_DATA));
  {
    BusyCursor busy(this);
    // The order matters: the logger is woken before its status is read, and the settings window
    // opens only on a status just read, not on the one from when the console opened.
    if (logger_ && logger_->WakeUp() == 0 && logger_->ReadStatusRaw(raw_) == 0) {
      ShowWindow(new RainGaugeProgramWindow(raw_, logger_));
    } else {
      ShowMessage(LangText(LANG_LOGGER_NOT_ANSWERING), true, ICON_EXCLAMATION);
    }
  }
  SetStatus(" ");
}

// Runs on EV_SITEID_DONE; siteId_ has been set through the pointer given to the site id window.
void RainGaugeWindow::Download() {
  BusyCursor busy(this);
  SetStatus(LangText(LANG_READING_DATA));
  platform::FilePath path;
  // The download shows its own messages: where the file goes, and how it ended.
  const int rc = logger_ ? RunRainGaugeDownload(*logger_, siteId_, path) : -1;
  (void)rc;
  SetStatus(" ");
}

ZafEventType RainGaugeWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_READ_ON_OPEN:
      // The flag limits the opening read to one run even if the event comes again. A failed read
      // leaves through RETURN, as the button does.
      if (readOnOpen_) {
        readOnOpen_ = false;
        SetStatus(LangText(LANG_READING_DATA));
        if (ShowInfo() != 0) PostToSelf(RETURN);
        SetStatus(" ");
      }
      return event.type;
    case RETURN:
      // RETURN can come from a failed first read as well as from the user; the flag keeps the
      // close and its notice to a single posting.
      if (!closing_) {
        closing_ = true;
        PostClose(this);
        Post(EV_PLUVENT_CLOSED);
      }
      return event.type;
    case SITE_ID:
      ShowWindow(new RainGaugeSiteIdWindow(&siteId_));
      return event.type;
    case CLEAR:
      Clear();
      return event.type;
    case PROGRAM:
      OpenProgram();
      return event.type;
    case EV_SITEID_DONE:
      Download();
      return event.type;
    case EV_PLUVENT_PGM_DONE:
      // ShowInfo appends its rows, so the old ones must go first or the list would show both
      // readings.
      if (auto* list = dynamic_cast<ZafVtList*>(GetObject("PLUVENT_INFO"))) list->Clear();
      ShowInfo();
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// ---- settings

std::span<const FormText> RainGaugeProgramWindow::Texts() { return kProgramTexts; }

RainGaugeProgramWindow::RainGaugeProgramWindow(const uint8_t raw[kRainRawStatusBytes], RainGaugeLogger* logger)
    : FormWindow("PLUVENT_PGM_WIN"), logger_(logger) {
  // A copy of its own, so later reads into the console's raw_ don't change what this window works
  // from.
  std::copy(raw, raw + kRainRawStatusBytes, raw_);
  SetTexts(kProgramTexts);
  std::string site;
  RainGaugeLogger::StatusField(raw_, RSF_SITE_TEXT, site);
  SetChildText("PLUVENT_PGM_ID", site);
  SetCurrentItem(this, "PLUVENT_PGM_START", FieldIndex(raw_, RSF_START_MODE));
  // The digit in the status is a list position: an interval field of "3" selects the fourth item,
  // which Apply turns into 'E'.
  SetCurrentItem(this, "PLUVENT_PGM_INTV", FieldIndex(raw_, RSF_INTERVAL));
  SetCurrentItem(this, "PLUVENT_PGM_MEM", FieldIndex(raw_, RSF_MEMORY_MODE));
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Turns the list positions into the logger's letters; a missing list or a position outside its
// table gives 'A'. The calls are chained so that a failed clear sends no program. If SendProgram
// is the one that fails, the memory has already been cleared. The result 0 means that both went
// through.
int RainGaugeProgramWindow::Apply() {
  BusyCursor busy(this);
  const int start = CurrentItem(this, "PLUVENT_PGM_START");
  const int memory = CurrentItem(this, "PLUVENT_PGM_MEM");
  const int interval = CurrentItem(this, "PLUVENT_PGM_INTV");
  const char startLetter = start >= 0 && start < 2 ? kStartLetters[start] : 'A';
  const char memoryLetter = memory >= 0 && memory < 2 ? kMemoryLetters[memory] : 'A';
  const char intervalLetter = interval >= 0 && interval < 5 ? kIntervalLetters[interval] : 'A';
  ZafWindowObject* id = GetObject("PLUVENT_PGM_ID");
  const std::string site = id ? id->Text() : std::string();
  // Programming the logger always clears its memory first.
  if (!logger_ || logger_->ClearMemory() != 0 ||
      logger_->SendProgram(site, memoryLetter, startLetter, intervalLetter) != 0) {
    ShowMessage(LangText(LANG_LOGGER_SETUP_ERROR), true, ICON_EXCLAMATION);
    return 1;
  }
  ShowErrorMessage(0, true);
  return 0;
}

ZafEventType RainGaugeProgramWindow::Event(const ZafEventStruct& event) {
  // Taken before DialogEvent, so opening the clock window asks nothing here; that window puts the
  // reset question itself.
  if (event.type == CLOCK) {
    ShowWindow(new RainGaugeClockWindow(logger_));
    return event.type;
  }
  // The console reads the settings again whether or not they went through.
  return DialogEvent(
      event, {.question = LANG_RESET_WARNING, .run = [this] { return Apply() == 0; }, .notice = EV_PLUVENT_PGM_DONE});
}

// ---- clock

std::span<const FormText> RainGaugeClockWindow::Texts() { return kClockTexts; }

RainGaugeClockWindow::RainGaugeClockWindow(RainGaugeLogger* logger) : FormWindow("RP_SET_TIME_WIN"), logger_(logger) {
  SetTexts(kClockTexts);
  if (ZafWindowObject* user = GetObject("RP_SET_TIME_USE_USER")) user->SetSelected(true);
  if (ZafWindowObject* pc = GetObject("RP_SET_TIME_USE_PC")) pc->SetSelected(false);
  // One reading fills all four fields, so date and time can't fall on different sides of midnight.
  // The NEW fields then stand still for the user to edit, while ShowTimes moves the PC fields on.
  const platform::LocalTime now = platform::CurrentClock().Now();
  for (const char* name : {"RP_SET_TIME_PC_DATE", "RP_SET_TIME_NEW_DATE"})
    if (auto* d = dynamic_cast<ZafDate*>(GetObject(name))) d->SetDateValue({now.year, now.month, now.day});
  for (const char* name : {"RP_SET_TIME_PC_TIME", "RP_SET_TIME_NEW_TIME"})
    if (auto* t = dynamic_cast<ZafTime*>(GetObject(name))) t->SetTimeValue({now.hour, now.minute, now.second});
  StartTimer(1000);
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Runs on each timer tick. The computer's time is redrawn only when its second or minute has
// changed, and the logger's clock is read on the first tick alone.
void RainGaugeClockWindow::ShowTimes() {
  const platform::LocalTime now = platform::CurrentClock().Now();
  if (now.second != shownSecond_ || now.minute != shownMinute_) {
    shownSecond_ = now.second;
    shownMinute_ = now.minute;
    if (auto* t = dynamic_cast<ZafTime*>(GetObject("RP_SET_TIME_PC_TIME")))
      t->SetTimeValue({now.hour, now.minute, now.second});
    if (auto* d = dynamic_cast<ZafDate*>(GetObject("RP_SET_TIME_PC_DATE")))
      d->SetDateValue({now.year, now.month, now.day});
  }
  if (!firstTick_) return;
  // Cleared before the read, so a failed read is not tried again on the next tick, and a tick
  // handled during the read can't start another.
  firstTick_ = false;
  BusyCursor busy(this);
  DateTime logger;
  if (logger_ && logger_->ReadClock(logger) == 0) {
    auto* t = dynamic_cast<ZafTime*>(GetObject("RP_SET_TIME_LOGGER_TIME"));
    auto* d = dynamic_cast<ZafDate*>(GetObject("RP_SET_TIME_LOGGER_DATE"));
    if (t) {
      t->SetTimeValue({logger.hour, logger.minute, 0});
      t->SetDisabled(true);  // read-only: the logger's own
    }
    if (d) {
      d->SetDateValue({RainFourDigitYear(logger.year), logger.month, logger.day});
      d->SetDisabled(true);
    }
  }
}

// The PC choice reads the computer's clock again, so the time the window has stood open is counted
// in. The other choice takes the NEW fields as they are. Seconds are not passed on.
void RainGaugeClockWindow::Apply() {
  BusyCursor busy(this);
  ZafWindowObject* usePc = GetObject("RP_SET_TIME_USE_PC");
  int month, day, year, hour, minute;
  if (usePc && usePc->Selected()) {
    const platform::LocalTime now = platform::CurrentClock().Now();
    month = now.month, day = now.day, year = now.year, hour = now.hour, minute = now.minute;
  } else {
    auto* d = dynamic_cast<ZafDate*>(GetObject("RP_SET_TIME_NEW_DATE"));
    auto* t = dynamic_cast<ZafTime*>(GetObject("RP_SET_TIME_NEW_TIME"));
    const ZafDateValue dv = d ? d->DateValue() : ZafDateValue{};
    const ZafTimeValue tv = t ? t->TimeValue() : ZafTimeValue{};
    month = dv.month, day = dv.day, year = dv.year, hour = tv.hour, minute = tv.minute;
  }
  // SetClock shows its own outcome.
  if (logger_) logger_->SetClock(month, day, year, hour, minute);
}

ZafEventType RainGaugeClockWindow::Event(const ZafEventStruct& event) {
  if (event.type == EV_TIMER_TICK) {
    ShowTimes();
    return event.type;
  }
  // The result is true whatever SetClock reports, since the user has been told by then.
  return DialogEvent(event, {.question = LANG_RESET_WARNING, .run = [this] {
                               Apply();
                               return true;
                             }});
}

// ---- site id

std::span<const FormText> RainGaugeSiteIdWindow::Texts() { return kSiteIdTexts; }

// The string belongs to the opener and must outlive this window. It is given its default at once,
// before the user has entered anything.
RainGaugeSiteIdWindow::RainGaugeSiteIdWindow(std::string* siteId) : FormWindow("PV_SITEID"), siteId_(siteId) {
  SetTexts(kSiteIdTexts);
  *siteId_ = "00000000";
  if (WindowManager) WindowManager->CenterWindow(this);
}

// The id is written before EV_SITEID_DONE is handled, as the download started by that event uses
// it.
ZafEventType RainGaugeSiteIdWindow::Event(const ZafEventStruct& event) {
  return DialogEvent(event, {.run =
                                 [this] {
                                   // At most eight characters are kept: "1234567890" becomes
                                   // "12345678". A shorter text is not padded, and a missing field
                                   // gives an empty id.
                                   ZafWindowObject* field = GetObject("FLD_SITEID");
                                   *siteId_ = (field ? field->Text() : std::string()).substr(0, 8);
                                   return true;
                                 },
                             .notice = EV_SITEID_DONE});
}
