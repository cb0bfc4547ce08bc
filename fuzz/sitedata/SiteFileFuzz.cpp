// Feeds arbitrary bytes as a site data file to the whole-file reader and to every
// streamed reader: whatever the bytes, the result is an error, never a crash, a hang or
// an allocation beyond the file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fuzz/ScratchDir.h"
#include "fuzz/SilentMessages.h"

namespace {

const std::string& SitePath() {
  static const std::string path = ScratchPath("site.dat");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SilenceMessages();
  const std::string& path = SitePath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);

  const platform::FilePath file(path);
  SiteFile site;
  if (site.Load(file)) {
    ChannelList channels;
    site.GetChannels(channels);
    int64_t start = 0, end = 0;
    channels.Span(start, end);
    PrimaryDeviceRecord device;
    site.GetPrimaryDevice(device);
    std::string reason;
    // A failed export always says why.
    if (!site.ExportFlowLinkCsv(&reason) && reason.empty()) __builtin_trap();
    std::remove((path + ".fl.csv").c_str());
  }

  SiteFileStream s(file, SiteFileStream::READ);
  s.CheckSignature();
  s.ReadVersion();
  s.ReadSiteId();
  s.ReadLocation();
  s.ReadChannelCount();
  std::vector<int16_t> types = s.ReadChannelTypes();
  ChannelHeader h;
  for (int16_t t : types) {
    if (s.FindChannel(t, h) == 0) {
      std::vector<float> values;
      s.ReadChannelValues(t, h.pointCount, values);
    }
  }
  float p[6];
  float table[200];
  uint16_t a, b;
  s.ReadDeviceType();
  s.ReadDeviceParams(p);
  if (s.ReadHeadFlowTable(table)) s.ReadTableUnits(a, b);
  s.ReadFlowUnits();
  s.ReadLevelConversion();
  s.ReadVelocityConversion();
  s.ReadProgramText();
  SoftwareRecord sw;
  s.ReadSoftwareRecord(sw);
  s.TemplateSize();
  std::vector<uint8_t> tpl;
  s.ReadTemplate(tpl);
  s.CountSamples(1);
  return 0;
}
