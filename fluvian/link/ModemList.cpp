/*
 * Builds the in-memory list of modem names with their initialisation strings. LoadModemList runs
 * the load once and hands over to FillModemTable, which adds the modems under the registry class
 * key and then those of modems.dat. Both sources go through ModemTable::AddModemEntry, which cuts
 * and filters the texts, so an entry in the table holds two non-empty printable strings.
 * Duplicates are kept, in the order they arrive.
 */
#include "fluvian/link/ModemList.h"

#include "fluvian/shell/KeptFiles.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/ProgramDir.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

ModemTable Modems;

const char* const kModemClassKey =
    "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E96D-E325-11CE-BFC1-08002BE10318}";

namespace {

std::string Printable(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) >= 32 && static_cast<unsigned char>(s[i]) <= 126) ++i;
  return s.substr(0, i);
}

void Box(int textSlot) { CurrentMessageUi().Message(LangText(LANG_MODEM_FILE_ERROR), LangText(textSlot), false, 0); }

}  // namespace

void ModemTable::AddModemEntry(const std::string& name, const std::string& init) {
  std::string n = Printable(name), i = Printable(init);
  if (n.empty() || i.empty()) return;
  // capacity_ is only the figure that Capacity() returns; the vector grows by itself. It becomes
  // 3500 with the first accepted entry, and adding entry 3501 makes it 3500 + 100 = 3600.
  if (capacity_ == 0)
    capacity_ = 3500;
  else if (int(entries_.size()) + 1 > capacity_)
    capacity_ = int(entries_.size()) + 100;
  entries_.push_back({n, i});
}

bool LoadRegistryModems(ModemTable& table) {
  using platform::SettingsStore;
  if (!SettingsStore::KeyExists(kModemClassKey)) return false;
  for (const std::string& sub : SettingsStore::SubKeys(kModemClassKey)) {
    std::string key = std::string(kModemClassKey) + "\\" + sub;
    auto name = SettingsStore::ReadString(key, "FriendlyName");
    auto init = SettingsStore::ReadString(key + "\\Init", "2");
    if (!name || !init) continue;
    std::string n = name->substr(0, 999), i = init->substr(0, 99);
    // The system keeps the string with a four-character carriage-return marker at its end.
    if (i.size() + 1 > 4) i.resize(i.size() >= 4 ? i.size() - 4 : 0);
    // An init of 8 characters arrives here with 4; one of 3 or 4 is now empty, so AddModemEntry
    // drops that modem.
    table.AddModemEntry(n, i);
  }
  return true;
}

bool ParseModemList(ModemTable& table, const std::string& text) {
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (lineNo == 1) {
      if (line.find("VERSION") == std::string::npos) return false;
      continue;
    }
    if (lineNo == 2 || line.size() + 1 < 6) continue;
    // Fields: unused, name, init; the last ends at ',', LF or CR.
    size_t c1 = line.find(',');
    if (c1 == std::string::npos) continue;
    size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string::npos) continue;
    std::string name = line.substr(c1 + 1, c2 - c1 - 1);
    std::string init = line.substr(c2 + 1);
    // "0,Modem A,ATZ,x" gives "Modem A" and "ATZ"; without a third comma the CR or the end of the
    // line closes the field.
    init = init.substr(0, init.find_first_of(",\r\n"));
    table.AddModemEntry(name, init);
  }
  return true;
}

void FillModemTable(ModemTable& table, const platform::FilePath& path) {
  LoadRegistryModems(table);
  std::string text, reason;
  if (!platform::ReadWholeFile(path, text, &reason)) {
    // A missing list of the program's own is an empty one; one that is there but cannot
    // be read is told with the file and the reason.
    if (FileIsThere(path))
      CurrentMessageUi().Message(LangText(LANG_MODEM_FILE_ERROR),
                                 FileErrorText(LangText(LANG_CANNOT_OPEN_MODEM_FILE), path, reason), false, 0);
    return;
  }
  if (!ParseModemList(table, text)) Box(LANG_INVALID_MODEM_FILE);
}

void LoadModemList() {
  static bool loaded = false;
  if (loaded) return;
  // Set before the load, so a failed one is not tried again and its message does not repeat.
  loaded = true;
  FillModemTable(Modems, platform::JoinPath(GetProgramDir(), "modems.dat"));
}
