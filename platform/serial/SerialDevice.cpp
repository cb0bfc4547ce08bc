/*
 * Keeps one process-wide opener and one idle pump, looked up afresh on each open or pump call.
 */
#include "platform/serial/SerialDevice.h"

#include <cerrno>
#include <utility>

#include "platform/serial/PortMap.h"

namespace platform {

namespace {
ComDeviceOpener& Opener() {
  static ComDeviceOpener opener;
  return opener;
}
std::function<void()>& Pump() {
  static std::function<void()> pump;
  return pump;
}
}  // namespace

std::unique_ptr<SerialDevice> OpenComDevice(int portIndex, int& err) {
  // An installed opener's result is final: no fallback to the mapped path.
  if (Opener()) return Opener()(portIndex, err);
  std::string path = ComDevicePath(portIndex);
  if (path.empty()) {
    err = ENODEV;
    return nullptr;
  }
  return OpenTermiosDevice(path, err);
}

void SetComDeviceOpener(ComDeviceOpener opener) { Opener() = std::move(opener); }

void SetIdlePump(std::function<void()> pump) { Pump() = std::move(pump); }

void RunIdlePump() {
  // Calling an empty std::function would throw, hence the test.
  if (Pump()) Pump()();
}

}  // namespace platform
