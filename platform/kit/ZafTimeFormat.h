#pragma once
// The kit's time-format codes, as windows and graphs use them:
//   %a weekday "Sun".."Sat"   %b month "Jan".."Dec"   %d day 01..31   %e day, blank-padded
//   %H hour 00..23   %M minute   %S second   %Y four-digit year   %y two-digit year
//   %R "%H:%M"   %LM the minute number (days since 1 January 1970 times 1440 plus the
//   minutes of the day)   %% a percent sign.
// Other characters, and codes the kit does not know, are copied as they stand. The
// words are the kit's own (English), not the program's language table.
#include <cstdint>
#include <string>
#include <string_view>

struct ZafTimeParts {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

std::string ZafFormatTime(std::string_view format, const ZafTimeParts& t);
// Qt's display format for a date or time field showing the kit's format.
std::string ZafQtDisplayFormat(std::string_view format);
