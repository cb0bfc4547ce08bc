#pragma once
// The program's help file, opened with the desktop's viewer.
#include <functional>
#include <string>

#include "platform/system/PathText.h"

class ZafComboBox;

// Opens the help file beside the program. When there is none, or no viewer opens it, the
// first call says "HTML Help is not installed" and help stays off for the run.
void ShowHelp();
// Tests replace the desktop's opener (answers whether the file was opened) and restart
// the first-call state.
void SetHelpOpener(std::function<bool(const platform::FilePath& path)> opener);
void ResetHelpState();

// The index of the combo box's current item; 0 without a combo box or a current item.
int ComboCurrentIndex(ZafComboBox* combo);
