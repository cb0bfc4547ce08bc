#pragma once
// The instrument's password security as this program talks about it: whether the
// instrument is secured, its password (fetched in its transfer form and decoded here),
// switching security on and off, and setting a new password. Every operation works on
// the current link and returns a result code, which it also leaves in
// SecurityLastResult for the password windows.
#include <array>
#include <functional>
#include <string>

#include "fluvian/link/ReplyDecoders.h"
#include "platform/system/GuardedSecret.h"

enum SecurityState : int {
  SECURITY_SECURED = 10401,
  SECURITY_UNSECURED = 10402,
  SECURITY_NOT_SUPPORTED = 10403,
  SECURITY_UNKNOWN = 10404,
};

extern int SecurityLastResult;

// The password transfer form: plain[i] = received[permutation[i]] - offsets[i]. Both are
// settings (shipped as the identity and zeros), shared with the instrument simulator.
inline constexpr const char* kSecurityKey = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Fluvian\\Security";
inline constexpr const char* kPasswordPermutationValue = "Password Permutation";
inline constexpr const char* kPasswordOffsetsValue = "Password Offsets";

struct PasswordTransform {
  std::array<int, 8> permutation{0, 1, 2, 3, 4, 5, 6, 7};
  std::array<int, 8> offsets{};
};
// Reads both settings; a value that is missing or not well formed gives the shipped one.
PasswordTransform LoadPasswordTransform();

class SecuritySession {
 public:
  // The session always works on CurrentLink() and never opens or closes a port.
  explicit SecuritySession(bool linkBorrowed = true);
  virtual ~SecuritySession();
  SecuritySession(const SecuritySession&) = delete;
  SecuritySession& operator=(const SecuritySession&) = delete;

  int QueryState();
  int GetState(int& out);
  int GetPassword();
  // The eight received characters in their plain form.
  static std::string DecodePassword(const std::string& received);
  int SetSecure(bool on);
  // The new password must be eight digits (60 otherwise); it is read back to confirm.
  int SetPassword(const std::string& newPassword);

  int State() const { return state; }
  // The passwords are held in guarded memory (platform/system/GuardedSecret.h).
  const platform::GuardedSecret& Password() const { return password; }
  const platform::GuardedSecret& ReceivedPassword() const { return receivedPassword; }
  bool LinkBorrowed() const { return linkBorrowed; }

  // The text the user typed in a password window.
  platform::GuardedSecret typedPassword;

 protected:
  int Done(int result);

  ReplyBuffer reply;
  int state = SECURITY_UNKNOWN;
  platform::GuardedSecret password;
  platform::GuardedSecret receivedPassword;
  bool linkBorrowed = true;
};

// Switches an instrument's security off for a piece of work and back on on every way
// out: Restore, or the destructor for any way that skipped it (failure, cancel, early
// return). A failure to switch it back on goes to the report function (by default the
// error message window).
class SecurityOffScope {
 public:
  explicit SecurityOffScope(SecuritySession& session, std::function<void(int)> reportFailure = {});
  ~SecurityOffScope();
  SecurityOffScope(const SecurityOffScope&) = delete;
  SecurityOffScope& operator=(const SecurityOffScope&) = delete;

  // From here on the instrument counts as unsecured, even when the answer went wrong:
  // switching a secured instrument on again does no harm.
  int SwitchOff();
  // Switches security on again when it was switched off (a pending cancel is cleared
  // first, so that the command goes out). 0 when nothing was to be done.
  int Restore();
  bool IsOff() const { return off_; }

 private:
  SecuritySession& session_;
  std::function<void(int)> report_;
  bool off_ = false;
};
