/*
 * Reads the server's command line and writes or removes the D-Bus service file that lets the
 * session bus start the program. Registration builds the file's text first, then creates the
 * directory, then writes the file, and the first step that fails ends it with a message.
 * Registering and unregistering get the path from the same function, so with an unchanged
 * environment the second removes what the first wrote.
 */
#include "scrivon/core/ServerRegistration.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "scrivon/core/ServiceNames.h"

namespace scrivon {

// Unknown switches are passed over: "-x /regserver" gives Register. Only one leading character is
// dropped, so "--RegServer" does not match and the program serves.
ServerCommand ParseServerCommand(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    const char* name = arg.c_str() + 1;
    if (::strcasecmp(name, "RegServer") == 0) return ServerCommand::Register;
    if (::strcasecmp(name, "UnregServer") == 0) return ServerCommand::Unregister;
  }
  return ServerCommand::Serve;
}

platform::FilePath ServiceFileDirectory() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.local/share";
  }
  return platform::FilePath(base + "/dbus-1/services");
}

platform::FilePath ServiceFilePath() {
  return platform::JoinPath(ServiceFileDirectory(), std::string(kServiceName) + ".service");
}

std::string ServiceFileContent(const platform::FilePath& executable) {
  const std::string& path = executable.Utf8();
  // A line break in the path would end the Exec line early and start another entry, so such a path
  // yields no text at all.
  if (path.empty() || path[0] != '/' || path.find_first_of("\n\r") != std::string::npos) return {};
  // The bus splits Exec like a shell; single quotes keep any other character literal.
  std::string quoted = "'";
  for (char c : path) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += "'";
  return std::string("[D-BUS Service]\nName=") + kServiceName + "\nExec=" + quoted + "\n";
}

bool RegisterServer(const platform::FilePath& executable, std::string& error) {
  const std::string content = ServiceFileContent(executable);
  if (content.empty()) {
    error = "cannot register the program path \"" + executable.Utf8() + "\"";
    return false;
  }
  const platform::FilePath dir = ServiceFileDirectory();
  std::error_code ec;
  // A directory that already exists is no error here, so registering again works.
  std::filesystem::create_directories(dir.Utf8(), ec);
  if (ec) {
    error = "cannot create " + dir.Utf8() + ": " + ec.message();
    return false;
  }
  const platform::FilePath path = ServiceFilePath();
  if (!platform::WriteFileAtomic(path, content)) {
    error = "cannot write " + path.Utf8() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool UnregisterServer(std::string& error) {
  const platform::FilePath path = ServiceFilePath();
  std::error_code ec;
  // For a missing file remove returns false but leaves ec clear, so ec is tested and not the
  // result.
  std::filesystem::remove(path.Utf8(), ec);
  if (ec) {
    error = "cannot remove " + path.Utf8() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace scrivon
