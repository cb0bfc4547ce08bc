// Passwords in guarded memory: left out of core images, unreadable between uses.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/GuardedSecret.h"
#include "platform/testsupport/TestSupport.h"

namespace {

// Reads the process's own memory map for the page that holds the secret: no access when idle,
// read-only during a use, and no access again after it.
TEST(GuardedSecret, HoldsItsBytesOutOfCoreImagesAndUnreadableBetweenUses) {
  platform::GuardedSecret secret("24681357");
  // Only the address leaves the callback. It serves to look up the mapping and must not be
  // dereferenced, since the page is closed again by then.
  const void* where = secret.Use([](std::string_view t) { return static_cast<const void*>(t.data()); });
  const testsupport::MemoryMapping idle = testsupport::MappingOf(where);
  EXPECT_EQ(idle.permissions.substr(0, 3), "---") << "no access between uses";
  EXPECT_TRUE(idle.leftOutOfCore);
  secret.Use([&](std::string_view t) {
    EXPECT_EQ(t, "24681357");
    EXPECT_EQ(testsupport::MappingOf(t.data()).permissions.substr(0, 3), "r--");
    // A use inside a use keeps the bytes open for the outer one.
    secret.Use([](std::string_view inner) { EXPECT_EQ(inner.size(), 8u); });
    EXPECT_EQ(t, "24681357");
  });
  EXPECT_EQ(testsupport::MappingOf(where).permissions.substr(0, 3), "---");
}

TEST(GuardedSecret, ComparesCopiesAndWipes) {
  platform::GuardedSecret a("12345678");
  platform::GuardedSecret b = a;
  EXPECT_EQ(b, "12345678");
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a == platform::GuardedSecret("12345679"));
  EXPECT_FALSE(b == "1234567");
  // The length counts, not the whole text: the ninth character is ignored here, while the seven
  // characters below are too few for a prefix of eight.
  EXPECT_TRUE(b.PrefixEquals("12345678x", 8));
  EXPECT_FALSE(b.PrefixEquals("1234567", 8));
  platform::GuardedSecret c = std::move(b);
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(c.Reveal(), "12345678");
  // Assigning an empty text clears a secret that held bytes.
  c = "";
  EXPECT_TRUE(c.empty());
  std::string plain = "secret";
  platform::WipeString(plain);
  EXPECT_TRUE(plain.empty());
}

}  // namespace
