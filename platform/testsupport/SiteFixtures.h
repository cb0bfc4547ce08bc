#pragma once
// Realistic site files for window tests, written as a download would leave them in a data
// directory: the channel sets, spans and texts of real sites, with values generated the
// same way the instrument simulator logs them (deterministic, nothing committed).
//
//   FlowMeter12    a flow meter's 12 channels: level 1 logged as the flow channel (type
//                  12, the head), velocity 1, levels 2 and 3 with velocities 2 and 3, rain,
//                  temperature, pH, conductivity, dissolved oxygen and the battery; 31 days
//                  of 15-minute data and an area-velocity device (a 2 ft round pipe), so
//                  the report and graph windows offer the three computed flows.
//   Channels30     30 channels (types 1..23, then channels 1..7 once more); 7 days of
//                  5-minute data.
//   YearOfMinutes  the flow meter's 12 channels, one-minute data for a whole year
//                  (2025: 525600 points per channel, about 25 MB).
//   Swedish        a small flow meter (level as type 12, velocity, rain, temperature) whose
//                  site id "Ärtöå 12" holds å, ä, ö and a blank, with a Swedish location.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class SiteFixture { FlowMeter12, Channels30, YearOfMinutes, Swedish };

struct SiteFixtureInfo {
  std::string fileName;                             // as a download names it: "MMDDhhmm" and the serial's first three
  std::string siteId;                               // UTF-8
  std::string siteIdCp1252;                         // as the file and the windows hold it
  std::string location;                             // UTF-8
  std::vector<uint16_t> channelTypes;               // in file order
  uint16_t logInterval = 0;                         // minutes, every channel
  uint32_t points = 0;                              // per channel
  int startYear = 0, startMonth = 0, startDay = 0;  // first point at 00:00
};

const SiteFixtureInfo& SiteFixtureOf(SiteFixture which);

// Writes the fixture's site file into `directory` (created when missing) under its own
// file name, or under `fileName` when given; returns the file's path. A failure fails the
// calling test and returns an empty path.
std::string WriteSiteFixture(SiteFixture which, const std::string& directory, const std::string& fileName = {});

// Writes the fixture as a site database: "<site id>.000" in the data directory's MERGE
// sub-directory and its edit copy of the same name in EDIT. Returns the MERGE file's path.
std::string WriteSiteDatabaseFixture(SiteFixture which, const std::string& dataDirectory);

}  // namespace testsupport
