#pragma once
// The report engine over one site data file: it reads the file's channels, program and
// primary device, answers the report window's questions about them and writes one
// report per Generate call through the output operations of its concrete form (fixed-
// width text or CSV).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fluvian/presentation/ReportSettings.h"
#include "fluvian/sitedata/ChannelTypes.h"
#include "fluvian/sitedata/DateTime.h"
#include "fluvian/sitedata/SiteFileStream.h"
#include "platform/system/PathText.h"

namespace platform {
class AtomicFile;
}
class ReportFlow;
class PackedProgram;
class MessageUi;

// Statistics of one channel (or computed flow) over a day or the whole span.
struct ChannelStatistics {
  float maximum = 0;
  DateTime maximumTime;
  float minimum = 0;
  DateTime minimumTime;
  float sum = 0;
  int32_t count = 0;
  float totalVolume = 0;
  uint16_t started = 0;
  DateTime firstTime;
  uint16_t hasData = 0;
};

// Slots by channel type 0..23, then computed flows 1..3.
constexpr int kFirstFlowSlot = kLastLoggedChannelType + 1;
constexpr int kReportSlots = kFirstFlowSlot + 3;

// Receives the messages of a report that must not wait for a user (the unattended CSV
// report hands them to the schedule's log).
using ReportMessageSink = std::function<void(const std::string& text)>;

class ReportWriter {
 public:
  virtual ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // 0, or 22 without a usable device; see ReportDevice.
  int GetPrimaryDevice(ReportDevice& out, int& programLoaded) const;
  // count = the file's channel count; each record gets type, unit, start, end, interval.
  int GetChannelSummaries(int& count, ChannelSummary* records) const;
  int AveragingIntervals(int& count, int intervals[11]) const;
  // 0, or 32 when the program was not loaded.
  int GetTotalizerSettings(int& unitCode, int& multiplier) const;
  int GetSiteLocation(std::string& out);

  // Writes one report: 0, 16 when the report file cannot be created or written, 31
  // when the site file is not readable or one of its channels is damaged. A failure is
  // reported (the file and the reason) and leaves the destination as it was: the report
  // is written beside it and takes its name only when it is whole.
  int Generate(ReportSettings* settings, bool automatic);

  int LineWidth() const { return lineWidth_; }
  int ChannelCount() const { return channelCount_; }
  bool ProgramLoaded() const { return programLoaded_; }
  bool DeviceLoaded() const { return deviceLoaded_; }
  bool HasData() const { return hasData_; }
  // Moves the progress window's gauge (0..100).
  void SetProgressSink(std::function<void(int)> sink) { progress_ = std::move(sink); }

 protected:
  // messages: null shows messages in the message window.
  explicit ReportWriter(const platform::FilePath& path, ReportMessageSink messages = nullptr);

  // Output operations of the concrete forms.
  virtual int WriteSampleHistory() = 0;
  virtual void WriteDataRow() = 0;
  virtual void WriteLine(const std::string& text) = 0;
  virtual void WriteNumberLine(const std::string& text) = 0;
  virtual void ComputeLineWidth() = 0;
  virtual void BuildColumnHeadings() = 0;
  virtual void WriteColumnHeadings() = 0;
  virtual void WriteTableHeadings() = 0;

  // What the concrete forms use.
  void Emit(const char* text, size_t length);  // to the report file, "\n" stored as CR LF
  void Emit(const std::string& text) { Emit(text.data(), text.size()); }
  void WriteNewLine() { Emit("\n", 1); }
  int Decimals(int slot) const;
  // Text of a block named by its index entry (file offset): false when it is absent,
  // empty or does not fit the file.
  bool ReadTextBlock(int32_t entryOffset, std::string& out, size_t limit);
  // The fixed-width column headings into line1/line2.
  void BuildFixedHeadings(std::string& line1, std::string& line2) const;
  // For each column in value order: its slot.
  template <typename F>
  void ForEachColumn(F&& f) const {
    for (int t = 0; t < kFirstFlowSlot; ++t)
      if (work_[t].selected) f(t);
    for (int k = 0; k < 3; ++k)
      if (FlowIncluded(k) && flowValid_[k]) f(kFirstFlowSlot + k);
  }
  bool FlowIncluded(int k) const;
  const ChannelSummary& FlowRecord(int k) const { return settings_->channels[channelCount_ + k]; }
  char Delimiter() const { return settings_->dataFormat == 1 ? ';' : ','; }

  struct Accumulator {
    float sum = 0;
    uint16_t count = 0;
    uint16_t hasValue = 0;
  };
  struct WorkEntry {
    uint16_t present = 0;
    uint16_t selected = 0;
    ChannelHeader header;
    int32_t unitCode = 0;    // the channel's unit
    int32_t columnUnit = 0;  // the column's unit
    float factor = 0;
  };

  platform::FilePath path_;
  ReportSettings* settings_ = nullptr;
  int lineWidth_ = 70;
  int16_t columnCount_ = 0;
  int16_t channelCount_ = 0;
  std::string heading1_, heading2_;
  DateTime rowStamp_;
  Accumulator acc_[kReportSlots];
  WorkEntry work_[kReportSlots];
  uint16_t flowValid_[3] = {0, 0, 0};
  std::string rowBuffer_;

 private:
  struct ChannelEntry {
    uint16_t present = 0;
    ChannelHeader header;
    int32_t unitCode = 0;
  };
  struct Slot {
    ChannelStatistics daily[32];
    ChannelStatistics span;
    bool allocated = false;
  };
  class ChannelCursor;

  int LoadPrimaryDevice();
  bool HasLoggedData();
  int LoadChannels();
  bool ChannelDamaged(const ChannelHeader& h) const;
  void ShowReportMessage(const std::string& text);
  void ShowReportError(int code);
  // Starts the report file (a temporary file beside the destination); false with the
  // reason when the destination cannot be written or is the site file itself.
  bool OpenOutput(const platform::FilePath& path, std::string& reason);
  // Reports a failed report: the code's text, the file and the reason.
  int Fail(int code, const platform::FilePath& path, const std::string& reason);

  // Generation steps.
  void PrepareChannels();
  void CreateFlowCalculators();
  void WriteHeader(int mode, const std::string& text, const std::string& second);
  int WriteStoredBlock(int kind);
  int WriteCurrentStatus();
  int WriteProgramSettings();
  int WritePrimaryDevice();
  void AlignChannels();
  void ComputeDataRanges();
  void LoggedDataPass();
  void StartStatistics(float value, int slot, int day);
  void UpdateStatistics(float value, int slot, int day);
  void WriteIntervalTable(int day, const std::string& dateText, int weekday, int span);
  void WriteSummaryTable(const std::string& monthText);
  std::string ValueText(float value, int decimals) const;
  std::string TimeText(const DateTime& t) const;
  std::string UnitText(int32_t unitCode) const;
  float FlowTotal(int k, const ChannelStatistics& s) const;
  void Flush();

  std::unique_ptr<SiteFileStream> stream_;
  std::unique_ptr<PackedProgram> program_;
  ReportMessageSink messages_;
  // The sink as a message interface for the flow calculators (null without a sink).
  std::unique_ptr<MessageUi> sinkUi_;
  std::function<void(int)> progress_;
  bool programLoaded_ = false;
  bool deviceLoaded_ = false;
  bool hasData_ = false;
  bool readable_ = false;
  bool damaged_ = false;
  std::string unreadableReason_;
  uint64_t fileSize_ = 0;
  // The site file's identity: a report is never written over it.
  bool identified_ = false;
  uint64_t siteDevice_ = 0, siteInode_ = 0;
  ReportDevice device_;
  ChannelEntry channels_[kFirstFlowSlot];
  std::vector<ChannelSummary> summaries_;
  std::unique_ptr<Slot[]> stats_;

  // State of one Generate call.
  std::unique_ptr<platform::AtomicFile> out_;
  std::string outBuffer_;
  bool writeFailed_ = false;
  bool automatic_ = false;
  bool repeatHeadings_ = true;
  bool dayHasRows_ = false;
  bool userChoseInterval_ = true;
  int32_t commonInterval_ = 0;
  int offGridRain_ = 0;
  DateTime cursor_;
  std::unique_ptr<ReportFlow> flows_[3];
  float flowFactor_[3] = {0, 0, 0};
  float flowLevel_[3] = {0, 0, 0}, flowLevelFactor_[3] = {0, 0, 0};
  float flowVelocity_[3] = {0, 0, 0}, flowVelocityFactor_[3] = {0, 0, 0};
  int64_t firstIndex_[kReportSlots] = {}, lastIndex_[kReportSlots] = {};
  bool hasRange_[kReportSlots] = {};
};

// 1 when the file can be opened for reading.
int ReportFileExists(const platform::FilePath& path);

// Shared text helpers of the writers.
void DecimalComma(std::string& text);
void FitToColumn(std::string& text, int width);
