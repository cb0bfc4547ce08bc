#pragma once
// The instrument's password in front of the user: the prompt after every connection
// (PasswordWindow), the password in its transfer form after three wrong entries
// (PasswordCodeWindow), and from the logger console the security windows that secure,
// unsecure and change the password. Each window talks to the instrument through its own
// SecuritySession on the current link.
#include <span>

#include "fluvian/link/SecuritySession.h"
#include "fluvian/shell/windows/WindowPattern.h"

// "PASSWORD_WIN": asks the instrument about 100 ms after it appears (Run), then either
// closes by itself or shows the prompt.
class PasswordWindow : public FormWindow, public SecuritySession {
 public:
  enum : int { OK = 10002, RETURN = 10003 };
  explicit PasswordWindow(int maxAttempts = 3, bool linkBorrowed = true);
  ~PasswordWindow() override;
  static std::span<const FormText> Texts();

  virtual void Run();
  ZafEventType Event(const ZafEventStruct& event) override;
  int WrongEntries() const { return wrong_; }

 protected:
  // Shows the password prompt (label, masked field, OK and Return).
  void ShowPrompt();
  // Posts EV_CLOSE once, then the result (0: none) to the opener.
  void CloseWith(int result);
  std::string FieldText(const char* name, size_t max) const;
  void SetStatus(const std::string& text) { SetChildText("PASSWORD_STAT", text); }
  // The first tick runs Run once.
  bool FirstTick(const ZafEventStruct& event);
  // Asks the instrument's security state with the busy status shown.
  void AskState();
  // Asks the state; false, the window closing, when the instrument has no security (the
  // notice shown) or the question failed (its error shown when showFailure).
  bool StateAllowsPrompt(bool showFailure);

  int maxAttempts_;
  int wrong_ = 0;
  bool ran_ = false;
  bool closed_ = false;
};

// After the third wrong entry: the maker's name and the password in transfer form.
class PasswordCodeWindow : public PasswordWindow {
 public:
  PasswordCodeWindow() : PasswordWindow(3, true) {}
  void Run() override;
  ZafEventType Event(const ZafEventStruct& event) override;
};

// A new eight-digit password.
class ChangePasswordWindow : public PasswordWindow {
 public:
  ChangePasswordWindow() : PasswordWindow(3, true) {}
  void Run() override;
  ZafEventType Event(const ZafEventStruct& event) override;
};

// Switches security on or off and tells the console whether it is now secured.
class SecurePasswordWindow : public PasswordWindow {
 public:
  SecurePasswordWindow(bool on, int* reSecure) : PasswordWindow(3, true), on_(on), reSecure_(reSecure) {}
  void Run() override;
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  bool on_;
  int* reSecure_;
};

// "SECURITY_WIN": secure or unsecure, from the logger console.
class SecurityWindow : public FormWindow, public SecuritySession {
 public:
  enum : int { SECURE = 10006, UNSECURE = 10007, RETURN = 10008 };
  explicit SecurityWindow(int* reSecure);
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  int* reSecure_;
};

// "SECURITY_STATE_WIN": shows the password; secure, or change the password.
class SecurityStateWindow : public FormWindow, public SecuritySession {
 public:
  enum : int { SECURE = 10004, CHANGE = 10005, RETURN = 10008 };
  explicit SecurityStateWindow(int* reSecure);
  static std::span<const FormText> Texts();
  ZafEventType Draw(const ZafEventStruct& event, ZafEventType ccode) override;
  ZafEventType Event(const ZafEventStruct& event) override;

 private:
  void ShowPassword();
  int* reSecure_;
};
