#pragma once
// The program's own entry: window manager, layouts, fonts and colours, settings, the
// main window, the data directories and user channel names, the reminder and the event
// loop; a normal end frees what it made and saves the settings.
#include <string>

#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/MainWindow.h"

// Returns the process exit code: 0 after a normal end, -1 when "ui.znc" cannot be opened
// or when an exception escaped the loads or the event loop. The steps that other
// subsystems own come from AppServices(); messageUi replaces the message windows (none:
// the kit's windows).
int Main(ZafApplication& app, MessageUi* messageUi = nullptr);

// The layout callbacks bound by name.
ZafEventType sendQuitMsg(ZafWindowObject* object, ZafEventStruct& event, ZafEventType ccode);
ZafEventType UpdatePortGroup(ZafWindowObject* object, ZafEventStruct& event, ZafEventType ccode);

// The program's class table (the kit's classes, ListButton and SelectableVtList) and its
// callbacks, as the persistence takes them.
const ZafObjectConstructor* ProgramObjectTable();
extern const ZafUserCallback kProgramCallbacks[];

// Where "ui.znc" is looked for: the program directory, then beside the program file.
platform::FilePath FindLayoutFile(const platform::FilePath& programPath);
