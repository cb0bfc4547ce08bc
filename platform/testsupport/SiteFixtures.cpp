/*
 * Builds made-up but repeatable site files for tests. A fixture's description gives its names,
 * channel types, interval, point count and start; from these the channel values are computed with
 * a fixed seed and kept for the life of the program. Saving combines them with short reports, a
 * primary device and an instrument status into one site file. The public functions write that file
 * once under a chosen name, or twice as a small site database, and return the path or an empty
 * string on failure.
 */
#include "platform/testsupport/SiteFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"
#include "platform/system/TextCodec.h"
#include "tools/instsim/instrument/LoggedData.h"
#include "tools/instsim/instrument/SimTime.h"

namespace testsupport {
namespace {

// The flow meter's channels: level 1 as the flow channel's head, its velocity, the other
// two level/velocity pairs, then the water-quality and housekeeping channels.
const std::vector<uint16_t> kFlowMeterTypes = {12, 19, 20, 21, 22, 23, 2, 1, 3, 17, 15, 9};

// Types 1 to 23 give 23 channels and 5 to 11 once more give 7, which makes 30 with seven types
// present twice.
std::vector<uint16_t> ThirtyTypes() {
  std::vector<uint16_t> types;
  for (uint16_t t = 1; t <= 23; ++t) types.push_back(t);
  for (uint16_t t = 5; t <= 11; ++t) types.push_back(t);
  return types;
}

SiteFixtureInfo MakeInfo(SiteFixture which) {
  SiteFixtureInfo i;
  // Point counts are days times points per day: 15-minute logging gives 96 a day, 5-minute 288,
  // and a year of minutes is 365 * 1440 = 525600.
  switch (which) {
    case SiteFixture::FlowMeter12:
      i = {"02010800.412", "41200107", {}, "Pump station 7, inlet", kFlowMeterTypes, 15, 31 * 96, 2025, 1, 1};
      break;
    case SiteFixture::Channels30:
      i = {"03080900.733", "73300415", {}, "Treatment plant outfall", ThirtyTypes(), 5, 7 * 288, 2025, 3, 1};
      break;
    case SiteFixture::YearOfMinutes:
      i = {"01010000.419", "41900112", {}, "River gauge, full year", kFlowMeterTypes, 1, 525600, 2025, 1, 1};
      break;
    case SiteFixture::Swedish:
      i = {"06081200.518", "Ärtöå 12", {}, "Bäckåsen, Östra Ämtervik", {12, 19, 2, 1}, 5, 7 * 288, 2025, 6, 1};
      break;
  }
  // Derived here for all fixtures alike, so the two forms of the site id can't drift apart.
  i.siteIdCp1252 = platform::Utf8ToCp1252(i.siteId);
  return i;
}

// The seed depends on nothing but the fixture, so each run gives the same values.
uint64_t SeedOf(SiteFixture which) { return 0x5170 + uint64_t(which); }

// The unit each channel is logged in, as the instruments log them; the battery in volts
// and conductivity in mS.
uint16_t UnitOf(uint16_t type) {
  if (type == 9) return 44;
  return uint16_t(instsim::DefaultUnitOfChannel(type));
}

// Computes one channel from the fixture's description; copy is 0 for the first channel of a type
// and 1 for the second.
ChannelRecord MakeChannel(SiteFixture which, const SiteFixtureInfo& info, uint16_t type, int copy) {
  const instsim::SimMinutes start = instsim::MinutesFromCivil(info.startYear, info.startMonth, info.startDay, 0, 0);
  // The first point lies at the start itself, hence one interval fewer than points. For
  // FlowMeter12, 2975 * 15 minutes after 1 January 00:00 is 31 January 23:45. Widening to 64 bits
  // comes before the multiplication.
  const instsim::SimMinutes last = start + int64_t(info.points - 1) * info.logInterval;
  const instsim::CivilTime s = instsim::CivilFromMinutes(start), e = instsim::CivilFromMinutes(last);
  ChannelRecord c;
  c.channelType = type;
  c.unitCode = UnitOf(type);
  c.logInterval = info.logInterval;
  c.pointCount = info.points;
  c.start = {uint16_t(s.month), uint16_t(s.day), uint16_t(s.year), uint16_t(s.hour), uint16_t(s.minute)};
  c.end = {uint16_t(e.month), uint16_t(e.day), uint16_t(e.year), uint16_t(e.hour), uint16_t(e.minute)};
  // A second channel of a type reads like another probe of the same kind.
  c.values = instsim::ChannelValues(SeedOf(which) + uint64_t(copy) * 977, type, info.logInterval, start, info.points);
  // Squeezes the simulated readings into a narrow band around 12 V: 10 becomes 12.0 and 14 becomes
  // 12.4.
  if (type == 9)
    for (float& v : c.values) v = 12.0f + (v - 10.0f) * 0.1f;
  return c;
}

// The channels of a fixture are built once per test program: the year takes a while.
const ChannelList& ChannelsOf(SiteFixture which) {
  // Guards the map and the building, so two threads can't build the same fixture twice. The lock
  // ends with the call, so callers must only read the list they get.
  static std::mutex mutex;
  static std::map<SiteFixture, std::unique_ptr<ChannelList>> built;
  std::lock_guard<std::mutex> lock(mutex);
  // A first request creates an empty pointer here. The list behind it keeps its address when other
  // fixtures are added, so references handed out earlier stay valid.
  auto& slot = built[which];
  if (!slot) {
    slot = std::make_unique<ChannelList>();
    const SiteFixtureInfo& info = SiteFixtureOf(which);
    std::map<uint16_t, int> seen;
    // The count per type is passed before it is raised, so a repeated type gets copy 1 and with it
    // another seed.
    for (uint16_t type : info.channelTypes) slot->Add(MakeChannel(which, info, type, seen[type]++));
  }
  return *slot;
}

PrimaryDeviceRecord RoundPipe() {
  PrimaryDeviceRecord d;
  d.type = int16_t(StoredNumber(PrimaryDevice::AreaVelocity));
  d.parameters[0] = 2.0f;  // diameter, ft
  d.parameters[3] = float(SHAPE_CIRCULAR);
  d.flowUnits = 16;  // cfs
  d.levelConversion = 1.0f;
  d.velocityConversion = 1.0f;
  return d;
}

// The literals in this file are UTF-8, while site files hold Windows-1252, so each line is
// converted on its way in.
void AddLines(StringList& list, std::initializer_list<const char*> lines) {
  for (const char* l : lines) list.Add(platform::Utf8ToCp1252(l));
}

// Fills a fresh SiteFile part by part and writes it to the path; the result tells whether the
// write succeeded.
bool Save(SiteFixture which, const std::string& path) {
  const SiteFixtureInfo& info = SiteFixtureOf(which);
  SiteFile f;
  f.SetSiteStrings(SiteStrings{info.siteIdCp1252, platform::Utf8ToCp1252(info.location), true, true});
  TraceList trace;
  // Takes the three characters after the dot, so file names must have eight characters before it:
  // "02010800.412" gives "41200107A01".
  trace.Add(info.fileName.substr(9, 3) + "00107A01");  // 11 characters
  f.SetTrace(trace);
  ProgramList program;
  AddLines(program,
           {"PROGRAM REPORT", "SITE ID:", "PRIMARY DEVICE TYPE 20", "  PARAMETER 1 = 2.000 ft", "LOG INTERVAL 15 MIN"});
  f.SetProgram(program);
  EventList events;
  AddLines(events, {"01/01/25 00:00 POWER ON", "01/01/25 00:00 PROGRAM STARTED", "01/14/25 06:12 LOW BATTERY",
                    "01/14/25 09:40 BATTERY CHANGED"});
  f.SetEvents(events);
  HistoryList history;
  AddLines(history, {"TIME  DATE      BTL  RESULT", "08:00\t01/02/25\t01\tSUCCESS", "08:00\t01/03/25\t02\tNO LIQUID"});
  f.SetHistory(history);
  f.SetPrimaryDevice(RoundPipe());
  StatusList status;
  // The "?CURR" reply as the instrument sends it: each line carries a blank and its kind
  // digit (0 date and time, 1 model, 2 state, 4 battery, 5 a reading, 7 security), taken
  // at the download that the file's name ("MMDDhhmm") tells, after the last point.
  const std::string& n = info.fileName;
  const instsim::CivilTime end =
      instsim::CivilFromMinutes(instsim::MinutesFromCivil(info.startYear, info.startMonth, info.startDay, 0, 0) +
                                int64_t(info.points - 1) * info.logInterval);
  // The name holds no year. A download month before the month of the last point means the next
  // year: the full year ends in December 2025 and its name says January, so it was taken in 2026.
  const int year = end.year + (std::stoi(n.substr(0, 2)) < end.month ? 1 : 0);
  // The leading blank and 0 are the line's kind, not part of the month. Adding 100 and dropping
  // the first digit keeps two digits for the year: 2025 gives 125, then "25".
  const std::string taken = " 0" + n.substr(0, 2) + "/" + n.substr(2, 2) + "/" +
                            std::to_string(year % 100 + 100).substr(1) + "\t" + n.substr(4, 2) + ":" + n.substr(6, 2);
  AddLines(status, {"CURR:", taken.c_str(), " 1Q6A", " 2STATUS\tRUNNING", " 4BATTERY 12.4 V", " 5LEVEL 1\t4.215\tin.",
                    " 5VELOCITY 1\t1.220\tfps", " 7SECURITY OFF", "DONE"});
  f.SetStatus(status);
  SoftwareRecord software;
  software.supportIndicator = 4;
  software.fileVersion = 5.8f;
  software.downloadType = 1;
  software.loggerType = 2;
  f.SetSoftware(software);
  ChannelList channels;
  // The cached list is shared and const, so the file gets a list of its own, which can then be
  // moved into it.
  channels.Assign(ChannelsOf(which));
  f.SetChannels(std::move(channels));
  return f.Save(platform::FilePath(path));
}

}  // namespace

const SiteFixtureInfo& SiteFixtureOf(SiteFixture which) {
  // The order must follow the values of the enum, because the lookup below uses the value as an
  // index with no range check. The table is built on the first call and lasts until the program
  // ends, so the references stay valid.
  static const SiteFixtureInfo infos[] = {MakeInfo(SiteFixture::FlowMeter12), MakeInfo(SiteFixture::Channels30),
                                          MakeInfo(SiteFixture::YearOfMinutes), MakeInfo(SiteFixture::Swedish)};
  return infos[int(which)];
}

// An empty file name means the fixture's own. A failure is recorded in the running test without
// stopping it, so callers should check for an empty path.
std::string WriteSiteFixture(SiteFixture which, const std::string& directory, const std::string& fileName) {
  std::error_code ec;
  // The error code is not looked at: if the directory can't be made, the save below fails and
  // reports it.
  std::filesystem::create_directories(directory, ec);
  const std::string path = directory + "/" + (fileName.empty() ? SiteFixtureOf(which).fileName : fileName);
  if (!Save(which, path)) {
    ADD_FAILURE() << "could not write the site fixture " << path;
    return {};
  }
  return path;
}

// Writes the same site into MERGE and EDIT under its site id with ".000", and returns the MERGE
// path. The id goes through the Windows-1252 conversion, as "Ärtöå 12" has letters outside ASCII.
std::string WriteSiteDatabaseFixture(SiteFixture which, const std::string& dataDirectory) {
  platform::FilePath name;
  if (!platform::FileNameOfText(platform::WinText(SiteFixtureOf(which).siteIdCp1252 + ".000"), name)) {
    ADD_FAILURE() << "no file name for the site id " << SiteFixtureOf(which).siteId;
    return {};
  }
  const std::string path = WriteSiteFixture(which, dataDirectory + "/MERGE", name.Utf8());
  // EDIT is tried only after MERGE succeeded, and if it fails the result is empty although the
  // MERGE file remains.
  if (!path.empty() && WriteSiteFixture(which, dataDirectory + "/EDIT", name.Utf8()).empty()) return {};
  return path;
}

}  // namespace testsupport
