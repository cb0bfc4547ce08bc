#pragma once
// One instrument exchange at a time. An exchange runs on the GUI thread and serves the
// windows while it waits (the port's idle step, the busy display's updates): a timer
// tick, key or click handled then must not start a second exchange, whose bytes would
// interleave with the first one's on the port and whose reply would take the first
// one's place in the reply text. The link refuses every exchange begun while windows
// are served from inside another, and no window can close or replace the link then.
#include "fluvian/shell/ErrorCodes.h"

// Marks the time in which an exchange serves the windows (scopes nest).
class ServingWindows {
 public:
  ServingWindows();
  ~ServingWindows();
  ServingWindows(const ServingWindows&) = delete;
  ServingWindows& operator=(const ServingWindows&) = delete;
};

// True while an exchange serves the windows: what a window starts now must leave the
// instrument alone (a live window's tick skips its exchange).
bool ExchangeRunning();

// What an exchange begun while another runs gives: the port is held by the running
// exchange (the general COM port error).
constexpr int RC_EXCHANGE_RUNNING = RC_COM_PORT_ERROR;

// Notes the refusal in the I/O log; answers RC_EXCHANGE_RUNNING.
int RefuseNestedExchange();
