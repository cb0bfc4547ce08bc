#pragma once
// The server's command line and its registration with the session bus: the service
// file that lets the bus start the server when a client first calls it.
#include <string>
#include <vector>

#include "platform/system/PathText.h"

namespace scrivon {

enum class ServerCommand { Serve, Register, Unregister };

// The first argument starting with '-' or '/' that reads "RegServer" or "UnregServer"
// (case ignored) decides; without one the program serves.
ServerCommand ParseServerCommand(const std::vector<std::string>& args);

// $XDG_DATA_HOME/dbus-1/services, $XDG_DATA_HOME defaulting to ~/.local/share.
platform::FilePath ServiceFileDirectory();
platform::FilePath ServiceFilePath();
// The service file that starts `executable`; "" when the path cannot be written there.
std::string ServiceFileContent(const platform::FilePath& executable);

// Both return false with a message in `error` on failure. Removing a service file that
// is not there succeeds; the directories stay.
bool RegisterServer(const platform::FilePath& executable, std::string& error);
bool UnregisterServer(std::string& error);

}  // namespace scrivon
