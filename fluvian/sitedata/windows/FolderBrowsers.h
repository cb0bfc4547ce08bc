#pragma once
// The two folder browsers of the data directories, over the kit's chooser.
#include "platform/system/PathText.h"

class ZafWindow;

// "Source Directory:", opening at the current site data directory; false when cancelled.
bool BrowseForFolder(platform::FilePath& out, ZafWindow* owner);
// "Master Dir - <dir>", kept inside the current data directory; out is empty when the
// user cancels.
void SelectSubDirDialog(platform::FilePath& out, ZafWindow* owner);
