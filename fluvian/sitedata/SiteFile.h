#pragma once
// The whole-file model of one site data file: loads every block (channel values
// included), validates the content, hands out copies of the blocks, accepts blocks and
// writes a complete file.
#include <cstdint>
#include <string>

#include "fluvian/sitedata/ProgramTemplate.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

// The signature at the start of every site data file (seven characters and a NUL).
inline constexpr char kSiteFileSignature[] = "*Tavro*";

enum SiteFileError : int {
  SFE_NONE = 0,
  SFE_FILE_NOT_OPEN = 1,
  SFE_END_OF_FILE = 2,
  SFE_FILE_ERROR = 3,
  SFE_READ_PAST_END = 4,
  SFE_SHORT_TRANSFER = 5,
  SFE_NO_FILE = 6,
  SFE_ALREADY_LOADED = 7,
  SFE_SEEK = 8,
  SFE_TOKEN = 9,
  SFE_VERSION = 10,
  SFE_INDEX_COUNT = 11,
  SFE_INDEX_VALUE = 12,
  SFE_SITE_LOC_LEN = 13,
  SFE_OPEN_FAIL = 14,
  SFE_CHNL_DATA_LOC = 15,
  SFE_CHNL_LOC = 16,
  SFE_TPL_DESTRUCTIVE_SIZE = 17,
  SFE_TPL_NON_DESTRUCTIVE_SIZE = 18,
  SFE_TPL_DESTRUCTIVE_V1 = 19,
  SFE_TPL_NON_DESTRUCTIVE_V1 = 20,
  SFE_TPL_DESTRUCTIVE_V2 = 21,
  SFE_TPL_NON_DESTRUCTIVE_V2 = 22,
  SFE_TPL_NON_DESTRUCTIVE_V3 = 23,
};

// Validation severities.
constexpr int kSeverityWarning = 1;
constexpr int kSeverityCritical = 2;

constexpr int kMaxChannels = 99;

class SiteFile {
 public:
  SiteFile() = default;

  // Reads and validates the file. Warnings drop the faulty optional blocks and the load
  // succeeds; a critical finding is shown ("Site File Error") and the load fails.
  bool Load(const platform::FilePath& path);
  // Writes a complete file (replacing any old one atomically); needs the site and trace
  // blocks.
  bool Save(const platform::FilePath& path);

  bool GetHeader(SiteFileHeader& out) const;
  bool GetSiteStrings(SiteStrings& out) const;
  bool GetTrace(TraceList& out) const;
  bool GetProgram(ProgramList& out) const;
  bool GetEvents(EventList& out) const;
  bool GetHistory(HistoryList& out) const;
  bool GetStatus(StatusList& out) const;
  bool GetSoftware(SoftwareRecord& out) const;
  bool GetChannels(ChannelList& out) const;
  bool GetTemplate(ProgramTemplate& out) const;
  // Copies the record when held; true only for a real device (type not -1).
  bool GetPrimaryDevice(PrimaryDeviceRecord& out) const;

  bool SetSiteStrings(const SiteStrings& in);
  bool SetTrace(const TraceList& in);
  bool SetProgram(const ProgramList& in);
  bool SetEvents(const EventList& in);
  bool SetHistory(const HistoryList& in);
  bool SetPrimaryDevice(const PrimaryDeviceRecord& in);
  bool SetStatus(const StatusList& in);
  bool SetSoftware(const SoftwareRecord& in);
  bool SetChannels(const ChannelList& in);
  // Without a copy: the list's points move into the object.
  bool SetChannels(ChannelList&& in);
  // Moves the held channels out (the object holds none afterwards); false when none held.
  bool TakeChannels(ChannelList& out);
  bool SetTemplate(const ProgramTemplate& in);

  void ClearTrace();
  void ClearProgram();
  void ClearEvents();
  void ClearHistory();
  void ClearPrimaryDevice();
  void ClearTemplate();

  bool HasPrimaryDevice() const { return primaryDeviceLoaded_ && primaryDevice_.type != kNoStoredDevice; }
  bool HasTemplate() const { return templateLoaded_; }
  const platform::FilePath& FileName() const { return path_; }
  bool IsLoaded() const { return loaded_; }

  int LastErrorCode() const { return lastError_; }
  // Why the last load failed, for a message: the system's reason when the file could not
  // be opened, else the reading error's text (empty when validation refused the file,
  // which it reports itself).
  std::string LastErrorReason() const;
  int LastErrorLine() const { return lastErrorLine_; }
  // Severity of the last load's validation: 0 clean, 1 warnings, 2 critical.
  int LastValidationSeverity() const { return validationSeverity_; }
  // Whether the last load left out a block it found: one that failed to read, or one a
  // validation warning dropped. Writing such a file back would lose that block.
  bool DroppedBlocks() const { return blockReadFailed_ || validationSeverity_ != 0; }

  // False with severity 2 and the message for a critical finding; true otherwise, with
  // severity 1 and the last warning's text when blocks were dropped.
  bool Validate(std::string& message, int& severity);

  // Writes "<path>.fl.csv" with the channels that share channel 0's time base, replacing
  // an earlier export whole. False when the file could not be written, with the system's
  // reason in `reason`; an object without channels has nothing to write and succeeds.
  [[nodiscard]] bool ExportFlowLinkCsv(std::string* reason = nullptr) const;

  // Reads only the header: the file's format version (0 when the header was refused).
  bool ReadHeaderOnly(const platform::FilePath& path, int& version);

 private:
  friend class SiteFileReader;
  friend class SiteFileWriter;
  void Reset();
  bool ReadAll(class SiteFileBytes& data);
  bool WriteAll(class SiteFileWriter& w);

  bool headerLoaded_ = false, indexLoaded_ = false, siteLoaded_ = false, traceLoaded_ = false;
  bool programLoaded_ = false, eventsLoaded_ = false, historyLoaded_ = false;
  bool primaryDeviceLoaded_ = false, statusLoaded_ = false, softwareLoaded_ = false;
  bool channelsLoaded_ = false, templateLoaded_ = false, loaded_ = false;
  platform::FilePath path_;
  std::string openReason_;
  int lastError_ = 0;
  int lastErrorLine_ = 0;
  int expectedIndexCount_ = 0;
  int validationSeverity_ = 0;
  bool blockReadFailed_ = false;
  uint32_t fileSize_ = 0;
  SiteFileHeader header_;
  SiteFileIndex index_;
  SiteStrings site_;
  TraceList trace_;
  ProgramList program_;
  EventList events_;
  HistoryList history_;
  PrimaryDeviceRecord primaryDevice_;
  StatusList status_;
  SoftwareRecord software_;
  ChannelList channels_;
  ProgramTemplate template_;
};

// The FlowLink export's path beside a site file.
platform::FilePath FlowLinkExportPath(const platform::FilePath& sitePath);
// The FlowLink export of a saved site file, as the download, the merge and the table
// editor write it: the file is loaded and exported, and a failed export is shown with
// its path and reason. Only the export failed then; the site file is as it was saved.
bool ExportFlowLinkCsvOf(const platform::FilePath& sitePath);

// The text of a failure code; empty for any other code.
std::string SiteFileErrorText(int code);
// Reads only the header; true when it was accepted and the version is 4 or 5.
bool ProbeSiteFileVersion(const platform::FilePath& path, int& version);
bool IsSiteFile(const platform::FilePath& path);
// The primary-device checks of the validation; false with a warning text.
bool ValidatePrimaryDevice(const PrimaryDeviceRecord& record, std::string& message);
