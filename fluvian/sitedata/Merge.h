#pragma once
// Merging a downloaded site file into a site's cumulative database file: finding the
// database file it belongs to, uniting serial numbers, events and samples, keeping or
// replacing the primary device, and joining every channel over both time ranges.
#include <cstdint>
#include <string>
#include <vector>

#include "fluvian/sitedata/ProgramTemplate.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

class DebugLog;

// Files this large are never merge candidates.
constexpr uint64_t kMaxMergeFileSize = 20971520;

struct MergeCandidate {
  platform::FilePath path;
  int64_t start = 0;  // ticks, earliest channel start
  int64_t end = 0;    // ticks, latest channel end
  uint64_t size = 0;
};

DebugLog& MergeDebugLog();
void OpenMergeDebugLog();
void CloseMergeDebugLog();

int64_t RangeGap(int64_t siteStart, int64_t siteEnd, int64_t candStart, int64_t candEnd);
void GetMergeFileCandidates(const platform::FilePath& directory, const platform::WinText& siteId,
                            const ChannelList& siteChannels, std::vector<MergeCandidate>& out);
bool FindMergeFile(const platform::FilePath& sitePath, const platform::FilePath& mergeDirectory,
                   platform::FilePath& out);
bool MergeFiles(const platform::FilePath& sitePath, const platform::FilePath& databasePath);

bool MergeTraceLists(const TraceList& site, TraceList& database);
bool MergeEventLists(const EventList& site, EventList& database);
bool MergeHistoryLists(const HistoryList& site, HistoryList& database);
// Asks before the database's device is replaced by a different one.
bool MergePrimaryDevice(const PrimaryDeviceRecord& site, PrimaryDeviceRecord& database);
bool MergeChannelLists(const ChannelList& site, ChannelList& database);
// The same, taking the site's points instead of copying them; `site` is left empty.
bool MergeChannelLists(ChannelList&& site, ChannelList& database);
bool MergeBlks(const ChannelRecord& site, ChannelRecord& database);
bool SaveSiteFileBlocks(const platform::FilePath& path, const SiteStrings& strings, const TraceList& trace,
                        const ProgramList& program, const EventList& events, const HistoryList& history,
                        const PrimaryDeviceRecord& device, const StatusList& status, SoftwareRecord& software,
                        const ChannelList& channels, const ProgramTemplate* programTemplate);
// The same, moving the channels into the file instead of copying them.
bool SaveSiteFileBlocks(const platform::FilePath& path, const SiteStrings& strings, const TraceList& trace,
                        const ProgramList& program, const EventList& events, const HistoryList& history,
                        const PrimaryDeviceRecord& device, const StatusList& status, SoftwareRecord& software,
                        ChannelList&& channels, const ProgramTemplate* programTemplate);
