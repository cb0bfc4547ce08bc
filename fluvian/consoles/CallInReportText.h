#pragma once
// The text lines of the call-in reports that the modem report window shows, stores and
// prints.
#include <string>
#include <vector>

#include "fluvian/link/CallInReport.h"

// Lines of every event of the report, each numbered on from entryNumber (which is
// advanced). The site, logger, date and time lines repeat for every event.
std::vector<std::string> FormatCallInReport(const CallInReport& report, int eventCount, int& entryNumber);
// The entry of a report that could not be read.
std::vector<std::string> CallInErrorEntry(int& entryNumber);
// "h:rest A.M."/"P.M." on a 12-hour clock.
std::string TwelveHourTime(int hour, const std::string& rest);
