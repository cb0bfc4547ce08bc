/*
 * Builds a scratch tree and points four environment variables of the whole process into it,
 * keeping their old values for the destructor. Because the change is process-wide, objects whose
 * lives overlap must end in reverse order of creation. The directories exist before the variables
 * name them.
 */
#include "platform/system/PrivateDirs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace platform {
namespace {
const char* kVars[4] = {"HOME", "XDG_CONFIG_HOME", "FLUVIAN_HOME", "TMPDIR"};

// Counts the bytes that do not continue a UTF-8 sequence: "å" is C3 A5 and counts once.
size_t Characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}
}  // namespace

PrivateDirs::PrivateDirs() {
  const char* base = std::getenv("FLUVIAN_TEST_TMP");
  std::string parent = base && *base ? base : "/tmp/fluvian-tests";
  std::filesystem::create_directories(parent);
  std::string pattern = parent + "/t.XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  fresh_ = pattern;
  // "Mät data å/Fält ö x...": never ending in a blank, which some callers trim off.
  root_ = fresh_ + "/M\xC3\xA4t data \xC3\xA5/F\xC3\xA4lt \xC3\xB6 x";
  while (Characters(root_) < kRootCharacters) root_ += 'x';
  home_ = root_ + "/prog";
  config_ = root_ + "/config";
  std::filesystem::create_directories(home_);
  std::filesystem::create_directories(config_);
  std::filesystem::create_directories(root_ + "/tmp");
  // In the order of kVars: HOME gets the root, FLUVIAN_HOME the prog directory.
  std::string values[4] = {root_, config_, home_, root_ + "/tmp"};
  for (int i = 0; i < 4; ++i) {
    const char* old = std::getenv(kVars[i]);
    // Keeps an unset variable apart from an empty one, so that the destructor unsets it again.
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
  std::filesystem::remove_all(fresh_, ec);
}

}  // namespace platform
