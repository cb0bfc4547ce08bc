#pragma once
// The windows and steps that one subsystem serves to the shell and to the other
// subsystems' windows, one struct per subsystem, each bound by its owner
// (Bind...Services in fluvian/<subsystem>/windows). The program binds them all once at
// start (fluvian/app, which also holds the one instance); the main window and every window
// that opens another subsystem's window reach it only through AppServices(). An entry
// left empty is a window not built yet: CallService shows "Funktion ej inlaggd".
//
// These headers name no subsystem: a type an entry passes is declared, not included.
#include "fluvian/services/ConsoleServices.h"
#include "fluvian/services/FlowServices.h"
#include "fluvian/services/LinkServices.h"
#include "fluvian/services/PresentationServices.h"
#include "fluvian/services/ProgrammingServices.h"
#include "fluvian/services/SiteDataServices.h"

struct Services {
  SiteDataServices siteData;
  LinkServices link;
  ConsoleServices consoles;
  FlowServices flow;
  PresentationServices presentation;
  ProgrammingServices programming;
};

// The program's one set of services (empty until bound).
Services& AppServices();
