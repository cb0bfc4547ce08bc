/*
 * Edits the program of a connected instrument on a private copy and sends it back on request. The
 * constructor copies the image, records its destructive block and fills two lists, one for actions
 * on the instrument and one for settings. Events from both lists and from the buttons meet in one
 * switch, which passes shared items on to OpenHostItem. Upload compares nothing itself: the reset
 * question is asked before it is called. Calibration and state changes go straight to the
 * instrument and do not wait for an upload.
 */
#include "fluvian/programming/windows/RemoteProgramWindow.h"

#include <cstdio>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/programming/ProgramItems.h"
#include "fluvian/programming/RealTimeCommands.h"
#include "fluvian/programming/windows/LevelWindows.h"
#include "fluvian/programming/windows/ProgramHost.h"
#include "fluvian/programming/windows/ProgramViewWindow.h"
#include "fluvian/programming/windows/RealTimeWindows.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/BusyWindows.h"
#include "platform/system/Clock.h"

namespace {

// These numbers belong to this window alone. The template editor uses 10000 to 10003 for other
// actions, so its events cannot be exchanged with these.
constexpr int EV_UPLOAD = 10000, EV_VIEW = 10001, EV_SAVE = 10002, EV_LOAD = 10003, EV_RETURN = 10004;
constexpr int EV_LOGGER_STATE = 10005, EV_RESET = 10026;
// The calibration of level sensor n (0..2) sends EV_CALIBRATE + n.
constexpr int EV_CALIBRATE = 10023;
// How long a pressure sensor is left to settle at each step of its calibration.
constexpr uint32_t kPressureSettleMs = 30000;

constexpr FormText kTexts[] = {
    {nullptr, 566},
    {"ONQ4A_RP_VIEW", 568, "F4", EV_VIEW, "&%s"},
    {"ONQ4A_RP_LOAD", 558, "F7", EV_LOAD},
    {"ONQ4A_RP_UPLOAD", 567, "F2", EV_UPLOAD},
    {"ONQ4A_RP_SAVE", 555, "F6", EV_SAVE},
    {"ONQ4A_RP_RETURN", 549, "ESC", EV_RETURN},
    {"ONQ4A_RP_BOX_REAL", 429},
    {"ONQ4A_RP_BOX_FIXED", 453},
};

std::string TwoTexts(int a, int b, const char* suffix = "") {
  return std::string(LangText(a)) + " " + LangText(b) + suffix;
}

}  // namespace

RemoteProgramWindow::RemoteProgramWindow(const ProgramImage& image, int modelCode)
    : FormWindow("ONQ4A_RP_WIN"), modelCode_(modelCode), image_(image) {
  // Must be taken before an item window can change the copy, since NeedsResetQuestion compares
  // against it later.
  readDestructive_ = PackedDestructiveBlock(image_);
  SetTexts(kTexts);
  FillRealTimeList();
  FillSettingList(Get<ZafVtList>("ONQ4A_RP_FIXED"), modelCode_);
  WindowManager->CenterWindow(this);
}

void RemoteProgramWindow::FillRealTimeList() {
  auto* list = Get<ZafVtList>("ONQ4A_RP_REAL");
  if (!list) return;
  if (modelCode_ == LOGGER_Q6A) AddListButton(list, LangText(LANG_CHANGE_LOGGER), EV_LOGGER_STATE);
  AddListButton(list, LangText(LANG_SET_TIME_DATE), ITEM_SET_CLOCK);
  if (InModels(Models({LOGGER_Q3A, LOGGER_Q4A, LOGGER_Q5A, LOGGER_Q6A}), modelCode_))
    AddListButton(list, LangText(LANG_TOGGLE_SAMPLER), ITEM_TOGGLE_SAMPLER);
  // These models get one unnumbered level sensor, so their buttons send the events of input 0. The
  // numbered models get a pair of buttons for each input in use.
  if (InModels(Models({LOGGER_Q1D, LOGGER_Q2A, LOGGER_Q2B}), modelCode_)) {
    AddListButton(list, TwoTexts(LANG_ADJUST, LANG_LEVEL), ITEM_LEVEL_ADJUST);
    AddListButton(list, TwoTexts(LANG_CALIBRATE, LANG_LEVEL), EV_CALIBRATE);
  } else if (InModels(kNumberedInputModels, modelCode_)) {
    static const char* const kNumbers[] = {" 1", " 2", " 3"};
    for (int i = 0; i < 3; ++i) {
      // An unused input gets no buttons, but the others keep their numbers. With inputs 0 and 2 in
      // use, the rows read 1 and 3 and send the base event plus 0 and plus 2.
      if (image_.LevelPriorities[i] == 0) continue;
      AddListButton(list, TwoTexts(LANG_ADJUST, LANG_LEVEL, kNumbers[i]), ITEM_LEVEL_ADJUST + i);
      AddListButton(list, TwoTexts(LANG_CALIBRATE, LANG_LEVEL, kNumbers[i]), EV_CALIBRATE + i);
    }
  }
  AddListButton(list, LangText(LANG_RESET_LOGGER), EV_RESET);
  list->Event(ZafEvent(S_REDISPLAY));
}

// The packed blocks are compared by content, so a setting changed and then changed back asks
// nothing. The flag covers changes that an item window reports itself.
bool RemoteProgramWindow::NeedsResetQuestion() const {
  return resetNeeded != 0 || PackedDestructiveBlock(image_) != readDestructive_;
}

ZafEventType RemoteProgramWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case EV_UPLOAD:
      // An answer other than yes leaves before anything is sent.
      if (NeedsResetQuestion() && AskYesNo(LangText(LANG_RESET_WARNING)) != ANSWER_YES) return event.type;
      {
        BusyCursor busy(this);
        Upload();
      }
      return event.type;
    case EV_VIEW:
      ShowSettings();
      return event.type;
    case EV_SAVE:
      SaveTemplate(this, image_, modelCode_);
      return event.type;
    case EV_LOAD:
      LoadTemplate(this, image_, modelCode_);
      return event.type;
    case EV_RETURN:
      PostClose(this);
      return event.type;
    case EV_LOGGER_STATE:
      ChangeLoggerState();
      return event.type;
    case EV_CALIBRATE:
    case EV_CALIBRATE + 1:
    case EV_CALIBRATE + 2:
      CalibrateLevel(event.type - EV_CALIBRATE);
      return event.type;
    case EV_RESET:
      if (AskYesNo(LangText(LANG_RESET_WARNING)) == ANSWER_YES) {
        BusyCursor busy(this);
        ResetLogger();
      }
      return event.type;
    default:
      if (IsItemEvent(event.type, true)) {
        // The true tells the dispatch that an instrument is there, which opens the clock, sampler
        // and level items too. An item window reports through the address of resetNeeded, which
        // the next upload reads.
        OpenHostItem(event.type, modelCode_, image_, &resetNeeded, deviceMask_, true);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}

void RemoteProgramWindow::Upload() {
  // The identity line is checked before anything is sent: a control character in the
  // location would end the line early and reach the instrument as a command of its own.
  std::optional<RealTimeCommand> id =
      IdCommand(image_.SiteId, std::string_view(image_.SiteLocation, sizeof image_.SiteLocation));
  if (!id) {
    ShowMessage(
        std::string(LangText(LANG_LOCATION)) + " inneh\345ller otill\345tna tecken.\r\nProgrammet skickades inte.",
        true, ICON_EXCLAMATION);
    return;
  }
  // The program goes first and the identity line follows only if it was accepted, so a refused
  // program does not leave its site id in the instrument.
  int rc = image_.Save(kProgramFromInstrument, {});
  if (rc == RC_BAD_ARGUMENT) {
    // The instrument takes only a program of its own revision.
    const int theirs = InstrumentRevisionOf(LinkReply());
    char text[200];
    std::snprintf(text, sizeof text,
                  "Programmet har revision %d men loggern har revision %d.\r\nProgrammet skickades inte.",
                  int(image_.revision), theirs);
    ShowMessage(text, true, ICON_EXCLAMATION);
    return;
  }
  if (rc != RC_OK) {
    ShowErrorMessage(rc, true);
    return;
  }
  rc = SendRealTime(*id);
  // A failed identity line is reported as the failure it is, not as success.
  ShowErrorMessage(rc, true);
}

// Sends the complete state, waits one second, then sends the running state. The message shown
// reflects the second command.
void RemoteProgramWindow::ResetLogger() {
  SendRealTime(LoggerStateCommand(kStateComplete));
  platform::CurrentClock().Sleep(1000);
  const int rc = SendRealTime(LoggerStateCommand(kStateRunning));
  if (rc == RC_OK)
    ShowMessage(LangText(LANG_LOGGER_SET), true, ICON_EXCLAMATION);
  else
    ShowErrorMessage(rc, true);
}

void RemoteProgramWindow::ChangeLoggerState() {
  if (!CurrentLink()) {
    ShowErrorMessage(RC_NOT_CONNECTED, true);
    return;
  }
  // The temporary string lives until the end of the full expression, so its pointer is valid
  // throughout the call.
  const int rc = CurrentLink()->SendAndReadBytes(std::string(kLoggerStateQuery).c_str(), 30000, 8);
  if (rc != RC_OK) {
    ShowErrorMessage(rc, true);
    return;
  }
  const int state = ParseLoggerState(LinkReply());
  // The exchange can succeed and still bring a reply that names no state; a negative result stops
  // here, before a window opens with nothing to preselect.
  if (state < 0) {
    ShowErrorMessage(CurrentLink()->NoResponseCode(), true);
    return;
  }
  OpenWindow(new LoggerStateWindow(state));
}

// The code of the input decides the path. Codes below '3' open the calibration window at once,
// with the input added to the code's base value: input 1 passes value + 1. Codes from '3' up are
// taken as pressure sensors and go through lifting, settling, preparing, lowering and settling
// before the level is adjusted. The input must be 0 to 2, which the three events guarantee.
void RemoteProgramWindow::CalibrateLevel(int levelInput) {
  const char code = image_.LevelPriorities[levelInput];
  const int value = CalibrationValue(code);
  if (code < '3') {
    OpenCalibrationWindow(&image_.LevelUnits, value + levelInput);
    return;
  }
  ShowMessage(LangText(LANG_LIFT_SENSOR), true, ICON_EXCLAMATION);
  // The sensor settles for half a minute; the program stays alive, and Esc gives up.
  if (WaitWithActivity(kPressureSettleMs) != 0) return;
  int rc;
  {
    // The inner scope ends the busy cursor right after the send, before a message waits for the
    // user.
    BusyCursor busy(this);
    rc = SendRealTime(PressurePrepareCommand(value));
  }
  if (rc != RC_OK) {
    ShowMessage(LangText(LANG_ERROR), true, ICON_EXCLAMATION);
    return;
  }
  // RC_OK covers the exchange alone; the reply text must also show that the instrument accepted
  // the step before the sensor is lowered.
  if (!PressurePrepareAccepted(LinkReply())) {
    ShowErrorMessage(RC_OK, true);
    return;
  }
  ShowMessage(LangText(LANG_LOWER_SENSOR), true, ICON_EXCLAMATION);
  if (WaitWithActivity(kPressureSettleMs) != 0) return;
  OpenLevelAdjustWindow(&image_.LevelUnits, value);
}

void RemoteProgramWindow::ShowSettings() { OpenWindow(new ProgramViewWindow(image_, modelCode_)); }
