#include "scrivon/core/ServerRegistration.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/system/Files.h"
#include "scrivon/core/ServiceNames.h"

namespace scrivon {

ServerCommand ParseServerCommand(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    const char* name = arg.c_str() + 1;
    if (::strcasecmp(name, "RegServer") == 0) return ServerCommand::Register;
    if (::strcasecmp(name, "UnregServer") == 0) return ServerCommand::Unregister;
  }
  return ServerCommand::Serve;
}

std::string ServiceFileDirectory() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.local/share";
  }
  return base + "/dbus-1/services";
}

std::string ServiceFilePath() { return ServiceFileDirectory() + "/" + kServiceName + ".service"; }

std::string ServiceFileContent(const std::string& executable) {
  if (executable.empty() || executable[0] != '/' || executable.find_first_of("\n\r") != std::string::npos) return {};
  // The bus splits Exec like a shell; single quotes keep any other character literal.
  std::string quoted = "'";
  for (char c : executable) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  quoted += "'";
  return std::string("[D-BUS Service]\nName=") + kServiceName + "\nExec=" + quoted + "\n";
}

bool RegisterServer(const std::string& executable, std::string& error) {
  const std::string content = ServiceFileContent(executable);
  if (content.empty()) {
    error = "cannot register the program path \"" + executable + "\"";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(ServiceFileDirectory(), ec);
  if (ec) {
    error = "cannot create " + ServiceFileDirectory() + ": " + ec.message();
    return false;
  }
  if (!platform::WriteFileAtomic(platform::FilePath(ServiceFilePath()), content)) {
    error = "cannot write " + ServiceFilePath() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool UnregisterServer(std::string& error) {
  const std::string path = ServiceFilePath();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) {
    error = "cannot remove " + path + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace scrivon
