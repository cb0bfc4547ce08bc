/*
 * Shows the language table's notice for a function that is not installed.
 */
#include "fluvian/shell/windows/Services.h"

#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"

namespace {
constexpr int kNotInstalled = 277;  // "Funktion ej inlaggd"
}

void ShowNotInstalled() { ShowMessage(LangText(kNotInstalled), true, ICON_EXCLAMATION); }
