#include "platform/system/PrivateDirs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform {
namespace {
const char* kVars[4] = {"HOME", "XDG_CONFIG_HOME", "FLUVIAN_HOME", "TMPDIR"};
}

PrivateDirs::PrivateDirs() {
  const char* base = std::getenv("FLUVIAN_TEST_TMP");
  std::string parent = base && *base ? base : "/tmp/fluvian-tests";
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/t.XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  home_ = root_ + "/prog";
  config_ = root_ + "/config";
  std::filesystem::create_directories(home_);
  std::filesystem::create_directories(config_);
  std::filesystem::create_directories(root_ + "/tmp");
  std::string values[4] = {root_, config_, home_, root_ + "/tmp"};
  for (int i = 0; i < 4; ++i) {
    const char* old = std::getenv(kVars[i]);
    had_[i] = old != nullptr;
    if (old) saved_[i] = old;
    ::setenv(kVars[i], values[i].c_str(), 1);
  }
}

PrivateDirs::~PrivateDirs() {
  for (int i = 0; i < 4; ++i) {
    if (had_[i])
      ::setenv(kVars[i], saved_[i].c_str(), 1);
    else
      ::unsetenv(kVars[i]);
  }
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

}  // namespace platform
