/*
 * Pins the texts that error codes turn into and the way messages and questions reach the user.
 * Codes map to a language table slot, a literal, a text about a damaged reply, or a fallback that
 * shows the number. The message tests create a recording UI, call the free functions, and then
 * read what was shown from its list, with scripted answers for the questions. Range errors are
 * checked as plain strings first and then as a shown message.
 */
#include <gtest/gtest.h>

#include <set>

#include "fluvian/shell/ErrorCodes.h"
#include "fluvian/shell/LanguageTable.h"
#include "fluvian/shell/Messages.h"
#include "fluvian/shell/RecordingMessageUi.h"

TEST(ErrorCodes, EveryCodeHasItsText) {
  struct Case {
    int code;
    int slot;  // -1: literal
    const char* literal;
  } cases[] = {
      {0, 321, nullptr},           {1, 315, nullptr},  {13, 303, nullptr}, {14, 292, nullptr},
      {15, 293, nullptr},          {16, 287, nullptr}, {21, 667, nullptr}, {22, 301, nullptr},
      {26, 289, nullptr},          {28, 297, nullptr}, {31, 288, nullptr}, {39, 286, nullptr},
      {41, 294, nullptr},          {42, 295, nullptr}, {43, 325, nullptr}, {44, 296, nullptr},
      {45, 290, nullptr},          {46, 291, nullptr}, {47, 309, nullptr}, {48, 304, nullptr},
      {49, 662, nullptr},          {50, 307, nullptr}, {51, 308, nullptr}, {52, 305, nullptr},
      {53, 306, nullptr},          {54, 304, nullptr}, {55, 298, nullptr}, {56, 312, nullptr},
      {57, 668, nullptr},          {58, 314, nullptr}, {59, 317, nullptr}, {60, 318, nullptr},
      {61, 319, nullptr},          {63, 663, nullptr}, {64, 664, nullptr}, {65, -1, "Invalid argument(s)"},
      {66, -1, "Buffer overflow"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetErrorText(c.code), c.slot < 0 ? c.literal : LangText(c.slot)) << "code " << c.code;
  EXPECT_EQ(GetErrorText(0), "Operation utf\366rd");
  // Both codes use slot 304, so a caller can't tell them apart by their text.
  EXPECT_EQ(GetErrorText(54), GetErrorText(48));
}

TEST(ErrorCodes, CodesWithoutATextShowTheNumber) {
  for (int code : {2, 32, 37, 62, 100, -5})
    EXPECT_EQ(GetErrorText(code), "Unexpected error - Code: " + std::to_string(code));
}

// A reply that lacks a field the program needs says so, and which field.
TEST(ErrorCodes, DamagedRepliesSayWhatIsMissing) {
  std::set<std::string> seen;
  for (int code : {4, 5, 6, 7, 8, 9, 10, 11, 12, 38}) {
    const std::string text = GetErrorText(code);
    EXPECT_EQ(text.rfind("The instrument's reply is damaged or incomplete: ", 0), 0u) << code << ": " << text;
    // insert reports false for a text already in the set, so two codes sharing one text fail here.
    EXPECT_TRUE(seen.insert(text).second) << "one text per field: " << text;
  }
}

// The hook runs when the text for RC_USER_ABORT is fetched, and for no other code tried here. So
// GetErrorText has a side effect: fetching that text just to log it would also run the hook.
TEST(ErrorCodes, StoppedByUserClearsTheLinkAbort) {
  int cleared = 0;
  SetUserAbortReportedHook([&] { ++cleared; });
  GetErrorText(RC_USER_ABORT);
  GetErrorText(RC_NOT_CONNECTED);
  // Removing the hook also matters for later tests, because the lambda holds a reference to this
  // test's local counter.
  SetUserAbortReportedHook(nullptr);
  GetErrorText(RC_USER_ABORT);
  EXPECT_EQ(cleared, 1);
}

TEST(Messages, ErrorMessagesAndQuestions) {
  RecordingMessageUi ui;
  ShowErrorMessage(0, false);
  ShowErrorMessage(41, true);
  ShowMessage("100% done", false, ICON_EXCLAMATION);  // shown verbatim, never a format
  // The second answer stands for any value other than ANSWER_YES: callers must compare with
  // ANSWER_YES and not test for nonzero.
  ui.answers = {ANSWER_YES, -2998};
  EXPECT_EQ(AskYesNo("Radera?"), ANSWER_YES);
  EXPECT_NE(AskYesNo("Radera?"), ANSWER_YES);
  // Three messages and two questions share one list in call order, so the questions are entries 3
  // and 4.
  ASSERT_EQ(ui.shown.size(), 5u);
  EXPECT_EQ(ui.shown[0].icon, ICON_INFORMATION);
  EXPECT_EQ(ui.shown[0].title, "Note");
  EXPECT_EQ(ui.shown[1].icon, ICON_ERROR);
  EXPECT_TRUE(ui.shown[1].beep);
  EXPECT_EQ(ui.shown[2].text, "100% done");
  EXPECT_EQ(ui.shown[3].text, "Radera?");
  EXPECT_TRUE(ui.shown[3].beep);
}

TEST(Messages, RangeErrorTexts) {
  // The text adds no space of its own before the first bound. The gap comes from the width: 0 in
  // width 6 with one decimal is "   0.0", and 100 is " 100.0".
  EXPECT_EQ(FormatRangeError(0, 100, 6, 1), "V\344rde utanf\366r omr\345de   0.0 -  100.0");
  EXPECT_EQ(FormatIntRangeError(-5, 1000), "V\344rde utanf\366r omr\345de-5 - 1000");
  // Two bounds of width 40 alone would need 80 characters, so this shows the result being held to
  // 79.
  EXPECT_LE(FormatRangeError(-1e30f, 1e30f, 40, 3).size(), 79u);
  // Bounds are never shown rounded outward: the value refused lies outside what is shown.
  EXPECT_EQ(FormatRangeError(-999.999f, 999.999f, 7, 2), "V\344rde utanf\366r omr\345de-999.999 - 999.999");
  // Two decimals hold these bounds without rounding outward, so no digit is added. For 999.999 two
  // decimals would give 1000.00, which is why a third appears above.
  EXPECT_EQ(FormatRangeError(1.0f, 9.99f, 4, 2), "V\344rde utanf\366r omr\345de1.00 - 9.99");
  RecordingMessageUi ui;
  ShowRangeError(0, 100, 6, 1);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, "Error");
  EXPECT_EQ(ui.shown[0].icon, ICON_ERROR);
  EXPECT_TRUE(ui.shown[0].beep);
}
