/*
 * Keeps a count rather than a flag, so that leaving an inner ServingWindows scope does not end the
 * outer one.
 */
#include "fluvian/link/ExchangeGuard.h"

#include "fluvian/link/IoLog.h"

namespace {
int servingDepth = 0;
}

ServingWindows::ServingWindows() { ++servingDepth; }
ServingWindows::~ServingWindows() { --servingDepth; }

bool ExchangeRunning() { return servingDepth > 0; }

int RefuseNestedExchange() {
  IoLogText("Refused: another exchange is running");
  return RC_EXCHANGE_RUNNING;
}
