#pragma once
// The list of known modems with their initialisation strings: the system's modems
// first, then the program's own modems.dat.
#include <string>
#include <vector>

#include "platform/system/PathText.h"

struct ModemEntry {
  std::string name;
  std::string init;
};

class ModemTable {
 public:
  // Cuts each text at its first character outside 32..126; ignores the pair when either
  // is then empty.
  void AddModemEntry(const std::string& name, const std::string& init);
  const std::vector<ModemEntry>& Entries() const { return entries_; }
  int Count() const { return int(entries_.size()); }
  int Capacity() const { return capacity_; }

 private:
  std::vector<ModemEntry> entries_;
  int capacity_ = 0;
};

extern ModemTable Modems;

// The settings-store key standing for the system's modem device class.
extern const char* const kModemClassKey;

// Fills `table` from the system's modems and then `path` (modems.dat); messages go
// through the shell's message interface.
void FillModemTable(ModemTable& table, const platform::FilePath& path);
bool LoadRegistryModems(ModemTable& table);
// Adds the modems of a modems.dat text; false (nothing added) when its first line has no
// "VERSION".
bool ParseModemList(ModemTable& table, const std::string& text);
// The first call of a run fills Modems from the program directory; later calls return.
void LoadModemList();
