// The whole-instrument download. Every reply is written to the new file as it arrives;
// the channel values go from the link straight into the file. The signature is the last
// thing written, and a run that fails in any way removes its file.
//
// The instrument's text replies carry no check of their own, and a damaged byte can make
// another valid-looking value. So every text reply whose content goes into the file is
// asked for again until two readings agree, and what can be checked against something
// else is: the model against identification, the site id against the status, the
// channel count against the channel blocks of the memory listing, each channel's header
// against its block there and its time span against its point count, and the program's
// announced length against the packed size of its revision and its own block lengths.
// A reply that fails any of these fails the download loudly.
#include "fluvian/consoles/WholeDownload.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "fluvian/link/CPP_ALL/TRANSFER/Xmodem.h"
#include "fluvian/link/Identify.h"
#include "fluvian/link/InstrumentLink.h"
#include "fluvian/link/LinkUi.h"
#include "fluvian/link/ReplyDecoders.h"
#include "fluvian/programming/ProgramImage.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteFile.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Calendar.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/PathText.h"
#include "platform/system/Paths.h"

namespace {

// Language slots.

constexpr int kCommandTimeoutMs = 30000;
constexpr int kStatusTimeoutMs = 20000;
constexpr int kClosingLineTimeoutMs = 10000;
constexpr uint32_t kCommandPauseMs = 500;
constexpr uint32_t kBeforeTransferPauseMs = 3000;
constexpr uint32_t kAfterChannelPauseMs = 1000;
constexpr int kMaxChannelList = 24;
constexpr size_t kMaxModelText = 11;
constexpr int kHeadFlowPairs = 100;
// Readings of one text reply before the download gives up on two agreeing.
constexpr int kMaxReadings = 6;

// A failure of the file itself (or anything unforeseen while it is open): the run ends
// with 28 after the message box.
struct FileFailure {};

void Pause(uint32_t ms) { platform::CurrentClock().Sleep(ms); }

LinkUi& Ui() { return CurrentLinkUi(); }

void WaitingLine(int slot) {
  Ui().AddActivityLine(std::string(LangText(slot)) + ", " + LangText(LANG_WAITING_FOR_REPLY));
}

void OkLine() { Ui().AddActivityLine(LangText(LANG_OK)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsDigit(c); });
}

// Two replies that differ only in the values of their numbers: every run of digits
// stands for one number, whatever its length.
bool SameShapeApartFromNumbers(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
    } else if (a[i++] != b[j++]) {
      return false;
    }
  }
  return i == a.size() && j == b.size();
}

bool DigitsAt(const std::string& text, std::initializer_list<size_t> positions) {
  for (size_t p : positions)
    if (p >= text.size() || !IsDigit(text[p])) return false;
  return true;
}

int TwoDigits(const std::string& text, size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); }

// The decimal number at the start of a text (0 when it does not begin with one).
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// "MM/DD/YY hh:mm" into the header's fields; false when the text has another shape.
bool ParseStamp(const std::string& text, uint16_t& month, uint16_t& day, uint16_t& year, uint16_t& hour,
                uint16_t& minute) {
  if (text.size() != 14 || text[2] != '/' || text[5] != '/' || text[8] != ' ' || text[11] != ':' ||
      !DigitsAt(text, {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}))
    return false;
  month = uint16_t(TwoDigits(text, 0));
  day = uint16_t(TwoDigits(text, 3));
  year = uint16_t(TwoDigits(text, 6));
  hour = uint16_t(TwoDigits(text, 9));
  minute = uint16_t(TwoDigits(text, 12));
  return true;
}

// A set point value: "N..." is off; anything else is on with its number.
void SetPoint(const std::string& text, uint16_t& on, float& value) {
  if (!text.empty() && text[0] == 'N') {
    on = 0;
    value = 0;
    return;
  }
  on = 1;
  value = float(std::atof(text.c_str()));
}

uint16_t UnitFromValue(const std::string& text) {
  if (!text.empty() && IsDigit(text[0])) return uint16_t(LeadingNumber(text));
  return UnitCodeFromText(text);
}

// Minutes since the epoch of a header's time with a two-digit year (from 1980 on).
int64_t StampMinutes(uint16_t month, uint16_t day, uint16_t year, uint16_t hour, uint16_t minute) {
  return platform::DaysFromCivil(platform::FullYear(year, kSiteYearPivot), month, day) * 1440 + hour * 60 + minute;
}

// The lines of the n-th channel block (1 first) of a reply that hold the channel's
// settings: from its "ID=" line up to its point count. Empty when there is no such block.
std::string ChannelSettings(const std::string& reply, int n) {
  std::string settings;
  int seen = 0;
  for (std::string_view line : SplitReplyLines(reply)) {
    if (line.substr(0, 3) == "ID=" && ++seen > n) break;
    if (seen != n) continue;
    if (line.substr(0, 3) == "#PT") break;
    settings.append(line).append("\n");
  }
  return settings;
}

// The number of channel blocks in a memory listing.
int ChannelBlocks(const std::string& reply) {
  int blocks = 0;
  for (std::string_view line : SplitReplyLines(reply))
    if (line.substr(0, 3) == "ID=") ++blocks;
  return blocks;
}

// The site id that a status reply's "SITE ID" line gives; -1 when it has none.
long StatusSiteId(const std::string& status) {
  const size_t at = status.find("SITE ID");
  if (at == std::string::npos) return -1;
  size_t p = at + 7;
  while (p < status.size() && status[p] == ' ') ++p;
  size_t end = p;
  while (end < status.size() && IsDigit(status[end])) ++end;
  if (end == p || end - p > 9) return -2;
  return std::strtol(status.substr(p, end - p).c_str(), nullptr, 10);
}

// A little-endian word at the start of the program's bytes.
uint32_t ProgramWord(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
  return v;
}

// "head=flow,head=flow,..." into 100 pairs; pairs the text does not hold stay 0.
void ParseHeadFlowTable(const std::string& text, float heads[kHeadFlowPairs], float flows[kHeadFlowPairs]) {
  size_t at = 0;
  for (int i = 0; i < kHeadFlowPairs; ++i) {
    heads[i] = 0;
    flows[i] = 0;
    if (at >= text.size()) continue;
    size_t equals = text.find('=', at);
    if (equals == std::string::npos) {
      at = text.size();
      continue;
    }
    size_t comma = text.find(',', equals + 1);
    if (comma == std::string::npos) comma = text.size();
    heads[i] = float(std::atof(text.substr(at, equals - at).c_str()));
    flows[i] = float(std::atof(text.substr(equals + 1, comma - equals - 1).c_str()));
    at = comma + 1;
  }
}

// One run of the download. `result` keeps the first failure; the file, once claimed, is
// removed on every way out that is not a complete download.
class WholeDownload {
 public:
  WholeDownload(InstrumentLink& link, int allData) : link_(link), allData_(allData) {}
  ~WholeDownload() { Discard(); }

  int Run(platform::FilePath& path);

 private:
  int Command(const char* command, int timeoutMs = kCommandTimeoutMs) {
    return link_.SendCommand(command, timeoutMs, "DONE", true);
  }
  // Reads the reply until two readings agree; `agreed` then holds it.
  template <class Read>
  int Agreed(Read read, std::string& agreed, bool readingsMove = false);
  int AgreedCommand(const char* command, std::string& agreed, int timeoutMs = kCommandTimeoutMs,
                    bool readingsMove = false) {
    return Agreed([&] { return Command(command, timeoutMs); }, agreed, readingsMove);
  }
  const std::string& Reply() const { return link_.ReplyText(); }
  int Who(int selector, const std::string& reply) { return ParseWhoField(value_, selector, reply); }
  int Value(int selector, const std::string& reply, int n = 1) { return ParseProgramValue(value_, selector, reply, n); }
  const std::string& Text() const { return value_.Text(); }

  int Identify();
  int StartFile();
  int WriteSiteAndTrace();
  int WriteListings();
  int WritePrimaryDevice();
  int WriteStatusAndSoftware();
  int WriteTemplate();
  int ReadChannelList();
  int ReadChannel(int index);
  void CheckFile() {
    if (stream_ && stream_->WriteFailed()) throw FileFailure{};
  }
  // Ends the run's hold on its temporary file, which goes with it: a file that was named
  // keeps its name.
  void Discard() {
    if (stream_) stream_->Close();
    stream_.reset();
    temp_.reset();
    path_ = {};
  }

  InstrumentLink& link_;
  int allData_;
  ReplyBuffer value_;
  std::string date_, time_, serial_, model_;
  std::string who_;     // the identity ("?FAWHO")
  std::string memory_;  // the memory listing ("?FAMEM")
  LoggerType loggerType_ = 0;
  long siteId_ = 0;
  int year_ = 0;
  int programVersion_ = -1;
  std::vector<int> channelTypes_;
  // where the file goes, and its name's "MMDDhhmm"
  platform::FilePath dir_;
  std::string base_;
  std::unique_ptr<platform::PrivateTempFile> temp_;
  platform::FilePath path_;  // the file being written, under its temporary name
  std::unique_ptr<SiteFileStream> stream_;
};

template <class Read>
int WholeDownload::Agreed(Read read, std::string& agreed, bool readingsMove) {
  std::vector<std::string> readings;
  for (int n = 0; n < kMaxReadings; ++n) {
    if (n > 0) Pause(kCommandPauseMs);
    if (int r = read(); r != 0) return r;
    if (std::find(readings.begin(), readings.end(), Reply()) != readings.end()) {
      agreed = Reply();
      return 0;
    }
    readings.push_back(Reply());
  }
  // A live instrument's readings and clock move between two requests, so its status may
  // never read the same twice. Its lines and words still must: the newest reading that
  // has the shape of the one before it is taken.
  if (readingsMove) {
    for (size_t k = readings.size() - 1; k > 0; --k) {
      if (SameShapeApartFromNumbers(readings[k], readings[k - 1])) {
        agreed = readings[k];
        return 0;
      }
    }
  }
  return RC_TRANSFER_ERROR;
}

int WholeDownload::Identify() {
  LoggerType type = 0;
  if (int r = IdentifyLogger(type); r != 0) return r;
  Pause(kCommandPauseMs);
  WaitingLine(LANG_ID_REQUESTED);
  if (int r = AgreedCommand("?FAWHO", who_); r != 0) return r;
  const std::string& reply = who_;

  // The identity must name the model that identification found, and a site id of digits.
  if (Who(WHO_MODEL, reply) != 0) return RC_FIELD_NOT_FOUND;
  LoggerType named = 0;
  if (!ModelOfWhoField(Text(), named) || named != type) return RC_TRANSFER_ERROR;
  loggerType_ = type;
  if (Who(WHO_STATUS, reply) != 0) return RC_FIELD_NOT_FOUND;
  if (!AllDigits(Text()) || Text().size() > 8) return RC_TRANSFER_ERROR;
  siteId_ = LeadingNumber(Text());
  switch (SetSiteSubDir(platform::WinText(Text()))) {
    case 0:
      break;
    case 3:
      ShowMessage(LangText(LANG_INVALID_DIRECTORY), true, ICON_EXCLAMATION);
      return RC_DATA_DIR_ERROR;
    default:
      ShowMessage(LangText(LANG_CANNOT_CREATE_SITE_DIR), true, ICON_EXCLAMATION);
      return RC_DATA_DIR_ERROR;
  }
  OkLine();

  if (Who(WHO_DATE, reply) != 0) return RC_FIELD_NOT_FOUND;
  date_ = Text();
  if (Who(WHO_TIME, reply) != 0) return RC_FIELD_NOT_FOUND;
  time_ = Text();
  if (Who(WHO_NUMBER, reply) != 0) return RC_FIELD_NOT_FOUND;
  serial_ = Text();
  // The file's name is made of these: a date, time or serial number that cannot give
  // "MMDDhhmm.nnn" is as good as missing.
  if (!DigitsAt(date_, {0, 1, 3, 4, 6, 7}) || !DigitsAt(time_, {0, 1, 3, 4}) || serial_.size() < 3)
    return RC_FIELD_NOT_FOUND;
  if (date_.size() != 8 || date_[2] != '/' || date_[5] != '/' || time_.size() != 5 || time_[2] != ':')
    return RC_TRANSFER_ERROR;
  serial_.resize(3);
  year_ = TwoDigits(date_, 6);
  return 0;
}

int WholeDownload::StartFile() {
  // The file grows under a temporary name in its directory and is named only when whole,
  // so a run cut short leaves nothing that the merge or the browser could take for a
  // download.
  GetSiteDataDir(dir_);
  base_ = date_.substr(0, 2) + date_.substr(3, 2) + time_.substr(0, 2) + time_.substr(3, 2);
  if (dir_.empty()) throw FileFailure{};
  temp_ = std::make_unique<platform::PrivateTempFile>(dir_, "download");
  if (!temp_->Ok()) throw FileFailure{};
  path_ = temp_->Path();
  stream_ = std::make_unique<SiteFileStream>(path_, SiteFileStream::CREATE);
  if (stream_->OpenError() != 0) throw FileFailure{};
  return 0;
}

int WholeDownload::WriteSiteAndTrace() {
  const std::string& reply = who_;
  const std::string& base = base_;

  stream_->WriteField(SF_SIGNATURE, std::string(7, ' '));
  stream_->WriteField(SF_VERSION, 5);
  stream_->WriteField(SF_YEAR, year_);
  if (int r = Who(WHO_STATUS, reply); r != 0) return r;
  stream_->WriteField(SF_SITE_ID, Text());
  if (int r = Who(WHO_LOCATION, reply); r != 0) return r;
  stream_->WriteField(SF_LOCATION, Text());
  if (int r = Who(WHO_MODEL, reply); r != 0) return r;
  model_ = Text().substr(0, kMaxModelText);
  // The serial number keeps the instrument's three characters whatever extension the
  // file had to take.
  stream_->WriteField(SF_SERIAL, base + serial_);
  CheckFile();
  return 0;
}

int WholeDownload::WriteListings() {
  struct Listing {
    int slot;
    const char* command;
    int field;
  };
  static const Listing kListings[] = {
      {LANG_SETTINGS_REQUESTED, "?PGM", SF_PROGRAM},
      {LANG_EVENTS_REQUESTED, "?EVENTS", SF_EVENTS},
      {LANG_SAMPLES_REQUESTED, "?SAMP", SF_HISTORY},
  };
  for (const Listing& l : kListings) {
    Pause(kCommandPauseMs);
    WaitingLine(l.slot);
    std::string listing;
    if (int r = AgreedCommand(l.command, listing); r != 0) return r;
    stream_->WriteField(l.field, listing);
    OkLine();
    CheckFile();
  }
  return 0;
}

int WholeDownload::WritePrimaryDevice() {
  Pause(kCommandPauseMs);
  WaitingLine(LANG_MEMORY_REQUESTED);
  if (int r = AgreedCommand("?FAMEM", memory_); r != 0) return r;
  OkLine();
  const std::string& reply = memory_;

  int r = Value(PV_PRIM_TYPE, reply);
  if (r == RC_NO_PRIMARY_DEVICE) {
    stream_->BeginPrimaryDevice(-1);
    CheckFile();
    return 0;
  }
  if (r != 0) return r;
  if (!AllDigits(Text())) return RC_TRANSFER_ERROR;
  const int type = int(LeadingNumber(Text()));
  stream_->BeginPrimaryDevice(int16_t(type));

  if (int e = Value(PV_PRIM_PARAMS, reply); e != 0) return e;
  float params[6];
  ParseSixFloats(Text(), params);
  stream_->WriteDeviceParams(params);

  if (IsTableDeviceType(PrimaryDeviceOf(type))) {
    if (int e = Value(PV_HEADFLOW, reply); e != 0) return e;
    float heads[kHeadFlowPairs], flows[kHeadFlowPairs];
    ParseHeadFlowTable(Text(), heads, flows);
    stream_->WriteHeadFlowTable(heads, flows);
    if (int e = Value(PV_HEAD_UNITS, reply); e != 0) return e;
    stream_->WriteU16(uint16_t(LeadingNumber(Text())));
    if (int e = Value(PV_FLOW_UNITS, reply); e != 0) return e;
    stream_->WriteU16(uint16_t(LeadingNumber(Text())));
  }

  if (int e = Value(PV_CH12_UNITS, reply); e != 0) return e;
  stream_->WriteU16FromText(Text());

  // The device's set points are kept as whole numbers.
  struct SetPointFields {
    int selector, onField, valueField;
  };
  static const SetPointFields kSetPoints[] = {{6, SF_HIGH_ON, SF_HIGH}, {7, SF_LOW_ON, SF_LOW}};
  for (const SetPointFields& s : kSetPoints) {
    if (int e = Value(s.selector, reply); e != 0) return e;
    if (!Text().empty() && Text()[0] == 'N') {
      stream_->WriteField(s.onField, 0);
      stream_->WriteField(s.valueField, 0);
    } else {
      stream_->WriteField(s.onField, 1);
      stream_->WriteField(s.valueField, float(std::trunc(std::atof(Text().c_str()))));
    }
  }

  if (int e = Value(PV_LEVEL_CONV, reply); e != 0) return e;
  stream_->WriteField(SF_LEVEL_CONVERSION, float(std::atof(Text().c_str())));
  if (int e = Value(PV_VEL_CONV, reply); e != 0) return e;
  stream_->WriteField(SF_VELOCITY_CONVERSION, float(std::atof(Text().c_str())));
  CheckFile();
  return 0;
}

int WholeDownload::WriteStatusAndSoftware() {
  Pause(kCommandPauseMs);
  WaitingLine(LANG_STATUS_REQUESTED);
  std::string status;
  if (int r = AgreedCommand("?CURR", status, kStatusTimeoutMs, true); r != 0) return r;
  // A status that names the site must name the identity's site.
  if (const long site = StatusSiteId(status); site != -1 && site != siteId_) return RC_TRANSFER_ERROR;
  stream_->WriteField(SF_STATUS, status);
  OkLine();

  stream_->WriteField(SF_SUPPORT, 4);
  stream_->WriteField(SF_FILE_VERSION, 5.8f);
  stream_->WriteField(SF_DOWNLOAD_TYPE, 1);
  // An instrument that does not tell its program version still downloads, without a
  // template.
  programVersion_ = -1;
  std::string version;
  if (Agreed([&] { return link_.QueryProgramVersion(); }, version) == 0) {
    ParseVersionOrLength(value_, version, 0);
    if (!AllDigits(Text())) return RC_TRANSFER_ERROR;
    programVersion_ = int(LeadingNumber(Text()));
  }
  stream_->WriteField(SF_TEMPLATE_VERSION, programVersion_);
  stream_->WriteField(SF_LOGGER_TYPE, loggerType_);
  CheckFile();
  return 0;
}

int WholeDownload::WriteTemplate() {
  if (programVersion_ == -1) {
    stream_->WriteField(SF_TEMPLATE, std::string_view());
    CheckFile();
    return 0;
  }
  WaitingLine(LANG_TEMPLATE_REQUESTED);
  uint32_t length = 0;
  if (int r = link_.ReadWholeProgram(length); r != 0) return r;
  // The bytes come protected by the transfer, the announced length does not: it must be
  // the length the program's own block lengths give, and the packed size of its revision
  // where that is known.
  const std::string& program = Reply();
  const int packed = PackedSize(programVersion_);
  if (length != 8 + uint64_t(ProgramWord(program, 0)) + ProgramWord(program, 4) ||
      ((programVersion_ == 1 || programVersion_ == 2) && length != uint32_t(packed)))
    return RC_TRANSFER_ERROR;
  OkLine();
  stream_->WriteField(SF_TEMPLATE, program);
  CheckFile();
  return 0;
}

int WholeDownload::ReadChannelList() {
  WaitingLine(LANG_MEMORY_REQUESTED);
  OkLine();
  Ui().EnableActivityGauge();
  const std::string& reply = memory_;
  if (int r = Value(PV_CHANNEL_COUNT, reply); r != 0) return r;
  const long count = LeadingNumber(Text());
  // The list holds at most 24 channels; a count outside that is no count at all.
  if (count < 0 || count > kMaxChannelList) return DEC_CHANNEL_COUNT_MISSING;
  // The count must be the listing's number of channel blocks, each with a number.
  if (Text().size() != 2 || !AllDigits(Text()) || count != ChannelBlocks(reply)) return RC_TRANSFER_ERROR;
  stream_->BeginChannels(uint16_t(count));
  channelTypes_.clear();
  for (int n = 1; n <= count; ++n) {
    if (Value(PV_CHANNEL_ID, reply, n) != 0 || !AllDigits(Text())) return RC_TRANSFER_ERROR;
    channelTypes_.push_back(int(LeadingNumber(Text())));
  }
  CheckFile();
  return 0;
}

int WholeDownload::ReadChannel(int index) {
  const int type = channelTypes_[size_t(index)];
  std::string name;
  CopyChannelTypeName(type, name);
  Ui().AddActivityLine(std::string(LangText(LANG_FETCHING_DATA)) + ": " + name);

  const std::string id = std::to_string(type);
  if (int r = allData_ ? link_.SendFadatcCommand(id.c_str()) : link_.SendLstdatcCommand(id.c_str()); r != 0) return r;
  const std::string reply = Reply();

  // The header's settings must be those the memory listing gave the channel.
  if (ChannelSettings(reply, 1) != ChannelSettings(memory_, index + 1)) return RC_TRANSFER_ERROR;
  ChannelHeader h;
  if (int r = Value(PV_CHANNEL_ID, reply); r != 0) return r;
  if (!AllDigits(Text()) || LeadingNumber(Text()) != type) return RC_TRANSFER_ERROR;
  h.channelType = int16_t(LeadingNumber(Text()));
  if (int r = Value(PV_INTERVAL, reply); r != 0) return r;
  if (!AllDigits(Text()) || LeadingNumber(Text()) <= 0 || LeadingNumber(Text()) > UINT16_MAX) return RC_TRANSFER_ERROR;
  h.logInterval = uint16_t(LeadingNumber(Text()));
  if (int r = Value(PV_UNITS, reply); r != 0) return r;
  h.unitCode = UnitFromValue(Text());
  if (int r = Value(PV_SET_LOW, reply); r != 0) return r;
  SetPoint(Text(), h.highSetPointOn, h.highSetPoint);
  if (int r = Value(PV_SET_HIGH, reply); r != 0) return r;
  SetPoint(Text(), h.lowSetPointOn, h.lowSetPoint);
  if (int r = Value(PV_POINT_COUNT, reply); r != 0) return r;
  if (!AllDigits(Text())) return RC_TRANSFER_ERROR;
  const unsigned long long points = std::strtoull(Text().c_str(), nullptr, 10);
  if (points == 0) return RC_NO_LOGGED_DATA;
  // Four bytes a point must stay addressable by the file's 32-bit offsets.
  if (points > UINT32_MAX / 4) return DEC_POINT_COUNT_MISSING;
  h.pointCount = uint32_t(points);
  if (int r = Value(PV_START, reply); r != 0) return r;
  if (!ParseStamp(Text(), h.startMonth, h.startDay, h.startYear, h.startHour, h.startMinute)) return DEC_START_MISSING;
  if (int r = Value(PV_END, reply); r != 0) return r;
  if (!ParseStamp(Text(), h.endMonth, h.endDay, h.endYear, h.endHour, h.endMinute)) return DEC_END_MISSING;
  // The points fill the span from the first to the last at the interval.
  const int64_t span = StampMinutes(h.endMonth, h.endDay, h.endYear, h.endHour, h.endMinute) -
                       StampMinutes(h.startMonth, h.startDay, h.startYear, h.startHour, h.startMinute);
  if (span != int64_t(points - 1) * h.logInterval) return RC_TRANSFER_ERROR;

  TransferGaugeBlocks = int32_t(points * 4 / 1024 + 2);
  stream_->WriteChannelHeader(h);
  CheckFile();
  Pause(kBeforeTransferPauseMs);
  // The values are appended to the file by the transfer itself.
  stream_->Close();
  CheckFile();
  if (int r = link_.ReceiveFile(path_, h.pointCount, true); r != 0) return r;
  link_.ReadReplyLine(kClosingLineTimeoutMs);
  OkLine();
  if (stream_->PatchNextChannelOffset(path_) != 0) throw FileFailure{};
  CheckFile();
  return 0;
}

int WholeDownload::Run(platform::FilePath& path) {
  if (int r = Identify(); r != 0) return r;
  try {
    StartFile();
    int result = WriteSiteAndTrace();
    if (result == 0) result = WriteListings();
    if (result == 0) result = WritePrimaryDevice();
    if (result == 0) result = WriteStatusAndSoftware();
    if (result == 0) result = WriteTemplate();
    if (result == 0) result = ReadChannelList();
    const int count = int(channelTypes_.size());
    if (result == 0 && count != 0) {
      TransferGaugeBase = 0;
      TransferGaugeSpan = 100 / count;
      Ui().SetActivityGauge(0);
    }
    for (int i = 0; result == 0 && i < count; ++i) {
      result = ReadChannel(i);
      if (result != 0) break;
      TransferGaugeBase = (100 / count) * (i + 1);
      Pause(kAfterChannelPauseMs);
    }
    if (result != 0) return result;  // the destructor removes the file

    stream_->WriteField(SF_SIGNATURE, kSiteFileSignature);
    Ui().SetActivityGauge(100);
    stream_->Close();
    CheckFile();
    if (PublishDownloadFile(path_, dir_, base_, serial_, path) != 0) throw FileFailure{};
  } catch (const FileFailure&) {
    CurrentMessageUi().Message(LangText(LANG_UNKNOWN_ERROR), LangText(LANG_DOWNLOAD_EXCEPTION), false, 0);
    return RC_TRANSFER_ERROR;
  } catch (const std::exception&) {
    CurrentMessageUi().Message(LangText(LANG_UNKNOWN_ERROR), LangText(LANG_DOWNLOAD_EXCEPTION), false, 0);
    return RC_TRANSFER_ERROR;
  }
  Discard();  // the temporary name goes; the file keeps its own
  return 0;
}

}  // namespace

int PublishDownloadFile(const platform::FilePath& temp, const platform::FilePath& dir, const std::string& base8,
                        const std::string& serial, platform::FilePath& path) {
  for (int k = 0; k <= 99; ++k) {
    char extension[8];
    if (k != 0) std::snprintf(extension, sizeof extension, "#%02d", k);
    // The name's letters come from the instrument in Windows-1252; the file is named in UTF-8.
    platform::FilePath name;
    if (!platform::FileNameOfText(platform::WinText(base8 + "." + (k == 0 ? serial : std::string(extension))), name))
      return 1;
    const platform::FilePath candidate = dir / name;
    if (!platform::IsPathInside(dir, candidate)) return 1;
    if (platform::PublishTempFile(temp, candidate)) {
      path = candidate;
      return 0;
    }
    if (errno != EEXIST) return 3;
  }
  return 2;
}

int DownloadQxAG(platform::FilePath& path, int allData) {
  if (!CurrentLink()) {
    LoggerType type = 0;
    return IdentifyLogger(type);  // reports the missing link
  }
  WholeDownload run(*CurrentLink(), allData);
  return run.Run(path);
}
