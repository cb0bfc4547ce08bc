/*
 * Drives a list of weekly calls from editing to unattended running. The list window owns the
 * entries and one staging entry, and the entry dialog fills that staging entry through a
 * reference. When its fields pass, the dialog posts EV_SCHEDULE_ENTRY_DONE, and the list window
 * then inserts the entry, saves the file and rebuilds its rows. Starting hands the entries to a
 * run window, whose timer steps a ScheduleRun and whose hooks carry the run's lines, countdown and
 * busy state back to the screen.
 */
#include "fluvian/consoles/windows/ScheduleWindows.h"

#include <cstdio>

#include "fluvian/consoles/ScheduleEdit.h"
#include "fluvian/consoles/windows/ModemReportWindows.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "fluvian/shell/windows/Services.h"

namespace {

constexpr int EV_SCHEDULE_ADD = 10011;
constexpr int EV_SCHEDULE_START = 10012;
constexpr int EV_SCHEDULE_EXIT = 10013;
constexpr int EV_SCHEDULE_MODEM = 10018;
constexpr int EV_SETUP_OK = 10014;
constexpr int EV_SETUP_PHONE_BOOK = 10016;
constexpr int EV_SETUP_CANCEL = 10017;
constexpr int EV_RUN_STOP = 10500;
// Rows count up from here without an upper bound, so this has to stay the highest code of the
// window: entry 3 sends 10603.
constexpr int EV_SCHEDULE_ENTRY = 10600;  // + the entry's row

// Esc has no button of its own; it carries the exit button's code, so both leave through the same
// case of Event().
const FormText kScheduleTexts[] = {
    {nullptr, 598},
    {"SCHEDULE_ADD_BUTT", 600, "F7", EV_SCHEDULE_ADD},
    {"SCHEDULE_BEGIN_BUTT", 599, "F8", EV_SCHEDULE_START},
    {"SCHEDULE_MODEM_BUTT", 442, "F6", EV_SCHEDULE_MODEM},
    {"SCHEDULE_EXIT_BUTT", 546, "F9", EV_SCHEDULE_EXIT},
    {nullptr, -1, "ESC", EV_SCHEDULE_EXIT},
};

const FormText kSetupTexts[] = {
    {nullptr, 598},
    {"SCHEDULE_SETUP_PHONE_BUTT", 524, "F3", EV_SETUP_PHONE_BOOK},
    {"SCHEDULE_SETUP_CANCEL_BUTT", 546, "F5", EV_SETUP_CANCEL},
    {"SCHEDULE_SETUP_OK_BUTT", 544, "F4", EV_SETUP_OK},
    {nullptr, -1, "ESC", EV_SETUP_CANCEL},
    {"SCHEDULE_SETUP_PHONE_LBL", 520},
    {"SCHEDULE_SETUP_PASSWD_LBL", 82, nullptr, 0, "%s:"},
    {"SCHEDULE_SETUP_DESC_LBL", 521},
    {"SCHEDULE_SETUP_DAY_LBL", 34},
    {"SCHEDULE_SETUP_TIME_LBL", 601},
    {"SCHEDULE_SETUP_NOTE", 61},
    {"SCHEDULE_DAY_SUN", 202},
    {"SCHEDULE_DAY_MON", 203},
    {"SCHEDULE_DAY_TUE", 204},
    {"SCHEDULE_DAY_WED", 205},
    {"SCHEDULE_DAY_THU", 206},
    {"SCHEDULE_DAY_FRI", 207},
    {"SCHEDULE_DAY_SAT", 208},
};

const FormText kRunTexts[] = {
    {nullptr, 598},
    {"ACT3_STOP_BUTT", 546, "F2", EV_RUN_STOP},
    {nullptr, -1, "ESC", EV_RUN_STOP},
};

// A child the layout lacks reads as an empty text, so callers need no null check of their own.
std::string FieldText(ZafWindow* w, const char* name) {
  ZafWindowObject* o = w->GetObject(name);
  return o ? o->Text() : std::string();
}

}  // namespace

std::span<const FormText> ScheduleWindow::Texts() { return kScheduleTexts; }
std::span<const FormText> ScheduleSetupWindow::Texts() { return kSetupTexts; }
std::span<const FormText> ScheduleRunWindow::Texts() { return kRunTexts; }

// The path is fetched once and kept, so each later save goes to the file the entries were read
// from.
ScheduleWindow::ScheduleWindow() : FormWindow("SCHEDULE_WIN"), path_(ScheduleFilePath()) {
  SetTexts(kScheduleTexts);
  ReadScheduleFile(path_, entries_);  // reports its own errors; the list shows what was read
  FillList();
  if (WindowManager) WindowManager->CenterWindow(this);
}

// Rebuilds the whole list after a change. The sort comes first because a row's event code holds
// the entry's index: reordering entries_ without refilling would let a click delete a different
// entry.
void ScheduleWindow::FillList() {
  SortScheduleEntries(entries_);
  auto* list = Get<ZafVtList>("SCHEDULE_LIST");
  if (!list) return;
  list->Clear();
  // The heading and the rule are plain objects without an event code. They take list rows 0 and 1,
  // so entry 0 stands on list row 2 but still sends EV_SCHEDULE_ENTRY + 0.
  for (const std::string& text : {ScheduleListHeader(), std::string(80, '-')}) {
    auto* line = new ZafWindowObject(0, 0, 80, 1);
    line->SetText(text);
    list->Add(line);
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    list->Add(new ZafButton(0, 0, 80, 1, ScheduleListLine(entries_[i]), BTN_FLAT, EV_SCHEDULE_ENTRY + int(i)));
}

// Takes over the staging entry once the dialog has accepted it. The three refusals only show a
// message and leave file and list untouched; the dialog has closed by then, and the next add
// starts from a blank entry.
void ScheduleWindow::AddEntry() {
  switch (AddScheduleEntry(entries_, staging)) {
    case SCHEDULE_FULL:
      ShowMessage(LangText(LANG_NO_MORE_SETTINGS), true, ICON_EXCLAMATION);
      return;
    case SCHEDULE_TIME_TAKEN:
      ShowErrorMessage(RC_SCHEDULE_TIME_TAKEN, true);
      return;
    case SCHEDULE_BAD_TIME:
      ShowMessage(LangText(LANG_TIME_ERROR), true, ICON_EXCLAMATION);
      return;
    default:
      WriteScheduleFile(path_, entries_);
      FillList();
  }
}

void ScheduleWindow::DeleteEntry(size_t i) {
  // False means that no entry was removed, so there is nothing to redraw or save.
  if (!DeleteScheduleEntry(entries_, i)) return;
  FillList();
  WriteScheduleFile(path_, entries_);
}

ZafEventType ScheduleWindow::Event(const ZafEventStruct& event) {
  const int code = event.type;
  switch (code) {
    case EV_SCHEDULE_ADD:
      // Blanks what the previous add left, its password included. The dialog keeps a reference to
      // this member, so this window has to outlive the dialog.
      staging = ScheduleEntry{};
      OpenWindow(new ScheduleSetupWindow(staging));
      return code;
    case EV_SCHEDULE_START:
      OpenWindow(new ScheduleRunWindow(entries_));
      return code;
    case EV_SCHEDULE_MODEM:
      OpenWindow(new ModemSetupWindow(0));
      return code;
    case EV_SCHEDULE_EXIT:
      PostClose(this);
      return code;
    case EV_SCHEDULE_ENTRY_DONE:
      AddEntry();
      return code;
    default:
      break;
  }
  // The lower bound is tested before the subtraction is cast, so the unsigned index cannot wrap.
  // With three entries 10600 to 10602 are rows, and 10603 goes on to FormWindow.
  if (code >= EV_SCHEDULE_ENTRY && size_t(code - EV_SCHEDULE_ENTRY) < entries_.size()) {
    const ScheduleEntry& e = entries_[size_t(code - EV_SCHEDULE_ENTRY)];
    char text[512];
    // The entry's texts are copied into the question here; the reference e is not used again once
    // DeleteEntry() may have removed its entry.
    std::snprintf(text, sizeof text, "%s\r\n\r\n%s %s %s", LangText(LANG_DELETE), e.phone.c_str(), e.dayName.c_str(),
                  e.timeText.c_str());
    if (AskYesNo(text) == ANSWER_YES) DeleteEntry(size_t(code - EV_SCHEDULE_ENTRY));
    return code;
  }
  return FormWindow::Event(event);
}

// The presets go into the fields only. They reach the entry when ReadFields() copies the fields on
// OK, so a cancelled dialog adds nothing.
ScheduleSetupWindow::ScheduleSetupWindow(ScheduleEntry& staging) : FormWindow("SCHEDULE_SETUP_WIN"), staging_(staging) {
  SetTexts(kSetupTexts);
  SetChildText("SCHEDULE_SETUP_PHONE", "555-5555");
  SetChildText("SCHEDULE_SETUP_DESC", LangText(LANG_FREE));
  if (auto* day = Get<ZafComboBox>("SCHEDULE_SETUP_DAY")) day->SetCurrentIndex(0);
  if (WindowManager) WindowManager->CenterWindow(this);
}

ZafEventType ScheduleSetupWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

// Copies the fields into the opener's entry, each text cut to its maximum length. It writes phone,
// description, day and time even when a check fails; the result alone tells whether the entry may
// be used.
int ScheduleSetupWindow::ReadFields() {
  error_ = 0;
  staging_.phone = FieldText(this, "SCHEDULE_SETUP_PHONE").substr(0, ScheduleEntry::kPhoneMax);
  staging_.description = FieldText(this, "SCHEDULE_SETUP_DESC").substr(0, ScheduleEntry::kDescriptionMax);
  std::string password;
  error_ = CheckSchedulePassword(FieldText(this, "SCHEDULE_SETUP_PASSWD"), password);
  if (error_ != 0)
    ShowErrorMessage(error_, true);
  else
    staging_.SetPassword(password);
  // The plain password lives in this local only, and it is wiped on both paths, after
  // SetPassword() has read it.
  platform::WipeString(password);
  auto* dayList = Get<ZafComboBox>("SCHEDULE_SETUP_DAY");
  int day = dayList ? dayList->CurrentIndex() : 0;
  // No selection, or a row outside the seven days, becomes day 0. This keeps LANG_WEEKDAYS + day
  // inside the weekday texts: day 3 reads LANG_WEEKDAYS + 3.
  if (day < 0 || day > 6) day = 0;
  staging_.day = day;
  staging_.dayName = LangText(LANG_WEEKDAYS + day);
  staging_.timeText = FieldText(this, "SCHEDULE_SETUP_TIME").substr(0, ScheduleEntry::kTimeTextMax);
  // A time that is no time of day keeps the dialog open with what was typed.
  if (error_ == 0 && !ScheduleTimeValid(staging_.timeText)) {
    // The time is judged only after the password has passed, so one press of OK shows at most one
    // message.
    error_ = SCHEDULE_BAD_TIME;
    ShowMessage(LangText(LANG_TIME_ERROR), true, ICON_EXCLAMATION);
  }
  return error_;
}

ZafEventType ScheduleSetupWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_SETUP_OK:
      if (ReadFields() == 0) {
        PostClose(this);
        Post(EV_SCHEDULE_ENTRY_DONE);
      }
      return event.type;
    case EV_SETUP_PHONE_BOOK:
      // The phone book is given the addresses of the staging fields, so this dialog has to stay
      // open while the book can still write to them.
      CallService(AppServices().link.openPhoneBook, &staging_.phone, &staging_.description);
      return event.type;
    case EV_PHONE_CHOSEN:
      // The choice is copied into the visible fields because ReadFields() reads those on OK and
      // would otherwise overwrite it with the old text.
      SetChildText("SCHEDULE_SETUP_PHONE", staging_.phone);
      SetChildText("SCHEDULE_SETUP_DESC", staging_.description);
      return event.type;
    case EV_SETUP_CANCEL:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

ScheduleRunWindow::ScheduleRunWindow(const ScheduleList& entries) : FormWindow("ACT3_WIN") {
  SetTexts(kRunTexts);
  // The run works on its own copy of the entries: closing the schedule window leaves it
  // calling its sites.
  SetOutlivesOpener(true);
  ScheduleRunHooks hooks;
  hooks.addLine = [this](const std::string& line) { AddLine(line); };
  hooks.setCountdown = [this](const std::string& text) {
    SetChildText("ACT_GAUGE", text);
    if (ZafWindowObject* gauge = GetObject("ACT_GAUGE")) gauge->Event(ZafEvent(EV_REFRESH_FIELD));
  };
  hooks.activity = [](bool on) {
    // Switching off undoes the steps in reverse order, cursor first and then the activity window,
    // so each on needs its matching off.
    if (on) {
      BeginActivity();
      if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_WAIT);
    } else {
      if (zafEventManager) zafEventManager->DeviceState(E_DEVICE_CURSOR, CURSOR_NORMAL);
      EndActivity();
    }
  };
  hooks.reportBusy = [] {
    // The service may be unset; an empty one counts as no report open.
    const auto& busy = AppServices().presentation.reportWindowOpen;
    return busy && busy();
  };
  // The report writes its file after this returns: its messages reach the run's lines
  // for as long as this window is open.
  hooks.autoCsvReport = [serial = Serial()](const platform::FilePath& path,
                                            const std::function<void(const std::string&)>&) {
    // This callback stays in the services after the hook returns and may be called when the window
    // is gone. It therefore holds the serial instead of this, looks the window up for each line
    // and drops the line when none is found.
    AppServices().presentation.automaticReportLog = [serial](const std::string& text) {
      if (!WindowManager) return;
      if (auto* run = dynamic_cast<ScheduleRunWindow*>(WindowManager->FindSerial(serial))) run->AddLine(text);
    };
    CallService(AppServices().presentation.openReportWindow, path, 0, false, platform::FilePath(), true);
  };
  run_ = std::make_unique<ScheduleRun>(entries, LoadScheduleRunSettings(), SavedScheduleModem(), std::move(hooks));
  // Started last, because a tick uses run_ without testing it.
  StartTimer(1000);
  if (WindowManager) WindowManager->CenterWindow(this);
}

void ScheduleRunWindow::AddLine(const std::string& text) {
  auto* list = Get<ZafVtList>("ACT_VLIST");
  if (!list) return;
  auto* line = new ZafWindowObject(0, 0, 80, 1);
  line->SetText(text);
  list->Add(line);
  // Makes the newest line the current one: after the fifth line the index is 4.
  list->SetCurrentIndex(list->Count() - 1);
}

ZafEventType ScheduleRunWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_TIMER_TICK: {
      ZafTimer* timer = Timer();
      // The timer rests while Tick() works, so a long step is not entered a second time by the
      // next tick. It starts again only when Tick() answers that more is to come, and a finished
      // run stays quiet.
      if (timer) timer->SetState(TIMER_OFF);
      const bool more = run_->Tick();
      if (timer && more) timer->SetState(TIMER_ON);
      return event.type;
    }
    case EV_RUN_STOP:
      PostClose(this);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}
