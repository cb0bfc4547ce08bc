#pragma once
// Golden files of the programming tests: exact bytes that an input must produce. Run the
// tests with FLUVIAN_UPDATE_GOLDEN=1 to rewrite the files on purpose, then review the
// diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"

inline ::testing::AssertionResult MatchesGolden(const std::string& name, std::string_view actual) {
  const std::string path = testsupport::SourcePath("fluvian/programming/tests/golden/" + name);
  const char* update = std::getenv("FLUVIAN_UPDATE_GOLDEN");
  if (update && std::strcmp(update, "1") == 0) {
    testsupport::WriteFile(path, actual);
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  std::string expected;
  if (!platform::ReadWholeFile(platform::FilePath(path), expected))
    return ::testing::AssertionFailure() << "no golden file " << path << " (FLUVIAN_UPDATE_GOLDEN=1 writes it)";
  return testsupport::SameBytes(expected, actual) << " against " << path;
}
