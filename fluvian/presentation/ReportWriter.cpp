/*
 * Turns one stored site file into a paged text report. The constructor opens and checks the file
 * once and loads the program, primary device and channel headers; each Generate call then works on
 * its own copy of that channel table. A single walk over the report span, minute by minute, feeds
 * values and computed flows into per-slot statistics and interval sums, from which data rows and
 * the daily, monthly and span tables are printed. The three flows sit after the logged channels,
 * in the slot arrays as in the caller's channel records. Text gathers in a buffer and reaches the
 * destination only by a final commit.
 */
#include "fluvian/presentation/ReportWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "fluvian/presentation/ReportFlow.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/InstrumentModels.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ReplyText.h"
#include "fluvian/shell/Support.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/PackedProgram.h"
#include "fluvian/sitedata/PrimaryDeviceTypes.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "fluvian/sitedata/Units.h"
#include "platform/system/Files.h"
#include "platform/system/TextFormat.h"

namespace {

// Each is the place of a 4-byte file position, not of the text itself: ReadTextBlock follows the
// position to a 4-byte length and the text behind it.
constexpr int32_t kEntryPgm = 28, kEntryEvt = 32, kEntryHist = 36, kEntryStatus = 44;
// Minutes. Each choice divides 60 evenly, so intervals end on the same minutes of every hour.
constexpr int kAveragingChoices[11] = {1, 2, 3, 5, 6, 10, 12, 15, 20, 30, 60};
// The two logged types treated apart in the tables: rain is summed instead of averaged, and pH
// gets no average.
constexpr int kRainType = ChannelCode(ChannelType::Rain), kPhType = ChannelCode(ChannelType::Ph);
// Counted in floats, so one block is 8192 bytes.
constexpr int kValuesPerRead = 2048;

DateTime StartOf(const ChannelHeader& h) {
  return DateTime(h.startMonth, h.startDay, h.startYear, h.startHour, h.startMinute);
}
DateTime EndOf(const ChannelHeader& h) { return DateTime(h.endMonth, h.endDay, h.endYear, h.endHour, h.endMinute); }

// Minutes from a to b, negative when b is earlier.
int64_t SignedMinutes(const DateTime& a, const DateTime& b) {
  // The earlier time goes first in both calls; the sign is put back here. From 10:00 to 09:45 the
  // result is -15.
  if (IsEarlier(b, a)) return -int64_t(MinutesBetween(b, a));
  return int64_t(MinutesBetween(a, b));
}

bool ValidTime(uint16_t month, uint16_t day, uint16_t hour, uint16_t minute) {
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59;
}

// Without a space find gives npos, and the whole text comes back.
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

using platform::Format;

std::string Cut(const std::string& text, size_t n) { return text.size() > n ? text.substr(0, n) : text; }

// Hands what would be shown in a message window to the report's sink.
class SinkMessageUi : public MessageUi {
 public:
  // Keeps a reference, not a copy, so the sink must outlive this object. ReportWriter passes its
  // own messages_ member.
  explicit SinkMessageUi(const ReportMessageSink& sink) : sink_(sink) {}
  void Message(const std::string&, const std::string& text, bool, int) override { sink_(text); }
  // A sink cannot answer, so the text is handed over like a message and the reply is No.
  int Question(const std::string&, const std::string& text, bool) override {
    sink_(text);
    return ANSWER_NO;
  }

 private:
  const ReportMessageSink& sink_;
};

}  // namespace

// The field is zeroed first so that a shorter name leaves nothing of the old one behind. A name
// that fills the field has no closing zero, so a reader must also stop at the field's size.
void ChannelSummary::SetName(const std::string& text) {
  std::memset(name, 0, sizeof name);
  std::memcpy(name, text.data(), std::min(text.size(), sizeof name));
}

// Changes the first dot alone: "12.5" becomes "12,5".
void DecimalComma(std::string& text) {
  size_t dot = text.find('.');
  if (dot != std::string::npos) text[dot] = ',';
}

// A number too wide for its column becomes stars instead of being cut, since a cut number would
// read as a wrong one: "12345.67" in width 6 gives "******". A negative width sets no bound.
void FitToColumn(std::string& text, int width) {
  if (width >= 0 && text.size() > size_t(width)) text.assign(size_t(width), '*');
}

// A file that is there but cannot be opened for reading counts as absent.
int ReportFileExists(const platform::FilePath& path) {
  FILE* f = platform::OpenRegularStream(path, "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

// Reads one channel's values in order, a block at a time.
class ReportWriter::ChannelCursor {
 public:
  // Reads nothing yet. The stream is shared by the cursors of one pass and stays the caller's to
  // close; it may be null, and Next then reports no value.
  void Start(FILE* file, uint64_t offset, uint32_t count) {
    file_ = file;
    offset_ = offset;
    remaining_ = count;
    pos_ = have_ = 0;
  }
  // False when the channel holds no further value or the file ends early.
  bool Next(float& value) {
    // The file is touched only when the block in memory is used up. 5000 values arrive as blocks
    // of 2048, 2048 and 904.
    if (pos_ == have_) {
      if (remaining_ == 0 || !file_) return false;
      size_t want = std::min<uint64_t>(remaining_, kValuesPerRead);
      // The other cursors move the same stream, so its position has to be set again before each
      // block.
      if (std::fseek(file_, long(offset_), SEEK_SET) != 0) return Stop();
      size_t got = std::fread(buffer_, sizeof(float), want, file_);
      if (got == 0) return Stop();
      // Counts what really arrived, so after a short read the next block goes on right behind it.
      offset_ += got * sizeof(float);
      remaining_ -= uint32_t(got);
      have_ = got;
      pos_ = 0;
    }
    value = buffer_[pos_++];
    return true;
  }

 private:
  // With remaining_ at zero, later calls return false at once and do not try the file again.
  bool Stop() {
    remaining_ = 0;
    pos_ = have_ = 0;
    return false;
  }
  FILE* file_ = nullptr;
  uint64_t offset_ = 0;
  uint32_t remaining_ = 0;
  size_t pos_ = 0, have_ = 0;
  float buffer_[kValuesPerRead];
};

// The order of the steps matters: fileSize_ must be known before the channel headers are checked
// against it, and the program must be loaded before LoadPrimaryDevice compares the stored device
// with it. Nothing is thrown for a bad file here; the outcome is kept in readable_, damaged_ and
// unreadableReason_, which Generate turns into an error.
ReportWriter::ReportWriter(const platform::FilePath& path, ReportMessageSink messages)
    : path_(path), messages_(std::move(messages)) {
  if (messages_) sinkUi_ = std::make_unique<SinkMessageUi>(messages_);
  stream_ = std::make_unique<SiteFileStream>(path_, SiteFileStream::READ);
  struct stat st {};
  // Device and inode numbers are kept so that OpenOutput can recognise this file under another
  // path.
  if (::stat(path_.c_str(), &st) == 0) {
    fileSize_ = uint64_t(st.st_size);
    identified_ = true;
    siteDevice_ = uint64_t(st.st_dev);
    siteInode_ = uint64_t(st.st_ino);
  }
  // Stops at the first check that fails, so the signature and channel list are looked at only once
  // the file is open.
  readable_ = stream_->OpenError() == 0 && stream_->CheckSignature() == 0 && stream_->HasChannelList();
  if (stream_->OpenError())
    unreadableReason_ = stream_->OpenReason();
  else if (!readable_)
    unreadableReason_ = "not a site file, or cut short before its channel list";
  stats_ = std::make_unique<Slot[]>(kReportSlots);
  program_ = std::make_unique<PackedProgram>();
  if (readable_ && program_->LoadFromSiteFile(*OpenSiteTemplateStream(path_)) == 0) programLoaded_ = true;
  if (readable_) {
    deviceLoaded_ = LoadPrimaryDevice() == 0;
    hasData_ = HasLoggedData();
    // Headers are checked only when there is data. Damage does not end the construction; it makes
    // Generate refuse the file.
    if (hasData_ && LoadChannels() != 0) damaged_ = true;
    if (damaged_) unreadableReason_ = "a channel's header is damaged";
  }
}

ReportWriter::~ReportWriter() = default;

// With a sink the text goes there and no window is shown; without one it appears in a message
// window.
void ReportWriter::ShowReportMessage(const std::string& text) {
  if (messages_)
    messages_(text);
  else
    ShowMessage(text, true, ICON_EXCLAMATION);
}

// Returns false with a reason ready to show. The checks come before the output file object is
// made, so a refused destination is left as it was.
bool ReportWriter::OpenOutput(const platform::FilePath& path, std::string& reason) {
  // The destination is looked at, never opened: a report is never written over its own
  // site file, nor in place of anything that is not a regular file.
  struct stat st {};
  // A destination that does not exist yet fails here and skips both checks; Open then decides
  // whether it can be created.
  if (::stat(path.c_str(), &st) == 0) {
    // Compares identity instead of path text, so a link to the site file, or its path spelled
    // another way, is caught too.
    if (identified_ && uint64_t(st.st_dev) == siteDevice_ && uint64_t(st.st_ino) == siteInode_) {
      reason = "the report cannot be written into its own site file";
      return false;
    }
    if (!platform::RegularFileOrMissing(path, &reason)) return false;
  }
  out_ = std::make_unique<platform::AtomicFile>(path);
  // Cleared so that an error left by an earlier call is not given as the reason of this one.
  errno = 0;
  if (out_->Open()) return true;
  reason = errno ? std::strerror(errno) : "the file could not be created";
  // Flush takes a null out_ to mean that there is nowhere to write.
  out_.reset();
  return false;
}

// Hands the code back so that a caller can report and return in one statement.
int ReportWriter::Fail(int code, const platform::FilePath& path, const std::string& reason) {
  ShowReportMessage(FileErrorText(GetErrorText(code), path, reason));
  return code;
}

void ReportWriter::ShowReportError(int code) {
  if (messages_)
    messages_(GetErrorText(code));
  else
    ShowErrorMessage(code, true);
}

// Combines two sources. The site file gives type, parameters and, for a table device, the table
// with its units. If the loaded program describes the same device, its parameters and units then
// replace those. A nonzero return leaves deviceLoaded_ false.
int ReportWriter::LoadPrimaryDevice() {
  device_ = ReportDevice();
  ReportFlow::ClearTable(device_.table);
  const int16_t stored = stream_->ReadDeviceType();
  if (stored == kNoStoredDevice) return RC_NO_PRIMARY_DEVICE;
  const PrimaryDevice type = PrimaryDeviceOf(stored);
  float p[6] = {};
  if (!stream_->ReadDeviceParams(p)) return RC_NO_PRIMARY_DEVICE;
  uint16_t units[6] = {};
  // The stored parameters are read without unit codes, so these are filled in from the device
  // type.
  DeviceParameterUnits(type, p, units);
  device_.type = stored;
  for (int i = 0; i < 6; ++i) {
    device_.params[i] = p[i];
    device_.units[i] = units[i];
  }
  const bool table = IsTableDeviceType(type);
  if (table) {
    uint16_t head = 0, flow = 0;
    if (!stream_->ReadHeadFlowTable(device_.table) || !stream_->ReadTableUnits(head, flow)) {
      // Goes back to a blank record, so that no type stays behind without its table.
      device_ = ReportDevice();
      return RC_NO_PRIMARY_DEVICE;
    }
    if (head == 0 && flow == 0) {
      // The table was stored without its units by an old version of the program.
      ShowReportMessage(LangText(LANG_OLD_VERSION_FATAL));
      return RC_NO_PRIMARY_DEVICE;
    }
    device_.headUnits = head;
    device_.flowUnits = flow;
  }
  // Values and units are taken over together; a parameter from one source with the unit from the
  // other would describe a different device.
  if (programLoaded_ && SameDevice(type, device_.params, PrimaryDeviceOf(program_->PrimaryDev), program_->Args)) {
    for (int i = 0; i < 6; ++i) {
      device_.params[i] = program_->Args[i];
      device_.units[i] = program_->ArgUnits[i];
    }
    if (table) {
      // The point count comes from the program alone; the table read from the site file brings
      // none here.
      device_.pointCount = program_->HFTablePoints;
      device_.headUnits = program_->HFTableHeadUnits;
      device_.flowUnits = program_->HFTableFlowUnits;
    }
  }
  return 0;
}

// The first logged type that is found settles the answer: if it has no points the site counts as
// having no data, and later types are not looked at.
bool ReportWriter::HasLoggedData() {
  if (stream_->ReadChannelCount() == 0) return false;
  for (int16_t t = kFirstLoggedChannelType; t <= kLastLoggedChannelType; ++t) {
    ChannelHeader h;
    if (stream_->FindChannel(t, h) == 0) return h.pointCount > 0;
  }
  return false;
}

// The checks protect later arithmetic. AlignChannels divides by the log interval and
// LoggedDataPass takes remainders by it, so zero must not get through.
bool ReportWriter::ChannelDamaged(const ChannelHeader& h) const {
  if (h.logInterval == 0) return true;
  if (!ValidTime(h.startMonth, h.startDay, h.startHour, h.startMinute)) return true;
  if (!ValidTime(h.endMonth, h.endDay, h.endHour, h.endMinute)) return true;
  // Worked out in 64 bits so that a large count cannot wrap round. 250 values at offset 1000 end
  // at 2000, which fits a file of 2000 bytes but not one of 1999.
  return uint64_t(h.dataOffset) + 4ull * h.pointCount > fileSize_;
}

// Fills one summary per listed channel and one shared entry per type. Trouble with one channel
// sets the return value to 1 but does not stop the loop, so the others are still filled.
int ReportWriter::LoadChannels() {
  const uint16_t count = stream_->ReadChannelCount();
  const std::vector<int16_t> types = stream_->ReadChannelTypes();
  // The channel count is kept in 16 signed bits.
  channelCount_ = int16_t(std::min<int>(count, 0x7FFF));
  // The three extra records are the flows, which follow the logged channels.
  summaries_.assign(size_t(channelCount_) + 3, ChannelSummary());
  // A type list shorter than the stated count means that the file is damaged.
  int rc = types.size() < size_t(channelCount_) ? 1 : 0;
  for (size_t i = 0; i < types.size() && i < size_t(channelCount_); ++i) {
    const int16_t t = types[i];
    ChannelSummary& s = summaries_[i];
    s.channelType = t;
    // A type out of range would index past channels_. Its summary keeps the type and otherwise
    // stays at its defaults.
    if (t < 0 || t > kLastLoggedChannelType) continue;
    ChannelEntry& e = channels_[t];
    // A second channel of a type shares the entry of the first, which a search finds.
    if (!e.present) {
      if (stream_->FindChannel(t, e.header) != 0) {
        rc = 1;
        continue;
      }
      if (ChannelDamaged(e.header)) rc = 1;
      e.present = 1;
      e.unitCode = MapChannelUnitCode(e.header.unitCode);
    }
    s.unitCode = e.unitCode;
    s.start = StartOf(e.header);
    s.end = EndOf(e.header);
    s.logInterval = e.header.logInterval;
  }
  return rc;
}

// The parameter units and the point count are filled only when the program is loaded; otherwise
// those fields keep what the caller put there. A table device gets its head and flow units either
// way.
int ReportWriter::GetPrimaryDevice(ReportDevice& out, int& programLoaded) const {
  programLoaded = programLoaded_ ? 1 : 0;
  if (!deviceLoaded_) return RC_NO_PRIMARY_DEVICE;
  out.type = device_.type;
  for (int i = 0; i < 6; ++i) out.params[i] = device_.params[i];
  const bool table = IsTableDeviceType(device_.Device());
  if (programLoaded_) {
    for (int i = 0; i < 6; ++i) out.units[i] = device_.units[i];
    if (table) {
      out.headUnits = device_.headUnits;
      out.flowUnits = device_.flowUnits;
      out.pointCount = device_.pointCount;
    }
  }
  if (table) {
    std::memcpy(out.table, device_.table, sizeof out.table);
    if (!programLoaded_) {
      out.headUnits = device_.headUnits;
      out.flowUnits = device_.flowUnits;
    }
  }
  return 0;
}

// Meant for two calls: with null records to learn the count, then with an array of at least that
// many. Name and included mark are not written, nor are the three flow records.
int ReportWriter::GetChannelSummaries(int& count, ChannelSummary* records) const {
  count = channelCount_;
  if (!records) return 0;
  for (int i = 0; i < channelCount_ && size_t(i) < summaries_.size(); ++i) {
    records[i].channelType = summaries_[i].channelType;
    records[i].unitCode = summaries_[i].unitCode;
    records[i].start = summaries_[i].start;
    records[i].end = summaries_[i].end;
    records[i].logInterval = summaries_[i].logInterval;
  }
  return 0;
}

// A choice fits when it is a whole multiple of each present channel's log interval. Channels
// logged every 5 and 15 minutes leave 15, 30 and 60. With no channel present all eleven fit, so
// the array must have room for them.
int ReportWriter::AveragingIntervals(int& count, int intervals[11]) const {
  count = 0;
  for (int choice : kAveragingChoices) {
    bool fits = true;
    for (int t = 0; t < kFirstFlowSlot && fits; ++t) {
      if (!channels_[t].present) continue;
      const int interval = channels_[t].header.logInterval;
      // Zero is tested first because a remainder by zero is undefined; such a channel rules out
      // each choice.
      fits = interval != 0 && choice % interval == 0;
    }
    if (fits) intervals[count++] = choice;
  }
  return 0;
}

// Without a loaded program both outputs stay untouched.
int ReportWriter::GetTotalizerSettings(int& unitCode, int& multiplier) const {
  if (!programLoaded_) return RC_RPALL_UNANSWERED;
  unitCode = program_->TotalizerFlowUnits;
  multiplier = program_->TotalizerFlowMultiplier;
  return 0;
}

int ReportWriter::GetSiteLocation(std::string& out) {
  out = stream_->ReadLocation();
  return 0;
}

// The computed flows show as many decimals as a level.
int ReportWriter::Decimals(int slot) const {
  return ChannelTypeClass(slot >= kFirstFlowSlot ? ChannelCode(ChannelType::Level1) : slot);
}

// With four logged channels the flow records are 4, 5 and 6. The null tests allow a report that
// comes without channel records.
bool ReportWriter::FlowIncluded(int k) const {
  return settings_ && settings_->channels && settings_->channels[channelCount_ + k].included != 0;
}

// Follows the position stored at entryOffset to a length and that many bytes of text, of which at
// most limit are read. Returns false, with out empty, on a missing block, a failed read or an
// empty text.
bool ReportWriter::ReadTextBlock(int32_t entryOffset, std::string& out, size_t limit) {
  out.clear();
  FILE* f = platform::OpenRegularStream(path_, "rb");
  if (!f) return false;
  int32_t at = -1;
  uint32_t length = 0;
  // Each number is checked against the file size before it is used. The length in particular is
  // tested before out is resized, so a damaged one cannot ask for more memory than the file is
  // long. A position of zero or below means no block.
  bool ok = std::fseek(f, entryOffset, SEEK_SET) == 0 && std::fread(&at, 4, 1, f) == 1 && at > 0 &&
            uint64_t(at) + 4 <= fileSize_ && std::fseek(f, at, SEEK_SET) == 0 && std::fread(&length, 4, 1, f) == 1 &&
            length > 0 && uint64_t(at) + 4 + length <= fileSize_;
  if (ok) {
    out.resize(std::min<size_t>(length, limit));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    // The text ends at its first zero byte, even when the stored length goes on.
    out.resize(strnlen(out.c_str(), out.size()));
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok && !out.empty();
}

// Each line feed goes out as carriage return and line feed. The size is tested after the whole
// piece is added, so the buffer can pass 65536 bytes before it is written; Generate reserves twice
// that.
void ReportWriter::Emit(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') outBuffer_.push_back('\r');
    outBuffer_.push_back(text[i]);
  }
  if (outBuffer_.size() >= (1u << 16)) Flush();
}

// A failed write is only noted here. Generate looks at writeFailed_ at the end and then does not
// commit, so the report is not cut off in the middle of a table.
void ReportWriter::Flush() {
  if (!out_ || outBuffer_.empty()) return;
  if (!out_->Write(outBuffer_)) writeFailed_ = true;
  outBuffer_.clear();
}

// Date and time take 11 characters each, which makes the same 22 as the label column of the
// tables, so that headings and values line up.
void ReportWriter::BuildFixedHeadings(std::string& line1, std::string& line2) const {
  const int w = settings_->columnWidth;
  line1 = Format("%-*s%-*s", 11, LangText(LANG_DATE), 11, LangText(LANG_TIME));
  line2 = Format("%*s", 22, " ");
  const int records = channelCount_ + 3;
  for (int i = 0; i < records; ++i) {
    const ChannelSummary& r = settings_->channels[i];
    if (!r.included) continue;
    // A flow gets a heading only if its calculator was made, so CreateFlowCalculators has to run
    // before this.
    if (i >= channelCount_) {
      if (!flowValid_[i - channelCount_]) continue;
    } else if (r.channelType < 0 || r.channelType > kLastLoggedChannelType || !work_[r.channelType].selected) {
      continue;
    }
    line1 += Format("%*s", w, r.Name().c_str());
    line2 += Format("%*s", w, ("(" + UnitAbbreviation(uint16_t(r.unitCode)) + ")").c_str());
  }
}

// Copies the loaded headers into work_ because AlignChannels moves their start, offset and count.
// The entries in channels_ stay as loaded, and the next report can start from them again.
void ReportWriter::PrepareChannels() {
  columnCount_ = 0;
  for (int t = 0; t < kReportSlots; ++t) work_[t] = WorkEntry();
  for (int t = 0; t < kFirstFlowSlot; ++t) {
    if (!channels_[t].present) continue;
    work_[t].present = 1;
    work_[t].header = channels_[t].header;
    work_[t].unitCode = channels_[t].unitCode;
  }
  for (int i = 0; i < channelCount_ + 3; ++i) {
    const ChannelSummary& r = settings_->channels[i];
    if (!r.included) continue;
    // Counts the marked records, flows included, before it is known whether each will get a
    // column.
    ++columnCount_;
    if (i >= channelCount_) continue;
    const int t = r.channelType;
    if (t < 0 || t > kLastLoggedChannelType || !work_[t].present) continue;
    work_[t].selected = 1;
    work_[t].columnUnit = r.unitCode;
    // One factor does for units that differ by scale alone. Temperatures also differ by an offset
    // (0 degrees C is 32 degrees F), so LoggedDataPass converts them value by value.
    if (!IsTemperatureChannel(t))
      work_[t].factor = float(ConvertUnitsChecked(1.0, uint16_t(work_[t].unitCode), uint16_t(r.unitCode)));
  }
}

// Must run after PrepareChannels, which clears the work_ entries that get their column unit here.
// Once one device is refused, the flows after it are not tried; those already made stay valid, and
// one message is shown for the lot.
void ReportWriter::CreateFlowCalculators() {
  int error = 0;
  bool anyIncluded = false;
  for (int k = 0; k < 3; ++k) {
    flowValid_[k] = 0;
    flows_[k].reset();
    if (!FlowIncluded(k)) continue;
    anyIncluded = true;
    const ReportDevice* d = settings_->flowDevices[k];
    // An included flow without a device is passed over in silence and stays invalid.
    if (error != 0 || !d || d->type == kNoStoredDevice) continue;
    float p[6];
    // Either the parameters are converted from the units they were given in, or they are taken as
    // they stand.
    if (settings_->convertDevice[k]) {
      uint16_t u[6];
      for (int i = 0; i < 6; ++i) u[i] = uint16_t(d->units[i]);
      ConvertDeviceParameters(d->Device(), d->params, u, p, uint16_t(d->headUnits), uint16_t(d->flowUnits), 1);
    } else {
      std::copy(d->params, d->params + 6, p);
    }
    ToEquationFlags(d->Device(), p);
    auto calculator = std::make_unique<ReportFlow>(sinkUi_.get());
    if (calculator->Create(d->Device(), p, d->table) == 0) {
      flows_[k] = std::move(calculator);
      flowValid_[k] = 1;
      work_[kFirstFlowSlot + k].columnUnit = FlowRecord(k).unitCode;
      // The calculators give cubic feet per second; this factor brings the result to the unit of
      // the flow's column.
      flowFactor_[k] = float(ConvertUnitsChecked(1.0, UNIT_CFS, uint16_t(FlowRecord(k).unitCode)));
    } else {
      error = RC_UNKNOWN_PRIMARY_DEVICE;
    }
  }
  if (anyIncluded && error != 0) ShowReportError(RC_UNKNOWN_PRIMARY_DEVICE);
}

// Runs one report from start to end. The settings are used through settings_ by the other methods,
// and some fields are written back: column width, averaging interval, start time and header
// fields. Returns 0 only when the whole text was written and committed.
int ReportWriter::Generate(ReportSettings* settings, bool automatic) {
  if (!settings) return RC_BAD_ARGUMENT;
  if (!readable_ || damaged_) {
    // A site file that cannot be opened is told as such; the result stays "not a site file".
    Fail(stream_->OpenError() ? RC_FILE_OPEN_ERROR : RC_NOT_A_SITE_FILE, path_, unreadableReason_);
    return RC_NOT_A_SITE_FILE;
  }
  settings_ = settings;
  automatic_ = automatic;
  // The channel records are read without a further null test once there is data.
  if (hasData_ && !settings->channels) return RC_BAD_ARGUMENT;
  if (settings->columnWidth < 1) settings->columnWidth = 1;

  commonInterval_ = 0;
  offGridRain_ = 0;
  if (hasData_ && channelCount_ > 0) {
    // Stays at the shared log interval when the channels agree and is zero when they differ.
    commonInterval_ = summaries_[0].logInterval;
    for (int i = 1; i < channelCount_; ++i)
      if (summaries_[i].logInterval != summaries_[0].logInterval) commonInterval_ = 0;
    // Marks a lone rain channel whose values do not fall on multiples of its interval. Logged
    // every 5 minutes from 10:03, 3 % 5 is not 0, so it is off the grid; from 10:10 it would be on
    // it.
    if (channelCount_ == 1 && commonInterval_ != 1 && commonInterval_ != 0 && channels_[kRainType].present &&
        channels_[kRainType].header.startMinute % commonInterval_ != 0)
      offGridRain_ = 1;
  }
  columnCount_ = 0;
  userChoseInterval_ = true;
  if (hasData_) PrepareChannels();
  ComputeLineWidth();
  if (hasData_) CreateFlowCalculators();

  std::string reason;
  // Comes after the argument checks and the setup, so an early return leaves the destination
  // alone.
  if (!OpenOutput(settings->outputPath, reason)) return Fail(RC_FILE_OPEN_ERROR, settings->outputPath, reason);
  writeFailed_ = false;
  outBuffer_.clear();
  outBuffer_.reserve(1u << 17);
  repeatHeadings_ = true;

  if (!automatic)
    WriteLine(CenterText(Format("%s: %s", LangText(LANG_PRODUCT), LangText(LANG_VERSION)), lineWidth_ - 4));

  const uint32_t s = settings->sections;
  if (s & (REPORT_PROGRAM | REPORT_EVENTS | REPORT_HISTORY | REPORT_STATUS)) {
    WriteHeader(0, "", "");
    if (!offGridRain_) {
      if (s & REPORT_PROGRAM) WriteStoredBlock(0);
      if (s & REPORT_EVENTS) WriteStoredBlock(1);
      // An automatic report leaves the stored history out here and writes the sample history after
      // the logged data instead.
      if ((s & REPORT_HISTORY) && !automatic) WriteStoredBlock(2);
      if (s & REPORT_STATUS) WriteCurrentStatus();
    } else if (s & REPORT_PROGRAM) {
      WriteProgramSettings();
    }
  }
  WritePrimaryDevice();
  // A span that ends before it starts holds no minute (the calendar arithmetic would wrap
  // round a whole century).
  if (hasData_ && (s & (REPORT_MONTHLY | REPORT_DAILY | REPORT_DATA | REPORT_SPAN)) &&
      !IsEarlier(settings->endTime, settings->startTime))
    LoggedDataPass();
  if ((s & REPORT_HISTORY) && automatic) WriteSampleHistory();

  // Has to come before writeFailed_ is read, as this last write can fail as well.
  Flush();
  for (auto& f : flows_) f.reset();
  // Cleared before the commit and saved right after it, because releasing out_ may change errno.
  // After an earlier failed write no commit is tried, and the general text is used as the reason.
  errno = 0;
  const bool written = !writeFailed_ && out_->Commit();
  const int error = errno;
  out_.reset();
  if (!written)
    return Fail(RC_FILE_OPEN_ERROR, settings->outputPath,
                error ? std::strerror(error) : "the report could not be written whole");
  return 0;
}

// The mode picks the lines below the title: 0 lists the chosen stored sections, 1 is a day, 2 the
// logged data, 3 a month of one channel, 4 the span and 5 the primary device. Modes 1 and 3 use
// both texts and mode 4 the first; the others ignore them.
void ReportWriter::WriteHeader(int mode, const std::string& text, const std::string& second) {
  if (!(settings_->sections & REPORT_HEADER) || !settings_->header) return;
  ReportHeaderRecord& h = *settings_->header;
  const int width = lineWidth_ - 4;
  WriteLine(std::string(size_t(std::max(lineWidth_ - 3, 0)), '='));
  if ((h.flags & HEADER_TITLE) && !h.title.empty()) WriteLine(CenterText(Cut(h.title, 49), width));
  switch (mode) {
    case 0: {
      std::string joined;
      // Adds a caption only for a chosen section and puts the comma before it, so none is left at
      // the start or the end.
      auto add = [&](uint32_t bit, int slot) {
        if (!(settings_->sections & bit)) return;
        if (!joined.empty()) joined += ", ";
        joined += LangText(slot);
      };
      add(REPORT_PROGRAM, 361);
      add(REPORT_HISTORY, 338);
      add(REPORT_EVENTS, 362);
      add(REPORT_STATUS, 336);
      WriteLine(CenterText(joined, width));
      break;
    }
    case 1:
      WriteLine(CenterText(Format("%s - %s", LangText(LANG_DAY_REPORT), text.c_str()), width));
      WriteLine(CenterText(second, width));
      break;
    case 2:
      WriteLine(CenterText(LangText(LANG_LOGGED_DATA), width));
      break;
    case 3:
      WriteLine(CenterText(Format("%s - %s", LangText(LANG_MONTH_REPORT), text.c_str()), width));
      WriteLine(Format("%-*s%s", 20, Format("%s:", LangText(LANG_CHANNEL)).c_str(), second.c_str()));
      break;
    case 4:
      WriteLine(CenterText(text, width));
      break;
    case 5:
      WriteLine(CenterText(LangText(LANG_PRIMARY_DEVICE), width));
      break;
    default:
      break;
  }
  if (h.flags & HEADER_LOGGER_TYPE) {
    SoftwareRecord software;
    // The value is also stored in the caller's header record; -1 stands for a file without a
    // software record.
    h.loggerType = stream_->ReadSoftwareRecord(software) ? int16_t(software.loggerType) : int16_t(-1);
    const std::string label = Format("%s:", LangText(LANG_LOGGER_TYPE));
    if (h.loggerType == kRainGaugeLoggerType)
      WriteLine(Format("%-*s%s", 20, label.c_str(), LangText(LANG_RAIN)));
    else if (FindInstrumentModel(h.loggerType))
      WriteLine(Format("%-*s%d", 20, label.c_str(), int(h.loggerType)));
    else
      WriteLine(Format("%-*s%s", 20, label.c_str(), LangText(LANG_UNKNOWN)));
  }
  if (h.flags & HEADER_SITE_ID) {
    h.siteId = stream_->ReadSiteId();
    WriteLine(Format("%-*s%s", 20, Format("%s:", LangText(LANG_ID_NUMBER)).c_str(), h.siteId.c_str()));
  }
  if ((h.flags & HEADER_DESCRIPTION) && !h.description.empty())
    WriteLine(Format("%-*s%s", 20, LangText(LANG_DESCRIPTION), Cut(h.description, 49).c_str()));
  if ((h.flags & HEADER_INFO1) && !h.info1.empty()) WriteLine(Cut(h.info1, 49));
  if ((h.flags & HEADER_INFO2) && !h.info2.empty()) WriteLine(Cut(h.info2, 49));
  WriteLine(std::string(size_t(std::max(lineWidth_ - 3, 0)), '-'));
}

// kind indexes both arrays below, so their entries must keep the same order.
int ReportWriter::WriteStoredBlock(int kind) {
  static constexpr int32_t kEntries[3] = {kEntryPgm, kEntryEvt, kEntryHist};
  static constexpr int kCaptions[3] = {361, 362, 338};
  if (kind < 0 || kind > 2) return RC_NOT_A_SITE_FILE;
  std::string text;
  if (!ReadTextBlock(kEntries[kind], text, SIZE_MAX)) return 18;
  // Any of the three markers is enough, whatever the kind. Text without one is taken not to be a
  // stored block, and not even the caption is printed.
  if (text.find("PGM") == std::string::npos && text.find("EVENTS") == std::string::npos &&
      text.find("SAMP:") == std::string::npos)
    return RC_NOT_A_SITE_FILE;
  WriteLine(LangText(kCaptions[kind]));
  WriteNewLine();
  size_t start = 0;
  // A last line without its line end is still written, while a text that ends with one gives no
  // extra empty line.
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      WriteLine(text.substr(start));
      break;
    }
    WriteLine(text.substr(start, end - start));
    start = end + 2;
  }
  WriteNewLine();
  return 0;
}

int ReportWriter::WriteCurrentStatus() {
  std::string text;
  if (!ReadTextBlock(kEntryStatus, text, 1999) || text.compare(0, 4, "CURR") != 0) return RC_NOT_A_SITE_FILE;
  WriteLine(Format("%s:", LangText(LANG_CURRENT_STATUS)));
  WriteNewLine();
  for (int part = 0; part < 2; ++part) {
    // The formatter rewrites the text it is given, so each part starts from a fresh copy.
    std::string copy = text;
    const int n = FormatCurrentStatus(copy, part);
    size_t start = 0;
    // Bounded by the end of the text as well as by the count, so a count that is too high cannot
    // read past the copy.
    for (int i = 0; i < n && start <= copy.size(); ++i) {
      size_t end = copy.find('\n', start);
      if (end == std::string::npos) end = copy.size();
      WriteLine("        " + copy.substr(start, end - start));
      start = end + 1;
    }
  }
  return 0;
}

int ReportWriter::WriteProgramSettings() {
  const std::string text = stream_->ReadProgramText();
  WriteLine(Format("%s:", LangText(LANG_PROGRAM_SETTINGS)));
  size_t start = 0;
  // A line is written when its carriage return is found; text after the last one is not printed.
  for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
    WriteLine(text.substr(start, cr - start));
    start = cr + 1;
  }
  return 0;
}

// Prints nothing, not even its header, unless the program is loaded, the section is chosen and at
// least one flow is included.
int ReportWriter::WritePrimaryDevice() {
  if (!programLoaded_ || !(settings_->sections & REPORT_DEVICE) || !settings_->channels) return 0;
  bool any = false;
  for (int k = 0; k < 3; ++k) any = any || FlowIncluded(k);
  if (!any) return 0;
  WriteHeader(5, "", "");
  for (int k = 0; k < 3; ++k) {
    if (!FlowIncluded(k) || !settings_->flowDevices[k]) continue;
    const ReportDevice& d = *settings_->flowDevices[k];
    std::string name, lines[5];
    uint16_t u[6];
    for (int i = 0; i < 6; ++i) u[i] = uint16_t(d.units[i]);
    DescribePrimaryDevice(d.Device(), name, lines, 20, d.params, u, uint16_t(d.headUnits), uint16_t(d.flowUnits),
                          settings_->convertDevice[k]);
    if (name.empty()) continue;
    WriteLine(Format("%-*s%s", 20, Format("%s %d:", LangText(LANG_PRIMARY_DEVICE), k + 1).c_str(), name.c_str()));
    for (const std::string& line : lines) {
      // The descriptions fill the array from the front, so the first empty line ends them.
      if (line.empty()) break;
      WriteLine(Format("%-*s%s", 20, "", line.c_str()));
    }
  }
  return 0;
}

// Moves the start of each channel forward to its first value at or after the report's start, so
// that the cursors begin with a value that is needed. For off-grid rain the report's start is
// first moved onto the minutes of the rain values.
void ReportWriter::AlignChannels() {
  DateTime& start = settings_->startTime;
  if (offGridRain_) {
    const int ci = commonInterval_;
    // With values from 10:03 every 5 minutes the grid is 3. A report start of 10:00 gives offsets
    // -3, -2 and -1 and stops at 10:03 with offset 0.
    const int grid = channels_[kRainType].header.startMinute % ci;
    // The rain values lie on their own minutes within the hour; an interval longer than
    // an hour has only its first minute there.
    for (int step = 0; step < 60; ++step) {
      const int offset = int(start.minute) - grid;
      if (offset >= 0 && offset % ci == 0) break;
      AddMinutes(start, 1);
    }
  }
  for (int t = 0; t < kFirstFlowSlot; ++t) {
    WorkEntry& w = work_[t];
    if (!w.present || (offGridRain_ && t != kRainType)) continue;
    DateTime first = StartOf(w.header);
    // A channel that begins at the report's start or later keeps its header; the gap before it is
    // handled by its first index.
    if (!IsEarlier(first, start)) continue;
    const uint32_t interval = w.header.logInterval;
    const uint64_t behind = MinutesBetween(first, start);
    // Rounded up, so that the first value kept is not before the start: 7 minutes behind at an
    // interval of 5 skips (7 + 4) / 5 = 2 values and begins 3 minutes after it. The bound by the
    // point count leaves a channel that ended earlier with no values.
    const uint64_t skip = std::min<uint64_t>((behind + interval - 1) / interval, w.header.pointCount);
    w.header.dataOffset += uint32_t(4 * skip);
    w.header.pointCount -= uint32_t(skip);
    AddMinutes(first, int32_t(skip * interval));
    // Offset, count and start time must move together: the cursor uses the first two and
    // ComputeDataRanges the third. If they disagreed, values would be shown at wrong times.
    w.header.startMonth = first.month, w.header.startDay = first.day, w.header.startYear = first.year;
    w.header.startHour = first.hour, w.header.startMinute = first.minute;
  }
}

// Ranges are minutes counted from the report's start, the same count as the index in
// LoggedDataPass. With a start of 08:00, a channel from 08:15 to 10:00 covers 15 to 120. Must run
// after AlignChannels, which can move both the start and the headers.
void ReportWriter::ComputeDataRanges() {
  const DateTime& start = settings_->startTime;
  for (int t = 0; t < kReportSlots; ++t) hasRange_[t] = false;
  for (int t = 0; t < kFirstFlowSlot; ++t) {
    if (!work_[t].present) continue;
    firstIndex_[t] = SignedMinutes(start, StartOf(work_[t].header));
    lastIndex_[t] = SignedMinutes(start, EndOf(work_[t].header));
    hasRange_[t] = true;
  }
  for (int k = 0; k < 3; ++k) {
    const int slot = kFirstFlowSlot + k;
    const int level = settings_->flowLevelType[k], velocity = settings_->flowVelocityType[k];
    // A flow without a usable level channel gets no range and is therefore not computed.
    if (level < 0 || level > kLastLoggedChannelType || !hasRange_[level]) continue;
    firstIndex_[slot] = firstIndex_[level];
    lastIndex_[slot] = lastIndex_[level];
    hasRange_[slot] = true;
    const ReportDevice* d = settings_->flowDevices[k];
    // A device that needs the velocity stops with it when the velocity record ends before the
    // level.
    if (d && UsesVelocity(d->Device()) && velocity >= 0 && velocity <= kLastLoggedChannelType && hasRange_[velocity] &&
        lastIndex_[velocity] < lastIndex_[level]) {
      firstIndex_[slot] = firstIndex_[velocity];
      lastIndex_[slot] = lastIndex_[velocity];
    }
  }
}

// Takes the first value as both extremes, so negative values work too. Later calls change nothing
// because of the started flag. The value is not added to the sum here; UpdateStatistics has to
// follow.
void ReportWriter::StartStatistics(float value, int slot, int day) {
  Slot& s = stats_[slot];
  auto start = [&](ChannelStatistics& c) {
    if (c.started) return;
    c.maximum = c.minimum = value;
    c.maximumTime = c.minimumTime = c.firstTime = cursor_;
    c.started = 1;
    c.hasData = 1;
  };
  start(s.span);
  start(s.daily[day]);
}

// The strict comparisons keep the time of the first occurrence when an extreme is reached again.
// The same value goes into the day's record and the span's.
void ReportWriter::UpdateStatistics(float value, int slot, int day) {
  Slot& s = stats_[slot];
  for (ChannelStatistics* c : {&s.span, &s.daily[day]}) {
    if (value < c->minimum) {
      c->minimum = value;
      c->minimumTime = cursor_;
    }
    if (value > c->maximum) {
      c->maximum = value;
      c->maximumTime = cursor_;
    }
    c->sum += value;
    c->count += 1;
  }
}

// Walks the span one minute at a time. Within a minute the order is fixed: values due, then flows
// computed from them, then the row if an interval ends, then the tables of a day or month that is
// over. Midnight counts as minute 1440 of the day it ends, so a new day begins at 00:01.
void ReportWriter::LoggedDataPass() {
  ReportSettings& rs = *settings_;
  BuildColumnHeadings();
  AlignChannels();

  // Both ends count: 08:00 to 09:00 is 61 minutes.
  const uint32_t total = MinutesBetween(rs.startTime, rs.endTime) + 1;
  cursor_ = rs.startTime;
  int m = MinutesOfDay(cursor_);
  // The daily window opens one minute after its stated start and includes its end: 06:00 to 18:00
  // is minutes 361 to 1080. An end of 00:00 is taken as 1440.
  const int windowFirst = MinutesOfDay(rs.dayStart) + 1;
  const int windowLast = (rs.dayEnd.hour == 0 && rs.dayEnd.minute == 0) ? 1440 : MinutesOfDay(rs.dayEnd);

  for (int t = 0; t < kReportSlots; ++t) {
    Slot& s = stats_[t];
    ChannelStatistics fresh;
    fresh.maximum = FLT_MIN;
    fresh.minimum = FLT_MAX;
    s.span = fresh;
    for (auto& d : s.daily) d = fresh;
    acc_[t] = Accumulator();
  }
  // Zero means that no averaging was chosen. Rows then carry the time of the value itself, which
  // userChoseInterval_ decides further down.
  if (rs.averagingInterval == 0) {
    userChoseInterval_ = false;
    rs.averagingInterval = offGridRain_ ? commonInterval_ : 1;
  }
  const int interval = std::max(rs.averagingInterval, 1);
  if ((rs.sections & REPORT_DATA) && columnCount_ != 0) {
    WriteHeader(2, "", "");
    repeatHeadings_ = false;
    WriteColumnHeadings();
    WriteNewLine();
  }
  ComputeDataRanges();

  // If this fails the cursors hold a null stream and give no values; the walk still runs to its
  // end.
  FILE* in = platform::OpenRegularStream(path_, "rb");
  auto cursors = std::make_unique<ChannelCursor[]>(kFirstFlowSlot);
  int slotsToRead[kFirstFlowSlot], readCount = 0;
  for (int t = 0; t < kFirstFlowSlot; ++t) {
    if (!work_[t].present) continue;
    cursors[t].Start(in, work_[t].header.dataOffset, work_[t].header.pointCount);
    slotsToRead[readCount++] = t;
  }
  for (int k = 0; k < 3; ++k) {
    const int level = rs.flowLevelType[k], velocity = rs.flowVelocityType[k];
    // The calculators take level in feet and velocity in feet per second, while the readings are
    // kept as logged.
    flowLevelFactor_[k] = (level >= 0 && level < kFirstFlowSlot && work_[level].present)
                              ? float(ConvertUnitsChecked(1.0, uint16_t(work_[level].unitCode), UNIT_FT))
                              : 0;
    flowVelocityFactor_[k] = (velocity >= 0 && velocity < kFirstFlowSlot && work_[velocity].present)
                                 ? float(ConvertUnitsChecked(1.0, uint16_t(work_[velocity].unitCode), UNIT_FPS))
                                 : 0;
    flowLevel_[k] = flowVelocity_[k] = 0;
  }

  int position = 0;
  bool rowHasData = false;
  DateTime intervalFirst;
  std::string dateText;
  int weekday = 0, dayNumber = cursor_.day <= 31 ? cursor_.day : 1;
  int month = cursor_.month, year = cursor_.year;
  bool newDay = true;
  int lastShown = 0;

  for (uint32_t i = 0; i < total; ++i) {
    const bool inWindow = windowFirst <= m && m <= windowLast;
    if (position == 0 && inWindow) {
      // Sets the phase so that intervals end on multiples of their length. At interval 15, minute
      // 1 gives 0 and minute 8 gives 7, and both end at minute 15. Minute 0 gives 14, an interval
      // of one minute. The added interval keeps the remainder from being negative.
      position = offGridRain_ ? 0 : ((int(cursor_.minute) - 1) % interval + interval) % interval;
      intervalFirst = cursor_;
    }
    if (newDay) {
      // Made once a day and kept, because the day's table is printed when the cursor already
      // stands in the next day.
      dateText = FirstWord(FormatDateTime(cursor_, 0, rs.use24Hour, ','));
      weekday = DayOfWeek(cursor_.month, cursor_.day, cursor_.year) % 7;
      dayNumber = cursor_.day >= 1 && cursor_.day <= 31 ? cursor_.day : 1;
      newDay = false;
    }
    const int64_t index = int64_t(i);
    // AlignChannels has put the start of off-grid rain on a value, so its minutes are counted from
    // there; other channels follow the minute of the day.
    const uint32_t gridMinute = offGridRain_ ? i : uint32_t(m);
    for (int r = 0; r < readCount; ++r) {
      const int t = slotsToRead[r];
      WorkEntry& w = work_[t];
      // Decides when a channel's next stored value is due. The cursor must move exactly once for
      // each due minute, or each later value would be shown at the wrong time.
      if (gridMinute % w.header.logInterval != 0 || index < firstIndex_[t] || index > lastIndex_[t]) continue;
      float raw;
      // Read outside the daily window as well, which keeps the cursor in step; such values just go
      // into no statistic.
      if (!cursors[t].Next(raw)) continue;
      // A value that is not finite (an erased word reads as NaN) is no data: it is in no
      // row, statistic or total, and no flow is computed from it.
      const bool finite = std::isfinite(raw);
      float value = 0;
      if (inWindow && finite)
        value = IsTemperatureChannel(t) ? float(ConvertUnitsChecked(raw, uint16_t(w.unitCode), uint16_t(w.columnUnit)))
                                        : raw * w.factor;
      if (inWindow && finite && std::isfinite(value)) {
        StartStatistics(value, t, dayNumber);
        UpdateStatistics(value, t, dayNumber);
        acc_[t].sum += value;
        acc_[t].count += 1;
        acc_[t].hasValue = 1;
        // Channels that are not shown still gather statistics, but a row needs a shown channel or
        // a flow.
        if (w.selected) rowHasData = true;
      }
      for (int k = 0; k < 3; ++k) {
        // The last reading is held between log times, so a velocity logged less often than the
        // level stays in use. A reading that is not finite replaces the held one too, which stops
        // the flow instead of computing it from an old level.
        if (rs.flowLevelType[k] == t) flowLevel_[k] = raw;
        if (rs.flowVelocityType[k] == t) flowVelocity_[k] = raw;
      }
    }
    if (inWindow) {
      for (int k = 0; k < 3; ++k) {
        const int slot = kFirstFlowSlot + k;
        if (!flowValid_[k] || !FlowIncluded(k) || !hasRange_[slot]) continue;
        const int level = rs.flowLevelType[k];
        // A flow is computed at the log times of its level. The level index is valid here because
        // hasRange_ is set only for a flow whose level channel is present.
        if (uint32_t(m) % work_[level].header.logInterval != 0 || index < firstIndex_[slot] || index > lastIndex_[slot])
          continue;
        if (!std::isfinite(flowLevel_[k])) continue;
        // Only the area-velocity devices read the velocity; a flow they cannot compute is
        // no data.
        const float flow =
            flows_[k]->Flow(flowLevel_[k] * flowLevelFactor_[k], flowVelocity_[k] * flowVelocityFactor_[k]) *
            flowFactor_[k];
        if (!std::isfinite(flow)) continue;
        StartStatistics(flow, slot, dayNumber);
        UpdateStatistics(flow, slot, dayNumber);
        acc_[slot].sum += flow;
        acc_[slot].count += 1;
        acc_[slot].hasValue = 1;
        rowHasData = true;
      }
      // Minutes outside the window do not count towards an interval.
      ++position;
    }
    if (position == interval) {
      // Sums become means, except for rain, where the amount fallen in the interval is wanted:
      // levels 1 and 3 give 2, rain of 0.1 and 0.2 gives 0.3.
      for (int t = 0; t < kReportSlots; ++t)
        if (acc_[t].hasValue && t != kRainType) acc_[t].sum /= float(acc_[t].count);
      if (inWindow && rowHasData) {
        dayHasRows_ = true;
        bool write = (rs.sections & REPORT_DATA) != 0;
        if (offGridRain_) {
          rowStamp_ = rs.stampAtEnd ? cursor_ : intervalFirst;
        } else if (rs.stampAtEnd || !userChoseInterval_) {
          rowStamp_ = cursor_;
        } else {
          rowStamp_ = cursor_;
          // An interval of 15 minutes that ends at 10:15 is shown as 10:00.
          AddMinutes(rowStamp_, -interval);
          // A report that starts on the hour begins with a one-minute interval, whose stamp would
          // lie before the report: 07:45 for a start at 08:00 and an interval of 15. That row is
          // left out.
          if (i == 0 && cursor_.minute == 0) write = false;
        }
        if (write) WriteDataRow();
      }
      for (auto& a : acc_) a = Accumulator();
      position = 0;
      rowHasData = false;
    }
    if (i + 1 < total) {
      ++m;
      AddMinutes(cursor_, 1);
      // Reached at 00:01, so the day passed on is the one that has just ended.
      if (m > 1440) {
        WriteIntervalTable(dayNumber, dateText, weekday, 0);
        m = 1;
        newDay = true;
        // Tested only when a day closes, so the midnight that ends a month still falls in that
        // month.
        if (cursor_.month != month) {
          WriteSummaryTable(Format("%s %d", LangText(LANG_MONTHS + (month <= 12 ? month : 0)), year));
          month = cursor_.month;
          year = cursor_.year;
        }
      }
      // A table has broken up the rows, so the headings are written again before the next one.
      if ((rs.sections & REPORT_DATA) && columnCount_ != 0 && repeatHeadings_) {
        WriteHeader(2, "", "");
        repeatHeadings_ = false;
        WriteColumnHeadings();
        WriteNewLine();
      }
    } else {
      // The day's table must come before the monthly one, which clears the daily records. The
      // span's record is not cleared by it and can come last.
      WriteIntervalTable(dayNumber, dateText, weekday, 0);
      WriteSummaryTable(Format("%s %d", LangText(LANG_MONTHS + (month <= 12 ? month : 0)), year));
      WriteIntervalTable(dayNumber, dateText, weekday, 1);
    }
    const int p = int(uint64_t(i) * 100 / total);
    // Reports progress when it has grown by at least five percent, so the callback is not run for
    // each minute.
    if (p > lastShown + 4) {
      lastShown = p;
      if (progress_) progress_(p);
    }
  }
  if (progress_) progress_(100);
  if (in) std::fclose(in);
}

// Right-aligned and rounded: 3.14159 with two decimals in width 8 gives four spaces and "3.14".
std::string ReportWriter::ValueText(float value, int decimals) const {
  std::string text = Format("%*.*f", settings_->columnWidth, decimals, double(value));
  FitToColumn(text, settings_->columnWidth);
  return text;
}

// On the 12-hour clock 00:05 is "12:05am", 12:30 is "12:30pm" and 13:07 is "01:07pm".
std::string ReportWriter::TimeText(const DateTime& t) const {
  if (settings_->use24Hour) return Format("%02d:%02d", t.hour, t.minute);
  int hour = t.hour;
  const char* suffix = hour < 12 ? "am" : "pm";
  if (hour == 0)
    hour = 12;
  else if (hour > 12)
    hour -= 12;
  return Format("%02d:%02d%s", hour, t.minute, suffix);
}

std::string ReportWriter::UnitText(int32_t unitCode) const { return "(" + UnitAbbreviation(uint16_t(unitCode)) + ")"; }

// Each flow value stands for one log interval of its level channel. 96 values of 2 cubic feet per
// second at 15 minutes have the sum 192, and 192 * 86400 * 15 / 1440 is 172800 cubic feet. Without
// a valid level slot the interval, and so the total, is zero.
float ReportWriter::FlowTotal(int k, const ChannelStatistics& s) const {
  const int level = settings_->flowLevelType[k];
  const int levelInterval = (level >= 0 && level < kFirstFlowSlot) ? work_[level].header.logInterval : 0;
  const double cfs = ConvertUnitsChecked(1.0, uint16_t(FlowRecord(k).unitCode), UNIT_CFS);
  const double cubicFeet = cfs * double(s.sum) * 86400.0 * levelInterval / 1440.0;
  return float(cubicFeet * ConvertUnitsChecked(1.0, UNIT_CF, uint16_t(settings_->totalizerUnit)));
}

// Prints minimum, maximum, average and totals for one day, or for the whole report when span is
// nonzero. A day's table needs at least one interval with data since the last call.
void ReportWriter::WriteIntervalTable(int day, const std::string& dateText, int weekday, int span) {
  const ReportSettings& rs = *settings_;
  const bool wanted = span ? (rs.sections & REPORT_SPAN) != 0 : ((rs.sections & REPORT_DAILY) != 0 && dayHasRows_);
  // Cleared even when no table is wanted, so that the mark does not carry over to the next day.
  dayHasRows_ = false;
  if (!wanted || columnCount_ == 0) return;
  const int w = rs.columnWidth;
  auto record = [&](int slot) -> ChannelStatistics& { return span ? stats_[slot].span : stats_[slot].daily[day]; };
  auto blank = [&]() { return std::string(size_t(w), ' '); };

  if (span) {
    WriteHeader(4,
                Format("%s - ", FirstWord(FormatDateTime(rs.startTime, 0, rs.use24Hour, ',')).c_str()) +
                    FirstWord(FormatDateTime(rs.endTime, 0, rs.use24Hour, ',')),
                "");
  } else {
    WriteHeader(1, dateText, LangText(LANG_WEEKDAYS + weekday));
  }
  WriteTableHeadings();
  WriteNewLine();

  for (int block = 0; block < 2; ++block) {
    const bool minimum = block == 0;
    std::string values = Format("%-*s", 22, Format("%s:", LangText(minimum ? LANG_MINIMUM : LANG_MAXIMUM)).c_str());
    std::string times(22, ' '), dates(22, ' ');
    ForEachColumn([&](int slot) {
      const ChannelStatistics& c = record(slot);
      // A column without values is filled with blanks in each of the three lines, so the columns
      // after it stay in place.
      if (!c.count) {
        values += blank();
        times += blank();
        dates += blank();
        return;
      }
      const DateTime& when = minimum ? c.minimumTime : c.maximumTime;
      values += ValueText(minimum ? c.minimum : c.maximum, Decimals(slot));
      times += Format("%*s", w, TimeText(when).c_str());
      dates += Format("%*s", w,
                      Format("%s %d", LangText(LANG_MONTHS + (when.month <= 12 ? when.month : 0)), when.day).c_str());
    });
    WriteNumberLine(values);
    WriteLine(times);
    // A day's table has its date in the heading; over a span the date of each extreme has to be
    // given.
    if (span) WriteLine(dates);
    WriteNewLine();
  }

  std::string mean = Format("%-*s", 22, Format("%s:", LangText(LANG_AVERAGE)).c_str());
  ForEachColumn([&](int slot) {
    const ChannelStatistics& c = record(slot);
    // These two show dashes where the others have a mean; the rain sum follows as a total further
    // down.
    if (slot == kRainType || slot == kPhType)
      mean += Format("%*s", w, "----");
    else if (!c.count)
      mean += blank();
    else
      mean += ValueText(c.sum / float(c.count), Decimals(slot));
  });
  WriteNumberLine(mean);
  WriteNewLine();

  for (int k = 0; k < 3; ++k) {
    if (!FlowIncluded(k) || !flowValid_[k]) continue;
    ChannelStatistics& c = record(kFirstFlowSlot + k);
    // Kept in the totalizer unit before the multiplier is applied. 172800 with a multiplier of
    // 1000 prints as 172.800, followed by x1000.
    c.totalVolume = FlowTotal(k, c);
    const std::string label = Format("%s%d:", LangText(LANG_TOTAL_FLOW), k + 1);
    const std::string amount = Format("%.3f", double(c.totalVolume) / rs.totalizerMultiplier);
    const std::string unit = UnitAbbreviation(uint16_t(rs.totalizerUnit));
    if (rs.totalizerMultiplier > 1)
      WriteNumberLine(Format("%-*s%s (%s) %s%ld", 22, label.c_str(), amount.c_str(), unit.c_str(), "x",
                             long(rs.totalizerMultiplier)));
    else
      WriteNumberLine(Format("%-*s%s (%s)", 22, label.c_str(), amount.c_str(), unit.c_str()));
  }
  if (work_[kRainType].selected) {
    WriteNumberLine(Format("%-*s%s (%s)", 22, Format("%s:", LangText(LANG_TOTAL_RAIN)).c_str(),
                           Format("%.2f", double(record(kRainType).sum)).c_str(),
                           UnitAbbreviation(uint16_t(work_[kRainType].columnUnit)).c_str()));
  }
  repeatHeadings_ = true;
}

// Writes one table per shown column, with a line for each day that has values and a summary of the
// month. The daily records are cleared at the end whether or not the section was chosen.
void ReportWriter::WriteSummaryTable(const std::string& monthText) {
  const ReportSettings& rs = *settings_;
  const int w = rs.columnWidth;
  if ((rs.sections & REPORT_MONTHLY) && columnCount_ != 0) {
    for (int i = 0; i < channelCount_ + 3; ++i) {
      const ChannelSummary& r = rs.channels[i];
      if (!r.included) continue;
      int slot;
      if (i >= channelCount_) {
        const int k = i - channelCount_;
        if (!flowValid_[k]) continue;
        slot = kFirstFlowSlot + k;
      } else {
        if (r.channelType < 0 || r.channelType > kLastLoggedChannelType || !work_[r.channelType].selected) continue;
        slot = r.channelType;
      }
      const bool flow = slot >= kFirstFlowSlot, rain = slot == kRainType, ph = slot == kPhType;
      const int k = slot - kFirstFlowSlot;
      const int decimals = Decimals(slot);
      const std::string unit = UnitText(r.unitCode);
      // The last column holds the day's flow volume, rain sum or mean, and only the volume is in
      // the totalizer unit.
      const std::string lastUnit = flow ? UnitText(rs.totalizerUnit) : unit;

      WriteHeader(3, monthText, r.Name());
      WriteLine(Format("%*s%*s%*s%*s%*s%*s", 22, "", w, LangText(LANG_MAXIMUM), w, LangText(LANG_MAXIMUM), w,
                       LangText(LANG_MINIMUM), w, LangText(LANG_MINIMUM), w,
                       (rain || flow) ? LangText(LANG_TOTAL) : LangText(LANG_AVERAGE)));
      WriteLine(Format("%-*s%*s%*s%*s%*s%*s", 22, LangText(LANG_DATE), w, LangText(LANG_TIME), w, unit.c_str(), w,
                       LangText(LANG_TIME), w, unit.c_str(), w, lastUnit.c_str()));
      // Skips the label and the four columns of times and extremes, so the multiplier stands in
      // the last column.
      if (flow && rs.totalizerMultiplier > 1)
        WriteLine(Format("%*s%*s", 22 + 4 * w, "", w, Format("(x%d)", rs.totalizerMultiplier).c_str()));
      WriteNewLine();

      bool anyDay = false;
      float monthMax = 0, monthMin = 0;
      DateTime maxTime, minTime;
      double meanSum = 0, total = 0;
      int days = 0;
      for (int d = 0; d < 32; ++d) {
        ChannelStatistics& c = stats_[slot].daily[d];
        // Days without values get no line, and the mean below cannot divide by zero.
        if (!c.hasData || !c.count) continue;
        const float dayMean = c.sum / float(c.count);
        float last;
        if (rain) {
          last = c.sum;
        } else if (flow) {
          c.totalVolume = FlowTotal(k, c);
          last = c.totalVolume / float(rs.totalizerMultiplier);
        } else {
          last = dayMean;
        }
        // The first day is taken without a comparison because the starting zeros are not data.
        // After that, an equal extreme keeps the earlier day.
        if (!anyDay || c.maximum > monthMax) {
          monthMax = c.maximum;
          maxTime = c.maximumTime;
        }
        if (!anyDay || c.minimum < monthMin) {
          monthMin = c.minimum;
          minTime = c.minimumTime;
        }
        anyDay = true;
        // The monthly average is the mean of the daily means, so each day weighs the same: a day
        // at 2 from 96 values and one at 4 from 48 give 3.
        meanSum += dayMean;
        // Flow volumes are added with the multiplier already divided out, which is why the total
        // is printed with it.
        total += rain ? double(c.sum) : double(last);
        ++days;
        const std::string label =
            Format("%s  %s", FirstWord(FormatDateTime(c.firstTime, 0, rs.use24Hour, ',')).c_str(),
                   LangText(LANG_WEEKDAYS_SHORT + DayOfWeek(c.firstTime.month, c.firstTime.day, c.firstTime.year) % 7));
        std::string lastText = Format("%*.*f", w, decimals, double(last));
        FitToColumn(lastText, w);
        WriteNumberLine(Format("%-*s%*s%s%*s%s%s", 22, label.c_str(), w, TimeText(c.maximumTime).c_str(),
                               ValueText(c.maximum, decimals).c_str(), w, TimeText(c.minimumTime).c_str(),
                               ValueText(c.minimum, decimals).c_str(), lastText.c_str()));
      }
      WriteNewLine();
      WriteLine(LangText(LANG_MONTH_REPORT_2));
      // A month without values ends after its headings.
      if (anyDay) {
        for (int line = 0; line < 2; ++line) {
          const bool maximum = line == 0;
          std::string value = Format("%*.*f", w, decimals, double(maximum ? monthMax : monthMin));
          FitToColumn(value, w);
          WriteNumberLine(Format("%*s%-*s%s %-*s%-s  ", 5, "", 12,
                                 Format("%s:", LangText(maximum ? LANG_MAXIMUM : LANG_MINIMUM)).c_str(), value.c_str(),
                                 6, unit.c_str(),
                                 FormatDateTime(maximum ? maxTime : minTime, 0, rs.use24Hour, ',').c_str()));
        }
        if (!rain && !ph) {
          if (!flow) {
            WriteNumberLine(Format("%*s%-*s%s %-*s", 5, "", 12, Format("%s:", LangText(LANG_AVERAGE)).c_str(),
                                   ValueText(float(meanSum / days), decimals).c_str(), 6, unit.c_str()));
          }
        }
        if (flow) {
          WriteNumberLine(Format("%*s%-*s%s %-*s", 5, "", 12, Format("%s:", LangText(LANG_AVERAGE)).c_str(),
                                 ValueText(float(meanSum / days), decimals).c_str(), 6, unit.c_str()));
          std::string amount = Format("%*.*f", w, decimals, total);
          FitToColumn(amount, w);
          if (rs.totalizerMultiplier > 1)
            WriteNumberLine(Format("%*s%-*s%s %-*s %s%ld", 5, "", 12, Format("%s:", LangText(LANG_TOTAL)).c_str(),
                                   amount.c_str(), 6, lastUnit.c_str(), "x", long(rs.totalizerMultiplier)));
          else
            WriteNumberLine(Format("%*s%-*s%s %-*s", 5, "", 12, Format("%s:", LangText(LANG_TOTAL)).c_str(),
                                   amount.c_str(), 6, lastUnit.c_str()));
        } else if (rain) {
          std::string amount = Format("%*.*f", w, 2, total);
          FitToColumn(amount, w);
          WriteNumberLine(Format("%*s%-*s%s %-*s", 5, "", 12, Format("%s:", LangText(LANG_TOTAL)).c_str(),
                                 amount.c_str(), 6, unit.c_str()));
        }
      }
      repeatHeadings_ = true;
    }
  }
  // The records are indexed by day of the month, so the next month would add to this one's sums.
  // The extremes need no reset: with started at zero, StartStatistics overwrites them. The span
  // records are left alone.
  for (int slot = 0; slot < kReportSlots; ++slot) {
    for (auto& c : stats_[slot].daily) {
      c.sum = 0;
      c.count = 0;
      c.started = 0;
      c.hasData = 0;
    }
  }
}
