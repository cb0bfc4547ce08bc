#pragma once
// The windows and steps that one subsystem serves to the shell and to the other
// subsystems' windows, one struct per subsystem, each declared and bound by its owner
// (fluvian/<subsystem>/windows). The program binds them all once at start; the main
// window and every window that opens another subsystem's window reach it only through
// AppServices(). An entry left empty is a window not built yet: CallService shows
// "Funktion ej inlaggd".
#include <functional>
#include <utility>

#include "fluvian/consoles/windows/ConsoleServices.h"
#include "fluvian/flow/windows/FlowServices.h"
#include "fluvian/link/windows/LinkServices.h"
#include "fluvian/presentation/windows/PresentationServices.h"
#include "fluvian/programming/windows/ProgrammingServices.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/sitedata/windows/SiteDataServices.h"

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

// Calls the entry when it is bound; otherwise says the function is not installed.
// True when the entry was called.
template <class Signature, class... Args>
bool CallService(const std::function<Signature>& entry, Args&&... args) {
  if (!entry) {
    ShowNotInstalled();
    return false;
  }
  entry(std::forward<Args>(args)...);
  return true;
}
