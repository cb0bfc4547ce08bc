// The CSV, XML and FlowLink CSV writers of a loaded site file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "pellix/OutputText.h"
#include "pellix/SiteFile.h"
#include "platform/system/Files.h"

namespace pellix {
namespace {

// Indexed by the stored type code, 0 to 21, so the order must not change. Entries 17 and 21 are
// the two types for which a head and flow table is read and written.
const char* const kPrimaryDeviceNames[] = {"PD_MANNING",       "PD_WEIR_V",
                                           "PD_WEIR_CONT_R",   "PD_WEIR_R",
                                           "PD_WEIR_CIP",      "PD_WEIR_COMP_V",
                                           "PD_WEIR_THELM",    "PD_FLUME_H",
                                           "PD_FLUME_HL",      "PD_FLUME_HS",
                                           "PD_FLUME_LEO",     "PD_FLUME_PB",
                                           "PD_FLUME_PARSH",   "PD_FLUME_TRAP",
                                           "PD_NOZZ_KEN",      "PD_NOZZ_PAR",
                                           "PD_NOZZ_CAL",      "PD_TABLE",
                                           "PD_EQUATION",      "PD_LVL_ONLY",
                                           "PD_AREA_VELOCITY", "PD_AREA_VELOCITY_TABLE"};

const char* const kUnitNames[] = {
    "UM_UNKNOWN", "UM_ML",       "UM_AF",       "UM_CF",   "UM_GAL",     "UM_LTR", "UM_M3",  "UM_IN",
    "UM_CM",      "UM_FT",       "UM_M",        "UM_CM2",  "UM_FT2",     "UM_IN2", "UM_M2",  "UM_AFD",
    "UM_CFS",     "UM_CFM",      "UM_CFH",      "UM_CFD",  "UM_CMS",     "UM_CMM", "UM_CMH", "UM_CMD",
    "UM_GPS",     "UM_GPM",      "UM_GPH",      "UM_LPS",  "UM_LPM",     "UM_LPH", "UM_MGD", "UM_PH",
    "UM_MV",      "UM_PPM",      "UM_PPB",      "UM_MGPL", "UM_PCT_SAT", "UM_MS",  "UM_US",  "UM_GPKG",
    "UM_PCT_C",   "UM_DEGREE_C", "UM_DEGREE_F", "UM_MILS", "UM_VOLTS",   "UM_FPS", "UM_MPS", "UM_PCT_O2",
    "UM_PCT_H2S", "UM_PCT_LEL",  "UM_VDC",      "UM_MA"};

const char* const kChannelTypeNames[] = {
    nullptr,        "Temperature",      "Rain",       "pH",           "Level 1",     "Channel 1",  "Channel 2",
    "Channel 3",    "Channel 4",        "Channel 5",  "Channel 6",    "Channel 7",   "Level 1",    "ORP",
    "Cabinet Temp", "Dissolved oxygen", "D.O. Temp.", "Conductivity", "Cond. Temp.", "Velocity 1", "Level 2",
    "Velocity 2",   "Level 3",          "Velocity 3"};

// Uses the same codes as kUnitNames and adds 52, "mm". The degree sign is the single Latin-1 byte
// 0xB0, not UTF-8. It is written in octal because an octal escape ends after three digits, while a
// hexadecimal one would take the following C or F as a further digit.
const char* const kFlowLinkUnits[] = {
    "  ",    "ml",    "af",    "cf",  "gal", "ltr", "m3",   "in",   "cm",  "ft",  "m",   "cm2",  "ft2", "in2",
    "m2",    "afd",   "cfs",   "cfm", "cfh", "cfd", "m3s",  "m3m",  "m3h", "m3d", "gps", "gpm",  "gph", "l/s",
    "lpm",   "lph",   "mgd",   "pH",  "mV",  "ppm", "ppb",  "mg/l", "sat", "mS",  "uS",  "g/kg", "%/C", "\260C",
    "\260F", "mills", "volts", "f/s", "m/s", "%O2", "%H2S", "%LEL", "VDC", "mA",  "mm"};

// One item in the form of the chosen output.
struct Items {
  OutText& out;
  bool xml;

  // The XML form keeps the quotes inside the element: a site id of AB gives <SiteId>"AB"</SiteId>,
  // and in CSV SiteId:,"AB". Number writes its value without quotes in both forms.
  void Text(const char* name, std::string_view value) {
    if (xml)
      out.Put(std::string("<") + name + ">\"" + XmlText(value) + "\"</" + name + ">\n");
    else
      out.Put(std::string(name) + ":,\"" + CsvQuoted(value) + "\"\n");
  }
  void Number(const char* name, int64_t value) {
    if (xml)
      out.Put(std::string("<") + name + ">" + D(value) + "</" + name + ">\n");
    else
      out.Put(std::string(name) + ":," + D(value) + "\n");
  }
  void Open(const char* name) { out.Put(std::string("<") + name + ">\n"); }
  void Close(const char* name) { out.Put(std::string("</") + name + ">\n"); }
  // Open, Close and Element write tags whatever xml says, so callers test the form first. Element
  // puts its value out as it stands; text that may need escaping belongs in Text.
  void Element(const char* name, const std::string& value) {
    out.Put(std::string("<") + name + ">" + value + "</" + name + ">\n");
  }
};

std::string DateText(const SiteDate& d) {
  char b[96];
  std::snprintf(b, sizeof b, "\"%02d/%02d/%d %02d:%02d\"", d.month, d.day, d.year, d.hour, d.minute);
  return b;
}

// tm counts years from 1900 and months from 0, so March 2005 becomes 105 and 2. With isdst 0
// mktime takes the date as standard time, with -1 it decides itself whether daylight saving
// applies.
std::tm TmOf(const SiteDate& d, int isdst) {
  std::tm tm{};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = 0;
  tm.tm_isdst = isdst;
  return tm;
}

}  // namespace

std::string DownloadTypeName(uint16_t type) {
  switch (type) {
    case 0:
      return "DOWNLOAD_TYPE_UNDEF";
    case 1:
      return "DOWNLOAD_TYPE_ALL";
    case 2:
      return "DOWNLOAD_TYPE_ALL_SINCE_LAST";
    default:
      return "Invalid Last Download Type: " + D(type);
  }
}

std::string PrimaryDeviceName(int type) {
  if (type >= 0 && type <= 21) return kPrimaryDeviceNames[type];
  return "Invalid Primary Device (" + D(type) + ")";
}

std::string UnitName(int code) {
  if (code >= 0 && code <= 51) return kUnitNames[code];
  // Code 52 has no entry in kUnitNames and gives an empty name here, while FlowLinkUnit returns
  // "mm" for it.
  if (code == 52) return "";
  return "Invalid Units (" + D(code) + ")";
}

std::string ChannelTypeName(int type) {
  if (type >= 1 && type <= 23) return kChannelTypeNames[type];
  return "Unknown";
}

std::string FlowLinkUnit(int code) { return code >= 0 && code <= 52 ? kFlowLinkUnits[code] : ""; }

// The writer runs through a member pointer with one common signature. WriteCsvOut, WriteXmlOut and
// WriteFlowLinkOut drop the arguments they do not need and call the virtual writers, so the
// version 5 forms are reached from here as well.
bool CSiteFile::SaveOutput(const platform::FilePath& output,
                           bool (CSiteFile::*write)(OutText&, const BlockFlags&, bool), const BlockFlags& flags,
                           bool siteNameLine) {
  errorReason_.clear();
  // An output is never its own input: a name that reaches the site file is refused before
  // anything is truncated.
  struct stat st {};
  // Device and inode are compared instead of names, so hard links and symbolic links to the input
  // are caught too. A name that does not exist yet fails stat and passes.
  if (::stat(output.c_str(), &st) == 0 && uint64_t(st.st_dev) == inputDevice_ && uint64_t(st.st_ino) == inputInode_) {
    errorReason_ = output.Utf8() + " is the site file itself";
    return SetError(kErrOutputNotOpened, __LINE__, "");
  }
  // The output replaces whatever carries its name in one rename of a finished file: a
  // symbolic link there is replaced, never followed, and a failed write leaves the old
  // file as it was. Only a directory, FIFO or device at the name is refused.
  if (::lstat(output.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    errorReason_ = "cannot create " + output.Utf8() + ": " +
                   (S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : std::string("not a regular file"));
    return SetError(kErrOutputNotOpened, __LINE__, "");
  }
  platform::AtomicFile file{output};
  // Cleared so that a failure which sets no errno is reported as EIO and not with a stale value
  // from an earlier call.
  errno = 0;
  if (!file.Open()) {
    errorReason_ = "cannot create " + output.Utf8() + ": " + SystemReason(errno ? errno : EIO);
    return SetError(kErrOutputNotOpened, __LINE__, "");
  }
  bool ok;
  int err = 0;
  {
    // The error is fetched after Flush, so that it covers the last buffered bytes too, and the
    // inner scope ends the life of out before the file is committed or abandoned.
    OutText out(file.Stream());
    ok = (this->*write)(out, flags, siteNameLine);
    out.Flush();
    err = out.Error();
  }
  if (!ok) {
    // A refused conversion leaves no output behind.
    file.Abandon();
    return false;
  }
  errno = 0;
  if (err == 0 && !file.Commit()) err = errno ? errno : EIO;
  if (err != 0) {
    file.Abandon();
    errorReason_ = "cannot write " + output.Utf8() + ": " + SystemReason(err);
    return false;
  }
  return ok;
}

bool CSiteFile::SaveAsCsv(const platform::FilePath& output, const BlockFlags& flags) {
  if (!loaded_) return false;
  return SaveOutput(output, &CSiteFile::WriteCsvOut, flags, false);
}

bool CSiteFile::SaveAsXml(const platform::FilePath& output, const BlockFlags& flags) {
  if (!loaded_) return false;
  return SaveOutput(output, &CSiteFile::WriteXmlOut, flags, false);
}

bool CSiteFile::SaveAsFlowLinkCsv(const platform::FilePath& output, bool siteNameLine) {
  // Without channels there is nothing to put in columns, so the call is refused before an output
  // is created. kAllBlocks merely fills the common signature; WriteFlowLinkOut ignores it.
  if (!loaded_ || channels_.empty()) return false;
  return SaveOutput(output, &CSiteFile::WriteFlowLinkOut, kAllBlocks, siteNameLine);
}

void CSiteFile::WriteHeaderItems(OutText& out, bool xml) {
  Items it{out, xml};
  // The XML form bypasses Text, which would run XmlText over the result of XmlPath.
  if (xml)
    out.Put("<PathFile>\"" + XmlPath(path_) + "\"</PathFile>\n");
  else
    it.Text("PathFile", platform::ShownPath(path_).Bytes());
  it.Number("FileVersion", version_);
  it.Number("Year", year_);
  it.Text("SiteId", siteId_);
  it.Text("SiteLocation", location_);
  it.Text("LastDownload", DownloadTypeName(software_.downloadType));
  it.Number("TemplateVersion", software_.templateVersion);
  it.Number("DeviceModel", software_.loggerType);
  out.Put("\n\n");
}

// The position in flags selects the section: 0 to 4 follow the order of lists, 5 is the primary
// device and 6 the channels. Flag 7, the template, is not looked at here; CSiteFileV5 handles it
// in its own writers.
void CSiteFile::WriteSections(OutText& out, const BlockFlags& flags, bool xml) {
  Items it{out, xml};
  const struct {
    const char* name;
    const std::vector<std::string>* lines;
  } lists[] = {{"TimeSerialBlk", &serials_},
               {"ProgramBlk", &program_},
               {"EventsBlk", &events_},
               {"SampleHistoryBlk", &history_},
               {"StatusLogBlk", &statusLines_}};
  for (size_t s = 0; s < 5; ++s) {
    if (!flags[s]) continue;
    const char* name = lists[s].name;
    if (xml) {
      it.Open(name);
      for (const auto& line : *lists[s].lines) it.Text("Entry", line);
      it.Close(name);
    } else {
      out.Put(std::string(name) + ":\n");
      for (const auto& line : *lists[s].lines) out.Put("\"" + CsvQuoted(line) + "\"\n");
    }
    out.Put("\n\n");
  }

  if (flags[5] && pd_.type != -1) {
    const PrimaryDeviceRecord& pd = pd_;
    if (xml)
      it.Open("PrimaryDeviceBlk");
    else
      out.Put("PrimaryDeviceBlk:\n");
    it.Text("Type", PrimaryDeviceName(pd.type));
    it.Text("FlowUnits", UnitName(pd.flowUnits));
    // A set point that is off is left out of the XML, while CSV keeps the row as
    // "LoSetPt:,Disabled" so that its lines stay in fixed places.
    auto setPoint = [&](const char* name, uint16_t on, float value) {
      if (xml) {
        if (on) it.Element(name, G(value));
      } else {
        out.Put(std::string(name) + (on ? ":," + G(value) : std::string(":,Disabled")) + "\n");
      }
    };
    setPoint("LoSetPt", pd.loOn, pd.lo);
    setPoint("HiSetPt", pd.hiOn, pd.hi);
    if (xml) {
      it.Element("ConvToInches", G(pd.convToInches));
      it.Element("ConvToFPS", G(pd.convToFps));
    } else {
      out.Put("ConvToInches:," + G(pd.convToInches) + "\nConvToFPS:," + G(pd.convToFps) + "\n");
    }
    // The same two types as in ReadPrimaryDeviceBlock, and the tests must agree: for other types
    // head and flow hold just their initial zeros. The units of the table appear in the CSV
    // heading alone.
    if (pd.type == 17 || pd.type == 21) {
      if (xml) {
        it.Open("HEADFLOWTABLE");
        for (int r = 0; r < 100; ++r) {
          out.Put("<Row>\n");
          it.Element("HEAD", G(pd.head[r]));
          it.Element("FLOW", G(pd.flow[r]));
          out.Put("</Row>\n");
        }
        it.Close("HEADFLOWTABLE");
      } else {
        out.Put("HEADFLOWTABLE\n");
        out.Put("\"HEAD (" + CsvQuoted(UnitName(pd.tableHeadUnits)) + ")\",\"FLOW (" +
                CsvQuoted(UnitName(pd.tableFlowUnits)) + ")\"\n");
        for (int r = 0; r < 100; ++r) out.Put(G(pd.head[r]) + "," + G(pd.flow[r]) + "\n");
      }
    } else {
      // The six arguments are joined with five commas. XML gets them as one quoted string, CSV as
      // six cells after the name.
      std::string args;
      for (int k = 0; k < 6; ++k) args += (k ? "," : "") + G(pd.args[k]);
      if (xml)
        it.Element("ARGS", "\"" + args + "\"");
      else
        out.Put("ARGS:," + args + "\n");
    }
    // The device text goes out with "%s\n", in both forms.
    out.Put("\n");
    if (xml) it.Close("PrimaryDeviceBlk");
    out.Put("\n\n");
  }

  if (flags[6]) {
    if (xml)
      it.Open("ChannelsBlk");
    else
      it.Number("ChannelsBlk", int64_t(channels_.size()));
    // Channels are numbered from 0 in the output, the same numbers that the load messages give as
    // chnl#.
    for (size_t c = 0; c < channels_.size(); ++c) {
      if (xml) {
        it.Open("ChannelData");
        it.Number("Number", int64_t(c));
      } else {
        it.Number("ChannelData", int64_t(c));
      }
      WriteChannel(out, channels_[c], xml);
      if (xml)
        out.Put("\n</ChannelData>\n");
      else
        out.Put("\n\n");
    }
    if (xml) it.Close("ChannelsBlk");
  }
}

void CSiteFile::WriteChannel(OutText& out, const ChannelRecord& ch, bool xml) {
  Items it{out, xml};
  if (xml)
    it.Text("Type", ChannelTypeName(ch.type));
  else
    out.Put("Type:," + ChannelTypeName(ch.type) + "\n");
  it.Number("LogIntervalMins", ch.interval);
  if (xml)
    it.Text("Units", UnitName(ch.units));
  else
    out.Put("Units:," + UnitName(ch.units) + "\n");
  auto date = [&](const char* name, const SiteDate& d) {
    if (xml)
      it.Element(name, DateText(d));
    else
      out.Put(std::string("\"") + name + " (MM/DD/YYYY HH:MM):\"," + DateText(d) + "\n");
  };
  date("StartTime", ch.start);
  date("RecordedEndTime", ch.recordedEnd);

  {
    // Both ends as standard time, as the logger keeps them.
    std::tm s = TmOf(ch.start, 0), e = TmOf(ch.recordedEnd, 0);
    const int64_t start = std::mktime(&s), recorded = std::mktime(&e);
    // 25 points at 15 minutes end 24 * 15 * 60 = 21600 seconds, or 6 hours, after the start. The
    // count is widened before 1 is subtracted, so an empty channel gives one interval before the
    // start instead of wrapping. In summer localtime_r can show the result an hour later with the
    // DST mark, since the start was taken as standard time.
    const int64_t computed = start + (int64_t(ch.count) - 1) * int64_t(ch.interval) * 60;
    if (computed != recorded) {
      std::time_t tt = static_cast<std::time_t>(computed);
      std::tm lt{};
      // A time that cannot be converted falls back to a zeroed tm, which prints as 01/00/1900
      // 00:00.
      if (!localtime_r(&tt, &lt)) lt = std::tm{};
      char b[128];
      const char* dst = lt.tm_isdst > 0 ? "DST" : "";
      if (xml) {
        std::snprintf(b, sizeof b, "<%s>\n%02d/%02d/%02d %02d:%02d %s\n</%s>\n", "CorrectEndTime", lt.tm_mon + 1,
                      lt.tm_mday, lt.tm_year + 1900, lt.tm_hour, lt.tm_min, dst, "CorrectEndTime");
      } else {
        std::snprintf(b, sizeof b, "\"%s (MM/DD/YYYY HH:MM):\",%02d/%02d/%02d %02d:%02d,%s\n", "CorrectEndTime",
                      lt.tm_mon + 1, lt.tm_mday, lt.tm_year + 1900, lt.tm_hour, lt.tm_min, dst);
      }
      out.Put(b);
    }
  }

  auto setPoint = [&](const char* name, uint16_t on, float value) {
    if (xml) {
      if (on) it.Element(name, G(value));
    } else {
      out.Put(std::string(name) + ":," + (on ? G(value) : std::string("Disabled")) + "\n");
    }
  };
  setPoint("LoSetPt", ch.loOn, ch.lo);
  setPoint("HiSetPt", ch.hiOn, ch.hi);
  it.Number("NumPts", ch.count);

  // The size test guards ch.status[i] in the loop below; when the status bytes do not match the
  // points one to one, the column is left out as a whole.
  const bool status = ch.hasStatus && ch.status.size() == ch.count;
  if (xml)
    it.Open("DataPTBlk");
  else
    out.Put(status ? "TimeStamp (MM/DD/YYYY HH:MM),Value,Status\n" : "TimeStamp (MM/DD/YYYY HH:MM),Value\n");

  // Here the start is read with -1, as wall-clock time, unlike the 0 used for the end-time check
  // above. In summer the two start values can therefore differ by an hour, so s from that block
  // cannot be reused.
  std::tm s = TmOf(ch.start, -1);
  const int64_t t0 = std::mktime(&s);
  const int64_t step = int64_t(ch.interval) * 60;
  LocalTimes local;
  for (uint32_t i = 0; i < ch.count; ++i) {
    const Civil c = local.At(t0 + int64_t(i) * step);
    // Each row is built directly in the output buffer: Room hands out the space, p moves along as
    // the parts are written, and Commit takes the end reached. A row that grows must still fit in
    // the 512 bytes asked for.
    char* p = out.Room(512);
    if (xml) {
      // The memcpy lengths count the characters of each literal without its NUL, with \r and \n as
      // one each: here 5 + 2 + 6 + 1 = 14. Changing a tag means changing both its length and the
      // step of p.
      std::memcpy(p, "<Row>\r\n<Time>\"", 14);
      p = FormatStamp(p + 14, c);
      std::memcpy(p, "\"</Time>\r\n<Value>", 17);
      p = FormatG(p + 17, ch.values[i]);
      std::memcpy(p, "</Value>\r\n", 10);
      p += 10;
      if (status) {
        std::memcpy(p, "<Status>", 8);
        p = FormatInt(p + 8, ch.status[i]);
        std::memcpy(p, "</Status>\r\n", 11);
        p += 11;
      }
      std::memcpy(p, "</Row>\r\n", 8);
      p += 8;
    } else {
      p = FormatStamp(p, c);
      *p++ = ',';
      p = FormatG(p, ch.values[i]);
      if (status) {
        *p++ = ',';
        p = FormatInt(p, ch.status[i]);
      }
      *p++ = '\r';
      *p++ = '\n';
    }
    out.Commit(p);
  }
  if (xml) out.Put("</DataPTBlk>\n");
}

bool CSiteFile::WriteCsv(OutText& out, const BlockFlags& flags) {
  WriteHeaderItems(out, false);
  WriteSections(out, flags, false);
  return true;
}

bool CSiteFile::WriteXml(OutText& out, const BlockFlags& flags) {
  out.Put("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SiteFile>\n");
  WriteHeaderItems(out, true);
  WriteSections(out, flags, true);
  out.Put("</SiteFile>\n");
  return true;
}

// Writes one row per point in time with a column for each channel, so the channels must share
// start, count and interval. Each is compared with the first, which is enough to make them all
// equal. The recorded end times are not compared.
bool CSiteFile::WriteFlowLinkCsv(OutText& out, bool siteNameLine) {
  if (channels_.empty()) return false;
  const ChannelRecord& ref = channels_[0];
  for (size_t c = 1; c < channels_.size(); ++c) {
    const ChannelRecord& ch = channels_[c];
    const SiteDate &a = ch.start, &b = ref.start;
    if (a.day != b.day || a.month != b.month || a.year != b.year || a.hour != b.hour || a.minute != b.minute)
      return SetError(kErrChannelsDiffer, __LINE__, "Channel data has different start times");
    if (ch.count != ref.count)
      return SetError(kErrChannelsDiffer, __LINE__, "Channel data has different number of data points");
    if (ch.interval != ref.interval)
      return SetError(kErrChannelsDiffer, __LINE__, "Channel data has different logging intervals");
  }
  // Puts the title first and then one cell per channel: for a pH and a Rain channel the Label row
  // is "Label,pH,Rain". cell is called for each channel, even where the text is the same in every
  // column, as with the site name.
  auto row = [&](const char* title, auto cell) {
    std::string line = title;
    for (const ChannelRecord& ch : channels_) line += "," + cell(ch);
    out.Put(line + "\n");
  };
  if (siteNameLine) row("Site Name", [&](const ChannelRecord&) { return CsvField(siteId_); });
  row("Isco Quantity", [](const ChannelRecord& ch) { return ChannelTypeName(ch.type); });
  row("Label", [](const ChannelRecord& ch) { return ChannelTypeName(ch.type); });
  row("Units", [](const ChannelRecord& ch) { return FlowLinkUnit(ch.units); });
  row("Resolution", [](const ChannelRecord&) { return std::string("0.001000"); });
  row("Significant Digits", [](const ChannelRecord&) { return std::string("8"); });

  std::tm s = TmOf(ref.start, -1);
  const std::time_t t0 = std::mktime(&s);
  // mktime reports failure as -1. The heading rows are already in the output by now, but returning
  // false makes SaveOutput abandon the file.
  if (t0 == std::time_t(-1)) return SetError(kErrChannelsDiffer, __LINE__, "");
  const int64_t step = int64_t(ref.interval) * 60;
  LocalTimes local;
  for (uint32_t i = 0; i < ref.count; ++i) {
    // The space grows with the number of columns: three channels ask for 64 + 3 * 40 = 184 bytes
    // per row.
    char* p = out.Room(64 + 40 * channels_.size());
    p = FormatStamp(p, local.At(int64_t(t0) + int64_t(i) * step));
    for (const ChannelRecord& ch : channels_) {
      *p++ = ',';
      // The index is in range for each channel because the counts were found equal above and
      // loading sizes values to the count.
      p = FormatG(p, ch.values[i]);
    }
    *p++ = '\r';
    *p++ = '\n';
    out.Commit(p);
  }
  return true;
}

// The base result can be ignored, since that writer returns true in every case. The template
// follows the channels.
bool CSiteFileV5::WriteCsv(OutText& out, const BlockFlags& flags) {
  CSiteFile::WriteCsv(out, flags);
  if (flags[7] && template_) {
    template_->WriteCsv(out);
    out.Put("\n");
  }
  return true;
}

// Repeats the base sequence instead of calling it, because the base writer ends with the closing
// SiteFile tag and the template has to go in before it.
bool CSiteFileV5::WriteXml(OutText& out, const BlockFlags& flags) {
  out.Put("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SiteFile>\n");
  WriteHeaderItems(out, true);
  WriteSections(out, flags, true);
  // The element is written even when the flag is off or no template was loaded, so it may be empty
  // but is present in each version 5 XML output.
  out.Put("<TemplateBlk>\n");
  if (flags[7] && template_) {
    template_->WriteXml(out);
    out.Put("\n");
  }
  out.Put("</TemplateBlk>\n");
  out.Put("</SiteFile>\n");
  return true;
}

// The template has no place in this format, so the base form serves unchanged.
bool CSiteFileV5::WriteFlowLinkCsv(OutText& out, bool siteNameLine) {
  return CSiteFile::WriteFlowLinkCsv(out, siteNameLine);
}

}  // namespace pellix
