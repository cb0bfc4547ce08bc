// Bulk transfers of the link: the program upload, the cell selection of a data transfer
// unit and the download of one cell's memory into a new site data file.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/ExchangeGuard.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/IoLog.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace {

// The ASCII acknowledge character, the answer SendProgram waits for after "?RPTOYOU".
constexpr uint8_t kAck = 6;
constexpr size_t kUploadBlock = 1024;
// Caps the program text that DownloadMemory stores in the site file and searches for the serial
// number, site id and location.
constexpr size_t kProgramCopyMax = 32000;

bool BeginsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The cast matters: isdigit is undefined for negative values, which a plain char above 127 can
// have.
bool StartsWithDigit(const std::string& text) { return !text.empty() && std::isdigit(uint8_t(text[0])); }

// Units come either as a code or as a name: "12" is taken as code 12, while a text that starts
// with a letter is looked up.
uint16_t UnitFromValue(const std::string& text) {
  if (StartsWithDigit(text)) return uint16_t(std::strtoul(text.c_str(), nullptr, 10));
  return UnitCodeFromText(text);
}

// A set point value: "N..." means none.
void SetPoint(const std::string& text, uint16_t& on, float& value) {
  // "NONE" switches the set point off with value 0; "12.5" switches it on with 12.5.
  if (!text.empty() && text[0] == 'N') {
    on = 0;
    value = 0;
  } else {
    on = 1;
    value = std::strtof(text.c_str(), nullptr);
  }
}

// Reads the two characters at the given place. In "03/09/24 14:05", 0 gives month 3, 3 gives day
// 9, 6 gives year 24, 9 gives hour 14 and 12 gives minute 5. The text must reach that far, as
// substr throws past the end, so check it with DateTimeShape first.
int Number(const std::string& text, size_t at) { return std::atoi(text.substr(at, 2).c_str()); }

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(uint8_t(c))) return false;
  return true;
}

// "MM/DD/YY hh:mm": the positions every date of a memory listing keeps.
bool DateTimeShape(const std::string& v) {
  // The length test comes first and keeps the substr calls within the text. Digits are required
  // exactly where Number reads and where the file name is cut out; whether the month or hour is in
  // range is not checked.
  return v.size() >= 14 && AllDigits(v.substr(0, 2)) && AllDigits(v.substr(3, 2)) && AllDigits(v.substr(6, 2)) &&
         AllDigits(v.substr(9, 2)) && AllDigits(v.substr(12, 2));
}

// The extension taken from the unit's serial number: it becomes part of a file name, so
// only letters and digits pass.
bool SafeExtension(const std::string& text) {
  // A character such as '/' or '.' in the serial number would change the path or the form of the
  // name, so one of them is enough to refuse it.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isalnum(uint8_t(c))) return false;
  return true;
}

// "h=f,h=f,..." into up to 100 pairs; missing pairs stay 0.
void ParseHeadFlowTable(const std::string& text, float heads[100], float flows[100]) {
  // For "1.0=20,2.0=45" the first '=' is at 3 and the comma at 6, giving heads[0] = 1.0 and
  // flows[0] = 20; the next pair starts at 7. The last pair has no comma and ends the loop. A
  // piece without '=' ends it too, and pairs past the hundredth are ignored.
  size_t at = 0;
  for (int i = 0; i < 100 && at < text.size(); ++i) {
    size_t eq = text.find('=', at);
    if (eq == std::string::npos) break;
    heads[i] = std::strtof(text.substr(at, eq - at).c_str(), nullptr);
    size_t comma = text.find(',', eq + 1);
    size_t end = comma == std::string::npos ? text.size() : comma;
    flows[i] = std::strtof(text.substr(eq + 1, end - eq - 1).c_str(), nullptr);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

std::string CellLine(int cell, int slot) {
  char text[512];
  std::snprintf(text, sizeof text, "(%s #%d) %s, %s", LangText(LANG_CELL), cell, LangText(slot),
                LangText(LANG_WAITING_FOR_REPLY));
  return text;
}

}  // namespace

// Checks that the unit answers, prepares the padded program in a temporary file, asks the unit to
// receive with "?RPTOYOU", then sends the header and the file. The file is made before the unit is
// asked, so a disk failure cannot leave the unit waiting for data.
int InstrumentLink::SendProgram(const uint8_t* program, uint32_t length, int version) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (!IsConnected()) return RC_NOT_CONNECTED;
  if (!program && length != 0) return RC_BAD_ARGUMENT;
  if (QueryProgramVersion() != 0) return UserAbort() ? RC_USER_ABORT : RC_RPALL_UNANSWERED;

  // The program goes out in whole 1024-byte blocks, filled up with 0xFF.
  std::string image(reinterpret_cast<const char*>(program), length);
  // 2500 bytes become (2 + 1) * 1024 = 3072; a program of exactly 2048 bytes is left as it is. The
  // header still announces the unpadded length.
  if (image.size() % kUploadBlock != 0) image.resize((image.size() / kUploadBlock + 1) * kUploadBlock, '\xFF');
  platform::PrivateTempFile temp(platform::FilePath(), "upload");
  if (!temp.Ok()) return RC_XMODEM_FILE_ERROR;
  {
    FILE* f = std::fopen(temp.Path().c_str(), "wb");
    if (!f) return RC_XMODEM_FILE_ERROR;
    bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose is checked as well because buffered data may reach the disk only then, and a short
    // file must not be uploaded.
    if (std::fclose(f) != 0 || !ok) return RC_XMODEM_FILE_ERROR;
  }

  reply_.clear();
  portStream_->PurgeInput(0);
  portStream_->WriteLine("?RPTOYOU", -3);
  IoLogSent("?RPTOYOU\r\n");
  // The answer is a single byte, not a line, so it is read with ReadChar. Anything but an
  // acknowledge within 10 seconds ends the upload before the header is sent.
  int answer = portStream_->ReadChar(10000);
  if (answer < 0 && UserAbort()) return RC_USER_ABORT;
  if (answer != kAck) return LINK_RC_NO_UPLOAD_ACK;

  char header[64];
  // Both numbers are filled with zeros: version 12 and length 2500 give "VER=0012" and
  // "LEN=00002500".
  std::snprintf(header, sizeof header, "VER=%04d\n\rLEN=%08u\n\rDONE\n\r", version, unsigned(length));
  int code;
  {
    TransferMonitor monitor;
    UploadTransfer transfer(portStream_.get(), &monitor);
    portStream_->WriteLine(header, -1);
    IoLogSent(header);
    // Whatever came in up to now is dropped, so that it is not taken for part of the XMODEM
    // handshake.
    portStream_->PurgeInput(0);
    code = transfer.SendFile(temp.Path());
  }
  return MapTransferResult(code);
}

// The index counts from 0 and the unit's cells from 1: 0 sends "?CELL01" and 98 sends "?CELL99",
// the last that fits two digits. A result of 0 says that the command was sent; no answer is read
// here.
int InstrumentLink::SendCellCommand(int cellIndex) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (cellIndex < 0 || cellIndex > 98) return RC_BAD_ARGUMENT;
  char text[16];
  std::snprintf(text, sizeof text, "?CELL%02d\n\r", cellIndex + 1);
  SendLine(text);
  return 0;
}

// Downloads the selected cell in a fixed order: the "?MEM" listing, the text dump of the memory,
// then one XMODEM transfer per channel. Family 1 uses "?ALL", family 2 tries "?CHALL" first. The
// site file is built as the data arrives and gets its final name at the end. The cell number
// serves the progress lines alone; choosing the cell is a separate step.
int InstrumentLink::DownloadMemory(const platform::FilePath& dir, int cell, int family) {
  if (ExchangeRunning()) return RefuseNestedExchange();
  if (family != 1 && family != 2) return RC_BAD_ARGUMENT;
  LinkUi& ui = CurrentLinkUi();
  ReplyBuffer value;
  auto ok = [&ui] { ui.AddActivityLine(LangText(LANG_OK)); };

  // The memory listing: channels and primary device.
  ui.AddActivityLine(CellLine(cell, LANG_MEMORY_REQUESTED));
  int result = SendCommand("?MEM", 30000, "DONE", false);
  if (result != 0) return result;
  ok();
  // A copy is needed because the next command clears reply_, and the listing is parsed after that
  // as well as before it.
  const std::string listing = reply_;

  if (int rc = ParseProgramValue(value, PV_CHANNEL_COUNT, listing); rc != 0) return rc;
  // Checked because atoi would turn an unreadable count into 0, which means a unit without
  // channels.
  if (!AllDigits(value.Text())) return DEC_CHANNEL_COUNT_MISSING;
  const int count = std::atoi(value.Text().c_str());

  int16_t deviceType = -1;
  float params[6] = {};
  float heads[100] = {}, flows[100] = {};
  uint16_t headUnits = 0, flowUnits = 0;
  std::string flowUnitText;
  uint16_t set1On = 0, set2On = 0;
  float set1 = 0, set2 = 0;
  int rc = ParseProgramValue(value, PV_PRIM_TYPE, listing);
  // A unit without a primary device is a normal case: deviceType stays -1 and the block below is
  // skipped. Other errors end the download.
  if (rc != 0 && rc != RC_NO_PRIMARY_DEVICE) return rc;
  if (rc == 0) {
    deviceType = int16_t(std::atoi(value.Text().c_str()));
    if (int r = ParseProgramValue(value, PV_PRIM_PARAMS, listing); r != 0) return r;
    ParseSixFloats(value.Text(), params);
    if (IsTableDeviceType(PrimaryDeviceOf(deviceType))) {
      ParseProgramValue(value, PV_HEADFLOW, listing);
      ParseHeadFlowTable(value.Text(), heads, flows);
      ParseProgramValue(value, PV_HEAD_UNITS, listing);
      headUnits = UnitFromValue(value.Text());
      ParseProgramValue(value, PV_FLOW_UNITS, listing);
      flowUnits = UnitFromValue(value.Text());
    }
    if (int r = ParseProgramValue(value, PV_CH12_UNITS, listing); r != 0) return r;
    flowUnitText = value.Text();
    if (int r = ParseProgramValue(value, PV_CH12_SET_LOW, listing); r != 0) return r;
    SetPoint(value.Text(), set1On, set1);
    if (int r = ParseProgramValue(value, PV_CH12_SET_HIGH, listing); r != 0) return r;
    SetPoint(value.Text(), set2On, set2);
  }
  std::string firstEnd;
  if (count != 0) {
    // Channel 1's end date will name the file, so it is checked here, before the long transfer
    // begins.
    if (int r = ParseProgramValue(value, PV_END, listing, 1); r != 0) return r;
    firstEnd = value.Text();
    if (!DateTimeShape(firstEnd)) return DEC_END_MISSING;
  }

  // The whole memory: "?CHALL" where a PDX-II takes it, else "?ALL".
  ui.AddActivityLine(CellLine(cell, LANG_ALL_TRANSFERRED));
  bool chall = false;
  if (family == 1) {
    result = SendCommand("?ALL", 30000, "DONE", false);
  } else {
    result = SendCommandTwoDone("?CHALL", 30000, false);
    chall = true;
    // A refused "?CHALL" comes back as result 0 with "INVALID" in the reply. The flag has to go
    // back to false then, since it decides how the dump is split and which blocks follow the
    // channels.
    if (result == 0 && BeginsWith(reply_, "INVALID")) {
      chall = false;
      result = SendCommand("?ALL", 30000, "DONE", false);
    }
  }
  if (result != 0) return result;
  ok();
  const std::string dump = reply_;
  // Fetches one part of the dump with the parser that fits the command used: 0 program, 1 history,
  // 2 channel data, 3 events, 4 status. Parts 3 and 4 are requested only after "?CHALL". The text
  // lands in value, which the next call or parse overwrites, so use or copy it at once.
  auto section = [&](int selector) {
    return chall ? ExtractMemorySection(value, selector, dump) : CopyMemorySection(value, selector, dump);
  };

  if (int r = section(0); r != 0) return r;
  const std::string program = value.Text().substr(0, kProgramCopyMax);
  // Stands in as the extension when the program text yields no serial number; otherwise its first
  // three characters are used.
  std::string serial = "000";
  if (FindSiteIdInReport(value, 0, program) == 0 && !value.Text().empty()) serial = value.Text().substr(0, 3);

  // The new file's name: the end of channel 1's data (or the PC's clock) and the
  // serial number; a taken name gets ".#01" to ".#99", and none is ever overwritten.
  std::string base;
  int year;
  if (count != 0) {
    // "03/09/24 14:05" gives the base name "03091405" and the year 24, which is stored in the file
    // but is not part of the name. With serial number "123" the file becomes "03091405.123".
    base = firstEnd.substr(0, 2) + firstEnd.substr(3, 2) + firstEnd.substr(9, 2) + firstEnd.substr(12, 2);
    year = Number(firstEnd, 6);
  } else {
    platform::LocalTime now = platform::CurrentClock().Now();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d", now.month, now.day, now.hour, now.minute);
    base = text;
    year = now.year % 100;
  }
  if (!SafeExtension(serial)) return RC_FILE_OPEN_ERROR;
  std::string extension = serial;
  platform::FilePath path = platform::JoinPath(dir, base + "." + extension);
  for (int n = 1; platform::FileExists(path); ++n) {
    if (n > 99) return RC_FILE_OPEN_ERROR;
    char text[8];
    std::snprintf(text, sizeof text, "#%02d", n);
    extension = text;
    path = platform::JoinPath(dir, base + "." + extension);
  }

  // The file grows under a temporary name beside its own and takes that name only when it
  // is whole, so a download cut short leaves nothing that could pass for one.
  platform::PrivateTempFile temp(dir, "memory");
  if (!temp.Ok()) return RC_FILE_OPEN_ERROR;
  // Declared after temp, so it is destroyed first and the file is closed before its temporary name
  // is removed.
  SiteFileStream stream(temp.Path(), SiteFileStream::CREATE);
  if (stream.OpenError() != 0) return stream.OpenError();
  // From here on, errors inside the building steps leave through this helper, which closes the
  // stream before the temporary file is deleted.
  auto fail = [&](int code) {
    stream.Close();
    return code;  // the temporary file goes with its object
  };

  // Seven blanks hold the place of the signature. The real one is written after the last channel,
  // so an unfinished file does not carry it.
  stream.WriteField(SF_SIGNATURE, std::string(7, ' '));
  stream.WriteField(SF_VERSION, 5);
  stream.WriteField(SF_YEAR, year);
  std::string siteId;
  if (FindSiteIdInReport(value, 1, program) == 0) siteId = value.Text();
  stream.WriteField(SF_SITE_ID, siteId);
  std::string location;
  if (FindSiteIdInReport(value, 2, program) == 0) location = value.Text();
  stream.WriteField(SF_LOCATION, location);
  stream.WriteField(SF_SERIAL, base + extension);
  stream.WriteField(SF_PROGRAM, program);

  std::string events;
  if (chall) {
    if (int r = section(3); r != 0) return fail(r);
    events = value.Text();
  }
  // After "?ALL" there are no events, and the field is written empty rather than left out; the
  // status field further down is handled the same way.
  stream.WriteField(SF_EVENTS, events);
  if (int r = section(1); r != 0) return fail(r);
  stream.WriteField(SF_HISTORY, value.Text());

  stream.BeginPrimaryDevice(deviceType);
  if (deviceType != kNoStoredDevice) {
    stream.WriteDeviceParams(params);
    if (IsTableDeviceType(PrimaryDeviceOf(deviceType))) {
      stream.WriteHeadFlowTable(heads, flows);
      stream.WriteU16(headUnits);
      stream.WriteU16(flowUnits);
    }
    // A numeric unit is written as it stands, while a name is first turned into its code, so the
    // file holds a number either way.
    if (StartsWithDigit(flowUnitText))
      stream.WriteU16FromText(flowUnitText);
    else
      stream.WriteU16FromText(std::to_string(UnitCodeFromText(flowUnitText)));
    stream.WriteField(SF_HIGH_ON, set1On);
    stream.WriteField(SF_HIGH, set1);
    stream.WriteField(SF_LOW_ON, set2On);
    stream.WriteField(SF_LOW, set2);
    stream.WriteField(SF_LEVEL_CONVERSION, 0);
    stream.WriteField(SF_VELOCITY_CONVERSION, 0);
  }

  std::string status;
  if (chall) {
    if (int r = section(4); r != 0) return fail(r);
    status = value.Text();
  }
  stream.WriteField(SF_STATUS, status);
  stream.WriteField(SF_SUPPORT, family == 1 ? 5 : 6);
  stream.WriteField(SF_FILE_VERSION, 5.8f);
  stream.WriteField(SF_DOWNLOAD_TYPE, 0);
  stream.WriteField(SF_TEMPLATE_VERSION, -1);
  stream.WriteField(SF_LOGGER_TYPE, 0);
  stream.WriteField(SF_TEMPLATE, std::string_view());

  if (int r = section(2); r != 0) return fail(r);
  reply_ = value.Text();
  // ReadLinesUntilDone overwrites reply_ after a channel, but the headers of the later channels
  // are still parsed from this text.
  const std::string data = reply_;
  stream.BeginChannels(uint16_t(count));

  if (count != 0) {
    TransferGaugeBase = 0;
    // "?CHALL" sends one more block after the channels, which gets its own share of the gauge: 4
    // channels give 100 / 5 = 20 each, against 25 with "?ALL". The test on count above prevents a
    // division by zero.
    TransferGaugeSpan = chall ? 100 / (count + 1) : 100 / count;
    ui.EnableActivityGauge();
  }
  for (int n = 1; n <= count && result == 0; ++n) {
    const bool last = n == count;
    ChannelHeader h;
    if (int r = ParseProgramValue(value, PV_CHANNEL_ID, data, n); r != 0) return fail(r);
    h.channelType = int16_t(std::atoi(value.Text().c_str()));
    std::string typeName;
    CopyChannelTypeName(h.channelType, typeName);
    char text[512];
    std::snprintf(text, sizeof text, "(%s #%d) %s: %s", LangText(LANG_CELL), cell, LangText(LANG_FETCHING_DATA),
                  typeName.c_str());
    ui.AddActivityLine(text);

    if (int r = ParseProgramValue(value, PV_INTERVAL, data, n); r != 0) return fail(r);
    h.logInterval = uint16_t(std::atoi(value.Text().c_str()));
    if (int r = ParseProgramValue(value, PV_UNITS, data, n); r != 0) return fail(r);
    h.unitCode = UnitFromValue(value.Text());
    if (int r = ParseProgramValue(value, PV_SET_LOW, data, n); r != 0) return fail(r);
    SetPoint(value.Text(), h.highSetPointOn, h.highSetPoint);
    if (int r = ParseProgramValue(value, PV_SET_HIGH, data, n); r != 0) return fail(r);
    SetPoint(value.Text(), h.lowSetPointOn, h.lowSetPoint);
    if (int r = ParseProgramValue(value, PV_POINT_COUNT, data, n); r != 0) return fail(r);
    unsigned long points = std::strtoul(value.Text().c_str(), nullptr, 10);
    // The same limit as in ReceiveFile, applied before the header is written; it also keeps points
    // * 4 below within 32 bits.
    if (points > UINT32_MAX / 4) return fail(DEC_POINT_COUNT_MISSING);
    h.pointCount = uint32_t(points);

    // A channel without points ends the whole download with RC_NO_LOGGED_DATA, and no file is
    // published, even if earlier channels arrived. If it is the last one after "?CHALL", the
    // closing block is still taken off the line.
    if (points == 0) {
      result = RC_NO_LOGGED_DATA;
      TransferGaugeBase = 0;
      TransferGaugeSpan = 100;
      ui.EnableActivityGauge();
      TransferGaugeBlocks = 3;
      if (last && chall) ReceiveDiscardedBlock();
      break;
    }

    if (int r = ParseProgramValue(value, PV_START, data, n); r != 0) return fail(r);
    std::string start = value.Text();
    if (int r = ParseProgramValue(value, PV_END, data, n); r != 0) return fail(r);
    std::string end = value.Text();
    // Both dates must pass before Number picks them apart at fixed positions.
    if (!DateTimeShape(start)) return fail(DEC_START_MISSING);
    if (!DateTimeShape(end)) return fail(DEC_END_MISSING);
    h.startDay = uint16_t(Number(start, 3));
    h.startMonth = uint16_t(Number(start, 0));
    h.startYear = uint16_t(Number(start, 6));
    h.startHour = uint16_t(Number(start, 9));
    h.startMinute = uint16_t(Number(start, 12));
    h.endDay = uint16_t(Number(end, 3));
    h.endMonth = uint16_t(Number(end, 0));
    h.endYear = uint16_t(Number(end, 6));
    h.endHour = uint16_t(Number(end, 9));
    h.endMinute = uint16_t(Number(end, 12));

    // The expected number of 1024-byte blocks, with a margin: 5000 points are 20000 bytes, 19
    // whole blocks, so 21.
    TransferGaugeBlocks = int32_t(points * 4 / 1024 + 2);
    stream.WriteChannelHeader(h);
    // ReceiveFile writes to the same file through its path, so the header must be written out and
    // the stream closed before the transfer starts.
    stream.Close();
    result = ReceiveFile(temp.Path(), h.pointCount, false);
    // Text lines up to "DONE" follow a channel's data, except after the last channel of "?ALL";
    // waiting for them there would end in a timeout and fail a complete download.
    if (result == 0 && (!last || chall)) result = ReadLinesUntilDone();
    if (result == 0 && last && chall) ReceiveDiscardedBlock();
    if (result == 0) {
      ok();
      // Runs once the channel's data is in the file, because the place where the next channel
      // starts is not settled before that.
      if (int r = stream.PatchNextChannelOffset(temp.Path()); r != 0) result = r;
      // The next channel's share starts where this one ended: with 3 channels, after the second,
      // 33 * 2 = 66.
      TransferGaugeBase = (100 / count) * n;
    }
  }

  if (result != 0) return fail(result);
  // Reached only when every channel came in without error, so the signature marks a complete file.
  stream.WriteField(SF_SIGNATURE, kSiteFileSignature);
  stream.Close();
  // A file that could not be written whole is no download.
  if (stream.WriteFailed()) return fail(RC_FILE_OPEN_ERROR);
  // The name chosen above, or the next free one should another file have taken it since.
  for (int n = 1; !platform::PublishTempFile(temp.Path(), path); ++n) {
    // Only a name already taken is worth another try. Other errors would repeat with any name, so
    // they end the download at once, as does running out of numbers after "#99".
    if (errno != EEXIST || n > 99) return RC_FILE_OPEN_ERROR;
    char text[8];
    std::snprintf(text, sizeof text, "#%02d", n);
    path = platform::JoinPath(dir, base + "." + text);
  }
  // The shares are whole numbers and may add up to less than 100, such as 99 for 3 channels, so
  // the gauge is set to its end here.
  ui.SetActivityGauge(100);
  return 0;
}
