/*
 * Asks an instrument for its security state and password, checks or changes that password, and
 * switches security on or off. The prompt windows start on a timer tick: FirstTick calls Run once,
 * and CloseWith closes the window and posts the result. SecurityWindow and SecurityStateWindow
 * open these prompts and react to the posted events, passing some on to their own opener.
 * SecurityLastResult carries the last outcome from one window to the next, so the order in which
 * it is set and read matters.
 */
#include "fluvian/link/windows/PasswordWindows.h"

#include <cctype>
#include <cstdio>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"

namespace {

// The order matters because the table is used in slices: the constructor takes the first row,
// ShowPrompt the first four, and PasswordCodeWindow the fifth.
const FormText kPasswordTexts[] = {
    {nullptr, 385},
    {"PASSWORD_LBL", 82, nullptr, 0, "%s:"},
    {"PASSWORD_OK", 544, "F4", PasswordWindow::OK},
    {"PASSWORD_RETURN", 546, "F6", PasswordWindow::RETURN},
    {"PASSWORD_CODE_LBL", 80, nullptr, 0, "%s:"},
};

const FormText kSecurityTexts[] = {
    {nullptr, 385},
    {"SEC_SECURE_BUTT", 49, "F6", SecurityWindow::SECURE},
    {"SEC_UNSECURE_BUTT", 50, "F7", SecurityWindow::UNSECURE},
    {"SEC_RETURN_BUTT", 549, "ESC", SecurityWindow::RETURN},
};

const FormText kSecurityStateTexts[] = {
    {nullptr, 385},
    {"SECURITY_STATE_LBL", 81, nullptr, 0, "%s:"},
    {"SECURITY_STATE_SECURE", 49, "F2", SecurityStateWindow::SECURE},
    {"SECURITY_STATE_CHANGE_PASSWD", 48, "F4", SecurityStateWindow::CHANGE},
    {"SECURITY_STATE_ESC", 549, "ESC", SecurityStateWindow::RETURN},
    {"SECURITY_STATE_NOTE", 60},
};

// The notice that the instrument is secured or has no security.
void ShowNoSecurityNotice() { ShowMessage(LangText(LANG_UNKNOWN_MARK), true, ICON_EXCLAMATION); }

// In either of these states the password is not changed and the secure switch is not sent; callers
// show the notice and close.
bool Refuses(int state) { return state == SECURITY_NOT_SUPPORTED || state == SECURITY_SECURED; }

}  // namespace

std::span<const FormText> PasswordWindow::Texts() { return kPasswordTexts; }

// Applies only the first text row. The instrument is not asked here: the timer's first tick
// reaches Run through FirstTick, so without the timer the window would do nothing.
PasswordWindow::PasswordWindow(int maxAttempts, bool linkBorrowed)
    : FormWindow("PASSWORD_WIN"), SecuritySession(linkBorrowed), maxAttempts_(maxAttempts) {
  SetTexts(std::span<const FormText>(kPasswordTexts, 1));
  StartTimer(100);
  WindowManager->CenterWindow(this);
}

PasswordWindow::~PasswordWindow() = default;

// Consumes every timer tick but calls Run only for the first. ran_ is set before the call, so a
// tick arriving while Run is still busy cannot start it again.
bool PasswordWindow::FirstTick(const ZafEventStruct& event) {
  if (event.type != EV_TIMER_TICK) return false;
  if (Timer()) Timer()->SetState(TIMER_OFF);
  if (!ran_) {
    ran_ = true;
    Run();
  }
  return true;
}

// A result of 0 closes without telling the opener. The flag guards only the closing; a nonzero
// result is posted on each call.
void PasswordWindow::CloseWith(int result) {
  if (!closed_) {
    closed_ = true;
    PostClose(this);
  }
  if (result) Post(result);
}

// Gives an empty string when the field is missing, and at most max characters otherwise.
std::string PasswordWindow::FieldText(const char* name, size_t max) const {
  ZafWindowObject* field = const_cast<PasswordWindow*>(this)->GetObject(name);
  std::string text = field ? field->Text() : std::string();
  return text.substr(0, max);
}

void PasswordWindow::ShowPrompt() {
  // Label, masked field of eight characters, OK and Return, with their keys.
  SetTexts(std::span<const FormText>(kPasswordTexts, 4));
  for (const char* name : {"PASSWORD_LBL", "PASSWORD_FIELD", "PASSWORD_OK", "PASSWORD_RETURN"})
    if (ZafWindowObject* o = GetObject(name)) o->SetVisible(true);
  if (ZafWindowObject* f = GetObject("PASSWORD_FIELD")) {
    f->SetText("");
    f->SetFocus();
  }
  SetStatus(" ");
}

void PasswordWindow::AskState() {
  BusyBracket busy(this, "PASSWORD_STAT", LangText(LANG_UNKNOWN_MARK_2), false);
  QueryState();
}

// Leaves the answer in state and SecurityLastResult. When it returns false the window is already
// closing with no event posted, so the caller has only to return. showFailure decides whether a
// failed question is also reported.
bool PasswordWindow::StateAllowsPrompt(bool showFailure) {
  AskState();
  if (state == SECURITY_NOT_SUPPORTED) {
    ShowNoSecurityNotice();
    CloseWith(0);
    return false;
  }
  if (SecurityLastResult != 0) {
    CloseWith(0);
    if (showFailure) ShowErrorMessage(SecurityLastResult, true);
    return false;
  }
  return true;
}

void PasswordWindow::Run() {
  AskState();
  // An instrument that is unsecured or has no security needs no password, so the opener is told to
  // go ahead and no prompt appears.
  if (state == SECURITY_UNSECURED || state == SECURITY_NOT_SUPPORTED) {
    CloseWith(EV_NO_PASSWORD);
  } else if (SecurityLastResult != 0) {
    // The question failed: close, the opener hears nothing.
    CloseWith(0);
  } else {
    ShowPrompt();
  }
}

ZafEventType PasswordWindow::Event(const ZafEventStruct& event) {
  if (FirstTick(event)) return event.type;
  switch (event.type) {
    case OK: {
      {
        std::string typed = FieldText("PASSWORD_FIELD", 9);
        typedPassword = typed;
        // The plain local copy is wiped as soon as typedPassword holds the entry.
        platform::WipeString(typed);
      }
      // Counted before the comparison and reset on a match. With maxAttempts_ at 3, the first two
      // misses clear the field for another try and the third leads to the code window.
      ++wrong_;
      // Only eight typed characters can match; the comparison never reaches the instrument.
      if (typedPassword.size() >= 8 && password.size() == 8 &&
          typedPassword.Use([this](std::string_view typed) { return password.PrefixEquals(typed, 8); })) {
        wrong_ = 0;
        CloseWith(EV_PASSWORD_OK);
        return event.type;
      }
      char text[300];
      std::snprintf(text, sizeof text, "%s!", LangText(LANG_INVALID_CHOICE_2));
      ShowMessage(text, true, ICON_EXCLAMATION);
      if (wrong_ < maxAttempts_) {
        if (ZafWindowObject* f = GetObject("PASSWORD_FIELD")) {
          f->SetText("");
          f->SetFocus();
        }
      } else {
        // Closes without an event because the attempt is not over for the opener: the code window
        // posts EV_PROMPT_CANCEL when it is confirmed.
        CloseWith(0);
        OpenWindow(new PasswordCodeWindow());
      }
      return event.type;
    }
    case RETURN:
      CloseWith(EV_PASSWORD_CANCEL);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// Fetches the password and shows receivedPassword, not the password member that PasswordWindow
// compares with. If the state query does not allow it, the window closes without a failure
// message.
void PasswordCodeWindow::Run() {
  if (!StateAllowsPrompt(false)) return;
  for (const char* name : {"PASSWORD_CODE_LBL", "PASSWORD_CODE_FIELD", "PASSWORD_CODE_OK"})
    if (ZafWindowObject* o = GetObject(name)) o->SetVisible(true);
  SetTexts(std::span<const FormText>(kPasswordTexts + 4, 1));
  SetButton("PASSWORD_CODE_OK", LangText(LANG_OK_BUTTON), "F4");
  // VK_F1 + 3 is F4, the key named on the button.
  SetKeyBindings({{VK_F1 + 3, 0, OK}});
  WindowManager->CenterWindow(this);
  SetStatus("Tavro");
  // The inner scope ends the busy display before the error message can appear.
  int rc;
  {
    BusyBracket busy(this, nullptr, "", false);
    rc = GetPassword();
  }
  if (rc == 0)
    SetChildText("PASSWORD_CODE_FIELD", receivedPassword.Reveal());
  else
    ShowErrorMessage(SecurityLastResult, true);
}

ZafEventType PasswordCodeWindow::Event(const ZafEventStruct& event) {
  if (FirstTick(event)) return event.type;
  if (event.type == OK) {
    // Reading the code does not grant access: the opener gets the cancel event, on which the modem
    // window closes its port.
    CloseWith(EV_PROMPT_CANCEL);
    return event.type;
  }
  return FormWindow::Event(event);
}

void ChangePasswordWindow::Run() {
  if (StateAllowsPrompt(true)) ShowPrompt();
}

ZafEventType ChangePasswordWindow::Event(const ZafEventStruct& event) {
  if (FirstTick(event)) return event.type;
  switch (event.type) {
    case OK: {
      BusyBracket busy(this, "PASSWORD_STAT", LangText(LANG_UNKNOWN_MARK_2), false);
      // The state is asked again because it may have changed since the prompt was shown.
      QueryState();
      if (Refuses(state)) {
        ShowNoSecurityNotice();
        // SecurityStateWindow turns this into EV_SECURITY_REFUSED, and SecurityWindow turns that
        // into EV_CONSOLE_RETURN, so a refusal closes the whole chain of windows.
        CloseWith(EV_CHANGE_REFUSED);
        return event.type;
      }
      // Nine characters are read, one more than allowed, so that "123456789" fails the length test
      // instead of being cut to a valid password.
      std::string typed = FieldText("PASSWORD_FIELD", 9);
      bool digits = typed.size() == 8;
      // The cast is needed because isdigit is undefined for negative char values.
      for (char c : typed) digits = digits && std::isdigit(static_cast<unsigned char>(c));
      if (!digits) {
        SecurityLastResult = RC_PASSWORD_LENGTH_ERROR;
        ShowErrorMessage(RC_PASSWORD_LENGTH_ERROR, true);
        // The window stays open so that the user can correct the entry.
        return event.type;
      }
      SetPassword(typed);
      platform::WipeString(typed);
      CloseWith(EV_PASSWORD_CHANGED);
      return event.type;
    }
    case RETURN:
      CloseWith(0);
      return event.type;
    default:
      return FormWindow::Event(event);
  }
}

// Needs no input: it runs the whole switch on the first tick. on_ gives the direction, and the
// switch is sent only after GetPassword has succeeded.
void SecurePasswordWindow::Run() {
  BusyBracket busy(this, "PASSWORD_STAT", LangText(LANG_UNKNOWN_MARK_2), false);
  QueryState();
  if (Refuses(state)) {
    ShowNoSecurityNotice();
  } else if (SecurityLastResult == 0) {
    if (GetPassword() == 0) {
      SetSecure(on_);
      // Kept aside because the QueryState that follows sets SecurityLastResult anew.
      const int result = SecurityLastResult;
      // The opener's flag becomes 1 or 0 only from a state that was read successfully; after a
      // failed query it keeps its old value.
      if (QueryState() == 0 && reSecure_) *reSecure_ = state == SECURITY_SECURED ? 1 : 0;
      // The security windows show what the switch answered.
      SecurityLastResult = result;
      SetStatus(" ");
    } else {
      SetStatus(" ");
      ShowErrorMessage(SecurityLastResult, true);
    }
  }
  // Posted on every path, so the opener has to look at SecurityLastResult and the reSecure flag to
  // learn what happened.
  CloseWith(EV_SECURITY_DONE);
}

ZafEventType SecurePasswordWindow::Event(const ZafEventStruct& event) {
  if (FirstTick(event)) return event.type;
  return FormWindow::Event(event);
}

std::span<const FormText> SecurityWindow::Texts() { return kSecurityTexts; }

SecurityWindow::SecurityWindow(int* reSecure) : FormWindow("SECURITY_WIN"), SecuritySession(true), reSecure_(reSecure) {
  SetTexts(kSecurityTexts);
  // Both buttons act only while this is 0, so a failure left by an earlier session would otherwise
  // block them.
  SecurityLastResult = 0;
  WindowManager->CenterWindow(this);
}

ZafEventType SecurityWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType SecurityWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case SECURE:
      if (SecurityLastResult == 0) OpenWindow(new SecurityStateWindow(reSecure_));
      return event.type;
    case UNSECURE:
      if (SecurityLastResult == 0) OpenWindow(new SecurePasswordWindow(false, reSecure_));
      return event.type;
    case RETURN:
      PostClose(this);
      return event.type;
    // The outcome is shown and the window closes in either case, but the event goes on to the
    // opener only when the instrument ended up secured.
    case EV_SECURITY_DONE:
      ShowErrorMessage(SecurityLastResult, true);
      PostClose(this);
      if (reSecure_ && *reSecure_) Post(EV_SECURITY_DONE);
      return event.type;
    case EV_SECURITY_REFUSED:
      PostClose(this);
      Post(EV_CONSOLE_RETURN);
      return event.type;
    default:
      if (IsEscape(event)) {
        PostClose(this);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}

std::span<const FormText> SecurityStateWindow::Texts() { return kSecurityStateTexts; }

// Reads the password from the instrument during construction, so it is in the field when the
// window first appears.
SecurityStateWindow::SecurityStateWindow(int* reSecure)
    : FormWindow("SECURITY_STATE_WIN"), SecuritySession(true), reSecure_(reSecure) {
  SetTexts(kSecurityStateTexts);
  ShowPassword();
  WindowManager->CenterWindow(this);
}

void SecurityStateWindow::ShowPassword() {
  int rc;
  {
    BusyBracket busy(this, nullptr, "", false);
    rc = GetPassword();
  }
  // The password is shown masked; a failure is told in a message, not in the field.
  SetChildText("SECURITY_STATE_PASSWD", rc == 0 ? password.Reveal() : std::string());
  if (rc != 0) ShowErrorMessage(SecurityLastResult, true);
}

ZafEventType SecurityStateWindow::Draw(const ZafEventStruct&, ZafEventType) { return DrawGroupFrames(1); }

ZafEventType SecurityStateWindow::Event(const ZafEventStruct& event) {
  switch (event.type) {
    case SECURE:
    case CHANGE: {
      {
        BusyBracket busy(this, nullptr, "", false);
        // Asked again before either action, since the state may have changed while the window was
        // open. A failed query opens nothing and leaves this window as it is.
        QueryState();
      }
      if (Refuses(state)) {
        ShowNoSecurityNotice();
        PostClose(this);
        Post(EV_SECURITY_REFUSED);
      } else if (SecurityLastResult == 0) {
        // The cast gives both branches of the conditional a common pointer type.
        ZafWindow* next = event.type == SECURE ? static_cast<ZafWindow*>(new SecurePasswordWindow(true, reSecure_))
                                               : new ChangePasswordWindow();
        OpenWindow(next);
      }
      return event.type;
    }
    case RETURN:
      PostClose(this);
      return event.type;
    // The password is read back from the instrument, so the field shows what it now holds and not
    // what was typed.
    case EV_PASSWORD_CHANGED:
      ShowPassword();
      return event.type;
    // Unless the instrument is now secured, this window stays open for another try.
    case EV_SECURITY_DONE:
      if (reSecure_ && *reSecure_) {
        PostClose(this);
        Post(EV_SECURITY_DONE);
      }
      return event.type;
    case EV_CHANGE_REFUSED:
      PostClose(this);
      Post(EV_SECURITY_REFUSED);
      return event.type;
    default:
      if (IsEscape(event)) {
        PostClose(this);
        return event.type;
      }
      return FormWindow::Event(event);
  }
}
