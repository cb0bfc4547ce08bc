#pragma once
// The services of every subsystem (fluvian/services) and the call of an entry that may be
// left empty.
#include <functional>
#include <utility>

#include "fluvian/services/Services.h"
#include "fluvian/shell/Messages.h"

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
