#include "fluvian/consoles/SpeedOperation.h"

#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramSettings.h"
#include "platform/system/Clock.h"

namespace {

// The busy bracket of the windows round one step, ended on every way out.
struct Busy {
  explicit Busy(const std::function<void(bool)>& hook) : hook_(hook) {
    if (hook_) hook_(true);
  }
  ~Busy() {
    if (hook_) hook_(false);
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;
  const std::function<void(bool)>& hook_;
};

// What the user is told when the instrument could not be identified.
const char* IdentifyMessage(int rc) {
  switch (rc) {
    case 1:
      return "NULL serial port";
    case 3:
      return LangText(LANG_KEY_MISMATCH);
    case 39:
    case 63:
      return "Unknown Error";
    default:
      // The identification's command failed: no answer, a dropped line.
      return "Error getting response from meter";
  }
}

}  // namespace

SpeedOperation::SpeedOperation(Windows windows) : windows_(std::move(windows)) {}

SpeedOperation::~SpeedOperation() {
  if (state_ == State::Running) Restore();
}

bool SpeedOperation::Start(Op op) {
  if (state_ != State::Idle) return false;
  // A console or a scheduled call holds the link: opening the port again would take the
  // instrument from under that window, and the operation's end would close its port.
  if (LinkInUseShown()) return false;
  openResult_ = OpenDirectPort(GetComPort(), GetBaudRate(), GetCommTimeout());
  op_ = op;
  due_ = platform::CurrentClock().TickCount() + kSettleMs;
  state_ = State::Connecting;
  return true;
}

bool SpeedOperation::Tick(uint32_t nowMs) {
  if (state_ != State::Connecting || int32_t(nowMs - due_) < 0) return false;
  state_ = State::Identifying;
  if (openResult_ != 0) {
    // A failed open is told as what happened on the line (once), not as a missing port.
    if (!OpenFailureShown(openResult_)) ShowErrorMessage(openResult_, true);
    state_ = State::Idle;
    return true;
  }
  int rc;
  {
    Busy busy(windows_.busy);
    rc = IdentifyLogger(type_);
  }
  if (rc != 0) {
    ShowMessage(IdentifyMessage(rc), true, ICON_EXCLAMATION);
    ClosePort();
    state_ = State::Idle;
    return true;
  }
  state_ = State::AskingPassword;
  if (windows_.password) windows_.password();
  return true;
}

void SpeedOperation::PasswordResult(bool resecureAfter) {
  if (state_ != State::AskingPassword) return;
  state_ = State::Running;
  resecure_ = resecureAfter;
  security_ = std::make_unique<SecuritySession>(true);
  if (resecure_) {
    int rc;
    {
      Busy busy(windows_.busy);
      rc = security_->SetSecure(false);
    }
    if (rc != 0) {
      ShowErrorMessage(rc, true);
      Finish();
      return;
    }
  }
  if (op_ == TRANSFER) {
    if (!windows_.download || !windows_.download(type_)) {
      ShowNotInstalled();
      Finish();
    }
    return;
  }
  int rc = RC_COM_PORT_ERROR;
  if (CurrentLink()) {
    Busy busy(windows_.busy);
    rc = CurrentLink()->SendCommand(op_ == EVENTS ? "?EVENTS" : "?CURR", 30000, "DONE", true);
  }
  if (rc != 0) {
    ShowErrorMessage(rc, true);
    Finish();
    return;
  }
  if (op_ == EVENTS) {
    if (windows_.events) windows_.events(CurrentLink()->ReplyText());
  } else if (windows_.current) {
    windows_.current(type_);
  }
}

void SpeedOperation::End() {
  if (state_ == State::Idle) return;
  Finish();
}

void SpeedOperation::Restore() {
  if (!resecure_) return;
  resecure_ = false;
  const int rc = CurrentLink() && security_ ? security_->SetSecure(true) : RC_COM_PORT_ERROR;
  if (rc != 0) ShowErrorMessage(rc, true);
}

void SpeedOperation::Finish() {
  Restore();
  security_.reset();
  ClosePort();
  state_ = State::Idle;
}
