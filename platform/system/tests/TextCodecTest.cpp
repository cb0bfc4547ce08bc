/*
 * Converts between Windows-1252 and UTF-8, both directly and by way of QString, and checks that
 * the routes agree.
 */
#include <gtest/gtest.h>

#include <QString>

#include "platform/system/TextCodec.h"

using namespace platform;

TEST(TextCodec, SwedishAndHighBytesRoundTrip) {
  struct Case {
    std::string cp1252, utf8;
  } cases[] = {
      {"H\xE4mtar", "H\xC3\xA4mtar"},
      {"\xE5\xE4\xF6\xC5\xC4\xD6", "\xC3\xA5\xC3\xA4\xC3\xB6\xC3\x85\xC3\x84\xC3\x96"},
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\x96", "\xE2\x80\x93"},  // en dash
      {"\xB0"
       "C",
       "\xC2\xB0"
       "C"},  // degree
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    // The QString route must give back the original bytes, including those from 0x80 to 0x9F that
    // differ from Latin-1.
    EXPECT_EQ(ToCp1252(FromCp1252(c.cp1252)), c.cp1252);
    EXPECT_EQ(FromCp1252(c.cp1252).toStdString(), c.utf8);
  }
}

TEST(TextCodec, UnmappableAndBrokenInputBecomeReplacement) {
  // The character's three UTF-8 bytes give one "?", not three, and the letters around it survive.
  EXPECT_EQ(Utf8ToCp1252("a\xE4\xB8\xAD"
                         "b"),
            "a?b");                        // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");  // cut sequence
  EXPECT_EQ(Utf8ToCp1252("\xFF"
                         "x"),
            "?x");
  EXPECT_EQ(ToCp1252(QString::fromUtf8("\xF0\x9F\x98\x80")), "?");  // one replacement per surrogate pair
}
