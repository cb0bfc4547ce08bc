/*
 * Looks for a help file in the program's directory and hands it to the desktop, or to the opener
 * set through SetHelpOpener. Two flags keep the outcome of the first ShowHelp call: a failed first
 * attempt is reported once, and later calls then return without a word. A small index helper for
 * combo boxes stands beside it.
 */
#include "fluvian/shell/windows/Help.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/Support.h"
#include "platform/kit/ZafKit.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"

namespace {
bool firstCallDone = false;
bool helpAvailable = false;
std::function<bool(const platform::FilePath&)> helpOpener;

// The help file keeps its base name; a build may ship it as HTML or PDF.
platform::FilePath FindHelpFile() {
  // The order is the preference: with both an .html and a .pdf file present, the .html one is
  // opened.
  for (const char* ext : {".html", ".htm", ".pdf", ".chm"}) {
    const platform::FilePath path = platform::JoinPath(GetExeDirectory(), std::string("FluvianHelp") + ext);
    if (platform::FileExists(path)) return path;
  }
  return {};
}

bool OpenWithDesktop(const platform::FilePath& path) {
  if (helpOpener) return helpOpener(path);
  return ZafOpenWithDesktop(path);
}
}  // namespace

void SetHelpOpener(std::function<bool(const platform::FilePath&)> opener) { helpOpener = std::move(opener); }

void ResetHelpState() {
  firstCallDone = false;
  helpAvailable = false;
}

void ShowHelp() {
  if (!firstCallDone) {
    firstCallDone = true;
    const platform::FilePath path = FindHelpFile();
    if (path.empty() || !OpenWithDesktop(path)) {
      CurrentMessageUi().Message(LangText(LANG_HELP_ERROR), LangText(LANG_HELP_NOT_INSTALLED), false, 0);
      return;
    }
    helpAvailable = true;
    return;
  }
  if (!helpAvailable) return;
  // The file is looked up again on later calls, so one removed since the first call is passed over
  // without a message.
  const platform::FilePath path = FindHelpFile();
  if (!path.empty()) OpenWithDesktop(path);
}

int ComboCurrentIndex(ZafComboBox* combo) {
  if (!combo) return 0;
  int i = combo->CurrentIndex();
  return i < 0 ? 0 : i;
}
