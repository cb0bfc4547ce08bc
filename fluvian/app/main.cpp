// Fluvian's program entry: the kit's start-up, then Main.
#include "fluvian/shell/Main.h"

int main(int argc, char** argv) {
  ZafApplication app(argc, argv);
  StartupServices services;
  // The data directories, the user channel names and the windows of the other
  // subsystems are bound here as those subsystems join the program; until then the
  // main window shows "Funktion ej inlaggd" for their entries.
  return Main(app, services);
}
