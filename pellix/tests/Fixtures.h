#pragma once
// Site files for the converter's tests, written by make_sitefiles.py, and small helpers.
#include <string>
#include <vector>

#include "pellix/Converter.h"

namespace pellix::test {

// The directory with the generated site files (made once per test program).
const std::string& FixtureDir();
// Copies a generated file into dir; returns the copy's path.
std::string CopyFixture(const std::string& name, const std::string& dir);
// Runs a command; its exit status (-1 when it could not run).
int Run(const std::string& command);
std::vector<std::string> Lines(const std::string& text);

// Keeps the messages the converter gives.
class RecordingSink : public MessageSink {
 public:
  void Error(const std::string& text) override { errors.push_back(text); }
  void Info(const std::string& text) override { infos.push_back(text); }
  std::vector<std::string> errors, infos;
};

// Pins the time zone for one test.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz);
  ~ScopedTz();

 private:
  std::string saved_;
  bool had_ = false;
};

// Changes the working directory for one test.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& dir);
  ~ScopedCwd();

 private:
  std::string saved_;
};

}  // namespace pellix::test
