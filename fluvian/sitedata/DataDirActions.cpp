/*
 * Turns the numeric results of the data-directory functions into user messages and simple outcomes
 * for a window. Each action calls its DataDirectories function first and speaks only afterwards,
 * so the state has already changed or been refused when a message appears.
 */
#include "fluvian/sitedata/DataDirActions.h"

#include <cstdio>

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/DataDirectories.h"

namespace {

constexpr int kRefused = 62;

void Say(const std::string& text) { ShowMessage(text, true, ICON_EXCLAMATION); }

}  // namespace

int SaveNewCurrDir(const platform::FilePath& directory) {
  struct Outcome {
    int result, slot, gives;
  };
  // Slot -1 means no message. A result without a row falls through to the unexpected-error text
  // below and counts as refused.
  static const Outcome kOutcomes[] = {
      {0, -1, 0},
      {1, LANG_WRONG_DIRECTORY, kRefused},
      {2, LANG_NO_MORE_SETTINGS, 0},  // current all the same
      {3, LANG_INVALID_DIRECTORY, kRefused},
      {5, LANG_WRONG_DIRECTORY, kRefused},
  };
  int result = SetDataDir(directory);
  for (const Outcome& o : kOutcomes) {
    if (o.result != result) continue;
    if (o.slot >= 0) Say(LangText(o.slot));
    return o.gives;
  }
  char text[128];
  std::snprintf(text, sizeof text, LangText(LANG_UNEXPECTED_ERROR), result);
  Say(std::string("saveNewCurrDir: ") + text);
  return kRefused;
}

bool AddDataDirEntry(const platform::FilePath& directory) {
  // A directory already in the list also gives 0, so this returns true without a new entry.
  switch (AddKnownDataDir(directory)) {
    case 0:
      return true;
    case 2:
      Say(std::string(LangText(LANG_ERROR)) + ":  " + LangText(LANG_MAXIMUM));
      return false;
    default:
      Say(LangText(LANG_ERROR));
      return false;
  }
}

bool RemoveDataDirEntry(const platform::FilePath& directory) {
  if (RemoveKnownDataDir(directory) == 0) return true;
  Say(LangText(LANG_ERROR));
  return false;
}

platform::FilePath CurrentDataDirText() {
  platform::FilePath directory;
  // The root is only a text to show; SetDataDir itself refuses it.
  if (GetDataDir(directory) != 0) return platform::FilePath("/");
  return directory;
}
