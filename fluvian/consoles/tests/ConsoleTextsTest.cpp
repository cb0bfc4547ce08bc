// The console's display texts: line ends as the instrument sends them, the cut at the
// buffer's end, and the current readings' refresh cycle.
#include <gtest/gtest.h>

#include "fluvian/consoles/ConsoleTexts.h"

namespace {

TEST(ConsoleTexts, InstrumentLinesAndTheCut) {
  struct Case {
    const char* reply;
    size_t max;
    const char* shown;
  } cases[] = {
      {"A\n\rB\n\r", 100, "A\r\n B\r\n "},  // LF CR: later lines start with a blank
      {"", 100, ""},
      {"ABCDEF", 4, "ABCD"},
      {"AB\nCD", 3, "AB"},  // the cut never parts CR from LF
      {"AB\nCD", 4, "AB\r\n"},
      {"A\r\nB", 100, "A \r\nB"},
  };
  for (const Case& c : cases) EXPECT_EQ(InstrumentLogText(c.reply, c.max), c.shown) << c.reply << " " << c.max;
}

std::string Reply(const char* site, const char* level) {
  return std::string("CURR:\n\r 0SITE\t") + site + "\n\r 5LEVEL\t" + level + "\tm\n\rDONE\n\r";
}

TEST(ConsoleTexts, ReadingsRefreshFourTimesThenTheHeader) {
  CurrentStatusView view;
  view.Open(Reply("NORTH", "1.00"));
  EXPECT_NE(view.Header().find("NORTH"), std::string::npos);
  EXPECT_EQ(view.Readings(), "");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(view.Refresh(Reply("SOUTH", std::to_string(i).c_str())));
    EXPECT_NE(view.Readings().find(std::to_string(i)), std::string::npos);
    EXPECT_NE(view.Header().find("NORTH"), std::string::npos) << "header kept at refresh " << i;
  }
  // The fifth rewrites the header and leaves the readings.
  EXPECT_TRUE(view.Refresh(Reply("SOUTH", "5")));
  EXPECT_NE(view.Header().find("SOUTH"), std::string::npos);
  EXPECT_NE(view.Readings().find("4"), std::string::npos);
  EXPECT_EQ(view.RefreshCount(), 0);
  // A reply without lines changes nothing and still counts.
  const std::string readings = view.Readings();
  EXPECT_FALSE(view.Refresh("CURR:\n\rDONE\n\r"));
  EXPECT_EQ(view.Readings(), readings);
  EXPECT_EQ(view.RefreshCount(), 1);

  EXPECT_EQ(view.SavedText(), view.Header() + view.Readings());
  const std::string rule = std::string(50, '-') + "\r\n";
  EXPECT_EQ(view.PrintText(), rule + view.Header() + rule + view.Readings());
  EXPECT_NE(view.Header().find("\r\n"), std::string::npos);
}

}  // namespace
