/*
 * Puts a console's text on paper through the print chooser and line printer, or into a file
 * through the save chooser, and hands the caller the outcome.
 */
#include "fluvian/consoles/windows/TextPrintout.h"

#include <cstdio>

#include "fluvian/consoles/ConsoleTexts.h"
#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/DataDirectories.h"
#include "platform/kit/ZafChooser.h"
#include "platform/kit/ZafKit.h"
#include "platform/kit/ZafTextPrinter.h"
#include "platform/system/Files.h"

int PrintConsoleText(ZafWindow* owner, const std::string& document, const std::string& text, bool singlePage) {
  ZafPrinter printer;
  ZafPrintOptions options;
  options.pageRange = false;
  if (!ZafChoosers().Print(owner, printer, options)) return 0;
  ZafTextPrinter lines(printer);
  lines.Prepare();
  ZafTextPrintJob job;
  job.documentName = document;
  job.singlePage = singlePage;
  job.options = options;
  const int pages = lines.Print(ZafTextLines(text, 255), job);
  // Only -2 shows a message here; every other result goes to the caller unchanged.
  if (pages == -2) ShowErrorMessage(RC_FILE_OPEN_ERROR, true);
  return pages;
}

bool SaveConsoleText(ZafWindow* owner, const char* filterFormat, const char* extension, const std::string& text) {
  ZafFileRequest request;
  request.title = platform::WinText(LangText(LANG_SAVE_AS));  // "Spara som"
  GetTextDir(request.directory);
  // The extension brings its own dot: ".evt" gives "*.evt", used both in the visible description
  // and as the filter itself.
  const std::string pattern = std::string("*") + extension;
  char description[80];
  std::snprintf(description, sizeof description, filterFormat, pattern.c_str());
  request.filters.push_back({platform::WinText(description), pattern});
  request.confirmOverwrite = true;
  platform::FilePath chosen;
  if (!ZafChoosers().SaveFile(owner, request, chosen)) return false;
  // The extension is added even to a name that has it: "log" with ".evt" becomes "log.evt", and
  // "now.sts" with ".sts" becomes "now.sts.sts".
  if (!platform::WriteFileAtomic(WithExtension(chosen, extension), text)) {
    ShowErrorMessage(RC_FILE_OPEN_ERROR, true);
    return false;
  }
  ShowErrorMessage(RC_OK, true);
  return true;
}
