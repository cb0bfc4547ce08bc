// Runs the text and CSV reports over a damaged site file: either the input bytes as they
// stand, or a well-formed file with the input's patches applied (three bytes each: a
// 16-bit offset and a value), so that damage reaches deep into headers and blocks. The
// report must end with a result, never a crash, a hang or an allocation beyond the file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fluvian/presentation/ReportWriters.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fuzz/ScratchDir.h"
#include "fuzz/SilentMessages.h"
#include "tools/fixtures/SiteBuilder.h"

namespace {

// All stages share this one path. WellFormed() saves its template here once and keeps the bytes in
// memory; the fuzz entry then writes the current input's file over it, and Run() opens that file
// for each report.
const std::string& SitePath() {
  static const std::string path = ScratchPath("site.dat");
  return path;
}
const std::string& OutPath() {
  static const std::string path = ScratchPath("report.txt");
  return path;
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// A small file with every block the report reads.
const std::string& WellFormed() {
  // Built through the real SiteFile writer on the first call only. It overwrites the work file, so
  // it has to run before the input's own bytes are written there.
  static std::string bytes = [] {
    SiteFile file;
    SetSiteIdentity(file, "FUZZ", "here");
    ProgramList program;
    program.Add("PGM");
    program.Add("X");
    file.SetProgram(program);
    EventList events;
    events.Add("EVENTS");
    file.SetEvents(events);
    HistoryList history;
    history.Add("SAMP:");
    history.Add("08:15\t01/31/07\t01\tOK");
    file.SetHistory(history);
    StatusList status;
    status.Add("CURR:");
    status.Add("*2Level\t0.5 ft");
    file.SetStatus(status);
    PrimaryDeviceRecord device;
    device.type = 1;
    device.parameters[0] = 90;
    file.SetPrimaryDevice(device);
    ChannelList channels;
    const int types[3] = {2, 4, 5};
    for (int t : types) {
      ChannelRecord r;
      r.channelType = uint16_t(t);
      r.unitCode = t == 4 ? 9 : 7;
      r.logInterval = 5;
      r.start = ChannelTime{1, 31, 2007, 22, 5};
      r.pointCount = 40;
      // Forty points span 39 intervals: 39 * 5 = 195 minutes, so a start at 22:05 on 31 January
      // ends at 01:20 on 1 February.
      r.end = ChannelTimeFromTicks(ChannelTimeTicks(r.start) + 39 * 5 * kTicksPerMinute);
      for (int i = 0; i < 40; ++i) r.values.push_back(float(0.3 + 0.1 * std::sin(i)));
      channels.Add(std::move(r));
    }
    file.SetChannels(channels);
    file.Save(platform::FilePath(SitePath()));
    return ReadAll(SitePath());
  }();
  return bytes;
}

void Run(bool csv, int averaging) {
  std::unique_ptr<ReportWriter> writer;
  if (csv)
    writer = std::make_unique<CsvReportWriter>(platform::FilePath(SitePath()));
  else
    writer = std::make_unique<TextReportWriter>(platform::FilePath(SitePath()));
  int count = 0;
  writer->GetChannelSummaries(count, nullptr);
  // The first call only obtains the count. The three spare entries keep the array non-empty when
  // the file yields no channels.
  std::vector<ChannelSummary> channels(size_t(count) + 3);
  writer->GetChannelSummaries(count, channels.data());
  for (auto& c : channels) c.included = 1;
  ReportDevice device;
  int loaded = 0;
  ReportHeaderRecord header;
  header.flags = 0x7F;
  ReportSettings settings;
  // The settings point at the local device and header, which therefore have to outlive Generate().
  // Types 4 and 5 are two of the channel types WellFormed() stores.
  if (writer->GetPrimaryDevice(device, loaded) == 0) {
    settings.flowDevices[0] = &device;
    settings.flowLevelType[0] = 4;
    settings.flowVelocityType[0] = 5;
    settings.convertDevice[0] = 1;
  }
  int intervals[11], n = 0;
  writer->AveragingIntervals(n, intervals);
  std::string location;
  writer->GetSiteLocation(location);
  // A four-hour window across midnight and a month end, which holds the template's whole 22:05 to
  // 01:20 span.
  settings.startTime = DateTime(1, 31, 7, 22, 0);
  settings.endTime = DateTime(2, 1, 7, 2, 0);
  settings.sections = 0x7FD;
  settings.header = &header;
  settings.averagingInterval = averaging;
  settings.channels = channels.data();
  settings.outputPath = platform::FilePath(OutPath());
  writer->Generate(&settings, csv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  std::string bytes;
  // An even first byte means the rest is the file itself. An odd one, or an empty input, starts
  // from the template.
  if (size > 0 && (data[0] & 1) == 0) {
    bytes.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
  } else {
    bytes = WellFormed();
    // A trailing patch of fewer than three bytes is ignored. After the first byte, 10 00 FF (hex)
    // sets the byte at offset 16 to FF.
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t at = size_t(data[i] | (data[i + 1] << 8));
      // Offsets past the end are skipped, so patches never change the file's length.
      if (at < bytes.size()) bytes[at] = char(data[i + 2]);
    }
  }
  if (FILE* f = std::fopen(SitePath().c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Both reports read the same bytes, each through a writer of its own: text averaged with 15,
  // then CSV with 0.
  Run(false, 15);
  Run(true, 0);
  return 0;
}
