#pragma once
// Small site files for the report tests, written through the site data library.
#include <string>

#include "fluvian/programming/ProgramImage.h"
#include "fluvian/sitedata/ProgramTemplate.h"

enum class Fixture {
  Mixed,         // temperature 15 min, rain and level 5 min over one day across a month end
  OffGridRain,   // rain only, 15 min, first value at 00:07
  TableNoUnits,  // a head/flow table device stored without units
  Table,         // the same table stored with its units (ft, cfs)
  Wide,          // one level channel holding 123456.789
  OneMinute,     // level and velocity logged every minute
  Midnight,      // level 0, 1, 2, ... every hour from 4 June 2007 00:00 to 6 June 00:00
  Gaps,          // as Midnight with a V-notch device; 10:00 is NaN, 20:00 +inf, 22:00 -inf
};

// Writes the fixture to path; false when the site file could not be saved.
bool WriteFixture(Fixture which, const std::string& path, int programAngle = 90);

// A site file's revision-1 program template holding the packed image.
ProgramTemplate PackedTemplate(const ProgramImage& image);
