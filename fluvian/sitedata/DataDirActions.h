#pragma once
// What the data-directory window does with the directories: make the typed one current,
// add one to the known list, remove one from it. Each reports its refusals as messages;
// the directory rules and dirpref.dat belong to DataDirectories.
#include "platform/system/PathText.h"

// Makes the directory current: 0 done (also when the known list is full, after its
// message); 62 refused, after a message saying why.
int SaveNewCurrDir(const platform::FilePath& directory);
// True when the known list changed and its rows must be rebuilt.
bool AddDataDirEntry(const platform::FilePath& directory);
bool RemoveDataDirEntry(const platform::FilePath& directory);
// What the directory field shows after a removal: the current data directory, or the
// file system's root when none is set.
platform::FilePath CurrentDataDirText();
