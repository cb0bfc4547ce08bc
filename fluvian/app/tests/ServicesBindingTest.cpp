// The program's binding of the services: every entry that a subsystem declares is bound,
// and every entry is used by some code of the program (an entry nobody calls is a second
// way to open a window, or dead).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fluvian/app/BindServices.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  // A plain function pointer is enough because the macros' lambdas capture nothing.
  bool (*bound)(const Services&);
  // Set by the code that uses it rather than by a binding (a hook, not a window).
  bool setByItsUser = false;
};

// ENTRY(link, closePort) expands to the key "link.closePort" and a lambda that tests
// s.link.closePort. The member is named in code too, so an entry renamed or removed in the headers
// stops this list from compiling.
#define ENTRY(group, name)                                 \
  {                                                        \
#group "." #name, {                                    \
      [](const Services& s) { return bool(s.group.name); } \
    }                                                      \
  }
// As ENTRY, but marks the entry as one that must still be empty after BindServices.
#define HOOK(group, name)                                        \
  {                                                              \
#group "." #name, {                                          \
      [](const Services& s) { return bool(s.group.name); }, true \
    }                                                            \
  }

// The three tests compare this list with the headers' declarations, with what BindServices sets
// and with the names used in the sources.
const std::map<std::string, Entry> kEntries = {
    ENTRY(siteData, initDataDirectories),
    ENTRY(siteData, loadUserChannelNames),
    ENTRY(siteData, freeUserChannelNames),
    ENTRY(siteData, openSiteBrowser),
    ENTRY(siteData, importSiteToDirectory),
    ENTRY(siteData, importSiteToDatabase),
    ENTRY(siteData, openMergeNameWindow),
    ENTRY(siteData, openDataDirWindow),
    ENTRY(link, openDirectPortWindow),
    ENTRY(link, openModemWindow),
    ENTRY(link, openPhoneBook),
    ENTRY(link, openModemAdvanced),
    ENTRY(link, closePort),
    ENTRY(link, endCancelRequest),
    ENTRY(link, openPasswordWindow),
    ENTRY(link, openSecurityWindow),
    ENTRY(consoles, openRainGaugePortWindow),
    ENTRY(consoles, openDownloadWindow),
    ENTRY(consoles, openTransferUnitWindow),
    ENTRY(consoles, openLoggerConsole),
    ENTRY(consoles, openScheduleWindow),
    ENTRY(consoles, openModemReportSetup),
    ENTRY(consoles, speedStatus),
    ENTRY(consoles, speedTransfer),
    ENTRY(consoles, speedEvents),
    ENTRY(consoles, runPendingSpeedOperation),
    ENTRY(consoles, endSpeedOperation),
    ENTRY(consoles, speedTick),
    ENTRY(flow, openFlowSimulator),
    ENTRY(flow, openDeviceChooser),
    ENTRY(flow, openDeviceSummary),
    ENTRY(presentation, openGraphSetup),
    ENTRY(presentation, openReportWindow),
    HOOK(presentation, automaticReportLog),
    ENTRY(presentation, reportWindowOpen),
    ENTRY(presentation, showChannelTable),
    ENTRY(programming, openTemplateModelWindow),
    ENTRY(programming, openRemoteProgramWindow),
};

#undef ENTRY
#undef HOOK

// Without the variable the path is empty and the searches below start at the working directory.
fs::path SourceDir() {
  const char* dir = std::getenv("FLUVIAN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Line comments go before matching, so an entry merely mentioned in one counts neither as declared
// nor as used.
std::string WithoutLineComments(const std::string& text) {
  return std::regex_replace(text, std::regex("//[^\n]*"), "");
}

// The entries that the services headers declare, as "group.name". The group is the
// member of Services that holds the struct.
std::set<std::string> DeclaredEntries() {
  const fs::path dir = SourceDir() / "fluvian/services";
  const std::string all = WithoutLineComments(ReadText(dir / "Services.h"));
  // "FooServices foo;" in Services.h gives groupOf["FooServices"] = "foo", the prefix that the
  // keys of kEntries carry.
  std::map<std::string, std::string> groupOf;  // struct name -> member of Services
  const std::regex member(R"((\w+Services)\s+(\w+)\s*;)");
  for (std::sregex_iterator m(all.begin(), all.end(), member), end; m != end; ++m) groupOf[(*m)[1]] = (*m)[2];

  std::set<std::string> entries;
  for (const auto& file : fs::directory_iterator(dir)) {
    const std::string text = WithoutLineComments(ReadText(file.path()));
    // The body ends at the first '}', which must stand before ';', so these structs have to be
    // free of nested braces.
    const std::regex body(R"(struct\s+(\w+Services)\s*\{([^}]*)\};)");
    for (std::sregex_iterator s(text.begin(), text.end(), body), end; s != end; ++s) {
      // A struct that is no member in Services.h gets an empty group, and its entries, named like
      // ".open", then fail the comparison with kEntries.
      const std::string group = groupOf[(*s)[1]];
      const std::string members = (*s)[2];
      // Each declaration: std::function<signature> a, b, c;
      size_t pos = 0;
      while ((pos = members.find("std::function<", pos)) != std::string::npos) {
        // Starts just past the 14 characters of "std::function<" and counts brackets, since a
        // signature may hold templates itself: in "std::function<void(std::vector<int>)> a, b;"
        // the depth goes 1, 2, 1, 0 and close ends after the outer '>', leaving " a, b" as the
        // names.
        size_t close = pos + 14;
        for (int depth = 1; depth > 0 && close < members.size(); ++close) {
          if (members[close] == '<') ++depth;
          if (members[close] == '>') --depth;
        }
        const size_t semicolon = members.find(';', close);
        const std::string names = members.substr(close, semicolon - close);
        // Each word before the semicolon is taken as an entry name, so the declarations must carry
        // no initializer.
        const std::regex name(R"(\w+)");
        for (std::sregex_iterator n(names.begin(), names.end(), name), nend; n != nend; ++n)
          entries.insert(group + "." + n->str());
        pos = semicolon;
      }
    }
  }
  return entries;
}

// The program's own sources (no tests, not the services headers themselves).
std::vector<std::string> ProgramSources() {
  std::vector<std::string> texts;
  for (const auto& file : fs::recursive_directory_iterator(SourceDir() / "fluvian")) {
    const fs::path& path = file.path();
    const std::string generic = path.generic_string();
    // A use in a test would not show that the program needs the entry.
    if (!file.is_regular_file() || generic.find("/tests/") != std::string::npos ||
        generic.find("/fluvian/services/") != std::string::npos)
      continue;
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    texts.push_back(WithoutLineComments(ReadText(path)));
  }
  return texts;
}

TEST(ServicesBinding, EveryDeclaredEntryIsListedHere) {
  std::set<std::string> listed;
  for (const auto& [name, entry] : kEntries) listed.insert(name);
  // Compared both ways: a declaration missing from kEntries fails, and so does a listed name that
  // the headers lack.
  EXPECT_EQ(DeclaredEntries(), listed);
}

TEST(ServicesBinding, TheProgramBindsEveryEntry) {
  Services services;
  BindServices(services);
  // An ENTRY has to be bound and a HOOK unbound, so a hook that BindServices sets fails too.
  for (const auto& [name, entry] : kEntries) EXPECT_EQ(entry.bound(services), !entry.setByItsUser) << name;
}

TEST(ServicesBinding, EveryEntryIsUsedBySomeCode) {
  const std::vector<std::string> sources = ProgramSources();
  // With no sources read, every entry would be reported as unused; this stops at the real cause.
  ASSERT_FALSE(sources.empty());
  for (const auto& [qualified, entry] : kEntries) {
    // Drops the group: "link.closePort" is searched as "closePort" after '.' or '->', whatever
    // variable the code reaches the services through.
    const std::string name = qualified.substr(qualified.find('.') + 1);
    // A read or call of the entry; its binding (an assignment) does not count.
    const std::regex use("(\\.|->)" + name + "\\b(?!\\s*=[^=])");
    bool used = false;
    for (const std::string& text : sources)
      if (std::regex_search(text, use)) {
        used = true;
        break;
      }
    EXPECT_TRUE(used) << qualified << " is bound but nothing uses it";
  }
}

}  // namespace
