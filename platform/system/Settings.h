#pragma once
// The settings store shared by every program of the suite: the stand-in for the registry.
// One INI file, $XDG_CONFIG_HOME/Zelk/registry.ini (default ~/.config). A key path keeps
// the registry's form with backslashes ("HKEY_LOCAL_MACHINE\Software\Zelk\Fluvian",
// "Ports"); its first component is the file's section. Values are typed as the registry's
// are: a DWORD is stored as "dword:xxxxxxxx" (hex), anything else is a string.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/PathText.h"

namespace platform {

class SettingsStore {
 public:
  static platform::FilePath FilePath();
  // False, with the reason, when the store's file cannot be used (not a regular file).
  // The store then reads as empty and refuses every write.
  static bool Usable(std::string* reason = nullptr);

  static bool KeyExists(const std::string& key);
  // Creates the key so that KeyExists() reports it; true when it exists afterwards.
  static bool CreateKey(const std::string& key);
  static bool DeleteKey(const std::string& key);

  // Empty when the value is missing or of another type.
  static std::optional<uint32_t> ReadDword(const std::string& key, const std::string& name);
  static std::optional<std::string> ReadString(const std::string& key, const std::string& name);
  // Writing creates the key. False when the store cannot be written.
  static bool WriteDword(const std::string& key, const std::string& name, uint32_t value);
  static bool WriteString(const std::string& key, const std::string& name, const std::string& value);
  static bool DeleteValue(const std::string& key, const std::string& name);
  static std::vector<std::string> ValueNames(const std::string& key);
  // The names of the key's sub-keys, in the store's order.
  static std::vector<std::string> SubKeys(const std::string& key);
};

// The keys of the main program that several programs share.
inline constexpr const char* kFluvianKey = "HKEY_LOCAL_MACHINE\\Software\\Zelk\\Fluvian";

}  // namespace platform
