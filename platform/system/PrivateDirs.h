#pragma once
// A private directory tree for running the programs' code away from the user's own files
// (the simulator bench, the tests): while it lives HOME, XDG_CONFIG_HOME, FLUVIAN_HOME and
// TMPDIR point inside it; at the end the variables are restored and the tree removed.
// Its root is as our users' directories may be: at least kRootCharacters characters long,
// with å, ä, ö and blanks in it (".../t.XXXXXX/Mät data å/Fält ö xxx..."), so that every
// path the code makes beneath it carries them.
#include <string>
#include <string_view>

namespace platform {

class PrivateDirs {
 public:
  static constexpr size_t kRootCharacters = 200;
  // A fresh tree under FLUVIAN_TEST_TMP when that is set, else under /tmp/fluvian-tests.
  PrivateDirs();
  ~PrivateDirs();
  PrivateDirs(const PrivateDirs&) = delete;
  PrivateDirs& operator=(const PrivateDirs&) = delete;
  const std::string& Root() const { return root_; }
  // The program directory (FLUVIAN_HOME).
  const std::string& Home() const { return home_; }
  const std::string& Config() const { return config_; }
  std::string Path(std::string_view rel) const { return root_ + "/" + std::string(rel); }

 private:
  std::string fresh_, root_, home_, config_;
  std::string saved_[4];
  bool had_[4] = {};
};

}  // namespace platform
