#pragma once
// The main program's global settings: 20 values in ba.dat beside the program and ten
// values from the settings store, read at start. Setters rewrite ba.dat at once.
#include <cstdint>
#include <string>

#include "platform/system/PathText.h"

struct ProgramSettingsRecord {
  int directBaud = 19200;
  int laptopKeys = 1;
  int directPort = 0;
  std::string lastPath = ".";
  std::string lastFile = "NOFILE";
  int toolBarBits = 3;
  int modemType = 1;
  int modemBaud = 9600;
  int modemPort = 1;
  std::string modemInit = "ATE1";
  int timeoutSecs = 90;
  std::string phoneNumber = "----------";
  std::string phoneDescription = "unassigned";
  int databaseMode = 1;
  int reportKind = 0;
  int spareCounts[3] = {0, 0, 0};
  int spareValue = 0;
  int reportHeaderFlags = 12;

  // From the settings store.
  uint32_t ioLogEnabled = 0;
  uint32_t graphDebugEnabled = 0;
  uint32_t mergeDebugEnabled = 0;
  uint32_t flowLinkDumpEnabled = 0;
  uint32_t useSiteSubDir = 0;
  uint32_t reorgComplete = 0;
  uint32_t reorgWarnCount = 0;
  uint32_t numMsgRetry = 3;
  uint32_t graphBackgroundIndex = 0;
  uint32_t autoGenerateCsv = 0;
};

// Field limits of the texts (characters kept).
constexpr size_t kLastPathMax = 259;
constexpr size_t kLastFileMax = 259;
constexpr size_t kModemInitMax = 99;
constexpr size_t kPhoneNumberMax = 39;
constexpr size_t kPhoneDescriptionMax = 99;

extern ProgramSettingsRecord ProgramSettings;

platform::FilePath BaDatPath();
// ba.dat's text for the current values.
std::string FormatBaDat(const ProgramSettingsRecord& s);
// Reads ba.dat's text into s; false (s unchanged) when the first line is not accepted.
bool ParseBaDat(const std::string& text, ProgramSettingsRecord& s);

void LoadSettings();
void SaveSettingsAtExit();
// Rewrites ba.dat from the current values; false when it could not be written (the
// first failure of a run is reported).
bool WriteSettingsFile();
bool ReorgReminderDone();

int GetBaudRate();
int GetComPort();
int GetCommTimeout();
int GetModemType();
int GetModemBaud();
int GetModemPort();
int GetMessageRetryCount();
int GetLaptopKeysSetting();
int GetToolBarBitsSetting();
int GetDatabaseModeSetting();
std::string GetLastPhoneNumber();
std::string GetLastPhoneDescription();
std::string GetModemInit();

bool IsIoLogEnabled();
bool MergeDebugEnabled();
bool IsFlowLinkDumpEnabled();
bool IsAutoCsvEnabled();
// "Use Site Sub Dir" as read at start.
bool UseSiteSubDirSetting();

void SetDirectPort(int port);
void SetDirectBaud(int baud);
void SaveModemDialSettings(int type, int baud, int port, const std::string& init, int timeout,
                           const std::string& phoneNumber, const std::string& phoneDescription);
void SaveModemInit(const std::string& init, int timeout);
void SaveModemSettings(int type, int baud, int port, const std::string& init, int timeout);
void SetReportHeaderFlags(int flags);
void SetToolBarBits(int bits);
void SetLaptopKeys(int on);
void SetDatabaseMode(int on);

// Tests: forget that a write failure was reported in this run.
void ResetSettingsWriteReport();
