#include "fluvian/sitedata/DataDirActions.h"

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/DataDirectories.h"

namespace {

constexpr int kRefused = 62;
constexpr int kSlotWrongDir = 527, kSlotNoMoreSettings = 302, kSlotInvalidName = 782, kSlotTooLong = 781;
constexpr int kSlotError = 394, kSlotMaximum = 99, kSlotUnexpected = 669;

void Say(const std::string& text) { ShowMessage(text, true, ICON_EXCLAMATION); }

}  // namespace

int SaveNewCurrDir(const platform::FilePath& directory) {
  struct Outcome {
    int result, slot, gives;
  };
  static const Outcome kOutcomes[] = {
      {0, -1, 0},
      {1, kSlotWrongDir, kRefused},
      {2, kSlotNoMoreSettings, 0},  // current all the same
      {3, kSlotInvalidName, kRefused},
      {4, kSlotTooLong, kRefused},
      {5, kSlotWrongDir, kRefused},
  };
  int result = SetDataDir(directory);
  for (const Outcome& o : kOutcomes) {
    if (o.result != result) continue;
    if (o.slot >= 0) Say(LangText(o.slot));
    return o.gives;
  }
  char text[128];
  std::snprintf(text, sizeof text, LangText(kSlotUnexpected), result);
  Say(std::string("saveNewCurrDir: ") + text);
  return kRefused;
}

bool AddDataDirEntry(const platform::FilePath& directory) {
  switch (AddKnownDataDir(directory)) {
    case 0:
      return true;
    case 2:
      Say(std::string(LangText(kSlotError)) + ":  " + LangText(kSlotMaximum));
      return false;
    default:
      Say(LangText(kSlotError));
      return false;
  }
}

bool RemoveDataDirEntry(const platform::FilePath& directory) {
  if (RemoveKnownDataDir(directory) == 0) return true;
  Say(LangText(kSlotError));
  return false;
}

platform::FilePath CurrentDataDirText() {
  platform::FilePath directory;
  if (GetDataDir(directory) != 0) return platform::FilePath("/");
  return directory;
}
