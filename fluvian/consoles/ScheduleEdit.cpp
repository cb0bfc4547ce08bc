/*
 * Turns what is typed for a schedule entry into the values that are stored, and changes the list
 * in memory; saving it is left to the caller. AddScheduleEntry makes all its checks before it
 * inserts, so a refused entry leaves the list as it was. ParseScheduleTime does no range check
 * itself, which is why ScheduleTimeValid runs it first and judges the result.
 */
#include "fluvian/consoles/ScheduleEdit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "fluvian/consoles/ScheduleRun.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "platform/system/Settings.h"

namespace {

constexpr const char* kShippedSchedulePassword = "73516248";

bool EightDigits(const std::string& s) {
  return s.size() == 8 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string Columns(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%-*s%-*s%-*s%s", 18, a.c_str(), 10, b.c_str(), 12, c.c_str(), d.c_str());
  return buf;
}

}  // namespace

std::string DefaultSchedulePassword() {
  // A setting that is missing or is not eight digits falls back to the constant, so the result
  // always passes the check in CheckSchedulePassword.
  auto v = platform::SettingsStore::ReadString(kSchedModeKey, kDefaultSchedulePasswordValue);
  return v && EightDigits(*v) ? *v : std::string(kShippedSchedulePassword);
}

int CheckSchedulePassword(const std::string& typed, std::string& password) {
  // Nine characters are kept, one more than allowed, so that a longer entry fails the check
  // instead of being cut to a valid eight. On failure the caller's password is not changed.
  std::string p = typed.substr(0, 9);
  if (p.empty()) p = DefaultSchedulePassword();
  if (!EightDigits(p)) return RC_PASSWORD_LENGTH_ERROR;
  password = p;
  return 0;
}

void ParseScheduleTime(const std::string& text, int& hour, int& minute) {
  const std::string t = text.empty() ? std::string("12:00 a.m.") : text;
  hour = std::atoi(t.c_str());
  minute = 0;
  size_t colon = t.find(':');
  if (colon == std::string::npos) return;
  size_t at = colon + 1;
  if (at >= t.size() || !std::isdigit(static_cast<unsigned char>(t[at]))) return;
  minute = std::atoi(t.c_str() + at);
  size_t blank = t.find(' ', at);
  std::string suffix = blank == std::string::npos ? std::string() : t.substr(blank + 1);
  char s = suffix.empty() ? '\0' : char(std::tolower(static_cast<unsigned char>(suffix[0])));
  // Only the first letter after the blank counts. "12:30 a.m." becomes 0:30, "12:30 p.m." stays
  // 12:30, "1:05 p.m." becomes 13:05, and "17:45" has no suffix and stays.
  if (hour == 12 && s == 'a') hour = 0;
  if (s == 'p' && hour != 12) hour += 12;
}

bool ScheduleTimeValid(const std::string& text) {
  // Without this test a text such as "noon" would pass as midnight, since atoi gives 0 for it.
  if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  int hour = 0, minute = 0;
  ParseScheduleTime(text, hour, minute);
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

void SortScheduleEntries(ScheduleList& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScheduleEntry& a, const ScheduleEntry& b) { return CompareScheduleEntries(a, b) < 0; });
}

int AddScheduleEntry(ScheduleList& entries, ScheduleEntry entry) {
  if (entries.size() >= size_t(kMaxScheduleEntries)) return SCHEDULE_FULL;
  if (entry.timeText.empty()) entry.timeText = "12:00 a.m.";
  if (!ScheduleTimeValid(entry.timeText)) return SCHEDULE_BAD_TIME;
  ParseScheduleTime(entry.timeText, entry.hour, entry.minute);
  // The times are compared after parsing, so "1:00 p.m." and "13:00" on the same day collide.
  for (const ScheduleEntry& e : entries)
    if (e.day == entry.day && e.hour == entry.hour && e.minute == entry.minute) return SCHEDULE_TIME_TAKEN;
  entry.inUse = 1;
  entries.push_back(std::move(entry));
  SortScheduleEntries(entries);
  return SCHEDULE_ADDED;
}

bool DeleteScheduleEntry(ScheduleList& entries, size_t i) {
  if (i >= entries.size()) return false;
  entries.erase(entries.begin() + std::ptrdiff_t(i));
  return true;
}

std::string ScheduleListHeader() {
  return Columns(LangText(LANG_PHONE_NUMBER), LangText(LANG_DAY), LangText(LANG_TIME), LangText(LANG_DESCRIPTION));
}

std::string ScheduleListLine(const ScheduleEntry& e) { return Columns(e.phone, e.dayName, e.timeText, e.description); }
