/*
 * Keeps the weekly schedule as a text file: a version line, a count line, then one line per entry
 * with its fields parted by bars. ReadScheduleFile splits the lines into entries and
 * FormatScheduleFile builds them up again, so the order of the fields must stay the same in both.
 * Passwords are protected on the way out and made plain on the way in; one that cannot be made
 * plain is carried along as its stored text. WriteScheduleFile has the whole text ready before it
 * touches the disk.
 */
#include "fluvian/consoles/Schedule.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/SecretStore.h"
#include "platform/system/TextLines.h"

namespace {

constexpr int kNoIcon = 0;

void Box(int textSlot, int titleSlot, int icon) {
  CurrentMessageUi().Message(LangText(titleSlot), LangText(textSlot), false, icon);
}

std::string Cut(const std::string& s, size_t max) { return s.size() > max ? s.substr(0, max) : s; }

// A text field must not hold the delimiter or a line end, or the file would not read back.
std::string Field(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  return out;
}

bool IsEightDigits(const std::string& s) {
  if (s.size() != 8) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Fills the entry's password from its field; false (with the reason) when the field holds
// a password that cannot be made plain, which the entry then keeps as stored.
bool TakePassword(const std::string& field, ScheduleEntry& e, std::string& reason) {
  if (field.empty()) return true;
  if (IsEightDigits(field)) {  // written by earlier versions
    e.password = field;
    return true;
  }
  // Such a field is dropped: the entry gets neither a password nor a sealed one, and the next save
  // writes the field empty.
  if (!platform::IsProtectedSecret(field)) return true;  // neither form: no password
  if (auto plain = platform::UnprotectSecret(field, &reason)) {
    // The view points into *plain, so the password has to be taken over before WipeString clears
    // that text.
    e.password = std::string_view(*plain).substr(0, ScheduleEntry::kPasswordMax);
    platform::WipeString(*plain);
    return true;
  }
  e.sealedPassword = field;
  return false;
}

}  // namespace

// Seconds since Sunday 00:00:00. Day 2 at 13:30:00 gives 172800 + 46800 + 1800 = 221400; the last
// second of Saturday is 604799.
int32_t WeekSeconds(int day, int hour, int minute, int second) {
  return day * 86400 + hour * 3600 + minute * 60 + second;
}

// The leading :: is needed, as the plain name would find this member, which takes no arguments.
int32_t ScheduleEntry::WeekSeconds() const { return ::WeekSeconds(day, hour, minute, 0); }

int CompareScheduleEntries(const ScheduleEntry& a, const ScheduleEntry& b) {
  int32_t x = a.WeekSeconds(), y = b.WeekSeconds();
  return x == y ? 0 : (x > y ? 1 : -1);
}

platform::FilePath ScheduleFilePath() { return platform::JoinPath(GetProgramDir(), "sched.dat"); }

// The list is emptied first and filled only after both header lines have passed, so a result of 0
// leaves it empty.
int ReadScheduleFile(const platform::FilePath& path, ScheduleList& entries) {
  entries.clear();
  std::string text, reason;
  if (!platform::ReadWholeFile(path, text, &reason)) {
    // No schedule yet is an empty one; the file comes with the first save. One that is
    // there but cannot be read is kept until the user's change replaces it (after a question).
    if (!FileIsThere(path)) return 1;
    KeepUnreadableFile(path, reason, "an empty schedule", FormatScheduleFile({}));
    return 0;
  }
  // Lines are taken whole (LF or CR LF), so a long field never spills into the next line.
  platform::LineReader lines(text);
  auto next = [&](std::string& line) { return lines.Next(line); };
  std::string line;
  if (!next(line) || line.size() < 8) {
    Box(LANG_SCHEDULE_LINE_1_ERROR, LANG_SCHEDULE_FILE_ERROR, ICON_ERROR);
    return 0;
  }
  if (!next(line) || line.empty()) {
    Box(LANG_SCHEDULE_LINE_2_ERROR, LANG_SCHEDULE_FILE_ERROR, ICON_ERROR);
    return 0;
  }
  // The count limits the loop below but need not be reached, since reading also stops at the end
  // of the text. A line skipped as too short still uses up one of the n.
  int n = platform::LeadingInt(line);
  if (n > kMaxScheduleEntries) {
    Box(LANG_TOO_MANY_SCHEDULE_ENTRIES, LANG_SCHEDULE_TOO_LARGE, kNoIcon);
    n = kMaxScheduleEntries;
  }
  int unreadable = 0;
  for (int i = 0; i < n && next(line); ++i) {
    if (line.size() < 5) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    // Empty fields between bars are kept so that later ones hold their position, but nothing is
    // added after a closing bar: "1|21330|555||" gives "1", "21330", "555" and "".
    for (;;) {
      size_t bar = line.find('|', start);
      if (bar == std::string::npos) {
        if (start < line.size()) fields.push_back(line.substr(start));
        break;
      }
      fields.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
    if (fields.size() < 3 || fields[1].size() < 5) continue;
    const std::string& when = fields[1];
    ScheduleEntry e;
    // The time is cut by position: "21330" is day 2, hour 13, minute 30. The size check above
    // makes sure that these five characters exist.
    e.day = platform::LeadingInt(when.substr(0, 1));
    e.hour = platform::LeadingInt(when.substr(1, 2));
    e.minute = platform::LeadingInt(when.substr(3, 2));
    e.phone = Cut(fields[2], ScheduleEntry::kPhoneMax);
    if (fields.size() > 3 && !TakePassword(fields[3], e, reason)) ++unreadable;
    if (fields.size() > 4) e.dayName = Cut(fields[4], ScheduleEntry::kDayNameMax);
    if (fields.size() > 5) e.timeText = Cut(fields[5], ScheduleEntry::kTimeTextMax);
    if (fields.size() > 6) e.description = Cut(fields[6], ScheduleEntry::kDescriptionMax);
    e.inUse = 1;
    entries.push_back(std::move(e));
  }
  if (unreadable > 0) {
    CurrentMessageUi().Message(LangText(LANG_SCHEDULE_FILE_ERROR),
                               std::to_string(unreadable) + " schedule password(s) cannot be read (" + reason +
                                   "). They are kept as stored; re-enter them or restore the key.",
                               false, ICON_ERROR);
  }
  return 1;
}

std::string FormatScheduleFile(const ScheduleList& entries, std::string* reason) {
  size_t count = entries.size() > size_t(kMaxScheduleEntries) ? size_t(kMaxScheduleEntries) : entries.size();
  std::string out = "VERSION:B|\r\n" + std::to_string(count) + "|\r\n";
  int number = 0;
  char when[40];
  for (size_t i = 0; i < count; ++i) {
    const ScheduleEntry& e = entries[i];
    if (!e.inUse) continue;
    std::string password;
    if (!e.password.empty()) {
      std::string why;
      auto sealed = e.password.Use([&why](std::string_view plain) { return platform::ProtectSecret(plain, &why); });
      if (!sealed) {
        if (reason) *reason = why;
        // A finished text begins with the version line, so an empty one can only mean failure. One
        // password that cannot be protected gives up the whole text, not just its own entry.
        return {};
      }
      password = *sealed;
    } else if (e.PasswordUnreadable()) {
      password = Field(e.sealedPassword);
    }
    // Hour and minute are padded to two digits because the reader cuts by position: day 2 at 9:05
    // becomes "20905".
    std::snprintf(when, sizeof when, "%d%02d%02d", int(e.day), int(e.hour), int(e.minute));
    out += std::to_string(++number) + "|" + when + "|" + Field(e.phone) + "|" + password + "|" + Field(e.dayName) +
           "|" + Field(e.timeText) + "|" + Field(e.description) + "|\r\n";
  }
  return out;
}

bool WriteScheduleFile(const platform::FilePath& path, const ScheduleList& entries) {
  std::string reason;
  const std::string out = FormatScheduleFile(entries, &reason);
  if (out.empty()) {
    CurrentMessageUi().Message(LangText(LANG_SCHEDULE_FILE_ERROR),
                               "The schedule passwords cannot be protected: " + reason, false, ICON_ERROR);
    return false;
  }
  if (!MayWriteFile(path, out)) return false;
  // Cleared so that an error left by some former call is not given as the reason. If it is still 0
  // after the failure, the message says "not written".
  errno = 0;
  if (!platform::WriteFileAtomic(path, out)) {
    CurrentMessageUi().Message(
        LangText(LANG_SCHEDULE_FILE_ERROR),
        FileErrorText(LangText(LANG_CANNOT_OPEN_SCHEDULE), path, errno ? std::strerror(errno) : "not written"), false,
        ICON_ERROR);
    return false;
  }
  return true;
}
