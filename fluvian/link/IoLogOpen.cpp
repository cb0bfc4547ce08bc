// Kept apart from the writers so that code using the log on an explicit path links
// without the program settings.
#include "fluvian/link/IoLog.h"
#include "fluvian/shell/ProgramSettings.h"
#include "fluvian/shell/Support.h"

void IoLogOpen() { IoLogOpenFile(IoLogPathIn(GetExeDirectory()), ProgramSettings.ioLogEnabled); }
