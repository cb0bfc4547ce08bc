#pragma once
// "COM n" (port index n-1) is the device named by the settings store's key "Ports",
// value "COMn"; without an entry, /dev/ttyS<n-1>.
#include <string>

namespace platform {

std::string ComDevicePath(int portIndex);
// True when the device opens (non-blocking, without becoming the controlling terminal)
// and is a terminal device.
bool ComDeviceUsable(int portIndex);

}  // namespace platform
