#pragma once
// Checks a table of layout contracts against the assembled "ui.znc"; every fault is
// one test failure naming the layout and the child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>
#include <string>

#include "fluvian/shell/windows/LayoutContract.h"

inline const zaf::LayoutFile& AssembledLayouts() {
  static zaf::LayoutFile file;
  static bool loaded = [] {
    const char* bin = std::getenv("FLUVIAN_BINARY_DIR");
    std::string error;
    bool ok = LoadLayoutFile(platform::FilePath(std::string(bin ? bin : ".") + "/fluvian/ui.znc"), file, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)loaded;
  return file;
}

inline void ExpectLayoutContracts(std::span<const LayoutContract> contracts) {
  const zaf::LayoutFile& file = AssembledLayouts();
  for (const LayoutContract& contract : contracts)
    for (const std::string& fault : CheckLayoutContract(file, contract)) ADD_FAILURE() << fault;
}
