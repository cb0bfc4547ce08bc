#pragma once
// The converter's own reader of site data files. One object loads one file whole; the
// writers dump what it holds as CSV, XML or FlowLink CSV. Every failure keeps an error
// code with the reader's source line, and reading failures are appended to the file's
// ".errlog".
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pellix/ProgramTemplate.h"
#include "platform/system/PathText.h"

namespace pellix {

class OutText;

enum ReaderError : int32_t {
  kErrNoFile = 1,
  kErrEndOfFile = 2,
  kErrReadError = 3,
  kErrPastEnd = 4,
  kErrShortRead = 5,
  kErrFileMissing = 6,
  kErrAlreadyLoaded = 7,
  kErrSeek = 8,
  kErrIdentifier = 9,
  kErrVersion = 10,
  kErrIndexCount = 11,
  kErrIndexEntry = 12,
  kErrLocationLength = 13,
  kErrOutputNotOpened = 14,
  kErrChannelsDiffer = 15,
};

// time/serial, program, events, sample history, status, primary device, channel data,
// template
using BlockFlags = std::array<bool, 8>;
inline constexpr BlockFlags kAllBlocks = {true, true, true, true, true, true, true, true};

struct SiteDate {
  uint16_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
};

struct ChannelRecord {
  uint16_t type = 0;
  uint16_t interval = 0;
  uint16_t units = 0;
  uint32_t count = 0;
  bool hasStatus = false;
  SiteDate start, recordedEnd;
  uint16_t hiOn = 0;
  float hi = 0;
  uint16_t loOn = 0;
  float lo = 0;
  std::vector<float> values;
  std::vector<uint8_t> status;
};

struct SoftwareRecord {
  uint16_t supportIndicator = 0;
  float fileVersion = 0;
  uint16_t downloadType = 0;
  int16_t templateVersion = -1;
  uint16_t loggerType = 0;
};

struct PrimaryDeviceRecord {
  int16_t type = -1;
  std::array<float, 6> args{};
  std::array<float, 100> head{}, flow{};
  uint16_t tableHeadUnits = 0, tableFlowUnits = 0, flowUnits = 0;
  uint16_t hiOn = 0;
  float hi = 0;
  uint16_t loOn = 0;
  float lo = 0;
  float convToInches = 0, convToFps = 0;
};

// Index entries in file order.
enum IndexEntry { kChan, kSite, kTrace, kPgm, kEvt, kHist, kPD, kStatus, kGarbage, kTemplate };

class CSiteFile {
 public:
  CSiteFile();
  virtual ~CSiteFile();
  CSiteFile(const CSiteFile&) = delete;
  CSiteFile& operator=(const CSiteFile&) = delete;

  bool Load(const platform::FilePath& path);
  bool Open(const platform::FilePath& path);
  void Close();

  int32_t GetErrorCode() const { return errorCode_; }
  int32_t GetErrorLine() const { return errorLine_; }
  // The system's reason for the last failure to open or write a file, naming the file
  // when it is not the site file itself; "" when the failure had none.
  const std::string& GetErrorReason() const { return errorReason_; }
  bool SetError(int32_t code, int32_t line, const std::string& text);
  void AppendErrorLog(const std::string& text);
  bool Read(void* buffer, size_t length, int32_t line);

  bool SaveAsCsv(const platform::FilePath& output, const BlockFlags& flags);
  bool SaveAsXml(const platform::FilePath& output, const BlockFlags& flags);
  bool SaveAsFlowLinkCsv(const platform::FilePath& output, bool siteNameLine);

  // The readers, in the order a load runs them.
  virtual bool ReadAll();
  virtual bool ReadHeader();
  virtual bool ReadIndex();
  virtual bool ReadSiteId();
  virtual bool ReadSerialNumbers();
  virtual bool ReadProgramBlock();
  virtual bool ReadEventBlock();
  virtual bool ReadSampleHistoryBlock();
  virtual bool ReadStatusBlock();
  virtual bool ReadSoftwareBlock();
  virtual bool ReadChannelBlock();
  virtual bool ReadChannelHeader(ChannelRecord& ch);
  virtual bool ReadPrimaryDeviceBlock();
  virtual bool WriteCsv(OutText& out, const BlockFlags& flags);
  virtual bool WriteXml(OutText& out, const BlockFlags& flags);
  virtual bool WriteFlowLinkCsv(OutText& out, bool siteNameLine);

  bool IsLoaded() const { return loaded_; }
  const platform::FilePath& Path() const { return path_; }
  uint16_t Version() const { return version_; }
  uint16_t Year() const { return year_; }
  const std::string& SiteId() const { return siteId_; }
  const std::string& SiteLocation() const { return location_; }
  const std::vector<std::string>& SerialNumbers() const { return serials_; }
  const std::vector<std::string>& ProgramLines() const { return program_; }
  const std::vector<std::string>& EventLines() const { return events_; }
  const std::vector<std::string>& SampleHistoryLines() const { return history_; }
  const std::vector<std::string>& StatusLines() const { return statusLines_; }
  const SoftwareRecord& Software() const { return software_; }
  const PrimaryDeviceRecord& PrimaryDevice() const { return pd_; }
  const std::vector<ChannelRecord>& Channels() const { return channels_; }
  const std::vector<int32_t>& Index() const { return index_; }

 protected:
  bool CheckFile(int32_t line, const char* text);
  bool Seek(int64_t offset);
  int64_t Position() const;
  bool ReadTextBlock(IndexEntry entry, const char* name, std::vector<std::string>& lines);
  // Reads a length-counted run of bytes; the length is checked against what the file
  // still holds before anything is allocated.
  bool ReadBytes(std::vector<uint8_t>& out, uint64_t length, int32_t line);
  void WriteHeaderItems(OutText& out, bool xml);
  void WriteSections(OutText& out, const BlockFlags& flags, bool xml);
  void WriteChannel(OutText& out, const ChannelRecord& ch, bool xml);
  // Opens `output`, runs `write` into it and checks every write, the close included; a
  // failed write removes the incomplete output.
  bool SaveOutput(const platform::FilePath& output, bool (CSiteFile::*write)(OutText&, const BlockFlags&, bool),
                  const BlockFlags& flags, bool siteNameLine);
  bool WriteCsvOut(OutText& out, const BlockFlags& flags, bool) { return WriteCsv(out, flags); }
  bool WriteXmlOut(OutText& out, const BlockFlags& flags, bool) { return WriteXml(out, flags); }
  bool WriteFlowLinkOut(OutText& out, const BlockFlags&, bool siteNameLine) {
    return WriteFlowLinkCsv(out, siteNameLine);
  }

  FILE* file_ = nullptr;
  platform::FilePath path_;
  bool loaded_ = false;
  int64_t size_ = 0;
  int32_t errorCode_ = 0;
  int32_t errorLine_ = 0;
  std::string errorReason_;
  // Identity of the file read, so that no output replaces its own input.
  uint64_t inputDevice_ = 0, inputInode_ = 0;
  uint32_t expectedIndexCount_ = 9;
  std::vector<int32_t> index_;
  uint16_t version_ = 0;
  uint16_t year_ = 0;
  std::string siteId_, location_;
  std::vector<std::string> serials_, program_, events_, history_, statusLines_;
  SoftwareRecord software_;
  PrimaryDeviceRecord pd_;
  std::vector<ChannelRecord> channels_;
};

class CSiteFileV5 : public CSiteFile {
 public:
  CSiteFileV5();
  ~CSiteFileV5() override;
  bool ReadAll() override;
  bool WriteCsv(OutText& out, const BlockFlags& flags) override;
  bool WriteXml(OutText& out, const BlockFlags& flags) override;
  bool WriteFlowLinkCsv(OutText& out, bool siteNameLine) override;

  const CProgramTemplateV1* Template() const { return template_.get(); }

 protected:
  bool ReadTemplate();
  std::unique_ptr<CProgramTemplateV1> template_;
};

// Reads the header of a file only: true with the version when it is 4 or 5.
bool ProbeSiteFileVersion(const platform::FilePath& path, uint16_t& version);
// The same; `reason` gets the system's reason when the file could not be opened.
bool ProbeSiteFileVersion(const platform::FilePath& path, uint16_t& version, std::string& reason);

// Opens a file that must be a regular file, never waiting on a FIFO or device: the
// descriptor, or -1 with the reason (the system's text, or "not a regular file").
int OpenRegularFile(const platform::FilePath& path, int flags, std::string& reason);
// The system's text for an errno value.
std::string SystemReason(int err);

// Names written in place of codes.
std::string DownloadTypeName(uint16_t type);
std::string PrimaryDeviceName(int type);
std::string UnitName(int code);
std::string ChannelTypeName(int type);
std::string FlowLinkUnit(int code);

}  // namespace pellix
