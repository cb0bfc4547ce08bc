#pragma once
// The weekly download schedule: its entries, their order in the week, and sched.dat.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/GuardedSecret.h"
#include "platform/system/PathText.h"

constexpr int kMaxScheduleEntries = 2000;

struct ScheduleEntry {
  // Field widths (characters kept).
  static constexpr size_t kPhoneMax = 39, kDayNameMax = 24, kTimeTextMax = 24, kDescriptionMax = 99, kPasswordMax = 8;

  int16_t inUse = 0;
  int32_t day = 0;  // 0 = Sunday
  int32_t hour = 0;
  int32_t minute = 0;
  std::string phone;
  std::string dayName;
  std::string timeText;
  std::string description;
  platform::GuardedSecret password;  // plain, in guarded memory only
  // The password field as stored, when it could not be made plain (the secret key is
  // missing or unreadable): written back unchanged so that no save loses it. Setting a
  // new password drops it.
  std::string sealedPassword;

  void Clear() { *this = ScheduleEntry{}; }
  void SetPassword(std::string_view plain) {
    password = plain;
    sealedPassword.clear();
  }
  bool PasswordUnreadable() const { return !sealedPassword.empty(); }
  int32_t WeekSeconds() const;
};

int32_t WeekSeconds(int day, int hour, int minute, int second);
int CompareScheduleEntries(const ScheduleEntry& a, const ScheduleEntry& b);

using ScheduleList = std::vector<ScheduleEntry>;  // at most kMaxScheduleEntries

platform::FilePath ScheduleFilePath();
// 1 when the file was read (entries replaced) or is missing (an empty schedule), 0 when it
// could not be (after a message; a file that is there but cannot be read is kept until
// the user agrees to replace it). Passwords that cannot be made plain are reported once
// and kept as stored.
int ReadScheduleFile(const platform::FilePath& path, ScheduleList& entries);
// The file's text; empty, with the reason, when a password cannot be protected.
std::string FormatScheduleFile(const ScheduleList& entries, std::string* reason = nullptr);
// Replaces the file atomically; false (after a message naming the file and the reason)
// when it cannot be written, or when the user keeps a file that could not be read.
bool WriteScheduleFile(const platform::FilePath& path, const ScheduleList& entries);
