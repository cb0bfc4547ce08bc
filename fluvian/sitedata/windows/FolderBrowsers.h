#pragma once
// The two folder browsers of the data directories, over the kit's chooser.
#include <string>

class ZafWindow;

// "Source Directory:", opening at the current site data directory; false when cancelled.
bool BrowseForFolder(std::string& out, ZafWindow* owner);
// "Master Dir - <dir>", kept inside the current data directory; out is empty when the
// user cancels.
void SelectSubDirDialog(std::string& out, ZafWindow* owner);
