#pragma once
// What the schedule windows do to the list apart from the windows: the time-of-day text,
// the password an entry gets, adding and deleting entries and the list's lines.
#include <string>

#include "fluvian/consoles/Schedule.h"

// The password an entry gets when the user leaves the field empty: the setting "Default
// Schedule Password" (eight digits) under the SchedMode key; shipped as 73516248.
inline constexpr const char* kDefaultSchedulePasswordValue = "Default Schedule Password";
std::string DefaultSchedulePassword();

// The typed password as stored: an empty one becomes DefaultSchedulePassword; anything
// but eight digits gives 60 (RC_PASSWORD_LENGTH_ERROR). Up to nine characters are read.
int CheckSchedulePassword(const std::string& typed, std::string& password);

// "h:mm a.m." / "h:mm p.m." (a text without suffix is read as 24-hour time). A text
// without a minute after the colon leaves the minute at 0; "" reads as "12:00 a.m.".
void ParseScheduleTime(const std::string& text, int& hour, int& minute);

// Whether the text names a time of day: it begins with the hour's digits, and the hour and
// minute it gives lie within 0..23 and 0..59 ("13:00 p.m." would be hour 25).
bool ScheduleTimeValid(const std::string& text);

enum ScheduleAddResult { SCHEDULE_ADDED = 0, SCHEDULE_FULL = -1, SCHEDULE_BAD_TIME = -2, SCHEDULE_TIME_TAKEN = 58 };
// Adds the entry (its hour and minute from its time text, an empty text becoming
// "12:00 a.m.") unless the list is full, its time is no time of day or its day and time
// are taken; sorts the list.
int AddScheduleEntry(ScheduleList& entries, ScheduleEntry entry);
// False when i is not an entry.
bool DeleteScheduleEntry(ScheduleList& entries, size_t i);
void SortScheduleEntries(ScheduleList& entries);

// The list's header line and an entry's line (80 characters wide at most).
std::string ScheduleListHeader();
std::string ScheduleListLine(const ScheduleEntry& e);
