/*
 * Checks how a server's command line is turned into serve, register or unregister, and how
 * registering writes and removes a per-user D-Bus service file. The file tests work on real files
 * under a test directory and steer the location through XDG_DATA_HOME. That variable belongs to
 * the whole process, so the fixture saves it before a test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/system/Files.h"
#include "platform/testsupport/TestSupport.h"
#include "scrivon/core/ServerRegistration.h"

namespace scrivon {
namespace {

TEST(ServerCommandLine, SwitchesAfterMinusOrSlashInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    ServerCommand command;
  } cases[] = {
      {{}, ServerCommand::Serve},
      {{"-RegServer"}, ServerCommand::Register},
      {{"-regserver"}, ServerCommand::Register},
      {{"/REGSERVER"}, ServerCommand::Register},
      {{"/UnregServer"}, ServerCommand::Unregister},
      {{"-unregserver"}, ServerCommand::Unregister},
      {{"RegServer"}, ServerCommand::Serve},    // no switch character
      {{"--RegServer"}, ServerCommand::Serve},  // not the word
      {{"-RegServerX"}, ServerCommand::Serve},
      {{"-Embedding", "/UnregServer", "-RegServer"}, ServerCommand::Unregister},  // first one decides
  };
  for (const Case& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(ParseServerCommand(c.args), c.command) << joined;
  }
}

class ServiceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    // The flag tells a variable that was unset from one set to empty text, so that TearDown
    // restores either state.
    if (old) saved_ = old, hadData_ = true;
  }
  void TearDown() override {
    if (hadData_)
      ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  testsupport::TestDirs dirs;
  std::string saved_;
  bool hadData_ = false;
};

TEST_F(ServiceFile, RegisterWritesAndUnregisterRemovesIt) {
  const std::string data = dirs.Path("data");
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  const std::string file = data + "/dbus-1/services/com.zelk.Scrivon.service";
  ASSERT_EQ(ServiceFilePath().Utf8(), file);

  std::string error;
  ASSERT_TRUE(RegisterServer(platform::FilePath("/opt/fluvian/bin/Scrivon"), error)) << error;
  EXPECT_EQ(testsupport::ReadFile(file), "[D-BUS Service]\nName=com.zelk.Scrivon\nExec='/opt/fluvian/bin/Scrivon'\n");
  ASSERT_TRUE(RegisterServer(platform::FilePath("/opt/it's here/Scrivon"), error)) << error;  // replaced whole
  // A quote cannot stand inside single quotes, so the quoted text is closed, an escaped quote
  // added and the text opened again: it's becomes 'it'\''s'.
  EXPECT_EQ(testsupport::ReadFile(file), "[D-BUS Service]\nName=com.zelk.Scrivon\nExec='/opt/it'\\''s here/Scrivon'\n");

  ASSERT_TRUE(UnregisterServer(error)) << error;
  EXPECT_FALSE(platform::FileExists(platform::FilePath(file)));
  // The directory stays because other services may keep their files there.
  EXPECT_TRUE(platform::IsDirectory(platform::FilePath(data + "/dbus-1/services")));
  EXPECT_TRUE(UnregisterServer(error)) << "nothing left to remove is not a failure";
}

TEST_F(ServiceFile, DirectoryFallsBackToHomeAndRefusesBadPaths) {
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(ServiceFileDirectory().Utf8(), dirs.Root() + "/.local/share/dbus-1/services");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  // A relative value is treated like an unset one, so the path does not depend on the working
  // directory.
  EXPECT_EQ(ServiceFileDirectory().Utf8(), dirs.Root() + "/.local/share/dbus-1/services");

  std::string error;
  EXPECT_FALSE(RegisterServer(platform::FilePath("bin/Scrivon"), error));
  // A line break in the path would end the Exec line early and spill the rest onto a line of its
  // own.
  EXPECT_FALSE(RegisterServer(platform::FilePath("/bin/Scri\nvon"), error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(platform::FileExists(ServiceFilePath()));

  // A services directory that cannot be made is reported.
  testsupport::WriteFile(dirs.Path("plainfile"), "x");
  ::setenv("XDG_DATA_HOME", dirs.Path("plainfile").c_str(), 1);
  // Emptied so that the text checked below can come only from this call, in which a plain file
  // stands where a directory is needed.
  error.clear();
  EXPECT_FALSE(RegisterServer(platform::FilePath("/bin/Scrivon"), error));
  EXPECT_NE(error.find("plainfile"), std::string::npos) << error;
}

}  // namespace
}  // namespace scrivon
