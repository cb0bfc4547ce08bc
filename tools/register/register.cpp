// The installation's registration in the settings store: Fluvian's key, and the
// "App Paths" entry through which Kestrum finds Fluvian's program directory.
//   suite-register PROGRAM_DIR
#include <cstdio>

#include "platform/system/Paths.h"
#include "platform/system/Settings.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: suite-register PROGRAM_DIR\n");
    return 2;
  }
  const platform::FilePath dir = platform::AbsolutePath(platform::FilePath(argv[1]));
  bool ok = platform::SettingsStore::CreateKey(platform::kFluvianKey) &&
            platform::SettingsStore::WriteString(
                "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Fluvian.exe", "Path",
                dir.Utf8());
  if (!ok) {
    std::fprintf(stderr, "suite-register: cannot write %s\n", platform::SettingsStore::FilePath().c_str());
    return 1;
  }
  return 0;
}
