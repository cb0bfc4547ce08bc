#pragma once
// Small operations shared across the program.
#include <cstdint>
#include <string>

#include "platform/system/PathText.h"

// Probes "COM n" (index 0 = COM1) on the serial port map: true when the mapped device
// opens and is a terminal device.
bool ComPortExists(int portIndex);
// Leading blanks and the text: width/2 - length/2 blanks, at least one. The text is cut
// to 199 characters.
std::string CenterText(const std::string& text, int width);
bool IsValidPhoneNumber(const std::string& text);
// The program file's directory with a trailing '/'.
platform::FilePath GetExeDirectory();

// 100-ns units since 1601-01-01, holding local time.
struct FileTime {
  uint32_t low = 0;
  uint32_t high = 0;
};
uint64_t FileTimeToInt64(FileTime t);
FileTime MakeFileTime(uint32_t low, uint32_t high);
FileTime FileTimeFromInt64(uint64_t v);
bool FileTimeGreater(FileTime a, FileTime b);
bool FileTimeLess(FileTime a, FileTime b);
bool FileTimeLessEqual(FileTime a, FileTime b);
FileTime LocalNowFileTime();
// (b - a) in whole seconds, truncated toward zero.
int64_t FileTimeDiffSeconds(FileTime a, FileTime b);
// "MM/DD/YYYY hh:mm:ss" of the stamp as it is.
std::string FormatFileTime(FileTime t);
std::string FormatFileTimeParts(uint32_t low, uint32_t high);
FileTime FileTimeFromParts(int year, int month, int day, int hour, int minute, int second, int ms = 0);
