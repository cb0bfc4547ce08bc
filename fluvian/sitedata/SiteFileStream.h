#pragma once
// Field-by-field and block-by-block access to a site data file without loading it:
// downloads build new files with it while the instrument's answers arrive, and readers
// that need one block take it from here. Readers check every length and offset against
// the file before they use it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fluvian/sitedata/DateTime.h"
#include "fluvian/sitedata/SiteTypes.h"
#include "platform/system/PathText.h"

// One channel header as this class reads and writes it (day before month here; the
// file stores month first).
struct ChannelHeader {
  uint32_t nextOffset = 0;
  uint32_t dataOffset = 0;
  int16_t channelType = 0;
  uint32_t pointCount = 0;
  uint16_t logInterval = 0;
  uint16_t unitCode = 0;
  uint16_t startDay = 0, startMonth = 0, startYear = 0, startHour = 0, startMinute = 0;
  uint16_t endDay = 0, endMonth = 0, endYear = 0, endHour = 0, endMinute = 0;
  uint16_t highSetPointOn = 0;
  float highSetPoint = 0;
  uint16_t lowSetPointOn = 0;
  float lowSetPoint = 0;
};

void CopyChannelHeader(const ChannelHeader& source, ChannelHeader& destination);

// Field codes of WriteField.
enum SiteField : int {
  SF_SIGNATURE = 0,
  SF_SERIAL = 1,
  SF_YEAR = 2,
  SF_VERSION = 3,
  SF_SITE_ID = 4,
  SF_LOCATION = 5,
  SF_PROGRAM = 6,
  SF_EVENTS = 7,
  SF_HISTORY = 8,
  SF_HIGH_ON = 9,
  SF_HIGH = 10,
  SF_LOW_ON = 11,
  SF_LOW = 12,
  SF_STATUS = 13,
  SF_LEVEL_CONVERSION = 14,
  SF_VELOCITY_CONVERSION = 15,
  SF_SUPPORT = 16,
  SF_FILE_VERSION = 17,
  SF_DOWNLOAD_TYPE = 18,
  SF_TEMPLATE_VERSION = 19,
  SF_LOGGER_TYPE = 20,
  SF_TEMPLATE = 21,
};

constexpr size_t kTemplateAreaSize = 2048;

class SiteFileStream {
 public:
  enum Mode : int { CREATE = 0, READ = 1 };

  SiteFileStream(const platform::FilePath& path, int mode);
  ~SiteFileStream();
  SiteFileStream(const SiteFileStream&) = delete;
  SiteFileStream& operator=(const SiteFileStream&) = delete;

  // 0 when a file is open, else 16.
  int OpenError() const { return file_ ? 0 : 16; }
  // Why the last open failed (the system's reason, or that the path is not a regular file).
  const std::string& OpenReason() const { return openReason_; }
  void Close();
  // Opens the kept path again (create mode truncates, read mode opens for update).
  int Reopen();

  // Writing a new file. Texts are written as given (site id cut or padded to 8 bytes,
  // serial number to 12, signature to 7, the template area padded to 2048); numeric
  // fields take their value.
  void WriteField(int code, std::string_view text);
  void WriteField(int code, double value);
  void BeginChannels(uint16_t count);
  void BeginPrimaryDevice(int16_t type);
  void WriteDeviceParams(const float p[6]);
  void WriteHeadFlowTable(const float heads[100], const float flows[100]);
  void WriteU16(uint16_t value);
  void WriteU16FromText(std::string_view text);
  void WriteChannelHeader(const ChannelHeader& header);
  // Sets the next-channel offset of the last header to the file's length; the stream
  // must have been closed before (another writer appended the values).
  int PatchNextChannelOffset(const platform::FilePath& path);
  // False when any write or seek failed since the file was opened.
  bool WriteFailed() const { return writeFailed_; }

  // Reading.
  int CheckSignature();
  uint16_t ReadVersion();
  std::string ReadSiteId();
  std::string ReadLocation();
  uint16_t ReadChannelCount();
  // Whether the channel list's count can be read (a file cut short has none).
  bool HasChannelList();
  std::vector<int16_t> ReadChannelTypes();
  int FindChannel(int16_t channelType, ChannelHeader& out);
  int ReadChannelValues(int16_t channelType, uint32_t count, std::vector<float>& out);
  int16_t ReadDeviceType();
  bool ReadDeviceParams(float p[6]);
  bool ReadHeadFlowTable(float out[200]);
  bool ReadTableUnits(uint16_t& headUnits, uint16_t& flowUnits);
  uint16_t ReadFlowUnits();
  float ReadLevelConversion();
  float ReadVelocityConversion();
  std::string ReadProgramText();
  bool ReadSoftwareRecord(SoftwareRecord& out);
  int16_t ReadTemplateVersion();
  // The two size words' sum; 0 when the Template entry is 0 or the block does not fit
  // a 2048-byte template area with its words.
  uint32_t TemplateSize();
  // The template block from its start (size words included); false when it is absent
  // or does not fit.
  bool ReadTemplate(std::vector<uint8_t>& out);
  // Sample lines of the history block whose result equals `wanted` (1 success, 0
  // failure); -1 for a history of an older instrument program, 0 when none.
  int CountSamples(int wanted);

 private:
  bool SeekTo(int64_t offset);
  bool ReadRaw(void* out, size_t n);
  template <typename T>
  bool Read(T& v) {
    return ReadRaw(&v, sizeof v);
  }
  template <typename T>
  void Write(T v) {
    WriteRaw(&v, sizeof v);
  }
  void WriteRaw(const void* p, size_t n);
  void SetEntry(int32_t entryOffset, bool zero = false);
  int32_t Entry(int32_t entryOffset);
  std::string ReadText32(int32_t entryOffset);
  // Seeks to the PD fields behind the parameters (and the table for table devices).
  bool SeekDeviceTrailer();
  uint64_t FileSize();

  FILE* file_ = nullptr;
  platform::FilePath path_;
  std::string openReason_;
  int mode_;
  uint32_t lastHeaderPosition_ = 0;
  bool writeFailed_ = false;
};

// Two-digit years of sample history lines below this are 20yy, the others 19yy.
constexpr int kSampleLineYearPivot = 90;
// A sample history line: -1 for a heading or short line, 1 success, 0 failure; the time
// goes to `when` (four-digit year).
int ParseSampleLine(std::string_view line, DateTime& when);
