// The CSV form that the FlowLink program imports, written next to a site file.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Files.h"

namespace {

// English unit abbreviations by unit code; the degree sign is the single byte 0xB0.
const char* const kFlowLinkUnits[53] = {
    "  ",    "ml",    "af",    "cf",  "gal", "ltr", "m3",   "in",   "cm",  "ft",  "m",   "cm2",  "ft2", "in2",
    "m2",    "afd",   "cfs",   "cfm", "cfh", "cfd", "m3s",  "m3m",  "m3h", "m3d", "gps", "gpm",  "gph", "l/s",
    "lpm",   "lph",   "mgd",   "pH",  "mV",  "ppm", "ppb",  "mg/l", "sat", "mS",  "uS",  "g/kg", "%/C", "\260C",
    "\260F", "mills", "volts", "f/s", "m/s", "%O2", "%H2S", "%LEL", "VDC", "mA",  "mm"};

}  // namespace

platform::FilePath FlowLinkExportPath(const platform::FilePath& sitePath) {
  return platform::FilePath(sitePath.Utf8() + ".fl.csv");
}

bool SiteFile::ExportFlowLinkCsv(std::string* reason) const {
  if (reason) reason->clear();
  if (!IsLoaded() || channels_.Count() == 0) return true;
  const auto& all = channels_.Records();
  const ChannelRecord& base = all[0];
  std::vector<const ChannelRecord*> exported;
  for (const auto& c : all)
    if (&c == &base || (c.pointCount == base.pointCount && c.logInterval == base.logInterval &&
                        c.StartTicks() == base.StartTicks() && c.EndTicks() == base.EndTicks()))
      exported.push_back(&c);

  std::string out;
  out.reserve(64 + size_t(base.pointCount) * (24 + 12 * exported.size()));
  char cell[64];
  out += "Isco Quantity";
  for (auto* c : exported) out += "," + ChannelTypeName(ClampChannelType(c->channelType));
  out += "\r\nLabel";
  for (auto* c : exported) out += "," + ChannelTypeName(ClampChannelType(c->channelType));
  out += "\r\nUnits";
  for (auto* c : exported) {
    out += ",";
    out += kFlowLinkUnits[MapChannelUnitCode(ValidUnitCode(c->unitCode))];
  }
  out += "\r\nResolution";
  for (size_t i = 0; i < exported.size(); ++i) {
    std::snprintf(cell, sizeof cell, ",%f", 0.001);
    out += cell;
  }
  out += "\r\nSignificant Digits";
  for (size_t i = 0; i < exported.size(); ++i) {
    std::snprintf(cell, sizeof cell, ",%d", 8);
    out += cell;
  }
  out += "\r\n";

  int64_t ticks = base.StartTicks();
  for (uint32_t i = 0; i < base.pointCount; ++i) {
    ChannelTime t = ChannelTimeFromTicks(ticks);
    std::snprintf(cell, sizeof cell, "%02d/%02d/%4d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, 0);
    out += cell;
    for (auto* c : exported) {
      // A point without data leaves its field empty rather than showing a made-up value.
      if (c->NoData(i)) {
        out += ",";
        continue;
      }
      std::snprintf(cell, sizeof cell, ",%.3f", static_cast<double>(c->values[i]));
      out += cell;
    }
    out += "\r\n";
    ticks += int64_t(base.logInterval) * kTicksPerMinute;
  }
  // Written whole or not at all: a failed export never leaves a shortened file behind.
  errno = 0;
  if (platform::WriteFileAtomic(FlowLinkExportPath(path_), out)) return true;
  if (reason) *reason = errno ? std::strerror(errno) : "the file could not be written";
  return false;
}

bool ExportFlowLinkCsvOf(const platform::FilePath& sitePath) {
  SiteFile site;
  // A file that does not load has been reported by the load, when it matters, and has
  // nothing to export.
  if (!site.Load(sitePath)) return true;
  std::string reason;
  if (site.ExportFlowLinkCsv(&reason)) return true;
  ShowMessage(CannotCreateText(FlowLinkExportPath(sitePath)) + "\n" + reason, true, ICON_EXCLAMATION);
  return false;
}
