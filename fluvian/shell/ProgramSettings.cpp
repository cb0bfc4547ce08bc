/*
 * Holds the program's settings in one global record and moves them between memory, ba.dat and the
 * settings store. LoadSettings fills the record and needs the program directory set first, since
 * BaDatPath builds on it; the getters then read memory alone. A setter changes the record and then
 * has WriteSettingsFile rewrite the whole of ba.dat, so the new value holds in memory even when
 * the write fails or is refused. Of the settings store's values, only the warning count is written
 * back here, at exit.
 */
#include "fluvian/shell/ProgramSettings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <functional>
#include <initializer_list>

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"
#include "platform/system/TextLines.h"

ProgramSettingsRecord ProgramSettings;

namespace {

// Set by the first failed write and not cleared by a later success, so a run with an unwritable
// ba.dat shows one message rather than one per changed setting.
bool writeFailureReported = false;

bool OneOf(int v, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (a == v) return true;
  return false;
}

std::string Cut(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// A text is one line of the file: line ends inside it would shift every later value.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

uint32_t Flag(uint32_t v) { return v ? 1 : 0; }

}  // namespace

platform::FilePath BaDatPath() { return platform::JoinPath(GetProgramDir(), "ba.dat"); }

// The lines must come in the order of the steps in ParseBaDat, as nothing in the file names a
// value. A new value belongs at the end of both; a file written without it then still reads
// correctly and leaves that field as it was.
std::string FormatBaDat(const ProgramSettingsRecord& s) {
  std::string out = "BA,J\n";
  auto num = [&](int v) { out += std::to_string(v) + "\n"; };
  auto text = [&](const std::string& v) { out += OneLine(v) + "\n"; };
  num(s.directBaud);
  num(s.laptopKeys);
  num(s.directPort);
  text(s.lastPath);
  text(s.lastFile);
  num(s.toolBarBits);
  num(s.modemType);
  num(s.modemBaud);
  num(s.modemPort);
  text(s.modemInit);
  num(s.timeoutSecs);
  text(s.phoneNumber);
  text(s.phoneDescription);
  num(s.databaseMode);
  num(s.reportKind);
  for (int c : s.spareCounts) num(c);
  num(s.spareValue);
  num(s.reportHeaderFlags);
  return out;
}

bool ParseBaDat(const std::string& text, ProgramSettingsRecord& s) {
  // Each line is taken whole, however long, so that an overlong value never spills into
  // the next one.
  platform::LineReader lines(text);
  auto next = [&](std::string& line) { return lines.Next(line); };
  std::string line;
  if (!next(line)) return false;
  // The fourth character must be 'J' (74) or higher: "BA,J", as FormatBaDat writes it, passes,
  // while "BA,I" (73) is refused. The third character is not looked at.
  if (line.size() < 4 || line[0] != 'B' || line[1] != 'A' || static_cast<unsigned char>(line[3]) < 74) return false;

  ProgramSettingsRecord r = s;
  // One step per line, in the file's order; a missing line keeps the value it has.
  const std::function<void(const std::string&)> steps[] = {
      [&](const std::string& l) {
        // A rate outside the list becomes 19200. The modem's list below also has 14400, which is
        // not accepted here.
        int v = platform::LeadingInt(l);
        r.directBaud = OneOf(v, {1200, 2400, 4800, 9600, 19200}) ? v : 19200;
      },
      [&](const std::string& l) { r.laptopKeys = platform::LeadingInt(l) ? 1 : 0; },
      [&](const std::string& l) {
        int v = platform::LeadingInt(l);
        r.directPort = v >= 0 && v <= 9 ? v : 0;
      },
      [&](const std::string& l) { r.lastPath = Cut(l, kLastPathMax); },
      [&](const std::string& l) { r.lastFile = Cut(l, kLastFileMax); },
      [&](const std::string& l) {
        int v = platform::LeadingInt(l);
        r.toolBarBits = v < 0 ? 3 : v;
      },
      [&](const std::string& l) {
        // The replacement for a bad value can differ from the record's initial one: a negative
        // type gives 0 where the record starts with 1, an unlisted modem rate gives 19200 against
        // 9600, and a timeout of 1001 gives 60 against 90.
        int v = platform::LeadingInt(l);
        r.modemType = v < 0 ? 0 : v;
      },
      [&](const std::string& l) {
        int v = platform::LeadingInt(l);
        r.modemBaud = OneOf(v, {1200, 2400, 4800, 9600, 14400, 19200}) ? v : 19200;
      },
      [&](const std::string& l) {
        int v = platform::LeadingInt(l);
        r.modemPort = v >= 0 && v <= 9 ? v : 0;
      },
      [&](const std::string& l) { r.modemInit = Cut(l, kModemInitMax); },
      [&](const std::string& l) {
        int v = platform::LeadingInt(l);
        r.timeoutSecs = v >= 0 && v <= 1000 ? v : 60;
      },
      [&](const std::string& l) { r.phoneNumber = Cut(l, kPhoneNumberMax); },
      [&](const std::string& l) { r.phoneDescription = Cut(l, kPhoneDescriptionMax); },
      [&](const std::string& l) { r.databaseMode = platform::LeadingInt(l) ? 1 : 0; },
      [&](const std::string& l) { r.reportKind = platform::LeadingInt(l) ? 1 : 0; },
      [&](const std::string& l) { r.spareCounts[0] = std::max(0, platform::LeadingInt(l)); },
      [&](const std::string& l) { r.spareCounts[1] = std::max(0, platform::LeadingInt(l)); },
      [&](const std::string& l) { r.spareCounts[2] = std::max(0, platform::LeadingInt(l)); },
      [&](const std::string& l) { r.spareValue = platform::LeadingInt(l); },
      [&](const std::string& l) { r.reportHeaderFlags = platform::LeadingInt(l); },
  };
  for (const auto& step : steps) {
    // A file that ends early stops the walk here: with three values after the first line,
    // everything from lastPath on stays as it was. Lines after the last step are ignored.
    if (!next(line)) break;
    step(line);
  }
  s = r;
  return true;
}

bool WriteSettingsFile() {
  const platform::FilePath path = BaDatPath();
  const std::string text = FormatBaDat(ProgramSettings);
  // A ba.dat that could not be read is replaced only with the user's consent.
  if (!MayWriteFile(path, text)) return false;
  if (platform::WriteFileAtomic(path, text)) return true;
  if (!writeFailureReported) {
    writeFailureReported = true;
    ShowMessage(CannotCreateText(path), true, ICON_ERROR);
  }
  return false;
}

void LoadSettings() {
  ProgramSettingsRecord& s = ProgramSettings;
  // The texts are put back to their defaults first, as a ba.dat that is missing, refused or short
  // leaves fields untouched. The numbers are not reset here: they keep what the record holds,
  // which at start is its initial values.
  s.lastPath = ".";
  s.lastFile = "NOFILE";
  s.modemInit = "ATE1";
  s.phoneNumber = "----------";
  s.phoneDescription = "unassigned";

  std::string text, reason;
  if (platform::ReadWholeFile(BaDatPath(), text, &reason)) {
    ParseBaDat(text, s);
  } else if (FileIsThere(BaDatPath())) {
    // What is there but cannot be read (a FIFO, a directory, no permission, a link to
    // nothing) is reported and never waited on; the defaults hold and the file is kept.
    KeepUnreadableFile(BaDatPath(), reason, "the default settings", FormatBaDat(s));
  } else {
    // Nothing is at the path, so ba.dat is created from the record as it stands. Without the check
    // above, an unreadable file would come this way too.
    WriteSettingsFile();
  }

  std::string storeReason;
  if (!platform::SettingsStore::Usable(&storeReason))
    ShowMessage(FileErrorText("The settings store cannot be used; its values are neither read nor kept in this run.",
                              platform::SettingsStore::FilePath(), storeReason),
                true, ICON_ERROR);
  const std::string key = platform::kFluvianKey;
  // A value missing from the store leaves the field as it is, for example numMsgRetry at its
  // initial 3. With flag set, a nonzero value becomes 1, so a stored 5 reads as 1; without it the
  // number is kept as stored.
  auto read = [&](const char* name, uint32_t& field, bool flag) {
    if (auto v = platform::SettingsStore::ReadDword(key, name)) field = flag ? Flag(*v) : *v;
  };
  read("IO Log Enabled", s.ioLogEnabled, false);
  read("Graph Debug Enabled", s.graphDebugEnabled, true);
  read("Merge Debug Enabled", s.mergeDebugEnabled, true);
  read("FlowLink Dump Enabled", s.flowLinkDumpEnabled, true);
  read("Use Site Sub Dir", s.useSiteSubDir, true);
  read("Reorg Complete", s.reorgComplete, false);
  read("PXRTA Warn Count", s.reorgWarnCount, false);
  read("Num Msg Retry", s.numMsgRetry, false);
  read("Graph Background Index", s.graphBackgroundIndex, false);
  read("Auto Generate Brisel CSV", s.autoGenerateCsv, false);
}

void SaveSettingsAtExit() {
  // Only the user's own changes replace a ba.dat that could not be read.
  if (!IsKeptFile(BaDatPath())) WriteSettingsFile();
  const ProgramSettingsRecord& s = ProgramSettings;
  // Counts runs until the reminder ends. A count of 5 is stored as 6; the next load reads 6,
  // ReorgReminderDone turns true and this test stops the counting. The record itself keeps 5 until
  // then. Where the key does not exist nothing is written, so exiting does not create it.
  if (s.reorgComplete == 0 && s.reorgWarnCount <= 5 && platform::SettingsStore::KeyExists(platform::kFluvianKey))
    platform::SettingsStore::WriteDword(platform::kFluvianKey, "PXRTA Warn Count", s.reorgWarnCount + 1);
}

bool ReorgReminderDone() { return ProgramSettings.reorgComplete == 1 || ProgramSettings.reorgWarnCount > 5; }

int GetBaudRate() { return ProgramSettings.directBaud; }
int GetComPort() { return ProgramSettings.directPort; }
int GetCommTimeout() { return ProgramSettings.timeoutSecs; }
int GetModemType() { return ProgramSettings.modemType; }
int GetModemBaud() { return ProgramSettings.modemBaud; }
int GetModemPort() { return ProgramSettings.modemPort; }
int GetMessageRetryCount() { return int(ProgramSettings.numMsgRetry); }
int GetLaptopKeysSetting() { return ProgramSettings.laptopKeys; }
int GetToolBarBitsSetting() { return ProgramSettings.toolBarBits; }
int GetDatabaseModeSetting() { return ProgramSettings.databaseMode; }
std::string GetLastPhoneNumber() { return ProgramSettings.phoneNumber; }
std::string GetLastPhoneDescription() { return ProgramSettings.phoneDescription; }
std::string GetModemInit() { return ProgramSettings.modemInit; }

bool IsIoLogEnabled() { return ProgramSettings.ioLogEnabled != 0; }
bool MergeDebugEnabled() { return ProgramSettings.mergeDebugEnabled != 0; }
bool IsFlowLinkDumpEnabled() { return ProgramSettings.flowLinkDumpEnabled != 0; }
bool IsAutoCsvEnabled() { return ProgramSettings.autoGenerateCsv != 0; }
bool UseSiteSubDirSetting() { return ProgramSettings.useSiteSubDir != 0; }

// The port is taken unchecked, but ParseBaDat admits 0 to 9 only: 12 would be in force for this
// run and come back as 0 at the next load.
void SetDirectPort(int port) {
  ProgramSettings.directPort = port;
  WriteSettingsFile();
}

void SetDirectBaud(int baud) {
  ProgramSettings.directBaud = baud;
  WriteSettingsFile();
}

namespace {
// Changes the record only and leaves the write to the callers, so SaveModemDialSettings can add
// the phone fields and still write the file once. The text is cut to the same limit that
// ParseBaDat applies.
void StoreModem(int type, int baud, int port, const std::string& init, int timeout) {
  ProgramSettingsRecord& s = ProgramSettings;
  s.modemType = type;
  s.modemBaud = baud;
  s.modemPort = port;
  s.modemInit = Cut(init, kModemInitMax);
  s.timeoutSecs = timeout;
}
}  // namespace

void SaveModemDialSettings(int type, int baud, int port, const std::string& init, int timeout,
                           const std::string& phoneNumber, const std::string& phoneDescription) {
  StoreModem(type, baud, port, init, timeout);
  ProgramSettings.phoneNumber = Cut(phoneNumber, kPhoneNumberMax);
  ProgramSettings.phoneDescription = Cut(phoneDescription, kPhoneDescriptionMax);
  WriteSettingsFile();
}

// Leaves the modem's type, rate and port as they are.
void SaveModemInit(const std::string& init, int timeout) {
  ProgramSettings.modemInit = Cut(init, kModemInitMax);
  ProgramSettings.timeoutSecs = timeout;
  WriteSettingsFile();
}

void SaveModemSettings(int type, int baud, int port, const std::string& init, int timeout) {
  StoreModem(type, baud, port, init, timeout);
  WriteSettingsFile();
}

void SetReportHeaderFlags(int flags) {
  ProgramSettings.reportHeaderFlags = flags;
  WriteSettingsFile();
}

void SetToolBarBits(int bits) {
  ProgramSettings.toolBarBits = bits;
  WriteSettingsFile();
}

// The value is kept as given in memory; a nonzero one reads back as 1 after a reload.
void SetLaptopKeys(int on) {
  ProgramSettings.laptopKeys = on;
  WriteSettingsFile();
}

void SetDatabaseMode(int on) {
  ProgramSettings.databaseMode = on;
  WriteSettingsFile();
}

void ResetSettingsWriteReport() { writeFailureReported = false; }
