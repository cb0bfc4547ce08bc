#pragma once
// The program's own entry: window manager, layouts, fonts and colours, settings, the
// main window, the data directories and user channel names, the reminder and the event
// loop; a normal end frees what it made and saves the settings.
#include <functional>
#include <string>

#include "fluvian/shell/Messages.h"
#include "fluvian/shell/windows/MainWindow.h"

// Steps of the start-up and shutdown that other subsystems own.
struct StartupServices {
  // Loads the data directories (it shows the current one in the main window's status).
  std::function<void(const std::string& programPath)> initDataDirectories;
  std::function<void()> loadUserChannelNames;
  std::function<void()> freeUserChannelNames;
  MainWindowServices mainWindow;
  // The message windows; none installs the kit's windows.
  MessageUi* messageUi = nullptr;
};

// Returns the process exit code: 0 after a normal end, -1 when "ui.znc" cannot be opened
// or when an exception escaped the loads or the event loop.
int Main(ZafApplication& app, const StartupServices& services);

// The layout callbacks bound by name.
ZafEventType sendQuitMsg(ZafWindowObject* object, ZafEventStruct& event, ZafEventType ccode);
ZafEventType UpdatePortGroup(ZafWindowObject* object, ZafEventStruct& event, ZafEventType ccode);

// The program's class table (the kit's classes, ListButton and SelectableVtList) and its
// callbacks, as the persistence takes them.
const ZafObjectConstructor* ProgramObjectTable();
extern const ZafUserCallback kProgramCallbacks[];

// Where "ui.znc" is looked for: the program directory, then beside the program file.
std::string FindLayoutFile(const std::string& programPath);
