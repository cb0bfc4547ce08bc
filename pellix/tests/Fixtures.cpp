/*
 * Writes the site files once per test program, hands out copies of them, and gives the tests small
 * tools for commands, text lines, time zone and working directory. CopyFixture reads from the
 * directory that FixtureDir makes on its first call, through Run and a Python script. The two
 * scoped classes change state of the whole process and put it back in their destructors.
 */
#include "pellix/tests/Fixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/testsupport/TestSupport.h"

namespace pellix::test {

const std::string& FixtureDir() {
  static const std::string dir = [] {
    const char* tmp = std::getenv("FLUVIAN_TEST_TMP");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    testsupport::MakeDirs(base);
    std::string templ = base + "/sitefiles.XXXXXX";
    // mkdtemp replaces the X's inside templ itself, so templ then names the new directory; if that
    // fails, the files go straight into base.
    std::string made = mkdtemp(templ.data()) ? templ : base;
    const std::string script = testsupport::SourcePath("pellix/tests/make_sitefiles.py");
    if (Run("python3 '" + script + "' '" + made + "'") != 0) ADD_FAILURE() << "fixture writer failed";
    return made;
  }();
  return dir;
}

std::string CopyFixture(const std::string& name, const std::string& dir) {
  std::string target = dir + "/" + name;
  testsupport::WriteFile(target, testsupport::ReadFile(FixtureDir() + "/" + name));
  return target;
}

int Run(const std::string& command) {
  int status = std::system(command.c_str());
  // A command ended by a signal has no exit status and gives -1.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // Steps past the line end, so "a\n\nb\n" gives a, an empty line and b, and nothing after the
    // last line end.
    start = end + 1;
  }
  return lines;
}

ScopedTz::ScopedTz(const char* tz) {
  if (const char* old = std::getenv("TZ")) {
    had_ = true;
    saved_ = old;
  }
  setenv("TZ", tz, 1);
  tzset();
}

ScopedTz::~ScopedTz() {
  if (had_)
    setenv("TZ", saved_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

ScopedCwd::ScopedCwd(const std::string& dir) {
  char buf[4096];
  if (getcwd(buf, sizeof buf)) saved_ = buf;
  if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir;
}

ScopedCwd::~ScopedCwd() {
  if (!saved_.empty() && chdir(saved_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << saved_;
}

}  // namespace pellix::test
