/*
 * Queries and changes the instrument's security state and password over the current link. Each
 * request that needs the password first fetches it with GetPassword, which decodes the received
 * field through the permutation and offsets from the settings. Results pass through Done, which
 * also records them in the global SecurityLastResult. SecurityOffScope wraps a stretch of work
 * that needs security off and switches it on again when the scope ends.
 */
#include "fluvian/link/SecuritySession.h"

#include <cctype>
#include <cstdlib>

#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/Messages.h"
#include "platform/system/Settings.h"

int SecurityLastResult = 0;

namespace {

constexpr int kTimeoutMs = 30000;
constexpr size_t kPasswordLength = 8;

// The last comma field of the reply's first line (the whole line without a comma).
std::string LastFieldOfFirstLine(const std::string& reply) {
  std::string line = reply.substr(0, reply.find_first_of("\n\r"));
  size_t comma = line.rfind(',');
  return comma == std::string::npos ? line : line.substr(comma + 1);
}

// The password goes back to the instrument inside a command line: a character that
// could end the line or split its fields makes the reply malformed.
bool UsablePassword(const std::string& text) {
  if (text.size() != kPasswordLength) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == ',') return false;
  return true;
}

// Eight whole numbers within [lo, hi]: comma-separated, or eight digits without
// separators. The instrument simulator reads the same settings the same way.
bool ParseEight(const std::string& text, int lo, int hi, std::array<int, 8>& out) {
  std::array<int, 8> v{};
  // The form without commas fits single digits only: "10325476" equals "1,0,3,2,5,4,7,6". The
  // range is checked after the loop, so an 8 or 9 still fails for a permutation.
  if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos) {
    for (size_t i = 0; i < 8; ++i) v[i] = text[i] - '0';
  } else {
    size_t pos = 0;
    for (size_t i = 0; i < 8; ++i) {
      const size_t comma = text.find(',', pos);
      const bool last = i == 7;
      // Each of the first seven items must be followed by a comma and the eighth must not, so
      // seven or nine items are refused.
      if (last != (comma == std::string::npos)) return false;
      const std::string item = text.substr(pos, last ? std::string::npos : comma - pos);
      if (item.empty()) return false;
      char* end = nullptr;
      const long n = std::strtol(item.c_str(), &end, 10);
      if (*end != '\0' || n < lo || n > hi) return false;
      v[i] = int(n);
      pos = comma + 1;
    }
  }
  for (int n : v)
    if (n < lo || n > hi) return false;
  out = v;
  return true;
}

bool ParsePermutation(const std::string& text, std::array<int, 8>& out) {
  std::array<int, 8> v{};
  if (!ParseEight(text, 0, 7, v)) return false;
  bool seen[8] = {};
  // Eight values from 0 to 7 without a repeat use each position exactly once. The range check in
  // ParseEight also keeps the index into seen within bounds.
  for (int n : v) {
    if (seen[n]) return false;
    seen[n] = true;
  }
  out = v;
  return true;
}

bool ParseOffsets(const std::string& text, std::array<int, 8>& out) { return ParseEight(text, -32, 32, out); }

}  // namespace

// The two settings are judged separately: one that is absent or malformed keeps its default while
// the other still applies. parsed is a scratch copy, so t only receives values that passed.
PasswordTransform LoadPasswordTransform() {
  PasswordTransform t;
  PasswordTransform parsed;
  if (auto v = platform::SettingsStore::ReadString(kSecurityKey, kPasswordPermutationValue);
      v && ParsePermutation(*v, parsed.permutation))
    t.permutation = parsed.permutation;
  if (auto v = platform::SettingsStore::ReadString(kSecurityKey, kPasswordOffsetsValue);
      v && ParseOffsets(*v, parsed.offsets))
    t.offsets = parsed.offsets;
  return t;
}

SecuritySession::SecuritySession(bool borrowed) : linkBorrowed(borrowed) { SecurityLastResult = 0; }

SecuritySession::~SecuritySession() = default;

int SecuritySession::Done(int result) {
  SecurityLastResult = result;
  return result;
}

int SecuritySession::QueryState() {
  if (!CurrentLink()) return Done(RC_COM_PORT_ERROR);
  if (int rc = CurrentLink()->SendCommand("?WHO", kTimeoutMs, "DONE", true); rc != 0) return Done(rc);
  if (ParseWhoField(reply, WHO_STATUS, CurrentLink()->ReplyText()) != 0) return Done(RC_FIELD_NOT_FOUND);
  // The length decides first: up to 8 characters means not supported, 9 means unsecured, and with
  // 10 the last one must be '1' for secured. "0000000001" is therefore secured.
  std::string flags = reply.Text().substr(0, 10);
  if (flags.size() < 9) {
    state = SECURITY_NOT_SUPPORTED;
  } else if (flags.size() == 10 && flags[9] == '1') {
    // The state becomes secured only once the password is held; if fetching it fails, state keeps
    // its former value.
    if (int rc = GetPassword(); rc != 0) return Done(rc);
    state = SECURITY_SECURED;
  } else {
    state = SECURITY_UNSECURED;
  }
  return Done(0);
}

int SecuritySession::GetState(int& out) {
  out = SECURITY_UNKNOWN;
  int rc = QueryState();
  if (rc == 0) out = state;
  return rc;
}

// Character i of the result is the received character at permutation[i] minus offsets[i]. With
// permutation[0] = 3, offsets[0] = 2 and '7' at position 3, the first character is '5'.
std::string SecuritySession::DecodePassword(const std::string& received) {
  const PasswordTransform t = LoadPasswordTransform();
  std::string plain(kPasswordLength, '\0');
  for (size_t i = 0; i < kPasswordLength; ++i) {
    size_t from = size_t(t.permutation[i]);
    unsigned char c = from < received.size() ? static_cast<unsigned char>(received[from]) : 0;
    plain[i] = char(c - t.offsets[i]);
  }
  return plain;
}

int SecuritySession::GetPassword() {
  // Cleared first, so no failure below leaves an earlier password in use.
  password.Clear();
  if (!CurrentLink()) return Done(RC_COM_PORT_ERROR);
  if (int rc = CurrentLink()->SendCommand("?GETPW", kTimeoutMs, "DONE", true); rc != 0) return Done(rc);
  // The reply and every plain copy made here are wiped once the password is held.
  std::string field = LastFieldOfFirstLine(CurrentLink()->ReplyText());
  // field must be taken before this, as the reply text is wiped here.
  CurrentLink()->WipeReply();
  std::string plain = field.size() == kPasswordLength ? DecodePassword(field) : std::string();
  const bool usable = UsablePassword(plain);
  if (usable) {
    receivedPassword = field;
    password = plain;
    // Both forms are secrets wherever they show up in the I/O log.
    IoLogAddSecret(field);
    IoLogAddSecret(plain);
  }
  platform::WipeString(field);
  platform::WipeString(plain);
  return Done(usable ? 0 : RC_SECURITY_REPLY_ERROR);
}

// Fetches the password anew on each call, since the command must carry it. That call has also
// checked the link, which is why CurrentLink() is used without a test below.
int SecuritySession::SetSecure(bool on) {
  if (int rc = GetPassword(); rc != 0) return Done(rc);
  std::string command =
      password.Use([on](std::string_view p) { return "?SECURE=" + std::string(p) + (on ? ",1" : ",0"); });
  const int sent = CurrentLink()->SendCommand(command.c_str(), kTimeoutMs, "DONE", true);
  // Wiped before the result is looked at, so a failed send leaves no plain command behind either.
  platform::WipeString(command);
  if (sent != 0) return Done(sent);
  std::string flag = LastFieldOfFirstLine(CurrentLink()->ReplyText());
  // The instrument must echo the requested state as a single '1' or '0'; anything else counts as
  // an error even though the command was sent.
  if (flag.size() != 1 || flag[0] != (on ? '1' : '0')) return Done(RC_SECURITY_REPLY_ERROR);
  return Done(0);
}

int SecuritySession::SetPassword(const std::string& newPassword) {
  if (newPassword.size() != kPasswordLength) return Done(RC_PASSWORD_LENGTH_ERROR);
  for (unsigned char c : newPassword)
    if (!std::isdigit(c)) return Done(RC_PASSWORD_LENGTH_ERROR);
  if (!CurrentLink()) return Done(RC_COM_PORT_ERROR);
  // Registered before the command is sent, because the command carries the password in plain form.
  IoLogAddSecret(newPassword);
  std::string command = "?SETPW=" + newPassword;
  const int sent = CurrentLink()->SendCommand(command.c_str(), kTimeoutMs, "DONE", true);
  platform::WipeString(command);
  if (sent != 0) return Done(sent);
  // Reads the password back and compares it, so success means that the instrument reports the new
  // one. It also leaves the new password in this session.
  if (int rc = GetPassword(); rc != 0) return Done(rc);
  return Done(password.PrefixEquals(newPassword, kPasswordLength) ? 0 : RC_SECURITY_REPLY_ERROR);
}

SecurityOffScope::SecurityOffScope(SecuritySession& session, std::function<void(int)> reportFailure)
    : session_(session), report_(std::move(reportFailure)) {
  if (!report_) report_ = [](int code) { ShowErrorMessage(code, true); };
}

SecurityOffScope::~SecurityOffScope() {
  if (!off_) return;
  // A destructor cannot return the code, so it goes to report_, which must not throw here.
  if (int rc = Restore(); rc != 0) report_(rc);
}

int SecurityOffScope::SwitchOff() {
  // Set before the command, so security is switched on again even when switching off reported an
  // error; the instrument may have acted before the reply failed.
  off_ = true;
  return session_.SetSecure(false);
}

int SecurityOffScope::Restore() {
  if (!off_) return 0;
  // Cleared first, so after an explicit Restore the destructor does not send the command again,
  // even if this attempt fails.
  off_ = false;
  if (!CurrentLink()) return RC_COM_PORT_ERROR;
  // A user abort that ended the work is cleared before the command that switches security on
  // again.
  if (CurrentLink()->UserAbort()) CurrentLink()->ClearAbort();
  return session_.SetSecure(true);
}
