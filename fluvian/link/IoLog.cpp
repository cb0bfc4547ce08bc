/*
 * Writes a timestamped text log of the traffic with an instrument while replacing known secrets
 * with asterisks. One shared state record holds the open file, the secrets and the raw bytes held
 * back. Commands and replies are searched for passwords even while the log is closed, so a log
 * opened later can mask them. Text lines are masked, then escaped where they quote traffic, then
 * written behind any held-back bytes. Masking covers only secrets known at that moment, so a
 * secret must be added before text that contains it is logged.
 */
#include "fluvian/link/IoLog.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "fluvian/shell/ErrorCodes.h"
#include "platform/system/GuardedSecret.h"
#include "platform/system/Paths.h"

namespace {

constexpr const char* kEol = "\r\n";
constexpr size_t kSentEscapeSize = 1000;
constexpr size_t kReplyEscapeSize = 5000;
// Shorter texts are not learned as secrets: masking them everywhere would hide the log.
constexpr size_t kMinLearnedSecret = 4;

struct LogState {
  FILE* file = nullptr;
  // Cleared by the first open attempt with a nonzero setting, even one that fails; IoLogResetRun
  // sets it again.
  bool firstOpen = true;
  std::vector<platform::GuardedSecret> secrets;  // in guarded memory
  bool getPwReplyNext = false;                   // the next reply line is the first of a "?GETPW" reply
  std::string pendingChars;                      // raw bytes held back while they may begin a secret
};

LogState& S() {
  static LogState state;
  return state;
}

// UTC, day before month. The milliseconds are not zero-padded: 7 ms ends the stamp in ":7", 70 ms
// in ":70".
std::string Stamp() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm utc{};
  gmtime_r(&ts.tv_sec, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%d %02d:%02d:%02d:%d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900,
                utc.tm_hour, utc.tm_min, utc.tm_sec, int(ts.tv_nsec / 1000000));
  return text;
}

void Remember(std::string_view secret) {
  auto& list = S().secrets;
  for (const auto& known : list)
    if (known == secret) return;
  list.emplace_back(secret);
}

void Learn(const std::string& secret) {
  if (secret.size() < kMinLearnedSecret) return;
  Remember(secret);
}

// Every occurrence of a known secret becomes asterisks.
std::string MaskSecrets(std::string text) {
  for (const auto& known : S().secrets) {
    known.Use([&text](std::string_view secret) {
      // An empty secret would match at the same position forever, because the search advances by
      // the secret's length.
      if (secret.empty()) return;
      for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + secret.size()))
        text.replace(at, secret.size(), std::string(secret.size(), '*'));
    });
  }
  return text;
}

// A whole secret counts as a prefix of itself too.
bool IsPrefixOfSecret(const std::string& text) {
  for (const auto& known : S().secrets)
    if (text.size() <= known.size() && known.PrefixEquals(text, text.size())) return true;
  return false;
}

void RawWrite(const std::string& text) {
  FILE* f = S().file;
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
}

void EmitChar(char c) {
  char text[3] = {c, ' ', 0};
  RawWrite(text);
}

// Held-back raw bytes go out before any other line; a held-back start of a secret
// is written masked.
void FlushPendingChars() {
  auto& pending = S().pendingChars;
  if (pending.empty()) return;
  bool mask = IsPrefixOfSecret(pending);
  for (char c : pending) EmitChar(mask ? '*' : c);
  pending.clear();
}

// Does no masking itself: callers pass text that is already masked.
void WriteLine(const std::string& text) {
  FlushPendingChars();
  RawWrite(text);
}

// The characters of text from `from` up to the first of `stops` (or the end) become
// asterisks; the masked part is learned as a secret.
std::string MaskField(std::string text, size_t from, const char* stops) {
  size_t end = text.find_first_of(stops, from);
  if (end == std::string::npos) end = text.size();
  if (end > from) {
    Learn(text.substr(from, end - from));
    std::fill(text.begin() + long(from), text.begin() + long(end), '*');
  }
  return text;
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

platform::FilePath IoLogPathIn(const platform::FilePath& directory) {
  return platform::JoinPath(directory, "FluvianIOLogFile.txt");
}

bool IoLogOpenFile(const platform::FilePath& path, uint32_t setting) {
  IoLogClose();
  if (setting == 0) return false;  // the log is off: no file is created or touched
  LogState& s = S();
  // Only setting 1 empties the file, and only on the first open of a run; reopening within the run
  // appends, so earlier connections stay in the log.
  const char* mode = s.firstOpen && setting == 1 ? "wb" : "ab";
  s.firstOpen = false;
  s.file = std::fopen(path.c_str(), mode);
  return s.file != nullptr;
}

void IoLogClose() {
  LogState& s = S();
  if (!s.file) return;
  // Must come before fclose, since the held-back bytes still need the file.
  FlushPendingChars();
  std::fclose(s.file);
  s.file = nullptr;
  s.getPwReplyNext = false;
}

bool IoLogIsOpen() { return S().file != nullptr; }

void IoLogResetRun() { S().firstOpen = true; }

// Unlike secrets picked out of the traffic, one added here has no minimum length.
void IoLogAddSecret(const std::string& secret) {
  if (!secret.empty()) Remember(secret);
}

void IoLogForgetSecrets() {
  S().secrets.clear();
  // Without the secrets, a held-back start of one would no longer be recognised and would be
  // written in clear, so it is dropped with them.
  S().pendingChars.clear();
}

// size counts like a C buffer with its terminator: at most size - 1 characters come out, and a
// text longer than size gives an empty result. An escape is never split: with size 5, "ab" and a
// carriage return give "ab", as "<CR>" would make 6.
std::string IoLogEscape(const std::string& text, size_t size) {
  std::string out;
  if (size == 0 || text.size() > size) return out;
  for (unsigned char c : text) {
    std::string piece;
    if (c == '\r') {
      piece = "<CR>";
    } else if (c == '\n') {
      piece = "<LF>";
    } else if (c >= 32 && c <= 126) {
      piece = std::string(1, char(c));
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02X ", c);
      piece = hex;
    }
    if (out.size() + piece.size() > size - 1) break;
    out += piece;
  }
  return out;
}

void IoLogBeginCommand() {
  if (!S().file) return;
  WriteLine(std::string(kEol) + kEol + std::string(56, '*') + kEol + Stamp() + " - Starting command" + kEol);
}

void IoLogText(const std::string& text) {
  if (!S().file) return;
  WriteLine(Stamp() + " - " + MaskSecrets(text) + kEol);
}

void IoLogResult(const std::string& text, int resultCode) {
  if (!S().file) return;
  WriteLine(Stamp() + " - " + MaskSecrets(text) + " -> " + MaskSecrets(GetErrorText(resultCode)) + kEol);
}

void IoLogSent(const std::string& command) {
  LogState& s = S();
  std::string text = command;
  if (StartsWith(text, "?SECURE=")) {
    text = MaskField(text, 8, ",\r\n");
  } else if (StartsWith(text, "?SETPW=")) {
    text = MaskField(text, 7, "\r\n");
  }
  // The reply to "?GETPW" carries the password; its first line is masked when it comes.
  s.getPwReplyNext = StartsWith(text, "?GETPW");
  if (!s.file) return;
  // Masking goes before escaping, which would alter or cut a secret so that it no longer matched.
  WriteLine(Stamp() + " - Sent Command: \"" + IoLogEscape(MaskSecrets(text), kSentEscapeSize) + "\"" + kEol);
}

void IoLogResponse(const std::string& reply) {
  LogState& s = S();
  std::string text = reply;
  size_t start = text.find_first_not_of("\r\n");
  // Blank replies and the command's echo leave the flag set, so the masking waits for the real
  // answer.
  if (s.getPwReplyNext && start != std::string::npos && !StartsWith(text.substr(start), "?GETPW")) {
    s.getPwReplyNext = false;
    size_t lineEnd = text.find_first_of("\r\n", start);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    // The password is what follows the line's last comma, or the whole line without one. For CR LF
    // "A,pass1" CR LF: start 2, line end 9, comma 3, so characters 4 to 8 are masked.
    size_t comma = text.rfind(',', lineEnd - 1);
    size_t from = comma == std::string::npos || comma < start ? start : comma + 1;
    text = MaskField(text, from, "\r\n");
  }
  if (!s.file) return;
  WriteLine(Stamp() + " - Resp: \"" + IoLogEscape(MaskSecrets(text), kReplyEscapeSize) + "\"" + kEol);
}

void IoLogChar(uint8_t byte) {
  LogState& s = S();
  if (!s.file) return;
  auto& pending = s.pendingChars;
  pending.push_back(char(byte));
  while (!pending.empty()) {
    bool whole = false;
    // The whole match is tested before the prefix, or a completed secret would be held for another
    // byte.
    for (const auto& secret : s.secrets)
      if (pending == secret) whole = true;
    if (whole) {
      for (size_t i = 0; i < pending.size(); ++i) EmitChar('*');
      pending.clear();
      return;
    }
    if (IsPrefixOfSecret(pending)) return;  // wait for the next byte
    // Only the oldest byte is released, as a secret may begin at the next one. With the secret
    // "aab" and input "aaab", the third "a" releases the first; the remaining "aa" then completes
    // to "aab" and is masked.
    EmitChar(pending.front());
    pending.erase(pending.begin());
  }
}

void IoLogCommandComplete(int resultCode) {
  if (!S().file) return;
  WriteLine(Stamp() + " - Command Complete: " + MaskSecrets(GetErrorText(resultCode)) + kEol + std::string(56, '*') +
            kEol + kEol);
}

void IoLogBlock(const uint8_t* bytes, int count) {
  if (!S().file) return;
  std::string raw(reinterpret_cast<const char*>(bytes), size_t(std::max(0, count)));
  // Masked before the hex conversion, so each byte of a secret shows as 0x2A, the asterisk.
  raw = MaskSecrets(raw);
  std::string out = Stamp() + "....." + kEol;
  char group[8];
  for (size_t i = 0; i < raw.size(); ++i) {
    std::snprintf(group, sizeof group, "0x%02X ", uint8_t(raw[i]));
    out += group;
    // Rows hold 16 bytes and the last may be shorter: 20 bytes give rows of 16 and 4.
    if (i % 16 == 15 || i + 1 == raw.size()) out += kEol;
  }
  out += kEol;
  out += kEol;
  WriteLine(out);
}
