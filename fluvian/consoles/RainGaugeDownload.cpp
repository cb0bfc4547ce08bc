#include "fluvian/consoles/RainGaugeDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

constexpr int kRainChannelType = ChannelCode(ChannelType::Rain);
constexpr int kInchesUnit = 7;

std::string Format(const char* format, auto... args) {
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, args...);
  return out;
}

bool IsRealDate(const DateTime& t) {
  ChannelTime c{t.month, t.day, uint16_t(ToFourDigitYear(t.year)), t.hour, t.minute};
  return t.year < 100 && IsValidChannelTime(c);
}

// The program block of a site file takes printable ASCII only (its readers drop a block
// with any other byte), so accented letters lose their accents there.
std::string PlainText(std::string text) {
  static const char kLatin[] = "AAAAAAACEEEEIIIIDNOOOOO?OUUUUY?saaaaaaaceeeeiiiidnooooo?ouuuuy?y";
  for (char& ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\t' || (c >= 32 && c <= 126)) continue;
    ch = c >= 0xC0 ? kLatin[c - 0xC0] : '?';
  }
  return text;
}

// The logger's answers carry no check of their own, and a damaged byte can make another
// valid-looking value: the memory is read until two readings agree.
constexpr int kMaxMemoryReadings = 4;

bool SameReading(const RainGaugeData& a, const RainGaugeData& b) {
  return a.values == b.values && a.start == b.start && a.end == b.end && a.interval == b.interval &&
         a.recordCount == b.recordCount && a.siteText == b.siteText && a.startModeText == b.startModeText &&
         a.memoryModeText == b.memoryModeText && a.furtherModeText == b.furtherModeText;
}

// 0 with the agreed reading in `agreed`; -1 when a reading failed (the logger has told
// the user) or none agreed.
int ReadAgreedMemory(RainGaugeLogger& logger, RainGaugeData& agreed) {
  std::vector<RainGaugeData> readings;
  for (int n = 0; n < kMaxMemoryReadings; ++n) {
    if (logger.Download() != 0) return -1;
    for (const RainGaugeData& r : readings)
      if (SameReading(r, logger.Data())) {
        agreed = logger.Data();
        return 0;
      }
    readings.push_back(logger.Data());
  }
  return -1;
}

// A memory without a time stamp gives no time base; such a file would not read back.
bool IsWritable(const RainGaugeData& data) {
  return !data.values.empty() && data.interval >= 1 && IsRealDate(data.start) && IsRealDate(data.end);
}

}  // namespace

std::vector<std::string> RainGaugeInfoLines(const uint8_t raw[kRainRawStatusBytes]) {
  std::string site, start, interval, memory, further;
  RainGaugeLogger::StatusField(raw, RSF_SITE_TEXT, site);
  RainGaugeLogger::StatusField(raw, RSF_START_MODE, start);
  RainGaugeLogger::StatusField(raw, RSF_INTERVAL, interval);
  RainGaugeLogger::StatusField(raw, RSF_MEMORY_MODE, memory);
  RainGaugeLogger::StatusField(raw, RSF_FURTHER_MODE, further);
  const char* startText = start == "0"   ? LangText(LANG_START_AT_ONCE)
                          : start == "1" ? LangText(LANG_START_FIRST_RAIN)
                                         : "";
  const char* memoryText = memory == "0" ? LangText(LANG_FIXED) : memory == "1" ? LangText(LANG_WRAPPING) : "";
  int index = interval.size() == 1 ? interval[0] - '0' : -1;
  return {
      Format("%s:", LangText(LANG_ID_NUMBER)),
      Format("  %s", site.c_str()),
      Format("%s  %s", LangText(LANG_START_CONDITION), startText),
      Format("%s  %d %s", LangText(LANG_INTERVAL), RainIntervalMinutes(index), LangText(LANG_MINUTES)),
      Format("%s:  %s", LangText(LANG_MEMORY_MODE), memoryText),
  };
}

namespace {
std::string RainGaugeBaseName(const DateTime& end) {
  return Format("%02d%02d%02d%02d", end.month % 100, end.day % 100, end.hour % 100, end.minute % 100);
}
}  // namespace

int PublishRainGaugeFile(const platform::FilePath& temp, const platform::FilePath& dir, const DateTime& end,
                         platform::FilePath& path) {
  path = {};
  std::string base = RainGaugeBaseName(end);
  for (int k = 0; k <= 99; ++k) {
    platform::FilePath name;
    if (!platform::FileNameOfText(platform::WinText(k == 0 ? base + ".000" : base + Format(".#%02d", k)), name))
      return -1;
    const platform::FilePath candidate = dir / name;
    if (!platform::IsPathInside(dir, candidate)) return -1;
    if (platform::PublishTempFile(temp, candidate)) {
      path = candidate;
      return 0;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

int WriteRainGaugeSiteFile(const platform::FilePath& path, const std::string& siteId, const RainGaugeData& data) {
  auto fail = [&]() {
    std::remove(path.c_str());
    return -1;
  };
  if (!IsWritable(data)) return fail();

  // The trace names the file as it will be named (its fallback extension aside).
  const std::string name = RainGaugeBaseName(data.end);
  {
    SiteFileStream s(path, SiteFileStream::CREATE);
    if (s.OpenError() != 0) return fail();
    s.WriteField(SF_SIGNATURE, "       ");
    s.WriteField(SF_VERSION, 5);
    s.WriteField(SF_YEAR, data.start.year);
    s.WriteField(SF_SITE_ID, siteId.substr(0, 8));
    s.WriteField(SF_LOCATION, data.siteText.substr(0, 30));
    s.WriteField(SF_SERIAL, name.substr(0, 8) + "000");
    s.WriteField(SF_PROGRAM,
                 PlainText(Format("\n%s %s\n%s %s\n%s: %s\n%s %d min\n%s %d", LangText(LANG_LOCATION),
                                  data.siteText.c_str(), LangText(LANG_START_CONDITION), data.startModeText.c_str(),
                                  LangText(LANG_MEMORY_MODE), data.memoryModeText.c_str(), LangText(LANG_INTERVAL),
                                  data.interval, LangText(LANG_POINT_COUNT), int(data.values.size()))));
    s.WriteField(SF_EVENTS, " ");
    s.WriteField(SF_HISTORY, " ");
    s.BeginPrimaryDevice(-1);
    s.WriteField(SF_STATUS, " ");
    s.WriteField(SF_SUPPORT, 4);
    s.WriteField(SF_FILE_VERSION, 5.8);
    s.WriteField(SF_DOWNLOAD_TYPE, 1);
    s.WriteField(SF_TEMPLATE_VERSION, -1);
    s.WriteField(SF_LOGGER_TYPE, kRainGaugeLoggerType);
    s.WriteField(SF_TEMPLATE, std::string_view());
    s.BeginChannels(1);
    ChannelHeader h;
    h.channelType = kRainChannelType;
    h.pointCount = uint32_t(data.values.size());
    h.logInterval = uint16_t(data.interval);
    h.unitCode = kInchesUnit;
    h.startMonth = data.start.month, h.startDay = data.start.day, h.startYear = data.start.year;
    h.startHour = data.start.hour, h.startMinute = data.start.minute;
    h.endMonth = data.end.month, h.endDay = data.end.day, h.endYear = data.end.year;
    h.endHour = data.end.hour, h.endMinute = data.end.minute;
    s.WriteChannelHeader(h);
    s.Close();
    if (s.WriteFailed()) return fail();

    FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return fail();
    bool ok = std::fwrite(data.values.data(), sizeof(float), data.values.size(), f) == data.values.size();
    if (std::fclose(f) != 0) ok = false;
    if (!ok) return fail();

    // Opened again for update (never truncated): the channel's end offset, then the
    // signature, which is always the last write.
    if (s.PatchNextChannelOffset(path) != 0) return fail();
    s.WriteField(SF_SIGNATURE, kSiteFileSignature);
    s.Close();
    if (s.WriteFailed()) return fail();
  }
  return 0;
}

int RunRainGaugeDownload(RainGaugeLogger& logger, const std::string& siteId, platform::FilePath& path) {
  path = {};
  RainGaugeData data;
  if (ReadAgreedMemory(logger, data) != 0) {
    ShowMessage(LangText(LANG_TRANSFER_ERROR), true, ICON_EXCLAMATION);
    return -1;
  }
  platform::FilePath dir;
  GetSiteDataDir(dir);
  // The file is made under a temporary name and takes its own only when it is whole, so a
  // download cut short leaves nothing that could pass for one; success is told after that.
  platform::PrivateTempFile temp(dir, "raingauge");
  const platform::FilePath tempPath(temp.Path());
  platform::FilePath published;
  if (!IsWritable(data) || !temp.Ok() || WriteRainGaugeSiteFile(tempPath, siteId, data) != 0 ||
      PublishRainGaugeFile(tempPath, dir, data.end, published) != 0) {
    ShowMessage(LangText(LANG_UNKNOWN_ERROR), true, ICON_EXCLAMATION);
    return -1;
  }
  const platform::WinText shown = platform::ShownPath(published);
  ShowMessage(
      Format("%s\n\n%s:\n  %s", LangText(LANG_OPERATION_DONE), LangText(LANG_DESTINATION_FILE), shown.Bytes().c_str()),
      false, ICON_INFORMATION);
  ShowMessage(LangText(LANG_DATA_SAVED), false, ICON_INFORMATION);
  path = published;
  return 0;
}
