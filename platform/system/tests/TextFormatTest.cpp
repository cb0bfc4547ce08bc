/*
 * Formats into a string with printf's rules, whatever the length of the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system/TextFormat.h"

TEST(TextFormatTest, FormatsLikePrintf) {
  // The double nearest to 1.005 lies just below it, so two decimals give 1.00.
  EXPECT_EQ(platform::Format("%s %3d|%-4s|%.2f", "Site", 7, "ab", 1.005), "Site   7|ab  |1.00");
  EXPECT_EQ(platform::Format("%s", ""), "");
}

TEST(TextFormatTest, TextIsNotCutAtAnyLength) {
  // 5000 characters plus two brackets make 5002.
  const std::string line(5000, 'x');
  const std::string out = platform::Format("[%s]", line.c_str());
  ASSERT_EQ(out.size(), 5002u);
  EXPECT_EQ(out.front(), '[');
  EXPECT_EQ(out.back(), ']');
  EXPECT_EQ(out.substr(1, 5000), line);
}
