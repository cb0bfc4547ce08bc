/*
 * Resolves a zero-based port index to a device path and probes that path with a brief open.
 */
#include "platform/serial/PortMap.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/system/Settings.h"

namespace platform {

std::string ComDevicePath(int portIndex) {
  if (portIndex < 0) return {};
  auto mapped = SettingsStore::ReadString("Ports", "COM" + std::to_string(portIndex + 1));
  // An empty entry counts as missing, so index 1 still gives /dev/ttyS1.
  if (mapped && !mapped->empty()) return *mapped;
  return "/dev/ttyS" + std::to_string(portIndex);
}

bool ComDeviceUsable(int portIndex) {
  std::string path = ComDevicePath(portIndex);
  if (path.empty()) return false;
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  termios tio{};
  // Fails for a plain file, which opens but is no terminal.
  bool ok = ::tcgetattr(fd, &tio) == 0;
  ::close(fd);
  return ok;
}

}  // namespace platform
