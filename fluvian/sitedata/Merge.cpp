/*
 * Joins the data of a downloaded site file to a database file. FindMergeFile picks the target: it
 * loads the site file, gathers the files of the same site whose channels fit, and takes the one
 * nearest in time, or a free numbered name when there is none. MergeFiles then loads both files,
 * moves their blocks into memory, checks the fit again, unites the lists, joins the channels point
 * by point and saves the result over the target. Progress goes to one shared debug log, which has
 * to be opened before the work and closed after it.
 */
#include "fluvian/sitedata/Merge.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fluvian/shell/DebugLog.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

// One committed trace entry of the merge debug log.
class Trace {
 public:
  Trace() : log_(MergeDebugLog()) {}
  // A Trace is used as a temporary, so this runs at the end of the statement and a whole chain of
  // calls is committed as one entry.
  ~Trace() { log_.Commit(DebugLog::COMMIT_WRITE); }
  Trace& operator<<(const std::string& text) { return Text(text); }
  // The log records a path as its bytes.
  Trace& operator<<(const platform::FilePath& path) { return Text(path.Utf8()); }
  Trace& Text(const std::string& text) {
    log_.AppendText(text);
    return *this;
  }
  Trace& Int(int32_t v) {
    log_.AppendInt(v);
    return *this;
  }
  Trace& Unsigned(uint32_t v) {
    log_.AppendUnsigned(v);
    return *this;
  }
  Trace& Time(int64_t ticks) {
    ChannelTime t = ChannelTimeFromTicks(ticks);
    char text[40];
    // Seconds are written as 00 whatever the ticks hold; the log shows times to the minute.
    std::snprintf(text, sizeof text, "%02d/%02d/%4d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, 0);
    log_.AppendText(text);
    return *this;
  }

 private:
  DebugLog& log_;
};

// Compares exactly, without tolerance: one differing parameter, conversion, set point or switch is
// enough for MergePrimaryDevice to ask the user.
bool SameDevice(const PrimaryDeviceRecord& a, const PrimaryDeviceRecord& b) {
  if (a.type != b.type || a.IsTableDevice() != b.IsTableDevice()) return false;
  for (int i = 0; i < 6; ++i)
    if (a.parameters[i] != b.parameters[i]) return false;
  return a.velocityConversion == b.velocityConversion && a.levelConversion == b.levelConversion &&
         a.highSetPoint == b.highSetPoint && a.lowSetPoint == b.lowSetPoint && a.flowUnits == b.flowUnits &&
         a.highSetPointOn == b.highSetPointOn && a.lowSetPointOn == b.lowSetPointOn;
}

template <typename List>
bool UniteLines(const List& site, List& database, bool skipEmpty) {
  for (const auto& line : site.Lines()) {
    if (skipEmpty && line.empty()) continue;
    // The lookup also sees lines added earlier in this loop, so a line that the site list repeats
    // is added once.
    if (!database.Contains(line)) database.Add(line);
  }
  return true;
}

// Whether `from` lies a whole number of intervals from `to`.
bool OnGrid(int64_t from, int64_t to, uint16_t interval) {
  // The division drops any part of a minute, which is why the remainder of the ticks is tested
  // separately below.
  int64_t minutes = (from - to) / kTicksPerMinute;
  if (minutes < 0) minutes = -minutes;
  // The interval is tested first so that a zero never reaches the modulo. With an interval of 15,
  // starts at 10:00 and 10:45 are 45 minutes apart and on the grid; 10:50 leaves a remainder of 5
  // and is not.
  return interval > 0 && (from - to) % kTicksPerMinute == 0 && minutes % interval == 0;
}

// Places one record's points into the merged record from `index` on. With `overlay` the
// record is laid over points already placed: a point of it that holds no data (marked so,
// or not a finite number) leaves the point below as it was.
bool Place(const ChannelRecord& src, ChannelRecord& r, uint64_t index, bool overlay) {
  uint64_t count = r.pointCount;
  if (src.pointCount == 0) return true;
  // Tests the last point to be written, so an empty record must have returned before the 1 is
  // subtracted. Four points placed from index 7 into ten would end at index 10 and are refused,
  // before anything is written.
  if (index >= count || index + src.pointCount - 1 >= count) return false;
  float* values = r.values.data() + index;
  uint8_t* status = r.status.data() + index;
  if (!overlay) {
    std::memcpy(values, src.values.data(), 4ull * src.pointCount);
    // A record without status bytes counts all its points as data, marked 0 here; the gaps in a
    // merged record are marked 1.
    if (src.hasStatus)
      std::memcpy(status, src.status.data(), src.pointCount);
    else
      std::memset(status, 0, src.pointCount);
    return true;
  }
  for (uint32_t i = 0; i < src.pointCount; ++i) {
    float v = src.values[i];
    if (src.NoData(i) || !std::isfinite(v)) continue;
    values[i] = v;
    status[i] = src.hasStatus ? src.status[i] : 0;
  }
  return true;
}

// Whether every site channel can join the database's channels of its type: equal interval
// and unit code, and new points on the database's time grid.
bool ChannelsFit(const ChannelList& site, const ChannelList& database) {
  for (const auto& s : site.Records()) {
    // A site channel is held against every database channel of its type, not just the one
    // JoinChannels will pair it with. A type that the database lacks passes, and its channel is
    // added later as a new one.
    for (uint32_t i = 0; i < database.Count(); ++i) {
      const auto& d = *database.At(i);
      if (s.channelType != d.channelType) continue;
      bool fit = true;
      if (s.logInterval != d.logInterval) {
        Trace().Text("\tLog intervals do not match for chnl:").Unsigned(i);
        fit = false;
      }
      if (s.unitCode != d.unitCode) {
        Trace().Text("\tUnits do not match for chnl:").Unsigned(i);
        fit = false;
      }
      // New points must fall on the database's time grid, or merging would shift them.
      if (fit && s.pointCount && d.pointCount && !OnGrid(s.StartTicks(), d.StartTicks(), d.logInterval)) {
        Trace().Text("\tTime grids do not match for chnl:").Unsigned(i);
        fit = false;
      }
      if (!fit) return false;
    }
  }
  return true;
}

}  // namespace

DebugLog& MergeDebugLog() {
  // Created at the first call and shared from then on by each Trace and by the open and close
  // functions.
  static DebugLog log;
  return log;
}

void OpenMergeDebugLog() {
  // Only the opening depends on the setting; the Trace calls in this code run either way.
  if (MergeDebugEnabled()) MergeDebugLog().Open(platform::JoinPath(GetProgramDir(), "MergeDebug.txt"));
}

void CloseMergeDebugLog() { MergeDebugLog().Close(); }

int64_t RangeGap(int64_t s0, int64_t s1, int64_t c0, int64_t c1) {
  // Times are in ticks, and a shared end point already counts as overlap. For a candidate from 100
  // to 200, a site range from 250 to 300 gives 50, and one from 40 to 70 gives 30.
  if ((c0 <= s0 && s0 <= c1) || (c0 <= s1 && s1 <= c1)) return 0;
  if (s0 > c1) return s0 - c1;
  return c0 - s1;
}

void GetMergeFileCandidates(const platform::FilePath& directory, const platform::WinText& siteId,
                            const ChannelList& siteChannels, std::vector<MergeCandidate>& out) {
  Trace() << "GetMergeFileCandidates - Path:" << directory << "Site:" << siteId.Bytes();
  // Cleared before the first return, so a site id that makes no file name, or a directory that
  // cannot be listed, gives an empty list and not the caller's old entries.
  out.clear();
  platform::FilePath name;
  if (!platform::FileNameOfText(siteId, name)) return;
  FileList files;
  // Escaping keeps pattern characters in the site name literal, so that the only wildcard is the
  // extension added here.
  if (!files.Fill(directory, (platform::EscapeFilePattern(name) + ".*").c_str())) return;
  FileEntry entry;
  while (files.Next(entry)) {
    Trace() << "File:" << entry.name;
    // The cheap tests come first: the size from the directory entry, then the file check, and only
    // then a full load. A file of exactly kMaxMergeFileSize bytes is already too large.
    if (entry.size >= kMaxMergeFileSize) {
      Trace() << "\tToo large";
      continue;
    }
    if (!IsSiteFile(entry.path)) {
      Trace() << "\tFailed to validate";
      continue;
    }
    SiteFile file;
    // A database that had blocks left out would lose them when written again.
    if (!file.Load(entry.path) || file.DroppedBlocks()) {
      Trace() << "\tFailed to load";
      continue;
    }
    SiteStrings strings;
    // A matching file name is not enough; the site id stored inside the file must be equal too.
    if (!file.GetSiteStrings(strings) || strings.siteId != siteId.Bytes()) {
      Trace() << "\tInvalid site";
      continue;
    }
    ChannelList channels;
    if (!file.GetChannels(channels)) {
      Trace() << "\tFailed to get chnl data";
      continue;
    }
    // The same test that MergeFiles repeats before joining, so a file that would be refused there
    // is not offered here.
    bool fit = ChannelsFit(siteChannels, channels);
    if (!fit) continue;
    MergeCandidate c;
    c.path = entry.path;
    c.size = entry.size;
    channels.Span(c.start, c.end);
    out.push_back(c);
    Trace() << "\tAdded";
  }
}

bool FindMergeFile(const platform::FilePath& sitePath, const platform::FilePath& mergeDirectory,
                   platform::FilePath& out) {
  Trace() << "\n\n\nFindMergeFile:\nSite:" << sitePath << "\nPath:" << mergeDirectory;
  out = {};
  if (sitePath.empty() || mergeDirectory.empty()) return false;
  SiteFile site;
  if (!site.Load(sitePath)) {
    Trace() << "Failed to load site file";
    return false;
  }
  SiteStrings strings;
  if (!site.GetSiteStrings(strings)) {
    Trace() << "Failed to load site file site id blk";
    return false;
  }
  ChannelList channels;
  if (!site.GetChannels(channels)) {
    Trace() << "Failed to load site file chnl blk";
    return false;
  }
  // The site id names the database file: it must stay one name inside the directory.
  platform::FilePath siteName;
  if (!platform::FileNameOfText(platform::WinText(strings.siteId), siteName)) {
    Trace() << "Invalid site id";
    return false;
  }
  int64_t siteStart = 0, siteEnd = 0;
  channels.Span(siteStart, siteEnd);

  std::vector<MergeCandidate> candidates;
  GetMergeFileCandidates(mergeDirectory, platform::WinText(strings.siteId), channels, candidates);
  if (!candidates.empty()) {
    const MergeCandidate* selected = nullptr;
    int64_t selectedGap = 0;
    // The first candidate is the starting choice. A later one that overlaps the site's range ends
    // the search at once; otherwise the smaller gap wins and a tie keeps the earlier file. Gaps of
    // 500, 200 and 300 select the second. The pointer stays valid because the vector is not
    // changed in the loop.
    for (const auto& c : candidates) {
      Trace() << "FindMergeFile - Merge File Candidate...\n";
      Trace() << "\tName:" << c.path;
      Trace().Text("\tStart:").Time(c.start).Text("End:").Time(c.end);
      int64_t gap = RangeGap(siteStart, siteEnd, c.start, c.end);
      if (!selected) {
        selected = &c;
        selectedGap = gap;
        Trace() << "\tInitial Selection\n\n";
      } else if (gap == 0) {
        selected = &c;
        Trace() << "\t****Selected****\n";
        break;
      } else if (gap < selectedGap) {
        selected = &c;
        selectedGap = gap;
        Trace() << "\tUpdated Selection\n\n";
      }
    }
    out = selected->path;
    return !out.empty();
  }
  // Reached only without candidates. The extensions .000 to .999 are tried in order, and a file
  // that was rejected as a candidate still keeps its name taken, so it is not overwritten. Nothing
  // is created here: MergeFiles finds the path missing and writes a copy of the site file there.
  // With all thousand names in use the search fails.
  for (int n = 0; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, ".%03d", n);
    platform::FilePath path = mergeDirectory / platform::FilePath(siteName.Utf8() + name);
    if (!platform::FileExists(path)) {
      out = path;
      Trace() << "FindMergeFile: No merge files found, new merge file name:" << out;
      return true;
    }
  }
  return false;
}

// An empty trace line is carried over like any other, whereas the event and history lists skip
// empty lines.
bool MergeTraceLists(const TraceList& site, TraceList& database) { return UniteLines(site, database, false); }
bool MergeEventLists(const EventList& site, EventList& database) { return UniteLines(site, database, true); }
bool MergeHistoryLists(const HistoryList& site, HistoryList& database) { return UniteLines(site, database, true); }

bool MergePrimaryDevice(const PrimaryDeviceRecord& site, PrimaryDeviceRecord& database) {
  if (SameDevice(site, database)) return true;
  int answer = CurrentMessageUi().Question(
      "Primary Device Inconsistency",
      "The site file primary device differs from the merge file primary device.  Replace the merge file primary "
      "device?",
      false);
  // Any answer but yes keeps the database's device, and the merge goes on in both cases.
  if (answer == ANSWER_YES) database = site;
  return true;
}

namespace {

// The n-th site channel of a type joins the n-th database channel of that type, so two
// channels of one type stay apart. With `Move` the site's points are taken, not copied,
// and each site channel is released as soon as it has been joined.
template <bool Move, typename Records>
void JoinChannels(Records& site, ChannelList& database) {
  std::vector<uint16_t> seen;
  // Fixed before the loop, because Add lengthens the list. A later site channel can then never be
  // matched with one that came from the same site file.
  const size_t existing = database.Count();
  for (auto& s : site) {
    size_t occurrence = static_cast<size_t>(std::count(seen.begin(), seen.end(), s.channelType));
    seen.push_back(s.channelType);
    ChannelRecord* match = nullptr;
    for (size_t i = 0; i < existing; ++i) {
      auto& d = database.Records()[i];
      // The type is tested first, so the count goes down only at channels of this type. For the
      // second site channel of a type, occurrence is 1: the first database channel of that type
      // lowers it to 0 and the next one matches. If there is no second one, the channel is added.
      if (d.channelType == s.channelType && occurrence-- == 0) {
        match = &d;
        break;
      }
    }
    if (match) {
      MergeBlks(s, *match);
      // Frees the points already joined, so that the site's copy shrinks while the database's
      // channels grow.
      if constexpr (Move) s = ChannelRecord();
    } else if constexpr (Move) {
      database.Add(std::move(s));
    } else {
      database.Add(s);
    }
  }
}

}  // namespace

bool MergeChannelLists(const ChannelList& site, ChannelList& database) {
  JoinChannels<false>(site.Records(), database);
  return true;
}

bool MergeChannelLists(ChannelList&& site, ChannelList& database) {
  JoinChannels<true>(site.Records(), database);
  // What remains are moved-from or emptied records, so they are removed from the list.
  site.Clear();
  return true;
}

bool MergeBlks(const ChannelRecord& s, ChannelRecord& d) {
  // Refusals leave the database channel as it was. Points are placed by index alone, which has a
  // meaning only when both channels share one interval, and values in different units cannot stand
  // in one channel.
  if (s.channelType != d.channelType || s.logInterval != d.logInterval || s.unitCode != d.unitCode) return false;
  if (s.logInterval == 0) return false;
  Trace().Text("\n\nMerge Chnl Blks - Type:").Int(s.channelType).Text("Log Interval(mins):").Int(s.logInterval);
  if (s.pointCount == 0) return true;
  if (d.pointCount == 0) {
    d = s;
    Trace() << "Merge chnl blk is empty, copy made of site chnl blk";
    return true;
  }
  ChannelRecord r;
  // The type, interval, unit and set points come from the database channel; the site's set points
  // are not carried over. Status bytes are always on in the result, since a gap between the two
  // ranges can only be marked there.
  r.channelType = d.channelType;
  r.logInterval = d.logInterval;
  r.unitCode = d.unitCode;
  r.highSetPointOn = d.highSetPointOn;
  r.highSetPoint = d.highSetPoint;
  r.lowSetPointOn = d.lowSetPointOn;
  r.lowSetPoint = d.lowSetPoint;
  r.hasStatus = 1;
  r.start = d.start;
  r.end = d.end;
  Trace()
      .Text("Site Chnl Blk Start:")
      .Time(s.StartTicks())
      .Text("End:")
      .Time(s.EndTicks())
      .Text("#Pts:")
      .Unsigned(s.pointCount);
  Trace()
      .Text("Merge Chnl Blk Start:")
      .Time(d.StartTicks())
      .Text("End:")
      .Time(d.EndTicks())
      .Text("#Pts:")
      .Unsigned(d.pointCount);

  // Widens the database's range to cover both. The ticks and the record's own start and end are
  // changed together, as the indexes below are worked out from the ticks while the record keeps
  // its times.
  int64_t start = d.StartTicks(), end = d.EndTicks();
  if (s.StartTicks() < start) {
    start = s.StartTicks();
    r.start = s.start;
  }
  if (s.EndTicks() > end) {
    end = s.EndTicks();
    r.end = s.end;
  }
  uint64_t minutes = static_cast<uint64_t>(end - start) / kTicksPerMinute;
  // Both end points count, hence the 1: from 10:00 to 11:00 at 15 minutes is 60 / 15 + 1 = 5
  // points.
  uint64_t count = minutes / r.logInterval + 1;
  // Stops before any memory is taken for the points, with the database channel still unchanged.
  if (count > 0x7FFFFFFFu) return false;
  r.pointCount = static_cast<uint32_t>(count);
  // When the site's points fall within the database's own, they are laid over those in
  // place: the same result without a second copy of the channel.
  const bool inPlace = start == d.StartTicks() && end == d.EndTicks() && count == d.pointCount &&
                       d.values.size() == count && (!d.hasStatus || d.status.size() == count);
  // Each point starts as 0 with status 1, so times that neither record covers stay marked as
  // having no data.
  if (!inPlace) {
    r.values.assign(count, 0.0f);
    r.status.assign(count, 1);
  }
  Trace()
      .Text("Total range minutes:")
      .Unsigned(static_cast<uint32_t>(minutes))
      .Text("Log Interval(mins):")
      .Int(r.logInterval)
      .Text("#Pts:")
      .Unsigned(r.pointCount);

  // With a database from 10:00 to 11:00 and a site from 9:00 to 10:30 at 15 minutes, the result
  // runs from 9:00 to 11:00 with 9 points. The database's 5 points start at index 4 and the site's
  // 7 points at index 0, so they share indexes 4 to 6.
  uint64_t dIndex = static_cast<uint64_t>(d.StartTicks() - start) / kTicksPerMinute / r.logInterval;
  Trace().Text("Merge data start index:").Unsigned(static_cast<uint32_t>(dIndex)).Text("#Pts:").Unsigned(d.pointCount);
  if (inPlace) {
    // The site's points bring a status with them, so a database channel without status bytes gets
    // a full set first, with its own points marked 0.
    if (!d.hasStatus) d.status.assign(count, 0);
    d.hasStatus = 1;
  } else if (!Place(d, r, dIndex, false)) {
    CurrentMessageUi().Message("MergeBlks", "Calculation error - merge chnl blks", false, 0);
  }
  // The site is laid down second, so where both have data its value replaces the database's.
  ChannelRecord& target = inPlace ? d : r;
  uint64_t sIndex = static_cast<uint64_t>(s.StartTicks() - start) / kTicksPerMinute / r.logInterval;
  Trace().Text("Site data start index:").Unsigned(static_cast<uint32_t>(sIndex)).Text("#Pts:").Unsigned(s.pointCount);
  if (!Place(s, target, sIndex, true))
    CurrentMessageUi().Message("MergeBlks", "Calculation error - site chnl blks", false, 0);
  // Replaced only now, because the database's points were read from it until this step.
  if (!inPlace) d = std::move(r);
  return true;
}

namespace {

template <typename Channels>
bool SaveBlocks(const platform::FilePath& path, const SiteStrings& strings, const TraceList& trace,
                const ProgramList& program, const EventList& events, const HistoryList& history,
                const PrimaryDeviceRecord& device, const StatusList& status, SoftwareRecord& software,
                Channels&& channels, const ProgramTemplate* programTemplate) {
  if (path.empty()) return false;
  // Changes the caller's record too, and must come before SetSoftware so that the saved file says
  // it has no template.
  if (!programTemplate) software.templateVersion = -1;
  SiteFile f;
  f.SetSiteStrings(strings);
  f.SetTrace(trace);
  f.SetProgram(program);
  f.SetEvents(events);
  f.SetHistory(history);
  f.SetPrimaryDevice(device);
  f.SetStatus(status);
  f.SetSoftware(software);
  // Forwarding keeps the difference between the two public overloads: a const list is passed on as
  // such, an rvalue may be moved from.
  f.SetChannels(std::forward<Channels>(channels));
  if (programTemplate) f.SetTemplate(*programTemplate);
  return f.Save(path);
}

}  // namespace

bool SaveSiteFileBlocks(const platform::FilePath& path, const SiteStrings& strings, const TraceList& trace,
                        const ProgramList& program, const EventList& events, const HistoryList& history,
                        const PrimaryDeviceRecord& device, const StatusList& status, SoftwareRecord& software,
                        const ChannelList& channels, const ProgramTemplate* programTemplate) {
  return SaveBlocks(path, strings, trace, program, events, history, device, status, software, channels,
                    programTemplate);
}

bool SaveSiteFileBlocks(const platform::FilePath& path, const SiteStrings& strings, const TraceList& trace,
                        const ProgramList& program, const EventList& events, const HistoryList& history,
                        const PrimaryDeviceRecord& device, const StatusList& status, SoftwareRecord& software,
                        ChannelList&& channels, const ProgramTemplate* programTemplate) {
  // A named rvalue reference is itself an lvalue, so without std::move the channels would be
  // copied.
  return SaveBlocks(path, strings, trace, program, events, history, device, status, software, std::move(channels),
                    programTemplate);
}

namespace {
// The parts of one loaded file, held apart from the SiteFile so that a merge can change them and
// then save them under another path.
struct Blocks {
  SiteStrings strings;
  TraceList trace;
  ProgramList program;
  EventList events;
  HistoryList history;
  PrimaryDeviceRecord device;
  StatusList status;
  SoftwareRecord software;
  ChannelList channels;
  ProgramTemplate programTemplate;
  bool hasTemplate = false;

  // The channels move out of the file object; the small blocks are copied.
  void TakeFrom(SiteFile& f) {
    f.GetSiteStrings(strings);
    f.GetTrace(trace);
    f.GetProgram(program);
    f.GetEvents(events);
    f.GetHistory(history);
    f.GetPrimaryDevice(device);
    f.GetStatus(status);
    f.GetSoftware(software);
    f.TakeChannels(channels);
    // The template counts as present only when it could also be read, as callers take its address
    // on the strength of this flag.
    hasTemplate = f.HasTemplate() && f.GetTemplate(programTemplate);
  }
};
}  // namespace

bool MergeFiles(const platform::FilePath& sitePath, const platform::FilePath& databasePath) {
  if (sitePath.empty() || !platform::FileExists(sitePath)) {
    Trace() << "MergeFiles - invalid site path file";
    return false;
  }
  if (databasePath.empty()) {
    Trace() << "MergeFiles - invalid merge path file";
    return false;
  }
  Trace() << "\n\n\nMergeFiles:\nSite:" << sitePath << "\nMerge:" << databasePath;
  SiteFile siteFile;
  if (!siteFile.Load(sitePath)) {
    Trace() << "MergeFiles - failed to load site file";
    return false;
  }
  Blocks site;
  site.TakeFrom(siteFile);

  // With no database yet, the site's own blocks become the database, and there is nothing to unite
  // or to ask.
  if (!platform::FileExists(databasePath)) {
    Trace() << "MergeFiles - merge file does not exist, creating copy of site file";
    return SaveSiteFileBlocks(databasePath, site.strings, site.trace, site.program, site.events, site.history,
                              site.device, site.status, site.software, std::move(site.channels),
                              site.hasTemplate ? &site.programTemplate : nullptr);
  }
  SiteFile dbFile;
  // Writing back a database whose load left blocks out would lose them.
  if (!dbFile.Load(databasePath) || dbFile.DroppedBlocks()) {
    Trace() << "MergeFiles - failed to load merge file";
    return false;
  }
  Blocks db;
  db.TakeFrom(dbFile);
  // The blocks have been taken out, so whatever the file object still holds is released before the
  // channels grow.
  dbFile = SiteFile();
  // Has to come before the joining, since JoinChannels does not look at the result of MergeBlks.
  if (!ChannelsFit(site.channels, db.channels)) {
    Trace() << "MergeFiles - channels do not fit the merge file";
    return false;
  }

  // Points into db or site, so both must live until the save. The database's own template has
  // precedence over the site's.
  const ProgramTemplate* resultTemplate = nullptr;
  if (db.hasTemplate) {
    resultTemplate = &db.programTemplate;
  } else if (site.hasTemplate) {
    // The database's record takes the new template's version along with it.
    resultTemplate = &site.programTemplate;
    db.software.templateVersion = static_cast<int16_t>(site.programTemplate.version);
  }

  MergeTraceLists(site.trace, db.trace);
  MergeEventLists(site.events, db.events);
  MergeHistoryLists(site.history, db.history);
  MergePrimaryDevice(site.device, db.device);
  MergeChannelLists(std::move(site.channels), db.channels);
  // Until here all changes were in memory. The strings, program and status written are the
  // database's own; the site's are not used.
  return SaveSiteFileBlocks(databasePath, db.strings, db.trace, db.program, db.events, db.history, db.device, db.status,
                            db.software, std::move(db.channels), resultTemplate);
}
