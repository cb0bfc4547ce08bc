/*
 * Holds the abort flag and forwards PumpEvents to the installed hook.
 */
#include "fluvian/shell/EventPump.h"

unsigned char AbortRequested = 0;

namespace {
PumpEventsHook pumpHook = nullptr;
}

void SetPumpEventsHook(PumpEventsHook hook) { pumpHook = hook; }

void PumpEvents() {
  if (pumpHook) pumpHook();
}
