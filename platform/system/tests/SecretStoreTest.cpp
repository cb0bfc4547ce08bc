#include "platform/system/SecretStore.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

TEST(SecretStore, ProtectsWithAPrivateKey) {
  testsupport::TestDirs dirs;
  auto sealed = ProtectSecret("73516248");
  ASSERT_TRUE(sealed);
  EXPECT_TRUE(IsProtectedSecret(*sealed));
  EXPECT_EQ(sealed->find("73516248"), std::string::npos);
  EXPECT_EQ(sealed->find_first_of("|,\r\n"), std::string::npos);
  EXPECT_EQ(UnprotectSecret(*sealed), "73516248");
  EXPECT_NE(*ProtectSecret("73516248"), *sealed);  // fresh nonce each time

  struct stat st {};
  ASSERT_EQ(::stat(SecretKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string tampered = *sealed;
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(UnprotectSecret(tampered));
  EXPECT_FALSE(UnprotectSecret("12345678"));
  EXPECT_FALSE(UnprotectSecret("S1:!!"));
}

TEST(SecretStore, AnotherUsersKeyCannotOpenIt) {
  std::string sealed;
  {
    testsupport::TestDirs dirs;
    sealed = *ProtectSecret("secret");
  }
  testsupport::TestDirs other;
  EXPECT_FALSE(UnprotectSecret(sealed));
}

TEST(SecretStore, KeyFileWithLooseModeIsRefused) {
  testsupport::TestDirs dirs;
  auto sealed = ProtectSecret("x");
  ASSERT_TRUE(sealed);
  ::chmod(SecretKeyPath().c_str(), 0644);
  EXPECT_FALSE(UnprotectSecret(*sealed));
  EXPECT_FALSE(ProtectSecret("y"));
}
