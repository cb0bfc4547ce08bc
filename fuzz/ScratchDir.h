#pragma once
// The files of a fuzz run live in a directory of their own under TMPDIR (/tmp when it is
// not set), made at the first use and removed with all it holds when the run ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The run's directory, without a trailing '/'.
inline const std::string& ScratchDir() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string* dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fluvian-fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    auto* made = new std::string(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ScratchDir(), ec);
    });
    return made;
  }();
  return *dir;
}

inline std::string ScratchPath(const std::string& name) { return ScratchDir() + "/" + name; }

// HOME and XDG_CONFIG_HOME inside the run's directory, so that the settings store and
// anything else kept per user stay out of the user's own.
inline void PrivateUserDirs() {
  static const bool done = [] {
    std::filesystem::create_directories(ScratchPath("home"));
    std::filesystem::create_directories(ScratchPath("config"));
    ::setenv("HOME", ScratchPath("home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", ScratchPath("config").c_str(), 1);
    return true;
  }();
  (void)done;
}
